// The print and lprint statements: the override of the format words, the
// text roads, and the printers of scalars, matrices (complex, character and
// dataframe matrices included) and N-dimensional arrays.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console.h"
#include "df_metadata.h"
#include "errors.h"
#include "enorvik.h"
#include "hooks.h"
#include "interrupt.h"
#include "ndarray.h"
#include "opcodes.h"
#include "print/print_internal.h"
#include "settings_word.h"

namespace {

uint32_t read_word(const char* p) {
    uint32_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

const char* align_up(const char* p, uintptr_t to) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<const char*>((a + to - 1) & ~(to - 1));
}

// The closing newline of a print statement: a string constant holding "\n"
// followed by PRINT and its two override words. Returns the position behind
// them, or null when the code does not hold exactly that.
const char* closing_newline_end(const char* p) {
    if (read_word(p) != STRCON_ORVIK) return nullptr;
    const char* words = align_up(p + 4, 8);
    uint64_t size;
    memcpy(&size, words + 8, sizeof size);
    if (size != 2) return nullptr;
    const char* text = words + 16;
    if (text[0] != '\n' || text[1] != '\0') return nullptr;
    const char* next = align_up(text + 2, 4);
    if (read_word(next) != PRINT) return nullptr;
    return next + 12;
}

void emit_header(PrintRun& run, PrintFormatWord w, uint32_t row) {
    print_row_header(run, row, pf_row_header(w), false);
}

// One row of count elements starting at index first of data (imaginary
// parts im_offset words further on when complex).
void print_numeric_row(PrintRun& run, const ElementFormat& f, const double* data, uint64_t first,
                       int64_t count, bool complex, uint64_t im_offset, bool empty) {
    char buf[PRINT_ELEMENT_BUFFER];
    for (int64_t c = 0; c < count && !run.stop_value; ++c) {
        const uint64_t i = first + static_cast<uint64_t>(c);
        const double* im = complex ? &data[i + im_offset] : nullptr;
        const size_t n = render_element(run.ws, f, data[i], im, empty, buf, sizeof buf);
        if (!print_emit(run, buf, n, true)) return;
        if (!print_check_interrupt(run)) return;
    }
}

// rows x cols elements from data[first], row by row, with row headers.
void print_plane(PrintRun& run, const ElementFormat& f, const double* data, uint64_t first,
                 int64_t rows, int64_t cols, bool complex, uint64_t im_offset, bool empty) {
    for (int64_t r = 0; r < rows && !run.stop_value; ++r) {
        if (header_before(f.word, rows, false)) emit_header(run, f.word, uint32_t(r));
        print_numeric_row(run, f, data, first + uint64_t(r * cols), cols, complex, im_offset,
                          empty);
        if (run.stop_value) return;
        if (header_after(f.word, rows)) emit_header(run, f.word, uint32_t(r));
    }
}

void print_scalar(PrintRun& run, const ValueDescriptor* v, PrintFormatWord w) {
    ElementFormat f;
    element_format_init(run.ws, w, false, &f);
    const bool always = (w & pf::ALWAYS) != 0;
    const bool after = (w & pf::AFTER) != 0;
    if (always && !after) emit_header(run, w, 0);
    if (run.stop_value) return;
    char buf[PRINT_ELEMENT_BUFFER];
    const size_t n = render_element(run.ws, f, v->inl.d, nullptr, false, buf, sizeof buf);
    if (!print_emit(run, buf, n, true) || !print_check_interrupt(run)) return;
    if (always && after) emit_header(run, w, 0);
}

// The text of a dataframe cell of a string, category or date column; null
// for a numeric column (the cell renders as a number).
const char* dataframe_cell_text(WorkspaceInfo* ws, const columnMetadata* meta, double x, char* buf,
                                size_t size) {
    if (!meta) return nullptr;
    const bool labelled = meta->type == COLUMN_STRING || meta->type == COLUMN_CATEGORY;
    if (!labelled && meta->type != COLUMN_DATE) return nullptr;
    if (classify_double(x) == -1) return ws->missing_value_text;
    const char* text = labelled ? category_cell_text(column_labels(meta), buf, size, x)
                                : date_cell_text(meta, buf, size, "", x);
    return text ? text : "";
}

void print_dataframe(PrintRun& run, const ValueDescriptor* v, const ElementFormat& f,
                     const metainfoRecord* m) {
    const int64_t rows = v->rows;
    const int64_t cols = v->cols;
    const double* data = static_cast<const double*>(v->data);
    const bool complex = value_is_complex(v);
    std::vector<const columnMetadata*> meta(static_cast<size_t>(cols), nullptr);
    for (int64_t c = 0; c < cols; ++c)
        if (uint64_t(c) < m->columns && m->ids[c])
            meta[size_t(c)] = column_lookup(run.ws, m->ids[c]);

    char buf[PRINT_ELEMENT_BUFFER];
    char cell[1024];
    if (!(f.word & pf::AFTER)) emit_header(run, f.word, 0);
    for (int64_t c = 0; c < cols && !run.stop_value; ++c) {
        const char* name = meta[size_t(c)] && meta[size_t(c)]->name ? meta[size_t(c)]->name : "";
        const int n = snprintf(buf, sizeof buf, f.pat.text, f.width, f.width, name);
        if (!print_emit(run, buf, size_t(n), true) || !print_check_interrupt(run)) return;
    }
    for (int64_t r = 0; r < rows && !run.stop_value; ++r) {
        if (header_before(f.word, rows, true)) emit_header(run, f.word, uint32_t(r));
        for (int64_t c = 0; c < cols && !run.stop_value; ++c) {
            const double x = data[r * cols + c];
            const char* text = dataframe_cell_text(run.ws, meta[size_t(c)], x, cell, sizeof cell);
            size_t n;
            if (text) {
                const int k = snprintf(buf, sizeof buf, f.pat.text, f.width, f.width, text);
                n = k < 0 ? 0 : std::min(size_t(k), sizeof buf - 1);
            } else {
                // A numeric cell of a complex dataframe shows its imaginary part
                // as any complex matrix does.
                const double* im = complex ? &data[uint64_t(r * cols + c) + v->count / 2] : nullptr;
                n = render_element(run.ws, f, x, im, false, buf, sizeof buf);
            }
            if (!print_emit(run, buf, n, true) || !print_check_interrupt(run)) return;
        }
        if (run.stop_value) return;
        if (header_after(f.word, rows)) emit_header(run, f.word, uint32_t(r));
    }
}

void print_matrix(PrintRun& run, const ValueDescriptor* v, PrintFormatWord w) {
    if (v->rows < 1 || !v->data) return;
    const bool complex = value_is_complex(v);
    ElementFormat f;
    element_format_init(run.ws, w, complex, &f);
    if (value_is_dataframe(v)) {
        if (const metainfoRecord* m = metainfo_lookup(run.ws, value_metainfo_key(v))) {
            print_dataframe(run, v, f, m);
            return;
        }
    }
    print_plane(run, f, static_cast<const double*>(v->data), 0, v->rows, v->cols, complex,
                v->count / 2, (v->type & tw::EMPTY) != 0);
}

void print_array(PrintRun& run, const ValueDescriptor* v, PrintFormatWord w) {
    const int64_t n = v->rows;
    if (n < 1 || !v->data) return;
    const double* orders = static_cast<const double*>(v->data);
    const bool complex = value_is_complex(v);
    ElementFormat f;
    element_format_init(run.ws, w, complex, &f);
    const double* elements = array_elements(v);
    const uint64_t im_offset = (v->count - uint64_t(n)) / 2;
    const bool empty = (v->type & tw::EMPTY) != 0;
    if (n == 1) {
        print_plane(run, f, elements, 0, 1, int64_t(orders[0]), complex, im_offset, empty);
        return;
    }
    const int64_t rows = int64_t(orders[n - 2]);
    const int64_t cols = int64_t(orders[n - 1]);
    const int64_t leading = n - 2;
    int64_t planes = 1;
    for (int64_t i = 0; i < leading; ++i) planes *= int64_t(orders[i]);
    if (planes < 1) return;

    std::vector<int64_t> index(size_t(leading), 1);
    for (int64_t p = 0; p < planes && !run.stop_value; ++p) {
        if (leading > 0) {
            std::string head = "\n\nPlane [";
            char num[64];
            for (int64_t i = 0; i < leading; ++i) {
                snprintf(num, sizeof num, i ? ",%1.0f" : "%1.0f", double(index[size_t(i)]));
                head += num;
            }
            head += ",.,.] \n";
            if (!print_emit(run, head.c_str(), head.size(), false)) return;
        }
        print_plane(run, f, elements, uint64_t(p * rows * cols), rows, cols, complex, im_offset,
                    empty);
        for (int64_t i = leading - 1; i >= 0; --i) {
            if (++index[size_t(i)] <= int64_t(orders[i])) break;
            index[size_t(i)] = 1;
        }
    }
}

void release_printed(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return;
    value_release_typed(ws, v, 1);
}

} // namespace

void element_format_init(WorkspaceInfo* ws, PrintFormatWord word, bool complex, ElementFormat* f) {
    f->word = word;
    f->style0 = pf_style(word) == 0;
    build_print_formats(ws, word, f->style0 ? 0 : complex, &f->pat);
    f->width = pf_width(word);
    f->precision = pf_precision(word);
    f->text_precision = std::min(std::max(f->width, f->precision), 16);
    f->has_separator = pf_separator(word) != 0;
}

int kept_stack_depth(const ExecContext* ctx) {
    if (!ctx || !ctx->frame) return 0;
    return ctx->frame->top;
}

bool print_emit(PrintRun& run, const char* text, size_t length, bool wrap_check) {
    if (length == 0) return true;
    const int len = static_cast<int>(length);
    if (run.destination == PRINT_TO_PRINTER) {
        if (lprint_write(run.ws, run.ctx, text, wrap_check, len)) return true;
        // As a failed write to the output file: the error, and the print
        // stops.
        print_post_error(run.ctx, ERR_WRITE_FAILED);
        run.failed = true;
        run.stop_value = true;
        return false;
    }
    if (!run.ws || setting_read(run.ws->screen_on)) screen_write(text, 1, len);
    if (run.ctx && run.ctx->output_handle) {
        if (!output_file_write(run.ws, run.ctx, run.ctx->output_handle, text, wrap_check, len)) {
            output_write_failed(run.ctx);
            run.failed = true;
            run.stop_value = true;
            return false;
        }
    }
    return true;
}

void print_post_error(ExecContext* ctx, int number) {
    uint32_t own_counter = 0;
    if (!ctx) {
        post_runtime_error(nullptr, nullptr, number, nullptr, 0, 0, nullptr, 0, &own_counter);
        return;
    }
    post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
}

bool print_check_interrupt(PrintRun& run) {
    if (!interrupt_pending(run.ctx)) return true;
    ProgramInfo_struct* pi = nullptr;
    if (run.ctx && run.ctx->program)
        pi = static_cast<ProgramHandle_struct*>(run.ctx->program)->info;
    if (!check_interrupt(run.ws, pi, run.ctx, current_thread_id())) return true;
    print_emit(run, "\n", 1, false);
    run.failed = true;
    run.stop_value = true;
    return false;
}

bool print_row_header(PrintRun& run, uint32_t i, uint32_t code, bool nonzero) {
    if (code == 0) return true;
    char text[48];
    if (nonzero)
        nonzero_header_text(text, i, code);
    else
        row_header_text(text, i, code);
    return print_emit(run, text, strlen(text), false);
}

size_t render_element(WorkspaceInfo* ws, const ElementFormat& f, double re, const double* im,
                      bool empty, char* buf, size_t size) {
    buf[0] = '\0';
    if (f.style0) {
        if (print_missing_text(ws, re, buf, f.width, f.pat.special)) return strlen(buf);
        char chars[17] = {};
        memcpy(chars, &re, 8);
        size_t n = strnlen(chars, 8);
        if (im && classify_double(*im) != -1) {
            char second[9] = {};
            memcpy(second, im, 8);
            memcpy(chars + n, second, strnlen(second, 8) + 1);
        } else {
            chars[n] = '\0';
        }
        const int k = snprintf(buf, size, f.pat.text, f.width, f.text_precision, chars);
        return k < 0 ? 0 : std::min(size_t(k), size - 1);
    }
    const bool signed_zeros = !ws || ws->signed_zeros;
    if (empty) {
        const int k = snprintf(buf, size, f.pat.special, f.width, "{}");
        return k < 0 ? 0 : std::min(size_t(k), size - 1);
    }
    double x;
    if (!format_special_value(ws, re, &x, buf, f.width, f.pat.special)) {
        snprintf(buf, size, f.pat.number, f.width, f.precision, x);
        if (!signed_zeros) clear_negative_zero_sign(buf, ' ');
    }
    size_t n = strlen(buf);
    if (!im) return n;

    char part[PRINT_ELEMENT_BUFFER / 2];
    double y;
    if (format_special_value(ws, *im, &y, part, f.width, f.pat.imaginary_special)) {
        snprintf(buf + n, size - n, " + %s", part);
    } else if (y != 0.0) {
        snprintf(part, sizeof part, f.pat.imaginary, f.width, f.precision, std::fabs(y));
        snprintf(buf + n, size - n, "%s%s", y > 0 ? " + " : " - ", part);
        if (!signed_zeros) clear_negative_zero_sign(buf + n, '+');
    } else {
        size_t blanks = size_t(f.width) + 4 + (f.has_separator ? 1 : 0);
        blanks = std::min(blanks, size - 1 - n);
        memset(buf + n, ' ', blanks);
        buf[n + blanks] = '\0';
    }
    return strlen(buf);
}

int print_value(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                const char** cursor, int destination) {
    const int kept = kept_stack_depth(ctx);
    PrintFormatOverride ov;
    memcpy(&ov.mask, *cursor, 4);
    memcpy(&ov.value, *cursor + 4, 4);
    *cursor += 8;

    PrintFormatWord mat = setting_read(ws->matrix_format);
    PrintFormatWord str = setting_read(ws->string_format);
    PrintFormatWord sa = setting_read(ws->string_array_format);
    if (ov.mask & pfmask::STRARRAY) apply_format_fields(&sa, ov.mask, ov.value, true);
    if (ov.mask & pfmask::STRING) apply_format_fields(&str, ov.mask, ov.value, true);
    if (ov.mask & pfmask::MATRIX) apply_format_fields(&mat, ov.mask, ov.value, false);
    bool flush = (ov.mask & pfmask::FLUSH) && (ov.value & pf::FLUSH);

    if (top <= kept) {
        if (const char* end = closing_newline_end(*cursor)) *cursor = end;
        CallFrame base{};
        base.top = kept;
        return op_call(ws, stack, &base, top);
    }

    PrintRun run{ws, ctx, destination, false, false, false};
    try {
        for (int i = kept + 1; i <= top; ++i) {
            ValueDescriptor* v = &stack[i];
            run.stop_value = false;
            if (i > kept + 1) print_emit(run, "\n", 1, false);
            if (!run.stop_value) {
                switch (type_code(v)) {
                case SCALAR:
                    print_scalar(run, v, mat);
                    flush |= (mat & pf::FLUSH) != 0;
                    break;
                case MAT:
                    print_matrix(run, v, mat);
                    flush |= (mat & pf::FLUSH) != 0;
                    break;
                case ARRAY:
                    print_array(run, v, mat);
                    flush |= (mat & pf::FLUSH) != 0;
                    break;
                case STRING:
                    print_string_value(run, v, str, &flush);
                    break;
                case STRARRAY:
                    print_strarray_value(run, v, sa, &flush);
                    break;
                case SPARSEMAT:
                    print_sparse_value(run, v, mat, &flush);
                    break;
                default:
                    break;
                }
            }
            if (run.abort) break;
        }
    } catch (const std::bad_alloc&) {
        print_post_error(ctx, ERR_NO_MEMORY);
        run.failed = true;
    }

    if (flush) {
        if (destination == PRINT_TO_PRINTER)
            printer_flush_page(ws, ctx);
        else
            call_flush_hook();
    }
    for (int i = kept + 1; i <= top; ++i) release_printed(ws, &stack[i]);
    return run.failed ? -1 : kept;
}

int op_print(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
             const char** cursor) {
    return print_value(ws, ctx, stack, top, cursor, PRINT_TO_SCREEN);
}

int op_lprint(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
              const char** cursor) {
    return print_value(ws, ctx, stack, top, cursor, PRINT_TO_PRINTER);
}
