// The broadcasting check of the element functions: whether two (three, four)
// shapes go together, and the steps with which one element loop walks all
// the operands.
#include "errors.h"
#include "engine_global.h"
#include "ops/ops_common.h"

namespace {

bool dimension_conforms(int64_t a, int64_t b) {
    return a == b || a == 1 || b == 1;
}

void operand_steps(int64_t rows, int64_t cols, int64_t* row_adjust, int64_t* col_step) {
    *col_step = cols == 1 ? 0 : 1;
    if (rows == 1)
        *row_adjust = cols == 1 ? 0 : -cols; // back to the start of its one row
    else
        *row_adjust = cols == 1 ? 1 : 0; // a column moves on; a matrix runs into its next row
}

// Posts error 36 as a run-time error of the current statement.
void post_incompatible(ExecContext* ctx) {
    set_thread_error(ERR_INCOMPATIBLE);
    if (ctx)
        post_runtime_error(ctx, nullptr, ERR_INCOMPATIBLE, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, ERR_INCOMPATIBLE, nullptr, 0, 0, nullptr, 0, nullptr);
}

int conform_elementwise_n(int n, ExecContext* ctx, const int64_t* rows, const int64_t* cols,
                          int64_t* row_adjust, int64_t* col_step, int64_t* loop_rows,
                          int64_t* loop_cols) {
    for (int k = 0; k < n; ++k) {
        if ((rows[k] != 1 && rows[k] != *loop_rows) || (cols[k] != 1 && cols[k] != *loop_cols)) {
            post_incompatible(ctx);
            return 1;
        }
    }
    if (*loop_cols == 1) {
        // Columns and single elements: one flat loop row.
        *loop_cols = *loop_rows;
        *loop_rows = 1;
        for (int k = 0; k < n; ++k) {
            col_step[k] = rows[k] > 1 ? 1 : 0;
            row_adjust[k] = 0;
        }
        return 0;
    }
    for (int k = 0; k < n; ++k) operand_steps(rows[k], cols[k], &row_adjust[k], &col_step[k]);
    return 0;
}

} // namespace

uint32_t conform_elementwise(WorkspaceInfo*, ExecContext* ctx, int64_t r1, int64_t c1, int64_t r2,
                             int64_t c2, int64_t* left_row_adjust, int64_t* left_col_step,
                             int64_t* right_row_adjust, int64_t* right_col_step, int64_t* loop_rows,
                             int64_t* loop_cols) {
    if (!dimension_conforms(r1, r2) || !dimension_conforms(c1, c2)) {
        post_incompatible(ctx);
        return ERR_INCOMPATIBLE;
    }
    if (c1 == 1 && c2 == 1) {
        // Columns and single elements: one flat loop row.
        *loop_cols = *loop_rows;
        *loop_rows = 1;
        *left_col_step = r1 > 1 ? 1 : 0;
        *right_col_step = r2 > 1 ? 1 : 0;
        *left_row_adjust = 0;
        *right_row_adjust = 0;
        return 0;
    }
    operand_steps(r1, c1, left_row_adjust, left_col_step);
    operand_steps(r2, c2, right_row_adjust, right_col_step);
    return 0;
}

int conform_elementwise3(ExecContext* ctx, const int64_t rows[3], const int64_t cols[3],
                         int64_t row_adjust[3], int64_t col_step[3], int64_t* loop_rows,
                         int64_t* loop_cols) {
    return conform_elementwise_n(3, ctx, rows, cols, row_adjust, col_step, loop_rows, loop_cols);
}

int conform_elementwise4(ExecContext* ctx, const int64_t rows[4], const int64_t cols[4],
                         int64_t row_adjust[4], int64_t col_step[4], int64_t* loop_rows,
                         int64_t* loop_cols) {
    return conform_elementwise_n(4, ctx, rows, cols, row_adjust, col_step, loop_rows, loop_cols);
}
