// Raising and unwinding: results of raise_error, freeing shared and owned
// temporaries once, the freed-address table, trapped errors and the error intrinsic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "hooks.h"

namespace {

std::string g_text;
void capture_text(const char* text) {
    g_text += text;
}

// An operand stack whose slot 0 holds the floor of the running statement.
struct Stack {
    // The floor is stored in slot 0's count, where the unwinding looks for it. The other slots
    // start as zeros, so an unused one has no buffer.
    explicit Stack(int floor = 0) {
        memset(slots, 0, sizeof slots);
        slots[0].count = static_cast<uint32_t>(floor);
    }
    // The buffer comes from calloc so that it can be released with free, by the unwinding or by
    // the test. Stack has no destructor: what the unwinding leaves alone, the test has to free.
    ValueDescriptor* matrix(int i, int64_t n) {
        ValueDescriptor* v = &slots[i];
        v->data = calloc(n, sizeof(double));
        v->type = MAT;
        v->rows = 1;
        v->cols = n;
        v->count = n;
        return v;
    }
    // The value sits in the descriptor itself and data stays null, so there is no buffer to free.
    ValueDescriptor* scalar(int i, double x) {
        ValueDescriptor* v = &slots[i];
        v->type = tw::SCALAR_WORD;
        v->inl.d = x;
        return v;
    }
    // cols counts the terminating zero, while count is the size in 8-byte words, rounded up:
    // "text" gives cols 5 and count 1, and a text of 8 characters needs 2 words.
    ValueDescriptor* string(int i, const char* text) {
        ValueDescriptor* v = &slots[i];
        v->data = strdup(text);
        v->type = STRING;
        v->rows = 1;
        v->cols = static_cast<int64_t>(strlen(text) + 1);
        v->count = (strlen(text) + 8) / 8;
        return v;
    }
    ValueDescriptor slots[16];
};

class Unwinding : public ::testing::Test {
  protected:
    // The ASSERT keeps the test body from running without a table. TearDown also checks that
    // freeing the table sets the holder back to null.
    void SetUp() override {
        ASSERT_EQ(create_address_hash(&holder), 0);
        g_text.clear();
        set_error_hook(capture_text);
    }
    void TearDown() override {
        set_error_hook(nullptr);
        free_address_hash(&holder);
        EXPECT_EQ(holder, nullptr);
    }
    WorkspaceInfo ws{};
    tbbAddressHash* holder = nullptr;
};

// The result is negative whatever the sign of the number: 41 and -41 both give -41, and 0 gives
// -1, so a caller cannot take it for success.
TEST_F(Unwinding, RaiseErrorResults) {
    struct {
        int number, result;
    } cases[] = {{0, -1}, {41, -41}, {-41, -41}, {105, -105}};
    for (const auto& c : cases) {
        Stack s;
        s.matrix(1, 3);
        EXPECT_EQ(raise_error(&ws, s.slots, holder, 1, c.number), c.result) << c.number;
        EXPECT_EQ(s.slots[1].data, nullptr);
        // All bits of the mask must be set: a released slot no longer counts as the owner of a
        // buffer.
        EXPECT_EQ(s.slots[1].type & tw::NOT_OWNED, tw::NOT_OWNED);
    }
}

TEST_F(Unwinding, SharedBufferIsFreedOnceAndBothSlotsNulled) {
    // Run with and without a table: two slots of one stack that share a buffer must be recognized
    // even when there is no table to remember freed addresses.
    for (tbbAddressHash* h : {holder, static_cast<tbbAddressHash*>(nullptr)}) {
        Stack s;
        ValueDescriptor* a = s.matrix(1, 4);
        s.slots[2] = *a; // a second temporary over the same buffer
        s.slots[2].type |= tw::DATAFRAME;
        s.matrix(3, 2);
        StackWhack(&ws, s.slots, h, 3);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(s.slots[i].data, nullptr) << i;
            EXPECT_EQ(s.slots[i].type & tw::DATAFRAME, 0u) << i;
        }
    }
}

TEST_F(Unwinding, LaterUnwindingOfTheRunSkipsBuffersFreedEarlier) {
    Stack first;
    // The address is kept apart because the unwinding sets the slot's data to null.
    void* p = first.matrix(1, 8)->data;
    Stack second;
    // The copy has to be made before the first unwinding, while the slot still holds the address.
    // The second unwinding can know of the earlier free only through the table.
    second.slots[1] = first.slots[1]; // still points at p after the first unwinding
    EXPECT_EQ(raise_error(&ws, first.slots, holder, 1, 30), -30);
    EXPECT_EQ(was_freed(holder, holder, p), 1);
    EXPECT_EQ(raise_error(&ws, second.slots, holder, 1, 30), -30);
    EXPECT_EQ(second.slots[1].data, nullptr);
}

TEST_F(Unwinding, ThreadsSharingTheRunTableFreeASharedBufferOnce) {
    // Whether the two threads really meet at the shared buffer depends on timing, so one round
    // would prove little.
    for (int round = 0; round < 50; ++round) {
        Stack a, b;
        void* shared = a.matrix(1, 16)->data;
        b.slots[1] = a.slots[1];
        b.matrix(2, 4);
        // Each thread unwinds its own stack; the table is what tells one of them that the other
        // has already taken the buffer. Both are joined before the stacks go out of scope.
        std::thread ta([&] { StackWhack(&ws, a.slots, holder, 1); });
        std::thread tb([&] { StackWhack(&ws, b.slots, holder, 2); });
        ta.join();
        tb.join();
        EXPECT_EQ(was_freed(holder, holder, shared), 1);
        EXPECT_EQ(a.slots[1].data, nullptr);
        EXPECT_EQ(b.slots[1].data, nullptr);
    }
}

// With the floor at 2, slots 1 and 2 belong to the caller and stay. Above it, the target in slot
// 3, the borrowed array in slot 4 and the inline scalar in slot 5 stay too, while the FRAME_OWNED
// matrix and the string are freed.
TEST_F(Unwinding, OnlyOwnedTemporariesAboveTheFloorAreFreed) {
    Stack s(2);
    void* below = s.matrix(1, 1)->data;
    void* at_floor = s.matrix(2, 1)->data;
    ValueDescriptor* target = s.matrix(3, 1);
    target->type |= tw::TARGET;
    // This array is on the C++ stack, so passing it to free would be an error, not just a wrong
    // result.
    double borrowed_data[2] = {1, 2};
    s.slots[4].type = MAT | tw::BORROWED;
    s.slots[4].data = borrowed_data;
    s.scalar(5, 3.5);
    ValueDescriptor* frame_owned = s.matrix(6, 2);
    frame_owned->type |= tw::FRAME_OWNED;
    s.string(7, "text");

    StackWhack(&ws, s.slots, holder, 7);
    EXPECT_EQ(s.slots[1].data, below);
    EXPECT_EQ(s.slots[2].data, at_floor);
    EXPECT_NE(s.slots[3].data, nullptr);
    EXPECT_EQ(s.slots[4].data, borrowed_data);
    EXPECT_EQ(s.slots[5].inl.d, 3.5);
    EXPECT_EQ(s.slots[6].data, nullptr);
    EXPECT_EQ(s.slots[7].data, nullptr);
    // The buffers that the unwinding left still belong to the test.
    free(below);
    free(at_floor);
    free(target->data);
}

TEST_F(Unwinding, FreedAddressTable) {
    // A holder that already has a table is refused with 99. The call gets a copy of the pointer,
    // so the fixture's holder cannot be changed by it.
    tbbAddressHash* again = holder;
    EXPECT_EQ(create_address_hash(&again), 99);

    void* p = malloc(16);
    EXPECT_EQ(was_freed(holder, holder, p), 0);
    // 0 means this call freed the buffer, 1 that its address was already recorded and nothing was
    // done.
    EXPECT_EQ(free_once(&ws, holder, holder, p), 0);
    EXPECT_EQ(free_once(&ws, holder, holder, p), 1);
    EXPECT_EQ(was_freed(holder, holder, p), 1);

    // record_freed only notes an address and frees nothing, so the address of a local variable
    // will do.
    int on_stack = 0;
    EXPECT_EQ(record_freed(&ws, holder, holder, &on_stack), 0);
    EXPECT_EQ(record_freed(&ws, holder, holder, &on_stack), 1);
    EXPECT_EQ(free_once(&ws, holder, holder, &on_stack), 1); // recorded: never freed
}

// Two numbers are passed: 9 is the code put into the missing value when errors are trapped, 36 the
// error returned as -36 when they are not. The trapped result, 2, equals the top passed in. Either
// way x loses its buffer, but only the untrapped error unwinds slot 1.
TEST_F(Unwinding, TrappedErrorBecomesAMissingValueWithTheCode) {
    ExecContext ctx{};
    ctx.ws = &ws;
    struct {
        uint32_t trap;
        int result;
    } cases[] = {{1, 2}, {0, -36}};
    for (const auto& c : cases) {
        ctx.trap = c.trap;
        Stack s;
        s.matrix(1, 3);
        ValueDescriptor* x = s.matrix(2, 5);
        EXPECT_EQ(raise_or_trap_error(&ctx, s.slots, holder, 2, x, 9, 36), c.result);
        if (c.trap) {
            EXPECT_EQ(x->type, tw::SCALAR_WORD);
            EXPECT_EQ(x->inl.u, missing_with_code(9));
            free(s.slots[1].data); // the run goes on and owns it still
        } else {
            EXPECT_EQ(s.slots[1].data, nullptr);
        }
        EXPECT_EQ(x->data, nullptr);
    }
}

// Upper and lower case are alike. "indef" without a sign is the negative NaN and needs "+" for the
// positive one, while "INF" without a sign is positive. Any other text tried here gives the plain
// missing value. Bits are compared because a NaN is not equal to itself.
TEST_F(Unwinding, ErrorIntrinsic) {
    struct {
        const char* text;
        uint64_t bits;
    } texts[] = {
        {"INF", 0x7FF0000000000000ull},   {"+inf", 0x7FF0000000000000ull},
        {"-Inf", 0xFFF0000000000000ull},  {"+indef", 0x7FF8000000000000ull},
        {"indef", 0xFFF8000000000000ull}, {"-INDEF", 0xFFF8000000000000ull},
        {"anything", MISSING_DOT_BITS},
    };
    for (const auto& c : texts) {
        Stack s;
        s.string(1, c.text);
        EXPECT_EQ(intrinsic_error(&ws, s.slots, holder, 1), 1) << c.text;
        EXPECT_EQ(s.slots[1].type, tw::SCALAR_WORD) << c.text;
        EXPECT_EQ(s.slots[1].inl.u, c.bits) << c.text;
    }

    struct {
        double x;
        uint32_t code;
        bool as_matrix;
    } numbers[] = {{7, 7, false}, {7.9, 7, false}, {4294967296.0 + 5, 5, false}, {12, 12, true}};
    // The code is the number cut to an integer, of which the low 32 bits count: 7.9 gives 7 and
    // 2^32 + 5 gives 5. A 1x1 matrix is read like a scalar.
    for (const auto& c : numbers) {
        Stack s;
        if (c.as_matrix)
            *static_cast<double*>(s.matrix(1, 1)->data) = c.x;
        else
            s.scalar(1, c.x);
        EXPECT_EQ(intrinsic_error(&ws, s.slots, holder, 1), 1) << c.x;
        EXPECT_EQ(s.slots[1].inl.u, missing_with_code(c.code)) << c.x;
        EXPECT_TRUE(std::isnan(s.slots[1].inl.d));
    }
}

// With the floor at 1, slot 1 lies at the floor and is no operand; a slot marked as a target does
// not count as one either. Both end in error 105.
TEST_F(Unwinding, ErrorIntrinsicWithoutAnOperand) {
    Stack empty(1);
    EXPECT_EQ(intrinsic_error(&ws, empty.slots, holder, 1), -105);

    Stack target;
    target.scalar(1, 2)->type |= tw::TARGET;
    EXPECT_EQ(intrinsic_error(&ws, target.slots, holder, 1), -105);
}

TEST_F(Unwinding, ArgumentErrorNamesTheInputWithItsOrdinal) {
    struct {
        int n;
        const char* suffix;
    } cases[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"},
                 {12, "th"}, {13, "th"}, {21, "st"}, {22, "nd"}, {111, "th"}};
    for (const auto& c : cases) {
        ExecContext ctx{};
        ctx.ws = &ws;
        // The fixed 16 slots of Stack would not do for input 111, so the stack is sized by case,
        // with slot 0 for the floor.
        std::vector<ValueDescriptor> stack(c.n + 2);
        memset(stack.data(), 0, stack.size() * sizeof(ValueDescriptor));
        const int top = c.n + 1; // nargs = n + 1 operands, slots 1 .. top
        g_text.clear();
        // The position follows from the descriptor's place: with n + 1 arguments ending at top,
        // the first is in slot 1, so slot n is input n. The suffix depends on the last two digits,
        // which is why 11, 12, 13 and 111 take "th" but 21 "st".
        EXPECT_EQ(report_arg_error(&ctx, 0, &stack[c.n], c.n + 1, 0, stack.data(), holder, top, 41),
                  ERROR_ALREADY_POSTED);
        EXPECT_EQ(g_text, "error G0041 : Argument must be scalar : " + std::to_string(c.n) +
                              c.suffix + " input\n")
            << c.n;
    }
}

TEST_F(Unwinding, ArgumentErrorDetailParts) {
    ExecContext ctx{};
    ctx.ws = &ws;
    ctx.line = 4;
    Stack s;
    s.matrix(1, 2);
    s.matrix(2, 2);
    EXPECT_EQ(report_arg_errorf(&ctx, 9999, &s.slots[2], 2, 0, s.slots, holder, 2, 41, "got %d", 3),
              ERROR_ALREADY_POSTED);
    EXPECT_EQ(g_text, "error G0041 : Argument must be scalar : OPC(9999) : 2nd input : got 3\n"
                      ", line 4\n");
    EXPECT_EQ(s.slots[1].data, nullptr);
    EXPECT_EQ(s.slots[2].data, nullptr);
    EXPECT_EQ(ctx.error_counter, 1u);

    g_text.clear();
    Stack quiet;
    quiet.matrix(1, 1);
    // Number 0 posts nothing and returns -1 instead of ERROR_ALREADY_POSTED, but the operands are
    // freed all the same.
    EXPECT_EQ(report_arg_errorf(&ctx, 0, nullptr, 1, 0, quiet.slots, holder, 1, 0, "x"), -1);
    EXPECT_EQ(g_text, "");
    EXPECT_EQ(quiet.slots[1].data, nullptr);
}

} // namespace
