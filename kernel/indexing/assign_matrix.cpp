// Indexed assignment into a dense matrix, in place: checks of the subscripts
// and of the source's shape come before the first write; a complex source
// turns a real target complex; the matrix never grows or shrinks.
#include <cstdlib>
#include <cstring>

#include "df_convert.h"
#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// Calls f(offset) for each 0-based position of block in a dimension of size
// dim, in entry order.
template <class F> void each_position(const int64_t* block, int64_t dim, F f) {
    for_each_run(block, dim, [&](int64_t first, int64_t len, int64_t step) {
        for (int64_t k = 0; k < len; ++k) f(first - 1 + step * k);
    });
}

// Writes src (row-major, rows of R1 by columns of R2) into dst (c columns).
void write_block(double* dst, int64_t r, int64_t c, const int64_t* R1, const int64_t* R2,
                 const double* src) {
    each_position(R1, r, [&](int64_t i) {
        double* row = dst + i * c;
        for_each_run(R2, c, [&](int64_t first, int64_t len, int64_t step) {
            if (step > 0) {
                copy_doubles(row + first - 1, src, static_cast<uint64_t>(len));
                src += len;
            } else {
                for (int64_t k = 0; k < len; ++k) row[first - 1 - k] = *src++;
            }
        });
    });
}

// Writes src into the positions of one block along a vector.
void write_vector(double* dst, const int64_t* block, int64_t length, const double* src) {
    each_position(block, length, [&](int64_t i) { dst[i] = *src++; });
}

// Every one of the n elements set to x, imaginary parts (cx) to 0.
void fill_all(double* dst, int64_t n, bool cx, double x) {
    for (int64_t k = 0; k < (cx ? 2 * n : n); ++k) dst[k] = x;
    if (cx) memset(dst + n, 0, n * sizeof(double));
}

// The source's n elements (scx: with their imaginary parts) over the whole
// target; a real source leaves a complex target's imaginary parts 0.
void copy_all(double* dst, const ValueDescriptor* source, int64_t n, bool cx, bool scx) {
    copy_doubles(dst, source->data, scx ? 2 * n : n);
    if (cx && !scx) memset(dst + n, 0, n * sizeof(double));
}

} // namespace

int assign_indexed_matrix(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    const int64_t nr = target->rows, nc = target->cols, n = nr * nc;

    if (type_code(source) == MAT && value_is_complex(source) && !value_is_complex(target)) {
        // A block that a running procedure's argument borrows stays that
        // argument's: the variable goes on in a copy.
        const bool lent = hand_block_to_borrower(ws, nullptr, stack, top, target);
        double* d = static_cast<double*>(lent ? malloc(2 * n * sizeof(double))
                                              : realloc(target->data, 2 * n * sizeof(double)));
        if (!d) return fail(ERR_NO_MEMORY);
        if (lent) copy_doubles(d, target->data, uint64_t(n));
        memset(d + n, 0, n * sizeof(double));
        target->data = d;
        target->type |= tw::COMPLEX;
        target->count = 2 * n;
    }
    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    int64_t* R1 = index_first_block(rec);
    int64_t* R2 = B >= 2 ? index_next_block(R1) : nullptr;
    const bool target_df = value_has_metadata(target);
    switch (type_code(source)) {
    case MAT:
    case SCALAR:
        break;
    case ARRAY:
        if (int e = array_to_matrix(source)) return fail(e);
        break;
    case STRING:
    case STRARRAY: {
        // Into a dataframe, texts are values of one column: the only one, or
        // the one column a column subscript names.
        int64_t column = -1;
        if (target_df && nc == 1) {
            column = 0;
        } else if (target_df && R2 && R2[ix::B_KIND] == ix::INDEX_LIST && R2[ix::B_ENTRIES] == 1) {
            if (R2[ix::B_FIRST] > nc) return fail(ERR_INDEX_RANGE);
            column = R2[ix::B_FIRST] - 1;
        }
        // Texts become the keys of a label column (new texts are added as
        // labels of a copy of the target's metadata) or the dates of a date
        // column.
        if (column >= 0 && column_reads_texts(ws, target, column)) {
            if (int e = string_to_column_keys(ws, target, uint64_t(column), source, true))
                return fail(e);
            break;
        }
        if (type_code(source) == STRARRAY) return fail(ERR_TYPE_MISMATCH);
        if (value_string_to_char_matrix(source)) return fail(ERR_NO_MEMORY);
        break;
    }
    default:
        return fail(ERR_TYPE_MISMATCH);
    }
    const bool cx = value_is_complex(target);
    const bool scx = type_code(source) == MAT && value_is_complex(source);
    const bool scalar = type_code(source) == SCALAR;
    const int64_t sr = scalar ? 1 : source->rows, sc = scalar ? 1 : source->cols;
    // More than two subscripts copy the source element by element.
    const bool broadcast = scalar || (sr == 1 && sc == 1 && !scx && B <= 2);
    const double x = scalar ? source->inl.d : (broadcast ? dbl(source)[0] : 0.0);
    double* dst = dbl(target);

    if (B == 1) {
        if (nr != 1 && nc != 1) return fail(ERR_MATRIX_AS_VECTOR);
        const int64_t length = nr == 1 ? nc : nr;
        const int64_t count = block_count(R1, length);
        const bool column = nc == 1 && nr != 1;
        if (!broadcast) {
            if (sr != (column ? count : 1)) return fail(ERR_ROWS_MISMATCH);
            if (sc != (column ? 1 : count)) return fail(ERR_COLUMNS_MISMATCH);
        }
        if (!block_all(R1) && R1[ix::B_LARGEST] > length) return fail(ERR_INDEX_RANGE);
        if (broadcast) {
            if (block_all(R1)) {
                fill_all(dst, n, cx, x);
            } else {
                each_position(R1, length, [&](int64_t i) {
                    dst[i] = x;
                    if (cx) dst[n + i] = 0;
                });
            }
            return 0;
        }
        if (block_all(R1)) {
            copy_all(dst, source, n, cx, scx);
            return 0;
        }
        if (source->data == target->data && unshare(ws, source)) return fail(ERR_NO_MEMORY);
        const double* src = dbl(source);
        write_vector(dst, R1, length, src);
        if (cx) {
            if (scx) {
                write_vector(dst + n, R1, length, src + count);
            } else {
                each_position(R1, length, [&](int64_t i) { dst[n + i] = 0; });
            }
        }
        return 0;
    }

    if (!block_all(R1) && R1[ix::B_LARGEST] > nr) return fail(ERR_INDEX_RANGE);
    if (!block_all(R2) && R2[ix::B_LARGEST] > nc) return fail(ERR_INDEX_RANGE);
    const int64_t rows = block_count(R1, nr), cols = block_count(R2, nc);
    if (broadcast) {
        if (block_all(R1) && block_all(R2)) {
            fill_all(dst, n, cx, x);
            return 0;
        }
        each_position(R1, nr, [&](int64_t i) {
            each_position(R2, nc, [&](int64_t j) {
                dst[i * nc + j] = x;
                if (cx) dst[n + i * nc + j] = 0;
            });
        });
        return 0;
    }
    if (sr != rows) return fail(ERR_ROWS_MISMATCH);
    if (sc != cols) return fail(ERR_COLUMNS_MISMATCH);
    const bool both_df = B == 2 && target_df && value_has_metadata(source);
    if (B == 2 && block_all(R1) && block_all(R2)) {
        if (both_df)
            if (int e = assign_dataframe_metadata(ws, target, source)) return fail(e);
        copy_all(dst, source, n, cx, scx);
        return 0;
    }
    if (source->data == target->data && unshare(ws, source)) return fail(ERR_NO_MEMORY);
    if (both_df) {
        if (block_all(R1)) {
            if (int e = assign_columns_metadata(ws, target, source, R2)) return fail(e);
        } else if (int e = check_partial_assignment_metadata(ws, target, source, R2)) {
            return fail(e == ERR_NO_MEMORY ? ERR_NO_MEMORY : ERR_DATAFRAME_PARTIAL_ASSIGN);
        }
    }
    const double* src = dbl(source);
    write_block(dst, nr, nc, R1, R2, src);
    if (cx) {
        if (scx) {
            write_block(dst + n, nr, nc, R1, R2, src + rows * cols);
        } else {
            each_position(R1, nr, [&](int64_t i) {
                each_position(R2, nc, [&](int64_t j) { dst[n + i * nc + j] = 0; });
            });
        }
    }
    return 0;
}
