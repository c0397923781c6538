// The CSV loader's table of distinct texts: one code per text whatever its
// length, across the table's growth and the sort into byte order.
#include <cstdint>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../procedures/csv/csv_coder.h"

namespace {

// Texts that differ in one byte only, at the start, in the middle or at the
// end, of every length from 0 to 40 (the short compares load 4 or 8 bytes
// from each end), and two of 70,000 bytes that differ in their last byte
// (too long for a slot to hold its place).
std::vector<std::string> near_texts() {
    std::vector<std::string> out;
    for (size_t n = 0; n <= 40; ++n) {
        const std::string base(n, 'a');
        out.push_back(base);
        for (size_t at : {size_t(0), n / 2, n ? n - 1 : 0}) {
            if (at >= n) continue;
            std::string t = base;
            t[at] = 'b';
            out.push_back(t);
        }
    }
    out.push_back(std::string(70000, 'x'));
    out.push_back(std::string(69999, 'x') + "y");
    return out;
}

TEST(CsvCoder, OneCodePerTextOfAnyLength) {
    std::vector<std::string> texts = near_texts();
    // Unique texts only, so that the codes count them.
    std::map<std::string, int> seen;
    std::vector<std::string> distinct;
    for (const auto& t : texts)
        if (seen.emplace(t, 0).second) distinct.push_back(t);
    csv::Coder coder;
    std::map<std::string, uint32_t> codes;
    for (int round = 0; round < 2; ++round) {
        for (const auto& t : distinct) {
            uint32_t c = 0;
            ASSERT_TRUE(coder.code(t, &c));
            auto [it, fresh] = codes.emplace(t, c);
            EXPECT_EQ(it->second, c) << "length " << t.size();
            EXPECT_EQ(fresh, round == 0);
        }
    }
    EXPECT_EQ(coder.size(), distinct.size());
    // After the sort every text finds its rank, the labels in byte order.
    const std::vector<uint32_t> rank = coder.sort_labels();
    for (const auto& t : distinct) {
        uint32_t c = 0;
        ASSERT_TRUE(coder.code(t, &c));
        EXPECT_EQ(c, rank[codes[t]]);
        EXPECT_EQ(coder.label(c), t);
    }
    for (size_t i = 1; i < coder.size(); ++i) EXPECT_LT(coder.label(i - 1), coder.label(i));
    EXPECT_EQ(coder.size(), distinct.size());
}

// Every text of 0 to 8 bytes over the bytes 'a', 'b', NUL and 0xFF (a short
// text is held in its slot as its packed bytes and its length, so any two
// of one length must differ there, and a text and the same text with a NUL
// after it must too), then again after the sort into byte order: one code
// each, the same code on each asking, the hot loop's lookup agreeing.
TEST(CsvCoder, EveryShortTextOverFourBytes) {
    const char alphabet[] = {'a', 'b', '\0', '\xFF'};
    std::vector<std::string> texts = {""};
    for (size_t n = 1; n <= 8; ++n) {
        const size_t count = size_t(1) << (2 * n);
        for (size_t k = 0; k < count; ++k) {
            std::string t(n, 'a');
            for (size_t i = 0; i < n; ++i) t[i] = alphabet[(k >> (2 * i)) & 3];
            texts.push_back(t);
        }
    }
    csv::Coder coder;
    std::map<std::string, uint32_t> codes;
    for (const auto& t : texts) {
        uint32_t c = UINT32_MAX;
        ASSERT_TRUE(coder.code(t, &c));
        ASSERT_TRUE(codes.emplace(t, c).second);
        EXPECT_EQ(c, codes.size() - 1) << "a new text takes the next code";
    }
    ASSERT_EQ(coder.size(), texts.size());
    for (const auto& t : texts) {
        uint32_t c = UINT32_MAX, f = UINT32_MAX;
        ASSERT_TRUE(coder.code(t, &c));
        EXPECT_EQ(c, codes[t]);
        if (coder.find_short(t.data(), t.size(), &f)) {
            EXPECT_EQ(f, c);
        } else {
            EXPECT_TRUE(t.empty()) << "a known short text is found";
        }
        EXPECT_EQ(coder.label(c), t);
    }
    const std::vector<uint32_t> rank = coder.sort_labels();
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(coder.label(i), sorted[i]) << i;
    for (const auto& t : texts) {
        uint32_t c = UINT32_MAX;
        ASSERT_TRUE(coder.code(t, &c));
        EXPECT_EQ(c, rank[codes[t]]);
    }
    EXPECT_EQ(coder.size(), texts.size());
}

// Seeded rounds of texts drawn with repeats from a pool of names of 1 to 20
// bytes that share their heads and tails (the kinds a name column holds),
// coded against a map that gives each new text the next code: the codes, the
// table's growth past each doubling, and a text asked for again after the
// sort and after more texts came in.
TEST(CsvCoder, DrawnNamesAgainstAMap) {
    std::mt19937_64 rng(20270104);
    for (int round = 0; round < 6; ++round) {
        const size_t pool_size = size_t(10) << (2 * round); // 10 to 10,240
        std::vector<std::string> pool;
        for (size_t i = 0; i < pool_size; ++i) {
            const int shape = int(rng() % 4);
            const std::string number = std::to_string(rng() % (pool_size * 3));
            pool.push_back(shape == 0   ? "w" + number
                           : shape == 1 ? "Last" + number + "x"
                           : shape == 2 ? number
                                        : "City " + number + std::string(rng() % 8, 'z'));
        }
        csv::Coder coder;
        std::map<std::string, uint32_t> want;
        for (int half = 0; half < 2; ++half) {
            for (size_t k = 0; k < pool_size * 4; ++k) {
                const std::string& t = pool[rng() % pool.size()];
                uint32_t c = UINT32_MAX;
                ASSERT_TRUE(coder.code(t, &c));
                const auto [it, fresh] = want.emplace(t, uint32_t(want.size()));
                ASSERT_EQ(c, it->second) << t << " in round " << round;
                uint32_t f = UINT32_MAX;
                if (!fresh && coder.find_short(t.data(), t.size(), &f)) {
                    ASSERT_EQ(f, c) << t;
                }
            }
            ASSERT_EQ(coder.size(), want.size());
            if (half == 1) break;
            // After the sort the codes are the texts' ranks.
            coder.sort_labels();
            uint32_t rank = 0;
            for (auto& [t, c] : want) {
                c = rank++;
                uint32_t got = UINT32_MAX;
                ASSERT_TRUE(coder.code(t, &got));
                ASSERT_EQ(got, c) << t;
            }
        }
    }
}

} // namespace
