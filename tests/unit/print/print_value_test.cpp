// The exact text of scalars, matrices and N-dimensional arrays under the
// default format and the format options.
#include <cmath>

#include "ndarray.h"
#include "print_fixture.h"

namespace {

// As wide as the default field. Tests cut off as many blanks as their text has letters: substr(2)
// leaves 14 blanks for "NA".
const std::string B16(16, ' ');

// The format word with the given changes to the default matrix format.
uint32_t matrix_word(uint32_t style, int width, int precision, uint32_t separator = 1,
                     uint32_t row_header = 1, uint32_t flags = pf::ON) {
    // Reorders the arguments so that the ones tests change most come first. Separator 0 is none, 1
    // a blank, 2 a comma and 3 a tab. Passing flags replaces the default pf::ON instead of adding
    // to it.
    return pf_make(style, separator, row_header, width, precision, flags);
}

struct ScalarCase {
    const char* what;
    double x;
    uint32_t format;
    const char* text;
};

TEST_F(PrintTest, ScalarsUnderEachStyle) {
    const uint32_t def = DEFAULT_MATRIX_FORMAT;
    // The default precision counts significant digits, so 0.1 shows as 0.10000000 and 123456789
    // needs an exponent. In the "e" case 1234.5 lies exactly halfway between two results and goes
    // to the even digit, 1.234e+03. Left-justified numbers keep a blank for the sign: " 1.50" and
    // three blanks fill width 8. Style 0 reads the double's bytes from the lowest up and stops at
    // the first zero byte, which gives "abcdc".
    const ScalarCase cases[] = {
        {"default one", 1.0, def, "       1.0000000 "},
        {"default negative", -2.5, def, "      -2.5000000 "},
        {"default large", 123456789.0, def, "   1.2345679e+08 "},
        {"default very large", 1e300, def, "  1.0000000e+300 "},
        {"default very small", 1.5e-300, def, "  1.5000000e-300 "},
        {"default tenth", 0.1, def, "      0.10000000 "},
        {"negative zero prints as zero", -0.0, def, "       0.0000000 "},
        {"g", 1.0, matrix_word(1, 10, 4), "         1 "},
        {"e", 1234.5, matrix_word(3, 12, 3), "   1.234e+03 "},
        {"f", 3.14159, matrix_word(4, 8, 2), "    3.14 "},
        {"G", 1e-10, matrix_word(5, 8, 3), "   1E-10 "},
        {"#G", 2.0, matrix_word(6, 8, 3), "    2.00 "},
        {"E", 0.5, matrix_word(7, 10, 2), "  5.00E-01 "},
        {"left", 1.5, matrix_word(4, 8, 2, 1, 1, pf::LEFT), " 1.50    "},
        {"plus", 1.5, matrix_word(4, 8, 2, 1, 1, pf::PLUS), "   +1.50 "},
        {"zero fill", 1.5, matrix_word(4, 8, 2, 1, 1, pf::ZERO_OR_WHOLE), "00001.50 "},
        {"comma", 1.5, matrix_word(4, 6, 1, 2), "   1.5,"},
        {"tab", 1.5, matrix_word(4, 6, 1, 3), "   1.5\t"},
        {"no separator", 1.5, matrix_word(4, 6, 1, 0), "   1.5"},
        {"style 0 shows the bytes", from_bits(0x0000006364636261ull), matrix_word(0, 8, 8),
         "   abcdc "},
        {"always puts a header first", 1.0, matrix_word(4, 4, 1, 1, 1, pf::ALWAYS), "\n 1.0 "},
        {"always and after puts it last", 1.0, matrix_word(4, 4, 1, 1, 3, pf::ALWAYS | pf::AFTER),
         " 1.0 \nRow 1\n"},
        {"after alone puts none", 1.0, matrix_word(4, 4, 1, 1, 1, pf::AFTER), " 1.0 "},
    };
    for (const ScalarCase& c : cases) {
        ws_->matrix_format = c.format;
        EXPECT_EQ(print({scalar(c.x)}), c.text) << c.what;
    }
}

TEST_F(PrintTest, SpecialDoublesAndMissingValues) {
    // The sign of the class follows the sign bit, except for missing values, which are -1 either
    // way. A NaN with a payload in its low bits alone is not missing and keeps its own text.
    const struct {
        uint64_t bits;
        int cls;
        const char* text;
    } cases[] = {
        {0x7FF8000000000000ull, -1, "."}, // the quiet NaN counts as missing
        {MISSING_DEFAULT_BITS, -1, "."},
        {0xFFFF000000000000ull, -1, "."},   // missing whatever the sign
        {0x7FF0000000000001ull, 5, "+NAN"}, // mantissa bits 48-51 clear
        {0xFFF0000000000001ull, -5, "-NAN"},
        {0x7FF0000000000000ull, 7, "+INF"},
        {0xFFF0000000000000ull, -7, "-INF"},
        {0x0000000000000001ull, 9, "+DEN"},
        {0x8000000000000001ull, -9, "-DEN"},
    };
    for (const auto& c : cases) {
        const double x = from_bits(c.bits);
        EXPECT_EQ(classify_double(x), c.cls) << std::hex << c.bits;
        // Special texts are right-justified in the default field like numbers: "+INF" gets 16 - 4
        // = 12 blanks and then the separator.
        EXPECT_EQ(print({scalar(x)}), std::string(16 - strlen(c.text), ' ') + c.text + " ")
            << std::hex << c.bits;
    }
    // Both zeros share class 0, and ordinary numbers are 2 or -2, so a negative class alone does
    // not mean a special value.
    EXPECT_EQ(classify_double(0.0), 0);
    EXPECT_EQ(classify_double(-0.0), 0);
    EXPECT_EQ(classify_double(1.0), 2);
    EXPECT_EQ(classify_double(-1.0), -2);

    strcpy(ws_->missing_value_text, "NA");
    // Uses another missing pattern than the table above, and it takes the workspace's text as
    // well.
    EXPECT_EQ(print({scalar(from_bits(MISSING_DOT_BITS))}), B16.substr(2) + "NA ");
}

TEST_F(PrintTest, SignedZerosSetting) {
    ws_->matrix_format = matrix_word(4, 8, 2);
    // The setting concerns negative numbers that round to zero: -0.0001 at two decimals keeps its
    // sign with 1 and loses it with 0. A true negative zero prints without a sign even with 1, and
    // -0.01 keeps its sign because a nonzero digit remains.
    const struct {
        double x;
        int signed_zeros;
        const char* text;
    } cases[] = {
        {-0.0001, 1, "   -0.00 "}, {-0.0001, 0, "    0.00 "},
        {-0.001, 0, "    0.00 "}, // rounds to zero digits as well
        {-0.01, 0, "   -0.01 "},   {-0.0, 1, "    0.00 "},
    };
    for (const auto& c : cases) {
        ws_->signed_zeros = c.signed_zeros;
        EXPECT_EQ(print({scalar(c.x)}), c.text) << c.x << " signed_zeros " << c.signed_zeros;
    }
    ws_->signed_zeros = 0;
    ws_->matrix_format = matrix_word(3, 10, 2);
    // The quotient is far below the smallest double and underflows to negative zero, so this
    // covers the exponent style, whose own digits must not count as part of the number.
    EXPECT_EQ(print({scalar(-1e-300 / 1e300)}), "  0.00e+00 ");

    char text[32];
    // The sign is replaced, not removed, so the text keeps its length and columns stay aligned.
    // Any nonzero digit before the exponent keeps the sign, as in "-0.001". The '+' replacement
    // serves the sign between the parts of a complex number.
    const struct {
        const char* in;
        char replacement;
        const char* out;
    } fixes[] = {
        {"-0.000", ' ', " 0.000"},       {"-0.000e+00", ' ', " 0.000e+00"},
        {"-0.001", ' ', "-0.001"},       {" - 0.00i ", '+', " + 0.00i "},
        {" - 1.00i ", '+', " - 1.00i "}, {"0.00", ' ', "0.00"},
    };
    for (const auto& f : fixes) {
        // The function edits its argument in place, so the literal is first copied to a writable
        // buffer.
        strcpy(text, f.in);
        clear_negative_zero_sign(text, f.replacement);
        EXPECT_STREQ(text, f.out) << f.in;
    }
}

TEST_F(PrintTest, MatricesRowByRow) {
    // With several rows, each one begins with a newline and none follows the last; the single row
    // below has no newline at all.
    EXPECT_EQ(print({matrix(2, 2, {1, 2, 3, 4})}),
              "\n       1.0000000        2.0000000 \n       3.0000000        4.0000000 ");
    EXPECT_EQ(print({matrix(1, 3, {1, 2, 3})}),
              "       1.0000000        2.0000000        3.0000000 ");
    // No rows means no output, not even a newline.
    EXPECT_EQ(print({matrix(0, 3, {})}), "");

    // Row header 0 writes nothing between rows, 1 a newline, 2 two newlines, and 3 a line with the
    // row number. AFTER moves the header behind its row, so the text then ends with a newline.
    const struct {
        uint32_t row_header;
        uint32_t flags;
        const char* text;
    } headers[] = {
        {0, 0, " 1.0  2.0 "},
        {2, 0, "\n\n 1.0 \n\n 2.0 "},
        {3, 0, "\nRow 1\n 1.0 \nRow 2\n 2.0 "},
        {3, pf::AFTER, " 1.0 \nRow 1\n 2.0 \nRow 2\n"},
    };
    for (const auto& h : headers) {
        ws_->matrix_format = matrix_word(4, 4, 1, 1, h.row_header, h.flags);
        EXPECT_EQ(print({matrix(2, 1, {1, 2})}), h.text) << h.row_header;
    }
    // A single row gets its header only with ALWAYS. AFTER says where a header goes, not whether
    // there is one, so on its own it changes nothing for one row.
    ws_->matrix_format = matrix_word(4, 4, 1, 1, 3, pf::ALWAYS);
    EXPECT_EQ(print({matrix(1, 2, {1, 2})}), "\nRow 1\n 1.0  2.0 ");
    ws_->matrix_format = matrix_word(4, 4, 1, 1, 3, pf::AFTER);
    EXPECT_EQ(print({matrix(1, 2, {1, 2})}), " 1.0  2.0 ");
}

TEST_F(PrintTest, EmptyAndMissingElements) {
    ValueDescriptor empty{};
    ASSERT_EQ(value_set_empty(&empty), 0);
    // The empty value still fills a field: 14 blanks and "{}" make the default 16.
    EXPECT_EQ(print({empty}), B16.substr(2) + "{} ");
    EXPECT_EQ(print({matrix(1, 2, {from_bits(MISSING_DEFAULT_BITS), 2})}),
              B16.substr(1) + ".        2.0000000 ");
}

TEST_F(PrintTest, ComplexElements) {
    // 1+2i, 3-4i, 5+0i: imaginary parts follow the real parts.
    EXPECT_EQ(print({matrix(1, 3, {1, 3, 5, 2, -4, 0}, true)}),
              "       1.0000000 +        2.0000000i "
              "       3.0000000 -        4.0000000i "
              "       5.0000000" +
                  std::string(21, ' '));
    // An infinite imaginary part shows two signs: the joining plus, and the one that belongs to
    // the text "+INF".
    EXPECT_EQ(print({matrix(1, 1, {1, from_bits(0x7FF0000000000000ull)}, true)}),
              "       1.0000000 +             +INFi ");
    // A missing imaginary part is shown with the missing text and the unit; it is not blanked as a
    // zero part is.
    EXPECT_EQ(print({matrix(1, 1, {1, from_bits(MISSING_DEFAULT_BITS)}, true)}),
              "       1.0000000 +                .i ");

    strcpy(ws_->imaginary_unit, "j");
    ws_->matrix_format = matrix_word(4, 6, 2, 0);
    ws_->signed_zeros = 0;
    // The elements are -0.001-0.001i and 1-0.001i. With signed zeros off, a real part that rounds
    // to zero gets a blank for its minus, and an imaginary part gets a plus.
    EXPECT_EQ(print({matrix(1, 2, {-0.001, 1, -0.001, -0.001}, true)}),
              "  0.00 +   0.00j  1.00 +   0.00j");
    ws_->signed_zeros = 1;
    // With the setting on, both parts keep the minus sign although their digits are all zero.
    EXPECT_EQ(print({matrix(1, 1, {-0.001, -0.001}, true)}), " -0.00 -   0.00j");
    // The zero imaginary field without a separator is width + 4 blanks.
    EXPECT_EQ(print({matrix(1, 1, {1, 0}, true)}), "  1.00" + std::string(10, ' '));
}

TEST_F(PrintTest, CharacterMatrices) {
    ws_->matrix_format = matrix_word(0, 6, 0);
    const double ab = from_bits(0x0000000000006261ull);
    // Eight characters, cut to the precision (the larger of width and precision).
    const double long_text = from_bits(0x6867666564636261ull);
    // Width 6 with precision 0 allows max(6, 0) = 6 characters, so the eight letters are cut to
    // "abcdef". A missing element shows its text in a field of the same width.
    EXPECT_EQ(print({matrix(1, 3, {ab, long_text, from_bits(MISSING_DEFAULT_BITS)})}),
              "    ab abcdef      . ");
    ws_->matrix_format = matrix_word(0, 6, 0, 1, 1, pf::LEFT);
    EXPECT_EQ(print({matrix(1, 1, {ab})}), "ab     ");
    // Complex characters join the two parts; a missing imaginary part drops.
    ws_->matrix_format = matrix_word(0, 4, 16, 0);
    // The real parts are ab and ab, the imaginary parts ab and missing. The first element joins to
    // "abab" and fills the width of 4; the second keeps "ab" and is padded with two blanks.
    EXPECT_EQ(print({matrix(1, 2, {ab, ab, ab, from_bits(MISSING_DEFAULT_BITS)}, true)}),
              "abab  ab");
}

TEST_F(PrintTest, ArraysPlaneByPlane) {
    ValueDescriptor a{};
    // The orders run from the slowest dimension to the fastest: three planes of two rows and two
    // columns.
    const double orders[] = {3, 2, 2};
    ASSERT_EQ(array_value_alloc(&a, 3, orders, 0), 0);
    for (int i = 0; i < 12; ++i) array_elements(&a)[i] = i + 1;
    ws_->matrix_format = matrix_word(4, 3, 0);
    std::string expected;
    for (int p = 0; p < 3; ++p) {
        expected += "\n\nPlane [" + std::to_string(p + 1) + ",.,.] \n";
        for (int r = 0; r < 2; ++r) {
            expected += "\n";
            for (int c = 0; c < 2; ++c) {
                // Mirrors the storage order, with 4 elements to a plane and 2 to a row. Plane 2,
                // row 1, column 0 counted from 0 gives 8 + 2 + 0 + 1 = 11.
                const std::string n = std::to_string(p * 4 + r * 2 + c + 1);
                // The largest number is 12, so its text never exceeds the width of 3 and the
                // subtraction cannot wrap around.
                expected += std::string(3 - n.size(), ' ') + n + " ";
            }
        }
    }
    EXPECT_EQ(print({a}), expected);

    ValueDescriptor b{};
    const double orders4[] = {2, 2, 1, 1};
    ASSERT_EQ(array_value_alloc(&b, 4, orders4, 0), 0);
    for (int i = 0; i < 4; ++i) array_elements(&b)[i] = i;
    // With four dimensions the two leading indices select the plane, the second running faster. A
    // plane of one row still starts it on a new line, unlike a one-row matrix.
    EXPECT_EQ(print({b}), "\n\nPlane [1,1,.,.] \n  0 \n\nPlane [1,2,.,.] \n  1 "
                          "\n\nPlane [2,1,.,.] \n  2 \n\nPlane [2,2,.,.] \n  3 ");

    ValueDescriptor line{};
    const double order1[] = {3};
    ASSERT_EQ(array_value_alloc(&line, 1, order1, 0), 0);
    for (int i = 0; i < 3; ++i) array_elements(&line)[i] = i;
    // One dimension prints as a single row, without a plane header or a leading newline.
    EXPECT_EQ(print({line}), "  0   1   2 ");

    ValueDescriptor none{};
    // A zero order leaves no planes to walk, so not even a plane header is written.
    const double zero_planes[] = {0, 2, 2};
    ASSERT_EQ(array_value_alloc(&none, 3, zero_planes, 0), 0);
    EXPECT_EQ(print({none}), "");
}

TEST_F(PrintTest, SeveralValuesAndTheOverride) {
    ws_->matrix_format = matrix_word(4, 4, 1);
    // Values of one item are separated by a newline.
    EXPECT_EQ(print({scalar(1), scalar(2)}), " 1.0 \n 2.0 ");
    // An override changes the statement's copy only.
    // The width and precision stay the workspace's: the override carries none.
    const uint32_t value = matrix_word(3, 9, 2, 2);
    // The value word carries width 9 and precision 2, but the mask selects style and separator
    // alone. One decimal therefore comes from the workspace, and the seven characters overflow its
    // width of 4 without being cut.
    EXPECT_EQ(print({scalar(1)}, pfmask::MATRIX | pfmask::STYLE | pfmask::SEPARATOR, value),
              "1.0e+00,");
    EXPECT_EQ(ws_->matrix_format, matrix_word(4, 4, 1));
    // The result looks unchanged because the blank kept for the sign and "1.0" already fill all
    // four columns.
    EXPECT_EQ(print({scalar(1)}, pfmask::MATRIX | pfmask::LEFT, pf::LEFT), " 1.0 ");
    // Overrides of the string targets leave numbers alone.
    EXPECT_EQ(print({scalar(1)}, pfmask::STRING | pfmask::STYLE, 3), " 1.0 ");
}

TEST_F(PrintTest, DataframesShowNamesLabelsAndDates) {
    // The tables have to exist before a metadata record can be created in the workspace.
    ASSERT_EQ(metadata_tables_create(ws_), 0);
    metainfoRecord* m = metainfo_create(ws_, 2);
    ASSERT_NE(m, nullptr);
    columnMetadata* name_col = metadata_named_column(ws_, m, 0, "name");
    ASSERT_NE(name_col, nullptr);
    name_col->type = COLUMN_CATEGORY;
    ASSERT_EQ(label_table_create(name_col, 4), 0);
    // The key is the number stored in the cell: a cell holding 1 in this category column prints as
    // "alpha".
    tbbIntStrHashInsert(column_labels(name_col), 1, strdup("alpha"));
    ASSERT_NE(metadata_named_column(ws_, m, 1, "a_long_column_name"), nullptr);

    ValueDescriptor df = matrix(1, 2, {1, 2.5});
    // Describes the same block again as a dataframe and ties it to the column names through the
    // record's key.
    value_set_dataframe(&df, static_cast<double*>(df.data), 1, 2, m->key);
    df.type |= tw::BORROWED; // the fixture keeps the data
    ws_->matrix_format = matrix_word(4, 8, 2);
    // Header line, then the single row, which still gets its header.
    EXPECT_EQ(print({df}), "\n    name a_long_c \n   alpha     2.50 ");

    // Missing cells of a labelled column show the missing text.
    ValueDescriptor df2 = matrix(1, 2, {from_bits(MISSING_DEFAULT_BITS), 1});
    value_set_dataframe(&df2, static_cast<double*>(df2.data), 1, 2, m->key);
    df2.type |= tw::BORROWED;
    EXPECT_EQ(print({df2}), "\n    name a_long_c \n       .     1.00 ");
    // The borrowed mark keeps the printer from freeing these blocks, so they are freed by hand
    // once the last print has read them.
    free(df.data);
    free(df2.data);
    // Has to run inside the test, because TearDown frees both the metadata tables and the
    // workspace.
    metainfo_destroy(m);
}

} // namespace
