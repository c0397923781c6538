// The program buffer and its emitters, the control-statement stack and the
// small readers the statement compilers share.
#include "compiler_fixture.h"
#include "compiler/cursor.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"

namespace {

// Gives each test a compile state with an empty program buffer, so that emitters and readers can
// be called directly, without compiling a statement first.
class CodeBufferTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        cp_.ws = &ws_;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test writes
        // through a buffer that was not set up.
        ASSERT_EQ(program_buffer_init(&cp_), 0);
    }
    // Takes a byte offset, not a word index. The copy reads the word out of the char buffer
    // without an aliasing cast.
    uint32_t word_at(size_t offset) const {
        uint32_t w;
        std::memcpy(&w, cp_.base + offset, 4);
        return w;
    }
};

// An operand is a 4-byte type word followed by an 8-byte offset that must start on a multiple of
// 8. From byte 0 the type word ends at 4, so a padding word fills 4 to 7; from byte 4 it ends at 8
// and none is needed. Both cases put the offset at 8 and leave the position at 16. SCALAR is
// written as MAT, flag 1 adds OP_TARGET, and a "[" directly behind the name adds OP_INDEXED.
TEST_F(CodeBufferTest, OperandAlignmentAndCodes) {
    struct Case {
        size_t start;      // byte offset of the operand word
        const char* after; // the text behind the name
        uint32_t flags;
        uint32_t type;
        uint32_t word;
        size_t offset_at; // where the 64-bit offset lands
    } cases[] = {
        {0, "", 0, SCALAR, MAT, 8}, // aligned start: a padding word
        {4, "", 0, MAT, MAT, 8},    // 4 past a boundary: none
        {0, "[1]", 0, MAT, MAT + OP_INDEXED, 8},
        {0, " [1]", 0, MAT, MAT, 8}, // only the next character counts
        {0, "[", 1, SCALAR, MAT + OP_INDEXED + OP_TARGET, 8},
        {4, "", 1, STRING, STRING + OP_TARGET, 8},
    };
    for (const Case& c : cases) {
        // Filled with a nonzero pattern so that the check for a zero padding word proves the
        // emitter wrote it.
        std::memset(cp_.base, 0xEE, 32);
        char* pos = cp_.base + c.start;
        ASSERT_EQ(emit_operand(&cp_, &pos, c.after, "v", c.flags, 0x1234, c.type, 0, 0), 0);
        EXPECT_EQ(word_at(c.start), c.word);
        if (c.start == 0) {
            EXPECT_EQ(word_at(4), 0u);
        }
        uint64_t off;
        std::memcpy(&off, cp_.base + c.offset_at, 8);
        EXPECT_EQ(off, 0x1234u);
        EXPECT_EQ(pos, cp_.base + c.offset_at + 8);
    }
}

// Three words are written first: the code, the type (SCALAR again becomes MAT) and the index. They
// end at byte 12, so the 8-byte offset moves up to 16 and the operand ends at 24.
TEST_F(CodeBufferTest, ConstantIndexOperand) {
    char* pos = cp_.base;
    ASSERT_EQ(emit_indexed_constant_operand(&cp_, &pos, "v", 128, SCALAR, 2, 0, 0), 0);
    EXPECT_EQ(word_at(0), CONSTINDEX);
    EXPECT_EQ(word_at(4), uint32_t(MAT));
    EXPECT_EQ(word_at(8), 2u);
    uint64_t off;
    std::memcpy(&off, cp_.base + 16, 8);
    EXPECT_EQ(off, 128u);
    EXPECT_EQ(pos, cp_.base + 24);
}

// Growing may move the buffer, so every address kept into it has to be carried over: label
// targets, the positions on the control stack and the caller's own write position, which comes
// back as the return value.
TEST_F(CodeBufferTest, GrowthStepsAndMovedPositions) {
    // 2.5 MiB beyond the end mark grows the buffer by 3 MiB.
    int32_t before = cp_.capacity;
    cp_.labels = static_cast<CompilerLabel*>(std::calloc(2, sizeof(CompilerLabel)));
    cp_.label_count = 2;
    // A marker, not an address into the buffer; shifting it along with the real targets would make
    // an undefined label look defined.
    cp_.labels[0].target = LABEL_UNDEFINED;
    cp_.labels[1].target = cp_.base + 40;
    cp_.mstp = 1;
    cp_.ctl[1].position = cp_.base + 16;
    char* old_base = cp_.base;
    char* pos = cp_.end_mark;
    char* moved = program_buffer_grow(&cp_, pos, (5 << 20) / 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(cp_.capacity, before + 3 * (1 << 20));
    EXPECT_EQ(cp_.end_mark, cp_.base + cp_.capacity - 128);
    // Compared as distances from the base, because the base itself may have changed.
    EXPECT_EQ(moved - cp_.base, pos - old_base);
    EXPECT_EQ(cp_.labels[0].target, LABEL_UNDEFINED);
    EXPECT_EQ(cp_.labels[1].target, cp_.base + 40);
    EXPECT_EQ(cp_.ctl[1].position, cp_.base + 16);
    // A request that fits changes nothing.
    EXPECT_EQ(program_buffer_grow(&cp_, cp_.base, 8), cp_.base);
}

// Each word holds its own index, so the last one, at byte 2399996, shows that earlier growth lost
// neither data nor place. The position is passed by address because the emitter advances it and
// must replace it when the buffer moves.
TEST_F(CodeBufferTest, EmittersGrowTheBufferAsTheyWrite) {
    char* pos = cp_.base;
    for (int i = 0; i < 600000; ++i) ASSERT_EQ(emit_code_word(&cp_, &pos, uint32_t(i)), 0);
    EXPECT_EQ(pos - cp_.base, 2400000);
    EXPECT_EQ(word_at(4 * 599999), 599999u);
    EXPECT_EQ(cp_.status, 0u);
}

// The value decides the code, not the spelling: "2.5e1" is 25 and becomes INTSCAL, while
// 0x80000000 is 2147483648, one more than a signed 32-bit word holds, and becomes SCAL. The "0v"
// form gives the bits of a double as hex digits and stays SCAL even for a whole number such as
// 2.0.
TEST_F(CodeBufferTest, NumericConstants) {
    struct Case {
        const char* text;
        uint32_t code;
        double value;
        size_t consumed;
    } cases[] = {
        {"0x10", INTSCAL, 16, 4},
        {"0x80000000", SCAL, 2147483648.0, 10},
        {"0v4000000000000000", SCAL, 2.0, 18},
        {"0v3ff0000000000000", SCAL, 1.0, 18},
        {"0b101+", INTSCAL, 5, 5},
        {"42", INTSCAL, 42, 2},
        {"2.5e1", INTSCAL, 25, 5},
        {"3.5", SCAL, 3.5, 3},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s", c.text);
        char* cur = text;
        // Starting at 4 puts the code word at 4 and a double at 8, already on its 8-byte boundary,
        // so no padding shifts the offsets read below.
        char* pos = cp_.base + 4;
        ASSERT_EQ(emit_numeric_constant(&ws_, &cp_, &cur, &pos), 1) << c.text;
        EXPECT_EQ(size_t(cur - text), c.consumed) << c.text;
        EXPECT_EQ(word_at(4), c.code) << c.text;
        if (c.code == INTSCAL) {
            EXPECT_EQ(int32_t(word_at(8)), int32_t(c.value)) << c.text;
        } else {
            double v;
            std::memcpy(&v, cp_.base + 8, 8);
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    char none[] = "abc";
    char* cur = none;
    char* pos = cp_.base;
    // Text that starts no number returns 0 and leaves the cursor where it was, so the caller can
    // try another reading.
    EXPECT_EQ(emit_numeric_constant(&ws_, &cp_, &cur, &pos), 0);
    EXPECT_EQ(cur, none);
    // A short digit string fills the low bits: the pattern 1 is the smallest positive double,
    // about 4.9e-324.
    double smallest = parse_hex_bit_pattern("1", nullptr);
    EXPECT_GT(smallest, 0.0);
    EXPECT_LT(smallest, 1e-300);
}

TEST_F(CodeBufferTest, ZeroLiterals) {
    for (const char* z : {"0", "0.5", "0x0", "0v0"})
        EXPECT_TRUE(numeric_literal_is_zero(&ws_, z)) << z;
    for (const char* nz : {"1", ". ", "abc"}) EXPECT_FALSE(numeric_literal_is_zero(&ws_, nz)) << nz;
}

// The reader takes the longest operator it knows, with exceptions that depend on what follows:
// "!==" yields "!" while "!=" is taken whole. The word flag is 1 for "and", "eq" and "...", but 0
// for the dotted ".and". The cursor advances by exactly the length of the token.
TEST_F(CodeBufferTest, OperatorTokens) {
    struct Case {
        const char* text;
        const char* token;
        uint32_t word;
    } cases[] = {
        {"!==", "!", 0},       {"!=", "!=", 0},     {"$==x", "$==", 0}, {"$|a", "$|", 0},
        {"->x", "->", 0},      {"*~", "*~", 0},     {"<=", "<=", 0},    {"||", "||", 0},
        {".and x", ".and", 0}, {".*.", ".*.", 0},   {".'x", ".'", 0},   {".5", ".", 0},
        {"...", "...", 1},     {"and b", "and", 1}, {"eq", "eq", 1},    {"./x", "./", 0},
    };
    for (const Case& c : cases) {
        char text[32], token[40];
        std::snprintf(text, sizeof(text), "%s", c.text);
        char* cur = text;
        // No case expects 9, so a reader that left the flag unwritten would fail.
        uint32_t word = 9;
        ASSERT_EQ(compiler_read_operator(&cp_, &cur, token, &word, 0, 0, 0), 0) << c.text;
        EXPECT_STREQ(token, c.token) << c.text;
        EXPECT_EQ(word, c.word) << c.text;
        EXPECT_EQ(size_t(cur - text), std::strlen(c.token)) << c.text;
    }
    char digit[] = "7";
    char* cur = digit;
    char token[40];
    // A digit starts no operator: the token comes back empty and the result is 1. The flag pointer
    // may be null when the caller has no use for it.
    EXPECT_EQ(compiler_read_operator(&cp_, &cur, token, nullptr, 1, 0, 0), 1);
    EXPECT_STREQ(token, "");
    EXPECT_EQ(errors().at(0), "8 Syntax error");
}

// In the accepted cases the dot follows "[" and is followed by a comma, or follows a comma and is
// followed by "]". A dot alone between both brackets is refused, and so is one with a blank behind
// it.
TEST_F(CodeBufferTest, IndexDotStandsAloneAfterBracketOrComma) {
    struct Case {
        const char* text;
        size_t dot; // index of the dot
        bool is_index_dot;
    } cases[] = {
        {"[., 2]", 1, true}, {"[1, .]", 4, true}, {"[.]", 1, false}, {"[1,. 3]", 3, false}};
    for (const Case& c : cases) {
        char text[32], token[40];
        std::snprintf(text, sizeof(text), "%s", c.text);
        cp_.stmt_start = text;
        char* cur = text + c.dot;
        uint32_t word = 0;
        int r = compiler_read_operator(&cp_, &cur, token, &word, 0, 0, 0);
        if (c.is_index_dot) {
            EXPECT_EQ(r, 0) << c.text;
            EXPECT_EQ(word, 1u) << c.text;
        } else {
            EXPECT_EQ(r, 1) << c.text;
        }
    }
    // The statement text was a local array of the loop body, so the pointer must not outlive it
    // into the teardown.
    cp_.stmt_start = nullptr;
}

// The loop starts at 1 because the stack takes one entry fewer than OPERATOR_STACK_SIZE; the next
// push returns 1 and posts the error.
TEST_F(CodeBufferTest, OperatorStackOverflow) {
    for (int i = 1; i < OPERATOR_STACK_SIZE; ++i)
        ASSERT_EQ(operator_stack_push(&cp_, "x", PLUS, 70, 0, 0, 0), 0);
    EXPECT_EQ(operator_stack_push(&cp_, "x", PLUS, 70, 0, 0, 0), 1);
    EXPECT_EQ(errors().at(0), "4 Compiler stack overflow - too complex");
}

TEST_F(CodeBufferTest, ControlStackLimitAndMismatchReports) {
    for (int i = 0; i < 299; ++i) ASSERT_EQ(control_stack_push(&cp_, IF, cp_.base, 0, 7), 0);
    EXPECT_EQ(control_stack_push(&cp_, IF, cp_.base, 0, 7), 1);
    cp_.mstp = 1;
    cp_.ctl[1].kind = ITERINIT;
    EXPECT_EQ(count_open_for_loops(&cp_), 1);
    report_block_mismatch(&cp_, ENDIF, 0, 0, 12, "f.ov");
    ASSERT_EQ(captured_messages().size(), 2u);
    EXPECT_EQ(captured_messages()[0].number, 1001);
    EXPECT_EQ(captured_messages()[0].text, "found keyword 'ENDIF' : Expected keyword 'ENDFOR' ");
    EXPECT_EQ(captured_messages()[0].line, 12u);
    EXPECT_EQ(captured_messages()[1].text, "Possible start of statement:");
    EXPECT_EQ(captured_messages()[1].line, 7u);
    // Only one report until the guard is reset; and none inside a procedure
    // whose base hides the open entry.
    report_block_mismatch(&cp_, ENDO, 0, 0, 13, "f.ov");
    EXPECT_EQ(captured_messages().size(), 2u);
    cp_.block_report_guard = 0;
    // With the base at 1, entry 1 belongs to the code outside the procedure, so the report expects
    // nothing. The kind -1 stands for the end of the file.
    cp_.proc_base = 1;
    report_block_mismatch(&cp_, -1, 0, 0, 14, "f.ov");
    EXPECT_EQ(captured_messages().back().text, "Possible start of statement:");
    EXPECT_EQ(captured_messages()[2].text, "found 'End of File' : Expected nothing ");
}

// File number 0 writes nothing and leaves the position alone. Any other marker is three words: the
// code, the file number and the line.
TEST_F(CodeBufferTest, FileMarkerWithoutFileIsNothing) {
    char* pos = cp_.base;
    EXPECT_EQ(emit_file_marker(&cp_, 0, 5, &pos), 0);
    EXPECT_EQ(pos, cp_.base);
    EXPECT_EQ(emit_file_marker(&cp_, 3, 5, &pos), 0);
    EXPECT_EQ(word_at(0), T_FILE);
    EXPECT_EQ(word_at(4), 3u);
    EXPECT_EQ(word_at(8), 5u);
}

TEST(CursorTest, BlanksCommasAndMatching) {
    char tab[] = "\tx";
    EXPECT_EQ(skip_blanks(tab), tab);
    char commas[] = " , ,a";
    EXPECT_EQ(*skip_blanks_and_commas(commas), 'a');
    char spaces[] = "   ";
    char* cur = spaces;
    // Asking for character 0 matches the terminator: three blanks are skipped, the zero at index 3
    // is matched, and the cursor ends at 4, past the text, where it must not be read.
    EXPECT_EQ(skip_blanks_match_char(&cur, 0), 1);
    EXPECT_EQ(cur, spaces + 4);
    char paren[] = "  (x";
    cur = paren;
    // Without a match the blanks stay skipped, so the cursor rests on the "(" at index 2.
    EXPECT_EQ(skip_blanks_match_char(&cur, ')'), 0);
    EXPECT_EQ(cur, paren + 2);
}

// The limit of 32 counts characters without the terminator, so the buffer needs at least 33 bytes.
// A result of 0 has two meanings: a name that is too long posts error 91, while text that does not
// start a name posts nothing and leaves the report to the caller.
TEST_F(CodeBufferTest, NamesAndFileNames) {
    char name32[] = "abcdefghijabcdefghijabcdefghijab=1";
    char buffer[41];
    char* cur = name32;
    EXPECT_EQ(compiler_read_name(&cp_, &cur, buffer, 32, 0, 0), 1);
    EXPECT_EQ(std::strlen(buffer), 32u);
    char name33[] = "abcdefghijabcdefghijabcdefghijabc";
    cur = name33;
    EXPECT_EQ(compiler_read_name(&cp_, &cur, buffer, 32, 0, 0), 0);
    EXPECT_EQ(errors().at(0), "91 Symbol too long");
    char digit[] = "1abc";
    cur = digit;
    captured_messages().clear();
    EXPECT_EQ(compiler_read_name(&cp_, &cur, buffer, 32, 0, 0), 0);
    EXPECT_TRUE(captured_messages().empty());

    char files[] = "\"a b\" c,d";
    char fname[1024];
    cur = files;
    EXPECT_EQ(read_file_name_token(&cp_, &cur, fname, 0, 0), 1);
    EXPECT_STREQ(fname, "a b");
    cur = skip_blanks(cur);
    EXPECT_EQ(read_file_name_token(&cp_, &cur, fname, 0, 0), 1);
    EXPECT_STREQ(fname, "c"); // a bare token ends at a comma
    char quoted_comma[] = "\"x,y\"";
    cur = quoted_comma;
    EXPECT_EQ(read_file_name_token(&cp_, &cur, fname, 0, 0), 1);
    EXPECT_STREQ(fname, "x");
    // Only a dot in the last path component counts, so the one in the folder "p.q" does not.
    EXPECT_TRUE(has_file_extension("/p.q/r.ov"));
    EXPECT_FALSE(has_file_extension("/p.q/r"));
}

// An "=" inside brackets, parentheses or quotes is passed over, and so is one that is part of a
// comparison. In the first case the "==" at 4 is inside the brackets and the result is the "=" at
// 10, ahead of the quoted one. An escaped quote does not end a string, so the "=" in the last case
// is still quoted text.
TEST(AssignmentFinderTest, FindsTheTopLevelAssignment) {
    struct Case {
        const char* text;
        int at; // index of the assignment "=", -1 for none
    } cases[] = {
        {"x[a == 1] = \"p=q\"", 10},
        {"a == b", -1},
        {"a <= b", -1},
        {"a >= b", -1},
        {"a != b", -1},
        {"a /= b", -1},
        {"f(a=1)", -1},
        {"x = 1", 2},
        {"s = \"a\\\"=\" ", 2},
        {"\"a\\\"=b\"", -1},
    };
    for (const Case& c : cases) {
        char text[64];
        std::snprintf(text, sizeof(text), "%s", c.text);
        char* eq = find_assignment_operator(text);
        EXPECT_EQ(eq ? int(eq - text) : -1, c.at) << c.text;
    }
}

} // namespace
