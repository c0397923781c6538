// The small named kernels of small_kernels.h. The standard deviation keeps
// its order of operations (row order, the reciprocal formed once), so this
// file is built without fused multiply-adds.
#include <cmath>
#include <cstring>

#include "small_kernels.h"

namespace {

// The shift and mask keep the sign-free high 16 bits. Infinity gives exactly 0x7FF0 and is not
// missing; a quiet NaN gives at least 0x7FF8 and is.
inline bool is_missing(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return ((b >> 48) & 0x7FFF) > 0x7FF0;
}

// The only element of a 1 x 1 SCALAR or MAT; false for any other value.
bool single_element(const ValueDescriptor* v, double* x) {
    if (type_code(v) == SCALAR) {
        *x = v->inl.d;
        return true;
    }
    // The null test comes last in the chain and guards the read below; on false, x is left unset,
    // so callers must test the result first.
    if (type_code(v) != MAT || v->rows != 1 || v->cols != 1 || !v->data) return false;
    *x = *static_cast<const double*>(v->data);
    return true;
}

} // namespace

// The result is row-major, (ra * rb) x (ca * cb), and the loop order i, k, j, l is exactly its
// storage order, so out simply advances. For a = [1 2] and b = [3; 4] it writes 3 6 4 8. out must
// not overlap the operands.
void kronecker_real(const ValueDescriptor* a, const ValueDescriptor* b, double* out) {
    const auto* x = static_cast<const double*>(a->data);
    const auto* y = static_cast<const double*>(b->data);
    const int64_t ra = a->rows, ca = a->cols, rb = b->rows, cb = b->cols;
    for (int64_t i = 0; i < ra; ++i)
        for (int64_t k = 0; k < rb; ++k)
            for (int64_t j = 0; j < ca; ++j) {
                const double s = x[i * ca + j];
                const double* brow = y + k * cb;
                for (int64_t l = 0; l < cb; ++l) *out++ = s * brow[l];
            }
}

// Row i of the result is the Kronecker product of row i of a and row i of b: [1 2] and [3 4] give
// 3 4 6 8.
void hdp_real_kernel(const double* a, int64_t rows, int64_t ca, const double* b, int64_t cb,
                     double* out) {
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < ca; ++j) {
            const double s = a[i * ca + j];
            for (int64_t l = 0; l < cb; ++l) *out++ = s * b[i * cb + l];
        }
}

void set_identity(double* buf, int64_t n) {
    // A negative n would otherwise turn into a huge size_t in the memset.
    if (n <= 0) return;
    std::memset(buf, 0, size_t(n) * size_t(n) * sizeof(double));
    for (int64_t i = 0; i < n; ++i) buf[i * n + i] = 1.0;
}

int32_t column_std(const ValueDescriptor* x, double* out, int32_t ddof) {
    const int64_t r = x->rows, c = x->cols;
    // A 1 x 1 input returns with out untouched, so the caller must supply that result itself.
    if (r == 1 && c == 1) return 1;
    const auto* d = static_cast<const double*>(x->data);
    // When r equals ddof the scale is infinite, and a column with a zero sum of squares yields
    // NaN.
    const double scale = 1.0 / double(r - ddof);
    // Blocks of columns are streamed row by row, each column keeping its own
    // chain of additions in row order.
    constexpr int64_t BLOCK = 256;
    double mean[BLOCK], ss[BLOCK];
    for (int64_t j0 = 0; j0 < c; j0 += BLOCK) {
        // The last block may be narrower: 600 columns run as 256, 256 and 88.
        const int64_t w = c - j0 < BLOCK ? c - j0 : BLOCK;
        for (int64_t j = 0; j < w; ++j) mean[j] = ss[j] = 0.0;
        for (int64_t i = 0; i < r; ++i) {
            const double* row = d + i * c + j0;
            for (int64_t j = 0; j < w; ++j) mean[j] += row[j];
        }
        for (int64_t j = 0; j < w; ++j) mean[j] = mean[j] / double(r);
        // The second pass needs the finished means, so it cannot be merged with the first.
        for (int64_t i = 0; i < r; ++i) {
            const double* row = d + i * c + j0;
            for (int64_t j = 0; j < w; ++j) {
                const double e = row[j] - mean[j];
                ss[j] += e * e;
            }
        }
        for (int64_t j = 0; j < w; ++j) out[j0 + j] = std::sqrt(ss[j] * scale);
    }
    return 1;
}

// Works in place when dst equals src, in which case only the missing elements are written.
void zero_missing_values(const double* src, double* dst, int64_t n, int32_t complex_flag) {
    if (!complex_flag) {
        for (int64_t i = 0; i < n; ++i) {
            if (is_missing(src[i]))
                dst[i] = 0.0;
            else if (dst != src)
                dst[i] = src[i];
        }
        return;
    }
    // Complex data hold n real parts followed by n imaginary parts; one missing half clears both.
    for (int64_t i = 0; i < n; ++i) {
        if (is_missing(src[i]) || is_missing(src[n + i])) {
            dst[i] = 0.0;
            dst[n + i] = 0.0;
        } else if (dst != src) {
            dst[i] = src[i];
            dst[n + i] = src[n + i];
        }
    }
}

// The code is the low 32 bits of the NaN. Zero is therefore ambiguous: no missing value, or a
// missing value whose low word is zero.
int32_t scalar_missing_code(const ValueDescriptor* v) {
    double x;
    if (!single_element(v, &x) || !is_missing(x)) return 0;
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return int32_t(uint32_t(b & 0xFFFFFFFFu));
}

int32_t is_scalar_missing(const ValueDescriptor* v) {
    double x;
    return single_element(v, &x) && is_missing(x) ? 1 : 0;
}

void value_swap(ValueDescriptor* a, ValueDescriptor* b) {
    const ValueDescriptor t = *a;
    *a = *b;
    *b = t;
}

int64_t find_eof_mark(const char* buf, int64_t n) {
    // Without a byte 26 the whole length n is returned.
    const char* p = find_byte(buf, 26, n);
    return p ? p - buf : n;
}

const char* find_byte(const char* buf, int byte, int64_t n) {
    // This guard keeps a negative n from reaching memchr as a huge size.
    if (n <= 0) return nullptr;
    return static_cast<const char*>(std::memchr(buf, byte, size_t(n)));
}

int32_t int_machine_constant(const int32_t* index) {
    static constexpr int32_t table[] = {0, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
    const int32_t i = *index;
    // Indexes outside 0 to 10 give 0, as index 0 does.
    return i >= 0 && i < int32_t(sizeof table / sizeof table[0]) ? table[i] : 0;
}
