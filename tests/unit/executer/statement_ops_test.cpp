// The statement handlers below what a program shows: locate's operand checks
// and the stack they leave, the pieces in which printdos hands text to the
// output hook, and the traced line and file markers of the single-step
// executer.
#include <string>
#include <vector>

#include "executer.h"
#include "statements_fixture.h"

namespace {

// The hook set below is a lambda that captures nothing, so it collects into this function-local
// static. The vector outlives each case, which is why the loop has to clear it before every run.
std::vector<std::string>& pieces() {
    static std::vector<std::string> p;
    return p;
}

// Both operands must be real 1x1 values. Fractions are cut off, not rounded: 2.9 and 1.99 give row
// 2 and column 1. The row is checked before the column, so "locate 0, 0" reports ROW.
TEST_F(Statements, LocateChecksItsOperandsAndUnwindsOnFailure) {
    using Build = void (*)(Code&, uint64_t);
    const struct {
        const char* what;
        Build operands;
        int error; // 0: the cursor sequence is printed
        // The name the message carries: it tells the two uses of error 94 apart (ROW or COLUMN)
        // and is empty for the other errors.
        const char* detail;
        const char* output;
    } cases[] = {
        {"locate 3, 5", [](Code& c, uint64_t) { c.integer(3).integer(5); }, 0, "", "\x1b[3;5H"},
        {"locate 2.9, 1.99", [](Code& c, uint64_t) { c.real(2.9).real(1.99); }, 0, "", "\x1b[2;1H"},
        {"locate {4}, {6}", [](Code& c, uint64_t) { constant(constant(c, 1, 1, {4}), 1, 1, {6}); },
         0, "", "\x1b[4;6H"},
        {"locate 0, 5", [](Code& c, uint64_t) { c.integer(0).integer(5); }, 94, "ROW", ""},
        {"locate 0, 0", [](Code& c, uint64_t) { c.integer(0).integer(0); }, 94, "ROW", ""},
        {"locate 3, 0", [](Code& c, uint64_t) { c.integer(3).integer(0); }, 94, "COLUMN", ""},
        {"locate {0}, 2", [](Code& c, uint64_t) { constant(c, 1, 1, {0}).integer(2); }, 94, "ROW",
         ""},
        {"locate 3", [](Code& c, uint64_t) { c.integer(3); }, 159, "", ""},
        {"locate 1, 2, 3", [](Code& c, uint64_t) { c.integer(1).integer(2).integer(3); }, 159, "",
         ""},
        {"locate {1 2}, 3",
         [](Code& c, uint64_t) {
             // Two elements are refused with 41 whichever way they lie, 1x2 here and 2x1 in the
             // next row, while the 1x1 constants above pass as numbers.
             constant(c, 1, 2, {1, 2}).integer(3);
         },
         41, "", ""},
        {"locate 3, {1; 2}",
         [](Code& c, uint64_t) {
             constant(c.integer(3), 2, 1, {1, 2});
         },
         41, "", ""},
        {"locate \"a\", 3", [](Code& c, uint64_t) { c.string("a").integer(3); }, 165, "", ""},
        {"locate 3, \"a\"", [](Code& c, uint64_t) { c.integer(3).string("a"); }, 165, "", ""},
        {"row operand a target",
         [](Code& c, uint64_t x) { c.operand(MAT + OP_TARGET, x).integer(3); }, 105, "", ""},
    };
    for (const auto& k : cases) {
        const uint64_t x = global("x");
        Code c;
        // The line marker comes before the operands, so a failure has a line to report; the
        // message check below expects this 7.
        c.line(7);
        k.operands(c, x);
        c.u32(LOCATE).u32(AUTOSTOP);
        const int result = run(c);
        if (k.error == 0) {
            EXPECT_EQ(result, EXLOOP_FINISHED) << k.what;
            // Success consumes both operands and leaves the stack empty.
            EXPECT_EQ(top_, 0) << k.what;
            EXPECT_TRUE(messages().empty()) << k.what;
        } else {
            EXPECT_EQ(result, EXLOOP_FAILED) << k.what;
            // This is an assertion because the next checks index messages()[0], which must exist.
            // It also demands exactly one message per failure, so nothing may carry over from the
            // case before.
            ASSERT_EQ(message_numbers(), std::vector<int>{k.error}) << k.what;
            EXPECT_EQ(messages()[0].name, k.detail) << k.what;
            EXPECT_EQ(messages()[0].line, 7u) << k.what;
        }
        // Failing rows expect an empty string here: a good row followed by a bad column must not
        // print part of the cursor sequence.
        EXPECT_EQ(output_text(), k.output) << k.what;
        reset();
    }
}

TEST_F(Statements, PrintdosHandsTextToTheOutputHookInBoundedPieces) {
    set_output_hook([](const char* t) { pieces().emplace_back(t); });
    std::string long_text;
    // The alphabet repeats every 26 bytes and 1023 is not a multiple of 26 (it leaves 9), so a
    // piece lost, repeated or out of order would shift the letters in the joined text.
    for (int i = 0; i < 2500; ++i) long_text += char('a' + i % 26);
    // Eight bytes of a number are its characters, up to the first zero byte.
    double abc = 0, full = 0;
    std::memcpy(&abc, "ABC\0\0\0\0\0", 8);
    // Only the eight letters are copied, not the literal's terminator. The number then holds no
    // zero byte, and its text has to end by length alone.
    std::memcpy(&full, "ABCDEFGH", 8);
    const struct {
        const char* what;
        std::string text; // a string constant, unless a number is given
        const double* number;
        // Read only when a number is given: it is then pushed as a 1x1 matrix constant instead of
        // a scalar.
        bool matrix;
        // Expected length of each hook call, in order. For 2500 bytes this is 1023 + 1023 + 454;
        // the empty string expects no call at all, not one call with empty text.
        std::vector<size_t> sizes;
        std::string joined;
    } cases[] = {
        {"2500 bytes", long_text, nullptr, false, {1023, 1023, 454}, long_text},
        {"1023 bytes",
         long_text.substr(0, 1023),
         nullptr,
         false,
         {1023},
         long_text.substr(0, 1023)},
        {"1024 bytes",
         long_text.substr(0, 1024),
         nullptr,
         false,
         {1023, 1},
         long_text.substr(0, 1024)},
        {"empty string", "", nullptr, false, {}, ""},
        {"scalar ABC", "", &abc, false, {3}, "ABC"},
        {"scalar of eight letters", "", &full, false, {8}, "ABCDEFGH"},
        {"1x1 matrix", "", &full, true, {8}, "ABCDEFGH"},
    };
    for (const auto& k : cases) {
        pieces().clear();
        Code c;
        c.line(1);
        if (!k.number)
            c.string(k.text);
        else if (k.matrix)
            constant(c, 1, 1, {*k.number});
        else
            c.real(*k.number);
        c.u32(PRINTDOS).u32(AUTOSTOP);
        EXPECT_EQ(run(c), EXLOOP_FINISHED) << k.what;
        EXPECT_EQ(top_, 0) << k.what;
        std::vector<size_t> sizes;
        std::string joined;
        // Lengths and text are compared separately: the lengths show where the text was cut, the
        // joined text that no byte was lost at a cut.
        for (const auto& p : pieces()) {
            sizes.push_back(p.size());
            joined += p;
        }
        EXPECT_EQ(sizes, k.sizes) << k.what;
        EXPECT_EQ(joined, k.joined) << k.what;
    }
}

TEST_F(Statements, PrintdosRefusesAMissingOperandAndOtherTypes) {
    CallFrame frame{};
    frame.top = 0;
    // The handler is called directly, with the top equal to the frame's top, so the statement has
    // no operand. The error number comes back negated.
    EXPECT_EQ(op_printdos(&ws_, stack_.data(), hash_, &frame, 0), -105);
    // Only the type word of the slot is set, so the refusal has to come from the type.
    stack_[1].type = STRARRAY | tw::NOT_OWNED;
    EXPECT_EQ(op_printdos(&ws_, stack_.data(), hash_, &frame, 1), -165);
    EXPECT_TRUE(output_text().empty());
}

TEST_F(Statements, TracedMarkersStoreTheirPositionAndWriteToTheChosenSinks) {
    const int prog = source_file_id(ws_.source_files, "prog");
    // The table uses file id 0 for the marker that writes nothing, so the registered name needs an
    // id above it.
    ASSERT_GT(prog, 0);
    const struct {
        const char* what;
        bool file_marker;
        uint32_t file_id;
        uint32_t line;
        // Bit 0x02 is absent from 0x48 and 0x08, and those rows write nothing whatever their other
        // bits are. With it, 0x0A writes to the screen and 0x42 to the other sink.
        uint32_t flags;
        const char* screen;
        const char* message; // intrinsic message (line) or error log (file)
    } cases[] = {
        {"line to the screen", false, 0, 12, 0x0A, "[12]\n", ""},
        {"line to the messages", false, 0, 12, 0x42, "", "[12]\n"},
        {"line without the line trace", false, 0, 12, 0x48, "", ""},
        {"line 0", false, 0, 0, 0x4A, "", ""},
        {"file to the screen", true, uint32_t(prog), 3, 0x0A, "prog\n", ""},
        {"file to the error log", true, uint32_t(prog), 3, 0x42, "", "prog\n"},
        {"file 0", true, 0, 3, 0x0A, "", ""},
        {"file without the line trace", true, uint32_t(prog), 3, 0x08, "", ""},
    };
    for (const auto& k : cases) {
        output_text().clear();
        error_text().clear();
        messages().clear();
        ctx_->trace_flags = k.flags;
        // No row uses 99 as line or file id, so a changed value proves that the marker stored its
        // own, and an unchanged one that it did not.
        ctx_->line = 99;
        ctx_->file_id = 99;
        Code c;
        // The code holds the marker's operand words without an opcode: file id and line for a file
        // marker, the line alone for a line marker.
        if (k.file_marker)
            c.u32(k.file_id).u32(k.line);
        else
            c.u32(k.line);
        const char* pc = c.data();
        if (k.file_marker) {
            op_t_file(&ws_, ctx_.get(), &pc);
            EXPECT_EQ(ctx_->file_id, k.file_id) << k.what;
        } else {
            op_t_line(&ws_, ctx_.get(), &pc);
            EXPECT_EQ(ctx_->file_id, 99u) << k.what;
        }
        // The handler must step over exactly its operands, 8 bytes for a file marker and 4 for a
        // line marker, or the executer would read the next opcode from the wrong place.
        EXPECT_EQ(pc, c.data() + c.size()) << k.what;
        // The position is stored even in the rows that write nothing, so later messages can still
        // name the line.
        EXPECT_EQ(ctx_->line, k.line) << k.what;
        EXPECT_EQ(output_text(), k.screen) << k.what;
        std::string posted;
        if (k.file_marker)
            posted = error_text();
        else
            for (const auto& m : messages()) posted += m.text;
        EXPECT_EQ(posted, k.message) << k.what;
    }
}

} // namespace
