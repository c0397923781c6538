// lagtrim(x, lags) and shiftc(x, lags, fill): lagged copies of the series in
// the columns of x. A lag L takes for row i the element at row i - L (a
// positive lag looks back). lagtrim keeps only the rows where every lag is
// defined; shiftc keeps x's rows and fills what a lag leaves undefined.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "construction.h"
#include "df_metadata.h"
#include "errors.h"

namespace {

// Lags beyond this lie beyond every row count; the bound keeps their
// negation and the row arithmetic inside 64 bits.
constexpr int64_t MAX_LAG = int64_t{1} << 62;

// One lag, truncated toward zero; a NaN, an infinite lag or one beyond any
// row count stands at INT64_MIN.
int64_t lag_value(double d) {
    int64_t k;
    return number_to_index(d, -MAX_LAG, MAX_LAG, &k) ? k : INT64_MIN;
}

// The lags of a SCALAR or MAT operand.
std::vector<int64_t> lag_values(const ValueDescriptor* v) {
    std::vector<int64_t> out;
    if (type_code(v) == SCALAR) {
        out.push_back(lag_value(v->inl.d));
        return out;
    }
    const auto* d = static_cast<const double*>(v->data);
    const uint64_t n = uint64_t(v->rows * v->cols);
    out.reserve(n);
    for (uint64_t i = 0; i < n; ++i) out.push_back(lag_value(d[i]));
    return out;
}

// The range of the lags; false when one of them lies beyond every row count
// (a NaN, an infinite or a huge lag), whose magnitude cannot be formed.
bool lag_range(const std::vector<int64_t>& lags, int64_t* lo, int64_t* hi) {
    *lo = *std::min_element(lags.begin(), lags.end());
    *hi = *std::max_element(lags.begin(), lags.end());
    return *lo != INT64_MIN && *hi != INT64_MIN;
}

// A fresh buffer of n words (n may be 0).
double* new_words(uint64_t n, bool zeroed) {
    const uint64_t k = n ? n : 1;
    return static_cast<double*>(zeroed ? std::calloc(k, sizeof(double))
                                       : std::malloc(k * sizeof(double)));
}

} // namespace

int intrinsic_lagtrim(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* lv = &stack[top];
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(lv) != SCALAR && type_code(lv) != MAT)
        return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    const std::vector<int64_t> lags = lag_values(lv);
    const int64_t n = int64_t(lags.size());
    if (type_code(x) == SCALAR) {
        if (n == 1 && lags[0] == 0) {
            value_release(ws, lv);
            return top - 1;
        }
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (type_code(x) != MAT) {
        intrinsic_errorf(ws, "'lagTrim' input 1 must be a dense matrix, or column vector\n");
        return raise_error(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE);
    }
    if (x->cols >= 2 && n > 1) {
        intrinsic_errorf(ws, "'lagTrim' input 1 must be a column vector\n");
        return raise_error(ws, stack, holder, top, ERR_INVALID_ARGUMENT);
    }
    if (value_is_complex(x)) return raise_error(ws, stack, holder, top, ERR_COMPLEX);
    const int64_t rows = x->rows, cols = x->cols;
    int64_t lo, hi;
    const bool finite = lag_range(lags, &lo, &hi);
    const int64_t head = finite && hi > 0 ? hi : 0, tail = finite && lo < 0 ? -lo : 0;
    if (!finite || head >= rows || tail >= rows || rows - head - tail < 1) {
        intrinsic_errorf(ws,
                         "'lagTrim' vector must have more rows than largest lag. %ld rows for "
                         "lag range %ld:%ld\n",
                         long(rows), long(lo), long(hi));
        return raise_error(ws, stack, holder, top, ERR_OUT_OF_RANGE);
    }
    const int64_t nr = rows - head - tail;
    const int64_t nc = cols > n ? cols : n;
    const auto* src = static_cast<const double*>(x->data);
    if (n == 1) {
        const int64_t first = head - lags[0];
        if (value_owns_data(x)) {
            auto* buf = static_cast<double*>(x->data);
            if (first > 0)
                std::memmove(buf, buf + first * cols, size_t(nr * cols) * sizeof(double));
            if (auto* shrunk =
                    static_cast<double*>(std::realloc(buf, size_t(nr * cols) * sizeof(double))))
                x->data = shrunk;
            x->rows = nr;
            x->count = uint64_t(nr * cols);
            value_release(ws, lv);
            return top - 1;
        }
        double* out = new_words(uint64_t(nr * cols), false);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        std::memcpy(out, src + first * cols, size_t(nr * cols) * sizeof(double));
        value_release(ws, x);
        value_release(ws, lv);
        value_set_matrix(x, out, nr, nc);
        x->inl.u = 0;
        return top - 1;
    }
    double* out = new_words(uint64_t(nr * n), true);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < nr; ++i)
        for (int64_t k = 0; k < n; ++k) out[i * n + k] = src[i + head - lags[size_t(k)]];
    value_release(ws, x);
    value_release(ws, lv);
    value_set_matrix(x, out, nr, nc);
    x->inl.u = 0;
    return top - 1;
}

int intrinsic_shiftc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, int opcode) {
    if (top - 2 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* lv = &stack[top - 1];
    ValueDescriptor* fill = &stack[top];
    auto fail = [&](const ValueDescriptor* slot, int number) {
        return report_arg_error(ctx, opcode, slot, 3, 0, stack, holder, top, number);
    };
    if (x->type & tw::TARGET) return fail(x, ERR_BAD_EXPRESSION);
    const double* fills;
    int64_t fill_cols = 0; // 0: one value for every place
    if (type_code(fill) == SCALAR) {
        fills = &fill->inl.d;
    } else if (type_code(fill) == MAT) {
        if (fill->rows != 1)
            return report_arg_errorf(ctx, opcode, fill, 3, 0, stack, holder, top, ERR_INCOMPATIBLE,
                                     "must be a scalar or have the same number of columns as "
                                     "input 1.");
        fills = static_cast<const double*>(fill->data);
        if (fill->cols > 1) fill_cols = fill->cols;
    } else {
        return report_arg_errorf(ctx, opcode, fill, 3, 0, stack, holder, top, ERR_INPUT3_TYPE,
                                 "must be a scalar, or row vector.");
    }
    if (type_code(lv) != SCALAR && type_code(lv) != MAT) return fail(lv, ERR_INPUT2_TYPE);
    const std::vector<int64_t> lags = lag_values(lv);
    if (lags.empty()) return fail(lv, ERR_ZERO_ARGUMENT);
    const int64_t n = int64_t(lags.size());
    if (type_code(x) != SCALAR && type_code(x) != MAT)
        return report_arg_errorf(ctx, opcode, x, 3, 0, stack, holder, top, ERR_INPUT1_WRONG_TYPE,
                                 "must be a dense matrix, or column vector.");
    if (type_code(x) == MAT && x->cols != 1 && x->cols != n && n != 1)
        return report_arg_errorf(ctx, opcode, lv, 3, 0, stack, holder, top, ERR_INVALID_ARGUMENT,
                                 "the number of lags, must equal 1 or the columns of 'x'");
    if (value_is_complex(x)) return fail(x, ERR_COMPLEX);
    if (type_code(x) == SCALAR) {
        if (n == 1) {
            if (lags[0] != 0) x->inl.d = fills[0];
            value_release(ws, lv);
            value_release(ws, fill);
            return top - 2;
        }
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    const int64_t rows = x->rows, cols = x->cols;
    const int64_t nc = n > cols ? n : cols;
    if (fill_cols && fill_cols != nc)
        return report_arg_errorf(ctx, opcode, fill, 3, 0, stack, holder, top, ERR_INVALID_ARGUMENT,
                                 "must be a scalar or be a row vector with the same number of "
                                 "columns as the output.");
    int64_t lo, hi;
    const bool finite = lag_range(lags, &lo, &hi);
    if (!finite || rows < hi || rows < -lo)
        return report_arg_errorf(ctx, opcode, x, 3, 0, stack, holder, top, ERR_OUT_OF_RANGE,
                                 "vector must have more rows than largest lag. %ld rows for lag "
                                 "range %ld:%ld.",
                                 long(rows), long(lo), long(hi));
    auto fill_of = [&](int64_t column) { return fill_cols ? fills[column] : fills[0]; };
    const auto* src = static_cast<const double*>(x->data);
    if (n == 1) {
        const int64_t L = lags[0];
        const bool in_place = value_owns_data(x);
        double* out = in_place ? static_cast<double*>(x->data) : new_words(x->count, false);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        const int64_t kept = rows - (L < 0 ? -L : L);
        // Kept rows first (an overlap-safe move), then the fill rows.
        if (L >= 0)
            std::memmove(out + L * cols, src, size_t(kept * cols) * sizeof(double));
        else
            std::memmove(out, src - L * cols, size_t(kept * cols) * sizeof(double));
        const int64_t fill_from = L >= 0 ? 0 : kept, fill_to = L >= 0 ? L : rows;
        for (int64_t i = fill_from; i < fill_to; ++i)
            for (int64_t c = 0; c < cols; ++c) out[i * cols + c] = fill_of(c);
        value_release(ws, lv);
        value_release(ws, fill);
        if (!in_place) {
            value_free_data(ws, x, 0);
            x->type &= ~tw::NOT_OWNED;
            x->data = out;
        }
        return top - 2;
    }
    double* out = new_words(uint64_t(rows * nc), false);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t k = 0; k < nc; ++k) {
            const int64_t from = i - lags[size_t(k < n ? k : 0)];
            const int64_t column = cols == 1 ? 0 : k;
            out[i * nc + k] = from >= 0 && from < rows ? src[from * cols + column] : fill_of(k);
        }
    // A one-column dataframe gives every lag column its column record.
    if (cols == 1 && value_has_metadata(x) && value_metainfo_key(x)) {
        metainfoRecord* old = metainfo_lookup(ws, value_metainfo_key(x));
        metainfoRecord* m = old ? metainfo_create(ws, uint64_t(nc)) : nullptr;
        if (old && !m) {
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
        if (m) {
            for (int64_t k = 0; k < nc; ++k) {
                m->ids[k] = old->ids[0];
                if (metadata_attach_column(ws, m, uint64_t(k))) {
                    metainfo_destroy(m);
                    std::free(out);
                    return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
                }
            }
            value_drop_metadata(ws, x);
            x->type |= tw::DATAFRAME;
            x->inl.d = double(m->key);
        }
    }
    value_free_data(ws, x, 0);
    value_release(ws, lv);
    value_release(ws, fill);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->cols = nc;
    x->count = uint64_t(rows * nc);
    return top - 2;
}
