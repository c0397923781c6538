// Strings, string arrays and sparse matrices as the printer shows them.
#include "print_fixture.h"
#include "../sparse/sparse_test_util.h"
#include "sparse_api.h"

namespace {

// Fixes the style at 2 and takes width and precision first, whereas pf_make wants separator and
// row header before them.
uint32_t text_word(int width, int precision, uint32_t flags, uint32_t separator = 1,
                   uint32_t row_header = 1) {
    return pf_make(2, separator, row_header, width, precision, flags);
}

TEST_F(PrintTest, StringsPrintRawUnlessFormattingIsOn) {
    EXPECT_EQ(print({string("hello")}), "hello");
    EXPECT_EQ(print({string("")}), "");
    const std::string long_text(2500, 'x');
    EXPECT_EQ(print({string(long_text.c_str())}), long_text);

    // With the bit on, the text is set in the default field: 11 blanks and 5 letters make 16, and
    // then comes the separator.
    ws_->string_format |= pf::ON;
    EXPECT_EQ(print({string("hello")}), "           hello ");
    // Precision 2 cuts the text to "he", width 4 pads it on the right, and separator 2 is the
    // comma.
    ws_->string_format = text_word(4, 2, pf::ON | pf::LEFT, 2);
    EXPECT_EQ(print({string("hello")}), "he  ,");
    // The override's on bit reaches strings.
    ws_->string_format = DEFAULT_STRING_FORMAT;
    // The mask names the target and the bits to replace, and the value word supplies their new
    // state.
    EXPECT_EQ(print({string("hi")}, pfmask::STRING | pfmask::ON, pf::ON), "              hi ");
}

TEST_F(PrintTest, StringArrayFields) {
    // The default word has its on bit clear, yet arrays are still set in fields; that bit matters
    // for single strings only.
    EXPECT_EQ(print({strings(2, 2, {"a", "bb", "ccc", "dddd"})}),
              "\n               a               bb \n             ccc             dddd ");
    // ZERO_OR_WHOLE makes the precision irrelevant for text: width 3 with precision 0 still prints
    // all six letters. Without it, width 5 and precision 3 give two blanks and "abc".
    const struct {
        uint32_t word;
        const char* text;
    } cases[] = {
        {text_word(5, 3, 0), "  abc "},                          // cut to the precision, padded
        {text_word(5, 3, pf::LEFT), "abc   "},                   // left-justified
        {text_word(3, 0, pf::ZERO_OR_WHOLE), "abcdef "},         // whole text, wider than the field
        {text_word(0, 0, 0), ""},                                // an empty field writes nothing
        {text_word(8, 8, pf::ZERO_OR_WHOLE, 3), "  abcdef\t"},   // tab separator
        {text_word(8, 8, pf::ZERO_OR_WHOLE, 0), "  abcdef"},     // no separator
        {text_word(2, 9, pf::ALWAYS, 1, 3), "\nRow 1\nabcdef "}, // header for one row
    };
    for (const auto& c : cases) {
        ws_->string_array_format = c.word;
        EXPECT_EQ(print({strings(1, 1, {"abcdef"})}), c.text) << std::hex << c.word;
    }
}

TEST_F(PrintTest, SparseMatricesListTheirNonZeros) {
    sparseMatrix* A = sp_begin_real(3, 3);
    ASSERT_NE(A, nullptr);
    // Entries go in with indices from 0 and are printed from 1, so row 0, column 1 appears as 1
    // and 2 after its value.
    ASSERT_EQ(sp_insert_entry_real(A, 0, 1, 5.0), 0);
    ASSERT_EQ(sp_insert_entry_real(A, 2, 0, -7.0), 0);
    ASSERT_EQ(sp_end_real(A), 0);
    EXPECT_EQ(print({sparse_slot(A)}),
              "\n       5.0000000        1        2 \n      -7.0000000        3        1 ");

    sparseMatrix* none = sp_begin_real(2, 2);
    ASSERT_EQ(sp_end_real(none), 0);
    // Unlike a dense matrix without rows, which prints nothing, an empty sparse one prints a
    // sentence.
    EXPECT_EQ(print({sparse_slot(none)}), "No non-zero values");

    sparseMatrix* one = sp_begin_complex(2, 2);
    ASSERT_EQ(sp_insert_entry_complex(one, 1, 1, 1.5, -2.0), 0);
    ASSERT_EQ(sp_end_complex(one), 0);
    // Width 6 and precision 2 make each index field 6 - 2 = 4 wide, so index 2 is three blanks and
    // a digit. Separator 2 puts a comma after each of the three parts.
    ws_->matrix_format = pf_make(4, 2, 3, 6, 2, pf::ON);
    // One non-zero: no header; index fields are width - precision wide.
    EXPECT_EQ(print({sparse_slot(one)}), "  1.50 -   2.00i,   2,   2,");
}

} // namespace
