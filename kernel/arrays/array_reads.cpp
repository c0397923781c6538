// Reads of subarrays and elements: getarray and getmatrix by a location of
// leading indices, and the fixed-rank reads getscalar3d, getscalar4d and
// getmatrix4d.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "arrays/array_common.h"
#include "df_metadata.h"
#include "ndarray.h"

using namespace ndarray_detail;

namespace {

// 1 <= x <= limit, compared as doubles; a NaN is out of range.
bool in_range(double x, double limit) {
    return x >= 1.0 && x <= limit;
}

// The part of the source that a read selects: `count` elements from
// `offset` on, the imaginary parts `stride` words after the real ones.
struct Selection {
    const double* re;
    uint64_t offset;
    uint64_t count;
    uint64_t stride;
    bool complex;
};

// A buffer of the d result orders followed by the selected elements (real
// parts, then imaginary parts); null when out of memory.
double* gather(const Selection& s, const double* orders, int64_t d, uint64_t* words) {
    uint64_t n = s.complex ? 2 * s.count : s.count;
    *words = static_cast<uint64_t>(d) + n;
    double* buf = alloc_words(*words);
    if (!buf) return nullptr;
    if (d) memcpy(buf, orders, static_cast<size_t>(d) * sizeof(double));
    memcpy(buf + d, s.re + s.offset, s.count * sizeof(double));
    if (s.complex) memcpy(buf + d + s.count, s.re + s.stride + s.offset, s.count * sizeof(double));
    return buf;
}

// The result of a read that selected one element: a real element is an
// inline scalar (bit 7 of the old type word kept); a complex one is a
// one-dimensional array of order 1 (getarray) or a 1 x 1 matrix.
int one_element(WorkspaceInfo* ws, ValueDescriptor* a, const Selection& s, bool as_matrix) {
    if (!s.complex) {
        double x = s.re[s.offset];
        uint32_t bit7 = a->type & tw::KEEP_BIT7;
        value_release(ws, a);
        set_scalar(a, x, bit7);
        return 0;
    }
    const double one = 1.0;
    int64_t d = as_matrix ? 0 : 1;
    uint64_t words;
    double* buf = gather(s, &one, d, &words);
    if (!buf) return ERR_NO_MEMORY;
    value_release(ws, a);
    if (as_matrix)
        set_matrix(a, buf, 1, 1, words, tw::COMPLEX);
    else {
        a->type = ARRAY | tw::COMPLEX;
        a->rows = 1;
        a->cols = 0;
        a->count = words;
        a->data = buf;
    }
    return 0;
}

// Replaces a by an array of the given orders or a rows x cols matrix over
// the selected elements.
int to_array(WorkspaceInfo* ws, ValueDescriptor* a, const Selection& s, const double* orders,
             int64_t d) {
    uint64_t words;
    double* buf = gather(s, orders, d, &words);
    if (!buf) return ERR_NO_MEMORY;
    value_release(ws, a);
    a->type = ARRAY | (s.complex ? tw::COMPLEX : 0);
    a->rows = d;
    a->cols = 0;
    a->count = words;
    a->data = buf;
    return 0;
}

int to_matrix(WorkspaceInfo* ws, ValueDescriptor* a, const Selection& s, int64_t rows,
              int64_t cols) {
    uint64_t words;
    double* buf = gather(s, nullptr, 0, &words);
    if (!buf) return ERR_NO_MEMORY;
    value_release(ws, a);
    set_matrix(a, buf, rows, cols, words, s.complex ? tw::COMPLEX : 0);
    return 0;
}

// getarray and getmatrix of a matrix: element (l1, l2), or with one index
// row l1 (getarray of a one-row matrix: the element at column l1).
int read_matrix(WorkspaceInfo* ws, ValueDescriptor* a, const double* loc, int64_t len,
                bool as_matrix) {
    const double rows = static_cast<double>(a->rows), cols = static_cast<double>(a->cols);
    Selection s{static_cast<const double*>(a->data), 0, 1, static_cast<uint64_t>(a->rows * a->cols),
                value_is_complex(a)};
    if (len == 2 || (len == 1 && !as_matrix && a->rows == 1)) {
        double r = len == 2 ? loc[0] : 1.0, c = len == 2 ? loc[1] : loc[0];
        // The integer part of each index must lie in 1..rows and 1..cols.
        if (!(r >= 1.0 && r < rows + 1.0) || !(c >= 1.0 && c < cols + 1.0)) return ERR_INDEX_RANGE;
        if (len == 1 && !in_range(c, cols)) return ERR_INDEX_RANGE;
        s.offset = static_cast<uint64_t>(r - 1) * static_cast<uint64_t>(a->cols) +
                   static_cast<uint64_t>(c - 1);
        return one_element(ws, a, s, as_matrix);
    }
    if (len != 1) return ERR_LOCATOR_TOO_LONG;
    if (!in_range(loc[0], rows)) return ERR_INDEX_RANGE;
    s.offset = static_cast<uint64_t>(loc[0] - 1) * static_cast<uint64_t>(a->cols);
    s.count = static_cast<uint64_t>(a->cols);
    if (as_matrix) return to_matrix(ws, a, s, 1, a->cols);
    const double order = cols;
    return to_array(ws, a, s, &order, 1);
}

// getarray and getmatrix of an array of d dimensions: the subarray of the
// last d - len dimensions at the given leading indices.
int read_array(WorkspaceInfo* ws, ValueDescriptor* a, const double* loc, int64_t len,
               bool as_matrix) {
    if (!array_is_sound(a)) return ERR_TYPE_OR_ARGS;
    const int64_t d = a->rows;
    if (len > d) return ERR_LOCATOR_TOO_LONG;
    if (as_matrix && len < d - 2) return ERR_TOO_MANY_DIMS_RESULT;
    const double* o = static_cast<const double*>(a->data);
    for (int64_t k = 0; k < len; ++k)
        if (!in_range(loc[k], o[k])) return ERR_INDEX_RANGE;

    // The offset is formed in double precision from the stored orders and
    // truncated once; the selection is the elements of the remaining
    // dimensions.
    double off = 0.0;
    for (int64_t k = 0; k < len; ++k) {
        double stride = 1.0;
        for (int64_t j = k + 1; j < d; ++j) stride *= o[j];
        off += (loc[k] - 1.0) * stride;
    }
    uint64_t m = 1;
    for (int64_t j = len; j < d; ++j) m *= static_cast<uint64_t>(o[j]);
    const uint64_t n = array_element_count(a);
    Selection s{array_elements(a), static_cast<uint64_t>(off), m, n, value_is_complex(a)};
    // Fractional orders can make the formula reach past the last element.
    if (s.offset > n || m > n - s.offset) return ERR_INDEX_RANGE;

    if (len == d) return one_element(ws, a, s, as_matrix);
    if (len == d - 1) {
        const double order = std::trunc(o[d - 1]);
        if (as_matrix) return to_matrix(ws, a, s, 1, static_cast<int64_t>(order));
        return to_array(ws, a, s, &order, 1);
    }
    if (as_matrix)
        return to_matrix(ws, a, s, static_cast<int64_t>(o[d - 2]), static_cast<int64_t>(o[d - 1]));
    // The orders of the result are copied before a's buffer goes.
    double* orders = alloc_words(static_cast<uint64_t>(d - len));
    if (!orders) return ERR_NO_MEMORY;
    memcpy(orders, o + len, static_cast<size_t>(d - len) * sizeof(double));
    int e = to_array(ws, a, s, orders, d - len);
    free(orders);
    return e;
}

int read_by_location(WorkspaceInfo* ws, ValueDescriptor* args, bool as_matrix) {
    ValueDescriptor* a = &args[0];
    ValueDescriptor* loc = &args[1];
    if (type_code(a) == SCALAR) return ERR_TYPE_OR_ARGS;
    if (a->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    value_drop_metadata(ws, loc);
    const double* l;
    int64_t len;
    if (type_code(loc) == SCALAR) {
        l = &loc->inl.d;
        len = 1;
    } else if (type_code(loc) == MAT && !(loc->type & tw::TARGET) && loc->data) {
        if (loc->cols != 1) return ERR_NOT_COLUMN;
        l = static_cast<const double*>(loc->data);
        len = loc->rows;
    } else {
        return ERR_TYPE_OR_ARGS;
    }
    int e;
    if (type_code(a) == MAT && a->data)
        e = read_matrix(ws, a, l, len, as_matrix);
    else if (type_code(a) == ARRAY)
        e = read_array(ws, a, l, len, as_matrix);
    else
        return ERR_TYPE_MISMATCH;
    if (e == 0) value_release(ws, loc);
    return e;
}

// The index arguments of the fixed-rank reads, read from the last to the
// first: a scalar's value or a matrix's first element (the matrix is
// released once read).
int read_indices(WorkspaceInfo* ws, ValueDescriptor* idx, int n, double* out) {
    for (int k = n - 1; k >= 0; --k) {
        ValueDescriptor* v = &idx[k];
        if (type_code(v) == SCALAR) {
            out[k] = v->inl.d;
        } else if (type_code(v) == MAT && !(v->type & tw::TARGET) && v->data && v->count) {
            out[k] = static_cast<const double*>(v->data)[0];
            value_release(ws, v);
        } else {
            return ERR_TYPE_OR_ARGS;
        }
    }
    return 0;
}

int fixed_rank_array(const ValueDescriptor* a, int64_t rank) {
    if (type_code(a) != ARRAY) return ERR_TYPE_OR_ARGS;
    if (a->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (a->rows != rank) return ERR_TOO_MANY_DIMS_ARG;
    if (!array_is_sound(a)) return ERR_TYPE_OR_ARGS;
    return 0;
}

int read_scalar(WorkspaceInfo* ws, ValueDescriptor* args, int rank) {
    ValueDescriptor* a = &args[0];
    double idx[4];
    if (int e = read_indices(ws, args + 1, rank, idx)) return e;
    if (int e = fixed_rank_array(a, rank)) return e;
    const double* o = static_cast<const double*>(a->data);
    for (int k = 0; k < rank; ++k)
        if (!in_range(idx[k], o[k])) return ERR_INDEX_RANGE;
    // Each term is truncated by itself.
    uint64_t e = 0;
    for (int k = 0; k < rank; ++k) {
        double stride = 1.0;
        for (int j = k + 1; j < rank; ++j) stride *= o[j];
        e += static_cast<uint64_t>((idx[k] - 1.0) * stride);
    }
    const uint64_t n = array_element_count(a);
    if (e >= n) return ERR_INDEX_RANGE;
    Selection s{array_elements(a), e, 1, n, value_is_complex(a)};
    return one_element(ws, a, s, true);
}

} // namespace

int eval_getarray(WorkspaceInfo* ws, ValueDescriptor* args) {
    return read_by_location(ws, args, false);
}

int eval_getmatrix(WorkspaceInfo* ws, ValueDescriptor* args) {
    return read_by_location(ws, args, true);
}

int eval_getscalar3d(WorkspaceInfo* ws, ValueDescriptor* args) {
    return read_scalar(ws, args, 3);
}

int eval_getscalar4d(WorkspaceInfo* ws, ValueDescriptor* args) {
    return read_scalar(ws, args, 4);
}

int eval_getmatrix4d(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* a = &args[0];
    double idx[2];
    if (int e = read_indices(ws, args + 1, 2, idx)) return e;
    if (int e = fixed_rank_array(a, 4)) return e;
    const double* o = static_cast<const double*>(a->data);
    if (!in_range(idx[0], o[0]) || !in_range(idx[1], o[1])) return ERR_INDEX_RANGE;
    const int64_t r = static_cast<int64_t>(o[2]), c = static_cast<int64_t>(o[3]);
    const double m = static_cast<double>(r * c);
    const uint64_t start = static_cast<uint64_t>((idx[0] - 1.0) * m * o[1]) +
                           static_cast<uint64_t>((idx[1] - 1.0) * m);
    const uint64_t n = array_element_count(a);
    const uint64_t count = static_cast<uint64_t>(r * c);
    if (start > n || count > n - start) return ERR_INDEX_RANGE;
    Selection s{array_elements(a), start, count, n, value_is_complex(a)};
    return to_matrix(ws, a, s, r, c);
}
