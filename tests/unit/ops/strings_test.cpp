// The string operators' internals: the pair order of text elements, the
// character-element forms of "$+", the operand conversion of the string-array
// joins, dataframe labels, result blocks, and the remainder of "%".
#include <cmath>
#include <cstring>
#include <string>

#include "ops/str_text.h"
#include "df_metadata.h"
#include "errors.h"
#include "ops/operators.h"
#include "ops_fixture.h"

using namespace opt;

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

const unsigned char* u(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

std::string scalar_text(const ValueDescriptor& v) {
    char b[9] = {};
    memcpy(b, &v.inl, 8);
    return b;
}

std::string element_text(const ValueDescriptor& v, int64_t k) {
    char b[9] = {};
    memcpy(b, static_cast<const char*>(v.data) + 8 * k, 8);
    return b;
}

std::string string_array_text(const ValueDescriptor& v, int64_t k) {
    const auto* e = static_cast<const StringArrayEntry*>(v.data);
    const char* texts = static_cast<const char*>(v.data) + 16 * v.rows * v.cols;
    return std::string(texts + e[k].offset, e[k].size - 1);
}

// A rows x cols character matrix of the texts (each up to 8 bytes), row by row.
ValueDescriptor char_matrix(int64_t rows, int64_t cols, std::initializer_list<const char*> texts) {
    std::vector<double> w;
    for (const char* t : texts) w.push_back(chars(t));
    return matrix(rows, cols, w);
}

// An owned STRARRAY of the texts, row by row.
ValueDescriptor string_array(int64_t rows, int64_t cols, std::vector<const char*> texts) {
    ValueDescriptor v{};
    EXPECT_EQ(value_set_string_array(&v, rows, cols, texts.data()), 0);
    return v;
}

class StringOps : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        stack.assign(8, ValueDescriptor{});
        stack[0].count = 0;
    }
    void TearDown() override {
        for (size_t i = 1; i < stack.size(); ++i) {
            value_drop_metadata(&ws, &stack[i]);
            release(&stack[i]);
        }
        metadata_tables_free(&ws);
    }
    // Runs a two-operand handler on left and right; returns its result.
    int run(Handler h, ValueDescriptor left, ValueDescriptor right) {
        for (size_t i = 1; i < stack.size(); ++i) release(&stack[i]);
        stack[1] = left;
        stack[2] = right;
        return h(&ws, &ctx, stack.data(), nullptr, 2);
    }
    ValueDescriptor& result() { return stack[1]; }

    // A one-column dataframe whose column is a category column with the
    // labels given for the codes 0, 1, ...; cells holds the codes.
    ValueDescriptor category_frame(std::vector<double> cells, std::vector<const char*> labels) {
        metainfoRecord* m = metainfo_create(&ws, 1);
        metadata_default_column_name(&ws, m, 0);
        columnMetadata* c = column_lookup(&ws, m->ids[0]);
        c->type = COLUMN_CATEGORY;
        label_table_create(c, 4);
        for (size_t i = 0; i < labels.size(); ++i)
            tbbIntStrHashInsert(column_labels(c), int(i), strdup(labels[i]));
        ValueDescriptor v = matrix(int64_t(cells.size()), 1, cells);
        v.type |= tw::DATAFRAME;
        v.inl.d = m->key;
        return v;
    }

    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> stack;
    ExecContext ctx{};
};

} // namespace

TEST(StringOrder, CharacterElementsAgainstTexts) {
    const struct {
        const char* element; // up to 8 bytes, zero padded
        const char* text;
        int order;
    } cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        {"abcdefgh", "abcdefgh", 0},
        {"abcdefgh", "abcdefghi", -1},
        {"abcdefgi", "abcdefghi", 1},
        {"", "", 0},
        {"a", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " with " + c.text);
        const double e = chars(c.element);
        EXPECT_EQ(strops::compare_char_text(reinterpret_cast<const unsigned char*>(&e), u(c.text),
                                            strlen(c.text)),
                  c.order);
    }
    // Bytes compare unsigned: a high byte comes after every ASCII one.
    const double high = chars("\xe9");
    EXPECT_EQ(strops::compare_char_text(reinterpret_cast<const unsigned char*>(&high), u("z"), 1),
              1);
    // Texts compare with their terminators, so a zero byte inside one ranks
    // it before the same text without it, and a proper prefix comes first.
    EXPECT_EQ(strops::compare_texts(u("ab\0c"), 5, u("abc"), 4), -1);
    EXPECT_EQ(strops::compare_texts(u("ab"), 3, u("ab"), 3), 0);
    EXPECT_EQ(strops::compare_texts(u("ab"), 3, u("abc"), 4), -1);
}

TEST_F(StringOps, WholeRelationsOfTwoScalarsKeepTheSlotsTypeWord) {
    // 1 $< 2 compares the doubles' bytes, in memory order.
    ASSERT_EQ(run(op_strlt, scalar(1), scalar(2)), 1);
    EXPECT_EQ(result().type, tw::SCALAR_WORD);
    EXPECT_EQ(result().inl.d, 0.0);
    ASSERT_EQ(run(op_strne, scalar(chars("ab")), scalar(chars("ab"))), 1);
    EXPECT_EQ(result().inl.d, 0.0);
}

TEST_F(StringOps, WholeRelationsFreeTheirOperandsAndGiveAScalar) {
    // Both string arrays' blocks are freed (the sanitizer build checks it).
    ASSERT_EQ(run(op_streq, string_array(1, 2, {"a", "b"}), string_array(1, 2, {"a", "b"})), 1);
    EXPECT_EQ(type_code(&result()), SCALAR);
    EXPECT_EQ(result().inl.d, 1.0);
    // The empty text equals only an element of eight zero bytes.
    ASSERT_EQ(run(op_streq, char_matrix(1, 2, {"", ""}), string_value("")), 1);
    EXPECT_EQ(result().inl.d, 1.0);
    ASSERT_EQ(run(op_strlte, string_value(""), char_matrix(1, 2, {"", "x"})), 1);
    EXPECT_EQ(result().inl.d, 1.0);
    // The empty matrix takes part as its element, the default missing value.
    ValueDescriptor e{};
    ASSERT_EQ(value_set_empty(&e), 0);
    ASSERT_EQ(run(op_streq, e, scalar(from_bits(MISSING_DEFAULT_BITS))), 1);
    EXPECT_EQ(result().inl.d, 1.0);
}

TEST_F(StringOps, RelationsRefuseOtherTypesAndShapes) {
    ValueDescriptor nd = matrix(1, 3, {1, 1, 1});
    nd.type = (nd.type & ~tw::TYPE_MASK) | ARRAY;
    EXPECT_EQ(run(op_streq, string_value("a"), nd), -165);
    nd = matrix(1, 3, {1, 1, 1});
    nd.type = (nd.type & ~tw::TYPE_MASK) | ARRAY;
    EXPECT_EQ(run(op_dstlt, nd, string_value("a")), -165);
    EXPECT_EQ(run(op_dsteq, string_array(2, 3, {"a", "b", "c", "d", "e", "f"}),
                  string_array(3, 1, {"a", "b", "c"})),
              ERROR_ALREADY_POSTED);
    EXPECT_EQ(ctx.error_counter, 1u) << "the mismatch is posted once";
    ValueDescriptor target = string_value("a");
    target.type |= tw::TARGET;
    EXPECT_EQ(run(op_dstlt, target, string_value("a")), -105);
}

TEST_F(StringOps, DotRelationsWriteIntoAnOwnedOperandOfTheResultShape) {
    ValueDescriptor l = char_matrix(2, 2, {"a", "b", "c", "d"});
    void* block = l.data;
    ASSERT_EQ(run(op_dsteq, l, char_matrix(2, 2, {"a", "x", "c", "x"})), 1);
    EXPECT_EQ(result().data, block);
    expect_words(result(), {1, 0, 1, 0});

    // A borrowed left is left alone; the owned right of full shape is used.
    double borrowed[2] = {chars("b"), chars("a")};
    ValueDescriptor b{};
    b.type = MAT | tw::BORROWED;
    b.data = borrowed;
    b.count = 2;
    b.rows = 2;
    b.cols = 1;
    ValueDescriptor r = char_matrix(2, 1, {"a", "a"});
    block = r.data;
    ASSERT_EQ(run(op_dstgt, b, r), 1);
    EXPECT_EQ(result().data, block);
    EXPECT_TRUE(value_owns_data(&result()));
    expect_words(result(), {1, 0});
    EXPECT_EQ(borrowed[0], chars("b"));
}

TEST_F(StringOps, CategoryCellsCompareByTheirLabels) {
    // Codes 0 and 1 label red and redwood.
    auto frame = [&] { return category_frame({0, 0}, {"red", "redwood"}); };
    ASSERT_EQ(run(op_streq, frame(), string_value("red")), 1);
    EXPECT_EQ(result().inl.d, 1.0);
    ASSERT_EQ(run(op_streq, category_frame({0, 1}, {"red", "redwood"}), string_value("red")), 1);
    EXPECT_EQ(result().inl.d, 0.0) << "redwood is not red";
    // The ordering relations compare a label over the text's length only.
    ASSERT_EQ(run(op_strlte, category_frame({1}, {"red", "redwood"}), string_value("red")), 1);
    EXPECT_EQ(result().inl.d, 1.0);
    ASSERT_EQ(run(op_strgte, category_frame({1}, {"red", "redwood"}), string_value("red")), 1);
    EXPECT_EQ(result().inl.d, 1.0);
    // The dotted form compares labels cell by cell and gives a plain matrix.
    ASSERT_EQ(run(op_dsteq, category_frame({0, 1, 0}, {"red", "blue"}), string_value("blue")), 1);
    expect_words(result(), {0, 1, 0});
    EXPECT_FALSE(value_is_dataframe(&result()));
}

TEST_F(StringOps, StrAddCharacterScalarsAreCutToEightBytes) {
    ASSERT_EQ(run(op_stradd, scalar(chars("abcdef")), string_value("ghijk")), 1);
    EXPECT_EQ(type_code(&result()), SCALAR);
    EXPECT_EQ(scalar_text(result()), "abcdefgh");
    // An element already holding 8 characters stays as it is.
    ASSERT_EQ(run(op_stradd, scalar(chars("abcdefgh")), scalar(chars("zz"))), 1);
    EXPECT_EQ(scalar_text(result()), "abcdefgh");
    // A scalar with a string array becomes a character matrix.
    ASSERT_EQ(run(op_stradd, scalar(chars("ab")), string_array(1, 2, {"c", "defghijkl"})), 1);
    ASSERT_EQ(type_code(&result()), MAT);
    EXPECT_EQ(element_text(result(), 0), "abc");
    EXPECT_EQ(element_text(result(), 1), "abdefghi");
}

TEST_F(StringOps, StrAddStringForms) {
    // A zero byte inside a text is kept.
    ValueDescriptor l{};
    char* text = static_cast<char*>(calloc(1, 8));
    memcpy(text, "a\0b", 3);
    value_set_string(&l, text, 4);
    ASSERT_EQ(run(op_stradd, l, string_value("cd")), 1);
    ASSERT_EQ(type_code(&result()), STRING);
    ASSERT_EQ(result().cols, 6);
    EXPECT_EQ(memcmp(result().data, "a\0bcd\0", 6), 0);

    // "x" with a 1 x 1 character matrix is a STRING; with a 1 x 2 one a
    // string array.
    ASSERT_EQ(run(op_stradd, string_value("x"), char_matrix(1, 1, {"yz"})), 1);
    ASSERT_EQ(type_code(&result()), STRING);
    EXPECT_STREQ(static_cast<const char*>(result().data), "xyz");
    ASSERT_EQ(run(op_stradd, string_value("x"), char_matrix(1, 2, {"yz", "w"})), 1);
    ASSERT_EQ(type_code(&result()), STRARRAY);
    EXPECT_EQ(string_array_text(result(), 1), "xw");

    EXPECT_EQ(run(op_stradd, string_array(2, 1, {"a", "b"}), string_array(3, 1, {"a", "b", "c"})),
              ERROR_ALREADY_POSTED);
    ValueDescriptor target = string_value("a");
    target.type |= tw::TARGET;
    EXPECT_EQ(run(op_stradd, string_value("a"), target), -105);
}

TEST_F(StringOps, StrAddTakesTheTextsOfDataframeCells) {
    // A category column gives its labels; a number column the characters
    // packed in its cells.
    ASSERT_EQ(run(op_stradd, category_frame({1, 0}, {"lo", "hi"}), string_value("!")), 1);
    ASSERT_EQ(type_code(&result()), STRARRAY);
    EXPECT_EQ(string_array_text(result(), 0), "hi!");
    EXPECT_EQ(string_array_text(result(), 1), "lo!");

    metainfoRecord* m = metainfo_create(&ws, 1);
    metadata_default_column_name(&ws, m, 0);
    ValueDescriptor numbers = char_matrix(1, 1, {"abc"});
    numbers.type |= tw::DATAFRAME;
    numbers.inl.d = m->key;
    ASSERT_EQ(run(op_stradd, string_value("<"), numbers), 1);
    ASSERT_EQ(type_code(&result()), STRING);
    EXPECT_STREQ(static_cast<const char*>(result().data), "<abc");
}

TEST_F(StringOps, StringOperandConversionKeepsAScalarsEightBytes) {
    // A scalar whose first byte is set keeps all 8 bytes, zeros included.
    double x = from_bits(0x0000000000000061ull);
    ValueDescriptor v = scalar(x);
    ASSERT_EQ(string_operand_to_strarray(&ws, &ctx, &v), 0);
    ASSERT_EQ(type_code(&v), STRARRAY);
    EXPECT_EQ(static_cast<const StringArrayEntry*>(v.data)[0].size, 9u);
    EXPECT_EQ(v.count, 4u);
    release(&v);
    // A matrix stops at the first zero byte: the same number is "a" there.
    v = matrix(1, 2, {x, 5.0});
    ASSERT_EQ(string_operand_to_strarray(&ws, &ctx, &v), 0);
    EXPECT_EQ(string_array_text(v, 0), "a");
    EXPECT_EQ(string_array_text(v, 1), "") << "5.0 begins with a zero byte";
    EXPECT_EQ(v.count, words_for_bytes(32 + 3));
    release(&v);
    // Other types are refused with 71, the slot unchanged.
    v = matrix(1, 1, {1});
    v.type = ARRAY;
    EXPECT_EQ(string_operand_to_strarray(&ws, &ctx, &v), 1);
    EXPECT_EQ(type_code(&v), ARRAY);
    EXPECT_EQ(ctx.error_counter, 1u);
    release(&v);
}

TEST_F(StringOps, JoinsOfEmptyMatrices) {
    // An empty right leaves even a number as it is; an empty left yields the
    // right as converted.
    ValueDescriptor e{};
    ASSERT_EQ(value_set_empty(&e), 0);
    ASSERT_EQ(run(op_vcatstrarray, scalar(7), e), 1);
    EXPECT_EQ(type_code(&result()), SCALAR);
    EXPECT_EQ(result().inl.d, 7.0);
    ASSERT_EQ(value_set_empty(&e), 0);
    ASSERT_EQ(run(op_hcatstrarray, e, char_matrix(1, 2, {"ab", "c"})), 1);
    ASSERT_EQ(type_code(&result()), STRARRAY);
    EXPECT_EQ(string_array_text(result(), 1), "c");
    // Offsets of the lower operand move past the upper one's texts.
    ASSERT_EQ(
        run(op_vcatstrarray, string_array(1, 2, {"ab", "c"}), string_array(1, 2, {"d", "ef"})), 1);
    ASSERT_EQ(result().rows, 2);
    EXPECT_EQ(string_array_text(result(), 2), "d");
    EXPECT_EQ(string_array_text(result(), 3), "ef");
}

TEST(ModRounded, RoundsHalfUpThenTakesTheDividendsSign) {
    const struct {
        double a, b, r;
    } cases[] = {
        {7, 3, 1},     {-7, 3, -1}, {7, -3, 1},  {7.6, 3, 2}, {7, 2.5, 1},
        {-2.5, 3, -2}, {2.5, 3, 0}, {7.4, 3, 1}, {2.5, 2, 1}, {-2.5, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " % " + std::to_string(c.b));
        EXPECT_EQ(mod_rounded(&c.a, &c.b), c.r);
    }
    const double a = 7, zero = 0.4;
    EXPECT_TRUE(std::isnan(mod_rounded(&a, &zero)));
}

TEST_F(StringOps, ModopAlwaysGivesAMatrixAndLeavesAVariableAlone) {
    ASSERT_EQ(run(op_modop, scalar(5), scalar(3)), 1);
    ASSERT_EQ(type_code(&result()), MAT);
    expect_words(result(), {2});

    // A borrowed first operand: a new block, even beside an owned second of
    // the full shape.
    double var[2] = {5, 6};
    ValueDescriptor v{};
    v.type = MAT | tw::BORROWED;
    v.data = var;
    v.count = 2;
    v.rows = 1;
    v.cols = 2;
    ValueDescriptor second = matrix(1, 2, {4, 4});
    const void* second_block = second.data;
    ASSERT_EQ(run(op_modop, v, second), 1);
    EXPECT_NE(result().data, second_block);
    EXPECT_NE(result().data, static_cast<void*>(var));
    expect_words(result(), {1, 2});
    EXPECT_EQ(var[0], 5);

    // A complex first operand keeps its imaginary block, divided by the
    // second's real part; an owned one of the full shape is rewritten.
    ValueDescriptor z = matrix(1, 2, {5, 7, 8, 4}, true);
    const void* zb = z.data;
    ASSERT_EQ(run(op_modop, z, matrix(1, 1, {3, 100}, true)), 1);
    EXPECT_EQ(result().data, zb);
    EXPECT_TRUE(value_is_complex(&result()));
    expect_words(result(), {2, 1, 2, 1});

    ValueDescriptor nd = matrix(1, 3, {1, 1, 1});
    nd.type = (nd.type & ~tw::TYPE_MASK) | ARRAY;
    EXPECT_EQ(run(op_modop, scalar(1), nd), -165);
}
