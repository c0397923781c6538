// Value printing: the print format words of a workspace, the printf patterns
// built from them, the rendering of doubles (special and missing values
// included), the value printer behind the print and lprint statements, the
// output-file and printer line writers, the format and width statements, and
// the CALL and CALL_LOC opcode handlers.
//
// Handlers return the new stack top (>= 0), -1 for a quiet stop or a posted
// error, or a negative engine error after raise_error (errors.h).
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "files.h"
#include "value.h"
#include "workspace.h"

// ---- Print format words ----

// A workspace holds three: matrix_format (scalars, matrices, N-dimensional
// arrays, sparse matrices), string_format and string_array_format.
using PrintFormatWord = uint32_t;

namespace pf {
constexpr uint32_t STYLE_MASK = 0xF;        // 0 characters, 1 g, 2 #g, 3 e, 4 f, 5 G, 6 #G, 7 E
constexpr uint32_t LEFT = 1u << 4;          // flags "- "
constexpr uint32_t PLUS = 1u << 5;          // flag "+"
constexpr uint32_t ZERO_OR_WHOLE = 1u << 6; // matrices: flag "0"; strings: no precision limit
constexpr int SEPARATOR_SHIFT = 7;          // 0 none, 1 blank, 2 comma, 3 tab
constexpr uint32_t SEPARATOR_MASK = 7u << SEPARATOR_SHIFT;
constexpr int ROW_HEADER_SHIFT = 10; // 0 none, 1 "\n", 2 "\n\n", 3 "\nRow %u\n"
constexpr uint32_t ROW_HEADER_MASK = 3u << ROW_HEADER_SHIFT;
constexpr uint32_t AFTER = 1u << 12;  // row header after each row
constexpr uint32_t ALWAYS = 1u << 13; // row headers for one-row values too
constexpr uint32_t ON = 1u << 14;     // formatting on (strings)
constexpr uint32_t FLUSH = 1u << 15;  // flush program output after the statement
constexpr int WIDTH_SHIFT = 16;
constexpr uint32_t WIDTH_MASK = 0xFFu << WIDTH_SHIFT;
constexpr int PRECISION_SHIFT = 24;
constexpr uint32_t PRECISION_MASK = 0xFFu << PRECISION_SHIFT;
} // namespace pf

constexpr PrintFormatWord DEFAULT_MATRIX_FORMAT = 0x08104482;
constexpr PrintFormatWord DEFAULT_STRING_FORMAT = 0x101004C2;

inline uint32_t pf_style(PrintFormatWord w) {
    return w & pf::STYLE_MASK;
}
inline uint32_t pf_separator(PrintFormatWord w) {
    return (w & pf::SEPARATOR_MASK) >> pf::SEPARATOR_SHIFT;
}
inline uint32_t pf_row_header(PrintFormatWord w) {
    return (w & pf::ROW_HEADER_MASK) >> pf::ROW_HEADER_SHIFT;
}
inline int pf_width(PrintFormatWord w) {
    return static_cast<int>((w >> pf::WIDTH_SHIFT) & 0xFF);
}
inline int pf_precision(PrintFormatWord w) {
    return static_cast<int>((w >> pf::PRECISION_SHIFT) & 0xFF);
}
inline PrintFormatWord pf_make(uint32_t style, uint32_t separator, uint32_t row_header, int width,
                               int precision, uint32_t flags) {
    return (style & 0xF) | flags | ((separator & 7u) << pf::SEPARATOR_SHIFT) |
           ((row_header & 3u) << pf::ROW_HEADER_SHIFT) |
           ((static_cast<uint32_t>(width) & 0xFF) << pf::WIDTH_SHIFT) |
           ((static_cast<uint32_t>(precision) & 0xFF) << pf::PRECISION_SHIFT);
}

// The two code words behind FORMAT, PRINT and LPRINT: which fields of the
// value word apply, and to which of the three format words.
struct PrintFormatOverride {
    uint32_t mask;
    PrintFormatWord value;
};
static_assert(sizeof(PrintFormatOverride) == 8);

namespace pfmask {
constexpr uint32_t STYLE = 1;
constexpr uint32_t LEFT = 2;
constexpr uint32_t SEPARATOR = 4;
constexpr uint32_t ROW_HEADER = 8;
constexpr uint32_t AFTER = 16;
constexpr uint32_t ALWAYS = 32;
constexpr uint32_t OPERANDS = 64; // FORMAT only: width and precision follow as operands
constexpr uint32_t FLUSH = 128;
constexpr uint32_t MATRIX = 0x100;
constexpr uint32_t STRING = 0x200;
constexpr uint32_t STRARRAY = 0x400;
constexpr uint32_t ON = 0x800;
} // namespace pfmask

// Copies into *word the fields of value that mask names (style, left,
// separator, row header, after, always, flush, and on when with_on is set).
void apply_format_fields(PrintFormatWord* word, uint32_t mask, PrintFormatWord value, bool with_on);

// ---- Element patterns and doubles ----

constexpr int PRINT_PATTERN_SIZE = 20;

struct PrintPatterns {
    char number[PRINT_PATTERN_SIZE];            // width, precision, value
    char imaginary[PRINT_PATTERN_SIZE];         // magnitude of an imaginary part
    char special[PRINT_PATTERN_SIZE];           // width, text
    char imaginary_special[PRINT_PATTERN_SIZE]; // width, text of a special imaginary part
    char text[PRINT_PATTERN_SIZE];              // width, precision, text
};

// The five patterns of a format word; for style 0 only special and text.
void build_print_formats(WorkspaceInfo* ws, PrintFormatWord word, int complex, PrintPatterns* out);

// -1 missing (quiet NaNs included), +-7 infinity, +-5 other NaN, 0 zero,
// +-9 denormal, +-2 normal; negative for a set sign bit.
int classify_double(double x);
// Ordinary numbers: *out = x (+0.0 for either zero) and 0. Otherwise the
// class's text through pattern (width, text) into dst and 1.
int format_special_value(WorkspaceInfo* ws, double x, double* out, char* dst, int width,
                         const char* pattern);
// 1 and the missing-value text through pattern when x is missing, else 0.
int print_missing_text(WorkspaceInfo* ws, double x, char* dst, int width, const char* pattern);
// Replaces a sign that stands in front of nothing but zero digits.
void clear_negative_zero_sign(char* text, char replacement);
// Row headers: "", "\n", "\n\n", "\nRow %u\n" (row + 1).
char* row_header_text(char* buffer, uint32_t row, uint32_t code);
// The same for sparse non-zeros: "\nNZE %u\n" for code 3.
char* nonzero_header_text(char* buffer, uint32_t element, uint32_t code);
// qsort order of 8-character names, longest first (at most 8 counted).
int compare_names_by_length(const void* a, const void* b);

// ---- The print statement ----

constexpr int PRINT_TO_SCREEN = 1; // the screen and the output file
constexpr int PRINT_TO_PRINTER = 4;

// Prints every operand above the kept depth (the live frame's base), releases
// them and returns that depth, or -1 after a posted error or an interrupt.
// *cursor points at the two override words and is moved past them.
int print_value(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                const char** cursor, int destination);
int op_print(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
             const char** cursor);
int op_lprint(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
              const char** cursor);
// The stack index of the live frame's base.
int kept_stack_depth(const ExecContext* ctx);

// ---- Output file and printer roads ----

// Appends text (length characters, used by the wrap check) to the output
// file's pending line, breaking lines at the output width. 1, or 0 after a
// short write.
int output_file_write(WorkspaceInfo* ws, ExecContext* ctx, uint32_t handle, const char* text,
                      int wrap_check, int length);
// The same for the printer: a form feed spools the page. 1, or 0 when a
// write into the spool file failed (a full disk, the file size limit).
int lprint_write(WorkspaceInfo* ws, ExecContext* ctx, const char* text, int wrap_check, int length);
// Hands a non-empty spool file to the spool command: its first "$file" is
// replaced by the shell-quoted spool file name; without "$file" the quoted
// name is appended after a blank.
void printer_spool_page(WorkspaceInfo* ws);
// Writes the pending printer line and spools the page.
void printer_flush_page(WorkspaceInfo* ws, ExecContext* ctx);
// For the workspace's end: completes a pending line with "\n\f" (spooling
// the last page), or spools whatever text the spool file still holds.
void printer_finish(WorkspaceInfo* ws);
// The spool command for a file name, as printer_spool_page runs it.
void build_spool_command(const char* command, const char* file_name, char* out, size_t size);
// 1 when the file handle number held by a local (is_local, the stack slot at
// the frame's base + place) or a global (record at byte offset place) is a
// handle 1-100 in use; else 0.
int file_handle_in_use(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame,
                       int64_t place, int is_local);
// After a failed output-file write: closes the output file and posts error 132.
void output_write_failed(ExecContext* ctx);
// Writes the output file's pending line as it stands, without a line end, and
// empties it (a failed write as output_write_failed). Thread tasks run on
// copies of the context: the code that starts one and the task when it ends
// hand their waiting text to the file this way, so that it is written once.
void output_file_flush_pending(ExecContext* ctx);

// The process-wide output-file state that runs carry over: closed, width 256,
// name "output.out" at first, with the width of the `outwidth` key.
void output_state_load(ExecContext* ctx);
void output_state_store(const ExecContext* ctx);
// After a program run from this one has ended (it started from ctx's output
// state and stored its own): the output file it left open, with its name,
// when it closed ctx's; and its pending line.
void output_state_take_line(ExecContext* ctx);

// ---- The output file in the file-handle table (files.h) ----

// Writes the pending line and closes the run's output file (error 153 on a
// failure); clears the context's handle and pending count. Returns 1.
int output_file_close(WorkspaceInfo* ws, ExecContext* ctx);

// ---- Format and width statements ----

int op_format(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
              const char** cursor);
int op_otwidth(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);
int op_lpwidth(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);
int op_precset(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top);

// ---- CALL and CALL_LOC ----

// Frees what lies above frame->top (owned data only); returns the base
// when top is above it, else top.
int op_call(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame, int top);
// Starts a call through the procedure pointer in the local named by the
// operand word at *cursor; pushes a frame and moves the cursor past the word.
int op_call_loc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int base,
                const char** cursor, int top);
