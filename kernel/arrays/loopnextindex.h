// The statement loopnextindex lab, i, orders [, dim]: steps the index vector
// held in the variable i through the orders and jumps back to the label until
// every index has been visited.
#pragma once

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The operands above the frame's top are the variable (an assignment
// target), the orders and optionally dim; *pc stands after the opcode, and
// the label's offset follows at the next 8-byte boundary. Steps the variable
// in place and moves *pc to the label or past the offset. Returns the frame's
// top (every operand consumed), or the negative engine error of raise_error.
int op_loopnextindex(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, const char** pc, int top);
