// The executer's handlers of the array intrinsics: each checks that its
// operands lie above the current frame's base, evaluates the intrinsic on
// them in place and leaves the result in the first operand's slot.
#include "errors.h"
#include "exec_context.h"
#include "arrays/array_ops.h"
#include "ndarray.h"

namespace {

using EvalFn = int (*)(WorkspaceInfo*, ValueDescriptor*);

// Shared body of the handlers below: top is the index of the last operand, and the return value is
// the new top, or whatever raise_error returns.
int run_on_stack(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                 const CallFrame* frame, int top, int operands, EvalFn eval) {
    const int base = frame ? frame->top : 0;
    // Operands must lie above base: with base 5 and top 7, two operands fit in slots 6 and 7, but
    // a third would reach into slot 5.
    if (top - base < operands || target_among_arguments(stack, top, operands))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int first = top - operands + 1;
    // The eval function sees its arguments as args[0] onward and must itself release those it
    // consumes, since nothing here clears the slots above first.
    const int rc = eval(ws, stack + first);
    // The old top is passed because an eval function can fail before it has released its operands.
    if (rc != 0) return raise_error(ws, stack, holder, top, rc);
    return first;
}
} // namespace

#define ARRAY_INTRINSIC(NAME, OPERANDS)                                                            \
    int intrinsic_##NAME(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,        \
                         const CallFrame* frame, int top) {                                        \
        return run_on_stack(ws, stack, holder, frame, top, OPERANDS, eval_##NAME);                 \
    }

// Each count must equal the number of args slots that the eval function reads: getscalar3d takes
// 4, the array and three indices.
ARRAY_INTRINSIC(arrayinit, 2)
ARRAY_INTRINSIC(arrayalloc, 2)
ARRAY_INTRINSIC(mattoarray, 1)
ARRAY_INTRINSIC(arraytomat, 1)
ARRAY_INTRINSIC(getdims, 1)
ARRAY_INTRINSIC(getorders, 1)
ARRAY_INTRINSIC(getarray, 2)
ARRAY_INTRINSIC(getmatrix, 2)
ARRAY_INTRINSIC(getscalar3d, 4)
ARRAY_INTRINSIC(getscalar4d, 5)
ARRAY_INTRINSIC(getmatrix4d, 3)
ARRAY_INTRINSIC(singleindex, 2)
ARRAY_INTRINSIC(arrayindex, 2)
ARRAY_INTRINSIC(nextindex, 2)
ARRAY_INTRINSIC(previousindex, 2)
ARRAY_INTRINSIC(walkindex, 3)
ARRAY_INTRINSIC(areshape, 2)
ARRAY_INTRINSIC(atranspose, 2)
ARRAY_INTRINSIC(aconcat, 3)
ARRAY_INTRINSIC(asum, 2)
ARRAY_INTRINSIC(amean, 2)
ARRAY_INTRINSIC(astd, 2)
ARRAY_INTRINSIC(astds, 2)
ARRAY_INTRINSIC(amin, 2)
ARRAY_INTRINSIC(amax, 2)
