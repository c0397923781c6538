// The read engine of SCALAR and MAT values: vector indexing (one block), row
// and column indexing (two blocks; further blocks are not read).
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "indexing/index_internal.h"
#include "indexing/index_metadata.h"

using namespace ixi;

namespace {

// Copies the positions of a block (1-based, in a vector of length dim) from
// src into dst in entry order; returns the end of what was written.
double* copy_runs(const double* src, const int64_t* block, int64_t dim, double* dst) {
    // A forward run is one block copy, which relies on its step being 1. A backward run is walked
    // down from its first position: the entry first 5, stop 2, step -1 arrives with length 3 and
    // gives positions 5, 4, 3. Nothing is bounds-checked here; the caller compares the block's
    // largest position with the dimension beforehand.
    for_each_run(block, dim, [&](int64_t first, int64_t len, int64_t step) {
        if (step > 0) {
            copy_doubles(dst, src + first - 1, static_cast<uint64_t>(len));
            dst += len;
        } else {
            for (int64_t k = 0; k < len; ++k) *dst++ = src[first - 1 - k];
        }
    });
    return dst;
}

// Row by row in R1's order, within a row the columns of R2 (null: all).
void copy_rows(const double* src, int64_t r, int64_t c, const int64_t* R1, const int64_t* R2,
               double* dst) {
    for_each_run(R1, r, [&](int64_t first, int64_t len, int64_t step) {
        // Rows lie one after another, so a forward run of whole rows is a single copy. Rows 2 to 4
        // of a matrix with 3 columns are the 9 doubles from src + 3.
        if (!R2 && step > 0) {
            copy_doubles(dst, src + (first - 1) * c, static_cast<uint64_t>(len * c));
            dst += len * c;
            return;
        }
        for (int64_t k = 0; k < len; ++k) {
            const double* row = src + (first - 1 + step * k) * c;
            if (R2) {
                dst = copy_runs(row, R2, c, dst);
            } else {
                copy_doubles(dst, row, static_cast<uint64_t>(c));
                dst += c;
            }
        }
    });
}

// True for an explicit list 1, 2, ..., c, which selects the same as the whole dimension. The entry
// count is compared first, so the loop never reads past the block; a range block gives false even
// if it covers every column.
bool identity_columns(const int64_t* R2, int64_t c) {
    if (R2[ix::B_KIND] != ix::INDEX_LIST || R2[ix::B_ENTRIES] != c) return false;
    for (int64_t k = 0; k < c; ++k)
        if (R2[ix::B_FIRST + k] != k + 1) return false;
    return true;
}

// An owned rows x cols MAT filled with s.
double* filled(double s, int64_t n) {
    // Room for at least one double is requested, so that null means out of memory even when n is
    // 0.
    double* d = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
    if (d)
        for (int64_t k = 0; k < n; ++k) d[k] = s;
    return d;
}

} // namespace

// Checks each block against its dimension, then takes the cheapest exit that fits: the whole
// value, a single element, or a new matrix filled by copy_rows or copy_runs. The result is set
// before finish, which frees an owned source and releases the index; src must not be read after
// that.
int index_read_matrix(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds* fb, int top) {
    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    const bool scalar = type_code(value) == SCALAR;
    const bool owned = !scalar && value_owns_data(value);
    const ReadExits exits{ws, result, index, value, stack, holder, top, owned};
    auto fail = [&](int e) { return exits.fail(e); };
    auto finish = [&](bool taken) { return exits.finish(taken); };
    // A scalar keeps its number in the inline word and has no data block, so the shared exit that
    // copies or hands over data cannot serve it.
    auto whole = [&]() {
        if (scalar) {
            set_scalar_result(result, value->inl.d);
            return finish(false);
        }
        return exits.whole();
    };

    if (B < 1) return exits.no_blocks();
    int64_t* R1 = index_first_block(rec);
    int64_t* R2 = B >= 2 ? index_next_block(R1) : nullptr;

    if (scalar) {
        const double s = value->inl.d;
        if (B >= 3) {
            // With three or more blocks the scalar is turned into a 1x1 matrix and read again by
            // the matrix branch. That inner call runs the exits itself, so its return value is
            // passed on untouched.
            ValueDescriptor copy = *value;
            if (value_scalar_to_matrix(&copy)) return fail(ERR_NO_MEMORY);
            return index_read_matrix(ws, result, index, &copy, stack, holder, fb, top);
        }
        if (!block_all(R1) && R1[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
        if (R2 && !block_all(R2) && R2[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
        // A scalar counts as a row under one subscript: the list 1, 1, 1 gives a 1x3 matrix filled
        // with s.
        const int64_t rows = B == 1 ? 1 : block_count(R1, 1);
        const int64_t cols = B == 1 ? block_count(R1, 1) : block_count(R2, 1);
        if (rows * cols == 1) return whole();
        double* d = filled(s, rows * cols);
        if (!d) return fail(ERR_NO_MEMORY);
        set_matrix_result(result, d, rows, cols, false, value);
        return finish(false);
    }

    const int64_t r = value->rows, c = value->cols;
    const bool cx = value_is_complex(value);
    const double* src = dbl(value);

    if (B == 1) {
        if (r != 1 && c != 1) return fail(ERR_MATRIX_AS_VECTOR);
        // The result keeps the orientation of the vector, and a 1x1 matrix counts as a row.
        const bool row = r == 1;
        const int64_t length = row ? c : r;
        if (block_all(R1)) return whole();
        if (R1[ix::B_LARGEST] > length) return fail(ERR_INDEX_RANGE);
        const int64_t n = R1[ix::B_COUNT];
        // Complex elements take the general path below, since a scalar result holds a single
        // double.
        if (!cx && n == 1) {
            // One element of a dataframe keeps its column, as it does when
            // the subscript is a scalar.
            const int64_t i = block_first_position(R1);
            const ValueDescriptor source = *value;
            set_scalar_result(result, src[i - 1]);
            if (value_is_dataframe(&source))
                if (int e = index_element_metadata(ws, i - 1, result, &source)) return fail(e);
            return finish(false);
        }
        double* d = static_cast<double*>(malloc((cx ? 2 : 1) * (n ? n : 1) * sizeof(double)));
        if (!d) return fail(ERR_NO_MEMORY);
        copy_runs(src, R1, length, d);
        // The imaginary parts form a second block after all r * c real parts; in the result they
        // start after the n selected real parts.
        if (cx) copy_runs(src + r * c, R1, length, d + n);
        set_matrix_result(result, d, row ? 1 : n, row ? n : 1, cx, value);
        return finish(false);
    }

    if (!block_all(R1) && R1[ix::B_LARGEST] > r) return fail(ERR_INDEX_RANGE);
    if (!block_all(R2) && R2[ix::B_LARGEST] > c) return fail(ERR_INDEX_RANGE);
    // Storing the real size in an INDEX_ALL block lets the counts below be read alike for every
    // kind. The kind itself stays, so block_all still holds afterwards.
    if (block_all(R1)) R1[ix::B_ENTRIES] = R1[ix::B_COUNT] = r;
    if (block_all(R2)) R2[ix::B_ENTRIES] = R2[ix::B_COUNT] = c;
    const int64_t nr = R1[ix::B_COUNT], nc = R2[ix::B_COUNT];

    if (B == 2) {
        if (block_all(R1) && block_all(R2)) return whole();
        if (!cx && nr * nc == 1) {
            const int64_t row = block_first_position(R1), col = block_first_position(R2);
            const double x = src[(row - 1) * c + (col - 1)];
            // For a dataframe with more than one element, only an explicit column subscript keeps
            // the column's metadata. In a 5x1 dataframe, row 3 with column 1 can keep it, while
            // row 3 with the whole column dimension gives a plain scalar.
            if (policy_scalar_df_indexing(ws) && value_is_dataframe(value) &&
                (r * c == 1 || !block_all(R2))) {
                const ValueDescriptor source = *value;
                if (int e = scalar_with_column_metadata(ws, result, &source, col, x))
                    return fail(e);
                return finish(false);
            }
            set_scalar_result(result, x);
            return finish(false);
        }
    }
    const int64_t N = nr * nc;
    double* d = static_cast<double*>(malloc((cx ? 2 : 1) * (N ? N : 1) * sizeof(double)));
    if (!d) return fail(ERR_NO_MEMORY);
    // When all columns stay in order, rows are copied whole and the source's metadata key still
    // describes the result, so no record is derived.
    const bool all_columns = block_all(R2) || identity_columns(R2, c);
    uint32_t key = 0;
    bool derived = false;
    if (B == 2 && value_is_dataframe(value) && !all_columns) {
        int e = derive_selection_metainfo(ws, value, R2, &key, &derived);
        if (e) {
            free(d);
            return fail(e);
        }
    }
    copy_rows(src, r, c, R1, all_columns ? nullptr : R2, d);
    if (cx) copy_rows(src + r * c, r, c, R1, all_columns ? nullptr : R2, d + N);
    set_matrix_result(result, d, nr, nc, cx, value);
    // This must follow set_matrix_result, which puts the source's inline word, its metadata key,
    // into the result. Without a derived record that key stays.
    if (derived) result->inl.d = static_cast<double>(key);
    return finish(false);
}
