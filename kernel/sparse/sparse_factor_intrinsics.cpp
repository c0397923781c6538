// splu, spldl and spchol: checks of the sparse argument, the factorisation
// under its engine mutex (SuperLU's and the own Cholesky/LDL' module's), and
// the placement of the factors; a singular argument is error 48 or, under
// trap, the missing value with code 50.
#include "sparse/sparse_factor_intrinsics.h"

#include <bit>
#include <cstdlib>

#include "engine_global.h"
#include "error_numbers.h"
#include "errors.h"
#include "sparse_factor.h"
#include "sparse_value.h"

namespace {

// Factors the sparse matrix at the top of the stack and leaves one or two sparse factors there.
// The three intrinsics differ only in the Kind they pass to factor_handler, which checks the
// argument, factors it under a lock and lets take_result put the first factor in the argument's
// slot; a second factor goes one slot higher. A singular matrix takes the path through
// sparse_raise_or_trap_error, which either raises the error or replaces the slot's value.
constexpr uint32_t SINGULAR_TRAP_CODE = 50;
constexpr uint64_t SPARSE_SLOT_WORDS = sizeof(sparseMatrix) / 8;

// Lu and Ldl give two factors and need a free slot above top; Cholesky gives one.
enum class Kind { Lu, Ldl, Cholesky };

// The argument's error, or 0 for a real square sparse matrix.
int check_argument(const ValueDescriptor* a, Kind kind) {
    if (a->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(a) != SPARSEMAT) return kind == Kind::Lu ? ERR_TYPE_OR_ARGS : ERR_NOT_SPARSE;
    // This test must come before the cast: an EMPTY sparse slot can hold a plain one-word block,
    // as the trapped result below does, and not a sparseMatrix.
    if ((a->type & tw::EMPTY) || !a->data) return ERR_NOT_INITIALIZED;
    const auto* A = static_cast<const sparseMatrix*>(a->data);
    if (A->rows != A->cols) return ERR_NOT_SQUARE;
    if (sparse_is_complex(A)) return ERR_NOT_FOR_COMPLEX;
    return 0;
}

void take_result(ValueDescriptor* a, sparseMatrix* R) {
    if (!(a->type & tw::NOT_OWNED)) sparse_value_free(a);
    // The slot now owns R, so a borrowed argument must lose its mark or R would not be freed with
    // the slot. Rows, columns and count stay, as the factor has the shape of the square argument.
    a->type = (a->type & ~tw::NOT_OWNED);
    a->data = R;
}

int factor_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top, Kind kind) {
    const bool two = kind != Kind::Cholesky;
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The second result needs slot top + 1: with top = 9 the limit must be at least 11.
    if (two && ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, holder, top, ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* a = &stack[top];
    if (int err = check_argument(a, kind)) return raise_error(ws, stack, holder, top, err);
    if (two) stack[top + 1].type = 0;
    const auto* A = static_cast<const sparseMatrix*>(a->data);
    sparseMatrix* first = nullptr;
    sparseMatrix* second = nullptr;
    int status;
    if (kind == Kind::Lu) {
        EngineLock lock(engine_mutex(ENGINE_MUTEX_SPARSE1));
        status = slu_factor_real(A, &first, &second, 1);
    } else {
        EngineLock lock(engine_mutex(ENGINE_MUTEX_SPARSE2));
        status = kind == Kind::Ldl ? sparse_ldl_factor(A, &first, &second)
                                   : sparse_chol_factor(A, &first);
    }
    if (status == SPARSE_OK) {
        const ValueDescriptor shape = *a;
        take_result(a, first);
        if (!two) return top;
        ValueDescriptor* b = &stack[top + 1];
        *b = ValueDescriptor{};
        b->type = SPARSEMAT;
        b->count = shape.count ? shape.count : SPARSE_SLOT_WORDS;
        b->rows = shape.rows;
        b->cols = shape.cols;
        b->data = second;
        return top + 1;
    }
    if (status == SPARSE_ERR_SINGULAR) {
        if (!trap_enabled(ctx)) return raise_error(ws, stack, holder, top, ERR_SINGULAR);
        // The placeholder for the second factor is allocated before the argument is replaced, so
        // running out of memory here leaves the argument as it was.
        if (two) {
            auto* block = static_cast<uint64_t*>(malloc(sizeof(uint64_t)));
            if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            *block = MISSING_DEFAULT_BITS;
            ValueDescriptor* b = &stack[top + 1];
            *b = ValueDescriptor{};
            b->type = SPARSEMAT | tw::EMPTY;
            b->rows = b->cols = 1;
            b->count = 1;
            b->data = block;
        }
        const int r = sparse_raise_or_trap_error(ws, ctx, stack, holder, top, a, SINGULAR_TRAP_CODE,
                                                 ERR_SINGULAR);
        if (r < 0) {
            // The error was raised for top, which does not cover the slot above it, so the
            // placeholder is freed here.
            if (two) free(stack[top + 1].data);
            return r;
        }
        return two ? top + 1 : top;
    }
    return raise_error(ws, stack, holder, top, sparse_status_to_error(status));
}

} // namespace

// Without trap this raises the error. With trap it builds a 1 x 1 sparse matrix holding the coded
// missing value and returns top. The matrix is finished before the slot is touched, so a failure
// on the way leaves the old value in place.
int sparse_raise_or_trap_error(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top, ValueDescriptor* slot,
                               uint32_t code, int error) {
    if (!trap_enabled(ctx)) return raise_error(ws, stack, holder, top, error);
    sparseMatrix* T = sp_begin_real(1, 1);
    if (!T) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // bit_cast keeps the bit pattern that carries the code; a numeric conversion would produce a
    // different value.
    int st = sp_insert_entry_real(T, 0, 0, std::bit_cast<double>(missing_with_code(code)));
    if (st == SPARSE_OK) st = sparse_end_result(T);
    if (st != SPARSE_OK) {
        sp_destroy(T);
        return raise_error(ws, stack, holder, top, sparse_status_to_error(st));
    }
    // The slot may hold a value of another type, whose data is a plain heap block. The type
    // assigned below also clears NOT_OWNED, so the slot owns T.
    if (!(slot->type & tw::NOT_OWNED)) {
        if (type_code(slot) == SPARSEMAT)
            sparse_value_free(slot);
        else
            free(slot->data);
    }
    slot->type = SPARSEMAT;
    slot->rows = slot->cols = 1;
    slot->count = SPARSE_SLOT_WORDS;
    slot->data = T;
    return top;
}

// On success the returned index is top + 1, the slot of the second factor.
int intrinsic_splu(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* holder, int top) {
    return factor_handler(ws, ctx, stack, holder, top, Kind::Lu);
}

int intrinsic_spldl(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return factor_handler(ws, ctx, stack, holder, top, Kind::Ldl);
}

// The single factor replaces the argument, so the returned index is top and no further slot is
// needed.
int intrinsic_spchol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return factor_handler(ws, ctx, stack, holder, top, Kind::Cholesky);
}
