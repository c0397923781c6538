// The convolution kernel: each position's sum walks the overlap of the two
// columns in ascending order; columns of multi-column operands are gathered
// into contiguous scratch columns first. Positions are independent, so long
// convolutions spread them over the BLAS thread count; every sum keeps its
// order, so the bits do not depend on the threads.
#include <algorithm>
#include <cstdlib>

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

// The sums of positions first .. last of z (nz) with x (nx), written with
// the given row stride.
void convolve(const double* z, int64_t nz, const double* x, int64_t nx, int64_t first, int64_t last,
              double* out, int64_t stride) {
    auto positions = [&](int64_t from, int64_t to) {
        for (int64_t p = from; p <= to; ++p) {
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
        tbb::parallel_for(tbb::blocked_range<int64_t>(first, last + 1, 1024),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              positions(r.begin(), r.end() - 1);
                          });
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
