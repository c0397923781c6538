// Argument checks of the bivariate and trivariate normal intrinsics, and the
// element loop of the trivariate ones.
#include "distributions/column_arguments.h"

#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "mathfns/unary_frame.h"
#include "negligible_imag.h"

namespace {

// A real column, its complex part dropped when negligible: 0 or the error.
int real_column(ExecContext* ctx, ValueDescriptor* v) {
    // The imaginary part is tested before the shape, so a truly complex matrix of several columns
    // reports ERR_COMPLEX here, while check_trivariate_columns reports ERR_NOT_COLUMN for it.
    if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v)) return ERR_COMPLEX;
    return v->cols > 1 ? ERR_NOT_COLUMN : 0;
}

} // namespace

int check_broadcast_columns(ExecContext* ctx, ValueDescriptor* args, int n, int64_t* length) {
    int64_t common = 1;
    for (int k = n - 1; k >= 0; --k) {
        ValueDescriptor* v = &args[k];
        if (type_code(v) == SCALAR) {
            // column_at reads through data and rows, so a scalar must become a matrix first; its
            // single row cannot change the common length.
            if (value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
            continue;
        }
        if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
        if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        if ((v->type & tw::EMPTY) || !v->data) return ERR_EMPTY_MATRIX;
        if (const int err = real_column(ctx, v)) return err;
        if (v->rows != 1) {
            // common stays 1 until a longer column sets it: lengths 1, 4, 1, 4 give 4, and a
            // further 3 is a mismatch.
            if (common != 1 && v->rows != common) return ERR_ROWS_MISMATCH;
            common = v->rows;
        }
    }
    *length = common;
    return 0;
}

int check_trivariate_columns(ExecContext* ctx, ValueDescriptor* args, int64_t* length) {
    int64_t rows = 0;
    for (int k = 0; k < 6; ++k) {
        ValueDescriptor* v = &args[k];
        if (k == 0 && (v->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
        if (type_code(v) == SCALAR && value_scalar_to_matrix(v)) return ERR_NO_MEMORY;
        if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
        if ((v->type & tw::EMPTY) || !v->data) return ERR_EMPTY_MATRIX;
        if (v->cols > 1) return ERR_NOT_COLUMN;
        if (value_is_complex(v) && !drop_negligible_imag_of(ctx, v)) return ERR_COMPLEX;
        if (k == 0) {
            // The first limit fixes the length. With 5 rows, a one-row second limit fails but a
            // one-row correlation passes; with 1 row, a 5-row correlation fails, so correlations
            // never lengthen the result.
            rows = v->rows;
        } else if (k < 3 ? v->rows != rows : v->rows != rows && v->rows != 1) {
            return ERR_ROWS_MISMATCH;
        }
    }
    *length = rows;
    return 0;
}

int trivariate_frame(double (*kernel)(double, double, double, double, double, double),
                     WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    // Six operands must lie above the frame's top: with that at 10, top = 16 passes (slots 11 to
    // 16) and top = 15 fails.
    if (ctx->frame->top + 5 >= top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* args = &stack[top - 5];
    int64_t n;
    if (const int err = check_trivariate_columns(ctx, args, &n))
        return raise_error(ws, stack, holder, top, err);
    double* result = mathfns::new_block(static_cast<uint64_t>(n));
    if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < n; ++i)
        result[i] = kernel(column_at(&args[0], i), column_at(&args[1], i), column_at(&args[2], i),
                           column_at(&args[3], i), column_at(&args[4], i), column_at(&args[5], i));
    // The operands are released only after the loop has read them, and before args[0] is
    // overwritten with the result.
    for (int k = 0; k < 6; ++k) value_release(ws, &args[k]);
    // A single row leaves only its number in the slot, so the block is freed here; otherwise the
    // slot receives the block itself.
    if (n == 1) {
        value_set_scalar(&args[0], result[0]);
        free(result);
    } else {
        value_set_matrix(&args[0], result, n, 1);
    }
    return top - 5;
}
