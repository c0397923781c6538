// The Sobol sequence in 1 .. 40 dimensions with Bratley and Fox's primitive
// polynomials and initial direction numbers: dimension d's direction
// numbers m_k (odd, below 2^k) follow m_k = 2 a_1 m_(k-1) ^ 4 a_2 m_(k-2)
// ^ ... ^ 2^s m_(k-s) ^ m_(k-s) for its polynomial x^s + a_1 x^(s-1) + ...
// + 1; column k of its matrix is m_k 2^(32-k). The first dimension is van
// der Corput's sequence (every m_k = 1).
#include <iterator>
#include <mutex>
#include <vector>

#include "generator.h"
#include "mkl_vsl.h"
#include "quasi_sequence.h"

namespace mkl::vsl {

namespace {

constexpr int kMaxDim = 40;
constexpr int kBits = 32;

// The primitive polynomials, bit j the coefficient of x^j.
constexpr uint32_t kPoly[kMaxDim] = {1,   3,   7,   11,  13,  19,  25,  37,  59,  47,
                                     61,  55,  41,  67,  97,  91,  109, 103, 115, 131,
                                     193, 137, 145, 143, 241, 157, 185, 167, 229, 171,
                                     213, 191, 253, 203, 211, 239, 247, 285, 369, 299};

// The initial direction numbers m_1 .. m_s of each dimension, by k: kInit[k]
// lists m_(k+1) for the dimensions from kFirst[k] (1-based) on.
constexpr int kFirst[8] = {2, 3, 4, 6, 8, 14, 20, 38};
constexpr uint32_t kInit1[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                               1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
constexpr uint32_t kInit2[] = {1, 3, 1, 3, 1, 3, 3, 1, 3, 1, 3, 1, 3, 1, 1, 3, 1, 3, 1,
                               3, 1, 3, 3, 1, 3, 1, 3, 1, 3, 1, 1, 3, 1, 3, 1, 3, 1, 3};
constexpr uint32_t kInit3[] = {7, 5, 1, 3, 3, 7, 5, 5, 7, 7, 1, 3, 3, 7, 5, 1, 1, 5, 3,
                               3, 1, 7, 5, 1, 3, 3, 7, 5, 1, 1, 5, 7, 7, 5, 1, 3, 3};
constexpr uint32_t kInit4[] = {1, 7, 9,  13, 11, 1,  3, 7, 9,  5, 13, 13, 11, 3, 15, 5, 3, 15,
                               7, 9, 13, 9,  1,  11, 7, 5, 15, 1, 15, 11, 5,  3, 1,  7, 9};
constexpr uint32_t kInit5[] = {9,  3,  27, 15, 29, 21, 23, 19, 11, 25, 7,  13, 17, 1, 25, 29, 3,
                               31, 11, 5,  23, 27, 19, 21, 5,  1,  17, 13, 7,  15, 9, 31, 9};
constexpr uint32_t kInit6[] = {37, 33, 7,  5, 11, 39, 63, 27, 17, 15, 23, 29, 3, 21,
                               13, 31, 25, 9, 49, 33, 19, 29, 11, 19, 27, 15, 25};
constexpr uint32_t kInit7[] = {13, 33, 115, 41, 79, 17,  29, 119, 75, 73, 105,
                               7,  59, 65,  21, 3,  113, 61, 89,  45, 107};
constexpr uint32_t kInit8[] = {7, 23, 39};
static_assert(std::size(kInit1) == 39 && std::size(kInit2) == 38 && std::size(kInit3) == 37 &&
              std::size(kInit4) == 35 && std::size(kInit5) == 33 && std::size(kInit6) == 27 &&
              std::size(kInit7) == 21 && std::size(kInit8) == 3);
constexpr const uint32_t* kInit[8] = {kInit1, kInit2, kInit3, kInit4,
                                      kInit5, kInit6, kInit7, kInit8};

int degree(uint32_t p) {
    return 31 - __builtin_clz(p);
}

const std::vector<std::vector<uint32_t>>& sobol_columns() {
    static std::vector<std::vector<uint32_t>> cols;
    static std::once_flag once;
    std::call_once(once, [] {
        cols.assign(kMaxDim, std::vector<uint32_t>(kBits, 0));
        for (int d = 0; d < kMaxDim; ++d) {
            const int s = degree(kPoly[d]);
            uint64_t m[kBits + 1];
            for (int k = 1; k <= s; ++k) m[k] = kInit[k - 1][d + 1 - kFirst[k - 1]];
            for (int k = s + 1; k <= kBits; ++k) {
                if (s == 0) {
                    m[k] = 1;
                    continue;
                }
                uint64_t v = m[k - s] ^ (m[k - s] << s);
                for (int j = 1; j < s; ++j)
                    if ((kPoly[d] >> (s - j)) & 1) v ^= m[k - j] << j;
                m[k] = v;
            }
            for (int k = 1; k <= kBits; ++k)
                cols[size_t(d)][size_t(k - 1)] = uint32_t(m[k] << (kBits - k));
        }
    });
    return cols;
}

} // namespace

std::unique_ptr<Generator> make_sobol(uint32_t dimension) {
    if (dimension < 1 || dimension > uint32_t(kMaxDim)) return nullptr;
    return make_quasi_sequence(VSL_BRNG_SOBOL, dimension, sobol_columns());
}

} // namespace mkl::vsl
