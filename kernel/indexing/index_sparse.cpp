// Subscripts of sparse matrices: the read s[r,c] / s[i], always a new sparse
// matrix, and the indexed store s[r,c] = x / s[i] = x from a scalar, a dense
// or a sparse source. A store that selects the whole matrix rebuilds it as a
// general matrix; any other store writes the selected elements one by one
// into the existing matrix, in subscript order.
#include <cstdlib>
#include <new>
#include <vector>

#include "errors.h"
#include "index_internal.h"
#include "indexing.h"
#include "ops/sparse_operands.h"
#include "sparse_api.h"
#include "sparse_set.h"
#include "sparse_value.h"

using namespace ixi;

namespace {

// The Sparse BLAS codes of one-based indices and of the stored-entry count.
constexpr int ONE_BASED = 222;
constexpr int STORED_ENTRIES = 253;

// The descriptor's data pointer is the matrix handle itself, so exchanging a matrix means changing
// this one pointer.
sparseMatrix* handle(const ValueDescriptor* v) {
    return static_cast<sparseMatrix*>(v->data);
}

// The positions of a block as doubles, for the submatrix reads.
std::vector<double> positions_of(const int64_t* block, int64_t dim) {
    std::vector<int64_t> p;
    // The dimension is passed because the expansion of an "all" block depends on it. The positions
    // are one-based, which fits the ONE_BASED code of the sparse calls.
    block_positions(block, dim, &p);
    return std::vector<double>(p.begin(), p.end());
}

// The source of a store, real and imaginary parts readable at any flat
// position in row-major order.
struct Source {
    bool scalar = false;
    bool complex = false;
    int64_t rows = 1, cols = 1;
    // For scalar and dense sources these pointers borrow the descriptor's storage, so the
    // descriptor must stay in place and unreleased while the Source is in use.
    const double* re = nullptr;
    const double* im = nullptr;
    // Once the image is filled, re and im point into this vector, so it must not be resized
    // afterwards, and a copied Source would still point into the first one's image.
    std::vector<double> image; // a sparse source's dense image

    double real_at(int64_t k) const { return re[k]; }
    // A null im marks a real source; a complex target then receives 0 as its imaginary part.
    double imag_at(int64_t k) const { return im ? im[k] : 0.0; }
};

int source_of(ValueDescriptor* s, Source* out) {
    switch (type_code(s)) {
    case SCALAR:
        out->scalar = true;
        out->re = &s->inl.d;
        return 0;
    case MAT:
        out->complex = value_is_complex(s);
        out->rows = s->rows;
        out->cols = s->cols;
        out->re = static_cast<const double*>(s->data);
        // A complex dense matrix keeps all real parts first and then all imaginary parts: for 2 x
        // 3 the imaginary part of element k lies at re[6 + k].
        if (out->complex) out->im = out->re + s->rows * s->cols;
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

// The dense image of a sparse source, for the element-wise store.
int sparse_image(ValueDescriptor* s, Source* out) {
    out->complex = value_is_complex(s);
    out->rows = s->rows;
    out->cols = s->cols;
    const uint64_t n = uint64_t(s->rows * s->cols);
    // The layout matches that of a dense matrix, so real_at and imag_at work unchanged: a complex
    // 2 x 3 source takes 12 doubles, with the imaginary parts from index 6.
    out->image.assign(out->complex ? 2 * n : n, 0.0);
    double* buf = out->image.data();
    const int st = out->complex
                       ? sp_dense_submat_complex(handle(s), ONE_BASED, nullptr, 0, nullptr, 0, buf)
                       : sp_dense_submat_real(handle(s), ONE_BASED, nullptr, 0, nullptr, 0, buf);
    if (st) return sparse_status_to_error(st);
    out->re = buf;
    if (out->complex) out->im = buf + n;
    return 0;
}

// Takes one-based subscripts. A real target drops im, which loses nothing because store makes the
// target complex before writing from a complex source.
int set_element(ValueDescriptor* T, int64_t r, int64_t c, double re, double im) {
    const int st =
        value_is_complex(T)
            ? sp_set_entry_complex(handle(T), ONE_BASED, uint64_t(r), uint64_t(c), re, im)
            : sp_set_entry_real(handle(T), ONE_BASED, uint64_t(r), uint64_t(c), re);
    return st ? sparse_status_to_error(st) : 0;
}

// Puts the finished matrix N in the place of T's.
void replace_matrix(ValueDescriptor* T, sparseMatrix* N) {
    // The old matrix is freed here, so N must already be complete; callers come here only after
    // their last step that can fail. The shape and type fields are left alone, so N must have T's
    // rows and columns.
    sparse_value_free(T);
    T->data = N;
}

// The whole target from a sparse source of its shape: one bulk read of the
// source's entries and one bulk insertion.
int replace_from_sparse(ValueDescriptor* T, ValueDescriptor* S) {
    // A complex source implies a complex target here, because store converts the target first.
    // That is why sizing the value area by tc alone also leaves enough room for reading a complex
    // source.
    const bool tc = value_is_complex(T), sc = value_is_complex(S);
    const uint64_t m = uint64_t(T->rows), n = uint64_t(T->cols);
    sparseMatrix* N = tc ? sp_begin_complex(m, n) : sp_begin_real(m, n);
    if (!N) return ERR_NO_MEMORY;
    const uint64_t e = sp_get_property(handle(S), STORED_ENTRIES);
    const uint64_t value_words = tc ? 2 * e : e;
    // One buffer holds the values, then e row numbers, then e column numbers. With a complex
    // target and e = 3, the values take 6 doubles, rows start at 6 and cols at 9. The extra double
    // keeps the request above zero when the source has no entries, as calloc may return null for
    // zero bytes and that would look like lack of memory.
    double* buf = static_cast<double*>(calloc(value_words + 2 * e + 1, sizeof(double)));
    if (!buf) {
        sp_destroy(N);
        return ERR_NO_MEMORY;
    }
    double* rows = buf + value_words;
    double* cols = rows + e;
    int st = sc ? sp_get_nonzeros_complex(handle(S), ONE_BASED, e, buf, rows, cols)
                : sp_get_nonzeros_real(handle(S), ONE_BASED, buf, rows, cols);
    // Each step runs only while st is 0, so the first failure is the one reported, and the buffer
    // is freed at one place for both outcomes. The matrix is ended only after all entries are in.
    if (!st)
        st = tc ? sp_insert_entries_complex(N, e, buf, rows, cols, ONE_BASED)
                : sp_insert_entries_real(N, e, buf, rows, cols, ONE_BASED);
    if (!st) st = sparse_end_result(N);
    free(buf);
    if (st) {
        sp_destroy(N);
        return sparse_status_to_error(st);
    }
    // The source has been read completely by now, so freeing T's old matrix cannot disturb the
    // read.
    replace_matrix(T, N);
    return 0;
}

// The whole target from a dense source of its shape; zeros are not stored.
int replace_from_dense(ValueDescriptor* T, const Source& d) {
    const bool tc = value_is_complex(T);
    sparseMatrix* N = tc ? sp_begin_complex(uint64_t(T->rows), uint64_t(T->cols))
                         : sp_begin_real(uint64_t(T->rows), uint64_t(T->cols));
    if (!N) return ERR_NO_MEMORY;
    int st = 0;
    // The caller has checked that d has T's shape. Subscripts are zero-based here, unlike in
    // set_element: in a 2 x 3 source, i = 1 and j = 2 read k = 5. Testing st in both loops ends
    // the scan at the first failed insertion.
    for (int64_t i = 0; i < d.rows && !st; ++i)
        for (int64_t j = 0; j < d.cols && !st; ++j) {
            const int64_t k = i * d.cols + j;
            st = tc ? sp_insert_entry_complex(N, uint64_t(i), uint64_t(j), d.real_at(k),
                                              d.imag_at(k))
                    : sp_insert_entry_real(N, uint64_t(i), uint64_t(j), d.real_at(k));
        }
    if (!st) st = sparse_end_result(N);
    if (st) {
        sp_destroy(N);
        return sparse_status_to_error(st);
    }
    replace_matrix(T, N);
    return 0;
}

// A real target that takes a complex source becomes complex first.
int make_target_complex(ValueDescriptor* T) {
    sparseMatrix* C = nullptr;
    // If the copy fails, T keeps its real matrix and its real type. The COMPLEX bit is set only
    // once the complex matrix is in place, since value_is_complex decides which sparse calls the
    // handle is given to.
    if (int rc = ops::sparse_complex_copy(handle(T), uint64_t(T->rows), uint64_t(T->cols), &C))
        return rc;
    replace_matrix(T, C);
    T->type |= tw::COMPLEX;
    return 0;
}

// Works in two stages: shapes and ranges are checked and the positions collected first, and only
// then is the target changed. Returns 0 or an error code that the caller raises. It may throw
// std::bad_alloc from its vectors.
int store(ValueDescriptor* T, int64_t* rec, ValueDescriptor* source) {
    const int64_t k = rec[ix::R_BLOCKS];
    if (k > 2) return ERR_NOT_IMPLEMENTED;
    const bool sparse_source = type_code(source) == SPARSEMAT;
    if (sparse_source && (source->type & tw::EMPTY)) return ERR_NOT_INITIALIZED;
    Source s;
    // Only shape and complexity are needed for the checks. The dense image of a sparse source
    // waits until an element-wise store is certain, because a store to the whole matrix reads the
    // stored entries directly.
    if (sparse_source) {
        s.complex = value_is_complex(source);
        s.rows = source->rows;
        s.cols = source->cols;
    } else if (int rc = source_of(source, &s)) {
        return rc;
    }
    const int64_t m = T->rows, n = T->cols;
    int64_t* b1 = index_first_block(rec);
    std::vector<int64_t> rows_at, cols_at; // the positions written, in order
    bool whole = false;
    if (k == 2) {
        int64_t* b2 = index_next_block(b1);
        // The largest position is compared only for explicit lists; an "all" block takes its
        // extent from the dimension and cannot exceed it.
        if (!block_all(b1) && b1[ix::B_LARGEST] > m) return ERR_INDEX_RANGE;
        if (!block_all(b2) && b2[ix::B_LARGEST] > n) return ERR_INDEX_RANGE;
        const int64_t c1 = block_count(b1, m), c2 = block_count(b2, n);
        if (s.scalar) {
            // A scalar is not spread over a selection: s[1:3,2] = 5 has c1 = 3 and ends with the
            // rows error.
            if (c1 != 1) return ERR_ROWS_MISMATCH;
            if (c2 != 1) return ERR_COLUMNS_MISMATCH;
        } else {
            if (s.rows != c1) return ERR_ROWS_MISMATCH;
            if (s.cols != c2) return ERR_COLUMNS_MISMATCH;
        }
        whole = !s.scalar && block_all(b1) && block_all(b2);
        if (!whole) {
            std::vector<int64_t> p1, p2;
            block_positions(b1, m, &p1);
            block_positions(b2, n, &p2);
            // Rows outer and columns inner is the row-major order of the source, so the q-th pair
            // takes source element q. Rows {2,4} and columns {1,3} give (2,1), (2,3), (4,1), (4,3)
            // for elements 0 to 3.
            for (int64_t r : p1)
                for (int64_t c : p2) {
                    rows_at.push_back(r);
                    cols_at.push_back(c);
                }
        }
    } else {
        // A 1 x 1 target counts as a row, so its single subscript runs over the columns.
        const bool row = m == 1;
        if (!row && n != 1) return ERR_MATRIX_AS_VECTOR;
        const int64_t length = row ? n : m;
        const int64_t c = block_count(b1, length);
        if (s.scalar) {
            if (row) {
                if (c != 1) return ERR_COLUMNS_MISMATCH;
            } else if (block_all(b1) || c != 1) {
                return ERR_ROWS_MISMATCH;
            }
        } else {
            // The source must lie in the same direction as the target: two positions of a 1 x 5
            // target need a 1 x 2 source, and two of a 5 x 1 target a 2 x 1 source.
            if (s.rows != (row ? 1 : c)) return ERR_ROWS_MISMATCH;
            if (s.cols != (row ? c : 1)) return ERR_COLUMNS_MISMATCH;
            whole = block_all(b1);
        }
        if (!whole) {
            // "All" can still arrive here, when a scalar is stored into a 1 x 1 target, since
            // whole is set for matrix sources only. It then expands to position 1.
            if (!block_all(b1) && b1[ix::B_LARGEST] > length) return ERR_INDEX_RANGE;
            std::vector<int64_t> p;
            block_positions(b1, length, &p);
            for (int64_t q : p) {
                rows_at.push_back(row ? 1 : q);
                cols_at.push_back(row ? q : 1);
            }
        }
    }

    // The conversion comes after the shape and range checks, so a store they refuse does not turn
    // a real target complex.
    if (s.complex && !value_is_complex(T))
        if (int rc = make_target_complex(T)) return rc;
    if (whole) return sparse_source ? replace_from_sparse(T, source) : replace_from_dense(T, s);
    // The image is finished before the first element is written, so the writes cannot change
    // values that are still to be read.
    if (sparse_source)
        if (int rc = sparse_image(source, &s)) return rc;
    // The elements are written into the live matrix, so a failure partway leaves the earlier ones
    // stored.
    for (size_t q = 0; q < rows_at.size(); ++q) {
        const int64_t at = s.scalar ? 0 : int64_t(q);
        if (int rc = set_element(T, rows_at[q], cols_at[q], s.real_at(at), s.imag_at(at)))
            return rc;
    }
    return 0;
}

} // namespace

namespace ixi {

int assign_indexed_sparse(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* source, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top) {
    int64_t* rec = words(index);
    if (rec[ix::R_BLOCKS] < 1) {
        raise_error(ws, stack, holder, top, 0);
        return internal_executer_error(ws, 204);
    }
    if (target->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    int rc;
    // store builds vectors, and the catch turns their allocation failure into the ordinary error
    // code, so that it is raised like the others. The index and the source are not released here
    // on either outcome.
    try {
        rc = store(target, rec, source);
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    return rc ? raise_error(ws, stack, holder, top, rc) : 0;
}

int index_read_sparse(WorkspaceInfo* ws, ValueDescriptor* result, ValueDescriptor* index,
                      ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                      const FrameBounds*, int top) {
    // Ownership decides three things below: whether the value can be handed over whole, whether it
    // is freed after the copy, and whether an error must pass it to the result slot.
    const bool owned = value_owns_data(value);
    // On an error an owned value is left in the result slot, so that the
    // unwinding releases it once.
    auto fail = [&](int e) {
        if (owned) {
            *result = *value;
            result->type &= ~tw::TARGET;
        }
        return raise_error(ws, stack, holder, top + 1, e);
    };
    int64_t* rec = words(index);
    const int64_t k = rec[ix::R_BLOCKS];
    if (k < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    if (k > 2) return fail(ERR_ILLEGAL_INDEX);
    const int64_t m = value->rows, n = value->cols;
    int64_t* b1 = index_first_block(rec);
    const int64_t* row_block = nullptr; // null: all rows
    const int64_t* col_block = nullptr; // null: all columns
    if (k == 1) {
        if (m != 1 && n != 1) return fail(ERR_MATRIX_AS_VECTOR);
        if (!block_all(b1)) {
            // A vector subscript selects along the dimension that is not 1, and the other keeps
            // its null "all" block. For a 1 x 6 matrix s[4] sets only col_block; a 1 x 1 matrix is
            // also treated as a row.
            if (m != 1) {
                if (b1[ix::B_LARGEST] > m) return fail(ERR_INDEX_RANGE);
                row_block = b1;
            } else {
                if (b1[ix::B_LARGEST] > n) return fail(ERR_INDEX_RANGE);
                col_block = b1;
            }
        }
    } else {
        int64_t* b2 = index_next_block(b1);
        if (!block_all(b1)) {
            if (b1[ix::B_LARGEST] > m) return fail(ERR_INDEX_RANGE);
            row_block = b1;
        }
        if (!block_all(b2)) {
            if (b2[ix::B_LARGEST] > n) return fail(ERR_INDEX_RANGE);
            col_block = b2;
        }
    }
    // A borrowed value must not take this shortcut, because its matrix belongs to another
    // descriptor. It goes on with both lists null and gets a full copy.
    if (!row_block && !col_block && owned) {
        // The whole of a value that owns its matrix: the result takes it.
        *result = *value;
        result->type &= ~tw::TARGET;
        value_release(ws, index);
        return top;
    }
    int rc;
    try {
        // The vectors stay alive through the submatrix call, which receives pointers into them. An
        // unselected dimension passes null and count 0, while nr and nc still carry its full size.
        const std::vector<double> rp =
            row_block ? positions_of(row_block, m) : std::vector<double>{};
        const std::vector<double> cp =
            col_block ? positions_of(col_block, n) : std::vector<double>{};
        const uint64_t nr = row_block ? rp.size() : uint64_t(m);
        const uint64_t nc = col_block ? cp.size() : uint64_t(n);
        ValueDescriptor out = *value;
        // The new matrix belongs to the result alone, so the marks of a borrowed, frame-bound or
        // referenced value must not be inherited from the copied descriptor.
        out.type &= ~(tw::TARGET | tw::NOT_OWNED | tw::FRAME_LEVEL_MASK | tw::REFERENCE);
        rc = set_sparse_submatrix_result(&out, handle(value), value_is_complex(value),
                                         row_block ? rp.data() : nullptr, rp.size(),
                                         col_block ? cp.data() : nullptr, cp.size(), nr, nc);
        if (!rc) {
            // The source is freed only after the submatrix has been built from it. If building
            // fails it is still intact, and fail can put it in the result slot.
            if (owned) sparse_value_free(value);
            *result = out;
        }
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    if (rc) return fail(rc);
    value_release(ws, index);
    return top;
}

} // namespace ixi
