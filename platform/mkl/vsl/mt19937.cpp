// MT19937, the 32-bit Mersenne twister of Matsumoto and Nishimura, seeded by
// init_genrand. The state is kept as the twister's ring of 624 words with the
// position of the next word to regenerate, so that one word at a time and a
// whole block at a time are the same recurrence; skip-ahead applies x^n
// modulo the degree-19937 minimal polynomial to that ring.
#include <algorithm>
#include <mutex>
#include <vector>

#include "generator.h"
#include "gf2_jump.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr uint32_t MATRIX_A = 0x9908B0DFu;
constexpr uint32_t UPPER = 0x80000000u;
constexpr uint32_t LOWER = 0x7FFFFFFFu;

inline uint32_t temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    return y ^ (y >> 18);
}

// The ring: w[p] is the next word to regenerate; its low 31 bits are no
// longer part of the state.
struct MtRing {
    uint32_t w[N];
    int p = 0;

    uint32_t step() {
        const int p1 = p + 1 == N ? 0 : p + 1;
        const int pm = p < N - M ? p + M : p + M - N;
        const uint32_t y = (w[p] & UPPER) | (w[p1] & LOWER);
        w[p] = w[pm] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        const uint32_t out = w[p];
        p = p1;
        return out;
    }
    // The whole ring from position 0, as the twister's block regeneration.
    void regenerate_all() {
        int k = 0;
        for (; k < N - M; ++k) {
            const uint32_t y = (w[k] & UPPER) | (w[k + 1] & LOWER);
            w[k] = w[k + M] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        }
        for (; k < N - 1; ++k) {
            const uint32_t y = (w[k] & UPPER) | (w[k + 1] & LOWER);
            w[k] = w[k + M - N] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        }
        const uint32_t y = (w[N - 1] & UPPER) | (w[0] & LOWER);
        w[N - 1] = w[M - 1] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
    }
    void clear() {
        for (auto& x : w) x = 0;
    }
    void xor_with(const MtRing& o) {
        for (int j = 0; j < N; ++j) w[(p + j) % N] ^= o.w[(o.p + j) % N];
    }
    // The low bits of w[p] are dead: zero them so that equal states save
    // equal bytes however they were reached.
    void canonical() { w[p] &= UPPER; }
    // The same state with its next word at position q: only the order from
    // p on carries meaning.
    void rotate_to(int q) {
        uint32_t t[N];
        for (int j = 0; j < N; ++j) t[(q + j) % N] = w[(p + j) % N];
        std::copy(t, t + N, w);
        p = q;
    }
};

// The minimal polynomial of the twister's transition, from the first bits
// of the output of a state filled from a fixed seed.
const Gf2Poly& mt_polynomial() {
    static Gf2Poly poly;
    static std::once_flag once;
    std::call_once(once, [] {
        MtRing r;
        init_by_seed(r.w, N, 19650218u);
        std::vector<uint8_t> bits(2 * 19968);
        for (auto& b : bits) b = temper(r.step()) & 1u;
        poly = minimal_polynomial(bits);
    });
    return poly;
}

class Mt19937 final : public Generator {
  public:
    explicit Mt19937(uint32_t seed) {
        init_by_seed(ring_.w, N, seed);
        ring_.p = 0;
    }
    int brng() const override { return VSL_BRNG_MT19937; }
    bool uniforms_from_words() const override { return true; }
    int64_t body_bytes() const override { return N * 4 + 4; }
    void save_body(unsigned char* out) const override {
        MtRing r = ring_;
        r.canonical();
        for (int i = 0; i < N; ++i) put_u32(out + 4 * i, r.w[i]);
        put_u32(out + 4 * N, uint32_t(r.p));
    }
    bool load_body(const unsigned char* in) override {
        for (int i = 0; i < N; ++i) ring_.w[i] = get_u32(in + 4 * i);
        const uint32_t p = get_u32(in + 4 * N);
        if (p >= uint32_t(N)) return false;
        ring_.p = int(p);
        // All live bits zero is the fixed point of the recurrence.
        bool zero = (ring_.w[ring_.p] & UPPER) == 0;
        for (int j = 1; zero && j < N; ++j) zero = ring_.w[(ring_.p + j) % N] == 0;
        return !zero;
    }
    int words(uint32_t* out, int64_t n) override {
        int64_t i = 0;
        while (i < n) {
            if (ring_.p == 0 && n - i >= N) {
                ring_.regenerate_all();
                for (int k = 0; k < N; ++k) out[i + k] = temper(ring_.w[k]);
                i += N;
            } else {
                out[i++] = temper(ring_.step());
            }
        }
        return VSL_STATUS_OK;
    }
    int skip(uint64_t n) override {
        // Below a few periods of the ring, stepping is cheaper than the jump.
        if (n <= 8 * 19937) {
            for (uint64_t i = 0; i < n; ++i) ring_.step();
            return VSL_STATUS_OK;
        }
        const int target = int((uint64_t(ring_.p) + n) % N);
        apply_polynomial(x_power_mod(n, mt_polynomial()), ring_);
        ring_.rotate_to(target);
        return VSL_STATUS_OK;
    }

  private:
    MtRing ring_;
};

} // namespace

std::unique_ptr<Generator> make_mt19937(uint32_t seed) {
    return std::make_unique<Mt19937>(seed);
}

} // namespace mkl::vsl
