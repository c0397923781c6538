// What the value printers share: the state of one print statement, the text
// roads, the interrupt check and the rendering of one numeric element.
#pragma once

#include <cstddef>
#include <cstdint>

#include "error_numbers.h"
#include "print.h"

// Element texts are formatted into a buffer of this size: a width and a
// precision of up to 255 each, twice for a complex element.
constexpr size_t PRINT_ELEMENT_BUFFER = 4096;
// Raw string texts are written in pieces of at most this many characters.
constexpr int PRINT_PIECE_MAX = 1023;

struct PrintRun {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    int destination;
    bool failed;     // an error was posted or an interrupt stopped printing
    bool stop_value; // the current value ends here
    bool abort;      // the statement prints nothing more
};

// Posts run-time error number at the run's position.
void print_post_error(ExecContext* ctx, int number);

// The patterns and numbers of one format word.
struct ElementFormat {
    PrintFormatWord word;
    PrintPatterns pat;
    int width;
    int precision;
    int text_precision; // style 0: the larger of width and precision, at most 16
    bool style0;
    bool has_separator;
};

void element_format_init(WorkspaceInfo* ws, PrintFormatWord word, bool complex, ElementFormat* f);

// Writes text to the run's destination; false (and the value stops) when the
// output file could not be written.
bool print_emit(PrintRun& run, const char* text, size_t length, bool wrap_check);
// After an element: false (and "\n" written) when an interrupt is pending.
bool print_check_interrupt(PrintRun& run);
// Emits the text of a row header for row (or element) index i when code > 0.
bool print_row_header(PrintRun& run, uint32_t i, uint32_t code, bool nonzero);

// Renders one element into buf: real part re, imaginary part *im when im is
// not null, "{}" for an empty-flagged value. Returns the text's length.
size_t render_element(WorkspaceInfo* ws, const ElementFormat& f, double re, const double* im,
                      bool empty, char* buf, size_t size);

// Whether a row header stands before / after a row of a value with the given
// number of rows.
inline bool header_before(PrintFormatWord w, int64_t rows, bool dataframe) {
    return !(w & pf::AFTER) && (rows > 1 || (w & pf::ALWAYS) || dataframe);
}
inline bool header_after(PrintFormatWord w, int64_t rows) {
    return (w & pf::AFTER) && !(rows == 1 && !(w & pf::ALWAYS));
}

// The printers of strings, string arrays and sparse matrices. The flush flag
// takes bit 15 of the format word they print with.
void print_string_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord string_word,
                        bool* flush);
void print_strarray_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord word, bool* flush);
void print_sparse_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord word, bool* flush);
