// The Wichmann-Hill family: member N (0 .. 272) sums four multiplicative
// congruential components x := a x mod m, each of full period m - 1, as
// frac(x1/m1 + x2/m2 + x3/m3 + x4/m4). The moduli and multipliers are our
// own table (tools/make_wh_table.py); skip-ahead multiplies each component
// by a^n mod m.
#include <cmath>
#include <cstdint>

#include "generator.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

namespace {

constexpr uint32_t kWhParams[][8] = {
#include "wh_table.inc"
};
constexpr uint32_t kMembers = sizeof(kWhParams) / sizeof(kWhParams[0]);
static_assert(kMembers == 273);

uint64_t pow_mod(uint64_t a, uint64_t n, uint64_t m) {
    uint64_t r = 1 % m;
    for (a %= m; n; n >>= 1) {
        if (n & 1) r = r * a % m;
        a = a * a % m;
    }
    return r;
}

class WichmannHill final : public Generator {
  public:
    // The seed starts the first component; the others start at 1.
    WichmannHill(uint32_t member, uint32_t seed) : member_(member), p_(kWhParams[member]) {
        x_[0] = seed % p_[0];
        if (x_[0] == 0) x_[0] = 1;
        x_[1] = x_[2] = x_[3] = 1;
    }
    int brng() const override { return int(VSL_BRNG_WH + member_); }
    uint32_t param() const override { return member_; }
    int64_t body_bytes() const override { return 16; }
    void save_body(unsigned char* out) const override {
        for (int i = 0; i < 4; ++i) put_u32(out + 4 * i, uint32_t(x_[i]));
    }
    bool load_body(const unsigned char* in) override {
        for (int i = 0; i < 4; ++i) {
            x_[i] = get_u32(in + 4 * i);
            if (x_[i] == 0 || x_[i] >= p_[2 * i]) return false;
        }
        return true;
    }
    int words(uint32_t* out, int64_t n) override {
        for (int64_t i = 0; i < n; ++i) out[i] = uint32_t(next() * 0x1p32);
        return VSL_STATUS_OK;
    }
    int uniform(double* out, int64_t n) override {
        for (int64_t i = 0; i < n; ++i) out[i] = next();
        return VSL_STATUS_OK;
    }
    int skip(uint64_t n) override {
        for (int i = 0; i < 4; ++i)
            x_[i] = x_[i] * pow_mod(p_[2 * i + 1], n, p_[2 * i]) % p_[2 * i];
        return VSL_STATUS_OK;
    }

  private:
    double next() {
        double s = 0;
        for (int i = 0; i < 4; ++i) {
            x_[i] = x_[i] * p_[2 * i + 1] % p_[2 * i];
            s += double(x_[i]) / double(p_[2 * i]);
        }
        return s - std::floor(s);
    }

    uint32_t member_;
    const uint32_t* p_;
    uint64_t x_[4];
};

} // namespace

std::unique_ptr<Generator> make_wichmann_hill(uint32_t member, uint32_t seed) {
    if (member >= kMembers) return nullptr;
    return std::make_unique<WichmannHill>(member, seed);
}

} // namespace mkl::vsl
