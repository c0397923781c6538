// The random streams of the numeric-library layer: generator outputs against
// std::mt19937 and the Python models in models/, the saved form and its
// refusals, and skip-ahead against drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "mkl_vsl.h"

using namespace mkl;

namespace {

// Owns one stream handle and deletes it on scope exit. A copy would hold the same handle and both
// destructors would delete it, so the tests keep each Stream as a named local.
struct Stream {
    VSLStreamStatePtr s = nullptr;
    // EXPECT rather than ASSERT here and in the methods below: a fatal assertion returns with no
    // value, which neither a constructor nor a function with a result can do.
    Stream(int brng, uint32_t seed) { EXPECT_EQ(vslNewStream(&s, brng, seed), 0); }
    explicit Stream(VSLStreamStatePtr p) : s(p) {}
    ~Stream() {
        // A refused creation or load leaves the handle null, and deleting a null handle is itself
        // an error.
        if (s) vslDeleteStream(&s);
    }
    // Drawing moves the stream on, so some tests call this only for that and drop the result. The
    // count is narrowed to int and must fit one.
    std::vector<uint32_t> words(int64_t n) {
        std::vector<uint32_t> w(static_cast<size_t>(n));
        EXPECT_EQ(viRngUniformBits32(0, s, int(n), w.data()), 0);
        return w;
    }
    // Saving leaves the stream where it is; the tests rely on this when they save and then go on
    // drawing.
    std::vector<char> save() {
        std::vector<char> b(size_t(vslGetStreamSize(s)));
        EXPECT_EQ(vslSaveStreamM(s, b.data()), 0);
        return b;
    }
};

// Reads whitespace-separated decimal numbers up to the first thing that is not one. A file that
// cannot be opened gives an empty vector, reported by the count check; callers loop to the
// returned size, so they do not read past it.
std::vector<uint64_t> read_reference(const std::string& name, size_t count = 1000) {
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/" + name);
    std::vector<uint64_t> v;
    for (uint64_t x; in >> x;) v.push_back(x);
    EXPECT_EQ(v.size(), count) << name;
    return v;
}

// The generators that the save, load and skip tests run over. VSL_BRNG_WH + 272 is the last member
// of its family: 273 is refused further down.
constexpr int kSkippers[] = {VSL_BRNG_MT19937, VSL_BRNG_SFMT19937, VSL_BRNG_MRG32K3A,
                             VSL_BRNG_WH + 1, VSL_BRNG_WH + 272};

} // namespace

// 5489 is the seed of a default-constructed std::mt19937, for which the C++ standard fixes the
// 10000th output.
TEST(VslStream, Mt19937TenThousandthWordIsTheStandardsValue) {
    Stream st(VSL_BRNG_MT19937, 5489);
    EXPECT_EQ(st.words(10000)[9999], 4123659995u);
}

TEST(VslStream, Mt19937MatchesStdMt19937InAnyChunking) {
    for (uint32_t seed : {0u, 1u, 42u, 4294967295u}) {
        std::mt19937 oracle(seed);
        Stream st(VSL_BRNG_MT19937, seed);
        // One stream runs through all the chunks, so their ends add up: 1, 624, 1248, 1873, 4873,
        // 4880. The second ends exactly on the 624-word ring, the third takes one whole ring and
        // the fourth runs one word into the next.
        for (int chunk : {1, 623, 624, 625, 3000, 7}) {
            for (uint32_t w : st.words(chunk)) ASSERT_EQ(w, oracle()) << seed << " " << chunk;
        }
    }
}

TEST(VslStream, SfmtAndMrgMatchTheirModels) {
    for (uint32_t seed : {1234u, 12345u}) {
        Stream sfmt(VSL_BRNG_SFMT19937, seed);
        auto ref = read_reference("sfmt19937_" + std::to_string(seed) + ".txt");
        // The split after 3 words falls inside a 128-bit word of four lanes, so the second draw
        // must begin with the lane left over.
        auto a = sfmt.words(3);
        auto b = sfmt.words(997);
        a.insert(a.end(), b.begin(), b.end());
        for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(a[i], ref[i]) << seed << " " << i;
        Stream mrg(VSL_BRNG_MRG32K3A, seed);
        ref = read_reference("mrg32k3a_" + std::to_string(seed) + ".txt");
        std::vector<double> u(1000);
        // The reference holds integers, and the comparison below is exact: each double must equal
        // the quotient to the last bit.
        ASSERT_EQ(vdRngUniform(VSL_RNG_METHOD_UNIFORM_STD_ACCURATE, mrg.s, 1000, u.data(), 0, 1),
                  0);
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_EQ(u[i], double(ref[i]) / 4294967088.0) << seed << " " << i;
    }
}

// Eight rings of SFMT19937 words drawn in runs that start and end at every
// kind of place: inside a 128-bit word (the lanes left over of the last),
// at a word boundary off the ring's start, on the ring's start, and runs
// longer than the ring that begin off its start, as a draw after a small
// draw does.
TEST(VslStream, SfmtMatchesItsModelInAnyChunking) {
    const auto ref = read_reference("sfmt19937_4357.txt", 5000);
    const std::vector<std::vector<int>> chunkings = {
        {5000}, {1}, {3, 4997}, {4, 2496, 2500}, {623, 625, 2}, {7, 13, 600, 1250},
        {2, 2, 624, 1, 3, 1248, 5}, {621, 6, 617, 3000, 9}};
    for (const auto& chunks : chunkings) {
        Stream st(VSL_BRNG_SFMT19937, 4357);
        std::vector<uint32_t> got;
        // A list that adds up to less than 5000 is repeated, and the last run is clipped to what
        // is left. {623, 625, 2} makes 1250 and goes round four times; {7, 13, 600, 1250} reaches
        // 4360 in its third round and then takes 640 instead of 1250.
        for (size_t c = 0; got.size() < ref.size(); ++c) {
            const int64_t take = std::min<int64_t>(chunks[c % chunks.size()],
                                                   int64_t(ref.size() - got.size()));
            const auto w = st.words(take);
            got.insert(got.end(), w.begin(), w.end());
        }
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_EQ(got[i], ref[i]) << "chunks from " << chunks[0] << ", word " << i;
    }
}

TEST(VslStream, MrgFromLEcuyersReferenceState) {
    // A saved MRG32k3a stream with 12345 in all six words.
    Stream base(VSL_BRNG_MRG32K3A, 1);
    // The saved bytes supply a valid 16-byte header for this generator. Only the 24 bytes after it
    // are replaced, so the seed given to base has no effect on the numbers compared.
    auto bytes = base.save();
    for (int i = 0; i < 6; ++i) {
        const uint32_t v = 12345;
        std::memcpy(bytes.data() + 16 + 4 * i, &v, 4);
    }
    VSLStreamStatePtr p = nullptr;
    ASSERT_EQ(vslLoadStreamM(&p, bytes.data(), int64_t(bytes.size())), 0);
    Stream st(p);
    const auto ref = read_reference("mrg32k3a_state12345.txt");
    const auto w = st.words(1000);
    for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(w[i], ref[i]) << i;
}

TEST(VslStream, SaveLoadContinuesAndReproducesTheBytes) {
    for (int brng : kSkippers) {
        Stream st(brng, 77);
        // 1001 is a multiple of neither 624 nor 4, so the position saved lies inside a ring and
        // inside a 128-bit word.
        st.words(1001);
        const auto bytes = st.save();
        EXPECT_EQ(bytes.size() % 8, 0u);
        VSLStreamStatePtr p = nullptr;
        ASSERT_EQ(vslLoadStreamM(&p, bytes.data(), int64_t(bytes.size())), 0);
        Stream loaded(p);
        // This has to come before the draws on the next line, which move both streams on.
        EXPECT_EQ(loaded.save(), bytes) << brng;
        EXPECT_EQ(loaded.words(2000), st.words(2000)) << brng;
        // The bytes may depend only on generator, seed and number of words drawn; stray memory in
        // the saved form would show here.
        Stream again(brng, 77);
        again.words(1001);
        EXPECT_EQ(again.save(), bytes) << brng;
    }
}

TEST(VslStream, LoadRefusesForgedOrShortVectors) {
    for (int brng : kSkippers) {
        Stream st(brng, 5);
        const auto good = st.save();
        VSLStreamStatePtr p = nullptr;
        // The length is passed apart from the buffer, so a short length can be claimed over
        // complete bytes. Every refusal must also leave p null.
        auto refused = [&](std::vector<char> b, int64_t len) {
            const int status = vslLoadStreamM(&p, b.data(), len);
            EXPECT_EQ(p, nullptr);
            return status != 0;
        };
        EXPECT_TRUE(refused(good, int64_t(good.size()) - 1)) << brng;
        // One byte less than the 16 that come before the state.
        EXPECT_TRUE(refused(good, 15)) << brng;
        // Flips one bit in each of the four 4-byte words ahead of the state.
        for (int field : {0, 4, 8, 12}) {
            auto b = good;
            b[size_t(field)] ^= 1;
            EXPECT_TRUE(refused(b, int64_t(b.size()))) << brng << " field " << field;
        }
        // The header stays good and only the state is cleared. These recurrences are linear, so
        // from an all-zero state they would give zeros for ever.
        auto zero = good;
        std::memset(zero.data() + 16, 0, zero.size() - 16);
        EXPECT_TRUE(refused(zero, int64_t(zero.size()))) << brng;
        std::vector<char> junk(good.size(), 'x');
        EXPECT_TRUE(refused(junk, int64_t(junk.size()))) << brng;
    }
    // A position past the Mersenne twister's ring.
    Stream mt(VSL_BRNG_MT19937, 5);
    auto b = mt.save();
    const uint32_t past = 624;
    // The position follows the 624 state words, at byte 16 + 2496 = 2512. The ring's last index is
    // 623, so 624 is the first value past it.
    std::memcpy(b.data() + 16 + 624 * 4, &past, 4);
    VSLStreamStatePtr p = nullptr;
    EXPECT_NE(vslLoadStreamM(&p, b.data(), int64_t(b.size())), 0);
}

TEST(VslStream, SkipAheadEqualsDrawing) {
    for (int brng : kSkippers) {
        // Zero must succeed and change nothing. With the 3 words drawn first, the skips of 623 to
        // 625 end at words 626 to 628, just past the first ring.
        for (long long n : {0LL, 1LL, 623LL, 624LL, 625LL, 1000007LL}) {
            Stream drawn(brng, 2024), skipped(brng, 2024);
            drawn.words(3); // start off a block boundary as well
            skipped.words(3);
            drawn.words(n);
            ASSERT_EQ(vslSkipAheadStream(skipped.s, n), 0);
            // 700 words are more than one ring, so the comparison also covers the renewal of the
            // state after the skip.
            EXPECT_EQ(skipped.words(700), drawn.words(700)) << brng << " n " << n;
        }
    }
}

// 2^40 words are too many to draw, so the jump is checked against itself: in one step, in two
// halves, and as 5 words drawn plus the rest.
TEST(VslStream, LongJumpsAgreeAcrossSplits) {
    for (int brng : kSkippers) {
        Stream once(brng, 9), twice(brng, 9), uneven(brng, 9);
        ASSERT_EQ(vslSkipAheadStream(once.s, 1LL << 40), 0);
        ASSERT_EQ(vslSkipAheadStream(twice.s, 1LL << 39), 0);
        ASSERT_EQ(vslSkipAheadStream(twice.s, 1LL << 39), 0);
        uneven.words(5);
        ASSERT_EQ(vslSkipAheadStream(uneven.s, (1LL << 40) - 5), 0);
        const auto a = once.words(1000);
        EXPECT_EQ(a, twice.words(1000)) << brng;
        EXPECT_EQ(a, uneven.words(1000)) << brng;
        // Both have drawn 1000 words since their jumps, so the states must match byte for byte
        // too.
        EXPECT_EQ(once.save(), twice.save()) << brng;
    }
}

TEST(VslStream, RefusesNegativeSkipsAndUnknownCodes) {
    Stream st(VSL_BRNG_MT19937, 1);
    const auto before = st.save();
    EXPECT_NE(vslSkipAheadStream(st.s, -1), 0);
    // A refused skip must not have moved the stream.
    EXPECT_EQ(st.save(), before);
    VSLStreamStatePtr p = nullptr;
    EXPECT_NE(vslNewStream(&p, 0x123456, 1), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_NE(vslDeleteStream(&p), 0);
}

TEST(VslStream, UniformAndGaussianRanges) {
    for (int brng : kSkippers) {
        Stream st(brng, 3);
        std::vector<double> u(100000);
        ASSERT_EQ(vdRngUniform(VSL_RNG_METHOD_UNIFORM_STD_ACCURATE, st.s, int(u.size()), u.data(),
                               0.0, 1.0),
                  0);
        double sum = 0;
        for (double x : u) {
            ASSERT_GE(x, 0.0);
            ASSERT_LT(x, 1.0);
            sum += x;
        }
        // The mean of 100000 uniform numbers has a standard error of about 0.0009, so the bound is
        // some five of them.
        EXPECT_NEAR(sum / double(u.size()), 0.5, 0.005);
        ASSERT_EQ(
            vdRngGaussian(VSL_RNG_METHOD_GAUSSIAN_ICDF, st.s, int(u.size()), u.data(), 0.0, 1.0),
            0);
        double m = 0, v = 0;
        for (double x : u) {
            // The inverse normal distribution function goes to minus infinity at 0, a value that
            // the uniform range above includes.
            ASSERT_TRUE(std::isfinite(x));
            m += x;
            v += x * x;
        }
        m /= double(u.size());
        v = v / double(u.size()) - m * m;
        EXPECT_NEAR(m, 0.0, 0.02);
        EXPECT_NEAR(v, 1.0, 0.02);
    }
}

TEST(VslStream, WichmannHillFamilyMembers) {
    VSLStreamStatePtr p = nullptr;
    EXPECT_NE(vslNewStream(&p, VSL_BRNG_WH + 273, 1), 0);
    EXPECT_EQ(p, nullptr);
    // Members differ from each other; a member's state names the member.
    Stream a(VSL_BRNG_WH + 5, 1), b(VSL_BRNG_WH + 6, 1);
    EXPECT_NE(a.words(10), b.words(10));
    EXPECT_EQ(vslGetStreamBrng(a.s), VSL_BRNG_WH + 5);
    auto bytes = a.save();
    // The bytes were saved after a had drawn 10 words, so both streams go on from word 11.
    ASSERT_EQ(vslLoadStreamM(&p, bytes.data(), int64_t(bytes.size())), 0);
    Stream loaded(p);
    EXPECT_EQ(vslGetStreamBrng(loaded.s), VSL_BRNG_WH + 5);
    EXPECT_EQ(loaded.words(100), a.words(100));
}

TEST(VslStream, BoxMullerMethodsGiveStandardNormalMoments) {
    for (int method : {VSL_RNG_METHOD_GAUSSIAN_BOXMULLER, VSL_RNG_METHOD_GAUSSIAN_BOXMULLER2}) {
        Stream st(VSL_BRNG_MT19937, 17);
        // The count is odd, so a method that makes its numbers in pairs has to end on half a pair.
        std::vector<double> x(200001);
        ASSERT_EQ(vdRngGaussian(method, st.s, int(x.size()), x.data(), 2.0, 3.0), 0);
        double m = 0, v = 0;
        for (double e : x) m += e;
        m /= double(x.size());
        for (double e : x) v += (e - m) * (e - m);
        v /= double(x.size());
        // With deviation 3 the standard error of the mean is about 0.0067, and that of the
        // variance about 0.028.
        EXPECT_NEAR(m, 2.0, 0.03) << method;
        EXPECT_NEAR(v, 9.0, 0.1) << method;
    }
    Stream st(VSL_BRNG_MT19937, 17);
    double y;
    // A zero deviation and, below, an empty interval must be refused; y is never read.
    EXPECT_NE(vdRngGaussian(VSL_RNG_METHOD_GAUSSIAN_ICDF, st.s, 1, &y, 0.0, 0.0), 0);
    EXPECT_NE(vdRngUniform(VSL_RNG_METHOD_UNIFORM_STD, st.s, 1, &y, 1.0, 1.0), 0);
}
