// Every array operation over every combination of a set of awkward operands
// (NaN and huge scalars, empty and zero-row matrices, strings, complex
// values, arrays without elements or with fractional orders): each call
// ends in a result or an engine error number, and never reads or writes
// outside an operand's data (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "array_test_util.h"
#include "arrays/array_ops.h"
#include "errors.h"
#include "exec_context.h"

namespace {

constexpr int KINDS = 18;

ValueDescriptor make(int kind) {
    switch (kind) {
    case 0:
        return scalar(1);
    case 1:
        return scalar(std::nan(""));
    case 2:
        return scalar(-1);
    case 3:
        return scalar(1e300);
    case 4:
        return matrix(1, 1, {2});
    case 5:
        return matrix(2, 3, iota(1, 6));
    case 6:
        return column({2, 3, 4});
    case 7:
        return matrix(1, 3, {1, 2, 3});
    case 8:
        return matrix(2, 2, {1, 2, 3, 4}, {5, 6, 7, 8});
    case 9: {
        ValueDescriptor v{};
        value_set_empty(&v);
        return v;
    }
    case 10: {
        ValueDescriptor v = matrix(1, 1, {0});
        v.rows = 0;
        v.count = 0;
        return v;
    }
    case 11:
        return string_value("ab");
    case 12:
        return counting_array({2, 3, 4});
    case 13:
        return counting_array({4});
    case 14:
        return counting_array({2, 2}, true);
    case 15: {
        ValueDescriptor v{};
        const double o[2] = {0, 3};
        EXPECT_EQ(array_value_alloc(&v, 2, o, 0), 0);
        return v;
    }
    case 16: {
        ValueDescriptor v{};
        const double o[2] = {2.5, 3};
        EXPECT_EQ(array_value_alloc(&v, 2, o, 0), 0);
        for (uint64_t i = 0; i < array_element_count(&v); ++i) array_elements(&v)[i] = 1.0;
        return v;
    }
    default:
        return counting_array({1, 1, 2, 3});
    }
}

using Eval = int (*)(WorkspaceInfo*, ValueDescriptor*);

void expect_sound(int rc, const char* name, int i, int j, int k) {
    EXPECT_GE(rc, 0) << name << " " << i << " " << j << " " << k;
    EXPECT_LT(rc, 1000) << name << " " << i << " " << j << " " << k;
}

} // namespace

TEST(ArrayOpsRobustness, EveryOperandCombinationEndsInAResultOrAnError) {
    const struct {
        const char* name;
        Eval eval;
        int arity;
    } evals[] = {
        {"singleindex", eval_singleindex, 2},
        {"arrayindex", eval_arrayindex, 2},
        {"nextindex", eval_nextindex, 2},
        {"previousindex", eval_previousindex, 2},
        {"walkindex", eval_walkindex, 3},
        {"areshape", eval_areshape, 2},
        {"atranspose", eval_atranspose, 2},
        {"aconcat", eval_aconcat, 3},
        {"asum", eval_asum, 2},
        {"amean", eval_amean, 2},
        {"astd", eval_astd, 2},
        {"astds", eval_astds, 2},
        {"amin", eval_amin, 2},
        {"amax", eval_amax, 2},
    };
    for (const auto& e : evals)
        for (int i = 0; i < KINDS; ++i)
            for (int j = 0; j < KINDS; ++j)
                for (int k = 0; k < (e.arity == 3 ? KINDS : 1); ++k) {
                    Args args{make(i), make(j)};
                    if (e.arity == 3) args.slots.push_back(make(k));
                    expect_sound(e.eval(&args.ws, args.data()), e.name, i, j, k);
                }
}

TEST(ArrayOpsRobustness, HandlersOverEveryOperandCombination) {
    WorkspaceInfo ws{};
    tbbAddressHash* holder = nullptr;
    ASSERT_EQ(create_address_hash(&holder), 0);
    auto ctx = std::make_unique<ExecContext>();
    CallFrame frame{};
    ctx->frame = &frame;
    for (int i = 0; i < KINDS; ++i)
        for (int j = 0; j < KINDS; ++j) {
            {
                std::vector<ValueDescriptor> stack = {ValueDescriptor{}, make(i), make(j)};
                const int r = intrinsic_amult(&ws, ctx.get(), stack.data(), holder, 2);
                EXPECT_TRUE(r == 1 || (r < 0 && r > -1000)) << "amult " << i << " " << j;
                // After a result the slots above it are dropped: their data
                // has gone or belongs to the result.
                value_release(&ws, &stack[1]);
            }
            for (int k = 0; k < KINDS; ++k) {
                std::vector<ValueDescriptor> stack = {ValueDescriptor{}, make(i), make(j), make(k)};
                const int r = intrinsic_putarray(&ws, stack.data(), holder, &frame, 3);
                EXPECT_TRUE(r == 1 || (r < 0 && r > -1000))
                    << "putarray " << i << " " << j << " " << k;
                for (auto& v : stack) value_release(&ws, &v);
            }
        }
    free_address_hash(&holder);
}

TEST(ArrayOpsRobustness, SetarrayOverEveryOperandCombination) {
    WorkspaceInfo ws{};
    tbbAddressHash* holder = nullptr;
    ASSERT_EQ(create_address_hash(&holder), 0);
    auto ctx = std::make_unique<ExecContext>();
    CallFrame frame{};
    frame.top = 1;
    ctx->frame = &frame;
    ctx->call_depth = 1;
    const uint32_t mine = tw::FRAME_OWNED | (1u << tw::FRAME_LEVEL_SHIFT);
    for (int i = 0; i < KINDS; ++i)
        for (int j = 0; j < KINDS; ++j)
            for (int k = 0; k < KINDS; ++k) {
                ValueDescriptor variable = make(i);
                if (type_code(&variable) != SCALAR) variable.type |= mine;
                ValueDescriptor target{};
                target.type = LMAT | tw::TARGET | tw::NOT_OWNED;
                target.rows = 1;
                std::vector<ValueDescriptor> stack = {ValueDescriptor{}, variable, target, make(j),
                                                      make(k)};
                stack[0].count = 1; // unwinding stops above the variable
                const int r = op_setarray(&ws, ctx.get(), stack.data(), holder, 4);
                EXPECT_TRUE(r == 1 || (r < 0 && r > -1000))
                    << "setarray " << i << " " << j << " " << k;
                // The frame's variable, converted or not, is freed here.
                stack[1].type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
                value_release(&ws, &stack[1]);
            }
    free_address_hash(&holder);
}
