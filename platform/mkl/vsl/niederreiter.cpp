// The base-2 Niederreiter sequence in 1 .. 318 dimensions (Bratley, Fox and
// Niederreiter's construction): dimension i takes the i-th irreducible
// polynomial over GF(2) in increasing order (x, x + 1, x^2 + x + 1, ...),
// from which its 32 x 32 generator matrix follows; points come in Gray-code
// order, each the previous one with one matrix column added, and the
// coordinates of each point are delivered one after another.
#include <mutex>
#include <vector>

#include "generator.h"
#include "mkl_vsl.h"
#include "quasi_sequence.h"

namespace mkl::vsl {

namespace {

constexpr int kMaxDim = 318;
constexpr int kBits = 32;
constexpr int kMaxDegree = 12;

// The irreducible polynomials over GF(2) (bit k: coefficient of x^k) in
// increasing order, found by trial division.
std::vector<uint32_t> irreducible_polynomials(int count) {
    auto degree = [](uint32_t p) { return 31 - __builtin_clz(p); };
    auto mod = [&](uint32_t a, uint32_t b) {
        const int db = degree(b);
        while (a && degree(a) >= db) a ^= b << (degree(a) - db);
        return a;
    };
    std::vector<uint32_t> out;
    for (uint32_t p = 2; int(out.size()) < count; ++p) {
        bool irreducible = true;
        for (uint32_t q = 2; irreducible && 2 * degree(q) <= degree(p); ++q)
            irreducible = mod(p, q) != 0;
        if (irreducible) out.push_back(p);
    }
    return out;
}

// Polynomials as coefficient arrays, low degree first.
using Coefs = std::vector<int>;

Coefs multiply(const Coefs& a, const Coefs& b) {
    Coefs r(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i])
            for (size_t j = 0; j < b.size(); ++j) r[i + j] ^= b[j];
    return r;
}

// The next block of the sequence v that defines the matrix columns: pb is
// multiplied by px and v follows pb's linear recurrence from the start
// 0 .. 0 1 1 .. 1.
void next_v(const Coefs& px, Coefs& pb, std::vector<int>& v) {
    const int kj = int(pb.size()) - 1;
    pb = multiply(px, pb);
    const int m = int(pb.size()) - 1;
    const int maxv = int(v.size()) - 1;
    for (int r = 0; r < kj; ++r) v[size_t(r)] = 0;
    v[size_t(kj)] = 1;
    for (int r = kj + 1; r < m && r <= maxv; ++r) v[size_t(r)] = 1;
    for (int r = 0; r <= maxv - m; ++r) {
        int sum = 0;
        for (int k = 0; k < m; ++k) sum ^= pb[size_t(k)] & v[size_t(r + k)];
        v[size_t(r + m)] = sum;
    }
}

// columns[d][r]: column r of dimension d's generator matrix as a 32-bit
// number, its top bit the first digit.
const std::vector<std::vector<uint32_t>>& niederreiter_columns() {
    static std::vector<std::vector<uint32_t>> cols;
    static std::once_flag once;
    std::call_once(once, [] {
        const auto polys = irreducible_polynomials(kMaxDim);
        cols.assign(kMaxDim, std::vector<uint32_t>(kBits, 0));
        for (int d = 0; d < kMaxDim; ++d) {
            Coefs px;
            for (uint32_t p = polys[size_t(d)]; p; p >>= 1) px.push_back(int(p & 1));
            const int e = int(px.size()) - 1;
            Coefs pb = {1};
            std::vector<int> v(kBits + kMaxDegree * 3 + 2, 0);
            int ci[kBits][kBits];
            int u = 0;
            for (int j = 0; j < kBits; ++j) {
                if (u == 0) next_v(px, pb, v);
                for (int r = 0; r < kBits; ++r) ci[r][j] = v[size_t(r + u)];
                if (++u == e) u = 0;
            }
            for (int r = 0; r < kBits; ++r) {
                uint32_t term = 0;
                for (int j = 0; j < kBits; ++j) term = 2 * term + uint32_t(ci[r][j]);
                cols[size_t(d)][size_t(r)] = term;
            }
        }
    });
    return cols;
}

} // namespace

std::unique_ptr<Generator> make_niederreiter(uint32_t dimension) {
    if (dimension < 1 || dimension > uint32_t(kMaxDim)) return nullptr;
    return make_quasi_sequence(VSL_BRNG_NIEDERR, dimension, niederreiter_columns());
}

} // namespace mkl::vsl
