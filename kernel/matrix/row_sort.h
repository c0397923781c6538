// The row sorts __sortc (numbers) and sortcc (8-byte character elements):
// (data, key column) -> the data's rows ordered by that column. Both are
// handlers with context; the work is sortc_driver's (sort_orders.h).
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

int intrinsic_internal_sortc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top);
int intrinsic_sortcc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top);
