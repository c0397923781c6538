// ftos: one number printed inside a text of the caller's, with its own small
// format grammar (one of f e E g G s after flags, `*` or `*.*` and an
// optional l; no digits), width and precision given as arguments, and a
// second conversion for the imaginary part. A number under one conversion
// of f, e or g (the usual call) is printed by the to_chars road of
// double_fields.h into a buffer on the stack; the other forms (an s
// conversion, a second conversion, the flag #, special values) are written
// with snprintf into strings of their exact length. Widths and precisions
// that could not fit the 1024-character text are refused.
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "errors.h"
#include "print.h"
#include "strings/double_fields.h"
#include "strings/formatter.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::print_text;
using strs::Text;

constexpr size_t TEXT_LIMIT = 1023;
// The text of the to_chars road: a prefix of at most TEXT_LIMIT characters,
// the widest field (a precision of TEXT_LIMIT digits after 309 integer
// digits) and its terminator.
constexpr size_t FAST_TEXT_BUFFER = 4096;

// A format split at its conversion, as views into the format's text.
struct Conversion {
    std::string_view prefix; // literal text before the conversion, kept verbatim
    std::string_view flags;  // the flags written before the conversion
    std::string_view suffix; // what follows the conversion
    char letter = 0;         // f e E g G or s
    bool is_text() const { return letter == 's'; }
    // "%", the flags, "*.*" and the letter (f for s).
    std::string numeric() const {
        return "%" + std::string(flags) + "*.*" + (letter == 's' ? 'f' : letter);
    }
    // "%", the flags and "*s".
    std::string text() const { return "%" + std::string(flags) + "*s"; }
};

bool is_letter(char c) {
    return c && strchr("feEgGs", c);
}
bool is_flag(char c) {
    return c && strchr("-+ #0", c);
}

// Splits a format at its conversion; false when it has none of the grammar.
bool parse_conversion(std::string_view f, Conversion* out) {
    size_t percent = std::string_view::npos;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        percent = i;
        break;
    }
    size_t begin, p;
    if (percent != std::string_view::npos) {
        begin = percent;
        p = percent + 1;
    } else {
        // No single percent sign: the first conversion letter, with the
        // flags, stars and l written right before it.
        size_t letter = 0;
        while (letter < f.size() && !is_letter(f[letter])) ++letter;
        if (letter == f.size()) return false;
        begin = letter;
        if (begin > 0 && f[begin - 1] == 'l') --begin;
        if (begin >= 3 && f.compare(begin - 3, 3, "*.*") == 0)
            begin -= 3;
        else if (begin > 0 && f[begin - 1] == '*')
            --begin;
        while (begin > 0 && is_flag(f[begin - 1])) --begin;
        p = begin;
    }
    const size_t flags = p;
    while (p < f.size() && is_flag(f[p])) ++p;
    out->flags = f.substr(flags, p - flags);
    if (f.compare(p, 3, "*.*") == 0)
        p += 3;
    else if (p < f.size() && f[p] == '*')
        ++p;
    if (p < f.size() && f[p] == 'l') ++p;
    if (p >= f.size() || !is_letter(f[p])) return false;
    out->letter = f[p];
    out->prefix = f.substr(0, begin);
    out->suffix = f.substr(p + 1);
    return true;
}

bool has_single_percent(std::string_view f) {
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (i + 1 < f.size() && f[i + 1] == '%') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

std::string number_field(WorkspaceInfo* ws, const Conversion& c, int width, int precision,
                         double x) {
    if (const char* special = special_double_text(ws, x))
        return print_text(c.text().c_str(), width, special);
    std::string t = print_text(c.numeric().c_str(), width, precision, x == 0.0 ? 0.0 : x);
    if (!ws->signed_zeros) clear_negative_zero_sign(t.data(), ' ');
    return t;
}

// A SCALAR counts as the 1 x 1 matrix it stands for.
int64_t element_count(const ValueDescriptor* v) {
    return type_code(v) == SCALAR ? 1 : v->rows * v->cols;
}
double element_at(const ValueDescriptor* v, int64_t k) {
    return type_code(v) == SCALAR ? v->inl.d : static_cast<const double*>(v->data)[k];
}

int size_argument(const ValueDescriptor* v, int64_t index, int at_least, int* out) {
    const int32_t x = truncate_to_int32(element_at(v, index < element_count(v) ? index : 0));
    *out = x < at_least ? at_least : x;
    return *out > int(TEXT_LIMIT) ? ERR_OUT_OF_RANGE : 0;
}

// The text of a number under one conversion of f, e or g without the flag #,
// laid out in text (FAST_TEXT_BUFFER characters): the prefix, the field and
// the suffix; its length, 0 when the field takes the snprintf road, or -1
// when the text is longer than TEXT_LIMIT.
int64_t fast_text(WorkspaceInfo* ws, const Conversion& c, int width, int precision, double x,
                  char* text) {
    if (c.is_text() || has_single_percent(c.suffix)) return 0;
    unsigned flags = 0;
    for (char f : c.flags) {
        const unsigned bit = double_field::flag_bit(f);
        if (!bit) return 0;
        flags |= bit;
    }
    if (special_double_text(ws, x)) return 0;
    char* field = text + c.prefix.size();
    const size_t room = FAST_TEXT_BUFFER - 1 - c.prefix.size();
    const size_t n = double_field::print(field, room, x == 0.0 ? 0.0 : x, c.letter, flags,
                                         unsigned(width), unsigned(precision));
    if (!n) return 0;
    field[n] = 0;
    if (!ws->signed_zeros) clear_negative_zero_sign(field, ' ');
    const size_t length = c.prefix.size() + n + c.suffix.size();
    if (length > TEXT_LIMIT) return -1;
    memcpy(text, c.prefix.data(), c.prefix.size());
    memcpy(field + n, c.suffix.data(), c.suffix.size());
    return int64_t(length);
}

} // namespace

int intrinsic_ftos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 4) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 3];
    ValueDescriptor* fmat = &stack[top - 2];
    ValueDescriptor* field = &stack[top - 1];
    ValueDescriptor* prec = &stack[top];
    if (type_code(x) != SCALAR && (x->type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    // A scalar serves as the 1 x 1 matrix it stands for.
    for (ValueDescriptor* v : {x, field, prec})
        if (type_code(v) != SCALAR && (type_code(v) != MAT || !v->data))
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (element_count(x) != 1 || value_is_complex(x))
        return raise_error(ws, stack, hash, top, ERR_NOT_SCALAR);
    try {
        std::string_view format;
        Text t;
        if (strs::text_at(fmat, 0, &t))
            format = std::string_view(t.p, strs::bounded_length(t.p, t.n));
        if (format.size() > TEXT_LIMIT) format = format.substr(0, TEXT_LIMIT);
        auto refuse_format = [&](std::string_view text) {
            const std::string shown(text);
            raise_error(ws, stack, hash, top, 0);
            post_runtime_error(ctx, nullptr, ERR_INVALID_FORMAT, shown.c_str(), ctx->file_id,
                               ctx->line, ctx->src_file, ctx->src_line, &ctx->error_counter);
            return ERROR_ALREADY_POSTED;
        };
        Conversion first;
        if (!parse_conversion(format, &first)) return refuse_format(format);
        int width, precision;
        if (int rc = size_argument(field, 0, 1, &width))
            return raise_error(ws, stack, hash, top, rc);
        if (int rc = size_argument(prec, 0, 0, &precision))
            return raise_error(ws, stack, hash, top, rc);
        const double value = element_at(x, 0);
        char fast[FAST_TEXT_BUFFER];
        const int64_t fast_length = fast_text(ws, first, width, precision, value, fast);
        if (fast_length < 0) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
        if (fast_length > 0) {
            if (int rc = strs::store_string_in_place(ws, x, fast, uint64_t(fast_length)))
                return raise_error(ws, stack, hash, top, rc);
            for (int i = top - 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
            return top - 3;
        }
        const bool missing = classify_double(value) == -1;
        std::string out(first.prefix);
        std::string field1;
        if (!first.is_text()) {
            field1 = number_field(ws, first, width, precision, value);
        } else if (missing) {
            field1 = print_text(first.text().c_str(), width, ws->missing_value_text);
        } else {
            char element[9] = {};
            memcpy(element, &value, 8);
            field1 = print_text(first.text().c_str(), width, element);
        }
        std::string_view suffix = first.suffix;
        if (has_single_percent(first.suffix)) {
            int width2 = width, precision2 = precision;
            if (element_count(field) > 1)
                if (int rc = size_argument(field, 1, 1, &width2))
                    return raise_error(ws, stack, hash, top, rc);
            if (element_count(prec) > 1)
                if (int rc = size_argument(prec, 1, 0, &precision2))
                    return raise_error(ws, stack, hash, top, rc);
            // A text field before an imaginary part is written again as a
            // number, so that the precision cuts it.
            if (first.is_text() && !missing)
                field1 = number_field(ws, first, width, precision, value);
            Conversion second;
            if (!parse_conversion(first.suffix, &second)) return refuse_format(first.suffix);
            field1 += second.prefix;
            field1 += second.is_text() ? print_text(second.text().c_str(), width2, "")
                                       : number_field(ws, second, width2, precision2, 0.0);
            suffix = second.suffix;
        }
        out += field1;
        out += suffix;
        if (out.size() > TEXT_LIMIT) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
        if (int rc = strs::store_string_in_place(ws, x, out.data(), out.size()))
            return raise_error(ws, stack, hash, top, rc);
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    for (int i = top - 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
    return top - 3;
}
