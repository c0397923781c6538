// Berlekamp-Massey over GF(2) and polynomial powers modulo a polynomial, on
// bit-packed words: the two computations behind the jump polynomials.
#include "gf2_jump.h"

#include <algorithm>

namespace mkl::vsl {

namespace {

int top_degree(const std::vector<uint64_t>& w) {
    for (size_t i = w.size(); i-- > 0;)
        if (w[i]) return int(i * 64 + 63 - __builtin_clzll(w[i]));
    return -1;
}

// a ^= b << shift (a is large enough).
void xor_shifted(std::vector<uint64_t>& a, const std::vector<uint64_t>& b, int b_degree,
                 int shift) {
    const size_t words = size_t(b_degree) / 64 + 1;
    const size_t ws = size_t(shift) >> 6;
    const int bs = shift & 63;
    if (bs == 0) {
        for (size_t i = 0; i < words; ++i) a[i + ws] ^= b[i];
        return;
    }
    for (size_t i = 0; i < words; ++i) {
        a[i + ws] ^= b[i] << bs;
        if (i + ws + 1 < a.size()) a[i + ws + 1] ^= b[i] >> (64 - bs);
    }
}

// 64 bits of w starting at bit offset o (bits past the end read as 0).
uint64_t window(const std::vector<uint64_t>& w, size_t o) {
    const size_t i = o >> 6;
    const int b = int(o & 63);
    uint64_t v = i < w.size() ? w[i] >> b : 0;
    if (b && i + 1 < w.size()) v |= w[i + 1] << (64 - b);
    return v;
}

// a mod m, in place (m monic of degree d >= 1).
void reduce(std::vector<uint64_t>& a, const Gf2Poly& m) {
    const int d = m.degree;
    for (int i = top_degree(a); i >= d; --i)
        if ((a[size_t(i) >> 6] >> (i & 63)) & 1) xor_shifted(a, m.bits, d, i - d);
    a.resize(size_t(d) / 64 + 1);
}

} // namespace

Gf2Poly minimal_polynomial(const std::vector<uint8_t>& s) {
    const size_t n = s.size();
    // The sequence reversed and packed, so that the discrepancy at step k is
    // the parity of C AND (the reversed sequence from bit n-1-k).
    std::vector<uint64_t> rev(n / 64 + 2, 0);
    for (size_t j = 0; j < n; ++j)
        if (s[n - 1 - j]) rev[j >> 6] |= uint64_t{1} << (j & 63);
    const size_t words = n / 64 + 2;
    std::vector<uint64_t> c(words, 0), b(words, 0), t;
    c[0] = b[0] = 1;
    int L = 0, m = 1;
    for (size_t k = 0; k < n; ++k) {
        const size_t base = n - 1 - k;
        uint64_t acc = 0;
        for (size_t i = 0; i <= size_t(L) / 64; ++i) {
            uint64_t cw = c[i];
            if (i == size_t(L) / 64 && (L & 63) != 63) cw &= (uint64_t{2} << (L & 63)) - 1;
            acc ^= cw & window(rev, base + i * 64);
        }
        if (!__builtin_parityll(acc)) {
            ++m;
            continue;
        }
        const int bdeg = top_degree(b);
        if (2 * L <= int(k)) {
            t = c;
            xor_shifted(c, b, bdeg, m);
            L = int(k) + 1 - L;
            b = t;
            m = 1;
        } else {
            xor_shifted(c, b, bdeg, m);
            ++m;
        }
    }
    Gf2Poly p;
    p.degree = L;
    p.bits.assign(size_t(L) / 64 + 1, 0);
    for (int i = 0; i <= L; ++i)
        if ((c[size_t(i) >> 6] >> (i & 63)) & 1)
            p.bits[size_t(L - i) >> 6] |= uint64_t{1} << ((L - i) & 63);
    return p;
}

Gf2Poly x_power_mod(uint64_t n, const Gf2Poly& m) {
    const size_t words = size_t(m.degree) / 64 + 1;
    std::vector<uint64_t> r(words, 0), sq(2 * words + 1, 0);
    r[0] = 1;
    for (int bit = 63; bit >= 0; --bit) {
        std::fill(sq.begin(), sq.end(), 0);
        for (size_t i = 0; i < words; ++i) {
            sq[2 * i] = spread32(uint32_t(r[i]));
            sq[2 * i + 1] = spread32(uint32_t(r[i] >> 32));
        }
        if ((n >> bit) & 1) {
            uint64_t carry = 0;
            for (auto& w : sq) {
                const uint64_t next = w >> 63;
                w = (w << 1) | carry;
                carry = next;
            }
        }
        reduce(sq, m);
        std::copy(sq.begin(), sq.begin() + long(words), r.begin());
        sq.resize(2 * words + 1);
    }
    Gf2Poly p;
    p.bits = r;
    p.degree = top_degree(r);
    return p;
}

} // namespace mkl::vsl
