// The single-date reader that the dataframe code calls: its counts of
// pattern characters used, missing dates, the refused pattern and its
// warning counter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "date_text.h"
#include "engine_global.h"
#include "opcodes.h"
#include "workspace.h"

namespace {

bool is_missing_date(double x) {
    const double m = missing_value_base();
    return std::memcmp(&x, &m, sizeof x) == 0;
}

TEST(DateText, SingleDatesWithWarnings) {
    WorkspaceInfo ws{};
    std::strcpy(ws.missing_value_text, ".");
    double out[3] = {0, 0, 0};
    int warnings = 0;
    EXPECT_EQ(parse_date_with_warnings(&ws, "2024-01-15", "", out, 0, &warnings, STRCTOPOSIX),
              -117);
    EXPECT_EQ(parse_date_with_warnings(&ws, "2024-01-15", nullptr, out, 0, &warnings, STRCTOPOSIX),
              -117);
    EXPECT_EQ(out[0], 0); // nothing written
    EXPECT_EQ(parse_date_with_warnings(&ws, "2024-01-15", "%Y-%m-%d %H:%M:%S.%L", out, 1, &warnings,
                                       STRCTOPOSIX),
              9);
    EXPECT_EQ(out[1], 1705276800);
    EXPECT_EQ(parse_date_with_warnings(&ws, ".", "%Y", out, 2, &warnings, STRCTOPOSIX), 0);
    EXPECT_TRUE(is_missing_date(out[2]));
    EXPECT_EQ(parse_date_with_warnings(&ws, "", "%Y", out, 2, &warnings, STRCTOPOSIX), 0);
    EXPECT_EQ(warnings, 0);
    // Unmatched texts and texts with a remainder count their warnings up to five.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(parse_date_with_warnings(&ws, k % 2 ? "x" : "2024 rest", "%Y", out, 0, &warnings,
                                           STRCTOPOSIX),
                  k % 2 ? 0 : 2);
    EXPECT_EQ(warnings, 5);
    // Without a counter nothing is counted; the date is still missing.
    out[0] = 0;
    EXPECT_EQ(parse_date_with_warnings(&ws, "x", "%Y", out, 0, nullptr, STRCTOPOSIX), 0);
    EXPECT_TRUE(is_missing_date(out[0]));
}

} // namespace
