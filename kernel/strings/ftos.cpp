// ftos: one number printed inside a text of the caller's, with its own small
// format grammar (one of f e E g G s after flags, `*` or `*.*` and an
// optional l; no digits), width and precision given as arguments, and a
// second conversion for the imaginary part. Every field is written with
// snprintf into a string of its exact length; widths and precisions that
// could not fit the 1024-character text are refused.
#include <cstring>
#include <exception>
#include <string>

#include "errors.h"
#include "print.h"
#include "strings/formatter.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::print_text;
using strs::Text;

constexpr size_t TEXT_LIMIT = 1023;

struct Conversion {
    std::string prefix;   // literal text before the conversion, kept verbatim
    std::string numeric;  // "%", the flags, "*.*" and the letter
    std::string text;     // "%", the flags and "*s"
    std::string suffix;   // what follows the conversion
    bool is_text = false; // the letter was s
};

bool is_letter(char c) {
    return c && strchr("feEgGs", c);
}
bool is_flag(char c) {
    return c && strchr("-+ #0", c);
}

// Splits a format at its conversion; false when it has none of the grammar.
bool parse_conversion(const std::string& f, Conversion* out) {
    size_t percent = std::string::npos;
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
    if (percent != std::string::npos) {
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
    std::string flags;
    while (p < f.size() && is_flag(f[p])) flags.push_back(f[p++]);
    std::string stars;
    if (f.compare(p, 3, "*.*") == 0) {
        stars = "*.*";
        p += 3;
    } else if (p < f.size() && f[p] == '*') {
        stars = "*";
        ++p;
    }
    if (p < f.size() && f[p] == 'l') ++p;
    if (p >= f.size() || !is_letter(f[p])) return false;
    const char letter = f[p];
    out->prefix = f.substr(0, begin);
    out->is_text = letter == 's';
    out->numeric = "%" + flags + "*.*" + (letter == 's' ? 'f' : letter);
    out->text = "%" + flags + "*s";
    out->suffix = f.substr(p + 1);
    return true;
}

bool has_single_percent(const std::string& f) {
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
        return print_text(c.text.c_str(), width, special);
    std::string t = print_text(c.numeric.c_str(), width, precision, x == 0.0 ? 0.0 : x);
    if (!ws->signed_zeros) clear_negative_zero_sign(t.data(), ' ');
    return t;
}

int size_argument(const ValueDescriptor* v, size_t index, int at_least, int* out) {
    const int64_t n = v->rows * v->cols;
    const auto* d = static_cast<const double*>(v->data);
    const int32_t x = truncate_to_int32(d[index < size_t(n) ? index : 0]);
    *out = x < at_least ? at_least : x;
    return *out > int(TEXT_LIMIT) ? ERR_OUT_OF_RANGE : 0;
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
    for (ValueDescriptor* v : {x, fmat, field, prec})
        if (type_code(v) == SCALAR)
            if (int rc = value_scalar_to_matrix(v)) return raise_error(ws, stack, hash, top, rc);
    for (ValueDescriptor* v : {x, field, prec})
        if (type_code(v) != MAT || !v->data)
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (x->rows * x->cols != 1 || value_is_complex(x))
        return raise_error(ws, stack, hash, top, ERR_NOT_SCALAR);
    try {
        std::string format;
        Text t;
        if (strs::text_at(fmat, 0, &t)) format.assign(t.p, strs::bounded_length(t.p, t.n));
        if (format.size() > TEXT_LIMIT) format.resize(TEXT_LIMIT);
        auto refuse_format = [&](const std::string& text) {
            raise_error(ws, stack, hash, top, 0);
            post_runtime_error(ctx, nullptr, ERR_INVALID_FORMAT, text.c_str(), ctx->file_id,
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
        const double value = static_cast<const double*>(x->data)[0];
        const bool missing = classify_double(value) == -1;
        std::string out = first.prefix;
        std::string field1;
        if (!first.is_text) {
            field1 = number_field(ws, first, width, precision, value);
        } else if (missing) {
            field1 = print_text(first.text.c_str(), width, ws->missing_value_text);
        } else {
            char element[9] = {};
            memcpy(element, &value, 8);
            field1 = print_text(first.text.c_str(), width, element);
        }
        std::string suffix = first.suffix;
        if (has_single_percent(first.suffix)) {
            int width2 = width, precision2 = precision;
            if (field->rows * field->cols > 1)
                if (int rc = size_argument(field, 1, 1, &width2))
                    return raise_error(ws, stack, hash, top, rc);
            if (prec->rows * prec->cols > 1)
                if (int rc = size_argument(prec, 1, 0, &precision2))
                    return raise_error(ws, stack, hash, top, rc);
            // A text field before an imaginary part is written again as a
            // number, so that the precision cuts it.
            if (first.is_text && !missing)
                field1 = number_field(ws, first, width, precision, value);
            Conversion second;
            if (!parse_conversion(first.suffix, &second)) return refuse_format(first.suffix);
            field1 += second.prefix;
            field1 += second.is_text ? print_text(second.text.c_str(), width2, "")
                                     : number_field(ws, second, width2, precision2, 0.0);
            suffix = second.suffix;
        }
        out += field1;
        out += suffix;
        if (out.size() > TEXT_LIMIT) return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
        if (int rc = strs::store_string(ws, x, out.data(), out.size()))
            return raise_error(ws, stack, hash, top, rc);
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    for (int i = top - 2; i <= top; ++i) value_release_typed(ws, &stack[i]);
    return top - 3;
}
