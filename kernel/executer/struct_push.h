// Structure operand pushes and the structure pointer operators; handler
// convention as for every operand push: the new stack top, or the negative
// result of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The structure operand words 19-37 and their indexed (+256), target (+512)
// and indexed-target (+768) forms; code points at the word after `word`.
int op_struct_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                      const CallFrame* frame, const char** code, int top, uint32_t word);
// AMP_GSTRUCT 1690: a pointer to the global structure of the record offset.
int op_amp_gstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                   const char** code, int top);
// AMP_LGSTRUCT 1689: a pointer to a local structure of the running frame.
int op_amp_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const CallFrame* frame, const char** code, int top);
// STAR_LGSTRUCT 1691: the structure that a local pointer designates.
int op_star_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                     const CallFrame* frame, const char** code, int top);
