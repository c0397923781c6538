// Structure operand pushes and the structure pointer operators; handler
// convention as for every operand push: the new stack top, or the negative
// result of raise_error.
#pragma once

#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The structure operand words that op_struct_operand takes: the values 19-26
// and 28-37, their indexed references, targets and indexed targets, without
// the forms that have no handler (27 as a value, 279, 280, 283, 791, 792, 795).
constexpr bool is_struct_operand_word(uint32_t word) {
    const uint32_t code = word & 255;
    if (word > 1023 || code < GSTRUCT || code > LPRDRIXGSTRUCTELEM) return false;
    switch (word >> 8) {
    case 0:
        return code != SLPGSTRUCT;
    case 2:
        return true;
    default: // +I and +I+T: no references to pointer variables themselves
        return code != PGSTRUCT && code != LPGSTRUCT && code != SLPGSTRUCT;
    }
}

// The structure operand words 19-37 and their indexed (+256), target (+512)
// and indexed-target (+768) forms; code points at the word after `word`.
int op_struct_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                      const CallFrame* frame, const char** code, int top, uint32_t word);
// AMP_GSTRUCT: a pointer to the global structure of the record offset.
int op_amp_gstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                   const char** code, int top);
// AMP_LGSTRUCT: a pointer to a local structure of the running frame.
int op_amp_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const CallFrame* frame, const char** code, int top);
// STAR_LGSTRUCT: the structure that a local pointer designates.
int op_star_lgstruct(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                     const CallFrame* frame, const char** code, int top);
