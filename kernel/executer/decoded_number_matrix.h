// The decoded runner's 1 x 1 matrices: a real matrix of one element that a
// variable or a structure's matrix member holds, carried on the operand
// stack as its number with a type word of its own (NUMBER_MATRIX_WORD), so
// that a statement of plain arithmetic on it runs in the runner's entries
// and still makes what the words make: a 1 x 1 matrix, never a scalar.
//
// Only the entries of a statement that the translator found plain (a
// target, pushes of variables, members, constants and loop variables, and
// the arithmetic operators up to the store: number_matrix_statement in
// decoded.cpp) push such a slot, and only where they would otherwise have
// left for the words. Its type code is none of the values' (no entry's fast
// form takes it: each tests for a scalar), and the runner's way out to the
// words (cold) first turns every such slot of the statement into the 1 x 1
// matrix of its own that the words would have there
// (materialize_number_matrices), so that no word ever sees one.
#pragma once

#include <cmath>
#include <cstdlib>

#include "executer.h"
#include "executer/decoded.h"
#include "executer/decoded_run_helpers.h"
#include "executer/hot_words.h"
#include "executer/shared_stores.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "value.h"

namespace decoded {

// The type word of a number matrix on the stack: type code 1, which no
// value has, and both ownership bits (it owns nothing: a release of it
// frees nothing).
constexpr uint32_t NUMBER_MATRIX_WORD = tw::NOT_OWNED | 1;

inline bool is_number_matrix(const ValueDescriptor* v) {
    return v->type == NUMBER_MATRIX_WORD;
}

// The number of a variable that holds a plain 1 x 1 real matrix (no
// complex part, no dataframe, not empty), or null.
[[gnu::always_inline]] inline const double* one_by_one_number(const ValueDescriptor* v) {
    if ((v->type & (tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME | tw::TARGET |
                    tw::REFERENCE)) != MAT ||
        v->rows != 1 || v->cols != 1 || v->count != 1 || !v->data)
        return nullptr;
    return static_cast<const double*>(v->data);
}

[[gnu::always_inline]] inline void put_number_matrix(ValueDescriptor* slot, double x) {
    slot->type = NUMBER_MATRIX_WORD;
    slot->inl.d = x;
    slot->rows = 1;
    slot->cols = 1;
    slot->count = 0;
    slot->data = nullptr;
}

// A plain scalar, a number matrix, or the words' push of a variable or a
// member that holds a 1 x 1 real matrix (a slot that borrows the block: it
// frees nothing when the operator takes it): its number into *x, and
// whether it is a matrix into *matrix. False for anything else.
[[gnu::always_inline]] inline bool number_operand(const ValueDescriptor* v, double* x,
                                                  bool* matrix) {
    if (v->type == tw::SCALAR_WORD || v->type == NUMBER_MATRIX_WORD) {
        *matrix = v->type == NUMBER_MATRIX_WORD;
        *x = v->inl.d;
        return true;
    }
    const double* n = value_owns_data(v) ? nullptr : one_by_one_number(v);
    if (!n) return false;
    *matrix = true;
    *x = *n;
    return true;
}

// Every number matrix from first to last made the owned 1 x 1 matrix that
// the words would hold there (a copy of the variable's or member's number
// that they borrow, or their operator's result). An allocation of one
// double that fails leaves a missing scalar in its place (the words, which
// allocate as much, would have run out of memory before it).
[[gnu::noinline]] inline void materialize_number_matrices(ValueDescriptor* first,
                                                          ValueDescriptor* last) {
    for (ValueDescriptor* v = first; v <= last; ++v) {
        if (!is_number_matrix(v)) continue;
        const double x = v->inl.d;
        auto* block = static_cast<double*>(std::malloc(sizeof(double)));
        if (!block) {
            value_set_missing(v);
            continue;
        }
        *block = x;
        value_set_matrix(v, block, 1, 1);
    }
}

// The operators that a number matrix takes in the runner: + - .* and *. A
// 1 x 1 matrix with a scalar or another 1 x 1 matrix gives a 1 x 1 matrix
// of the IEEE result, as the words' element rules compute it. A NaN
// operand (a missing value) goes to the words, whose choice between two
// NaNs this does not copy.
enum NumberOp { NUMBER_PLUS, NUMBER_MINUS, NUMBER_DOTMULT, NUMBER_MULT };

[[gnu::always_inline]] inline bool number_matrix_operate(NumberOp op, ValueDescriptor* left,
                                                         double right, bool right_matrix) {
    double a;
    bool left_matrix;
    if (!number_operand(left, &a, &left_matrix) || !(left_matrix || right_matrix) ||
        std::isnan(a) || std::isnan(right))
        return false;
    double r;
    switch (op) {
    case NUMBER_PLUS:
        r = a + right;
        break;
    case NUMBER_MINUS:
        r = a - right;
        break;
    default:
        r = a * right;
        break;
    }
    put_number_matrix(left, r);
    return true;
}

// The store of the number matrix at value into the target below it, as the
// words' store of the 1 x 1 matrix leaves the variable: into a global or a
// local that already holds a 1 x 1 real matrix of its own, its number
// written into that block (the words would free the block and take theirs:
// the same variable, where no other slot holds the block); into a member of
// a matrix that holds one number, as store_member_scalar stores a number
// (the member store of a 1 x 1 matrix keeps a 1 x 1 matrix there). False,
// with nothing changed, where the words' store must take it.
[[gnu::noinline]] inline bool store_number_matrix(const hot::GlobalRecords& globals,
                                                  ValueDescriptor* stack, const FrameBounds* fb,
                                                  int call_depth, ValueDescriptor* value) {
    const ValueDescriptor* target = value - 1;
    if (!is_number_matrix(value) || target <= stack + int64_t(fb->floor)) return false;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | MAT)) {
        GlobalSymbolRecord* rec = globals.at(uint64_t(target->rows));
        if (!rec || rec->kind != MAT || shared_stores::active()) return false;
        ValueDescriptor* v = &rec->value;
        if (v->type != (tw::BORROWED | MAT) || !one_by_one_number(v) || global_lent(rec) ||
            (call_depth > 0 && block_borrowed(stack, value, v->data)))
            return false;
        *static_cast<double*>(v->data) = value->inl.d;
        return true;
    }
    if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT)) {
        ValueDescriptor* v = &stack[fb->local_base + target->rows];
        // (A block that a thread task was given is its host's: only while
        // tasks are outstanding may one run here.)
        if (v->type != ixi::with_frame_owner(MAT, call_depth) || !one_by_one_number(v) ||
            (shared_stores::active() && task_received_block(v->data)))
            return false;
        *static_cast<double*>(v->data) = value->inl.d;
        return true;
    }
    if (target->type == (tw::NOT_OWNED | tw::TARGET | GSTRUCTELEM) ||
        target->type == (tw::NOT_OWNED | tw::TARGET | LGSTRUCTELEM)) {
        // (A scalar member turns what it is given into a scalar: the words'.)
        ValueDescriptor* s = target->type == (tw::NOT_OWNED | tw::TARGET | GSTRUCTELEM)
                                 ? globals.value(uint64_t(target->rows))
                                 : &stack[fb->local_base + target->rows];
        StructMemberSlot* slot =
            s ? member_slot(s, *static_cast<const uint32_t*>(target->data)) : nullptr;
        if (!slot || slot->type != MAT) return false;
        value->type = tw::SCALAR_WORD;
        if (store_member_scalar(globals, stack, fb, call_depth, value)) return true;
        value->type = NUMBER_MATRIX_WORD;
        return false;
    }
    return false;
}

} // namespace decoded
