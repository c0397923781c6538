// Constant initialisers read into a work buffer with their shape.
#include "compiler_fixture.h"
#include "compiler/sgctrans_const.h"
#include "compiler/sgctrans_init.h"

namespace {

// Runs the numeric and string initialiser parsers on short texts and checks the resulting shape,
// the stored data and the first posted message. numbers() and strings() load the declared shape
// into rows_ and cols_ and pass pointers to both, so after the call the same fields hold the shape
// the parser settled on. Both helpers clear the record, the captured messages and the statement
// error count first, so errors().at(0) belongs to the latest call. ShapeReaders calls the two
// dimension readers directly on local buffers.
class InitialiserTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        cp_.ws = &ws_;
    }
    // Parses a numeric list with a declared shape; the result and the shape.
    int numbers(const char* text, int64_t rows, int64_t cols) {
        // The parser moves a char pointer through its input, so it gets a writable copy; text_
        // keeps at most 255 characters.
        std::snprintf(text_, sizeof(text_), "%s", text);
        char* cur = text_;
        rows_ = rows;
        cols_ = cols;
        rec_ = GlobalSymbolRecord{};
        captured_messages().clear();
        cp_.stmt_errors = 0; // one statement per call
        // The 50 splits the 100 doubles of work_ into two halves: real parts from work_[0],
        // imaginary parts from work_[50].
        return parse_numeric_constant(&cp_, &cur, work_, &rec_, 50, &rows_, &cols_, 0, 0);
    }
    int strings(const char* text, int64_t rows, int64_t cols) {
        std::snprintf(text_, sizeof(text_), "%s", text);
        char* cur = text_;
        rows_ = rows;
        cols_ = cols;
        rec_ = GlobalSymbolRecord{};
        captured_messages().clear();
        cp_.stmt_errors = 0; // one statement per call
        return parse_string_array_constant(&cp_, &cur, &rec_, bytes_, sizeof(bytes_), &rows_,
                                           &cols_, 0, 0);
    }
    char text_[256];
    double work_[100];
    char bytes_[400];
    int64_t rows_, cols_;
    GlobalSymbolRecord rec_;
};

TEST_F(InitialiserTest, NumericLists) {
    // A single value fills the whole declared shape, here six fives for 2 by 3, whereas three
    // values for six places are refused.
    ASSERT_EQ(numbers("5", 2, 3), 1);
    EXPECT_EQ(rows_, 2);
    EXPECT_EQ(cols_, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(work_[i], 5);
    EXPECT_EQ(numbers("1 2 3", 2, 3), 0);
    EXPECT_EQ(errors().at(0), "109 Not enough data items");
    // With 0 by 0 no shape is declared, and a list without braces becomes a column.
    ASSERT_EQ(numbers("1, 2 3", 0, 0), 1);
    EXPECT_EQ(rows_, 3);
    EXPECT_EQ(cols_, 1);
    ASSERT_EQ(numbers("1 2i", 0, 0), 1);
    EXPECT_EQ(rec_.value.type, uint32_t(MAT | tw::COMPLEX));
    // Two complex elements count as four numbers, since real and imaginary parts are counted
    // separately.
    EXPECT_EQ(rec_.value.count, 4u);
    EXPECT_EQ(work_[50 + 1], 2);
    // Inside braces a comma ends a row and a blank separates columns, so the last row here has two
    // items against three.
    EXPECT_EQ(numbers("{1 2 3, 4 5 6, 7 8}", 0, 0), 0);
    EXPECT_EQ(numbers("{1 2 3, 4 5 6}", 3, 3), 0);
    EXPECT_EQ(errors().at(0), "47 Rows don't match");
    EXPECT_EQ(numbers("{1 2, 4 5}", 2, 3), 0);
    EXPECT_EQ(errors().at(0), "46 Columns don't match");
    ASSERT_EQ(numbers("{}", 0, 0), 1);
    EXPECT_EQ(rec_.value.type, uint32_t(MAT | tw::EMPTY));
    // Sixty items exceed the 50 places given to the parser.
    std::string many = "{";
    for (int i = 0; i < 60; ++i) many += "1 ";
    EXPECT_EQ(numbers((many + "}").c_str(), 0, 0), 0);
    EXPECT_EQ(errors().at(0),
              "565 Initializer too large, increase maxdeclet in config (.cfg) file");
}

TEST_F(InitialiserTest, StringLists) {
    ASSERT_EQ(strings("\"Ab\"", 0, 0), 1);
    EXPECT_EQ(rec_.kind, STRING);
    // The length of a string includes its closing zero: two letters give 3.
    EXPECT_EQ(rec_.value.cols, 3);
    EXPECT_STREQ(bytes_, "Ab");
    ASSERT_EQ(strings("\"x\" yz", 0, 0), 1);
    EXPECT_EQ(rec_.kind, STRARRAY);
    EXPECT_EQ(rows_, 2);
    EXPECT_EQ(cols_, 1);
    // The characters of this two-element array start at byte 32. "x" and its zero take two bytes,
    // which puts the second string at 34; being unquoted, it was turned to upper case.
    EXPECT_STREQ(bytes_ + 32, "x");
    EXPECT_STREQ(bytes_ + 34, "YZ");
    ASSERT_EQ(strings("{a b, c d}", 0, 0), 1);
    EXPECT_EQ(rows_, 2);
    EXPECT_EQ(cols_, 2);
    EXPECT_EQ(strings("\"open", 0, 0), 0);
    EXPECT_EQ(errors().at(0), "97 String not closed");
    EXPECT_EQ(strings("a b", 2, 2), 0);
    EXPECT_EQ(errors().at(0), "109 Not enough data items");
}

TEST_F(InitialiserTest, ShapeReaders) {
    struct Case {
        const char* text;
        int result;
        int64_t rows, cols;
    } cases[] = {
        {"[4]", 1, 4, 1}, {"[2,3]", 1, 2, 3}, {"x", 1, 0, 0}, {"[2,3", 0, 0, 0}, {"[,3]", 0, 0, 0}};
    for (const Case& c : cases) {
        char text[16];
        std::snprintf(text, sizeof(text), "%s", c.text);
        char* cur = text;
        // Starting from -1 shows that the reader itself writes 0 by 0 when no bracket follows, as
        // for "x".
        int64_t r = -1, k = -1;
        EXPECT_EQ(read_matrix_dims(&cur, &r, &k), c.result) << c.text;
        if (c.result) {
            EXPECT_EQ(r, c.rows) << c.text;
            EXPECT_EQ(k, c.cols) << c.text;
        }
    }
    char dims[] = "[2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]x";
    char* cur = dims;
    double* array = nullptr;
    ASSERT_EQ(read_array_dims(&cur, &array), 11);
    EXPECT_EQ(array[10], 12);
    EXPECT_EQ(*cur, 'x');
    // The reader allocates the dimension array and the caller releases it.
    std::free(array);
    char bad[] = "[2, ]";
    cur = bad;
    EXPECT_EQ(read_array_dims(&cur, &array), -1);
}

} // namespace
