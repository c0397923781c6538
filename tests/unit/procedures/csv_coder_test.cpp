// The CSV loader's table of distinct texts: one code per text whatever its
// length, across the table's growth and the sort into byte order.
#include <cstdint>
#include <map>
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

} // namespace
