// Shared value helpers of the operators: argument markers, shape classes,
// result buffers, structure member strings, texts, complex storage, console input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "print/console_input.h"
#include "hooks.h"
#include "name_tables.h"
#include "strucsup.h"
#include "value.h"

namespace {
// Checks the helpers that operators share for finding their arguments, pairing operand shapes,
// choosing a result buffer and storing strings in structure members. Most tests turn on ownership:
// an owned source or buffer is taken over, a borrowed one is copied or passed over, and the test
// frees by hand whatever a borrowed mark keeps value_release from freeing. Error and console
// output is observed through hooks that append to one event string, so a test can check the order
// of calls as well as the text. Tests that install hooks set them back to null at the end, so that
// later tests start without them.
ValueDescriptor matrix(int64_t rows, int64_t cols) {
    // At least one element is allocated, since calloc may return null for a size of zero.
    auto* data = static_cast<double*>(calloc(size_t(rows * cols > 0 ? rows * cols : 1), 8));
    ValueDescriptor v{};
    value_set_matrix(&v, data, rows, cols);
    return v;
}

ValueDescriptor strings(int64_t rows, int64_t cols) {
    std::vector<const char*> texts(size_t(rows * cols), "s");
    ValueDescriptor v{};
    value_set_string_array(&v, rows, cols, texts.data());
    return v;
}

// Collects what the hooks below report, in call order; a test clears it before the calls it wants
// to observe.
thread_local std::string t_events;
void note_flush() {
    t_events += "flush;";
}
int line_from_host(char* buffer, int size) {
    t_events += "line;";
    snprintf(buffer, size_t(size), "typed");
    return 5;
}
int failing_line(char* buffer, int) {
    // Leaves a stray character behind before failing, so the console test can tell whether a
    // failed read clears the buffer.
    buffer[0] = 'x';
    return -1;
}
int wait_key() {
    t_events += "wait;";
    return 'q';
}
void capture_error(const char* text) {
    t_events += text;
}
} // namespace

TEST(ArgMarkers, TakeLeavesAPlainScalar) {
    ValueDescriptor v{};
    value_set_scalar(&v, 0.0);
    v.inl.u = MISSING_DEFAULT_BITS; // NaN-coded, but a plain scalar
    EXPECT_EQ(take_arg_marker(&v), 0u);
    EXPECT_EQ(v.type, tw::SCALAR_WORD);
    EXPECT_EQ(v.inl.u, MISSING_DEFAULT_BITS);

    value_set_marker(&v, 0x321);
    EXPECT_EQ(take_arg_marker(&v), 0x321u);
    EXPECT_EQ(v.type, tw::SCALAR_WORD);
    // Taking a marker changes only the type word; the NaN bits with the code stay. The next take
    // therefore returns 0, so a marker can be read just once.
    EXPECT_EQ(v.inl.u, 0x7FFFFFFF00000321ull);
    EXPECT_EQ(take_arg_marker(&v), 0u);

    value_set_marker(&v, 0x321);
    // The type word still says marker, but a payload that is no NaN code is not accepted as one.
    v.inl.d = 1.0; // marker bits without a NaN code
    EXPECT_EQ(take_arg_marker(&v), 0u);
}

// The search runs down from the top slot, 6, to the marker in slot 2, which leaves 6 - 2 = 4
// arguments. It fails when 4 lies outside min to max, as with 1-3 and 5-6, and when the marker is
// not above the floor, as with floor 2.
TEST(ArgMarkers, CountFindsTheMarkerAboveTheFloor) {
    ValueDescriptor stack[8]{};
    for (auto& s : stack) value_set_scalar(&s, 1.0);
    value_set_marker(&stack[2], 77); // arguments in slots 3..6
    struct {
        int min, max, floor, found;
    } cases[] = {{1, 6, 0, 4}, {4, 4, 0, 4}, {1, 3, 0, -1}, {1, 6, 2, -1}, {5, 6, 0, -1}};
    for (const auto& c : cases) {
        // The marker is set again for each case because the search strips it from the slots it
        // examines.
        value_set_marker(&stack[2], 77);
        EXPECT_EQ(count_marked_args(c.min, c.max, 77, c.floor, stack, 6), c.found)
            << c.min << "-" << c.max << " floor " << c.floor;
    }
    value_set_marker(&stack[2], 78);
    // A marker with another code does not match, yet it is consumed all the same.
    EXPECT_EQ(count_marked_args(1, 6, 77, 0, stack, 6), -1);
    EXPECT_EQ(stack[2].type, tw::SCALAR_WORD); // examined slots lose their marker
}

TEST(ArgMarkers, CountErrorNamesTheIntrinsic) {
    set_error_hook(capture_error);
    ValueDescriptor stack[4]{};
    t_events.clear();
    report_arg_count_error(1, 2, 0xFFFF, nullptr, stack, 3);
    // A code without a name must produce no message. The check applies only if the name table has
    // no entry for this code.
    if (!intrinsic_name_by_code(0xFFFF)) {
        EXPECT_EQ(t_events, "");
    }

    const int code = 1380;  // the error intrinsic
    // The expected texts below are built from this name, so the test stops here if the code stands
    // for another intrinsic.
    ASSERT_STREQ(intrinsic_name_by_code(code), "error");
    std::string name = intrinsic_name_by_code(code);
    struct {
        int min, max;
        bool marker;
        std::string text;
    } cases[] = {
        {1, 3, true, "'" + name + "' requires 1-3 arguments, got 2"},
        {2, 2, true, "'" + name + "' requires 2 arguments, got 2"},
        {1, 1, false, "'" + name + "' requires 1 argument"},
    };
    // With the marker in slot 1 and the top at 3, slots 2 and 3 are the arguments, hence "got 2".
    // Without a marker the count is unknown and that part is left out. Equal limits print one
    // number, and a limit of 1 uses the singular. The function only words the message: for limits
    // 2-2 it still reports the 2 it found.
    for (const auto& c : cases) {
        for (auto& s : stack) value_set_scalar(&s, 0.0);
        if (c.marker) value_set_marker(&stack[1], uint32_t(code));
        t_events.clear();
        report_arg_count_error(c.min, c.max, uint32_t(code), nullptr, stack, 3);
        EXPECT_NE(t_events.find(c.text), std::string::npos) << t_events;
        if (!c.marker) {
            EXPECT_EQ(t_events.find(", got"), std::string::npos);
        }
    }
    set_error_hook(nullptr);
}

// The mode tells how two shapes combine: 3 for equal shapes, 4 for a column with a row, 5 for a
// row with a column, 6 when the second operand is 1 x 1 and 7 when the first is. A 3 x 1 and a 1 x
// 4 give a 3 x 4 result. Other pairs fail with 520, including a row of 4 beside a 3 x 4 matrix,
// which this function does not broadcast.
TEST(Shapes, ClassifyOperandPair) {
    using namespace pair_flag;
    struct {
        ValueDescriptor a, b;
        int rc;
        uint32_t mode;
        int64_t rows, cols;
    } cases[] = {
        {matrix(3, 1), matrix(1, 4), 0, 4, 3, 4},   {matrix(1, 4), matrix(3, 1), 0, 5, 3, 4},
        {matrix(1, 4), matrix(3, 4), 520, 0, 0, 0}, {matrix(2, 3), matrix(2, 3), 0, 3, 2, 3},
        {matrix(1, 1), matrix(2, 3), 0, 7, 2, 3},   {strings(2, 3), matrix(1, 1), 0, 6, 2, 3},
        {strings(3, 1), strings(1, 2), 0, 4, 3, 2}, {matrix(2, 3), matrix(3, 2), 520, 0, 0, 0},
    };
    for (auto& c : cases) {
        OperandPairShape out{};
        EXPECT_EQ(classify_operand_pair(&c.a, &c.b, &out), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(out.mode, c.mode);
            EXPECT_EQ(out.rows, c.rows);
            EXPECT_EQ(out.cols, c.cols);
        }
        value_release(nullptr, &c.a);
        value_release(nullptr, &c.b);
    }

    ValueDescriptor s1{}, s2{}, x{};
    value_set_string_copy(&s1, "abc");
    value_set_string_copy(&s2, "defgh");
    value_set_scalar(&x, 1);
    OperandPairShape out{};
    ASSERT_EQ(classify_operand_pair(&s1, &s2, &out), 0);
    // The slots' cols fields are 4 and 6, the text lengths with terminator, but each string counts
    // as one element, so the shapes are equal and the four low flag bits are set.
    EXPECT_EQ(out.mode, 3u);
    EXPECT_EQ(out.flags, 15u);
    EXPECT_EQ(out.rows * out.cols, 1);
    // A string beside a matrix counts as 1 x 1.
    ValueDescriptor m = matrix(2, 2);
    ASSERT_EQ(classify_operand_pair(&s2, &m, &out), 0);
    EXPECT_EQ(out.mode, 7u);
    EXPECT_TRUE(flags_all(out.flags, A_ONE_ROW | A_ONE_COL));
    // flags_match returns 2 when all the requested bits are set, 1 when only some are and 0 when
    // none is. Here just the first operand has one row and one column.
    EXPECT_EQ(flags_match(out.flags, A_ONE_ROW | B_ONE_ROW), 1);
    EXPECT_EQ(flags_match(out.flags, A_ONE_ROW | A_ONE_COL), 2);
    EXPECT_EQ(flags_match(out.flags, B_ONE_ROW), 0);
    value_release(nullptr, &s1);
    value_release(nullptr, &s2);
    value_release(nullptr, &m);
}

// Against a 3 x 4 target, 1 means a single element, 2 a column of 3, 3 a row of 4 and 5 the full
// shape. A match in one dimension is not enough by itself: 3 x 5 gives -2, because 5 columns are
// neither 4 nor 1.
TEST(Shapes, ClassifyOperandShape) {
    struct {
        int64_t rows, cols, tr, tc;
        int rc, rows_match, cols_match;
    } cases[] = {
        {1, 1, 3, 4, 1, 0, 0},  {3, 1, 3, 4, 2, 1, 0},  {3, 4, 3, 4, 5, 1, 1},
        {1, 4, 3, 4, 3, 0, 1},  {3, 5, 3, 4, -2, 1, 0}, {2, 4, 3, 4, -2, 0, 1},
        {2, 2, 1, 1, -2, 0, 0},
    };
    for (const auto& c : cases) {
        ValueDescriptor v = matrix(c.rows, c.cols);
        // Both outputs start at a value the function does not produce, which shows that they are
        // written even when the shape is refused.
        int rm = 7, cm = 7;
        EXPECT_EQ(classify_operand_shape(&v, c.tr, c.tc, &rm, &cm), c.rc)
            << c.rows << "x" << c.cols;
        EXPECT_EQ(rm, c.rows_match);
        EXPECT_EQ(cm, c.cols_match);
        value_release(nullptr, &v);
    }
    ValueDescriptor s{};
    value_set_scalar(&s, 5.0);
    int rm, cm;
    // Classifying changes a scalar operand: it becomes a matrix with its own buffer, so the caller
    // has to release it afterwards.
    EXPECT_EQ(classify_operand_shape(&s, 3, 3, &rm, &cm), 1);
    EXPECT_EQ(type_code(&s), uint32_t(MAT)); // the scalar became a 1 x 1 matrix
    EXPECT_EQ(*static_cast<double*>(s.data), 5.0);
    value_release(nullptr, &s);
    ValueDescriptor t = strings(2, 2);
    // A string array gives -1 for its type, apart from the -2 for a shape that does not fit.
    EXPECT_EQ(classify_operand_shape(&t, 2, 2, &rm, &cm), -1);
    value_release(nullptr, &t);
}

TEST(ResultBuffers, ReuseOnlyOwnedBuffersOfTheRightSize) {
    ValueDescriptor small = matrix(1, 2), owned = matrix(2, 2), lent = matrix(2, 2);
    lent.type |= tw::BORROWED;
    // The borrowed matrix has the right size but comes first only to be passed over, since writing
    // a result there would change the lender's data.
    EXPECT_EQ(result_buffer2(&lent, &owned, 4), owned.data);
    EXPECT_EQ(result_buffer3(&small, &lent, &owned, 4), owned.data);
    // The variadic form takes the size first and needs a null pointer to end its list.
    EXPECT_EQ(result_buffer_any(4, &small, &lent, &owned, nullptr), owned.data);
    EXPECT_EQ(result_buffer1(&small, 2), small.data);

    // The one is too small and the other borrowed, so a new block comes back, which the caller
    // must free.
    double* fresh = result_buffer2(&small, &lent, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, small.data);
    EXPECT_NE(fresh, lent.data);
    free(fresh);

    static_cast<double*>(lent.data)[0] = 6.0;
    double* copy = owned_copy_buffer(&lent, 4);
    EXPECT_NE(copy, lent.data);
    EXPECT_EQ(copy[0], 6.0);
    free(copy);
    copy = owned_copy_buffer(&small, 3); // longer than the data: zeros after it
    EXPECT_EQ(copy[2], 0.0);
    free(copy);
    // An owned buffer of the right size is returned as it is, without a copy. A caller must
    // compare pointers before freeing the result, or it would free the operand's data.
    EXPECT_EQ(owned_copy_buffer(&owned, 4), owned.data);

    double w[4] = {1, 2, 3, 4};
    copy_doubles(w + 1, w, 3);
    // Source and target overlap by two elements. A plain forward copy would spread the 1 and leave
    // w[3] at 1 instead of 3.
    EXPECT_EQ(w[3], 3.0);
    free(lent.data);
    value_release(nullptr, &small);
    value_release(nullptr, &owned);
}

TEST(MemberStrings, SetByNameMovesOrCopies) {
    StructMemberSlot m{};
    m.type = STRING;
    strcpy(m.name, "Label");
    // The member is marked borrowed even though its block is on the heap, so value_release would
    // not free it.
    m.value.type = tw::BORROWED | STRING;
    m.value.data = calloc(1, 8);

    ValueDescriptor src{};
    ASSERT_EQ(value_set_string_copy(&src, "moved text"), 0);
    void* text = src.data;
    // A wrong name fails with 508 and leaves the source intact, as the next store still moves it.
    // Names match without regard to case.
    EXPECT_EQ(member_set_string_value_by_name(&m, "other", &src), 508);
    ASSERT_EQ(member_set_string_value_by_name(&m, "LABEL", &src), 0);
    EXPECT_EQ(m.value.data, text);
    EXPECT_EQ(src.data, nullptr);
    // After the move the source holds no pointer and is marked as not owning, so the text has a
    // single holder.
    EXPECT_EQ(src.type & tw::NOT_OWNED, tw::NOT_OWNED);
    EXPECT_EQ(m.value.type, 0x800Du);
    EXPECT_EQ(m.value.cols, 11);
    // Ten characters and the terminator make 11 bytes, which take two 8-byte words.
    EXPECT_EQ(m.value.count, 2u);

    char lender[8] = "lent";
    ValueDescriptor b{};
    value_set_string(&b, lender, 5);
    b.type |= tw::BORROWED;
    // The lender is a stack array, so the member needs a copy of its own; it could not free or
    // outlive that array.
    ASSERT_EQ(member_set_string_value_by_name(&m, "label", &b), 0);
    EXPECT_NE(m.value.data, lender);
    EXPECT_STREQ(static_cast<char*>(m.value.data), "lent");

    const char* one[] = {"from array"};
    const char* two[] = {"a", "b"};
    ValueDescriptor sa{};
    value_set_string_array(&sa, 1, 1, one);
    // A string array with exactly one element is accepted as a string. With two elements the store
    // fails with 165, and a number fails with 71.
    ASSERT_EQ(member_set_string_value_by_name(&m, "label", &sa), 0);
    EXPECT_STREQ(static_cast<char*>(m.value.data), "from array");
    EXPECT_EQ(m.value.cols, 11);
    value_release(nullptr, &sa);
    value_set_string_array(&sa, 1, 2, two);
    EXPECT_EQ(member_set_string_value_by_name(&m, "label", &sa), 165);
    value_release(nullptr, &sa);
    ValueDescriptor x{};
    value_set_scalar(&x, 1);
    EXPECT_EQ(member_set_string_value_by_name(&m, "label", &x), 71);

    char* adopted = static_cast<char*>(calloc(1, 8));
    strcpy(adopted, "new");
    ASSERT_EQ(member_set_string_by_name(&m, "Label", adopted), 0);
    // This variant adopts the pointer without copying, so the text passed in must be a heap block
    // that the caller gives up.
    EXPECT_EQ(m.value.data, adopted);
    EXPECT_EQ(m.value.cols, 4);
    EXPECT_FALSE(value_owns_data(&m.value)); // members stay borrowed
    free(m.value.data);
}

TEST(MemberStrings, StrarrayMovesOwnedAndCopiesLent) {
    const char* texts[] = {"p", "qq"};
    ValueDescriptor member{};
    member.type = tw::BORROWED | STRARRAY;
    member.data = calloc(3, 8);

    ValueDescriptor src{};
    value_set_string_array(&src, 1, 2, texts);
    void* moved = src.data;
    ASSERT_EQ(member_set_strarray(&member, &src), 0);
    // An owned array hands over its whole block, and the source then carries the not-owned bits.
    EXPECT_EQ(member.data, moved);
    EXPECT_EQ(member.type, 0x800Fu);
    EXPECT_EQ(src.type & tw::NOT_OWNED, tw::NOT_OWNED);
    EXPECT_STREQ(value_string_ptr_at(&member, 1), "qq");

    ValueDescriptor lent{};
    value_set_string_array(&lent, 2, 1, texts);
    lent.type |= tw::BORROWED;
    ASSERT_EQ(member_set_strarray(&member, &lent), 0);
    EXPECT_NE(member.data, lent.data);
    // The copy takes the source's shape too: 2 x 1 replaces the earlier 1 x 2.
    EXPECT_EQ(member.rows, 2);
    EXPECT_STREQ(value_string_ptr_at(&member, 1), "qq");
    // Both slots are marked borrowed, so value_release would leave these blocks alone.
    free(lent.data);
    free(member.data);
}

// Numbers get six significant digits without trailing zeros, so 0.1234567 rounds to 0.123457. Each
// text is a block of its own that the caller frees.
TEST(Texts, DoublesToTexts) {
    const double x[] = {1.0, 0.1234567, 1e20, -2.5};
    const char* expect[] = {"1", "0.123457", "1e+20", "-2.5"};
    char* out[4];
    ASSERT_EQ(doubles_to_texts(x, 4, out), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(out[i], expect[i]);
        free(out[i]);
    }
}

TEST(ComplexStorage, BorrowedAndOwnedMatrices) {
    double lender[4] = {1, 2, 3, 4};
    ValueDescriptor b{};
    value_set_matrix(&b, lender, 2, 2);
    b.type |= tw::BORROWED;
    ASSERT_EQ(make_complex_storage(&b), 0);
    EXPECT_NE(b.data, lender);
    EXPECT_TRUE(value_owns_data(&b));
    EXPECT_TRUE(value_is_complex(&b));
    EXPECT_EQ(b.count, 8u);
    // The real parts come first as one run and the zeroed imaginary parts follow, not interleaved,
    // so a 2 x 2 matrix counts 8 doubles.
    const double expect[8] = {1, 2, 3, 4, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(b.data, expect, sizeof expect), 0);
    EXPECT_EQ(lender[0], 1.0);
    value_release(nullptr, &b);

    ValueDescriptor o = matrix(1, 3);
    static_cast<double*>(o.data)[2] = 7;
    // The buffer may move as it grows, so the pointer is read from the slot again below. Element 2
    // is the last real part, and 3 + 2 = 5 is its imaginary part.
    ASSERT_EQ(make_complex_storage(&o), 0);
    EXPECT_EQ(o.count, 6u);
    EXPECT_EQ(static_cast<double*>(o.data)[2], 7.0);
    EXPECT_EQ(static_cast<double*>(o.data)[5], 0.0);
    value_release(nullptr, &o);
}

TEST(ConsoleInput, HooksAfterFlushAndDefaults) {
    char buffer[16] = "stale";
    // Without a hook a read fails with -1 and also empties the buffer, so a caller never sees old
    // text.
    EXPECT_EQ(read_input_line(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(read_key_nowait(), -1);
    EXPECT_EQ(read_wait_key(), -1);

    set_flush_hook(note_flush);
    set_line_input_hook(line_from_host);
    set_wait_key_hook(wait_key);
    t_events.clear();
    EXPECT_EQ(read_input_line(buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "typed");
    EXPECT_EQ(read_wait_key(), 'q');
    // Pending output is flushed before each of these reads, so a prompt is visible before the host
    // waits for input.
    EXPECT_EQ(t_events, "flush;line;flush;wait;");

    set_line_input_hook(failing_line);
    EXPECT_EQ(read_input_line(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    set_flush_hook(nullptr);
    set_line_input_hook(nullptr);
    set_wait_key_hook(nullptr);
}
