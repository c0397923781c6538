// The convolution kernel: each position's sum walks the overlap of the two
// columns in ascending order; columns of multi-column operands are gathered
// into contiguous scratch columns first. Positions are independent, so long
// convolutions spread them over the BLAS thread count; every sum keeps its
// order, so the bits do not depend on the threads.
//
// The sums of one position form a chain of dependent additions, which runs at
// the adder's latency. Sixteen neighbouring positions are therefore summed
// side by side: for one t their z elements are neighbours too, so the middle
// of the sixteen chains (the t that all of them take) runs as vector
// products and additions, each lane still adding its own terms in ascending
// t, one product and one rounding at a time. Each lane's first and last few
// terms, which its neighbours do not share, are added before and after the
// middle, so every sum has the bits of the plain loop.
#include <algorithm>
#include <cstdlib>

#include <immintrin.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "convolution.h"
#include "errors.h"
#include "mkl.h"

namespace {

// Column j of an r x c row-major block into dst.
void gather_column(const double* src, int64_t r, int64_t c, int64_t j, double* dst) {
    for (int64_t i = 0; i < r; ++i) dst[i] = src[i * c + j];
}

constexpr int64_t BLOCK = 16;

// The t range of position p: from max(1, p - nz + 1) to min(p, nx).
inline int64_t first_term(int64_t p, int64_t nz) {
    return std::max<int64_t>(1, p - nz + 1);
}
inline int64_t last_term(int64_t p, int64_t nx) {
    return std::min(p, nx);
}

// Positions p0 .. p0 + BLOCK - 1 side by side, the shared t of all of them
// from lo to hi (lo <= hi) in AVX vectors. No fused multiply-add: each term
// is rounded as a product and then as a sum, as in the plain loop.
__attribute__((target("avx2"))) void block_sums_avx2(int64_t p0, int64_t nz, int64_t nx,
                                                     const double* x, const double* z, double* out,
                                                     int64_t stride) {
    alignas(32) double s[BLOCK];
    for (int64_t k = 0; k < BLOCK; ++k) {
        s[k] = 0.0;
        for (int64_t t = first_term(p0 + k, nz), lo = first_term(p0 + BLOCK - 1, nz); t < lo; ++t)
            s[k] = s[k] + x[t - 1] * z[p0 + k - t];
    }
    const int64_t lo = first_term(p0 + BLOCK - 1, nz), hi = last_term(p0, nx);
    __m256d a0 = _mm256_load_pd(s), a1 = _mm256_load_pd(s + 4), a2 = _mm256_load_pd(s + 8),
            a3 = _mm256_load_pd(s + 12);
    for (int64_t t = lo; t <= hi; ++t) {
        const __m256d xt = _mm256_set1_pd(x[t - 1]);
        const double* zt = z + (p0 - t);
        a0 = _mm256_add_pd(a0, _mm256_mul_pd(xt, _mm256_loadu_pd(zt)));
        a1 = _mm256_add_pd(a1, _mm256_mul_pd(xt, _mm256_loadu_pd(zt + 4)));
        a2 = _mm256_add_pd(a2, _mm256_mul_pd(xt, _mm256_loadu_pd(zt + 8)));
        a3 = _mm256_add_pd(a3, _mm256_mul_pd(xt, _mm256_loadu_pd(zt + 12)));
    }
    _mm256_store_pd(s, a0);
    _mm256_store_pd(s + 4, a1);
    _mm256_store_pd(s + 8, a2);
    _mm256_store_pd(s + 12, a3);
    for (int64_t k = 0; k < BLOCK; ++k) {
        for (int64_t t = hi + 1, to = last_term(p0 + k, nx); t <= to; ++t)
            s[k] = s[k] + x[t - 1] * z[p0 + k - t];
        out[k * stride] = s[k];
    }
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// The sums of positions first .. last of z (nz) with x (nx), written with
// the given row stride.
void convolve(const double* z, int64_t nz, const double* x, int64_t nx, int64_t first, int64_t last,
              double* out, int64_t stride) {
    const bool blocks = has_avx2();
    auto positions = [&](int64_t from, int64_t to) {
        for (int64_t p = from; p <= to; ++p) {
            // A block pays where its sixteen positions share more terms than
            // they have of their own.
            if (blocks && to - p + 1 >= BLOCK &&
                last_term(p, nx) - first_term(p + BLOCK - 1, nz) >= 2 * BLOCK) {
                block_sums_avx2(p, nz, nx, x, z, out + (p - first) * stride, stride);
                p += BLOCK - 1;
                continue;
            }
            const int64_t hi = p < nx ? p : nx;
            const int64_t lo = (nx <= p && nz < p) ? p - nz + 1 : 1;
            conv_segment_sum(p, lo, hi, nz, x, z, out + (p - first) * stride);
        }
    };
    // Terms per position times positions: below a few million, one thread.
    constexpr double kParallelWork = 4e6;
    const int threads = mkl::mkl_get_max_threads();
    if (threads <= 1 || double(last - first + 1) * double(std::min(nx, nz)) < kParallelWork) {
        positions(first, last);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<int64_t>(first, last + 1, 1024),
            [&](const tbb::blocked_range<int64_t>& r) { positions(r.begin(), r.end() - 1); });
    });
}

} // namespace

void conv_segment_sum(int64_t p, int64_t lo, int64_t hi, int64_t nz, const double* x,
                      const double* z, double* out) {
    // Only the terms whose z index p - t lies in 0 .. nz-1 count: narrowing
    // the range to them keeps the loop free of tests (and the sum's order).
    const int64_t from = std::max(lo, p - nz + 1), to = std::min(hi, p);
    double s = 0.0;
    for (int64_t t = from; t <= to; ++t) s = s + x[t - 1] * z[p - t];
    *out = s;
}

int conv_kernel(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const ValueDescriptor* z_slot, const ValueDescriptor* x_slot, double* output,
                int index, int64_t first, int64_t last) {
    const int64_t nz = z_slot->rows, cz = z_slot->cols, nx = x_slot->rows, cx = x_slot->cols;
    if (cz < 1) return 1;
    const auto* z = static_cast<const double*>(z_slot->data);
    const auto* x = static_cast<const double*>(x_slot->data);
    const int64_t c = cz > cx ? cz : cx;
    if (cz == 1 && cx == 1) {
        convolve(z, nz, x, nx, first, last, output, 1);
        return 1;
    }
    // Scratch columns for the gathered operands.
    double* zcol =
        cz > 1 ? static_cast<double*>(std::malloc(size_t(nz) * sizeof(double))) : nullptr;
    double* xcol = cx > 1
                       ? static_cast<double*>(std::malloc(size_t(nx > 0 ? nx : 1) * sizeof(double)))
                       : nullptr;
    if ((cz > 1 && !zcol) || (cx > 1 && !xcol)) {
        std::free(zcol);
        std::free(xcol);
        return raise_error(ws, stack, holder, index + 1, ERR_NO_MEMORY);
    }
    for (int64_t j = 0; j < c; ++j) {
        const double* zj = z;
        const double* xj = x;
        if (zcol) {
            gather_column(z, nz, cz, j, zcol);
            zj = zcol;
        }
        if (xcol) {
            gather_column(x, nx, cx, j, xcol);
            xj = xcol;
        }
        convolve(zj, nz, xj, nx, first, last, output + j, c);
    }
    std::free(zcol);
    std::free(xcol);
    return 1;
}
