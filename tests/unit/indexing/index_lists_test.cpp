// Subscript lists written with blanks, the lone "." and the reads of arrays
// that the language cannot yet build (complex arrays).
#include <limits>
#include <vector>

#include "indexing_fixture.h"

namespace {

// Adds a way to read back the index record that an IND operand carries, so a test can compare the
// whole layout and not just the values read through it.
class IndexLists : public IndexingTest {
  protected:
    // Copies the record out as a vector. Its first word is the total length in words, that word
    // included, so a record starting with 10 gives 10 numbers. The slot must already hold a
    // record: a scalar or reference there has no such length word to read.
    std::vector<int64_t> record(int slot) const {
        const int64_t* r = static_cast<const int64_t*>(stack[slot].data);
        return std::vector<int64_t>(r, r + r[0]);
    }
};

TEST_F(IndexLists, BlanksBuildOneListRoundingEachIndex) {
    // x[2 5 3, ...]: the list grows one entry at a time.
    stack[1] = scalar(2);
    // op_space takes the two topmost operands and leaves the list in the lower slot. The next
    // index therefore goes into slot 2 again and the top passed stays 2.
    stack[2] = scalar(5);
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 2), 1);
    stack[2] = scalar(2.5); // rounds half away from zero: 3
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 2), 1);
    EXPECT_EQ(type_code(&stack[1]), IND);
    // Word by word: 10 words in total, 1 block, a block of 8 words (10 less the two leading ones),
    // its kind, 3 entries, 3 positions, the largest index 5, then 2, 5 and 3 in the order written.
    EXPECT_EQ(record(1), (std::vector<int64_t>{10, 1, 8, ix::INDEX_LIST, 3, 3, 5, 2, 5, 3}));
    // The descriptor's count is the record length in words, equal to the record's first word, and
    // not the number of indices.
    EXPECT_EQ(stack[1].count, 10u);

    // A list continued by a range keeps growing after it: 1 3:4 6.
    const CodeWord other[1] = {ASSIGN};
    // The next opcode is ASSIGN and not "]", so op_colonop has to leave a record instead of
    // reading the variable at once.
    const CodeWord* pc = other;
    stack[3] = scalar(1);
    stack[4] = scalar(3);
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 4), 3);
    stack[4] = scalar(4);
    // The colon applies to the last entry of the list: slot 3 holds 1 3, and the 4 above it turns
    // that 3 into the range 3:4.
    ASSERT_EQ(op_colonop(&ws, stack, holder, &fb, &pc, 4), 3);
    stack[4] = scalar(6);
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 4), 3);
    // Three items (1, 3:4 and 6) cover four positions (1, 3, 4, 6), hence 3, 4 and the largest
    // index 6. A range takes four words: the mark, the start, the end one step past the last
    // index, and the step, so 3:4 is stored as 3, 5, 1.
    EXPECT_EQ(record(3), (std::vector<int64_t>{13, 1, 11, ix::INDEX_RANGES, 3, 4, 6, 1,
                                               ix::INDEX_RANGE_MARK, 3, 5, 1, 6}));
}

// Both operands are checked while the list is built: the first case has its bad entry in a, the
// others in b. Errors are kept positive in the table and come back negated.
TEST_F(IndexLists, ListEntriesThatAreNoIndices) {
    struct Case {
        const char* what;
        ValueDescriptor a, b;
        int error;
    } cases[] = {
        {"an entry rounding to 0", scalar(0.4), scalar(2), 58},
        {"a negative entry after the first", scalar(1), scalar(-1), 58},
        {"a missing value", scalar(1), scalar(std::numeric_limits<double>::quiet_NaN()), 58},
        {"a matrix entry", scalar(1), matrix(1, 2, {1, 2}), 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack[1] = c.a;
        stack[2] = c.b;
        EXPECT_EQ(op_space(&ws, stack, holder, &fb, 2), -c.error);
    }
    // One operand above the floor is too few.
    stack[1] = scalar(1);
    EXPECT_EQ(op_space(&ws, stack, holder, &fb, 1), -105);
}

TEST_F(IndexLists, DotIsTheWholeDimension) {
    const int64_t x = global("x", matrix(2, 2, {1, 2, 3, 4}));
    push_reference(1, MAT, x);
    // The dot takes no operand: it pushes a plain scalar 0, which the comma and "]" then treat
    // like a written 0, so x[., 2] reads as x[0, 2].
    ASSERT_EQ(op_dot(&ws, stack, holder, 1), 2);
    EXPECT_EQ(type_code(&stack[2]), SCALAR);
    EXPECT_EQ(stack[2].inl.d, 0);
    stack[3] = scalar(2);
    const CodeWord other[1] = {ASSIGN};
    const CodeWord* pc = other;
    ASSERT_EQ(op_commaop(&ws, stack, holder, &fb, &pc, 3), 2);
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 1);
    EXPECT_EQ(stack[1].rows, 2);
    EXPECT_EQ(stack[1].cols, 1);
    // Matrices are stored by rows, so column 2 of {1, 2; 3, 4} is 2 and 4.
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{2, 4}));
    // A full stack has no room for it.
    EXPECT_EQ(op_dot(&ws, stack, holder, STACK_SLOTS - 1), -31);
}

TEST_F(IndexLists, ComplexArrayReadsGiveRealPartsThenImaginaryParts) {
    // A 2x2x1 complex array: dimensions, then 4 real and 4 imaginary parts.
    ValueDescriptor a{};
    a.type = ARRAY | tw::COMPLEX;
    // For an array, rows holds the number of dimensions, and count covers the dimension words as
    // well: 3 + 4 + 4 = 11.
    a.rows = 3;
    a.count = 3 + 8;
    a.data = doubles({2, 2, 1, 1, 2, 3, 4, -1, -2, -3, -4});
    const int64_t g = global("a", a);
    push_reference(1, ARRAY, g);
    stack[2] = scalar(0);
    stack[3] = scalar(2);
    const CodeWord other[1] = {ASSIGN};
    const CodeWord* pc = other;
    ASSERT_EQ(op_commaop(&ws, stack, holder, &fb, &pc, 3), 2);
    ASSERT_EQ(op_rbrk(&ws, stack, holder, &fb, 2), 1);
    EXPECT_EQ(type_code(&stack[1]), ARRAY);
    EXPECT_TRUE(value_is_complex(&stack[1]));
    EXPECT_TRUE(value_owns_data(&stack[1]));
    // a[0, 2] takes both rows at column 2. The result starts with its own dimensions 2, 1, 1, then
    // the real parts 2 and 4, then the imaginary parts -2 and -4.
    EXPECT_EQ(values_of(&stack[1]), (std::vector<double>{2, 1, 1, 2, 4, -2, -4}));
}

} // namespace

// On a dataframe, texts among blank-separated indices name columns: each
// becomes its column number before it joins the list.
class ColumnNameLists : public IndexLists {
  protected:
    // Makes a one-row dataframe filled with 1.0. Each character of columns names one column, so
    // "abc" gives columns a, b and c, and longer names cannot be made this way.
    int64_t dataframe_global(const char* name, const std::string& columns) {
        const int64_t cols = static_cast<int64_t>(columns.size());
        metainfoRecord* m = metainfo_create(&ws, static_cast<uint64_t>(cols));
        for (int64_t k = 0; k < cols; ++k)
            metadata_named_column(&ws, m, static_cast<uint64_t>(k), columns.substr(k, 1).c_str());
        ValueDescriptor v{};
        // The value is tied to its names through the metadata key, so the metadata record has to
        // exist before this call.
        value_set_dataframe(&v, doubles(std::vector<double>(size_t(cols), 1.0)), 1, cols, m->key);
        metainfo_retain(&ws, m->key);
        return global(name, v);
    }
};

TEST_F(ColumnNameLists, NamesBecomeColumnNumbers) {
    const int64_t x = dataframe_global("x", "abc");
    // x[1, "c" "a" 2]: the row index and a comma lie between the reference
    // and the list.
    push_reference(1, MAT, x);
    stack[2] = scalar(1);
    stack[3] = string("c");
    stack[4] = string("a");
    // Both operands are names here, so both are looked up in the variable whose reference lies in
    // slot 1, below the row index: "c" becomes 3 and "a" becomes 1.
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 4), 3);
    stack[4] = scalar(2);
    ASSERT_EQ(op_space(&ws, stack, holder, &fb, 4), 3);
    // The entries are 3, 1, 2 and the largest is 3. Once converted, names leave no trace in the
    // record.
    EXPECT_EQ(record(3), (std::vector<int64_t>{10, 1, 8, ix::INDEX_LIST, 3, 3, 3, 3, 1, 2}));
}

TEST_F(ColumnNameLists, UnknownNamesAndPlainMatricesAreRefused) {
    const int64_t x = dataframe_global("x", "ab");
    push_reference(1, MAT, x);
    // "a" exists, so the failure can come from "z" alone.
    stack[2] = string("a");
    stack[3] = string("z");
    EXPECT_EQ(op_space(&ws, stack, holder, &fb, 3), -ERR_INVALID_NAME);
    // Captured messages pile up within a test, so the text is searched for and not compared as a
    // whole.
    EXPECT_NE(captured_errors().find("indexing error: column 'z' not found."), std::string::npos)
        << captured_errors();
    const int64_t m = global("m", matrix(1, 2, {1, 2}));
    push_reference(1, MAT, m);
    stack[2] = scalar(1);
    stack[3] = string("a");
    EXPECT_EQ(op_space(&ws, stack, holder, &fb, 3), -ERR_INVALID_ARGUMENT);
    EXPECT_NE(captured_errors().find(
                  "indexing error: attempting to access column 'a' - symbol isn't a dataframe."),
              std::string::npos)
        << captured_errors();
}
