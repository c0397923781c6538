// Printing strings (raw, or formatted as a one-element string array), string
// arrays cut, padded and separated by their format word, and sparse matrices
// as the list of their non-zero elements with row and column numbers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errors.h"
#include "print/print_internal.h"
#include "sparse_value.h"

namespace {

// Prints strings, string arrays and sparse matrices for one print statement. Formatted text passes
// through emit_text_field, which builds the field, and emit_pieces, which hands it to print_emit
// in bounded pieces; sparse elements are rendered and emitted one by one. All share the PrintRun,
// whose stop_value ends the loops once a write fails or an interrupt arrives. This table is
// indexed by the separator code of the format word, and a zero entry means no separator.
const char SEPARATOR_CHAR[8] = {0, ' ', ',', '\t', 0, 0, 0, 0};

// Writes text in pieces of at most PRINT_PIECE_MAX characters, each followed
// by an interrupt check.
void emit_pieces(PrintRun& run, const char* text, size_t length, bool wrap_check) {
    char piece[PRINT_PIECE_MAX + 1];
    // A text of 2500 characters goes out as 1023, 1023 and 454, so an interrupt can stop a long
    // text between pieces.
    for (size_t done = 0; done < length && !run.stop_value;) {
        const size_t n = std::min(length - done, size_t(PRINT_PIECE_MAX));
        memcpy(piece, text + done, n);
        piece[n] = '\0';
        if (!print_emit(run, piece, n, wrap_check)) return;
        if (!print_check_interrupt(run)) return;
        done += n;
    }
}

// The field of one string-array element: cut to the precision unless the
// whole-text bit is set, padded to the width, followed by the separator.
void emit_text_field(PrintRun& run, PrintFormatWord w, const char* text, size_t length,
                     bool empty) {
    const size_t width = size_t(pf_width(w));
    const bool left = (w & pf::LEFT) != 0;
    std::string field;
    // The marker replaces the text and skips the precision cut, so a precision of 1 still shows
    // both braces; the width still pads it.
    if (empty) {
        field = "{}";
        length = 2;
        text = "{}";
    } else if (!(w & pf::ZERO_OR_WHOLE)) {
        length = std::min(length, size_t(pf_precision(w)));
    }
    // The width only pads and never cuts. With width 8, "abc" is copied to offset 5, or to offset
    // 0 when left-aligned.
    if (width > length) {
        field.assign(width, ' ');
        memcpy(&field[left ? 0 : width - length], text, length);
    } else {
        field.assign(text, length);
    }
    // No text and a width of 0 print nothing, not even the separator.
    if (field.empty()) return;
    // The separator joins the field before it is emitted, so the wrap check counts it.
    if (const char sep = SEPARATOR_CHAR[pf_separator(w)]) field += sep;
    emit_pieces(run, field.data(), field.size(), true);
}

void print_text_grid(PrintRun& run, const ValueDescriptor* v, PrintFormatWord w, int64_t rows,
                     int64_t cols) {
    // The flag belongs to the whole value, so every element of a flagged array prints as "{}".
    const bool empty = (v->type & tw::EMPTY) != 0;
    for (int64_t r = 0; r < rows && !run.stop_value; ++r) {
        if (header_before(w, rows, false))
            print_row_header(run, uint32_t(r), pf_row_header(w), false);
        for (int64_t c = 0; c < cols && !run.stop_value; ++c) {
            const int64_t i = r * cols + c;
            // An element without text still prints its padded field, which keeps the columns in
            // place.
            const char* text = value_string_ptr_at(v, i);
            const size_t length = text ? size_t(value_string_length_at(v, i)) : 0;
            emit_text_field(run, w, text ? text : "", length, empty);
        }
        if (run.stop_value) return;
        if (header_after(w, rows)) print_row_header(run, uint32_t(r), pf_row_header(w), false);
    }
}

} // namespace

void print_string_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord string_word,
                        bool* flush) {
    if (!v->data || v->cols <= 1) return;
    const char* text = static_cast<const char*>(v->data);
    // cols counts one byte more than the text may use, and a zero byte inside ends the text early.
    const size_t length = strnlen(text, size_t(v->cols - 1));
    // Raw printing ignores width, precision, separator and headers, asks for no wrap check and
    // leaves the flush flag alone.
    if (!(string_word & pf::ON)) {
        emit_pieces(run, text, length, false);
        return;
    }
    *flush |= (string_word & pf::FLUSH) != 0;
    // A string counts as one row, so either header appears only when the ALWAYS bit is set.
    const bool w_after = header_after(string_word, 1);
    if (header_before(string_word, 1, false))
        print_row_header(run, 0, pf_row_header(string_word), false);
    if (run.stop_value) return;
    emit_text_field(run, string_word, text, length, (v->type & tw::EMPTY) != 0);
    if (!run.stop_value && w_after) print_row_header(run, 0, pf_row_header(string_word), false);
}

void print_strarray_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord word, bool* flush) {
    *flush |= (word & pf::FLUSH) != 0;
    if (!v->data || v->rows < 1) return;
    print_text_grid(run, v, word, v->rows, v->cols);
}

// Prints each non-zero element as three fields: its value, its row number and its column number,
// both counted from one.
void print_sparse_value(PrintRun& run, ValueDescriptor* v, PrintFormatWord word, bool* flush) {
    const bool complex = value_is_complex(v);
    ElementFormat f;
    element_format_init(run.ws, word, complex, &f);
    *flush |= (word & pf::FLUSH) != 0;

    char index_pattern[PRINT_PATTERN_SIZE];
    const char separator[2] = {SEPARATOR_CHAR[pf_separator(word)], '\0'};
    // With only a comma separator this builds "%*.*f,"; the stars take index_width and a precision
    // of 0, so row and column numbers show no decimals.
    snprintf(index_pattern, sizeof index_pattern, "%%%s%s%s*.*f%s", (word & pf::LEFT) ? "- " : "",
             (word & pf::PLUS) ? "+" : "", (word & pf::ZERO_OR_WHOLE) ? "0" : "", separator);
    // Index fields drop the room for decimals: width 16 and precision 8 give 8, while precision 0
    // keeps the full width.
    const int index_width =
        (f.precision != 0 && f.precision <= f.width) ? f.width - f.precision : f.width;

    char buf[PRINT_ELEMENT_BUFFER];
    if (v->type & tw::EMPTY) {
        const int k = snprintf(buf, sizeof buf, f.pat.special, f.width, "{}");
        print_emit(run, buf, size_t(std::max(k, 0)), false);
        return;
    }
    auto* A = static_cast<sparseMatrix*>(v->data);
    const uint64_t nnz = A ? sp_get_property(A, SPARSE_PROP_NONZEROS) : 0;
    if (nnz == 0) {
        static const char none[] = "No non-zero values";
        print_emit(run, none, sizeof none - 1, false);
        return;
    }

    // Complex values hold all real parts first, then all imaginary parts: with three non-zeros,
    // values[0] pairs with values[3].
    const uint64_t value_words = complex ? 2 * nnz : nnz;
    double* values = static_cast<double*>(malloc(value_words * sizeof(double)));
    double* rows = static_cast<double*>(malloc(nnz * sizeof(double)));
    double* cols = static_cast<double*>(malloc(nnz * sizeof(double)));
    // free accepts null, so one branch cleans up whichever allocations succeeded.
    if (!values || !rows || !cols) {
        free(values);
        free(rows);
        free(cols);
        print_post_error(run.ctx, ERR_NO_MEMORY);
        run.failed = run.stop_value = run.abort = true;
        return;
    }
    const int status = complex
                           ? sp_get_nonzeros_complex(A, SPARSE_ONE_BASED, nnz, values, rows, cols)
                           : sp_get_nonzeros_real(A, SPARSE_ONE_BASED, values, rows, cols);
    if (status != 0) {
        free(values);
        free(rows);
        free(cols);
        if (run.ctx && run.ctx->output_handle) output_file_close(run.ws, run.ctx);
        print_post_error(run.ctx, sparse_status_to_error(status));
        run.failed = run.stop_value = run.abort = true;
        return;
    }

    const uint32_t code = pf_row_header(word);
    const int64_t count = int64_t(nnz);
    for (int64_t k = 0; k < count && !run.stop_value; ++k) {
        // Each non-zero counts as a row of its own, so the header carries its place in the list
        // and not its matrix row.
        if (header_before(word, count, false)) print_row_header(run, uint32_t(k), code, true);
        if (run.stop_value) break;
        const double* im = complex ? &values[uint64_t(k) + nnz] : nullptr;
        size_t n = render_element(run.ws, f, values[k], im, false, buf, sizeof buf);
        if (!print_emit(run, buf, n, true) || !print_check_interrupt(run)) break;
        for (const double* index : {&rows[k], &cols[k]}) {
            if (f.style0) {
                n = render_element(run.ws, f, *index, nullptr, false, buf, sizeof buf);
            } else {
                const int len = snprintf(buf, sizeof buf, index_pattern, index_width, 0, *index);
                n = size_t(std::max(len, 0));
            }
            // This leaves only the index loop; the stop_value test after it ends the outer one.
            if (!print_emit(run, buf, n, true) || !print_check_interrupt(run)) break;
        }
        if (run.stop_value) break;
        if (header_after(word, count)) print_row_header(run, uint32_t(k), code, true);
    }
    // Every break above ends here, so the three buffers are freed on a stopped print too.
    free(values);
    free(rows);
    free(cols);
}
