// printfm: prints a matrix with a printf-like format per column and a mask
// that says, element by element, whether the element is a number or eight
// characters of text; to the screen and the output file, never the printer.
#include "print/printfm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "console.h"
#include "errors.h"
#include "interrupt.h"
#include "system_services.h"
#include "settings_word.h"

namespace {

// Prints a matrix cell by cell, each cell as a number or as text, using the format of its column.
// intrinsic_printfm checks the operands, lets parse_printfm_format turn each format row into
// affixes and snprintf patterns, and calls one of four element printers according to the mask and
// to whether the matrix is complex. Their status steers the walk: 0 goes on, 1 means the output
// file failed, 2 an interrupt, and -1 an error already posted. The statement leaves a 1x1 matrix
// holding 1, or 0 after a failed file write.
constexpr const char* CONVERSIONS = "feEgGs";

bool is_conversion(char c) {
    // strchr also finds the closing zero of its string, so the zero character is ruled out first.
    return c != '\0' && std::strchr(CONVERSIONS, c) != nullptr;
}

bool is_flag(char c) {
    return c != '\0' && std::strchr("-+ #0", c) != nullptr;
}

// The eight bytes of an element as text, up to the first zero byte.
std::string element_bytes(const double* x, int count) {
    // Room for two doubles, so count may be 1 or 2. Eight full characters carry no closing zero,
    // which is why the length is bounded.
    char bytes[16];
    std::memcpy(bytes, x, size_t(count) * 8);
    return std::string(bytes, strnlen(bytes, size_t(count) * 8));
}

struct Printer {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    bool screen;
    bool file;
    // number_text writes up to PRINT_ELEMENT_BUFFER bytes whatever buffer it is given, so its
    // targets need this size.
    char field[PRINT_ELEMENT_BUFFER];
};

// The element text (prefix, field, suffix) to the screen and the output
// file with the wrap check; 1 when the output file could not be written.
int emit(Printer& p, const PrintfmColumnFormat& f, const char* text, bool wrap_check = true) {
    // Prefix, field and suffix are joined first so that the wrap check measures them as one text.
    std::string all = std::string(f.prefix) + text + f.suffix;
    const int len = int(all.size());
    // The screen comes first, so the text still shows there when the file write fails.
    if (p.screen) screen_write(all.c_str(), 1, len);
    if (p.file &&
        !output_file_write(p.ws, p.ctx, p.ctx->output_handle, all.c_str(), wrap_check ? 1 : 0, len))
        return 1;
    return 0;
}

// Writes text without affixes or wrap check; the walk uses it for the newline after a row.
int emit_plain(Printer& p, const char* text) {
    const int len = int(std::strlen(text));
    if (p.screen) screen_write(text, 1, len);
    if (p.file && !output_file_write(p.ws, p.ctx, p.ctx->output_handle, text, 0, len)) return 1;
    return 0;
}

bool interrupt_now(const Printer& p) {
    return interrupt_pending(p.ctx) &&
           check_interrupt(p.ws, nullptr, p.ctx, current_thread_id()) != 0;
}

// An ordinary or special number through the column's patterns.
void number_text(WorkspaceInfo* ws, const PrintfmColumnFormat& f, double x, const char* pattern,
                 const char* special_pattern, char* out, char zero_sign) {
    double value = 0;
    // On true the special text is already in out; otherwise value holds the number to format.
    if (format_special_value(ws, x, &value, out, f.width, special_pattern)) return;
    std::snprintf(out, PRINT_ELEMENT_BUFFER, pattern, int(f.width), int(f.precision), value);
    // zero_sign is ' ' for a real part and '+' for an imaginary part, whose sign is written
    // separately.
    if (!ws || !ws->signed_zeros) clear_negative_zero_sign(out, zero_sign);
}

int post_invalid_format(ExecContext* ctx, const char* text) {
    post_runtime_error(ctx, nullptr, ERR_INVALID_FORMAT, text, ctx ? ctx->file_id : 0,
                       ctx ? ctx->line : 0, ctx ? ctx->src_file : nullptr, ctx ? ctx->src_line : 0,
                       ctx ? &ctx->error_counter : nullptr);
    // The -1 lets callers return this result directly as their status.
    return -1;
}

int character_field(Printer& p, const PrintfmColumnFormat& f, const std::string& text) {
    // A numeric pattern cannot take a character pointer, so text under such a format gets a string
    // pattern with the same width and precision: "ABCDEFGH" with 8 and 4 prints four blanks and
    // "ABCD". An "s" format uses its own pattern.
    if (f.numeric)
        std::snprintf(p.field, sizeof p.field, f.left ? "%-*.*s" : "%*.*s", int(f.width),
                      int(f.precision), text.c_str());
    else
        std::snprintf(p.field, sizeof p.field, f.number_pattern, int(f.width), int(f.precision),
                      text.c_str());
    return emit(p, f, p.field);
}

} // namespace

// Splits a format of up to eight characters and returns 1 when it is malformed. The conversion may
// start with "%" or stand bare: "*.*lf" gives the number pattern "%*.*f", the string pattern "%*s"
// and empty affixes.
int parse_printfm_format(const char* text, char* prefix, char* suffix, char* number_pattern,
                         char* string_pattern, uint8_t* numeric, uint8_t* left) {
    const size_t n = strnlen(text, 8);
    size_t conv = n;
    *left = 0;
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != '%') continue;
        // A doubled percent sign is stepped over as a pair, so only a single one starts the
        // conversion.
        if (i + 1 < n && text[i + 1] == '%') {
            ++i;
            continue;
        }
        conv = i;
        break;
    }
    size_t start; // first character of the conversion after any "%"
    if (conv < n) {
        std::memcpy(prefix, text, conv);
        prefix[conv] = '\0';
        start = conv + 1;
    } else {
        // Without "%" the first conversion letter found is taken, so a prefix that contains one of
        // those letters needs the "%" notation.
        size_t letter = 0;
        while (letter < n && !is_conversion(text[letter])) ++letter;
        if (letter == n) return 1;
        size_t b = letter;
        // From the letter, b walks back over "l", the stars and the flags to where the conversion
        // starts. An "l" before "s" is no modifier and stays in the prefix.
        if (text[letter] != 's' && b > 0 && text[b - 1] == 'l') --b;
        if (b >= 3 && std::strncmp(text + b - 3, "*.*", 3) == 0)
            b -= 3;
        else if (b >= 1 && text[b - 1] == '*')
            b -= 1;
        bool minus = false, sign = false, hash = false, zero = false;
        while (b > 0) {
            const char c = text[b - 1];
            bool* seen = c == '-'                 ? &minus
                         : (c == '+' || c == ' ') ? &sign
                         : c == '#'               ? &hash
                         : c == '0'               ? &zero
                                                  : nullptr;
            // Each flag counts once, and '+' and ' ' share one mark. In "--*.*f" the second '-'
            // from the right therefore ends the walk and becomes the prefix.
            if (!seen || *seen) break;
            *seen = true;
            --b;
        }
        *left = minus ? 1 : 0;
        std::memcpy(prefix, text, b);
        prefix[b] = '\0';
        start = b;
    }
    std::string flags;
    // Both notations meet here and are read forwards from start, so the bare one has its flags and
    // stars read again.
    size_t i = start;
    while (i < n && is_flag(text[i])) flags += text[i++];
    if (i < n && text[i] == '*') {
        ++i;
        if (i < n && text[i] == '.') {
            // After a star, a point must be followed by a second star; digits are refused because
            // width and precision come from the format matrix.
            if (i + 1 >= n || text[i + 1] != '*') return 1;
            i += 2;
        }
    }
    bool ell = false;
    if (i < n && text[i] == 'l') {
        ell = true;
        ++i;
    }
    if (i >= n || !is_conversion(text[i]) || (ell && text[i] == 's')) return 1;
    const char conversion = text[i];
    // Both stars are written even if the format had one or none, because callers pass width and
    // precision every time. The "l" is dropped, since it changes nothing for a double.
    std::snprintf(number_pattern, PRINTFM_PATTERN_SIZE, "%%%s*.*%c", flags.c_str(), conversion);
    // Special values get a width but no precision, so their text is not cut.
    std::snprintf(string_pattern, PRINTFM_PATTERN_SIZE, "%%%s*s", flags.c_str());
    *numeric = conversion != 's' ? 1 : 0;
    std::snprintf(suffix, PRINTFM_AFFIX_SIZE, "%s", text + i + 1);
    return 0;
}

int printfm_check_number_element(ExecContext* ctx, const PrintfmColumnFormat& f) {
    // A double must never reach an "%s" pattern, so a number under a text format is a run-time
    // error.
    return f.numeric ? 0 : post_invalid_format(ctx, f.number_pattern);
}

int printfm_check_complex_element(ExecContext* ctx, const PrintfmColumnFormat& f) {
    return printfm_check_number_element(ctx, f);
}

int printfm_number_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                           double x) {
    if (printfm_check_number_element(ctx, f)) return -1;
    // Without a workspace the screen counts as on.
    Printer p{ws, ctx, !ws || setting_read(ws->screen_on) != 0, ctx && ctx->output_handle != 0, {}};
    number_text(ws, f, x, f.number_pattern, f.string_pattern, p.field, ' ');
    if (emit(p, f, p.field)) return 1;
    return interrupt_now(p) ? 2 : 0;
}

int printfm_complex_number_element(WorkspaceInfo* ws, ExecContext* ctx,
                                   const PrintfmColumnFormat& f, double re, double im) {
    if (printfm_check_complex_element(ctx, f)) return -1;
    Printer p{ws, ctx, !ws || setting_read(ws->screen_on) != 0, ctx && ctx->output_handle != 0, {}};
    number_text(ws, f, re, f.number_pattern, f.string_pattern, p.field, ' ');
    std::string text = p.field;
    char part[PRINT_ELEMENT_BUFFER];
    double value = 0;
    // A special imaginary part has no sign to split off, so it is joined with " + ".
    if (format_special_value(ws, im, &value, part, f.width, f.imaginary_string_pattern)) {
        text += " + ";
        text += part;
    } else if (value != 0.0) {
        // The sign becomes part of the joint and the magnitude is formatted alone: with width 4,
        // precision 1 and unit "i", 1 and -2.5 give " 1.0 -  2.5i".
        text += value >= 0 ? " + " : " - ";
        number_text(ws, f, std::fabs(value), f.imaginary_pattern, f.imaginary_string_pattern, part,
                    '+');
        text += part;
    } else {
        // A zero imaginary part leaves blanks of the same size, three for the sign text and one
        // for the unit, so columns stay aligned.
        text.append(size_t(f.width) + 4, ' ');
    }
    if (emit(p, f, text.c_str())) return 1;
    return interrupt_now(p) ? 2 : 0;
}

int printfm_text_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                         double x) {
    Printer p{ws, ctx, !ws || setting_read(ws->screen_on) != 0, ctx && ctx->output_handle != 0, {}};
    // A missing value is shown by its own text, since its bytes are not characters.
    const std::string text = classify_double(x) == -1
                                 ? std::string(ws ? ws->missing_value_text : ".")
                                 : element_bytes(&x, 1);
    if (character_field(p, f, text)) return 1;
    return interrupt_now(p) ? 2 : 0;
}

int printfm_complex_text_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                                 double re, double im) {
    Printer p{ws, ctx, !ws || setting_read(ws->screen_on) != 0, ctx && ctx->output_handle != 0, {}};
    const bool re_missing = classify_double(re) == -1;
    std::string text;
    // Two present parts form one text of up to 16 characters. A missing real part shows the
    // missing text alone; a missing imaginary part leaves the real part's eight.
    if (!re_missing && classify_double(im) != -1) {
        const double both[2] = {re, im};
        text = element_bytes(both, 2);
    } else if (re_missing) {
        text = ws ? ws->missing_value_text : ".";
    } else {
        text = element_bytes(&re, 1);
    }
    if (character_field(p, f, text)) return 1;
    return interrupt_now(p) ? 2 : 0;
}

int intrinsic_printfm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top - 3 < kept_stack_depth(ctx) || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* mask = &stack[top - 1];
    ValueDescriptor* fmt = &stack[top];
    // Scalars become 1x1 matrices in place, so the code below reads every operand through its data
    // pointer.
    for (ValueDescriptor* v : {x, mask, fmt})
        if (type_code(v) == SCALAR && value_scalar_to_matrix(v))
            return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const bool screen = !ws || setting_read(ws->screen_on) != 0;
    const bool file = ctx && ctx->output_handle != 0;
    double written = 1;
    // With neither screen nor output file, no shape is checked, no format is parsed, and the
    // result stays 1.
    if (screen || file) {
        // Each format row holds text, width and precision; there is one row for all columns or one
        // per column of x.
        if (type_code(fmt) != MAT || fmt->cols != 3 || !fmt->data ||
            !(fmt->rows == 1 || (type_code(x) == MAT && fmt->rows == x->cols)))
            return raise_error(ws, stack, hash, top, ERR_WRONG_SIZE_FORMAT);
        if (type_code(mask) != MAT || !mask->data ||
            (type_code(x) == MAT && x->rows * x->cols < mask->rows * mask->cols))
            return raise_error(ws, stack, hash, top, ERR_BAD_MASK);
        if (type_code(x) != MAT || !x->data)
            return raise_error(ws, stack, hash, top, ERR_TYPE_OR_ARGS);
        const bool complex = value_is_complex(x);
        const auto* fd = static_cast<const double*>(fmt->data);
        const int64_t nformats = fmt->rows;
        auto* formats = static_cast<PrintfmColumnFormat*>(
            calloc(size_t(nformats), sizeof(PrintfmColumnFormat)));
        if (!formats) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        const char* unit = ws && ws->imaginary_unit[0] ? ws->imaginary_unit : "i";
        for (int64_t r = 0; r < nformats; ++r) {
            PrintfmColumnFormat& f = formats[r];
            // The format text is packed as characters into the double of the first column.
            const std::string text = element_bytes(&fd[r * 3], 1);
            if (parse_printfm_format(text.c_str(), f.prefix, f.suffix, f.number_pattern,
                                     f.string_pattern, &f.numeric, &f.left)) {
                free(formats);
                post_invalid_format(ctx, text.c_str());
                raise_error(ws, stack, hash, top, 0);
                return ERROR_ALREADY_POSTED;
            }
            // Width and precision fit their signed 8-bit fields.
            const double w = std::trunc(fd[r * 3 + 1]), pr = std::trunc(fd[r * 3 + 2]);
            // The negated tests also catch NaN: a width of 0.9 or NaN becomes 1, 300 becomes 127,
            // and a NaN precision becomes 0.
            f.width = int8_t(!(w >= 1) ? 1 : w > 127 ? 127 : w);
            f.precision = int8_t(!(pr >= 0) ? 0 : pr > 127 ? 127 : pr);
            if (complex) {
                // Only the first character of the unit is used, which matches the single blank
                // kept for it when the imaginary part is zero.
                std::snprintf(f.imaginary_pattern, sizeof f.imaginary_pattern, "%.17s%.1s",
                              f.number_pattern, unit);
                std::snprintf(f.imaginary_string_pattern, sizeof f.imaginary_string_pattern,
                              "%.17s%.1s", f.string_pattern, unit);
            }
        }
        // A side with one row or column is stretched to the other: a 3x2 matrix takes a 1x2 mask,
        // but 3 rows against 2 are refused.
        const int64_t rows = x->rows > mask->rows ? x->rows : mask->rows;
        const int64_t cols = x->cols > mask->cols ? x->cols : mask->cols;
        const auto fits = [](int64_t a, int64_t n) { return a == n || a == 1; };
        if (!fits(x->rows, rows) || !fits(mask->rows, rows) || !fits(x->cols, cols) ||
            !fits(mask->cols, cols)) {
            free(formats);
            return raise_error(ws, stack, hash, top, ERR_INCOMPATIBLE);
        }
        const auto* xd = static_cast<const double*>(x->data);
        const auto* md = static_cast<const double*>(mask->data);
        // Imaginary parts follow all real parts, so for a 2x3 matrix they start at offset 6.
        const int64_t imag = x->rows * x->cols;
        Printer p{ws, ctx, screen, file, {}};
        int status = 0;
        // The element printers build strings that may throw; catching here lets formats be freed
        // and the failure become an ordinary error.
        try {
            for (int64_t i = 0; i < rows && status == 0; ++i) {
                for (int64_t c = 0; c < cols && status == 0; ++c) {
                    const PrintfmColumnFormat& f = formats[nformats == 1 ? 0 : c];
                    // x and the mask are indexed separately because their shapes may differ.
                    const int64_t k = value_cell_index(x, i, c);
                    const bool as_text = md[value_cell_index(mask, i, c)] == 0.0;
                    if (complex)
                        status =
                            as_text
                                ? printfm_complex_text_element(ws, ctx, f, xd[k], xd[imag + k])
                                : printfm_complex_number_element(ws, ctx, f, xd[k], xd[imag + k]);
                    else
                        status = as_text ? printfm_text_element(ws, ctx, f, xd[k])
                                         : printfm_number_element(ws, ctx, f, xd[k]);
                }
                // A single row gets no newline, so later output continues on the same line.
                if (status == 0 && rows > 1 && emit_plain(p, "\n")) status = 1;
            }
        } catch (const std::bad_alloc&) {
            status = -2;
        }
        free(formats);
        if (status == -2) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        if (status == -1) {
            raise_error(ws, stack, hash, top, 0);
            return ERROR_ALREADY_POSTED;
        }
        if (status == 2) return raise_error(ws, stack, hash, top, 0);
        // A failed file write raises no error here; it ends the walk and is reported through the
        // result.
        if (status == 1) written = 0;
    }
    // The result is allocated before the operands are released, so a failure here still finds them
    // intact.
    auto* one = static_cast<double*>(malloc(sizeof(double)));
    if (!one) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    *one = written;
    value_release_typed(ws, fmt);
    value_release_typed(ws, mask);
    value_release_typed(ws, x, 1);
    // The result takes over the slot of x, so three operands shrink to one and the top drops by
    // two.
    value_set_matrix(x, one, 1, 1);
    if (ws && (setting_read(ws->matrix_format) & pf::FLUSH)) flush_program_output();
    return top - 2;
}
