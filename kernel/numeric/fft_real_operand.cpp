// The forward transform of a real operand of fft and fftn through the real
// mode of the engine: a real row of N samples is the complex row of N/2
// points x(2j) + i x(2j+1), transformed and untangled into X(0) .. X(N/2);
// the rest of the spectrum is its mirror, X(N-k) = conj X(k). A matrix has
// its rows so transformed, then only its N/2 + 1 first columns, the others
// mirrored as X(i, N-k) = conj X(R-i, k). The result is the complex matrix
// the transform of the operand with zero imaginary parts gives.
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "huge_pages.h"
#include "numeric/fft_engine.h"

namespace {

// Gives the slot the complex result block of rows x cols.
void adopt_result(WorkspaceInfo* ws, ValueDescriptor* slot, double* out, uint64_t rows,
                  uint64_t cols) {
    if (value_owns_data(slot)) value_free_data(ws, slot, 0);
    slot->type = (slot->type & ~(tw::NOT_OWNED | tw::EMPTY)) | tw::COMPLEX;
    slot->data = out;
    slot->count = 2 * rows * cols;
    slot->rows = int64_t(rows);
    slot->cols = int64_t(cols);
}

// A vector of len samples zero-padded to n (even): everything happens in
// the result's own block of 2n words. The half-length row (n/2 + 1 real
// parts, then as many imaginary parts) sits at its start; the imaginary
// parts then move up to their place and the upper half is mirrored in.
// 1, or 2 without memory.
int real_vector(const double* src, uint64_t len, uint64_t n, double** result) {
    const uint64_t half = n / 2, h = half + 1;
    auto* out = static_cast<double*>(std::malloc(size_t(2 * n) * sizeof(double)));
    if (!out) return 2;
    advise_huge_pages(out, size_t(2 * n) * sizeof(double));
    double *zr = out, *zi = out + h;
    const uint64_t pairs = len / 2;
    for (uint64_t j = 0; j < pairs; ++j) {
        zr[j] = src[2 * j];
        zi[j] = src[2 * j + 1];
    }
    uint64_t j = pairs;
    if (len & 1) {
        zr[j] = src[len - 1];
        zi[j] = 0;
        ++j;
    }
    for (; j < h; ++j) zr[j] = zi[j] = 0;
    if (fft_rows(out, 1, half, 1, 1)) {
        std::free(out);
        return 2;
    }
    double *re = out, *im = out + n;
    std::memmove(im, zi, size_t(h) * sizeof(double));
    for (uint64_t k = h; k < n; ++k) {
        re[k] = re[n - k];
        im[k] = -im[n - k];
    }
    *result = out;
    return 1;
}

// A matrix of r x c samples zero-padded to rp x cp (cp even, rp > 1).
// 1, or 2 without memory.
int real_matrix(const double* src, uint64_t r, uint64_t c, uint64_t rp, uint64_t cp,
                double** result) {
    const uint64_t half = cp / 2, h = half + 1, block = rp * h;
    auto* buf = static_cast<double*>(std::malloc(size_t(2 * block) * sizeof(double)));
    if (!buf) return 2;
    advise_huge_pages(buf, size_t(2 * block) * sizeof(double));
    double *zr = buf, *zi = buf + block;
    for (uint64_t i = 0; i < rp; ++i) {
        double* dr = zr + i * h;
        double* di = zi + i * h;
        uint64_t j = 0;
        if (i < r) {
            const double* row = src + i * c;
            for (; 2 * j + 1 < c; ++j) {
                dr[j] = row[2 * j];
                di[j] = row[2 * j + 1];
            }
            if (c & 1) {
                dr[j] = row[c - 1];
                di[j] = 0;
                ++j;
            }
        }
        for (; j < h; ++j) dr[j] = di[j] = 0;
    }
    if (fft_rows(buf, rp, half, 1, 1) || fft_columns(buf, int64_t(rp), int64_t(h), 1)) {
        std::free(buf);
        return 2;
    }
    const uint64_t full = rp * cp;
    auto* out = static_cast<double*>(std::malloc(size_t(2 * full) * sizeof(double)));
    if (!out) {
        std::free(buf);
        return 2;
    }
    for (uint64_t i = 0; i < rp; ++i) {
        double* re = out + i * cp;
        double* im = out + full + i * cp;
        std::memcpy(re, zr + i * h, size_t(h) * sizeof(double));
        std::memcpy(im, zi + i * h, size_t(h) * sizeof(double));
        const uint64_t mirror = (rp - i) % rp;
        const double* mr = zr + mirror * h;
        const double* mi = zi + mirror * h;
        for (uint64_t k = h; k < cp; ++k) {
            re[k] = mr[cp - k];
            im[k] = -mi[cp - k];
        }
    }
    std::free(buf);
    *result = out;
    return 1;
}

} // namespace

int fft_real_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                     ValueDescriptor* slot, int top, int smooth) {
    const uint64_t r = uint64_t(slot->rows), c = uint64_t(slot->cols);
    const uint64_t rp = fft_padded_length(r, smooth), cp = fft_padded_length(c, smooth);
    const bool vector = rp == 1 || cp == 1;
    const uint64_t n = vector ? rp * cp : cp;
    // Odd rows (and vectors of fewer than two points) take the complex road.
    if (n < 2 || n % 2) return 0;
    const auto* src = static_cast<const double*>(slot->data);
    double* out = nullptr;
    const int done =
        vector ? real_vector(src, r * c, n, &out) : real_matrix(src, r, c, rp, cp, &out);
    if (done != 1) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    adopt_result(ws, slot, out, rp, cp);
    return 1;
}
