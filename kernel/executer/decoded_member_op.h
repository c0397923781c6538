// The decoded runner's E_MEMBER_OP: a procedure's local v given plain
// arithmetic of one member m of a structure, in one entry: v = v op m,
// v = v op (m op k), v = (v op m) op k and v = m op k (op one of + - .* *,
// k a constant). The words push m, a 1 x 1 real matrix or a scalar, and
// make of it what their operators make: a 1 x 1 matrix wherever one operand
// is a matrix, a scalar of two scalars. The entry reads m and v where they
// lie, works their numbers as those operators do and stores the result as
// the words' store leaves v: a matrix into v's own 1 x 1 block, a scalar
// into its slot. Where v would change its kind (a scalar that gets a
// matrix, say), where an operand of a matrix operation is a missing value
// (the words choose between NaNs), or where m or v holds anything else, it
// leaves for the words, which run the statement from its target.
#pragma once

#include <cmath>

#include "executer.h"
#include "executer/decoded.h"
#include "executer/decoded_number_matrix.h"
#include "executer/decoded_run_helpers.h"
#include "executer/hot_words.h"
#include "executer/shared_stores.h"
#include "indexing/index_internal.h"
#include "value.h"

namespace decoded {

// a op b as the runner's operators make it, for op a MemberOpOperator:
// where either is a matrix (the result one too), false for a NaN operand.
[[gnu::always_inline]] inline bool member_op_apply(unsigned op, double a, bool a_matrix, double b,
                                                   bool b_matrix, double* r, bool* r_matrix) {
    *r_matrix = a_matrix || b_matrix;
    if (*r_matrix && (std::isnan(a) || std::isnan(b))) return false;
    switch (op) {
    case MEMBER_OP_PLUS:
        *r = sum_left(a, b);
        break;
    case MEMBER_OP_MINUS:
        *r = a - b;
        break;
    default:
        *r = product_left(a, b);
        break;
    }
    return true;
}

// The statement of entry e (an E_MEMBER_OP) on the variable v (a local, or
// the value of the global record rec) and the structure st (null where the
// words must read it), for a frame at call depth call_depth whose statement
// stands on the stack up to sp: true where it is done, false with nothing
// changed.
[[gnu::always_inline]] inline bool run_member_op(const Entry* e, ValueDescriptor* v,
                                                 GlobalSymbolRecord* rec, ValueDescriptor* st,
                                                 int call_depth, const ValueDescriptor* stack,
                                                 const ValueDescriptor* sp) {
    StructMemberSlot* slot = st ? member_slot(st, uint32_t(e->alt)) : nullptr;
    const double* m = slot ? member_number(slot) : nullptr;
    if (!m) return false;
    const bool m_matrix = slot->type == MAT;
    const unsigned form = (e->aux >> MEMBER_OP_FORM_SHIFT) & 3;
    const unsigned first = (e->aux >> MEMBER_OP_FIRST_SHIFT) & 3;
    const unsigned second = (e->aux >> MEMBER_OP_SECOND_SHIFT) & 3;
    // v's own 1 x 1 block, where it holds one (a block that a thread task
    // was given is its host's: the words store then).
    double* own = nullptr;
    if (rec) {
        // A global's own 1 x 1 block, as store_number_matrix writes it: not
        // lent to a running procedure's argument, and borrowed by no slot of
        // the stack (a procedure's argument that the words pushed).
        if (v->type == (tw::BORROWED | MAT)) {
            own = const_cast<double*>(one_by_one_number(v));
            if (!own || rec->kind != MAT || global_lent(rec) ||
                (call_depth > 0 && block_borrowed(stack, sp, own)))
                return false;
        } else if (type_code(v) != SCALAR) {
            return false;
        }
    } else if (v->type == ixi::with_frame_owner(MAT, call_depth)) {
        own = const_cast<double*>(one_by_one_number(v));
        if (!own || (shared_stores::active() && task_received_block(own))) return false;
    } else if (type_code(v) != SCALAR && !(form == MEMBER_OP_SET_K && hot::fresh_local(v))) {
        return false;
    }
    const double x = own ? *own : v->inl.d;
    double r, t;
    bool r_matrix, t_matrix;
    switch (form) {
    case MEMBER_OP_UPDATE:
        if (!member_op_apply(first, x, own, *m, m_matrix, &r, &r_matrix)) return false;
        break;
    case MEMBER_OP_UPDATE_K:
        if (!member_op_apply(second, *m, m_matrix, e->b.d, false, &t, &t_matrix) ||
            !member_op_apply(first, x, own, t, t_matrix, &r, &r_matrix))
            return false;
        break;
    case MEMBER_OP_UPDATE_THEN:
        if (!member_op_apply(first, x, own, *m, m_matrix, &t, &t_matrix) ||
            !member_op_apply(second, t, t_matrix, e->b.d, false, &r, &r_matrix))
            return false;
        break;
    default:
        if (!member_op_apply(first, *m, m_matrix, e->b.d, false, &r, &r_matrix)) return false;
        break;
    }
    // (A scalar v given a matrix, or a matrix given a scalar: the words'
    // store makes v the other kind.)
    if (r_matrix != (own != nullptr)) return false;
    if (own) {
        *own = r;
    } else {
        store_scalar(v, r);
        if (rec) rec->kind = SCALAR;
    }
    return true;
}

// The statement of entry e (an E_MEMBER_UPDATE) on the structure st (null
// where the words must store), for a frame at call depth call_depth, with
// the loop table loops (null without one) and the stack up to the
// statement's floor sp: m = m op x as the member's target and push, the
// loop variable's and the constant's pushes, the operators of scalars and
// store_member_scalar make it. True where it is done, false with nothing
// changed.
[[gnu::always_inline]] inline bool run_member_update(const Entry* e, ValueDescriptor* st,
                                                     const ForLoopEntry* loops,
                                                     const ValueDescriptor* stack,
                                                     const ValueDescriptor* sp) {
    StructMemberSlot* slot = st ? member_slot(st, uint32_t(e->alt)) : nullptr;
    double* m = slot ? member_number(slot) : nullptr;
    if (!m) return false;
    const unsigned form = (e->aux >> MEMBER_UPDATE_FORM_SHIFT) & 3;
    double x = e->b.d;
    if (form != MEMBER_UPDATE_K) {
        if (!loops) return false;
        const double i = loops[e->operands].counter;
        if (form == MEMBER_UPDATE_LOOP) {
            x = i;
        } else {
            switch ((e->aux >> MEMBER_UPDATE_OP2_SHIFT) & 7) {
            case MEMBER_OP_PLUS:
                x = i + e->b.d;
                break;
            case MEMBER_OP_MINUS:
                x = i - e->b.d;
                break;
            case MEMBER_OP_MOD:
                x = remainder_of(i, e->b.d, (e->aux & MEMBER_UPDATE_WHOLE) != 0, e->a.u);
                break;
            default:
                x = i * e->b.d;
                break;
            }
        }
    }
    double r;
    switch ((e->aux >> MEMBER_UPDATE_OP_SHIFT) & 3) {
    case MEMBER_OP_PLUS:
        r = sum_left(*m, x);
        break;
    case MEMBER_OP_MINUS:
        r = *m - x;
        break;
    default:
        r = product_left(*m, x);
        break;
    }
    // (The words' store gives a matrix member a new block and frees the old
    // one; a slot of the stack that borrows it keeps it: the words then.)
    if (slot->type != SCALAR) {
        if (block_borrowed(stack, sp, m)) return false;
        slot->value.inl = ValueInline{};
    }
    *m = r;
    return true;
}

} // namespace decoded
