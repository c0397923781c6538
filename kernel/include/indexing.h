// Indexing and assignment: the index operand (an IND slot whose data is an
// IndexRecord), the opcode handlers that build it and read through it, the
// range-vector and inline-constant handlers, and the assignment handlers with
// their common store entry.
//
// Handler convention: each handler returns the new stack top (0 or more), or
// the negative value of raise_error after an engine error. A handler that
// reads in-line operands or looks ahead receives the address of the code
// position, which points at the word after its opcode.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

using CodeWord = uint32_t;

// ---- IndexRecord ----
//
// All words are 64-bit: word 0 the record's length in words, word 1 the number
// of blocks, then one IndexBlock per subscript. A block is {length, kind,
// entries, selected positions, largest position, entries...}. An INDEX_LIST
// entry is a 1-based position; an INDEX_RANGES entry is a position or the four
// words {INDEX_RANGE_MARK, first, stop (one step past the last), step (+1/-1)};
// an INDEX_ALL block is five words and selects the whole dimension.
namespace ix {
constexpr int64_t INDEX_LIST = 0x7FFFFFFFFFFFFFFF;
constexpr int64_t INDEX_RANGES = 0x7FFFFFFFFFFFFFFE;
constexpr int64_t INDEX_ALL = 0x7FFFFFFFFFFFFFFD;
constexpr int64_t INDEX_RANGE_MARK = 0x7FFFFFFFFFFFFFFF;

// Block words.
constexpr int B_LEN = 0;
constexpr int B_KIND = 1;
constexpr int B_ENTRIES = 2;
constexpr int B_COUNT = 3;
constexpr int B_LARGEST = 4;
constexpr int B_FIRST = 5;

// Record words.
constexpr int R_LEN = 0;
constexpr int R_BLOCKS = 1;
constexpr int R_FIRST = 2;

// Path entry of a structure-path target that stands for an index step.
constexpr int32_t PATH_INDEX_STEP = 32768;
} // namespace ix

// The first block of a record, and the block after a block.
inline int64_t* index_first_block(int64_t* record) {
    return record + ix::R_FIRST;
}
inline int64_t* index_next_block(int64_t* block) {
    return block + block[ix::B_LEN];
}

// A subscript double truncated toward zero; NaN (missing values included),
// infinities and values beyond the 64-bit range give the most negative integer,
// which fails every "at least 1" test.
int64_t index_truncate(double x);

// The 0-based element number of a structure array that the index operand
// selects, which must be exactly one element; negative errors: -165 not an
// index operand, -204 no blocks, -522 not exactly one element or more than two
// blocks, -58 beyond the array, -3 one block on an array that is neither one
// row nor one column.
int64_t struct_element_index(const ValueDescriptor* structure, const ValueDescriptor* index);

// ---- Index opcodes ----

// COLONOP: a, b -> IND (or the direct slice x[a:b] when RBRK follows).
int op_colonop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top);
// COLONSTEPOP: a, s, b -> IND.
int op_colonstepop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const FrameBounds* fb, const CodeWord** pc, int top);
// COMMAOP: variable, r, c -> variable, IND (or the direct x[r, c]).
int op_commaop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top);
// SICOMMAOP: r, c -> IND, for the subscripts of a structure path.
int op_sicommaop(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                 const FrameBounds* fb, const CodeWord** pc, int top);
// SIRBRK: subscript -> IND, for the last subscript of a structure path.
int op_sirbrk(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top);
// DOT: pushes the subscript 0, which selects a whole dimension (x[., 2]).
int op_dot(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
// SPACE: a, b -> the index list a b (x[1 3 5]); a may be a list already.
// Indices are rounded half away from zero and must be at least 1.
int op_space(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
             const FrameBounds* fb, int top);
// RBRK: variable reference, subscript -> the selection (or, for an
// assignment target, -> target, IND).
int op_rbrk(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
            const FrameBounds* fb, int top);

// The read engine of SCALAR and MAT values: the selection of the index slot's
// record from value into result. top is the stack top after the read; errors
// unwind from top + 1. A value that owns its data is consumed.
int index_read_matrix(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds* fb, int top);

// The read engines of STRING, STRARRAY and ARRAY values, with the arguments
// and results of index_read_matrix. A string reads as a 1x1 string array; one
// selected element gives a STRING. An array read gives an array of as many
// dimensions as the value.
int string_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds* fb, int top);
int strarray_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                        ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                        const FrameBounds* fb, int top);
int index_read_array(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                     ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                     const FrameBounds* fb, int top);

// The read engine of GSTRUCT values, with the arguments and results of
// index_read_matrix: the selected elements of a structure array as a new
// array that owns deep copies of their members (one element gives a 1x1
// structure). No subscript may reach beyond the array.
int struct_index_read(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds* fb, int top);

// Column metadata of one-element dataframe reads: 0, 117 (posted) or 30.
// i is the 0-based element of a vector source; result holds the SCALAR read.
int index_element_metadata(WorkspaceInfo* ws, int64_t i, ValueDescriptor* result,
                           const ValueDescriptor* source);
// result becomes an owned 1x1 dataframe holding x with the metadata of column
// j (1-based) of source: 0 or 30.
int scalar_with_column_metadata(WorkspaceInfo* ws, ValueDescriptor* result,
                                const ValueDescriptor* source, int64_t j, double x);

// ---- Range vectors and inline constants ----

// COLONVEC: a, b -> the column a, a +- 1, ..., b (ends truncated).
int op_colonvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const FrameBounds* fb, int top);
// COLONSTEPVEC: a, s, b -> the column a, a + s, ... not passing b.
int op_colonstepvec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const FrameBounds* fb, int top);
// LET, MATRIXLET, STRINGLET: pushes a fresh copy of the inline
// constant that follows the opcode.
int op_let(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, const CodeWord** pc,
           int top);
// SPARSEMATLET: pushes the empty sparse placeholder, skipping the constant.
int op_sparsematlet(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                    const CodeWord** pc, int top);

// ---- Deferred element subscripts ----
//
// The decoded runner puts off the index record of x[i, j] = v when both
// subscripts are whole positions of at least 1: the subscript slot holds IND
// without a record (data null, not owned) and the two positions in rows and
// cols. The stores write the element directly or settle the record first, so
// that every other path sees the record the plain words build.
inline void set_deferred_element_index(ValueDescriptor* v, int64_t r, int64_t c) {
    v->type = IND | tw::NOT_OWNED;
    v->data = nullptr;
    v->count = 0;
    v->rows = r;
    v->cols = c;
}
inline bool is_deferred_element_index(const ValueDescriptor* v) {
    return type_code(v) == IND && v->data == nullptr;
}
// The same for x[p] = v of one whole subscript p of at least 1: p in rows,
// cols 0 (which no element of two positions has).
inline void set_deferred_position(ValueDescriptor* v, int64_t p) {
    set_deferred_element_index(v, p, 0);
}
inline bool is_deferred_position(const ValueDescriptor* v) {
    return is_deferred_element_index(v) && v->cols == 0;
}
// Gives a deferred element subscript the record that COMMAOP would have made
// (RBRK's of its one subscript for a deferred position): 0, or an engine
// error number.
int settle_element_index(ValueDescriptor* v);
// target, deferred subscript, value on top: the store of a plain scalar into
// an element of a real matrix variable (no dataframe) that holds the position
// and owns its data. True after the store (the caller pops the three slots);
// false, with nothing changed, when the general store must take it.
bool store_deferred_element(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                            int call_depth, int top);

// ---- Assignment ----

// ASSIGN: target, [IND], value.
int op_assign(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top);
// POP: value, target, [IND].
int op_pop(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
           const FrameBounds* fb, int top);
// MASSIGN n: n target groups, then n values; returns the floor.
int op_massign(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
               const FrameBounds* fb, const CodeWord** pc, int top);
// The ASSIGN decision for the pair on top of the stack.
int massign_assign_pair(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                        tbbAddressHash* holder, const FrameBounds* fb, int top);

// The common store entry of every whole-value assignment.
int assign_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                 tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                 ValueDescriptor* value, int top);
// Whole-value assignment after assign_value's checks: top - 2, or top - (n + 2)
// for structure-path targets with n index operands.
int assign_whole_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                       tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                       ValueDescriptor* value, int top);
// A value into a member of a structure that is no structure (the target forms
// 21, 22, 25, 26, 30, 31, 36, 37): top - 2, or top - (n + 2) with n index
// operands; converts by the member's declared type.
int assign_member_value(WorkspaceInfo* ws, ExecContext* ctx, int call_depth, ValueDescriptor* stack,
                        tbbAddressHash* holder, const FrameBounds* fb, ValueDescriptor* target,
                        ValueDescriptor* value, int top);
// Indexed assignment: returns top - (k + 3), k the run-time index operands of
// a structure path.
int assign_indexed(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, ValueDescriptor* source, ValueDescriptor* index,
                   ValueDescriptor* target, int top);
// Indexed assignment into a SCALAR target; kind 1 a global's value, 2 a local's.
// 0, or negative after raise_error.
int assign_indexed_scalar(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, int kind, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, int call_depth);
// Stores the SCALAR source into the one element of the ARRAY target that the
// record selects (a complex target's imaginary part becomes 0). 0, or
// negative after raise_error.
int index_assign_array_element(WorkspaceInfo* ws, ValueDescriptor* target, int64_t* record,
                               ValueDescriptor* source, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top);
// Indexed assignment of a STRING or STRARRAY value into a STRARRAY or a
// STRING target (a string is one element): the target is rebuilt packed, its
// shape unchanged. 0, or negative after raise_error.
int strarray_index_assign(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top);
int string_index_assign(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                        ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                        int top);
// Indexed assignment of a structure array into the elements of the GSTRUCT
// target (the variable's own value, changed in place) that the record
// selects: the source's elements, in row-major order, replace them; the
// source's members move into the target and the source is left owning
// nothing. 0, or negative after raise_error with top; a failure leaves the
// target as it was.
int struct_assign_indexed(WorkspaceInfo* ws, ValueDescriptor* target, int64_t* record,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top);
// Indexed assignment into a dense MAT target. 0, or negative after raise_error.
int assign_indexed_matrix(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top);

// ---- Diagnostics ----

// The description of code word `code` for the executer's messages; pc is the
// word after it (read by the line and file markers). Returns text.
char* opcode_text(WorkspaceInfo* ws, uint32_t code, char* text, size_t size, const CodeWord* pc);
// Prints "%d %5d  %s" (level, line, source file), with " : " after it at level 2.
void print_exec_position(ExecContext* ctx, int level);
