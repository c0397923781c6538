// What the LAPACK wrappers over OpenBLAS share to pass 64-bit counts and
// integer arrays to the 32-bit library: the count checks, the work size, and
// the narrowed view of a 64-bit buffer with its widening back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "mkl_blas.h"

namespace mkl {

inline bool all_fit(std::initializer_list<MKL_INT> counts) {
    for (MKL_INT c : counts)
        if (!blas_count_fits(c)) return false;
    return true;
}

// A work size: -1 (the query) as it is, a larger size than 32 bits can say
// cut to the largest one (the buffer holds at least that much).
inline bool work_size(MKL_INT lwork, int* out) {
    if (lwork < -1) return false;
    *out = int(std::min<MKL_INT>(lwork, 0x7FFFFFFF));
    return true;
}

// The start of a 64-bit buffer as the 32-bit entries LAPACK writes there.
inline int* narrow_view(MKL_INT* buffer) {
    return reinterpret_cast<int*>(buffer);
}

// The first k 32-bit entries at the start of a 64-bit buffer become 64-bit
// entries, from the end so that nothing is overwritten before it is read.
inline void widen(MKL_INT* buffer, MKL_INT k) {
    auto* bytes = reinterpret_cast<unsigned char*>(buffer);
    for (MKL_INT i = k - 1; i >= 0; --i) {
        int32_t p;
        std::memcpy(&p, bytes + 4 * size_t(i), 4);
        const MKL_INT wide = p;
        std::memcpy(bytes + 8 * size_t(i), &wide, 8);
    }
}

} // namespace mkl
