// Subarray writes shared by putarray and the setarray statement: the
// location names a contiguous block of the target array, the source is
// checked against the shape of that block and copied into it (real parts,
// and imaginary parts for a complex target), and the leading unit orders of
// an array source are dropped where putarray allows it.
#include <cmath>
#include <cstring>

#include "arrays/array_common.h"
#include "arrays/array_ops.h"
#include "errors.h"

using namespace ndarray_detail;

namespace {

// The location: k indices of the leading dimensions.
struct Location {
    const double* idx;
    int64_t k;
};

int read_location(const ValueDescriptor* loc, Location* out) {
    if (type_code(loc) == SCALAR) {
        *out = {&loc->inl.d, 1};
        return 0;
    }
    if (type_code(loc) != MAT || !loc->data) return ERR_TYPE_OR_ARGS;
    if (loc->cols != 1) return ERR_NOT_COLUMN;
    *out = {static_cast<const double*>(loc->data), loc->rows};
    return 0;
}

// Every index within 1 .. its order; a NaN index fails both comparisons
// and would address nothing sound, so it is out of range too.
int check_bounds(const double* orders, const Location& loc) {
    for (int64_t j = 0; j < loc.k; ++j)
        if (!(loc.idx[j] >= 1.0 && loc.idx[j] <= orders[j])) return ERR_INDEX_RANGE;
    return 0;
}

// The element position of the block: accumulated in doubles from the last
// index to the first with a running stride, truncated once.
uint64_t block_position(const double* orders, int64_t d, const Location& loc) {
    double stride = 1.0;
    for (int64_t j = loc.k; j < d; ++j) stride *= orders[j];
    double p = 0.0;
    for (int64_t j = loc.k - 1; j >= 0; --j) {
        p += (loc.idx[j] - 1.0) * stride;
        stride *= orders[j];
    }
    return static_cast<uint64_t>(p);
}

// What the source contributes: count real parts and, when im is set, as
// many imaginary parts.
struct Block {
    const double* re = nullptr;
    const double* im = nullptr;
    uint64_t count = 0;
    double scalar = 0.0, scalar_im = 0.0;
};

bool orders_equal(const double* a, const double* b, int64_t n) {
    for (int64_t j = 0; j < n; ++j)
        if (!(a[j] == b[j])) return false;
    return true;
}

// The source's blocks of a sound array or matrix of count elements.
void take_blocks(const ValueDescriptor* src, const double* re, uint64_t count, Block* b) {
    b->re = re;
    b->count = count;
    b->im = value_is_complex(src) ? re + count : nullptr;
}

// Checks an ARRAY source of m dimensions against the n free dimensions of
// the target (orders o + k onwards) and the bounds; fills b.
int array_source(ValueDescriptor* src, const double* o, int64_t d, const Location& loc, bool drop,
                 Block* b) {
    const int64_t n = d - loc.k;
    if (n < 0) return ERR_INCOMPATIBLE_DIMENSIONS;
    if (!array_is_sound(src, 0.0)) return ERR_TYPE_OR_ARGS;
    const int64_t m = src->rows;
    const double* so = static_cast<const double*>(src->data);
    if (n == 0) {
        // One element, whatever its stored order says.
        const uint64_t words = value_is_complex(src) ? 3 : 2;
        if (m != 1 || src->count != words) return ERR_INCOMPATIBLE_DIMENSIONS;
        if (int e = check_bounds(o, loc)) return e;
    } else if (n == 1) {
        if (m != 1 || !(so[0] == o[d - 1])) return ERR_INCOMPATIBLE_DIMENSIONS;
        if (int e = check_bounds(o, loc)) return e;
    } else if (n == 2) {
        if (m != 2) {
            if (!drop || m < 3) return ERR_INCOMPATIBLE_DIMENSIONS;
            if (int e = array_drop_leading_units(2, src)) return e;
        }
        if (!orders_equal(static_cast<const double*>(src->data), o + d - 2, 2))
            return ERR_INCOMPATIBLE_DIMENSIONS;
        if (int e = check_bounds(o, loc)) return e;
    } else {
        if (m < n || (m > n && !drop)) return ERR_INCOMPATIBLE_DIMENSIONS;
        if (m > n) {
            if (int e = array_drop_leading_units(n, src)) return e;
        }
        if (int e = check_bounds(o, loc)) return e;
        if (!orders_equal(static_cast<const double*>(src->data), o + loc.k, n))
            return ERR_INCOMPATIBLE_DIMENSIONS;
    }
    take_blocks(src, array_elements(src), array_element_count(src), b);
    return 0;
}

} // namespace

int array_drop_leading_units(int64_t n, ValueDescriptor* src) {
    const int64_t m = src->rows;
    if (m <= n) return m == n ? 0 : ERR_INCOMPATIBLE_DIMENSIONS;
    const double* o = static_cast<const double*>(src->data);
    const int64_t drop = m - n;
    for (int64_t j = 0; j < drop; ++j)
        if (o[j] != 1.0) return ERR_INCOMPATIBLE_DIMENSIONS;
    const uint64_t words = src->count - static_cast<uint64_t>(drop);
    if (!value_owns_data(src)) {
        double* fresh = alloc_words(words);
        if (!fresh) return ERR_NO_MEMORY;
        memcpy(fresh, o + drop, words * sizeof(double));
        src->data = fresh;
        src->type &= ~tw::NOT_OWNED;
    } else {
        double* buf = static_cast<double*>(src->data);
        memmove(buf, buf + drop, words * sizeof(double));
        void* shrunk = realloc(buf, std::max<uint64_t>(words, 1) * sizeof(double));
        if (!shrunk) return ERR_NO_MEMORY;
        src->data = shrunk;
    }
    src->count = words;
    src->rows = n;
    return 0;
}

int array_subarray_write(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* loc,
                         ValueDescriptor* src, bool statement) {
    const bool complex = value_is_complex(target);
    if (!array_is_sound(target, 0.0)) return ERR_TYPE_OR_ARGS;
    Location l;
    if (int e = read_location(loc, &l)) return e;
    const int64_t d = target->rows;
    const double* o = static_cast<const double*>(target->data);
    const int64_t n = d - l.k;
    // Leading unit orders of an array source go only for a real putarray.
    const bool drop = !statement && !complex;
    Block b;
    const uint32_t code = type_code(src);
    if (code == SCALAR || (code == MAT && src->rows * src->cols < 2)) {
        if (n < 0) return ERR_INCOMPATIBLE_DIMENSIONS;
        if (n > 0) {
            // A short location names a single element only through setarray
            // into a real array, and only when every free order is 1.
            if (!statement || complex) return ERR_INCOMPATIBLE_DIMENSIONS;
            for (int64_t j = l.k; j < d; ++j)
                if (o[j] != 1.0) return ERR_INCOMPATIBLE_DIMENSIONS;
        }
        if (code == SCALAR) {
            b.scalar = src->inl.d;
        } else {
            if (!src->data || src->count < 1) return ERR_INCOMPATIBLE_DIMENSIONS;
            const double* s = static_cast<const double*>(src->data);
            b.scalar = s[0];
            if (value_is_complex(src) && src->count >= 2) b.scalar_im = s[1];
        }
        if (int e = check_bounds(o, l)) return e;
        b.re = &b.scalar;
        b.im = &b.scalar_im;
        b.count = 1;
    } else if (code == MAT) {
        const int64_t r = src->rows, c = src->cols;
        const bool fits = n == 2   ? double(r) == o[d - 2] && double(c) == o[d - 1]
                          : n == 1 ? double(c) == o[d - 1] && r == 1
                                   : false;
        if (!fits) return ERR_INCOMPATIBLE_DIMENSIONS;
        const uint64_t count = static_cast<uint64_t>(r * c);
        if (!src->data || src->count < (value_is_complex(src) ? 2 : 1) * count)
            return ERR_TYPE_OR_ARGS;
        if (int e = check_bounds(o, l)) return e;
        take_blocks(src, static_cast<const double*>(src->data), count, &b);
    } else if (code == ARRAY) {
        if (int e = array_source(src, o, d, l, drop, &b)) return e;
    } else {
        return ERR_TYPE_OR_ARGS;
    }

    // Fractional orders can make the position reach past the element block.
    const uint64_t words = target->count - static_cast<uint64_t>(d);
    const uint64_t elements = complex ? words / 2 : words;
    const uint64_t p = block_position(o, d, l);
    if (p > elements || b.count > elements - p) return ERR_INDEX_RANGE;
    double* re = array_elements(target) + p;
    if (b.count) memmove(re, b.re, b.count * sizeof(double));
    if (complex) {
        double* im = re + elements;
        if (b.im)
            memmove(im, b.im, b.count * sizeof(double));
        else
            std::fill(im, im + b.count, 0.0);
    }
    if (code != SCALAR) value_release(ws, src);
    if (type_code(loc) == MAT) value_release(ws, loc);
    return 0;
}

int array_put_complex(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      ValueDescriptor* target, ValueDescriptor* loc, ValueDescriptor* src,
                      int result, int top) {
    target->type |= tw::COMPLEX;
    if (int e = array_subarray_write(ws, target, loc, src, false))
        return raise_error(ws, stack, holder, top, e);
    return result;
}

double* assemble_words(const double* prefix, uint64_t prefix_words, const double* data,
                       uint64_t data_words, uint64_t zeros) {
    const uint64_t words = prefix_words + data_words + zeros;
    double* buf = alloc_words(words);
    if (!buf) return nullptr;
    if (prefix_words) memcpy(buf, prefix, prefix_words * sizeof(double));
    if (data_words) memcpy(buf + prefix_words, data, data_words * sizeof(double));
    std::fill(buf + prefix_words + data_words, buf + words, 0.0);
    return buf;
}
