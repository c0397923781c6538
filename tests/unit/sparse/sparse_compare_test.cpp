// The ascending comparator of doubles that the sparse transformation
// intrinsics hand to the standard sort: NaN compares equal to everything.
#include <cmath>

#include <gtest/gtest.h>

#include "sparse/sparse_intrinsics.h"

TEST(SparseCompare, OrdersNumbersAndTreatsNaNAsEqual) {
    const double one = 1.0, two = 2.0, nan = NAN, minus_zero = -0.0, zero = 0.0;
    EXPECT_EQ(sp_compare_doubles(&two, &one), 1);
    EXPECT_EQ(sp_compare_doubles(&one, &two), -1);
    EXPECT_EQ(sp_compare_doubles(&one, &one), 0);
    EXPECT_EQ(sp_compare_doubles(&minus_zero, &zero), 0);
    EXPECT_EQ(sp_compare_doubles(&nan, &one), 0);
    EXPECT_EQ(sp_compare_doubles(&one, &nan), 0);
}
