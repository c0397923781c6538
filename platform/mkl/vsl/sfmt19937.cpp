// SFMT19937, the SIMD-oriented Fast Mersenne Twister of Saito and Matsumoto
// (exponent 19937, its published parameters): init_gen_rand seeding with the
// period certification and the 128-bit recursion, written on plain 32-bit
// lanes. The state is the ring of 156 128-bit words with the position of the
// next word to regenerate and the count of 32-bit outputs still pending
// from the last word made, so that skip-ahead can move by whole 128-bit
// steps (x^n modulo the transition's minimal polynomial) and then by words.
#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <mutex>
#include <vector>

#include "generator.h"
#include "gf2_jump.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

namespace {

constexpr int N = 156; // 128-bit words
constexpr int N32 = N * 4;
constexpr int POS1 = 122;
constexpr int SL1 = 18;
constexpr int SL2 = 1; // bytes
constexpr int SR1 = 11;
constexpr int SR2 = 1; // bytes
constexpr uint32_t MSK[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t PARITY[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};

struct W128 {
    uint32_t u[4]; // u[0] is the least significant lane
};

#ifndef __SSE2__
// The recursion on plain 32-bit lanes, where there are no 128-bit registers.
inline W128 lshift128(const W128& in, int bytes) {
    const uint64_t th = (uint64_t(in.u[3]) << 32) | in.u[2];
    const uint64_t tl = (uint64_t(in.u[1]) << 32) | in.u[0];
    const int s = bytes * 8;
    const uint64_t oh = (th << s) | (tl >> (64 - s));
    const uint64_t ol = tl << s;
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

inline W128 rshift128(const W128& in, int bytes) {
    const uint64_t th = (uint64_t(in.u[3]) << 32) | in.u[2];
    const uint64_t tl = (uint64_t(in.u[1]) << 32) | in.u[0];
    const int s = bytes * 8;
    const uint64_t ol = (tl >> s) | (th << (64 - s));
    const uint64_t oh = th >> s;
    return {{uint32_t(ol), uint32_t(ol >> 32), uint32_t(oh), uint32_t(oh >> 32)}};
}

inline void recursion(W128& r, const W128& a, const W128& b, const W128& c, const W128& d) {
    const W128 x = lshift128(a, SL2);
    const W128 y = rshift128(c, SR2);
    for (int i = 0; i < 4; ++i)
        r.u[i] = a.u[i] ^ x.u[i] ^ ((b.u[i] >> SR1) & MSK[i]) ^ y.u[i] ^ (d.u[i] << SL1);
}
#endif

struct SfmtRing {
    W128 w[N];
    int p = 0;

    // The next count positions from p (p + count <= N) regenerated in
    // order, as count single steps would, and p moved past them (to 0 at
    // the end of the ring). Each position reads the current contents of
    // the ring, so a run of any length gives the numbers of steps one at a
    // time; the recursion runs on 128-bit registers where there are some.
    void advance(int count) {
        const int end = p + count;
#ifdef __SSE2__
        const __m128i mask = _mm_set_epi32(int(MSK[3]), int(MSK[2]), int(MSK[1]), int(MSK[0]));
        auto* v = reinterpret_cast<__m128i*>(w);
        __m128i r1 = _mm_loadu_si128(&v[p >= 2 ? p - 2 : p + N - 2]);
        __m128i r2 = _mm_loadu_si128(&v[p >= 1 ? p - 1 : N - 1]);
        auto rec = [&](int i, int j) {
            const __m128i a = _mm_loadu_si128(&v[i]);
            const __m128i b = _mm_loadu_si128(&v[j]);
            __m128i r = _mm_xor_si128(a, _mm_slli_si128(a, SL2));
            r = _mm_xor_si128(r, _mm_and_si128(_mm_srli_epi32(b, SR1), mask));
            r = _mm_xor_si128(r, _mm_srli_si128(r1, SR2));
            r = _mm_xor_si128(r, _mm_slli_epi32(r2, SL1));
            _mm_storeu_si128(&v[i], r);
            r1 = r2;
            r2 = r;
        };
        int i = p;
        for (; i < end && i < N - POS1; ++i) rec(i, i + POS1);
        for (; i < end; ++i) rec(i, i + POS1 - N);
#else
        for (int i = p; i < end; ++i) {
            const int pb = i + POS1 < N ? i + POS1 : i + POS1 - N;
            const int pc = i >= 2 ? i - 2 : i + N - 2;
            const int pd = i >= 1 ? i - 1 : N - 1;
            W128 r;
            recursion(r, w[i], w[pb], w[pc], w[pd]);
            w[i] = r;
        }
#endif
        p = end == N ? 0 : end;
    }
    const W128& step() {
        const int made = p;
        advance(1);
        return w[made];
    }
    // The same state with its next word at position q.
    void rotate_to(int q) {
        W128 t[N];
        for (int j = 0; j < N; ++j) t[(q + j) % N] = w[(p + j) % N];
        std::copy(t, t + N, w);
        p = q;
    }
    void clear() {
        for (auto& x : w) x = W128{{0, 0, 0, 0}};
    }
    void xor_with(const SfmtRing& o) {
        for (int j = 0; j < N; ++j) {
            W128& a = w[(p + j) % N];
            const W128& b = o.w[(o.p + j) % N];
            for (int k = 0; k < 4; ++k) a.u[k] ^= b.u[k];
        }
    }
};

void period_certification(W128& first) {
    uint32_t inner = 0;
    for (int i = 0; i < 4; ++i) inner ^= first.u[i] & PARITY[i];
    for (int i = 16; i > 0; i >>= 1) inner ^= inner >> i;
    if (inner & 1) return;
    for (int i = 0; i < 4; ++i) {
        uint32_t work = 1;
        for (int j = 0; j < 32; ++j, work <<= 1)
            if (work & PARITY[i]) {
                first.u[i] ^= work;
                return;
            }
    }
}

// The characteristic polynomial of one 128-bit step, found as the minimal
// polynomial of a bit sequence of the generator seeded with 2024: its degree
// is the state's whole 19968 bits, so it annihilates every state (some other
// states, e.g. uncertified ones, see only a factor of it).
const Gf2Poly& sfmt_polynomial() {
    static Gf2Poly poly;
    static std::once_flag once;
    std::call_once(once, [] {
        SfmtRing r;
        init_by_seed(&r.w[0].u[0], N32, 2024u);
        period_certification(r.w[0]);
        std::vector<uint8_t> bits(2 * N32 * 32 + 64);
        constexpr uint32_t mask[4] = {0x9E3779B9u, 0x7F4A7C15u, 0xF39CC060u, 0x5CEDC834u};
        for (auto& b : bits) {
            const W128& w = r.step();
            b = uint8_t(__builtin_parity((w.u[0] & mask[0]) ^ (w.u[1] & mask[1]) ^
                                         (w.u[2] & mask[2]) ^ (w.u[3] & mask[3])));
        }
        poly = minimal_polynomial(bits);
    });
    return poly;
}

class Sfmt19937 final : public Generator {
  public:
    explicit Sfmt19937(uint32_t seed) {
        init_by_seed(&ring_.w[0].u[0], N32, seed);
        period_certification(ring_.w[0]);
    }
    int brng() const override { return VSL_BRNG_SFMT19937; }
    bool uniforms_from_words() const override { return true; }
    int64_t body_bytes() const override { return N * 16 + 8; }
    void save_body(unsigned char* out) const override {
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < 4; ++k) put_u32(out + 16 * i + 4 * k, ring_.w[i].u[k]);
        put_u32(out + 16 * N, uint32_t(ring_.p));
        put_u32(out + 16 * N + 4, uint32_t(pending_));
    }
    bool load_body(const unsigned char* in) override {
        bool zero = true;
        for (int i = 0; i < N; ++i)
            for (int k = 0; k < 4; ++k) {
                ring_.w[i].u[k] = get_u32(in + 16 * i + 4 * k);
                zero = zero && ring_.w[i].u[k] == 0;
            }
        const uint32_t p = get_u32(in + 16 * N);
        const uint32_t pending = get_u32(in + 16 * N + 4);
        if (zero || p >= uint32_t(N) || pending > 3) return false;
        ring_.p = int(p);
        pending_ = int(pending);
        return true;
    }
    int words(uint32_t* out, int64_t n) override {
        int64_t i = 0;
        while (i < n && pending_ > 0) out[i++] = last_lane(4 - pending_--);
        // Whole 128-bit words up to the end of the ring at a time, their
        // lanes in order (lane l of word k is word 4 k + l).
        while (n - i >= 4) {
            const int from = ring_.p;
            const int count = int(std::min<int64_t>(N - from, (n - i) / 4));
            ring_.advance(count);
            std::memcpy(out + i, &ring_.w[from], sizeof(W128) * size_t(count));
            i += 4 * int64_t(count);
        }
        if (i < n) {
            const W128& r = ring_.step();
            const int take = int(n - i);
            for (int l = 0; l < take; ++l) out[i + l] = r.u[l];
            pending_ = 4 - take;
        }
        return VSL_STATUS_OK;
    }
    int skip(uint64_t n) override {
        while (n > 0 && pending_ > 0) {
            --pending_;
            --n;
        }
        uint64_t steps = n / 4;
        const int rest = int(n % 4);
        if (steps <= 8 * 19968 / 4)
            while (steps > 0) {
                const int count = int(std::min<uint64_t>(N - ring_.p, steps));
                ring_.advance(count);
                steps -= uint64_t(count);
            }
        else {
            const int target = int((uint64_t(ring_.p) + steps) % N);
            apply_polynomial(x_power_mod(steps, sfmt_polynomial()), ring_);
            ring_.rotate_to(target);
        }
        if (rest) {
            ring_.step();
            pending_ = 4 - rest;
        }
        return VSL_STATUS_OK;
    }

  private:
    uint32_t last_lane(int lane) const {
        const int made = ring_.p == 0 ? N - 1 : ring_.p - 1;
        return ring_.w[made].u[lane];
    }

    SfmtRing ring_;
    int pending_ = 0;
};

} // namespace

std::unique_ptr<Generator> make_sfmt19937(uint32_t seed) {
    return std::make_unique<Sfmt19937>(seed);
}

} // namespace mkl::vsl
