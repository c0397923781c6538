// The broadcast steps of the three- and four-argument element functions: a
// column, a row and a scalar walk one rows x cols loop; columns and scalars
// alone run as one flat loop row; shapes that do not fit are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "broadcast.h"

namespace {

// The element index each argument's cursor reads for every result element.
std::vector<std::vector<int64_t>> walk(int n, const int64_t* rows, const int64_t* cols,
                                       int64_t loop_rows, int64_t loop_cols) {
    int64_t adjust[4], step[4];
    const int rc =
        n == 3 ? conform_elementwise3(nullptr, rows, cols, adjust, step, &loop_rows, &loop_cols)
               : conform_elementwise4(nullptr, rows, cols, adjust, step, &loop_rows, &loop_cols);
    EXPECT_EQ(rc, 0);
    std::vector<std::vector<int64_t>> seen(n);
    int64_t at[4] = {0, 0, 0, 0};
    for (int64_t i = 0; i < loop_rows; ++i) {
        for (int64_t j = 0; j < loop_cols; ++j)
            for (int k = 0; k < n; ++k) {
                seen[k].push_back(at[k]);
                at[k] += step[k];
            }
        for (int k = 0; k < n; ++k) at[k] += adjust[k];
    }
    return seen;
}

TEST(ConformElementwise3, ColumnRowAndScalar) {
    const int64_t rows[3] = {3, 1, 1}, cols[3] = {1, 4, 1};
    const auto seen = walk(3, rows, cols, 3, 4);
    ASSERT_EQ(seen[0].size(), 12u);
    for (int64_t e = 0; e < 12; ++e) {
        EXPECT_EQ(seen[0][e], e / 4); // row i of the column
        EXPECT_EQ(seen[1][e], e % 4); // column j of the row
        EXPECT_EQ(seen[2][e], 0);
    }
}

TEST(ConformElementwise3, ColumnsRunAsOneFlatRow) {
    const int64_t rows[3] = {5, 1, 5}, cols[3] = {1, 1, 1};
    const auto seen = walk(3, rows, cols, 5, 1);
    ASSERT_EQ(seen[0].size(), 5u);
    for (int64_t e = 0; e < 5; ++e) {
        EXPECT_EQ(seen[0][e], e);
        EXPECT_EQ(seen[1][e], 0);
        EXPECT_EQ(seen[2][e], e);
    }
}

TEST(ConformElementwise4, MatricesBesideVectors) {
    const int64_t rows[4] = {2, 2, 1, 1}, cols[4] = {3, 1, 3, 1};
    const auto seen = walk(4, rows, cols, 2, 3);
    const std::vector<int64_t> matrix{0, 1, 2, 3, 4, 5}, column{0, 0, 0, 1, 1, 1},
        row{0, 1, 2, 0, 1, 2}, single(6, 0);
    EXPECT_EQ(seen[0], matrix);
    EXPECT_EQ(seen[1], column);
    EXPECT_EQ(seen[2], row);
    EXPECT_EQ(seen[3], single);
}

TEST(ConformElementwise, RefusesShapesThatDoNotFit) {
    int64_t adjust[4], step[4];
    const int64_t rows3[3] = {2, 3, 1}, cols3[3] = {3, 2, 1};
    int64_t lr = 3, lc = 3;
    EXPECT_EQ(conform_elementwise3(nullptr, rows3, cols3, adjust, step, &lr, &lc), 1);
    const int64_t rows4[4] = {2, 1, 2, 1}, cols4[4] = {3, 1, 2, 1};
    lr = 2;
    lc = 3;
    EXPECT_EQ(conform_elementwise4(nullptr, rows4, cols4, adjust, step, &lr, &lc), 1);
}

} // namespace
