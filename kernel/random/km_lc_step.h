// One step and the seeding of the KM generator, and one step of the 32-bit
// linear congruential generator, shared by the engine's rndkm and rndlc
// intrinsics and by the run-time library's variates, so that a state made by
// either continues as one stream in the other.
//
// The KM generator combines a subtract-with-borrow generator over a table of
// 920 words, a lag-2 multiply-with-carry generator (a, b, carry k), the
// congruential c' = 69069 c + 1234567 and a 13/17/5 xorshift x. Its state
// travels as 500 doubles: a marker, then the 32-bit words below from byte 8
// (x, a, b, a copy of b, c, the previous x, k, the last subtract-with-borrow
// value, zero, the borrow, j, i), the table from byte 56, and the seed in the
// last double.
#pragma once

#include <cstdint>
#include <cstring>

namespace km_lc {

constexpr int KM_TABLE = 920;
constexpr int KM_STATE_DOUBLES = 500;

struct KmState {
    uint32_t table[KM_TABLE];
    uint32_t borrow;
    uint32_t j, i;    // the second and first table index
    uint32_t a, b, k; // the lag-2 words and their carry
    uint32_t c;       // the congruential word
    uint32_t x;       // the xorshift word
    uint32_t x_before, t_last;
};

inline uint32_t xorshift(uint32_t z) {
    z ^= z << 13;
    z ^= z >> 17;
    z ^= z << 5;
    return z;
}

// The lag-2, congruential and xorshift steps: returns the lag-2 value v and
// the next xorshift word (x itself is not yet replaced).
inline uint32_t km_mix(KmState& s, uint32_t* x_next) {
    const uint64_t v = ((uint64_t(s.a) + s.b) << 17) + s.k;
    s.k = uint32_t(v >> 32);
    s.a = s.b;
    s.b = uint32_t(v);
    s.c = 69069u * s.c + 1234567u;
    *x_next = xorshift(s.x);
    return s.b;
}

// One 32-bit output w; the uniform is w 2^-32.
inline uint32_t km_step(KmState& s) {
    s.i = s.i == 0 ? KM_TABLE - 1 : s.i - 1;
    s.j = s.j == 0 ? KM_TABLE - 1 : s.j - 1;
    const uint32_t d = s.table[s.i] + s.borrow;
    const uint32_t t = s.table[s.j] - d;
    s.borrow = s.table[s.j] < d ? 1 : 0;
    s.table[s.i] = t;
    uint32_t x_next;
    const uint32_t v = km_mix(s, &x_next);
    const uint32_t w = (s.c ^ v) + s.x + x_next + t;
    s.x_before = s.x;
    s.t_last = t;
    s.x = x_next;
    return w;
}

// A state from a 32-bit seed: the table filled by the lag-2, congruential
// and xorshift steps alone, then j = 64, i = 0 and no borrow.
inline void km_seed(KmState& s, uint32_t seed) {
    s = KmState{};
    s.x = seed;
    s.a = 75645113u;
    s.b = 362436069u;
    s.c = 380116160u;
    s.k = 0;
    for (int n = 0; n < KM_TABLE; ++n) {
        uint32_t x_next;
        const uint32_t v = km_mix(s, &x_next);
        s.table[n] = (s.c ^ v) + s.x + x_next;
        s.x_before = s.x;
        s.x = x_next;
    }
    s.borrow = 0;
    s.j = 64;
    s.i = 0;
    s.t_last = 0;
}

inline uint32_t low_word(double e) {
    uint64_t u;
    std::memcpy(&u, &e, 8);
    return uint32_t(u);
}
inline uint32_t high_word(double e) {
    uint64_t u;
    std::memcpy(&u, &e, 8);
    return uint32_t(u >> 32);
}
inline double two_words(uint32_t low, uint32_t high) {
    const uint64_t u = (uint64_t(high) << 32) | low;
    double e;
    std::memcpy(&e, &u, 8);
    return e;
}

// Reads the words of a 500-double state (not the marker or the seed). An
// index of 920 or more, which a valid state never holds, is reduced so that
// no step reads outside the table.
inline void km_read(const double* v, KmState& s) {
    s.x = low_word(v[1]);
    s.a = high_word(v[1]);
    s.b = low_word(v[2]);
    s.c = low_word(v[3]);
    s.x_before = high_word(v[3]);
    s.k = low_word(v[4]);
    s.t_last = high_word(v[4]);
    s.borrow = high_word(v[5]);
    s.j = low_word(v[6]) % KM_TABLE;
    s.i = high_word(v[6]) % KM_TABLE;
    for (int n = 0; n < KM_TABLE / 2; ++n) {
        s.table[2 * n] = low_word(v[7 + n]);
        s.table[2 * n + 1] = high_word(v[7 + n]);
    }
}

inline void km_write(const KmState& s, double* v) {
    v[1] = two_words(s.x, s.a);
    v[2] = two_words(s.b, s.b);
    v[3] = two_words(s.c, s.x_before);
    v[4] = two_words(s.k, s.t_last);
    v[5] = two_words(0, s.borrow);
    v[6] = two_words(s.j, s.i);
    for (int n = 0; n < KM_TABLE / 2; ++n) v[7 + n] = two_words(s.table[2 * n], s.table[2 * n + 1]);
}

// One step of the linear congruential generator x' = (a x + c) mod 2^32.
inline uint32_t lc_step(uint32_t x, uint32_t a, uint32_t c) {
    return a * x + c;
}

} // namespace km_lc
