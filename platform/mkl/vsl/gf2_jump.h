// Skip-ahead of GF(2)-linear generators by a jump polynomial: the minimal
// polynomial of the transition (found once by Berlekamp-Massey from an
// output bit sequence), x^n modulo it, and the polynomial applied to a state
// by Horner's rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mkl::vsl {

// A polynomial over GF(2): bit i of the words is the coefficient of x^i.
struct Gf2Poly {
    std::vector<uint64_t> bits;
    int degree = -1; // -1 for the zero polynomial

    bool coef(int i) const { return (bits[size_t(i) >> 6] >> (i & 63)) & 1; }
};

// The bits of x at the even positions of a 64-bit word (bit i to bit 2i):
// the square of a polynomial over GF(2), 32 coefficients at a time.
inline uint64_t spread32(uint32_t x) {
    uint64_t v = x;
    v = (v | (v << 16)) & 0x0000FFFF0000FFFFull;
    v = (v | (v << 8)) & 0x00FF00FF00FF00FFull;
    v = (v | (v << 4)) & 0x0F0F0F0F0F0F0F0Full;
    v = (v | (v << 2)) & 0x3333333333333333ull;
    return (v | (v << 1)) & 0x5555555555555555ull;
}

// The minimal polynomial (monic, reciprocal of the connection polynomial) of
// the bit sequence s[0 .. n-1], n at least twice its degree.
Gf2Poly minimal_polynomial(const std::vector<uint8_t>& s);
// x^n modulo m (degree of m at least 1).
Gf2Poly x_power_mod(uint64_t n, const Gf2Poly& m);

// state := p(A) state, for a state type with step() (one transition A),
// xor_with(other) (sum of two states aligned by position) and clear().
template <class State> void apply_polynomial(const Gf2Poly& p, State& state) {
    State acc = state;
    acc.clear();
    for (int i = p.degree; i >= 0; --i) {
        acc.step();
        if (p.coef(i)) acc.xor_with(state);
    }
    state = acc;
}

} // namespace mkl::vsl
