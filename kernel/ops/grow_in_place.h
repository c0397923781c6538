// Growth in place of a value by its own operator: `a = a | x`, `a = a ~ x`
// (a row), `sa = sa $| x`, `sa = sa $~ x` (a row) and `s = s $+ x`. When the
// statement's store follows the operator at once, its target is a plain
// variable, the left operand is that variable's own value as it was pushed
// (borrowing its block) and nothing else holds the block (no other slot of
// the operand stack: an argument lent to a running procedure, an operand
// pushed before, the right operand; no thread task, since none is
// outstanding), the operator appends into spare room of the variable's
// block, grown geometrically, and leaves the result as a view of that block
// for the store, which keeps the block (`x = x` keeps its data). The
// variable's own value is left as it was until the store. Anything else
// copies as before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "value.h"
#include "workspace.h"

struct ExecContext_struct;

namespace grow {

// The variable whose block the operator of stack[top - 1] and stack[top]
// may grow in place, or null: stores is whether the statement's store is
// the next word.
ValueDescriptor* target_of_left(WorkspaceInfo* ws, const ExecContext_struct* ctx,
                                ValueDescriptor* stack, int top, bool stores);

// `a = a | x` of a real matrix a with x a real matrix of its columns or a
// number (a one-column a), and `a = a ~ x` of a row a with x a row or a
// number: x appended in a's own block, the result in stack[top - 1]. False,
// with nothing changed, when the copying join must make it.
bool append_dense(WorkspaceInfo* ws, const ExecContext_struct* ctx, ValueDescriptor* stack, int top,
                  bool vertical);

// V's block made at least bytes long (to twice its room when it must
// grow, so that a value grown step by step is copied a logarithmic number
// of times): the block, which V holds now, or null when out of memory (V
// unchanged).
void* room_for(ValueDescriptor* V, size_t bytes);

// Whether p lies inside V's block.
bool inside_block(const ValueDescriptor* V, const void* p);

// The end of the texts of string array V (entries n = rows * cols): where
// the copying join would place the texts of its right operand. The last
// array grown in place on this thread is remembered, so that a loop of
// appends does not read all of its entries each time.
uint64_t text_end(const ValueDescriptor* V);
void remember_text_end(const ValueDescriptor* V, uint64_t end);

} // namespace grow
