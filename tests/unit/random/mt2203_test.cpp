// The MT2203 family: a member's words against the Python model, the table
// against the search that made it, the family's range of codes, distinct
// and uncorrelated members, the full degree of the output's recurrence, the
// saved form and the refused skip-ahead; and the equidistribution measure
// of the tempering search against MT19937's known values and against plain
// rank computations on a small twister.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "mkl_vsl.h"
#include "vsl/gf2_jump.h"
#include "vsl/mt2203.h"

using namespace mkl;
using vsl::TwisterParams;
using vsl::TwisterShape;

namespace {

struct Stream {
    VSLStreamStatePtr s = nullptr;
    int status;
    Stream(int brng, uint32_t seed) { status = vslNewStream(&s, brng, seed); }
    explicit Stream(VSLStreamStatePtr p) : s(p), status(0) {}
    ~Stream() {
        if (s) vslDeleteStream(&s);
    }
    std::vector<uint32_t> words(int64_t n) {
        std::vector<uint32_t> w(static_cast<size_t>(n));
        EXPECT_EQ(viRngUniformBits32(0, s, int(n), w.data()), 0);
        return w;
    }
    std::vector<char> save() {
        std::vector<char> b(size_t(vslGetStreamSize(s)));
        EXPECT_EQ(vslSaveStreamM(s, b.data()), 0);
        return b;
    }
};

// The tabled members, in order.
std::vector<uint32_t> tabled_members() {
    std::vector<uint32_t> m;
    for (uint32_t n = 0; n < vsl::kMt2203Members && int(m.size()) < vsl::mt2203_tabled_count(); ++n)
        if (vsl::mt2203_tabled(n)) m.push_back(n);
    return m;
}

} // namespace

TEST(Mt2203, MemberFiveMatchesThePythonModelInAnyChunking) {
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/mt2203_5_1234.txt");
    std::vector<uint32_t> ref;
    for (uint64_t x; in >> x;) ref.push_back(uint32_t(x));
    ASSERT_EQ(ref.size(), 1000u);
    for (int chunk : {1, 68, 69, 70, 1000}) {
        Stream st(VSL_BRNG_MT2203 + 5, 1234);
        std::vector<uint32_t> got;
        while (got.size() < ref.size()) {
            const auto w = st.words(std::min<int64_t>(chunk, int64_t(ref.size() - got.size())));
            got.insert(got.end(), w.begin(), w.end());
        }
        EXPECT_EQ(got, ref) << "chunk " << chunk;
    }
}

TEST(Mt2203, TableHoldsWhatTheSearchFinds) {
    const auto members = tabled_members();
    ASSERT_FALSE(members.empty());
    for (uint32_t m : {members.front(), members.back()}) {
        TwisterParams p{};
        ASSERT_TRUE(vsl::twister_search(vsl::kMt2203Shape, m, &p));
        const TwisterParams t = *vsl::mt2203_tabled(m);
        EXPECT_EQ(p.a, t.a) << m;
        EXPECT_EQ(p.mask_b, t.mask_b) << m;
        EXPECT_EQ(p.mask_c, t.mask_c) << m;
        EXPECT_TRUE(vsl::twister_primitive(vsl::kMt2203Shape, t.a)) << m;
    }
    // The member number sits in the twist vector, so all of them differ.
    std::set<uint32_t> vectors;
    for (uint32_t m : members) vectors.insert(vsl::mt2203_tabled(m)->a);
    EXPECT_EQ(vectors.size(), members.size());
}

TEST(Mt2203, CodesCoverMembersZeroTo6023) {
    // The last member is searched on first use when the table lacks it.
    for (int n : {0, 6023}) {
        Stream st(VSL_BRNG_MT2203 + n, 7);
        ASSERT_EQ(st.status, 0) << n;
        EXPECT_EQ(vslGetStreamBrng(st.s), VSL_BRNG_MT2203 + n);
        EXPECT_EQ(vslGetStreamSize(st.s), 16 + 69 * 4 + 4);
    }
    Stream past(VSL_BRNG_MT2203 + 6024, 7);
    EXPECT_EQ(past.status, VSL_RNG_ERROR_INVALID_BRNG_INDEX);
    EXPECT_EQ(past.s, nullptr);
    // A searched member gives the numbers of the tabled form of the search.
    const TwisterParams p = vsl::mt2203_params(6023);
    EXPECT_TRUE(vsl::twister_primitive(vsl::kMt2203Shape, p.a));
    EXPECT_EQ(p.a >> 16, 0x8000u | 6023u);
}

TEST(Mt2203, MembersGiveDifferentUncorrelatedStreams) {
    auto members = tabled_members();
    if (members.size() > 20) members.resize(20);
    ASSERT_GE(members.size(), 2u);
    constexpr int kN = 100000;
    std::vector<std::vector<uint32_t>> w;
    for (uint32_t m : members) w.push_back(Stream(VSL_BRNG_MT2203 + int(m), 2024).words(kN));
    for (size_t i = 0; i < w.size(); ++i) {
        for (size_t j = i + 1; j < w.size(); ++j) {
            int equal = 0;
            for (int k = 0; k < kN; ++k) equal += w[i][size_t(k)] == w[j][size_t(k)];
            EXPECT_LE(equal, 1) << members[i] << " " << members[j];
        }
    }
    // Pearson correlation of neighbouring members' uniforms: about
    // 1/sqrt(n) = 0.003 for independent streams.
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
        for (int k = 0; k < kN; ++k) {
            const double x = w[i][size_t(k)] * 0x1p-32, y = w[i + 1][size_t(k)] * 0x1p-32;
            sx += x, sy += y, sxy += x * y, sxx += x * x, syy += y * y;
        }
        const double r =
            (sxy - sx * sy / kN) / std::sqrt((sxx - sx * sx / kN) * (syy - sy * sy / kN));
        EXPECT_LT(std::fabs(r), 0.015) << members[i];
    }
}

TEST(Mt2203, EveryOutputBitFollowsTheFullDegreeRecurrence) {
    // An output bit whose minimal polynomial is the primitive polynomial of
    // degree 2203 repeats only after 2^2203 - 1 words, whatever the seed.
    const auto members = tabled_members();
    for (uint32_t m : {members.front(), members.back()}) {
        for (uint32_t seed : {0u, 1u, 4294967295u}) {
            const auto w = Stream(VSL_BRNG_MT2203 + int(m), seed).words(2 * 2203);
            for (int bit : {0, 17, 31}) {
                std::vector<uint8_t> bits(w.size());
                for (size_t k = 0; k < w.size(); ++k) bits[k] = uint8_t((w[k] >> bit) & 1u);
                EXPECT_EQ(vsl::minimal_polynomial(bits).degree, 2203)
                    << m << " " << seed << " " << bit;
            }
        }
    }
}

TEST(Mt2203, SaveLoadAndTheRefusedSkipAhead) {
    Stream st(VSL_BRNG_MT2203 + 3, 99);
    st.words(100);
    const auto saved = st.save();
    // No skip-ahead: the status says so and the stream is untouched.
    EXPECT_EQ(vslSkipAheadStream(st.s, 10), VSL_RNG_ERROR_SKIPAHEAD_UNSUPPORTED);
    EXPECT_EQ(vslSkipAheadStream(st.s, -1), VSL_RNG_ERROR_BAD_N);
    EXPECT_EQ(st.save(), saved);
    VSLStreamStatePtr p = nullptr;
    ASSERT_EQ(vslLoadStreamM(&p, saved.data(), int64_t(saved.size())), 0);
    Stream loaded(p);
    EXPECT_EQ(loaded.words(1000), st.words(1000));

    // Forged vectors: another member in the header than in the code, a
    // member past the family, a position past the ring, all live bits zero,
    // one byte short.
    auto refused = [](std::vector<char> b, int64_t length) {
        VSLStreamStatePtr q = nullptr;
        const int s = vslLoadStreamM(&q, b.data(), length);
        if (q) vslDeleteStream(&q);
        return s == VSL_RNG_ERROR_BAD_MEM_FORMAT;
    };
    auto put = [](std::vector<char>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto b = saved;
    put(b, 12, 4);
    EXPECT_TRUE(refused(b, int64_t(b.size())));
    b = saved;
    put(b, 8, uint32_t(VSL_BRNG_MT2203 + 6024));
    put(b, 12, 6024);
    EXPECT_TRUE(refused(b, int64_t(b.size())));
    b = saved;
    put(b, 16 + 69 * 4, 69);
    EXPECT_TRUE(refused(b, int64_t(b.size())));
    b = saved;
    std::memset(&b[16], 0, 69 * 4);
    put(b, 16, 0x1Fu); // dead bits of the oldest word only
    put(b, 16 + 69 * 4, 0);
    EXPECT_TRUE(refused(b, int64_t(b.size())));
    EXPECT_TRUE(refused(saved, int64_t(saved.size()) - 1));
}

TEST(TwisterEquidistribution, ReproducesMt19937sDimensions) {
    const TwisterShape mt = {624, 397, 31, 11, 7, 15, 18};
    const TwisterParams p = {0x9908B0DFu, 0x9D2C5680u, 0xEFC60000u};
    // MT19937 is 623-distributed to 32 bits and reaches the bound p / v for
    // one and two bits.
    EXPECT_EQ(vsl::twister_equidistribution(mt, p, 1), 19937);
    EXPECT_EQ(vsl::twister_equidistribution(mt, p, 2), 9968);
    EXPECT_EQ(vsl::twister_equidistribution(mt, p, 32), 623);
}

namespace {

using Bits128 = unsigned __int128;

// k(v) of a twister of at most 127 state bits by rank computations: the
// largest k for which the top v bits of k outputs are a map of full rank
// v k from the state.
int rank_equidistribution(const TwisterShape& s, const TwisterParams& par, int v) {
    const int p = s.degree();
    const uint32_t upper = ~0u << s.r, lower = ~upper;
    auto outputs = [&](int bit, int k) {
        std::vector<uint32_t> w(size_t(s.n), 0);
        // Live bit `bit`: the upper bits of word 0, then the other words.
        if (bit < 32 - s.r)
            w[0] = 1u << (s.r + bit);
        else
            w[size_t(1 + (bit - (32 - s.r)) / 32)] = 1u << ((bit - (32 - s.r)) % 32);
        std::vector<uint32_t> out;
        for (int i = 0; i < k; ++i) {
            const size_t n = size_t(s.n);
            const uint32_t y = (w[size_t(i) % n] & upper) | (w[size_t(i + 1) % n] & lower);
            uint32_t x = w[size_t(i + s.m) % n] ^ (y >> 1) ^ ((y & 1u) ? par.a : 0u);
            w[size_t(i) % n] = x;
            x ^= x >> s.u;
            x ^= (x << s.s) & par.mask_b;
            x ^= (x << s.t) & par.mask_c;
            x ^= x >> s.l;
            out.push_back(x);
        }
        return out;
    };
    int best = 0;
    for (int k = 1; k * v <= p; ++k) {
        // Row r (output i, bit j from the top) over the p state bits.
        std::vector<Bits128> rows(size_t(k * v), 0);
        for (int b = 0; b < p; ++b) {
            const auto out = outputs(b, k);
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < v; ++j)
                    if ((out[size_t(i)] >> (31 - j)) & 1u)
                        rows[size_t(i * v + j)] |= Bits128{1} << b;
        }
        int rank = 0;
        for (int col = 0; col < p && rank < int(rows.size()); ++col) {
            const auto bit = Bits128{1} << col;
            size_t piv = size_t(rank);
            while (piv < rows.size() && !(rows[piv] & bit)) ++piv;
            if (piv == rows.size()) continue;
            std::swap(rows[piv], rows[size_t(rank)]);
            for (size_t r = 0; r < rows.size(); ++r)
                if (r != size_t(rank) && (rows[r] & bit)) rows[r] ^= rows[size_t(rank)];
            ++rank;
        }
        if (rank < k * v) break;
        best = k;
    }
    return best;
}

} // namespace

TEST(TwisterEquidistribution, AgreesWithRanksOnSmallTwisters) {
    // Degrees 89 and 127: 2^89 - 1 and 2^127 - 1 are prime.
    const TwisterShape shapes[] = {{3, 1, 7, 12, 7, 15, 18}, {4, 2, 1, 12, 7, 15, 18}};
    for (const TwisterShape& s : shapes) {
        TwisterParams found{};
        ASSERT_TRUE(vsl::twister_search(s, 3, &found)) << s.degree();
        EXPECT_TRUE(vsl::twister_primitive(s, found.a));
        // Without the top bit of a the top bits recur on their own.
        EXPECT_FALSE(vsl::twister_primitive(s, found.a & 0x7FFFFFFFu));
        const TwisterParams untempered = {found.a, 0, 0};
        for (const TwisterParams& par : {found, untempered})
            for (int v = 1; v <= 32; ++v)
                EXPECT_EQ(vsl::twister_equidistribution(s, par, v),
                          rank_equidistribution(s, par, v))
                    << s.degree() << " " << par.mask_b << " v " << v;
    }
}
