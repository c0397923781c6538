// Operand, constant and host-argument pushes as the loop runs them.
#include "executer_fixture.h"

namespace {

using Pushes = ExecuterTest;

// Both operands are coded MAT, but the type word in the variable's own descriptor decides what
// reaches the stack: x arrives as a matrix, s as SCALAR_WORD with its value inline.
TEST_F(Pushes, VariablesArePushedAsCopiesWithTheirMarks) {
    std::vector<double> m = {1, 2, 3};
    const uint64_t x = global_matrix("x", m, 1, 3);
    const uint64_t s = global("s");
    value_of(s) = ValueDescriptor{};
    value_of(s).type = tw::SCALAR_WORD;
    value_of(s).inl.d = 2.5; // rows 0: a scalar is never "not initialised"

    Code c;
    c.operand(MAT, x).operand(MAT, s).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    // Stack slots count from 1, so top_ is the number of entries as well as the index of the last
    // one.
    ASSERT_EQ(top_, 2);
    // The same pointer shows that just the descriptor was copied. BORROWED marks the elements as
    // still belonging to the variable, so dropping the entry must not free them.
    EXPECT_EQ(stack_[1].data, m.data());
    EXPECT_EQ(stack_[1].type, MAT | tw::BORROWED);
    EXPECT_EQ(stack_[1].cols, 3);
    EXPECT_EQ(stack_[2].type, tw::SCALAR_WORD);
    EXPECT_EQ(stack_[2].inl.d, 2.5);
    top_ = 0; // nothing owned
}

TEST_F(Pushes, UninitialisedVariablesFail) {
    struct Case {
        const char* what;
        uint32_t code;
        int64_t rows, cols;
        uint32_t type;
    } cases[] = {
        {"matrix with rows 0", MAT, 0, 5, MAT},
        {"string with cols 0", STRING, 1, 0, STRING},
        {"string array with rows 0", STRARRAY, 0, 2, STRARRAY},
    };
    for (const Case& k : cases) {
        const uint64_t off = global("v");
        value_of(off) = ValueDescriptor{};
        value_of(off).type = k.type | tw::BORROWED;
        // One zero dimension is enough to fail: the matrix has 5 columns but no rows, the string 1
        // row but no columns.
        value_of(off).rows = k.rows;
        value_of(off).cols = k.cols;
        Code c;
        c.operand(k.code, off).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FAILED) << k.what;
        EXPECT_EQ(message_numbers(), std::vector<int>{152}) << k.what;
        top_ = 0;
        // The next case compares the complete message list with a single 152, so nothing of this
        // one may remain.
        reset();
    }
}

// The words follow a pattern. All contain 0x18000; OP_INDEXED adds 0x800 and OP_TARGET 0x1000, so
// both together give 0x19800. The last digit is 6 for the global codes, 7 for those beginning with
// L and 8 for PROC, and the sparse codes add 0x20. Other kinds are not told apart: MAT and
// STRARRAY give the same word.
TEST_F(Pushes, ReferencesAndTargetsCarryTheirFixedWords) {
    struct Case {
        uint32_t code;
        uint32_t type;
    } cases[] = {
        {MAT + OP_INDEXED, 0x18806},
        {STRARRAY + OP_INDEXED, 0x18806},
        {LMAT + OP_INDEXED, 0x18807},
        {LSTR + OP_INDEXED, 0x18807},
        {SPARSEMAT + OP_INDEXED, 0x18826},
        {LSPARSEMAT + OP_INDEXED, 0x18827},
        {STRING + OP_TARGET, 0x19006},
        {LARRAY + OP_TARGET, 0x19007},
        {PROC + OP_TARGET, 0x19008},
        {SPARSEMAT + OP_TARGET, 0x19026},
        {LSPARSEMAT + OP_TARGET, 0x19027},
        {ARRAY + OP_INDEXED + OP_TARGET, 0x19806},
        {LSTRARRAY + OP_INDEXED + OP_TARGET, 0x19807},
        {SPARSEMAT + OP_INDEXED + OP_TARGET, 0x19826},
        {LSPARSEMAT + OP_INDEXED + OP_TARGET, 0x19827},
    };
    Code c;
    // No symbols are made for these operands. The push stores the number itself in rows, and as
    // the numbers rise from 64 to 78, an entry that took its neighbour's operand would show.
    uint64_t operand = 64;
    for (const Case& k : cases) c.operand(k.code, operand++);
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    ASSERT_EQ(top_, int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(stack_[i + 1].type, cases[i].type) << cases[i].code;
        EXPECT_EQ(stack_[i + 1].rows, int64_t(64 + i)) << cases[i].code;
    }
    // These entries hold an operand number and no buffer, so lowering the top loses nothing.
    top_ = 0;
}

TEST_F(Pushes, CapacityIsTestedAgainstTheTop) {
    // With the top one below the capacity a push succeeds; at the capacity
    // it fails with 57, assignment targets too (a target written past the
    // stack's end corrupted the heap).
    for (int start : {CAPACITY - 1, CAPACITY}) {
        top_ = start;
        // The slots below the new entry are made to look like scalars, which have no data behind
        // them.
        for (int i = 1; i <= start; ++i) stack_[i].type = tw::SCALAR_WORD;
        Code c;
        c.integer(1).u32(AUTOSTOP);
        const int result = run(c);
        if (start == CAPACITY - 1) {
            EXPECT_EQ(result, EXLOOP_FINISHED);
            // Because slots count from 1, the slot with index CAPACITY is still a usable one, and
            // the push from CAPACITY - 1 fills it.
            EXPECT_EQ(top_, CAPACITY);
        } else {
            EXPECT_EQ(result, EXLOOP_FAILED);
            EXPECT_EQ(message_numbers(), std::vector<int>{57});
        }
        top_ = 0;
        reset();
    }
    for (int word : {MAT + OP_TARGET, LMAT + OP_TARGET, MAT + OP_INDEXED + OP_TARGET,
                     SPARSEMAT + OP_TARGET}) {
        top_ = CAPACITY;
        for (int i = 1; i <= CAPACITY; ++i) stack_[i].type = tw::SCALAR_WORD;
        Code target;
        target.operand(uint32_t(word), 64).u32(AUTOSTOP);
        EXPECT_EQ(run(target), EXLOOP_FAILED) << word;
        EXPECT_EQ(message_numbers(), std::vector<int>{57}) << word;
        top_ = 0;
        reset();
    }
}

// MASKON leaves no entry behind, so the integer, the real and the marker make a top of 3.
TEST_F(Pushes, ScalarConstantsAndMarkers) {
    Code c;
    c.u32(MASKON).integer(-7); // the integer stands 4 bytes past a boundary
    // The marker's operand is the bit pattern of a NaN with 1944 in its low half. The check below
    // masks off the upper 32 bits, so it holds for the number alone.
    c.real(0.25).u32(MARKER).u64(0x7FF8000000000000ull | 1944u).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 3);
    EXPECT_EQ(stack_[1].inl.d, -7.0);
    EXPECT_EQ(stack_[2].inl.d, 0.25);
    for (int i : {1, 2}) EXPECT_EQ(stack_[i].type, tw::SCALAR_WORD);
    EXPECT_EQ(stack_[3].type, tw::MARKER_WORD);
    EXPECT_EQ(stack_[3].inl.u & 0xFFFFFFFF, 1944u);
    top_ = 0;
}

TEST_F(Pushes, StringConstantOwnsAPaddedCopy) {
    Code c;
    const char text[] = "hello world";
    // A word count of 0 still gives a buffer, and one that holds the text.
    c.u32(STRCON_ORVIK).u64(0).u64(sizeof text).raw(text, sizeof text);
    c.string("").u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 2);
    EXPECT_EQ(stack_[1].type, uint32_t(STRING));
    EXPECT_STREQ(static_cast<char*>(stack_[1].data), "hello world");
    // The length takes in the terminating null: 11 letters give 12. count is in words of 8 bytes,
    // so 12 bytes round up to 2 words, and the empty string with its single null still takes 1.
    EXPECT_EQ(stack_[1].cols, 12);
    EXPECT_EQ(stack_[1].count, 2u);
    EXPECT_EQ(stack_[2].cols, 1);
    EXPECT_EQ(stack_[2].count, 1u);
}

TEST_F(Pushes, MatrixAndValueLiterals) {
    Code c;
    c.u32(2099).u32(1).u32(1).u32(1);                             // empty
    c.u32(2099).u32(1).u32(2).u32(2).f64(1).f64(2).f64(3).f64(4); // complex 1x2
    const double d[2] = {5, 6};
    // The five words ahead of the data take 20 bytes, which is no multiple of 8, so the doubles
    // have to be aligned before they are written. The 16 is their length in bytes.
    c.u32(2100).u32(2).u32(1).u32(MAT).u32(16).align().raw(d, 16); // 2x1 value
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 3);
    const ValueDescriptor& empty = stack_[1];
    EXPECT_EQ(empty.type, tw::EMPTY_MATRIX_WORD);
    // An empty matrix is kept as one element holding the missing value, so its dimensions do not
    // give it away; the type word does.
    EXPECT_EQ(empty.rows * empty.cols, 1);
    EXPECT_EQ(*static_cast<uint64_t*>(empty.data), MISSING_DEFAULT_BITS);
    const ValueDescriptor& z = stack_[2];
    EXPECT_EQ(z.type, MAT | tw::COMPLEX);
    // Complex data holds all real parts and then all imaginary parts, so 1x2 elements need 4
    // doubles, and index 3 is the imaginary part of the second element.
    EXPECT_EQ(z.count, 4u);
    EXPECT_EQ(static_cast<double*>(z.data)[3], 4.0);
    EXPECT_EQ(stack_[3].type, uint32_t(MAT));
    EXPECT_EQ(stack_[3].rows, 2);
    EXPECT_EQ(static_cast<double*>(stack_[3].data)[1], 6.0);
}

TEST_F(Pushes, ConstantIndexElements) {
    std::vector<double> row = {10, 20, 30};
    std::vector<double> square = {1, 2, 3, 4};
    std::vector<double> zvec = {1, 2, 7, 8}; // 1x2 complex: re 1 2, im 7 8
    // The first three values are the sizes, 1x1x4, and the elements 9 8 7 6 follow, so index 3
    // finds 6 and index 4 is out of range. The next array is 2x1x4, which is no vector, and even
    // index 0 fails there.
    std::vector<double> a114 = {1, 1, 4, 9, 8, 7, 6};
    std::vector<double> a214 = {2, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    const uint64_t r = global_matrix("r", row, 1, 3);
    const uint64_t q = global_matrix("q", square, 2, 2);
    const uint64_t z = global_matrix("z", zvec, 1, 2);
    value_of(z).type |= tw::COMPLEX;
    // An array keeps its number of dimensions in rows, hence the 3; the sizes themselves lead the
    // data.
    auto array = [&](const char* name, std::vector<double>& data) {
        uint64_t off = global_matrix(name, data, 3, 1);
        value_of(off).type = ARRAY | tw::BORROWED;
        return off;
    };
    const uint64_t a = array("a", a114), b = array("b", a214);
    const uint64_t s = global("s");
    value_of(s).type = tw::SCALAR_WORD;
    value_of(s).inl.d = 4;

    struct Case {
        uint64_t var;
        int k;
        int error;
        double value;
    } cases[] = {
        {s, 0, 0, 4},  {s, 1, 58, 0}, {q, 0, 3, 0},  {r, 2, 0, 30},
        {r, 3, 58, 0}, {a, 3, 0, 6},  {a, 4, 58, 0}, {b, 0, 547, 0},
    };
    for (const Case& k : cases) {
        Code c;
        c.u32(CONSTINDEX).u32(MAT).u32(uint32_t(k.k)).u64(k.var).u32(AUTOSTOP);
        const int result = run(c);
        if (k.error) {
            EXPECT_EQ(result, EXLOOP_FAILED) << k.var << " " << k.k;
            EXPECT_EQ(message_numbers(), std::vector<int>{k.error}) << k.var << " " << k.k;
        } else {
            ASSERT_EQ(result, EXLOOP_FINISHED) << k.var << " " << k.k;
            EXPECT_EQ(stack_[1].type, tw::SCALAR_WORD);
            EXPECT_EQ(stack_[1].inl.d, k.value) << k.var << " " << k.k;
        }
        // The cases share the variables made above, so a round clears just the stack top, the
        // context and the messages.
        top_ = 0;
        *ctx_ = ExecContext{};
        messages().clear();
    }
    // A complex vector gives a 1x1 complex matrix, not a scalar.
    Code c;
    // Index 1 takes the real part from data[1] and the imaginary part from data[1 + 2], which
    // gives 2 and 8.
    c.u32(CONSTINDEX).u32(MAT).u32(1).u64(z).u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    EXPECT_EQ(stack_[1].type, MAT | tw::COMPLEX);
    EXPECT_EQ(static_cast<double*>(stack_[1].data)[0], 2.0);
    EXPECT_EQ(static_cast<double*>(stack_[1].data)[1], 8.0);
}

TEST_F(Pushes, HostArguments) {
    // This is a local array, so its entry must stay borrowed: freeing it with the stack would free
    // memory that malloc never gave out.
    double data[2] = {1, 2};
    ArgEntry_s matrix{MAT, 1, 2, 0, 0, data, 0, 2, 0, 1};
    ArgEntry_s empty{MAT, 0, 0, 0, 0, nullptr, 0, 0, 0, 0};
    ArgEntry_s scalar{SCALAR, 0, 0, 0, 0, nullptr, 3.5, 0, 0, 0};
    Code c;
    c.operand(PUSHARGUMENT, uint64_t(&matrix)).operand(PUSHARGUMENT, uint64_t(&empty));
    c.operand(PUSHFREEABLEARGUMENT, uint64_t(&empty)).operand(PUSHARGUMENT, uint64_t(&scalar));
    c.u32(AUTOSTOP);
    ASSERT_EQ(run(c), EXLOOP_FINISHED);
    ASSERT_EQ(top_, 4);
    EXPECT_EQ(stack_[1].type, MAT | tw::BORROWED);
    EXPECT_EQ(stack_[1].data, data);
    for (int i : {2, 3}) EXPECT_EQ(stack_[i].type, tw::EMPTY_MATRIX_WORD) << i;
    EXPECT_EQ(stack_[4].inl.d, 3.5);
    EXPECT_EQ(matrix.owns, 1u); // the borrowed form leaves the entry's data alone
    // The top is passed as the number of entries to release, so it may be set to 0 only
    // afterwards.
    StackWhack(&ws_, stack_.data(), hash_, top_);
    top_ = 0;

    // Handed over, the data belongs to the stack; a scalar cannot be.
    auto* owned = static_cast<double*>(malloc(16));
    ArgEntry_s given{MAT, 1, 2, 0, 0, owned, 0, 2, 0, 1};
    Code h;
    h.operand(PUSHFREEABLEARGUMENT, uint64_t(&given)).u32(AUTOSTOP);
    ASSERT_EQ(run(h), EXLOOP_FINISHED);
    // The entry gives up ownership as the stack takes it. If both kept it, the 16 bytes would be
    // freed twice.
    EXPECT_EQ(given.owns, 0u);
    EXPECT_EQ(stack_[1].type, uint32_t(MAT));
    StackWhack(&ws_, stack_.data(), hash_, top_);
    top_ = 0;
    Code bad;
    bad.operand(PUSHFREEABLEARGUMENT, uint64_t(&scalar)).u32(AUTOSTOP);
    EXPECT_EQ(run(bad), EXLOOP_FAILED);
    EXPECT_EQ(message_numbers(), std::vector<int>{537});
}

TEST_F(Pushes, CompactStatementOperand) {
    Code c;
    c.operand(MAT + OP_TARGET, 128).u32(0);
    // The code word is handed over as an argument, so the position starts 4 bytes further on, at
    // the operand.
    const char* pos = c.data() + 4;
    EXPECT_EQ(
        push_statement_operand(&ws_, ctx_.get(), stack_.data(), hash_, &pos, 0, MAT + OP_TARGET),
        1);
    // Called directly, the function returns the new top, 1. The type word keeps the kind MAT
    // beside its marks, unlike the fixed words that the loop pushes for targets.
    EXPECT_EQ(stack_[1].type, uint32_t(MAT | tw::NOT_OWNED | tw::TARGET));
    EXPECT_EQ(stack_[1].rows, 128);
    // An unknown code is reported and leaves the position where it was.
    const char* at = c.data() + 4;
    EXPECT_EQ(push_statement_operand(&ws_, ctx_.get(), stack_.data(), hash_, &at, 1, KEYWORD), -1);
    EXPECT_EQ(at, c.data() + 4);
    EXPECT_EQ(output_text(), "OPC error = 5\n");
}

} // namespace
