// The format, outwidth, lpwidth and prcsn handlers, the CALL and CALL_LOC
// opcodes, and the print statement's closing newline and flush.
#include "errors.h"
#include "print_fixture.h"

namespace {

// Calls the statement handlers directly on a hand-built value stack and checks the return code,
// the code cursor and the state left in ws_ and ctx_. Slot 0 of stack_ is a blank descriptor and
// operands start at slot 1, so the top index passed to a handler equals the operand count. The
// helpers rebuild stack_ on each call, while formats, widths and frame_index persist within a
// test, so later checks build on earlier ones unless a test resets them.
class StatementTest : public PrintTest {
  protected:
    // Runs op_format with the override words and the given operands.
    int format(uint32_t mask, uint32_t value, std::initializer_list<ValueDescriptor> operands) {
        stack_.assign(1, ValueDescriptor{});
        for (const ValueDescriptor& v : operands) stack_.push_back(v);
        const uint32_t words[2] = {mask, value};
        const char* cursor = reinterpret_cast<const char*>(words);
        const int r = op_format(ws_, ctx_, stack_.data(), int(operands.size()), &cursor);
        // Both override words, 8 bytes, must be consumed even when the operands are refused;
        // otherwise execution would resume in the middle of the instruction.
        EXPECT_EQ(cursor, reinterpret_cast<const char*>(words) + 8);
        return r;
    }
    // Serves the handlers that take no override words and therefore no code cursor.
    int width_statement(int (*handler)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, int),
                        std::initializer_list<ValueDescriptor> operands) {
        stack_.assign(1, ValueDescriptor{});
        for (const ValueDescriptor& v : operands) stack_.push_back(v);
        return handler(ws_, ctx_, stack_.data(), int(operands.size()));
    }
};

// The mask names the fields to replace and the value word supplies their new contents. A bit named
// here but zero in the value is cleared, which is how LEFT gets switched off below.
constexpr uint32_t STYLE_LEFT_SEP = pfmask::STYLE | pfmask::LEFT | pfmask::SEPARATOR;

TEST_F(StatementTest, FormatSetsTheTargetWords) {
    // /RD 10,4: style 4, right-justified, blank separator, matrices only.
    EXPECT_EQ(format(pfmask::MATRIX | STYLE_LEFT_SEP | pfmask::OPERANDS, pf_make(4, 1, 0, 0, 0, 0),
                     {scalar(10), scalar(4)}),
              0);
    EXPECT_EQ(pf_style(ws_->matrix_format), 4u);
    EXPECT_EQ(ws_->matrix_format & pf::LEFT, 0u);
    // Width and precision come from the two operands; the value word holds 0 for both.
    EXPECT_EQ(pf_width(ws_->matrix_format), 10);
    EXPECT_EQ(pf_precision(ws_->matrix_format), 4);
    EXPECT_EQ(ws_->string_format, DEFAULT_STRING_FORMAT);
    EXPECT_EQ(ws_->string_array_format, DEFAULT_STRING_FORMAT);
    // 3.14159 rounds to 3.1416, six characters, so four blanks fill the width of 10 and the blank
    // separator follows.
    EXPECT_EQ(print({scalar(3.14159)}), "    3.1416 ");

    // /STR 10,-1: width 10 and whole texts.
    ws_->string_format = pf_make(2, 1, 1, 16, 16, 0);
    EXPECT_EQ(format(pfmask::STRING | pfmask::OPERANDS, 0, {scalar(10), scalar(-1)}), 0);
    EXPECT_EQ(pf_width(ws_->string_format), 10);
    EXPECT_NE(ws_->string_format & pf::ZERO_OR_WHOLE, 0u);
    // /SA 8,3 clears the whole-text bit.
    EXPECT_EQ(format(pfmask::STRARRAY | pfmask::OPERANDS, 0, {scalar(8), matrix(1, 1, {3})}), 0);
    EXPECT_EQ(ws_->string_array_format & pf::ZERO_OR_WHOLE, 0u);
    EXPECT_EQ(pf_precision(ws_->string_array_format), 3);

    // Row headers, on and flush; /MAT /ON changes bit 14 of matrix_format.
    const uint32_t before = ws_->matrix_format;
    // Without OPERANDS the operand list may be empty. AFTER and ON are in the mask but not in the
    // value, so they end up cleared, while ALWAYS and FLUSH end up set.
    EXPECT_EQ(format(pfmask::MATRIX | pfmask::ROW_HEADER | pfmask::AFTER | pfmask::ALWAYS |
                         pfmask::ON | pfmask::FLUSH,
                     pf_make(0, 0, 2, 0, 0, pf::ALWAYS | pf::FLUSH), {}),
              0);
    EXPECT_EQ(pf_row_header(ws_->matrix_format), 2u);
    EXPECT_EQ(ws_->matrix_format & (pf::ALWAYS | pf::AFTER | pf::ON | pf::FLUSH),
              pf::ALWAYS | pf::FLUSH);
    // STYLE is not in this mask, so the style set earlier has to survive.
    EXPECT_EQ(ws_->matrix_format & pf::STYLE_MASK, before & pf::STYLE_MASK);
}

TEST_F(StatementTest, FormatRefusesBadOperands) {
    const struct {
        uint32_t mask;
        std::vector<double> operands; // empty vector: a 2x1 matrix width
        int errors;
    } cases[] = {
        {pfmask::MATRIX, {81, 4}, 1},                             // matrix width above 80
        {pfmask::MATRIX, {10, 17}, 1},                            // matrix precision above 16
        {pfmask::STRARRAY, {300, 4}, 1},                          // text width above 255
        {pfmask::STRING, {-1, 4}, 1},    {pfmask::MATRIX, {}, 1}, // not a scalar
    };
    for (const auto& c : cases) {
        // The counter accumulates across calls, so it is reset to let each case check its own
        // number of posted errors.
        ctx_->error_counter = 0;
        const uint32_t before = ws_->matrix_format;
        int r;
        if (c.operands.empty())
            r = format(c.mask | pfmask::OPERANDS, 0, {matrix(2, 1, {1, 2}), scalar(1)});
        else
            r = format(c.mask | pfmask::OPERANDS, 0,
                       {scalar(c.operands[0]), scalar(c.operands[1])});
        EXPECT_EQ(r, ERROR_ALREADY_POSTED);
        EXPECT_EQ(int(ctx_->error_counter), c.errors);
        // A refused operand must not leave a half-applied format behind.
        EXPECT_EQ(ws_->matrix_format, before);
    }
    // Width and precision need exactly two operands.
    EXPECT_EQ(format(pfmask::MATRIX | pfmask::OPERANDS, 0, {scalar(1)}), -159);
}

// Accepted widths run from 1 to 256, and a fraction is cut off, so 40.9 gives 40. A value out of
// range returns -94 and a wrong operand count -159, both leaving the width alone.
TEST_F(StatementTest, WidthStatements) {
    const struct {
        std::vector<ValueDescriptor> operands;
        int result;
        int width; // the width afterwards, 0: unchanged
    } cases[] = {
        {{scalar(80)}, 0, 80},
        {{scalar(256)}, 0, 256},
        {{scalar(0)}, -94, 0},
        {{scalar(257)}, -94, 0},
        {{scalar(40.9)}, 0, 40},
        {{}, -159, 0},
        {{scalar(1), scalar(2)}, -159, 0},
    };
    for (const auto& c : cases) {
        // 77 is not the result of any case, so an unchanged width can be told from one that was
        // set.
        ctx_->output_width = 77;
        ws_->printer_width = 77;
        stack_.assign(1, ValueDescriptor{});
        for (const ValueDescriptor& v : c.operands) stack_.push_back(v);
        const int top = int(c.operands.size());
        EXPECT_EQ(op_otwidth(ws_, ctx_, stack_.data(), top), c.result);
        EXPECT_EQ(ctx_->output_width, c.width ? c.width : 77);
        // Runs on the same stack as the call before it, so op_otwidth must leave its operand
        // usable.
        EXPECT_EQ(op_lpwidth(ws_, ctx_, stack_.data(), top), c.result);
        EXPECT_EQ(ws_->printer_width, c.width ? c.width : 77);
    }
    // A matrix of more than one element and a string both give -41; a 1x1 matrix passes as a
    // scalar.
    EXPECT_EQ(width_statement(op_lpwidth, {matrix(2, 1, {10, 20})}), -41);
    EXPECT_EQ(width_statement(op_otwidth, {string("80")}), -41);
    EXPECT_EQ(width_statement(op_lpwidth, {matrix(1, 1, {60})}), 0);
    EXPECT_EQ(ws_->printer_width, 60);

    const uint32_t m = ws_->matrix_format;
    EXPECT_EQ(width_statement(op_precset, {matrix(1, 1, {3})}), 0);
    // op_precset accepts its operand and returns 0, yet matrix_format stays as it was.
    EXPECT_EQ(ws_->matrix_format, m);
    EXPECT_EQ(width_statement(op_precset, {}), -159);
}

TEST_F(StatementTest, CallFreesOnlyWhatTheStackOwns) {
    ValueDescriptor borrowed = matrix(1, 1, {1});
    // The pointer is saved because the test still owns this block and frees it after the call. The
    // BORROWED bit has to be set before the push, since the stack receives a copy of the
    // descriptor.
    double* kept_data = static_cast<double*>(borrowed.data);
    borrowed.type |= tw::BORROWED;
    stack_.assign(1, ValueDescriptor{});
    stack_.push_back(matrix(2, 2, {1, 2, 3, 4}));
    stack_.push_back(string("text"));
    stack_.push_back(borrowed);
    stack_.push_back(scalar(1));
    CallFrame frame{};
    // The zeroed frame has top 0, so all four slots lie above it and the call returns 0 as the new
    // top.
    EXPECT_EQ(op_call(ws_, stack_.data(), &frame, 4), 0);
    EXPECT_EQ(stack_[1].data, nullptr);
    EXPECT_EQ(stack_[2].data, nullptr);
    EXPECT_EQ(stack_[3].data, kept_data); // the borrowed value is left alone
    free(kept_data);
    frame.top = 3;
    // Here the stack top, 2, is already below the frame's top, 3, and comes back unchanged.
    EXPECT_EQ(op_call(ws_, stack_.data(), &frame, 2), 2);
}

// The local holds a record offset that must be a non-negative multiple of 64 once its fraction is
// dropped: 192.7 becomes 192, which is 3 * 64, while 65 and -64 give -169. An empty matrix holds
// no offset and gives -314. Success returns the unchanged stack top, here 2.
TEST_F(StatementTest, CallThroughALocalPointer) {
    const struct {
        ValueDescriptor local;
        int result;
    } cases[] = {
        {scalar(0), 2}, // 0 names the first global record
        {scalar(128), 2},    {matrix(1, 1, {192.7}), 2}, {scalar(65), -169},
        {scalar(-64), -169}, {matrix(0, 0, {}), -314},
    };
    for (const auto& c : cases) {
        // A successful call pushes a frame, so the index goes back to 0 for each case.
        ctx_->frame_index = 0;
        stack_.assign(1, ValueDescriptor{});
        stack_.push_back(c.local);
        stack_.push_back(scalar(9));
        const uint32_t operand = 0; // the local at base + 0
        const char* cursor = reinterpret_cast<const char*>(&operand);
        EXPECT_EQ(op_call_loc(ws_, ctx_, stack_.data(), 1, &cursor, 2), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(cursor, reinterpret_cast<const char*>(&operand) + 4);
            EXPECT_EQ(ctx_->frame_index, 1);
            EXPECT_EQ(ctx_->frames[1].top, 2);
            EXPECT_EQ(ctx_->frames[1].base, 2);
            EXPECT_EQ(ctx_->frames[1].record % 64, 0u);
        }
        // The call leaves the local in place, so the matrix cases still own their data here.
        value_release(ws_, &stack_[1]);
    }
    // Frames nest up to index 4096; the next one is too deep.
    ctx_->frame_index = 0;
    stack_.assign(1, ValueDescriptor{});
    stack_.push_back(scalar(64));
    int r = 0;
    // Starting from index 0, 4096 successful calls end exactly at index 4096; a negative result
    // would stop the loop early.
    for (int i = 0; i < 4096 && r >= 0; ++i) {
        const uint32_t operand = 0;
        const char* cursor = reinterpret_cast<const char*>(&operand);
        r = op_call_loc(ws_, ctx_, stack_.data(), 1, &cursor, 1);
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ctx_->frame_index, 4096);
    const uint32_t operand = 0;
    const char* cursor = reinterpret_cast<const char*>(&operand);
    EXPECT_EQ(op_call_loc(ws_, ctx_, stack_.data(), 1, &cursor, 1), -70);
}

// The hook is a plain function without a context argument, so its count has to live outside the
// fixture.
int g_flushes = 0;
void count_flush() {
    ++g_flushes;
}

// Code as the print statement compiles it: an item's override words, then
// the closing string constant and its PRINT with the override words.
std::vector<uint32_t> closing_code(const char* text) {
    // Words 0 and 1 are the item's overrides, word 2 the opcode, and word 3 brings the two 64-bit
    // sizes to byte 16, a multiple of 8. For "\n" the size is 2 with its terminator, so the sizes
    // are {1, 2}, the text takes one word and the whole code is 8 + 1 + 3 = 12 words.
    std::vector<uint32_t> code = {0, 0, STRCON_ORVIK, 0};
    const uint64_t size = strlen(text) + 1;
    const uint64_t words[2] = {(size + 7) / 8, size};
    code.resize(4 + 4);
    memcpy(&code[4], words, 16);
    std::vector<uint32_t> bytes((size + 3) / 4, 0);
    memcpy(bytes.data(), text, size);
    code.insert(code.end(), bytes.begin(), bytes.end());
    code.insert(code.end(), {uint32_t(PRINT), 0x0A80, 0});
    return code;
}

TEST_F(StatementTest, CallReturningNothingPrintsNothing) {
    // The code buffer must be 8-byte aligned as compiled code is.
    const struct {
        const char* closing;
        bool skipped;
    } cases[] = {{"\n", true}, {"\n\f", false}, {"", false}};
    for (const auto& c : cases) {
        std::vector<uint32_t> code = closing_code(c.closing);
        // Rounds up to whole 64-bit units, so an odd number of 32-bit words still fits.
        std::vector<uint64_t> aligned((code.size() + 1) / 2);
        memcpy(aligned.data(), code.data(), code.size() * 4);
        const char* start = reinterpret_cast<const char*>(aligned.data());
        const char* cursor = start;
        stack_.assign(2, ValueDescriptor{});
        // A top of 0 means that the call left no value to print.
        EXPECT_EQ(print_value(ws_, ctx_, stack_.data(), 0, &cursor, PRINT_TO_SCREEN), 0);
        // Only a closing text of exactly "\n" is skipped with its PRINT, moving the cursor 48
        // bytes. Otherwise it moves 8 bytes, past the item's overrides, and the closing text is
        // still to be run.
        EXPECT_EQ(cursor, c.skipped ? start + code.size() * 4 : start + 8) << c.closing;
    }
}

TEST_F(StatementTest, FlushFlagCallsTheFlushHook) {
    set_flush_hook(count_flush);
    g_flushes = 0;
    print({scalar(1)});
    EXPECT_EQ(g_flushes, 0);
    // The flag comes from the override words here, whereas the cases below store it in the
    // workspace formats. The count runs on through the test.
    print({scalar(1)}, pfmask::FLUSH, pf::FLUSH);
    EXPECT_EQ(g_flushes, 1);
    ws_->string_array_format |= pf::FLUSH;
    print({strings(1, 1, {"a"})});
    EXPECT_EQ(g_flushes, 2);
    // A string printed raw adds nothing.
    ws_->string_format |= pf::FLUSH;
    print({string("a")});
    EXPECT_EQ(g_flushes, 2);
    // The hook is set without reference to the fixture's workspace, so it would stay installed for
    // later tests if it were not cleared.
    set_flush_hook(nullptr);
}

} // namespace
