// Numbers to text: ntos (shortest general notation at a precision, printf's
// %.*g, through the to_chars road of double_fields.h), ftostrc (a printf
// format of the caller's, checked first so that it can only print doubles)
// and ftocv (zero-padded fixed notation packed into character elements),
// with the platform's snprintf. Every text is written with its buffer's size
// as the bound.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "errors.h"
#include "format_check.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "print.h"
#include "strings/double_fields.h"
#include "strings/formatter.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::print_text;
using strs::Text;

// A complex MAT whose imaginary parts are all within the run's tolerance made
// real (a scalar or any other value is left as it is): false when it stays
// complex.
bool drop_negligible_imag_of_value(ExecContext* ctx, ValueDescriptor* v) {
    if (type_code(v) != MAT || !value_is_complex(v)) return true;
    return drop_negligible_imag(ctx, v) != 0;
}

double element(const ValueDescriptor* v, int64_t k) {
    return type_code(v) == SCALAR ? v->inl.d : static_cast<const double*>(v->data)[k];
}

bool missing_class(double x) {
    return classify_double(x) == -1;
}

// The text of a missing element under a real format: the missing-value text
// placed where the format would put a NaN's text.
// The fewest characters a checked double format prints for one value: its
// text and, per conversion, its width, or for f and e conversions the digits
// of their precision; it stops growing past TEXT_BUILD_LIMIT.
uint64_t least_printed_length(const char* f) {
    uint64_t n = 0;
    auto number = [](const char*& p) {
        uint64_t v = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
            v = std::min<uint64_t>(v * 10 + uint64_t(*p - '0'), TEXT_BUILD_LIMIT + 1);
        return v;
    };
    for (const char* p = f; *p && n <= TEXT_BUILD_LIMIT;) {
        if (*p != '%' || p[1] == '%') {
            p += *p == '%' ? 2 : 1;
            ++n;
            continue;
        }
        ++p;
        while (*p && strchr("-+ #0", *p)) ++p;
        const uint64_t width = number(p);
        uint64_t precision = 0;
        if (*p == '.') precision = number(++p);
        if (*p == 'l') ++p;
        const bool digits = *p && strchr("fFeE", *p);
        n += std::max(width, digits ? precision : 0);
        if (*p) ++p;
    }
    return n;
}

std::string missing_field(WorkspaceInfo* ws, const char* f) {
    const double nan = [] {
        const uint64_t bits = missing_with_code(0);
        double x;
        memcpy(&x, &bits, 8);
        return x;
    }();
    const std::string N = print_text("%1.0f", nan);
    const int L = int(print_text(f, 0.0).size());
    std::string T = print_text(f, nan);
    const char* mvt = ws->missing_value_text;
    const size_t P = T.find(N);
    if (T.size() >= N.size() && T.compare(T.size() - N.size(), N.size(), N) == 0)
        return print_text("%*.*s", L, L, mvt);
    if (P != std::string::npos && P > 0) {
        const int M = int(std::max(strlen(mvt), N.size()));
        T = T.substr(0, P) + print_text("%-*.*s", M, M, mvt);
        return print_text("%-*.*s", L, L, T.c_str());
    }
    if (P == 0) return print_text("%-*.*s", L, L, mvt);
    return T;
}

// A number in printf's %.*g at a precision of 1 to 17 (ntos's), its text
// appended to out.
void general_text(double e, int precision, std::string& out) {
    char buf[64];
    const size_t n = double_field::print(buf, sizeof buf, e, 'g', 0, 0, unsigned(precision));
    if (n)
        out.append(buf, n);
    else
        out += print_text("%.*g", precision, e);
}

// x's slot becomes the 1 x 1 string array of one text: 0 or 30.
int store_single_text(WorkspaceInfo* ws, ValueDescriptor* x, const char* p, size_t n) {
    const uint64_t words = words_for_bytes(16 + n + 1);
    auto* block = static_cast<char*>(malloc(words * 8));
    if (!block) return ERR_NO_MEMORY;
    // The last word zeroed first: the text's terminator and the padding after it.
    reinterpret_cast<uint64_t*>(block)[words - 1] = 0;
    auto* entry = reinterpret_cast<StringArrayEntry*>(block);
    *entry = {0, n + 1};
    memcpy(block + 16, p, n);
    value_release_typed(ws, x);
    *x = ValueDescriptor{};
    x->type = STRARRAY;
    x->data = block;
    x->count = words;
    x->rows = 1;
    x->cols = 1;
    return 0;
}

} // namespace

int value_to_text_array_ex(WorkspaceInfo* ws, ValueDescriptor* v, int precision, int mode) {
    if (type_code(v) != MAT && type_code(v) != SCALAR) return ERR_TYPE_MISMATCH;
    const int64_t rows = type_code(v) == SCALAR ? 1 : v->rows;
    const int64_t cols = type_code(v) == SCALAR ? 1 : v->cols;
    const int64_t n = rows * cols;
    const bool frame = value_is_dataframe(v);
    try {
        std::vector<std::string> texts;
        texts.reserve(size_t(n));
        char label[1024];
        for (int64_t k = 0; k < n; ++k) {
            const double e = element(v, k);
            // Cells of category, string and date columns are their labels.
            const columnMetadata* meta = frame ? strs::dataframe_column(ws, v, k % cols) : nullptr;
            if (meta && strs::text_column(meta)) {
                if (const char* t =
                        dataframe_element_text(ws, v, k / cols, k % cols, label, sizeof label)) {
                    texts.emplace_back(t);
                    continue;
                }
            }
            if (const char* special = special_double_text(ws, e)) {
                texts.emplace_back(special);
            } else if (mode == 0) {
                // The characters packed in the cell, at most seven.
                char bytes[8];
                std::memcpy(bytes, &e, 8);
                texts.emplace_back(bytes, strnlen(bytes, 7));
            } else {
                texts.emplace_back();
                general_text(e, precision, texts.back());
            }
        }
        return n == 1 ? strs::store_string(ws, v, texts[0].data(), texts[0].size())
                      : strs::store_strarray(ws, v, rows, cols, texts);
    } catch (const std::exception&) {
        return ERR_NO_MEMORY;
    }
}

int value_to_text_array(WorkspaceInfo* ws, ValueDescriptor* v, int precision) {
    return value_to_text_array_ex(ws, v, precision, 1);
}

bool SimpleFixedFormat::parse(const char* f) {
    const char* p = strchr(f, '%');
    if (!p || strchr(p + 1, '%')) return false;
    prefix.assign(f, size_t(p - f));
    ++p;
    left = *p == '-';
    if (left) ++p;
    // A zero here is the zero-padding flag, which this road does not print.
    if (*p == '0') return false;
    width = 0;
    while (*p >= '0' && *p <= '9' && width < 1000) width = width * 10 + (*p++ - '0');
    precision = 6;
    if (*p == '.') {
        ++p;
        precision = 0;
        while (*p >= '0' && *p <= '9' && precision < 1000)
            precision = precision * 10 + (*p++ - '0');
    }
    if (*p == 'l') ++p;
    if (*p != 'f' && *p != 'F') return false;
    suffix = p + 1;
    return width < 1000 && precision <= 17;
}

bool SimpleFixedFormat::print(double x, std::string& out) const {
    // Magnitudes past 1e16 and non-finite values are left to snprintf.
    if (!(std::fabs(x) < 1e16)) return false;
    char digits[64];
    const auto r =
        std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return false;
    const size_t n = size_t(r.ptr - digits);
    const size_t pad = size_t(width) > n ? size_t(width) - n : 0;
    out.assign(prefix);
    if (!left) out.append(pad, ' ');
    out.append(digits, n);
    if (left) out.append(pad, ' ');
    out.append(suffix);
    return true;
}

bool printf_double_format(const char* f, int doubles) {
    return format_has_conversions(f, "feEgGaA", doubles, true);
}

int intrinsic_ntos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(1, 2, NTOS, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 2, NTOS, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[marker + 1];
    int precision = 6;
    if (nargs == 2) {
        ValueDescriptor* p = &stack[top];
        if (!drop_negligible_imag_of_value(ctx, p))
            return raise_error(ws, stack, hash, top, ERR_COMPLEX);
        int err = 0;
        const double v = value_get_scalar(p, &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        const double r = std::round(v);
        if (!(r >= 1 && r <= 15)) return raise_error(ws, stack, hash, top, ERR_PRECISION_RANGE);
        precision = int(r);
    }
    if (type_code(x) != MAT && type_code(x) != SCALAR)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    if (!drop_negligible_imag_of_value(ctx, x))
        return raise_error(ws, stack, hash, top, ERR_COMPLEX);
    // One plain number (the usual call): its text straight into the result.
    const bool single = type_code(x) == SCALAR || (x->rows * x->cols == 1 && x->data);
    if (single && !value_is_dataframe(x) && !value_is_complex(x)) {
        const double e = element(x, 0);
        char buf[64];
        const char* text = special_double_text(ws, e);
        size_t n = text ? strlen(text)
                        : double_field::print(buf, sizeof buf, e, 'g', 0, 0, unsigned(precision));
        std::string wide;
        if (!text && n) {
            text = buf;
        } else if (!text) {
            try {
                general_text(e, precision, wide);
            } catch (const std::exception&) {
                return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            }
            text = wide.data();
            n = wide.size();
        }
        if (int rc = store_single_text(ws, x, text, n))
            return raise_error(ws, stack, hash, top, rc);
        if (nargs == 2) value_release_typed(ws, &stack[top]);
        stack[marker] = *x;
        return marker;
    }
    const int rc = value_to_text_array(ws, x, precision);
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // The result has x's shape also for a single number: a 1 x 1 string
    // array, not a string.
    if (type_code(x) == STRING && value_string_to_strarray(x))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    if (nargs == 2) value_release_typed(ws, &stack[top]);
    stack[marker] = *x;
    return marker;
}

int intrinsic_ftostrc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* fmt = &stack[top];
    if (x->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (type_code(x) == SCALAR)
        if (int rc = value_scalar_to_matrix(x)) return raise_error(ws, stack, hash, top, rc);
    if (type_code(x) != MAT || !x->data)
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int64_t rows = x->rows, cols = x->cols, n = rows * cols;
    const bool complex = value_is_complex(x);
    int rc = 0;
    try {
        std::vector<std::string> formats;
        if (type_code(fmt) == STRING) {
            if (fmt->cols > 1024) return raise_error(ws, stack, hash, top, ERR_INVALID_FORMAT);
            Text t;
            strs::text_at(fmt, 0, &t);
            formats.emplace_back(t.p, strs::bounded_length(t.p, t.n));
        } else if (type_code(fmt) == STRARRAY && fmt->data) {
            const int64_t m = fmt->rows * fmt->cols;
            if (m != 1 && m != cols)
                return raise_error(ws, stack, hash, top, ERR_WRONG_SIZE_FORMAT);
            if (m != 1 && cols > 1024) return raise_error(ws, stack, hash, top, ERR_INVALID_FORMAT);
            for (int64_t j = 0; j < m; ++j) {
                Text t;
                strs::text_at(fmt, j, &t);
                formats.emplace_back(t.p, strs::bounded_length(t.p, t.n));
            }
        } else {
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        }
        // Texts that cannot be made are refused before any is printed.
        uint64_t least = 0;
        for (const std::string& f : formats) {
            if (!printf_double_format(f.c_str(), complex ? 2 : 1))
                return raise_error(ws, stack, hash, top, ERR_INVALID_FORMAT);
            const uint64_t field = least_printed_length(f.c_str());
            least += formats.size() == 1 ? field * uint64_t(n) : field * uint64_t(rows);
            if (field > TEXT_BUILD_LIMIT || least > TEXT_BUILD_LIMIT)
                return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        }
        const auto* d = static_cast<const double*>(x->data);
        strs::StringArrayBuilder texts;
        texts.sizes.reserve(size_t(n));
        std::string shared_missing, field;
        bool have_missing = false;
        // Most fields fit this buffer; a longer one is printed again at its
        // length. A field wider than the C library can print (it then reports
        // a failure) or texts beyond what the engine builds from a width end
        // the call with error 30 rather than giving empty or partial texts.
        char buf[512];
        uint64_t total = 0;
        bool too_long = false;
        auto add = [&](const char* f, auto... args) {
            const int len = snprintf(buf, sizeof buf, f, args...);
            total += uint64_t(len < 0 ? 0 : len) + 17;
            if (len < 0 || total > TEXT_BUILD_LIMIT) {
                too_long = true;
            } else if (size_t(len) < sizeof buf) {
                texts.add(buf, size_t(len));
            } else {
                field = print_text(f, args...);
                texts.add(field.data(), field.size());
            }
        };
        // One plain fixed format (the common case) is printed with
        // std::to_chars, which gives glibc's correctly rounded digits faster.
        SimpleFixedFormat simple;
        const bool fast = !complex && formats.size() == 1 && simple.parse(formats[0].c_str());
        for (int64_t k = 0; k < n && !too_long; ++k) {
            const char* f = formats[formats.size() == 1 ? 0 : size_t(k % cols)].c_str();
            if (fast && simple.print(d[k], field)) {
                texts.add(field.data(), field.size());
            } else if (complex) {
                add(f, d[k], d[n + k]);
            } else if (!missing_class(d[k])) {
                add(f, d[k]);
            } else if (formats.size() == 1) {
                if (!have_missing) shared_missing = missing_field(ws, f);
                have_missing = true;
                total += shared_missing.size() + 17;
                texts.add(shared_missing.data(), shared_missing.size());
            } else {
                field = missing_field(ws, f);
                total += field.size() + 17;
                texts.add(field.data(), field.size());
            }
            too_long = too_long || total > TEXT_BUILD_LIMIT;
        }
        rc = too_long ? ERR_NO_MEMORY : texts.store(ws, x, rows, cols);
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return raise_error(ws, stack, hash, top, rc);
    value_release_typed(ws, fmt);
    return top - 1;
}

int intrinsic_ftocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 3 || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    int32_t sizes[2];
    for (int i = 0; i < 2; ++i) {
        ValueDescriptor* v = &stack[top - i];
        double value;
        if (type_code(v) == SCALAR)
            value = v->inl.d;
        else if (type_code(v) == MAT && v->data)
            value = static_cast<const double*>(v->data)[0];
        else
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        sizes[i] = truncate_to_int32(value);
        // Fields and precisions beyond eight characters cannot fit an element.
        if (sizes[i] > 8 || sizes[i] < -8)
            return raise_error(ws, stack, hash, top, ERR_OUT_OF_RANGE);
    }
    const int prec = sizes[0], field = sizes[1];
    auto pack = [&](double v) {
        uint64_t word = 0;
        // A negative field left-justifies, padded with blanks.
        const std::string t = field < 0 ? print_text("%-*.*f", -field, prec, v)
                                        : print_text("%0*.*f", field, prec, v);
        memcpy(&word, t.data(), t.size() < 8 ? t.size() : 8);
        return word;
    };
    try {
        if (type_code(x) == SCALAR) {
            x->inl.u = pack(x->inl.d);
        } else if (type_code(x) == MAT && x->data) {
            if (x->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
            if (!drop_negligible_imag(ctx, x)) return raise_error(ws, stack, hash, top, ERR_COMPLEX);
            const int64_t n = x->rows * x->cols;
            auto* out = static_cast<uint64_t*>(malloc(size_t(n ? n : 1) * 8));
            if (!out) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            const auto* d = static_cast<const double*>(x->data);
            for (int64_t k = 0; k < n; ++k) out[k] = pack(d[k]);
            const int64_t rows = x->rows, cols = x->cols;
            const uint32_t kept = x->type & tw::KEEP_BIT7;
            value_release(ws, x);
            *x = ValueDescriptor{};
            value_set_matrix(x, reinterpret_cast<double*>(out), rows, cols);
            x->type |= kept;
        } else {
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        }
    } catch (const std::exception&) {
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    value_release_typed(ws, &stack[top - 1]);
    value_release_typed(ws, &stack[top]);
    return top - 2;
}
