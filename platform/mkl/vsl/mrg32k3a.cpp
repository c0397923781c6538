// MRG32k3a, L'Ecuyer's combined multiple recursive generator with his
// published moduli and multipliers, in exact 64-bit integer arithmetic.
// Skip-ahead raises each component's 3x3 transition matrix to the power n
// modulo its modulus.
#include <cstdint>

#include "generator.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

namespace {

// Draws and skips share one state, two three-word recurrences held oldest first. All output goes
// through next(), which steps both and folds their difference into 1 .. M1, while skip() reaches
// the same state by matrix powers. The recurrence is thus written twice, in next() and in the
// matrices of skip(), and the two must change together.
constexpr int64_t M1 = 4294967087;
constexpr int64_t M2 = 4294944443;
constexpr int64_t A12 = 1403580;
constexpr int64_t A13N = 810728;
constexpr int64_t A21 = 527612;
constexpr int64_t A23N = 1370589;

using Mat3 = uint64_t[3][3];

// The product is built in r, so out may be a or b, as in jump.
void mat_mul(const Mat3 a, const Mat3 b, Mat3 out, uint64_t m) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // One product can nearly fill 64 bits, so the sum of three needs 128; a single
            // reduction then suffices.
            unsigned __int128 s = 0;
            for (int k = 0; k < 3; ++k) s += (unsigned __int128)a[i][k] * b[k][j];
            r[i][j] = uint64_t(s % m);
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
}

// s := A^n s modulo m.
void jump(const Mat3 a, uint64_t n, uint64_t m, int64_t s[3]) {
    Mat3 p = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Mat3 base;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) base[i][j] = a[i][j];
    // Binary powering: for n = 5 (binary 101) p takes in A, then A^4. n = 0 leaves the identity,
    // and s stays as it is.
    for (; n; n >>= 1) {
        if (n & 1) mat_mul(p, base, p, m);
        mat_mul(base, base, base, m);
    }
    uint64_t r[3];
    for (int i = 0; i < 3; ++i) {
        unsigned __int128 acc = 0;
        for (int k = 0; k < 3; ++k) acc += (unsigned __int128)p[i][k] * uint64_t(s[k]);
        r[i] = uint64_t(acc % m);
    }
    for (int i = 0; i < 3; ++i) s[i] = int64_t(r[i]);
}

class Mrg32k3a final : public Generator {
  public:
    // The seed starts the first component; the other words are 1, so that
    // neither component is all zero.
    explicit Mrg32k3a(uint32_t seed) {
        // A 32-bit seed can exceed M1: 4294967295 becomes 208.
        s1_[0] = int64_t(seed) % M1;
        s1_[1] = s1_[2] = 1;
        s2_[0] = s2_[1] = s2_[2] = 1;
    }
    int brng() const override { return VSL_BRNG_MRG32K3A; }
    int64_t body_bytes() const override { return 24; }
    void save_body(unsigned char* out) const override {
        for (int i = 0; i < 3; ++i) {
            put_u32(out + 4 * i, uint32_t(s1_[i]));
            put_u32(out + 12 + 4 * i, uint32_t(s2_[i]));
        }
    }
    bool load_body(const unsigned char* in) override {
        for (int i = 0; i < 3; ++i) {
            s1_[i] = get_u32(in + 4 * i);
            s2_[i] = get_u32(in + 12 + 4 * i);
            // Words loaded before a rejection stay in the state.
            if (s1_[i] >= M1 || s2_[i] >= M2) return false;
        }
        // An all-zero component would stay zero forever under its recurrence.
        return (s1_[0] | s1_[1] | s1_[2]) != 0 && (s2_[0] | s2_[1] | s2_[2]) != 0;
    }
    int words(uint32_t* out, int64_t n) override {
        for (int64_t i = 0; i < n; ++i) out[i] = uint32_t(next());
        return VSL_STATUS_OK;
    }
    // The generator's own numbers z / (m1 + 1), z in 1 .. m1: never 0, never 1.
    int uniform(double* out, int64_t n) override {
        for (int64_t i = 0; i < n; ++i) out[i] = double(next()) / double(M1 + 1);
        return VSL_STATUS_OK;
    }
    int open_uniform(double* out, int64_t n) override { return uniform(out, n); }
    int skip(uint64_t n) override {
        // The first two rows shift the words down, the last is the recurrence. Entries are
        // unsigned, so -A13N is stored as M1 - A13N.
        static const Mat3 a1 = {{0, 1, 0}, {0, 0, 1}, {uint64_t(M1 - A13N), uint64_t(A12), 0}};
        static const Mat3 a2 = {{0, 1, 0}, {0, 0, 1}, {uint64_t(M2 - A23N), 0, uint64_t(A21)}};
        jump(a1, n, M1, s1_);
        jump(a2, n, M2, s2_);
        return VSL_STATUS_OK;
    }

  private:
    int64_t next() {
        // Both products stay below 2^53, so the difference cannot overflow; % keeps its sign,
        // hence the correction below.
        int64_t p1 = (A12 * s1_[1] - A13N * s1_[0]) % M1;
        if (p1 < 0) p1 += M1;
        s1_[0] = s1_[1];
        s1_[1] = s1_[2];
        s1_[2] = p1;
        int64_t p2 = (A21 * s2_[2] - A23N * s2_[0]) % M2;
        if (p2 < 0) p2 += M2;
        s2_[0] = s2_[1];
        s2_[1] = s2_[2];
        s2_[2] = p2;
        // Equal values give M1, not 0; p1 = 5, p2 = 7 give M1 - 2.
        return p1 > p2 ? p1 - p2 : p1 - p2 + M1;
    }

    int64_t s1_[3], s2_[3];
};

} // namespace

std::unique_ptr<Generator> make_mrg32k3a(uint32_t seed) {
    return std::make_unique<Mrg32k3a>(seed);
}

} // namespace mkl::vsl
