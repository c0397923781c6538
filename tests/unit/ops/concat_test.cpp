// Vertical "|" and horizontal "~" concatenation: dense real and complex
// layouts, numbers and strings, empty operands, structures, the errors with
// their numbers and texts, and the column metadata of joined dataframes.
#include <functional>
#include <string>

#include "df_metadata.h"
#include "error_text.h"
#include "ops/operators.h"
#include "ops_fixture.h"
#include "strucsup.h"

using namespace opt;

namespace {

using Handler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);

// Each test drives a handler over a small operand stack: slot 0 is the frame floor, slots 1 and 2
// take the operands, and slot 1 receives the result. The fixture owns whatever is still in the
// slots when a test ends.
class Concat : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(metadata_tables_create(&ws), 0);
        stack.assign(6, ValueDescriptor{});
    }
    void TearDown() override {
        // Slot 0 is skipped because it holds no value. Metadata is dropped while the descriptor
        // still carries its key, and the tables are freed after the loop because the drops need
        // them.
        for (size_t i = 1; i < stack.size(); ++i) {
            value_drop_metadata(&ws, &stack[i]);
            release(&stack[i]);
        }
        metadata_tables_free(&ws);
    }
    // Runs the handler on two operands in slots 1 and 2; the result is slot 1.
    int run(Handler h, ValueDescriptor l, ValueDescriptor r) {
        // The slots are overwritten without releasing what they held, so a test that calls run
        // again must release the previous result first.
        stack[1] = l;
        stack[2] = r;
        // The last argument is the index of the top slot. A handler returns the new top, 1 here,
        // on success and a negated error number on failure, such as -46.
        const int top = h(&ws, nullptr, stack.data(), nullptr, 2);
        // On success the right slot is dead: its block is freed or taken.
        if (top == 1) stack[2].type |= tw::NOT_OWNED;
        return top;
    }
    ValueDescriptor& result() { return stack[1]; }

    // Builds a one-row matrix of ones with a metadata record. Columns beyond the end of names get
    // their default name, so names may be shorter than cols.
    ValueDescriptor dataframe(int64_t cols, std::vector<const char*> names) {
        metainfoRecord* m = metainfo_create(&ws, uint64_t(cols));
        for (int64_t i = 0; i < cols; ++i) {
            if (size_t(i) < names.size())
                metadata_named_column(&ws, m, uint64_t(i), names[size_t(i)]);
            else
                metadata_default_column_name(&ws, m, uint64_t(i));
        }
        ValueDescriptor v = matrix(1, cols, std::vector<double>(size_t(cols), 1.0));
        v.type |= tw::DATAFRAME;
        // The record's key travels in the inline field of the descriptor, beside the matrix block,
        // and column_names finds the record again through it.
        v.inl.d = m->key;
        return v;
    }
    std::string column_names(const ValueDescriptor& v) {
        const metainfoRecord* m = metainfo_lookup(&ws, value_metainfo_key(&v));
        // Both the flag and a live record are required, so a value whose record has been removed
        // prints "(plain)" just like a matrix without metadata.
        if (!value_is_dataframe(&v) || !m) return "(plain)";
        std::string s;
        for (uint64_t i = 0; i < m->columns; ++i) {
            const columnMetadata* c = column_lookup(&ws, m->ids[i]);
            s += (i ? "," : "") + std::string(c && c->name ? c->name : "?");
        }
        return s;
    }

    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> stack;
};

// Complex blocks hold all real parts first and then all imaginary parts: complex_row({3, 4}, {5,
// 6}) stores 3, 4, 5, 6 for 3 + 5i and 4 + 6i. Both lists must have the same length, since the
// column count comes from re alone.
ValueDescriptor complex_row(std::vector<double> re, std::vector<double> im) {
    std::vector<double> w = re;
    w.insert(w.end(), im.begin(), im.end());
    return matrix(1, int64_t(re.size()), w, true);
}

} // namespace

TEST_F(Concat, DenseLayouts) {
    const struct {
        const char* name;
        Handler h;
        // Operands are built by functions, not stored in the table, because a handler consumes
        // what it is given. Plain function pointers will do here since none of these lambdas
        // captures anything.
        ValueDescriptor (*left)();
        ValueDescriptor (*right)();
        int64_t rows, cols;
        bool complex;
        // The expected block, row by row, with the whole imaginary half after the real half when
        // the result is complex.
        std::vector<double> words;
    } cases[] = {
        {"two scalars |",
         op_vcat,
         [] { return scalar(1); },
         [] { return scalar(2); },
         2,
         1,
         false,
         {1, 2}},
        {"two scalars ~",
         op_hcat,
         [] { return scalar(1); },
         [] { return scalar(2); },
         1,
         2,
         false,
         {1, 2}},
        {"string over number",
         op_vcat,
         [] { return string_value("ab"); },
         [] { return scalar(3); },
         2,
         1,
         false,
         {chars("ab"), 3}},
        {"long string keeps 8 bytes",
         op_hcat,
         [] { return string_value("abcdefghijk"); },
         [] {
             // The string counts as one element, so 1 + 3 gives four columns, and its characters
             // from "i" on are lost.
             return matrix(1, 3, {1, 2, 3});
         },
         1,
         4,
         false,
         {chars("abcdefgh"), 1, 2, 3}},
        {"real over complex",
         op_vcat,
         [] {
             return matrix(1, 2, {1, 2});
         },
         [] {
             // The real left gains zero imaginary parts, which must come before the right's 5 and
             // 6 in the imaginary half.
             return complex_row({3, 4}, {5, 6});
         },
         2,
         2,
         true,
         {1, 2, 3, 4, 0, 0, 5, 6}},
        {"complex over real",
         op_vcat,
         [] {
             return complex_row({1, 2}, {7, 8});
         },
         [] {
             // The left's imaginary parts 7 and 8 start at word 2 of its own block but belong at
             // word 4 of the result, because 3 and 4 extend the real half.
             return matrix(1, 2, {3, 4});
         },
         2,
         2,
         true,
         {1, 2, 3, 4, 7, 8, 0, 0}},
        {"complex column beside real matrix",
         op_hcat,
         [] {
             // The column is 1 + 5i over 2 + 6i. Each half of the result is joined by rows, so 5
             // and 6 head the two rows of the imaginary half and zeros fill the rest.
             return matrix(2, 1, {1, 2, 5, 6}, true);
         },
         [] {
             return matrix(2, 2, {3, 4, 7, 8});
         },
         2,
         3,
         true,
         {1, 3, 4, 2, 7, 8, 5, 0, 0, 6, 0, 0}},
        {"rows interleave",
         op_hcat,
         [] {
             return matrix(2, 2, {1, 2, 3, 4});
         },
         [] {
             // Rows are contiguous, so 9 has to go between 2 and 3. Appending the right block to
             // the left one would give 1, 2, 3, 4, 9, 8.
             return matrix(2, 1, {9, 8});
         },
         2,
         3,
         false,
         {1, 2, 9, 3, 4, 8}},
        {"empty over matrix",
         op_vcat,
         [] {
             ValueDescriptor v{};
             // An empty operand adds no row and is exempt from the column check; counted as one
             // element it would clash with the two columns on the right.
             value_set_empty(&v);
             return v;
         },
         [] {
             return matrix(1, 2, {1, 2});
         },
         1,
         2,
         false,
         {1, 2}},
        {"matrix beside empty",
         op_hcat,
         [] {
             return matrix(1, 2, {1, 2});
         },
         [] {
             ValueDescriptor v{};
             value_set_empty(&v);
             return v;
         },
         1,
         2,
         false,
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.h, c.left(), c.right()), 1);
        EXPECT_EQ(type_code(&result()), uint32_t(MAT));
        EXPECT_EQ(result().rows, c.rows);
        EXPECT_EQ(result().cols, c.cols);
        EXPECT_EQ(value_is_complex(&result()), c.complex);
        EXPECT_FALSE(result().type & tw::EMPTY);
        expect_words(result(), c.words);
        // The next case overwrites slot 1, so the block has to go now.
        release(&result());
    }

    // A borrowed left is copied, never grown or freed.
    double borrowed[2] = {1, 2};
    ValueDescriptor b{};
    // The block is a local array, which must not reach free. The join therefore has to end in a
    // new block that the result owns.
    b.type = MAT | tw::BORROWED;
    b.data = borrowed;
    b.count = 2;
    b.rows = 1;
    b.cols = 2;
    ASSERT_EQ(run(op_vcat, b, matrix(1, 2, {3, 4})), 1);
    EXPECT_TRUE(value_owns_data(&result()));
    EXPECT_NE(result().data, static_cast<void*>(borrowed));
    expect_words(result(), {1, 2, 3, 4});
    release(&result());
}

TEST_F(Concat, ErrorsWithTheirNumbersAndTexts) {
    // The texts are looked up by the positive number, while the handlers return the same number
    // negated.
    EXPECT_STREQ(error_text(46), "Columns don't match");
    EXPECT_STREQ(error_text(47), "Rows don't match");
    EXPECT_STREQ(error_text(165), "Type mismatch or missing arguments");
    auto strarray = [] {
        ValueDescriptor v{};
        const char* t[] = {"a"};
        value_set_string_array(&v, 1, 1, t);
        return v;
    };
    auto target = [] {
        ValueDescriptor v = matrix(1, 1, {1});
        v.type |= tw::TARGET;
        return v;
    };
    const struct {
        const char* name;
        Handler h;
        std::function<ValueDescriptor()> left, right;
        int result;
    } cases[] = {
        {"columns differ", op_vcat,
         [] {
             return matrix(1, 2, {1, 2});
         },
         [] {
             return matrix(1, 3, {1, 2, 3});
         },
         -46},
        {"rows differ", op_hcat,
         [] {
             return matrix(2, 1, {1, 2});
         },
         [] {
             return matrix(3, 1, {1, 2, 3});
         },
         -47},
        {"string array", op_hcat, strarray, [] { return scalar(1); }, -165},
        {"string array below", op_vcat, [] { return scalar(1); }, strarray, -165},
        {"assignment target", op_vcat, target, [] { return scalar(1); }, -105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operands differ from case to case in whether they own a block, but after an error
        // neither may still own one, apart from the target.
        EXPECT_EQ(run(c.h, c.left(), c.right()), c.result);
        // Unwinding has released both operands; an assignment target's block
        // is left to its owner.
        if (c.result != -105) {
            EXPECT_FALSE(value_owns_data(&stack[1]));
        }
        EXPECT_FALSE(value_owns_data(&stack[2]));
        // For the assignment target this frees the block that the handler left in slot 1.
        release(&stack[1]);
    }
    // Fewer than two operands above the frame floor.
    stack[0].count = 1;
    // The count of 1 in slot 0 puts the floor at slot 1, so with the top at 2 just one operand is
    // left. The refusal has the same number as an assignment target.
    stack[2] = scalar(1);
    EXPECT_EQ(op_hcat(&ws, nullptr, stack.data(), nullptr, 2), -105);
}

TEST_F(Concat, StructuresOfOneDefinition) {
    // Element k of definition def holds def * 100 + k, so a value found in the result tells which
    // element it came from. For definition 1 the values run 100, 101, 102 and so on.
    auto instance = [](uint32_t def, int64_t rows, int64_t cols) {
        const int64_t n = rows * cols;
        auto* slots = static_cast<StructMemberSlot*>(calloc(size_t(n), sizeof(StructMemberSlot)));
        for (int64_t k = 0; k < n; ++k) {
            slots[k].type = SCALAR;
            strcpy(slots[k].name, "x");
            value_set_scalar(&slots[k].value, double(def * 100 + k));
        }
        ValueDescriptor v{};
        v.type = GSTRUCT;
        v.inl.st.def_id = def;
        v.inl.st.members = 1;
        v.data = slots;
        v.rows = rows;
        v.cols = cols;
        // The count is in words, not elements. With one member per structure, each element takes
        // one slot of STRUCT_SLOT_WORDS words.
        v.count = uint64_t(n) * STRUCT_SLOT_WORDS;
        return v;
    };
    auto member = [this](int64_t k) {
        return static_cast<StructMemberSlot*>(result().data)[k].value.inl.d;
    };
    ASSERT_EQ(run(op_vcat, instance(1, 1, 2), instance(1, 1, 2)), 1);
    EXPECT_EQ(result().rows, 2);
    EXPECT_EQ(result().count, 4 * STRUCT_SLOT_WORDS);
    // Element 2 opens the second row of the 2 x 2 result, so it is the right operand's first
    // element, 100.
    EXPECT_EQ(member(2), 100);
    release(&result());

    ASSERT_EQ(run(op_hcat, instance(1, 2, 1), instance(1, 2, 2)), 1);
    EXPECT_EQ(result().cols, 3);
    // Row 1 is the left's second element, then the right's second row.
    EXPECT_EQ(member(3), 101);
    EXPECT_EQ(member(4), 102);
    EXPECT_EQ(member(5), 103);
    release(&result());

    EXPECT_STREQ(error_text(508), "Structure argument mismatch");
    // The shapes agree here, so the differing definitions alone cause the refusal. The next two
    // calls share a definition and fail on shape with the numbers that plain matrices get.
    EXPECT_EQ(run(op_vcat, instance(1, 1, 1), instance(2, 1, 1)), -508);
    EXPECT_EQ(run(op_vcat, instance(1, 1, 1), instance(1, 1, 2)), -46);
    EXPECT_EQ(run(op_hcat, instance(1, 1, 1), instance(1, 2, 1)), -47);
}

TEST_F(Concat, HorizontalJoinCarriesColumnMetadata) {
    const struct {
        const char* name;
        bool unique;
        std::function<ValueDescriptor()> left, right;
        // Expected names, or "(plain)" for a result without metadata. A default name is made
        // unique even with the policy off: X2 beside a plain second column gives X2 and X2_2.
        const char* names;
    } cases[] = {
        {"dataframe beside a plain column", false,
         [this] {
             // The plain column is named after its place in the result, hence X3, not X1.
             return dataframe(2, {"a", "b"});
         },
         [] { return matrix(1, 1, {3}); }, "a,b,X3"},
        {"plain columns beside X1", false,
         [] {
             return matrix(1, 2, {1, 2});
         },
         [this] { return dataframe(1, {"X1"}); }, "X1,X2,X1"},
        {"plain columns beside X1, unique", true,
         [] {
             // With the policy on, it is the incoming dataframe's X1 that is renamed, because the
             // left columns have already taken X1 and X2.
             return matrix(1, 2, {1, 2});
         },
         [this] { return dataframe(1, {"X1"}); }, "X1,X2,X1_2"},
        {"default names are always unique", false, [this] { return dataframe(1, {"X2"}); },
         [] { return matrix(1, 1, {1}); }, "X2,X2_2"},
        {"a,b beside a,c", false,
         [this] {
             return dataframe(2, {"a", "b"});
         },
         [this] {
             return dataframe(2, {"a", "c"});
         },
         "a,b,a,c"},
        {"a,b beside a,c, unique", true,
         [this] {
             return dataframe(2, {"a", "b"});
         },
         [this] {
             return dataframe(2, {"a", "c"});
         },
         "a,b,a_2,c"},
        {"two plain matrices", false, [] { return matrix(1, 1, {1}); },
         [] { return matrix(1, 1, {2}); }, "(plain)"},
        {"empty beside a dataframe", false,
         [] {
             ValueDescriptor v{};
             // Although the empty left adds no column, the names a and b are not taken over from
             // the right.
             value_set_empty(&v);
             return v;
         },
         [this] {
             return dataframe(2, {"a", "b"});
         },
         "(plain)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one workspace, so the policy bit is set or cleared each time; otherwise
        // one case's setting would carry over to the next.
        if (c.unique)
            ws.metadata->policy |= POLICY_UNIQUE_HEADERS;
        else
            ws.metadata->policy &= uint8_t(~POLICY_UNIQUE_HEADERS);
        ASSERT_EQ(run(op_hcat, c.left(), c.right()), 1);
        EXPECT_EQ(column_names(result()), c.names);
        // Without this the record would stay in the tables after its value is gone.
        value_drop_metadata(&ws, &result());
        release(&result());
    }
    // Over "|" the left keeps its columns and the right's are not consulted.
    ValueDescriptor l = dataframe(2, {"a", "b"});
    const uint32_t key = value_metainfo_key(&l);
    ASSERT_EQ(run(op_vcat, l, dataframe(2, {"c", "d"})), 1);
    // An equal key shows that the left's own record was kept and not replaced by a new one with
    // the same names. TearDown cleans up this last result.
    EXPECT_EQ(value_metainfo_key(&result()), key);
    EXPECT_EQ(column_names(result()), "a,b");
}
