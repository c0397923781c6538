// __rslookupf(handle, column): the value labels of a column of an open
// statistics file, as two results: the label texts in the handle's slot
// and their values in the column's.
#include "error_numbers.h"
#include "errors.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

int intrinsic_rslookupf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    int32_t handle = 0, column = 0;
    if (value_get_int(&stack[top - 1], &handle) != 0)
        return raise_error(ws, stack, holder, top, ERR_HANDLE_NOT_INTEGER);
    if (value_get_int(&stack[top], &column) != 0)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    fileHandleSlot* slot = nullptr;
    if (const int e = stats_slot(ws, &stack[top - 1], &slot))
        return raise_error(ws, stack, holder, top, e);
    double* values = nullptr;
    void* labels = nullptr;
    int32_t value_count = 0, label_count = 0;
    rs_orvik_context_get_lookups(slot->extension.stats_context, column, &values, &value_count,
                                 &labels, &label_count);
    value_release(ws, &stack[top - 1]);
    value_release(ws, &stack[top]);
    const int a = take_text_list(&stack[top - 1], labels, label_count, 1);
    const int b = take_numbers(&stack[top], values, value_count, 1);
    if (a || b) return raise_error(ws, stack, holder, top, 0);
    return top;
}
