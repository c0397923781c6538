// The array intrinsics as the executer calls them: the result replaces the
// first operand, and failures unwind the operands and return the negative error number.
#include <gtest/gtest.h>

#include <vector>

#include "array_test_util.h"
#include "errors.h"
#include "exec_context.h"

namespace {

using Handler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, const CallFrame*, int);

// An operand stack as the executer lays it out: slot 0 holds the unwinding
// floor (0), slot 1 a value of the caller's frame, the operands above it.
struct Stack {
    explicit Stack(std::vector<ValueDescriptor> operands) {
        slots.push_back(ValueDescriptor{});
        slots.push_back(scalar(99.0));
        slots.insert(slots.end(), operands.begin(), operands.end());
        EXPECT_EQ(create_address_hash(&holder), 0);
    }
    ~Stack() {
        for (auto& v : slots) value_release(&ws, &v);
        free_address_hash(&holder);
    }
    int top() const { return static_cast<int>(slots.size()) - 1; }
    int call(Handler h, int32_t base) {
        CallFrame frame{};
        frame.top = base;
        return h(&ws, slots.data(), holder, &frame, top());
    }

    WorkspaceInfo ws{};
    std::vector<ValueDescriptor> slots;
    tbbAddressHash* holder = nullptr;
};

} // namespace

TEST(ArrayIntrinsics, ResultReplacesTheFirstOperand) {
    Stack s({column({2, 3}), scalar(7.0)});
    ASSERT_EQ(s.call(intrinsic_arrayinit, 1), 2);
    const ValueDescriptor& a = s.slots[2];
    ASSERT_EQ(type_code(&a), static_cast<uint32_t>(ARRAY));
    EXPECT_EQ(words_of(a), (std::vector<double>{2, 3, 7, 7, 7, 7, 7, 7}));
    EXPECT_EQ(s.slots[1].inl.d, 99.0);

    // The result is an operand of the next intrinsic, at the new top.
    s.slots.resize(3);
    ASSERT_EQ(s.call(intrinsic_getdims, 1), 2);
    EXPECT_EQ(s.slots[2].inl.d, 2.0);
}

TEST(ArrayIntrinsics, FailuresUnwindTheOperandsAndGiveTheNegativeNumber) {
    struct {
        const char* what;
        Handler handler;
        std::vector<double> orders; // the array operand
        int extra_operands;         // scalar indices after it
        int32_t base;
        int rc;
    } cases[] = {
        {"operand below the frame's base", intrinsic_getarray, {2, 3}, 1, 2, -105},
        {"three operands for four", intrinsic_getscalar3d, {2, 2, 2}, 2, 1, -105},
        {"array of three dimensions as a matrix", intrinsic_arraytomat, {2, 3, 4}, 0, 1, -517},
        {"index past its order", intrinsic_getscalar3d, {2, 2, 2}, 3, 1, -58},
    };
    for (const auto& c : cases) {
        std::vector<ValueDescriptor> operands = {counting_array(c.orders)};
        for (int i = 0; i < c.extra_operands; ++i) operands.push_back(scalar(3.0));
        Stack s(operands);
        EXPECT_EQ(s.call(c.handler, c.base), c.rc) << c.what;
        // Unwinding freed every temporary above the floor.
        EXPECT_EQ(s.slots[2].data, nullptr) << c.what;
    }
}
