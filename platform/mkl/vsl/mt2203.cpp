// The MT2203 members as generators: a Mersenne twister of 69 words (2203
// live bits) with the member's twist vector and tempering masks, seeded by
// init_genrand like MT19937. The parameters come from the table made by
// platform/mkl/tools/make_mt2203_table.cpp, or for a member the table does
// not hold yet from the same search, run once and cached, so that a
// member's numbers never depend on how much of the table is filled. The
// family has no skip-ahead.
#include <iterator>
#include <map>
#include <mutex>

#include "generator.h"
#include "mkl_vsl.h"
#include "mt2203.h"

namespace mkl::vsl {

namespace {

struct TableRow {
    uint32_t member, a, mask_b, mask_c;
};

constexpr TableRow kTable[] = {
#include "mt2203_table.inc"
};

constexpr int N = kMt2203Shape.n;
constexpr int M = kMt2203Shape.m;
constexpr uint32_t UPPER = ~0u << kMt2203Shape.r;
constexpr uint32_t LOWER = ~UPPER;

std::mutex cache_mutex;
std::map<uint32_t, TwisterParams>& searched() {
    static std::map<uint32_t, TwisterParams> cache;
    return cache;
}

class Mt2203 final : public Generator {
  public:
    Mt2203(uint32_t member, uint32_t seed) : member_(member), par_(mt2203_params(member)) {
        init_by_seed(w_, N, seed);
    }
    int brng() const override { return VSL_BRNG_MT2203 + int(member_); }
    uint32_t param() const override { return member_; }
    bool uniforms_from_words() const override { return true; }
    int64_t body_bytes() const override { return N * 4 + 4; }
    void save_body(unsigned char* out) const override {
        for (int i = 0; i < N; ++i) put_u32(out + 4 * i, i == p_ ? w_[i] & UPPER : w_[i]);
        put_u32(out + 4 * N, uint32_t(p_));
    }
    bool load_body(const unsigned char* in) override {
        for (int i = 0; i < N; ++i) w_[i] = get_u32(in + 4 * i);
        const uint32_t p = get_u32(in + 4 * N);
        if (p >= uint32_t(N)) return false;
        p_ = int(p);
        // All live bits zero is the fixed point of the recurrence.
        bool zero = (w_[p_] & UPPER) == 0;
        for (int j = 1; zero && j < N; ++j) zero = w_[(p_ + j) % N] == 0;
        return !zero;
    }
    int words(uint32_t* out, int64_t n) override {
        int64_t i = 0;
        while (i < n) {
            if (p_ == 0 && n - i >= N) {
                regenerate_all();
                for (int k = 0; k < N; ++k) out[i + k] = temper(w_[k]);
                i += N;
            } else {
                out[i++] = temper(step());
            }
        }
        return VSL_STATUS_OK;
    }
    int skip(uint64_t) override { return VSL_RNG_ERROR_SKIPAHEAD_UNSUPPORTED; }

  private:
    uint32_t twist(uint32_t older, uint32_t newer, uint32_t middle) const {
        const uint32_t y = (older & UPPER) | (newer & LOWER);
        return middle ^ (y >> 1) ^ ((y & 1u) ? par_.a : 0u);
    }
    uint32_t step() {
        const int p1 = p_ + 1 == N ? 0 : p_ + 1;
        const int pm = p_ < N - M ? p_ + M : p_ + M - N;
        w_[p_] = twist(w_[p_], w_[p1], w_[pm]);
        const uint32_t x = w_[p_];
        p_ = p1;
        return x;
    }
    // The whole ring from position 0.
    void regenerate_all() {
        int k = 0;
        for (; k < N - M; ++k) w_[k] = twist(w_[k], w_[k + 1], w_[k + M]);
        for (; k < N - 1; ++k) w_[k] = twist(w_[k], w_[k + 1], w_[k + M - N]);
        w_[N - 1] = twist(w_[N - 1], w_[0], w_[M - 1]);
    }
    uint32_t temper(uint32_t y) const {
        y ^= y >> kMt2203Shape.u;
        y ^= (y << kMt2203Shape.s) & par_.mask_b;
        y ^= (y << kMt2203Shape.t) & par_.mask_c;
        return y ^ (y >> kMt2203Shape.l);
    }

    uint32_t member_;
    TwisterParams par_;
    uint32_t w_[N];
    int p_ = 0;
};

} // namespace

std::optional<TwisterParams> mt2203_tabled(uint32_t member) {
    // The rows are in member order.
    size_t lo = 0, hi = std::size(kTable);
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (kTable[mid].member < member)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == std::size(kTable) || kTable[lo].member != member) return std::nullopt;
    return TwisterParams{kTable[lo].a, kTable[lo].mask_b, kTable[lo].mask_c};
}

int mt2203_tabled_count() {
    return int(std::size(kTable));
}

TwisterParams mt2203_params(uint32_t member) {
    if (auto p = mt2203_tabled(member)) return *p;
    std::lock_guard<std::mutex> lock(cache_mutex);
    auto& cache = searched();
    auto it = cache.find(member);
    if (it != cache.end()) return it->second;
    TwisterParams p{};
    // Every member has a primitive candidate (the table tool stops on one
    // without); the search is deterministic, so its result is the tabled one.
    twister_search(kMt2203Shape, member, &p);
    cache.emplace(member, p);
    return p;
}

std::unique_ptr<Generator> make_mt2203(uint32_t member, uint32_t seed) {
    if (member >= kMt2203Members) return nullptr;
    return std::make_unique<Mt2203>(member, seed);
}

} // namespace mkl::vsl
