// N-dimensional array values (type code ARRAY) and the operations that
// create, convert, describe and read them.
//
// Layout: the rows word holds the number of dimensions d; the data holds the
// d orders as doubles, slowest-varying dimension first, then the elements
// with the last index running fastest (all real parts, then all imaginary
// parts for a complex array); the count word is d plus the element words.
// Orders are stored as given, fractions included; the element block is
// sized by their integer parts.
//
// The eval_ functions carry out one intrinsic on its argument slots: args[0]
// is the first argument, the others follow it as they lie on the operand
// stack. The result replaces args[0]; the function returns 0, or the engine
// error number, in which case every argument slot still either owns its
// data or is marked as owning none, so that unwinding frees each block once.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

struct CallFrame;

// The largest word count of an array buffer.
constexpr double ARRAY_WORD_LIMIT = 9007199254740992.0; // 2^53

// Makes v an owned ARRAY of d dimensions with the given orders (copied as
// given) and uninitialised elements. 0, 37 when the word count would exceed
// the limit, 30 when out of memory (v unchanged). Orders below 1 are not
// refused here.
int array_value_alloc(ValueDescriptor* v, int64_t d, const double* orders, int complex_flag);

// The element block of an array and its number of elements (the real parts
// only for a complex array).
inline double* array_elements(const ValueDescriptor* v) {
    return static_cast<double*>(v->data) + v->rows;
}
inline uint64_t array_element_count(const ValueDescriptor* v) {
    uint64_t words = v->count - static_cast<uint64_t>(v->rows);
    return value_is_complex(v) ? words / 2 : words;
}

// arrayinit(orders, val), arrayalloc(orders, cf), mattoarray(x),
// arraytomat(a), getdims(a), getorders(a).
int eval_arrayinit(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_arrayalloc(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_mattoarray(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_arraytomat(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getdims(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getorders(WorkspaceInfo* ws, ValueDescriptor* args);

// getarray(a, location), getmatrix(a, location), getscalar3d(a, i1, i2, i3),
// getscalar4d(a, i1, i2, i3, i4), getmatrix4d(a, i1, i2).
int eval_getarray(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getmatrix(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getscalar3d(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getscalar4d(WorkspaceInfo* ws, ValueDescriptor* args);
int eval_getmatrix4d(WorkspaceInfo* ws, ValueDescriptor* args);

// The executer's handlers of the intrinsics above. frame is the running call
// frame, whose top is the last slot below the statement's operands (null:
// slot 0). The operands are the topmost slots, the first lowest; fewer
// of them above the base than the intrinsic takes is error 105. The result
// replaces the first operand and its index is returned; on an error the
// stack is unwound and the negative error number returned (raise_error).
int intrinsic_arrayinit(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const CallFrame* frame, int top);
int intrinsic_arrayalloc(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const CallFrame* frame, int top);
int intrinsic_mattoarray(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const CallFrame* frame, int top);
int intrinsic_arraytomat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                         const CallFrame* frame, int top);
int intrinsic_getdims(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const CallFrame* frame, int top);
int intrinsic_getorders(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const CallFrame* frame, int top);
int intrinsic_getarray(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const CallFrame* frame, int top);
int intrinsic_getmatrix(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                        const CallFrame* frame, int top);
int intrinsic_getscalar3d(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const CallFrame* frame, int top);
int intrinsic_getscalar4d(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const CallFrame* frame, int top);
int intrinsic_getmatrix4d(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          const CallFrame* frame, int top);
