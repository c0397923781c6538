// Text to numbers: strtof and strtofcplx read every element of a string or
// string array on its own with strtod (the engine sets no numeric locale, so
// the decimal point is always "."), a complex element as two numbers; stof
// reads a string as a list of numeric literals of the language.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "compiler/saveload_numscan.h"
#include "df_metadata.h"
#include "errors.h"
#include "name_tables.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

double missing_code(uint32_t code) {
    const uint64_t bits = missing_with_code(code);
    double x;
    memcpy(&x, &bits, 8);
    return x;
}

bool is_separator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',';
}

bool lone_dot(const char* p) {
    return p[0] == '.' && !(p[1] >= '0' && p[1] <= '9');
}

const char* skip_separators(const char* p) {
    while (*p && is_separator(*p)) ++p;
    return p;
}

// One number, or the missing value for a lone dot.
double read_part(const char* p) {
    return lone_dot(p) ? missing_code(0) : strtod(p, nullptr);
}

} // namespace

int parse_complex_text(const char* text, double* re, double* im) {
    const char* p = skip_separators(text);
    if (*p == '(') p = skip_separators(p + 1);
    *re = read_part(p);
    *im = 0.0;
    if (!*p) return 0;
    while (*p && !is_separator(*p)) ++p;
    if (!*p) return 0;
    p = skip_separators(p);
    if (*p == '+' || *p == '-') {
        const bool negative = *p == '-';
        p = skip_separators(p + 1);
        if (lone_dot(p)) {
            *im = missing_code(0);
        } else {
            *im = strtod(p, nullptr);
            if (negative) *im = -*im;
        }
    } else if (*p == ')' || !*p) {
        *im = 0.0;
    } else {
        *im = read_part(p);
    }
    return *im != 0.0 || std::isnan(*im) ? 1 : 0;
}

namespace {

// A non-empty dataframe whose columns are all string or category columns.
bool text_dataframe(WorkspaceInfo* ws, const ValueDescriptor* v) {
    if (!value_is_dataframe(v) || !v->data || v->rows * v->cols == 0) return false;
    for (int64_t c = 0; c < v->cols; ++c) {
        const columnMetadata* meta = strs::dataframe_column(ws, v, c);
        if (!meta || (meta->type != COLUMN_STRING && meta->type != COLUMN_CATEGORY)) return false;
    }
    return true;
}

// The column list of a number dataframe with the names of v's columns; null
// after posting the message when it cannot be made.
metainfoRecord* number_columns(WorkspaceInfo* ws, const ValueDescriptor* v, const char* name) {
    metainfoRecord* m = metainfo_create(ws, uint64_t(v->cols));
    if (!m) {
        intrinsic_errorf(ws, "in '%s': could not create new metainfo.", name);
        return nullptr;
    }
    for (int64_t j = 0; j < v->cols; ++j) {
        const columnMetadata* old = strs::dataframe_column(ws, v, j);
        columnMetadata* c = metadata_named_column(ws, m, uint64_t(j), old ? old->name : nullptr);
        if (!c) {
            metainfo_destroy(m);
            intrinsic_errorf(ws, "in '%s': could not create new metadata.", name);
            return nullptr;
        }
        c->type = COLUMN_NUMBER;
    }
    return m;
}

} // namespace

int intrinsic_strtof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, int opcode) {
    if (top <= ctx->frame->top || (stack[top].type & tw::TARGET))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == STRING)
        if (int rc = value_string_to_strarray(v)) return raise_error(ws, stack, hash, top, rc);
    const bool frame = text_dataframe(ws, v);
    if (!frame && (type_code(v) != STRARRAY || !v->data))
        return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const int64_t rows = v->rows, cols = v->cols, n = rows * cols;
    auto* d = static_cast<double*>(malloc(size_t(n ? 2 * n : 2) * sizeof(double)));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    bool complex = false;
    try {
        std::string text;
        char buf[32];
        for (int64_t k = 0; k < n; ++k) {
            if (frame) {
                const char* t = value_text_rc(ws, v, k / cols, k % cols, buf, sizeof buf);
                text = t ? t : ws->missing_value_text;
            } else {
                Text t;
                strs::text_at(v, k, &t);
                text.assign(t.p, strs::bounded_length(t.p, t.n));
            }
            if (parse_complex_text(text.c_str(), &d[k], &d[n + k])) complex = true;
        }
    } catch (const std::exception&) {
        free(d);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    metainfoRecord* m = nullptr;
    if (frame && !complex && !(m = number_columns(ws, v, intrinsic_name_by_code(opcode)))) {
        free(d);
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    }
    if (!complex && n) {
        if (auto* shrunk = static_cast<double*>(realloc(d, size_t(n) * sizeof(double)))) d = shrunk;
    }
    value_release(ws, v);
    *v = ValueDescriptor{};
    if (m) {
        value_set_dataframe(v, d, rows, cols, m->key);
    } else {
        value_set_matrix(v, d, rows, cols);
        if (complex) {
            v->type |= tw::COMPLEX;
            v->count = uint64_t(2 * n);
        }
    }
    return top;
}

namespace {

// One literal of an element's eight bytes: false when it is unreadable.
struct Literal {
    double re = 0, im = 0;
    bool complex = false;
};

Literal element_literal(WorkspaceInfo* ws, const void* bytes) {
    char text[9] = {};
    memcpy(text, bytes, 8);
    Literal l;
    const char* p = skip_blanks_and_comments(text);
    if (!*p) return l;
    int mark = 0;
    if (!scan_numeric_literal(ws, p, &l.re, &l.im, &mark)) {
        l.re = missing_code(1);
        l.im = 0;
        return l;
    }
    l.complex = mark != 0;
    return l;
}

int stof_string(WorkspaceInfo* ws, ValueDescriptor* v) {
    const uint64_t n = v->cols > 0 ? uint64_t(v->cols) : 1;
    const uint64_t c = n / 2 + 2;
    std::vector<double> re, im;
    bool complex = false, unreadable_first = false;
    const char* text = v->data ? static_cast<const char*>(v->data) : "";
    const char* p = skip_blanks_and_comments(text);
    while (re.size() < c && *p) {
        double r = 0, i = 0;
        int mark = 0;
        const char* next = scan_numeric_literal(ws, p, &r, &i, &mark);
        if (!next) {
            unreadable_first = re.empty();
            break;
        }
        re.push_back(r);
        im.push_back(i);
        if (mark) complex = true;
        p = skip_blanks_and_comments(next);
    }
    if (re.size() == c && *p) {
        double x;
        if (scan_number_or_chars(ws, p, &x)) return ERR_NOT_ENOUGH_MEMORY_STRING;
    }
    const size_t k = re.size();
    if (k == 0) {
        value_release(ws, v);
        value_set_scalar(v, unreadable_first ? missing_code(1) : 0.0);
        return 0;
    }
    if (k == 1 && !complex) {
        value_release(ws, v);
        value_set_scalar(v, re[0]);
        return 0;
    }
    auto* d = static_cast<double*>(malloc((complex ? 2 * k : k) * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    memcpy(d, re.data(), k * sizeof(double));
    if (complex) memcpy(d + k, im.data(), k * sizeof(double));
    value_release(ws, v);
    *v = ValueDescriptor{};
    value_set_matrix(v, d, int64_t(k), 1);
    if (complex) {
        v->type |= tw::COMPLEX;
        v->count = 2 * k;
    }
    return 0;
}

int stof_matrix(WorkspaceInfo* ws, ValueDescriptor* v) {
    const int64_t n = v->rows * v->cols;
    if (!v->data || n == 0) return 0;
    const auto* src = static_cast<const double*>(v->data);
    if (value_is_complex(v))
        for (int64_t k = 0; k < n; ++k)
            if (src[n + k] != 0.0) return ERR_COMPLEX;
    std::vector<Literal> lits;
    bool complex = false;
    for (int64_t k = 0; k < n; ++k) {
        lits.push_back(element_literal(ws, &src[k]));
        complex = complex || lits.back().complex;
    }
    auto* d = static_cast<double*>(malloc(size_t(complex ? 2 * n : n) * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    for (int64_t k = 0; k < n; ++k) {
        d[k] = lits[size_t(k)].re;
        if (complex) d[n + k] = lits[size_t(k)].im;
    }
    const uint32_t kept = v->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::NOT_OWNED | tw::DATAFRAME);
    const int64_t rows = v->rows, cols = v->cols;
    value_release(ws, v);
    *v = ValueDescriptor{};
    value_set_matrix(v, d, rows, cols);
    v->type |= kept;
    if (complex) {
        v->type |= tw::COMPLEX;
        v->count = uint64_t(2 * n);
    }
    return 0;
}

} // namespace

int intrinsic_stof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    int rc = 0;
    try {
        if (type_code(v) == SCALAR) {
            const Literal l = element_literal(ws, &v->inl);
            if (!l.complex) {
                v->inl.d = l.re;
                return top;
            }
            auto* d = static_cast<double*>(malloc(2 * sizeof(double)));
            if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            d[0] = l.re;
            d[1] = l.im;
            *v = ValueDescriptor{};
            value_set_matrix(v, d, 1, 1);
            v->type |= tw::COMPLEX;
            v->count = 2;
            return top;
        }
        if (v->type & tw::TARGET) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        if (type_code(v) == STRING)
            rc = stof_string(ws, v);
        else if (type_code(v) == MAT)
            rc = stof_matrix(ws, v);
        else
            rc = ERR_TYPE_OR_ARGS;
    } catch (const std::exception&) {
        rc = ERR_NO_MEMORY;
    }
    return rc ? raise_error(ws, stack, hash, top, rc) : top;
}
