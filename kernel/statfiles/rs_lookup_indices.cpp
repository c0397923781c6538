// __rslookupindicesf(handle): the numbers of the columns of an open
// statistics file that have value labels, as a column.
#include "error_numbers.h"
#include "errors.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

int intrinsic_rslookupindicesf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top) {
    // An assignment target among the argument slots means too few arguments.
    if (!has_arguments(ctx, stack, top, 1))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    fileHandleSlot* slot = nullptr;
    if (const int e = stats_slot(ws, &stack[top], &slot))
        return raise_error(ws, stack, holder, top, e);
    double* indices = nullptr;
    int32_t count = 0;
    rs_orvik_context_get_lookup_idxs(slot->extension.stats_context, &indices, &count);
    value_release(ws, &stack[top]);
    if (take_numbers(&stack[top], indices, count, 1)) return raise_error(ws, stack, holder, top, 0);
    return top;
}
