// Helpers shared by the array operations.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "error_numbers.h"
#include "huge_pages.h"
#include "value.h"

namespace ndarray_detail {

// n words from malloc (at least one, so that a buffer is never null).
inline double* alloc_words(uint64_t n) {
    if (n > (SIZE_MAX / sizeof(double))) return nullptr;
    const size_t bytes = std::max<uint64_t>(n, 1) * sizeof(double);
    void* p = malloc(bytes);
    advise_huge_pages(p, bytes);
    return static_cast<double*>(p);
}

// n zero words from calloc, which skips the clearing of fresh pages.
inline double* alloc_zero_words(uint64_t n) {
    if (n > (SIZE_MAX / sizeof(double))) return nullptr;
    const size_t bytes = std::max<uint64_t>(n, 1) * sizeof(double);
    void* p = calloc(bytes / sizeof(double), sizeof(double));
    advise_huge_pages(p, bytes);
    return static_cast<double*>(p);
}

// An inline scalar; `keep` are the bits of the old type word that stay.
inline void set_scalar(ValueDescriptor* v, double x, uint32_t keep) {
    v->type = tw::SCALAR_WORD | keep;
    v->inl.d = x;
    v->data = nullptr;
    v->count = 0;
    v->rows = v->cols = 1;
}

// An owned MAT over buf.
inline void set_matrix(ValueDescriptor* v, double* buf, int64_t rows, int64_t cols, uint64_t words,
                       uint32_t flags) {
    v->type = MAT | flags;
    v->rows = rows;
    v->cols = cols;
    v->count = words;
    v->data = buf;
}

// True when the array's buffer holds its orders and at least the elements
// that the integer parts of its orders call for, so that every access the
// orders allow stays inside the buffer. Orders below least_order (or NaN)
// are refused; 0 admits arrays without elements.
inline bool array_is_sound(const ValueDescriptor* a, double least_order = 1.0) {
    if (a->rows < 1 || !a->data || a->count < static_cast<uint64_t>(a->rows)) return false;
    const double* o = static_cast<const double*>(a->data);
    double n = 1.0;
    for (int64_t k = 0; k < a->rows; ++k) {
        if (!(o[k] >= least_order)) return false;
        n *= std::trunc(o[k]);
    }
    double words = static_cast<double>(a->count - static_cast<uint64_t>(a->rows));
    return n * ((a->type & tw::COMPLEX) ? 2.0 : 1.0) <= words;
}

} // namespace ndarray_detail
