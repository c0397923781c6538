// The texts of dataframe cells through their column metadata (category
// labels, date formats, numbers), and the date-time breakdown and formats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "datetime.h"
#include "df_metadata.h"

namespace {

class CellText : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        // Columns: category with labels, date with the default format, date
        // with its own format, number.
        m = metainfo_create(&ws, 4);
        for (int i = 0; i < 4; ++i) metadata_default_column_name(&ws, m, i);
        columnMetadata* cat = column_lookup(&ws, m->ids[0]);
        cat->type = COLUMN_CATEGORY;
        label_table_create(cat, 4);
        tbbIntStrHashInsert(column_labels(cat), 0, strdup("low"));
        tbbIntStrHashInsert(column_labels(cat), 1, strdup("high"));
        column_set_date_format(column_lookup(&ws, m->ids[1]), nullptr);
        column_set_date_format(column_lookup(&ws, m->ids[2]), "%d/%m/%Y %H:%M:%S.%L q%q");

        // Two rows: (1, 2024-03-15 13:45:30.250, 0, 3.5), (7, NaN, -86400, 9).
        static const double cells[] = {1, 1710510330.25, 1710510330.25, 3.5, 7, NAN, -86400, 9};
        df.type = MAT | tw::DATAFRAME;
        df.rows = 2;
        df.cols = 4;
        df.count = 8;
        df.data = malloc(sizeof cells);
        memcpy(df.data, cells, sizeof cells);
        df.inl.d = m->key;
    }
    void TearDown() override {
        value_drop_metadata(&ws, &df);
        free(df.data);
        metadata_tables_free(&ws);
    }

    std::string text(int64_t r, int64_t c) {
        const char* t = dataframe_element_text(&ws, &df, r, c, buf, sizeof buf);
        return t ? t : "<null>";
    }

    WorkspaceInfo ws{};
    metainfoRecord* m = nullptr;
    ValueDescriptor df{};
    char buf[64];
};

TEST_F(CellText, ElementsThroughTheirColumns) {
    struct {
        int64_t r, c;
        const char* expected;
    } cases[] = {
        {0, 0, "high"},
        {1, 0, "7"}, // a key without a label shows its number
        {0, 1, "2024-03-15"},
        {1, 1, "<null>"}, // a NaN date has no text
        {0, 2, "15/03/2024 13:45:30.250 q1"},
        {1, 2, "31/12/1969 00:00:00.000 q4"},
        {0, 3, "<null>"}, // number columns print their doubles
        // A column beyond the value reads column 0, a row beyond it row 0.
        {1, 9, "7"},
        {5, 1, "2024-03-15"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.r, c.c), c.expected) << c.r << "," << c.c;
}

TEST_F(CellText, WithoutABufferOrMetadata) {
    const columnMetadata* cat = column_lookup(&ws, m->ids[0]);
    const columnMetadata* date = column_lookup(&ws, m->ids[1]);
    EXPECT_STREQ(column_value_text(cat, 0.9, nullptr, 0), "low");
    EXPECT_EQ(column_value_text(cat, 5, nullptr, 0), nullptr);
    EXPECT_EQ(column_value_text(cat, INFINITY, buf, sizeof buf), nullptr);
    EXPECT_EQ(column_value_text(cat, 1e12, buf, sizeof buf), nullptr);
    EXPECT_STREQ(date_cell_text(date, nullptr, 0, "dflt", 0), "dflt");
    EXPECT_STREQ(date_cell_text(date, buf, sizeof buf, "dflt", NAN), "dflt");
    // A buffer too small for the date gives the default.
    char small[5];
    EXPECT_STREQ(date_cell_text(date, small, sizeof small, "dflt", 0), "dflt");
    // A category column without labels has no texts.
    columnMetadata bare{};
    bare.type = COLUMN_CATEGORY;
    EXPECT_EQ(column_element_text(&bare, &df, 0, 0, buf, sizeof buf, nullptr), nullptr);
    // A value whose key names no record, and a plain matrix.
    ValueDescriptor other = df;
    other.inl.d = 4242;
    EXPECT_EQ(dataframe_element_text(&ws, &other, 0, 0, buf, sizeof buf), nullptr);
    other.type = MAT;
    other.inl.d = m->key;
    EXPECT_EQ(dataframe_element_text(&ws, &other, 0, 0, buf, sizeof buf), nullptr);
}

TEST(DateTime, BrokenDownTimeAndFormats) {
    DateTimeFields f;
    ASSERT_EQ(posix_to_tm(&f, -1.5, 0), 0);
    EXPECT_EQ(f.year, 69);
    EXPECT_EQ(f.second, 58);
    EXPECT_EQ(f.milliseconds, 500);
    ASSERT_EQ(posix_to_tm(&f, 0.9996, 0), 0);
    EXPECT_EQ(f.second, 1);
    EXPECT_EQ(f.milliseconds, 0);
    ASSERT_EQ(posix_to_tm(&f, 0, 5.5), 0);
    EXPECT_EQ(f.hour, 5);
    EXPECT_EQ(f.minute, 30);
    EXPECT_NE(posix_to_tm(&f, NAN, 0), 0);
    EXPECT_NE(posix_to_tm(&f, std::numeric_limits<double>::infinity(), 0), 0);
    EXPECT_NE(posix_to_tm(&f, 1e300, 0), 0);

    char out[32];
    posix_to_tm(&f, 86400 * 365, 0);
    EXPECT_EQ(format_date_time(out, sizeof out, default_date_format(), &f), 10u);
    EXPECT_STREQ(out, "1971-01-01");
    EXPECT_EQ(format_date_time(out, sizeof out, "%%L", &f), 2u);
    EXPECT_STREQ(out, "%L");
    EXPECT_EQ(format_date_time(out, sizeof out, "", &f), 0u);
    EXPECT_EQ(format_date_time(out, 4, "%Y", &f), 0u);
    EXPECT_EQ(format_date_time(nullptr, 4, "%Y", &f), 0u);
}

} // namespace
