// Building sparse matrices: begins, opening, storing entries with the
// structure mapping, entry lists, rows, columns, blocks and the end of
// construction.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "sparse_matrix.h"
#include "sparse_packed.h"

namespace {

// Builds sparse matrices in real and complex twins: a matrix in the new state is opened by an
// insert, takes entries into its row lists, and is sorted or trimmed and marked valid by an end
// call. Single entries and entry lists go through the store functions, which map each position by
// the matrix's structure: the diagonal goes to an array of its own, an off-diagonal entry to one
// triangle. Rows, columns, blocks and cliques skip that mapping and go straight to the row table.
// Caller indices have their base subtracted in unsigned arithmetic, so index 0 in a one-based list
// wraps to the largest value and fails the bounds checks. An insert that fails partway keeps what
// it has already stored.
inline uint64_t base_offset(int base) {
    return base == SPARSE_ONE_BASED ? 1 : 0;
}

// An index given as a double, truncated toward zero. Negative and NaN values
// (and values beyond 2^64) become the largest index, which every bounds check
// refuses.
inline uint64_t to_index(double x) {
    // Truncation comes before the sign test, so 2.9 gives 2 and -0.5 gives -0.0, which compares
    // equal to zero and becomes index 0; -1.0 is refused.
    double t = std::trunc(x);
    // The negated comparison also catches NaN, for which t >= 0.0 is false. The upper limit is
    // 2^64, the first double that no longer fits; casting it or anything larger to uint64_t would
    // be undefined behaviour.
    if (!(t >= 0.0) || t >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<uint64_t>(t);
}
// The identity overload lets the entry list templates take integer and double index arrays through
// the same call.
inline uint64_t to_index(uint64_t x) {
    return x;
}

// Length of the main diagonal: 3 for a 3 by 5 matrix. The unchecked opens use it because they do
// not require a square matrix.
inline uint64_t min_dim(const sparseMatrix* A) {
    return A->rows < A->cols ? A->rows : A->cols;
}

// Tells whether a real matrix keeps its diagonal in the separate block. It must agree with the
// switch in sparse_store_entry_real: each case there that calls sparse_diag_add_real needs the
// block allocated at opening.
bool structured_real(const sparseMatrix* A) {
    uint32_t s = sparse_structure(A);
    return s >= 1 && s <= 4;
}

// The complex field has two more structures with a diagonal block, 5 and 6, the ones
// hermitian_structure picks out. In a real matrix those two values are stored like a general
// matrix.
bool structured_complex(const sparseMatrix* A) {
    uint32_t s = sparse_structure(A);
    return s >= 1 && s <= 6;
}

// Decides the layout of the complex diagonal block: one double per element here, two otherwise.
// Allocation and sparse_diag_add_complex both ask it, so the structure must not change between
// opening and storing.
bool hermitian_structure(const sparseMatrix* A) {
    uint32_t s = sparse_structure(A);
    return s == 5 || s == 6;
}

sparseMatrix* alloc_block(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l, bool complex) {
    // The division tests whether mb * k would overflow without computing the product; the k != 0
    // test keeps it from dividing by zero. Without the check a wrapped product would give a small
    // matrix with a large block layout.
    if (k != 0 && mb > UINT64_MAX / k) return nullptr;
    if (l != 0 && nb > UINT64_MAX / l) return nullptr;
    sparseMatrix* A = complex ? sparse_alloc_complex(mb * k, nb * l, spflag::COMPLEX)
                              : sparse_alloc_real(mb * k, nb * l, 0);
    if (!A) return nullptr;
    A->block_rows = mb;
    A->block_cols = nb;
    A->block_row_size = k;
    A->block_col_size = l;
    A->diag_length = 0;
    return A;
}

// Prefix sums 0, K[0], K[0]+K[1], ...; false when the sum overflows or memory runs out.
bool block_starts(uint64_t n, const uint64_t* sizes, uint64_t** out) {
    // One element more than there are blocks: sizes 2, 3, 4 give 0, 2, 5, 9. Block i then spans
    // s[i] to s[i + 1], and the last element is the full dimension.
    auto* s = static_cast<uint64_t*>(malloc((n + 1) * sizeof(uint64_t)));
    if (!s) return false;
    s[0] = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // Tested before adding, as the unsigned sum would otherwise wrap silently and the starts
        // would no longer rise.
        if (sizes[i] > UINT64_MAX - s[i]) {
            free(s);
            return false;
        }
        s[i + 1] = s[i] + sizes[i];
    }
    *out = s;
    return true;
}

// Lays out blocks of varying size. K and L are only read here to form prefix sums, so the matrix
// does not refer to the caller's arrays afterwards.
sparseMatrix* alloc_varblock(uint64_t mb, uint64_t nb, const uint64_t* K, const uint64_t* L,
                             bool complex) {
    if (mb == 0 || nb == 0 || !K || !L) return nullptr;
    uint64_t *rs = nullptr, *cs = nullptr;
    // If the row sums fail, both pointers are still null; if the column sums fail, only rs is
    // allocated. Freeing rs alone covers both cases, since free accepts null.
    if (!block_starts(mb, K, &rs) || !block_starts(nb, L, &cs)) {
        free(rs);
        return nullptr;
    }
    sparseMatrix* A = complex ? sparse_alloc_complex(rs[mb], cs[nb], spflag::COMPLEX)
                              : sparse_alloc_real(rs[mb], cs[nb], 0);
    // The start arrays belong to this function until they are attached to the matrix below, so a
    // failed allocation has to release them here.
    if (!A) {
        free(rs);
        free(cs);
        return nullptr;
    }
    A->block_rows = mb;
    A->block_cols = nb;
    // From here the matrix holds both arrays; block_rect uses them in place of the fixed block
    // sizes.
    A->row_block_starts = rs;
    A->col_block_starts = cs;
    A->diag_length = 0;
    return A;
}

} // namespace

sparseMatrix* sparse_begin_real(uint64_t rows, uint64_t cols) {
    return sparse_alloc_real(rows, cols, 0);
}
sparseMatrix* sparse_begin_complex(uint64_t rows, uint64_t cols) {
    return sparse_alloc_complex(rows, cols, spflag::COMPLEX);
}
sparseMatrix* sparse_alloc_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return alloc_block(mb, nb, k, l, false);
}
sparseMatrix* sparse_alloc_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return alloc_block(mb, nb, k, l, true);
}
sparseMatrix* sparse_alloc_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                         const uint64_t* L) {
    return alloc_varblock(mb, nb, K, L, false);
}
sparseMatrix* sparse_alloc_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                            const uint64_t* L) {
    return alloc_varblock(mb, nb, K, L, true);
}
sparseMatrix* sparse_begin_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return sparse_alloc_block_real(mb, nb, k, l);
}
sparseMatrix* sparse_begin_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l) {
    return sparse_alloc_block_complex(mb, nb, k, l);
}
sparseMatrix* sparse_begin_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                         const uint64_t* L) {
    return sparse_alloc_varblock_real(mb, nb, K, L);
}
sparseMatrix* sparse_begin_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                            const uint64_t* L) {
    return sparse_alloc_varblock_complex(mb, nb, K, L);
}

// ---- Opening ----

int sparse_make_diagonal_real(sparseMatrix* A, uint64_t length) {
    // A length of zero gives a null block and still succeeds. calloc matters for the rest:
    // sparse_diag_add_real adds to what is there and counts nonzeros from a block that starts at
    // zero.
    double* d = length ? static_cast<double*>(calloc(length, sizeof(double))) : nullptr;
    if (length && !d) return SPARSE_ERR_DIAG_BLOCK;
    // The old block is freed only once the new one exists, so running out of memory leaves the
    // matrix with its former diagonal. On success any former diagonal values are gone and the
    // count starts again.
    free(A->diag);
    A->diag = d;
    A->diag_length = length;
    A->diag_nonzeros = 0;
    return SPARSE_OK;
}

int sparse_make_diagonal_complex(sparseMatrix* A, uint64_t length) {
    // A Hermitian diagonal is real, so it needs one double per element. Otherwise all real parts
    // come first and all imaginary parts after them: with length 3, element 1 lies at 1 and 4.
    // diag_length counts elements, not doubles.
    uint64_t n = hermitian_structure(A) ? length : 2 * length;
    double* d = n ? static_cast<double*>(calloc(n, sizeof(double))) : nullptr;
    if (n && !d) return SPARSE_ERR_DIAG_BLOCK;
    free(A->diag);
    A->diag = d;
    A->diag_length = length;
    A->diag_nonzeros = 0;
    return SPARSE_OK;
}

// The open used by a first stored entry. It does not ask for the new state or a square matrix;
// callers test the state before calling it.
int sparse_open_real(sparseMatrix* A) {
    sparse_packed_drop(A);
    if (structured_real(A)) {
        // The state changes only after this allocation, so a failure leaves the matrix unopened
        // and a later insert can try again.
        if (sparse_make_diagonal_real(A, min_dim(A)) != SPARSE_OK) return SPARSE_ERR_DIAG_BLOCK;
    }
    A->state = SPARSE_STATE_OPEN;
    return SPARSE_OK;
}

int sparse_open_complex(sparseMatrix* A) {
    if (structured_complex(A)) {
        if (sparse_make_diagonal_complex(A, min_dim(A)) != SPARSE_OK) return SPARSE_ERR_DIAG_BLOCK;
    }
    A->state = SPARSE_STATE_OPEN;
    return SPARSE_OK;
}

// The stricter open for the entry and entry list inserts: the matrix must be new and, if
// structured, square. Both tests come before the allocation, so a refused matrix keeps its state
// and diagonal.
int sparse_open_checked_real(sparseMatrix* A) {
    if (A->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    if (structured_real(A)) {
        if (A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
        if (sparse_make_diagonal_real(A, A->rows) != SPARSE_OK) return SPARSE_ERR_DIAG_BLOCK;
    }
    A->state = SPARSE_STATE_OPEN;
    return SPARSE_OK;
}

int sparse_open_checked_complex(sparseMatrix* A) {
    if (A->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    if (structured_complex(A)) {
        if (A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
        if (sparse_make_diagonal_complex(A, min_dim(A)) != SPARSE_OK) return SPARSE_ERR_DIAG_BLOCK;
    }
    A->state = SPARSE_STATE_OPEN;
    return SPARSE_OK;
}

// Opens without allocating a diagonal block, unlike the other opens. The structure is only
// checked: 1 to 4 need a square matrix, 5 and 6 a complex one.
int sparse_open_plain(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    sparse_packed_drop(A);
    uint32_t s = sparse_structure(A);
    if (s >= 1 && s <= 4 && A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    if ((s == 5 || s == 6) && !sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    A->state = SPARSE_STATE_OPEN;
    return SPARSE_OK;
}

// ---- The diagonal block ----

int sparse_diag_add_real(sparseMatrix* A, uint64_t k, double v) {
    // The null test covers a matrix without a diagonal block, including one of length zero.
    if (!A->diag || k >= A->diag_length) return SPARSE_ERR_INDEX;
    double& d = A->diag[k];
    // The count is kept by looking at the element before and after the addition. Adding 3 to an
    // empty element raises it; adding -3 later brings the element back to zero and lowers it;
    // adding 2 to a 3 leaves it alone.
    if (d == 0.0) ++A->diag_nonzeros;
    d += v;
    if (d == 0.0) --A->diag_nonzeros;
    return SPARSE_OK;
}

int sparse_diag_add_complex(sparseMatrix* A, uint64_t k, double re, double im) {
    if (!A->diag || k >= A->diag_length) return SPARSE_ERR_INDEX;
    if (hermitian_structure(A)) {
        // Refused before anything is touched, as the Hermitian block has no room for an imaginary
        // part.
        if (im != 0.0) return SPARSE_ERR_DIAG_NOT_REAL;
        double& d = A->diag[k];
        if (d == 0.0) ++A->diag_nonzeros;
        d += re;
        if (d == 0.0) --A->diag_nonzeros;
        return SPARSE_OK;
    }
    double& dr = A->diag[k];
    // The imaginary half starts diag_length doubles in, matching the layout made by
    // sparse_make_diagonal_complex.
    double& di = A->diag[k + A->diag_length];
    // An element counts once, whether one or both of its parts are nonzero, so both parts are
    // tested together before and after the addition.
    if (dr == 0.0 && di == 0.0) ++A->diag_nonzeros;
    dr += re;
    di += im;
    if (dr == 0.0 && di == 0.0) --A->diag_nonzeros;
    return SPARSE_OK;
}

// ---- Storing one entry ----

int sparse_store_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v) {
    // A zero is accepted before any other check: it stores nothing and does not open a new matrix.
    if (v == 0.0) return SPARSE_OK;
    if (!A) return SPARSE_ERR_NULL;
    // Checked before the matrix is opened, so an index out of range leaves a new matrix new.
    if (i >= A->rows || j >= A->cols) return SPARSE_ERR_INDEX;
    if (A->state == SPARSE_STATE_VALID || A->state == 0) return SPARSE_ERR_STATE;
    // The first nonzero entry opens the matrix. This has to happen before the switch, whose
    // structured cases need the diagonal block in place.
    if (A->state == SPARSE_STATE_NEW) {
        int s = sparse_open_real(A);
        if (s) return s;
    }
    if (A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    switch (sparse_structure(A)) {
    // Both triangles fold onto the upper one, so (4, 1) is appended as (1, 4). Giving both halves
    // of a symmetric pair therefore appends two entries at the same position.
    case 1:
    case SPARSE_SYMMETRIC:
        if (i == j) return sparse_diag_add_real(A, i, v);
        return i > j ? sparse_table_append_real(A->table, j, i, v)
                     : sparse_table_append_real(A->table, i, j, v);
    case SPARSE_LOWER:
        // An entry in the wrong triangle is an error and is not mirrored, unlike in the symmetric
        // case.
        if (i < j) return SPARSE_ERR_INDEX;
        if (i == j) return sparse_diag_add_real(A, i, v);
        // Lower entries are kept transposed: (4, 1) goes to row list 1 with column index 4. Code
        // that counts or reads the row lists of a lower matrix has to swap the indices, as
        // table_row_of does.
        return sparse_table_append_real(A->table, j, i, v);
    case SPARSE_UPPER:
        if (i > j) return SPARSE_ERR_INDEX;
        if (i == j) return sparse_diag_add_real(A, i, v);
        return sparse_table_append_real(A->table, i, j, v);
    default:
        return sparse_table_append_real(A->table, i, j, v);
    }
}

int sparse_store_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im) {
    // Only an entry with both parts zero is skipped; a purely imaginary one is stored.
    if (re == 0.0 && im == 0.0) return SPARSE_OK;
    if (!A) return SPARSE_ERR_NULL;
    if (i >= A->rows || j >= A->cols) return SPARSE_ERR_INDEX;
    if (A->state == SPARSE_STATE_VALID || A->state == 0) return SPARSE_ERR_STATE;
    if (A->state == SPARSE_STATE_NEW) {
        int s = sparse_open_complex(A);
        if (s) return s;
    }
    if (A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    switch (sparse_structure(A)) {
    case 5:
    case SPARSE_HERMITIAN:
        if (i == j) return sparse_diag_add_complex(A, i, re, im);
        // Moving an entry across the diagonal conjugates it: 2 + 5i at (3, 1) is appended as 2 -
        // 5i at (1, 3). The symmetric case below swaps the indices but keeps the sign.
        return i > j ? sparse_table_append_complex(A->table, j, i, re, -im)
                     : sparse_table_append_complex(A->table, i, j, re, im);
    case 1:
    case SPARSE_SYMMETRIC:
        if (i == j) return sparse_diag_add_complex(A, i, re, im);
        return i > j ? sparse_table_append_complex(A->table, j, i, re, im)
                     : sparse_table_append_complex(A->table, i, j, re, im);
    case SPARSE_LOWER:
        if (i < j) return SPARSE_ERR_INDEX;
        if (i == j) return sparse_diag_add_complex(A, i, re, im);
        return sparse_table_append_complex(A->table, j, i, re, im);
    case SPARSE_UPPER:
        if (i > j) return SPARSE_ERR_INDEX;
        if (i == j) return sparse_diag_add_complex(A, i, re, im);
        return sparse_table_append_complex(A->table, i, j, re, im);
    default:
        return sparse_table_append_complex(A->table, i, j, re, im);
    }
}

// ---- Library entries for entries and entry lists ----

namespace {

// Opens a new matrix through the checked open; 13 unless it is open then.
int ensure_open_checked(sparseMatrix* A, bool complex) {
    // Entries may be added in several calls: a matrix that is already open skips the opening,
    // which would otherwise replace its diagonal block with an empty one.
    if (A->state == SPARSE_STATE_NEW) {
        int s = complex ? sparse_open_checked_complex(A) : sparse_open_checked_real(A);
        if (s) return s;
    }
    return A->state == SPARSE_STATE_OPEN ? SPARSE_OK : SPARSE_ERR_STATE;
}

// Opens a new matrix as its first stored entry would; 13 unless new or open.
int ensure_open_plain(sparseMatrix* A, bool complex) {
    // Goes through the unchecked open, so a structured matrix need not be square here; its
    // diagonal block is allocated all the same.
    if (A->state == SPARSE_STATE_NEW) return complex ? sparse_open_complex(A) : sparse_open_real(A);
    return A->state == SPARSE_STATE_OPEN ? SPARSE_OK : SPARSE_ERR_STATE;
}

// The row list that sparse_store_entry_real or _complex appends entry (i, j)
// to; none (UINT64_MAX) for the diagonal block and for entries they refuse.
uint64_t table_row_of(const sparseMatrix* A, uint64_t i, uint64_t j, bool complex) {
    constexpr uint64_t NONE = UINT64_MAX;
    // This mapping must follow the switches of the two store functions. A mismatch would not
    // change the matrix, but would reserve room in the wrong rows.
    if (i >= A->rows || j >= A->cols) return NONE;
    switch (sparse_structure(A)) {
    case 5:
    case SPARSE_HERMITIAN:
        // The real store function has no case for these structures and appends to row i, diagonal
        // included, so the same is answered here.
        if (!complex) return i;
        [[fallthrough]];
    case 1:
    case SPARSE_SYMMETRIC:
        return i == j ? NONE : std::min(i, j);
    case SPARSE_LOWER:
        // For a lower entry the row list is its column: (4, 1) is counted in row 1. The diagonal
        // and the refused upper triangle both give none.
        return i > j ? j : NONE;
    case SPARSE_UPPER:
        return i < j ? i : NONE;
    default:
        return i;
    }
}

// Before a list of entries is stored one by one, every row list that takes
// entries grows once to hold them all, in row order. Without it a row grows
// by appends, each growth moving its arrays elsewhere in the heap, and the
// finished rows lie scattered: a later pass over the rows in order (the
// products) then waits on memory for every row instead of streaming. The
// entries are stored as before, so the matrix and every error are the same;
// a row that cannot grow here grows by its appends. A short list beside many
// rows is left to the appends, as counting over every row would cost more.
template <class Index, class Nonzero>
void reserve_rows(sparseMatrix* A, uint64_t n, const Index* rows, const Index* cols, uint64_t b,
                  bool complex, const Nonzero& nonzero) {
    sparseRowTable* t = A->table;
    // With 1000 rows, a list of fewer than 125 entries is left to the appends. A list of one entry
    // gains nothing from counting.
    if (!t || n < 2 || n < t->rows / 8) return;
    std::vector<uint64_t> per_row;
    try {
        // Reserving only improves speed, so running out of memory for the counts ends it quietly
        // and the entries are still stored.
        per_row.assign(t->rows, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (uint64_t k = 0; k < n; ++k) {
        // Zeros are skipped because the store functions do not append them; counting them would
        // reserve room that stays empty.
        if (!nonzero(k)) continue;
        uint64_t r = table_row_of(A, to_index(rows[k]) - b, to_index(cols[k]) - b, complex);
        // Also drops UINT64_MAX, the answer for diagonal and refused entries. Bad indices are not
        // reported here; the store loop meets them in list order and returns the error.
        if (r < t->rows) ++per_row[r];
    }
    if (complex)
        sparse_table_reserve_complex(t, per_row.data());
    else
        sparse_table_reserve_real(t, per_row.data());
}

// The field is checked before the matrix is opened: opening with the other
// field's routine would give a structured matrix a diagonal block of the
// wrong size.
template <class Index>
int insert_entries_real(sparseMatrix* A, uint64_t n, const double* values, const Index* rows,
                        const Index* cols, int base) {
    if (!A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    // Opening comes before the reservation, which works on the row table of an open matrix.
    if (int s = ensure_open_checked(A, false)) return s;
    if (!values || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    uint64_t b = base_offset(base);
    reserve_rows(A, n, rows, cols, b, false, [&](uint64_t k) { return values[k] != 0.0; });
    for (uint64_t k = 0; k < n; ++k) {
        // Stops at the first entry refused. The entries before it stay in the matrix, which
        // remains open.
        int s = sparse_store_entry_real(A, to_index(rows[k]) - b, to_index(cols[k]) - b, values[k]);
        if (s) return s;
    }
    return SPARSE_OK;
}

template <class Index>
int insert_entries_complex(sparseMatrix* A, uint64_t n, const double* re, const double* im,
                           const Index* rows, const Index* cols, int base) {
    if (!A) return SPARSE_ERR_NULL;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (int s = ensure_open_checked(A, true)) return s;
    if (!re || !im || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    uint64_t b = base_offset(base);
    // The test matches sparse_store_entry_complex: an entry takes room when either part is
    // nonzero.
    reserve_rows(A, n, rows, cols, b, true,
                 [&](uint64_t k) { return re[k] != 0.0 || im[k] != 0.0; });
    for (uint64_t k = 0; k < n; ++k) {
        int s = sparse_store_entry_complex(A, to_index(rows[k]) - b, to_index(cols[k]) - b, re[k],
                                           im[k]);
        if (s) return s;
    }
    return SPARSE_OK;
}

// Counts the entries of each row, resizes every row to fit, then stores. Unlike reserve_rows it
// does this for a list of any length, and a bad index in the counting pass or a failed resize is
// an error. A new matrix is opened by the first nonzero entry stored, without the square check of
// the plain list insert.
template <class Index>
int insert_entries_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                 const Index* rows, const Index* cols, int base) {
    if (!A) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    uint64_t b = base_offset(base);
    bool lower = sparse_is_lower(A);
    std::vector<uint64_t> per_row(A->table->rows, 0);
    for (uint64_t k = 0; k < n; ++k) {
        if (values[k] == 0.0) continue;
        // Lower entries are kept transposed, so their column index names the row list that will
        // grow.
        uint64_t r = (lower ? to_index(cols[k]) : to_index(rows[k])) - b;
        // Returned before any row is resized or entry stored. The other index of each entry is
        // checked only in the store loop, after earlier entries have gone in.
        if (r >= A->rows || r >= A->table->rows) return SPARSE_ERR_INDEX;
        ++per_row[r];
    }
    for (uint64_t i = 0; i < A->table->rows; ++i) {
        sparseRowReal* row = real_row(A->table, i);
        // The size asked for includes what the row already holds, as the matrix may have been
        // filled before: 3 entries held and 2 counted ask for 5.
        if (sparse_row_resize_real(row, A->table->cols, row->count + per_row[i]))
            return SPARSE_ERR_NULL;
    }
    for (uint64_t k = 0; k < n; ++k) {
        int s = sparse_store_entry_real(A, to_index(rows[k]) - b, to_index(cols[k]) - b, values[k]);
        if (s) return s;
    }
    return SPARSE_OK;
}

} // namespace

int sparse_insert_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v) {
    if (!A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    // After this the state check in the store function passes. A zero value still opens the matrix
    // here, which the store function alone would not do.
    if (int s = ensure_open_checked(A, false)) return s;
    return sparse_store_entry_real(A, i, j, v);
}

int sparse_insert_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im) {
    if (!A) return SPARSE_ERR_NULL;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (int s = ensure_open_checked(A, true)) return s;
    return sparse_store_entry_complex(A, i, j, re, im);
}

int sparse_insert_entries_index_real(sparseMatrix* A, uint64_t n, const double* values,
                                     const uint64_t* rows, const uint64_t* cols, int base) {
    return insert_entries_real(A, n, values, rows, cols, base);
}

int sparse_insert_entries_real(sparseMatrix* A, uint64_t n, const double* values,
                               const double* rows, const double* cols, int base) {
    return insert_entries_real(A, n, values, rows, cols, base);
}

int sparse_insert_entries_index_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                              const uint64_t* rows, const uint64_t* cols,
                                              int base) {
    return insert_entries_presized_real(A, n, values, rows, cols, base);
}

int sparse_insert_entries_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                        const double* rows, const double* cols, int base) {
    return insert_entries_presized_real(A, n, values, rows, cols, base);
}

int sparse_insert_entries_index_complex(sparseMatrix* A, uint64_t n, const double* re,
                                        const double* im, const uint64_t* rows,
                                        const uint64_t* cols, int base) {
    return insert_entries_complex(A, n, re, im, rows, cols, base);
}

int sparse_insert_entries_complex(sparseMatrix* A, uint64_t n, const double* re, const double* im,
                                  const double* rows, const double* cols, int base) {
    return insert_entries_complex(A, n, re, im, rows, cols, base);
}

// ---- Rows, columns, blocks and cliques: stored as given, no structure mapping ----

int sparse_table_insert_entries_real(sparseRowTable* t, uint64_t n, const double* values,
                                     const uint64_t* rows, const uint64_t* cols, int base) {
    // A packed copy describes the rows as they were, so it has to go before they change.
    sparse_table_packed_drop_real(t);
    uint64_t b = base_offset(base);
    for (uint64_t k = 0; k < n; ++k)
        if (int s = sparse_table_append_real(t, rows[k] - b, cols[k] - b, values[k])) return s;
    return SPARSE_OK;
}

int sparse_table_insert_entries_complex(sparseRowTable* t, uint64_t n, const double* re,
                                        const double* im, const uint64_t* rows,
                                        const uint64_t* cols, int base) {
    uint64_t b = base_offset(base);
    for (uint64_t k = 0; k < n; ++k)
        if (int s = sparse_table_append_complex(t, rows[k] - b, cols[k] - b, re[k], im[k]))
            return s;
    return SPARSE_OK;
}

int sparse_table_insert_row_real(sparseRowTable* t, uint64_t row, uint64_t nz, const double* values,
                                 const uint64_t* cols, int base) {
    sparse_table_packed_drop_real(t);
    uint64_t b = base_offset(base);
    if (row >= t->rows) return SPARSE_ERR_INDEX;
    // All columns are checked before the append, so the row is taken whole or not at all.
    for (uint64_t k = 0; k < nz; ++k)
        if (cols[k] - b >= t->cols) return SPARSE_ERR_INDEX;
    if (sparse_row_append_many_real(real_row(t, row), nz, values, cols, b)) return SPARSE_ERR_NULL;
    // The bulk append works on the row alone and does not see the table, so the table's total is
    // raised here, and only once the append has succeeded. It rises by nz whatever the values are.
    t->count += nz;
    return SPARSE_OK;
}

int sparse_table_insert_row_complex(sparseRowTable* t, uint64_t row, uint64_t nz, const double* re,
                                    const double* im, const uint64_t* cols, int base) {
    uint64_t b = base_offset(base);
    if (row >= t->rows) return SPARSE_ERR_INDEX;
    for (uint64_t k = 0; k < nz; ++k)
        if (cols[k] - b >= t->cols) return SPARSE_ERR_INDEX;
    if (sparse_row_append_many_complex(complex_row(t, row), nz, re, im, cols, b))
        return SPARSE_ERR_NULL;
    t->count += nz;
    return SPARSE_OK;
}

int sparse_table_insert_col_real(sparseRowTable* t, uint64_t col, uint64_t nz, const double* values,
                                 const uint64_t* rows, int base) {
    sparse_table_packed_drop_real(t);
    // Each entry belongs to a different row, so there is no bulk append as for a row. Only the row
    // indices are rebased; col is already zero-based.
    uint64_t b = base_offset(base);
    for (uint64_t k = 0; k < nz; ++k)
        if (int s = sparse_table_append_real(t, rows[k] - b, col, values[k])) return s;
    return SPARSE_OK;
}

int sparse_table_insert_col_complex(sparseRowTable* t, uint64_t col, uint64_t nz, const double* re,
                                    const double* im, const uint64_t* rows, int base) {
    uint64_t b = base_offset(base);
    for (uint64_t k = 0; k < nz; ++k)
        if (int s = sparse_table_append_complex(t, rows[k] - b, col, re[k], im[k])) return s;
    return SPARSE_OK;
}

int sparse_table_insert_block_real(sparseRowTable* t, uint64_t r0, uint64_t c0, uint64_t h,
                                   uint64_t w, const double* values, uint64_t rs, uint64_t cs) {
    sparse_table_packed_drop_real(t);
    // rs and cs are the steps between rows and between columns of the values, so either storage
    // order works. For a block of 2 rows and 3 columns, element (1, 0) is values[3] row by row (rs
    // 3, cs 1) and values[1] column by column (rs 1, cs 2).
    for (uint64_t r = 0; r < h; ++r)
        for (uint64_t c = 0; c < w; ++c)
            if (int s = sparse_table_append_real(t, r0 + r, c0 + c, values[r * rs + c * cs]))
                return s;
    return SPARSE_OK;
}

int sparse_table_insert_block_complex(sparseRowTable* t, uint64_t r0, uint64_t c0, uint64_t h,
                                      uint64_t w, const double* re, const double* im, uint64_t rs,
                                      uint64_t cs) {
    for (uint64_t r = 0; r < h; ++r)
        for (uint64_t c = 0; c < w; ++c) {
            // The real and imaginary arrays share one layout, so a single offset serves both.
            uint64_t at = r * rs + c * cs;
            if (int s = sparse_table_append_complex(t, r0 + r, c0 + c, re[at], im[at])) return s;
        }
    return SPARSE_OK;
}

int sparse_table_insert_clique_real(sparseRowTable* t, uint64_t k, uint64_t l, const double* values,
                                    uint64_t rs, uint64_t cs, const uint64_t* rows,
                                    const uint64_t* cols, int base) {
    sparse_table_packed_drop_real(t);
    uint64_t b = base_offset(base);
    // Stores a dense k by l block at scattered positions: rows {2, 7} and columns {1, 4} fill (2,
    // 1), (2, 4), (7, 1) and (7, 4). The index lists are rebased; the steps into values are not.
    for (uint64_t r = 0; r < k; ++r)
        for (uint64_t c = 0; c < l; ++c)
            if (int s =
                    sparse_table_append_real(t, rows[r] - b, cols[c] - b, values[r * rs + c * cs]))
                return s;
    return SPARSE_OK;
}

int sparse_table_insert_clique_complex(sparseRowTable* t, uint64_t k, uint64_t l, const double* re,
                                       const double* im, uint64_t rs, uint64_t cs,
                                       const uint64_t* rows, const uint64_t* cols, int base) {
    uint64_t b = base_offset(base);
    for (uint64_t r = 0; r < k; ++r)
        for (uint64_t c = 0; c < l; ++c) {
            uint64_t at = r * rs + c * cs;
            if (int s = sparse_table_append_complex(t, rows[r] - b, cols[c] - b, re[at], im[at]))
                return s;
        }
    return SPARSE_OK;
}

namespace {

// Checks shared by the column, row and block inserts: handle and arrays (1),
// field (4), state (13).
int check_direct_insert(const sparseMatrix* A, bool complex, bool arrays_given) {
    // The handle is tested first because the later checks read through it. Nothing is changed
    // here, so a refused insert leaves the matrix as it was.
    if (!A || !arrays_given) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A) != complex) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    return SPARSE_OK;
}

// The rectangle of block (bi, bj); 20 without a block layout, 2 for a block
// outside it.
int block_rect(const sparseMatrix* A, uint64_t bi, uint64_t bj, uint64_t* r0, uint64_t* c0,
               uint64_t* h, uint64_t* w) {
    // Without this test the fixed sizes of a matrix that has no block layout would be used as if
    // they were real.
    if (A->block_rows == 0 || A->block_cols == 0) return SPARSE_ERR_ARGUMENT;
    if (bi >= A->block_rows || bj >= A->block_cols) return SPARSE_ERR_INDEX;
    // Starts of 0, 2, 5 put block 1 at 2 with height 3. With a fixed height of 4, block 2 starts
    // at 8. Reading index bi + 1 is within bounds because the arrays hold one element more than
    // there are blocks.
    if (A->row_block_starts && A->col_block_starts) {
        *r0 = A->row_block_starts[bi];
        *h = A->row_block_starts[bi + 1] - *r0;
        *c0 = A->col_block_starts[bj];
        *w = A->col_block_starts[bj + 1] - *c0;
    } else {
        *r0 = A->block_row_size * bi;
        *h = A->block_row_size;
        *c0 = A->block_col_size * bj;
        *w = A->block_col_size;
    }
    return SPARSE_OK;
}

} // namespace

int sparse_insert_col_real(sparseMatrix* A, uint64_t j, uint64_t nz, const double* values,
                           const uint64_t* rows, int base) {
    if (!A || !values || !rows) return SPARSE_ERR_NULL;
    uint64_t col = j - base_offset(base);
    if (col >= A->cols) return SPARSE_ERR_INDEX;
    // The pointers were tested above, because the column check already reads the matrix, so the
    // arrays are passed as given. A bad column is thus reported ahead of a wrong field or state.
    if (int s = check_direct_insert(A, false, true)) return s;
    if (int s = ensure_open_plain(A, false)) return s;
    return sparse_table_insert_col_real(A->table, col, nz, values, rows, base);
}

int sparse_insert_col_complex(sparseMatrix* A, uint64_t j, uint64_t nz, const double* re,
                              const double* im, const uint64_t* rows, int base) {
    if (!A || !re || !im || !rows) return SPARSE_ERR_NULL;
    uint64_t col = j - base_offset(base);
    if (col >= A->cols) return SPARSE_ERR_INDEX;
    if (int s = check_direct_insert(A, true, true)) return s;
    if (int s = ensure_open_plain(A, true)) return s;
    return sparse_table_insert_col_complex(A->table, col, nz, re, im, rows, base);
}

// Column indices are checked against the matrix before anything is stored,
// so a bad index refuses the whole row.
int sparse_insert_row_real(sparseMatrix* A, uint64_t i, uint64_t nz, const double* values,
                           const uint64_t* cols, int base) {
    if (!A || !values || !cols) return SPARSE_ERR_NULL;
    uint64_t b = base_offset(base);
    if (i - b >= A->rows) return SPARSE_ERR_INDEX;
    if (int s = check_direct_insert(A, false, true)) return s;
    // Doing this before the opening also keeps a new matrix new when the row is refused. The table
    // insert checks the columns again for callers that use it directly.
    for (uint64_t k = 0; k < nz; ++k)
        if (cols[k] - b >= A->cols) return SPARSE_ERR_INDEX;
    if (int s = ensure_open_plain(A, false)) return s;
    return sparse_table_insert_row_real(A->table, i - b, nz, values, cols, base);
}

int sparse_insert_row_complex(sparseMatrix* A, uint64_t i, uint64_t nz, const double* re,
                              const double* im, const uint64_t* cols, int base) {
    if (!A || !re || !im || !cols) return SPARSE_ERR_NULL;
    uint64_t b = base_offset(base);
    if (i - b >= A->rows) return SPARSE_ERR_INDEX;
    if (int s = check_direct_insert(A, true, true)) return s;
    for (uint64_t k = 0; k < nz; ++k)
        if (cols[k] - b >= A->cols) return SPARSE_ERR_INDEX;
    if (int s = ensure_open_plain(A, true)) return s;
    return sparse_table_insert_row_complex(A->table, i - b, nz, re, im, cols, base);
}

int sparse_insert_block_real(sparseMatrix* A, const double* values, uint64_t rs, uint64_t cs,
                             uint64_t bi, uint64_t bj, int base) {
    if (int s = check_direct_insert(A, false, values != nullptr)) return s;
    uint64_t b = base_offset(base), r0, c0, h, w;
    // Block numbers follow the caller's base too, while the rectangle that comes back is
    // zero-based and goes to the table unchanged.
    if (int s = block_rect(A, bi - b, bj - b, &r0, &c0, &h, &w)) return s;
    if (int s = ensure_open_plain(A, false)) return s;
    return sparse_table_insert_block_real(A->table, r0, c0, h, w, values, rs, cs);
}

int sparse_insert_block_complex(sparseMatrix* A, const double* re, const double* im, uint64_t rs,
                                uint64_t cs, uint64_t bi, uint64_t bj, int base) {
    if (int s = check_direct_insert(A, true, re && im)) return s;
    uint64_t b = base_offset(base), r0, c0, h, w;
    if (int s = block_rect(A, bi - b, bj - b, &r0, &c0, &h, &w)) return s;
    // Opened only after the block is known to exist, so a bad block number does not open the
    // matrix.
    if (int s = ensure_open_plain(A, true)) return s;
    return sparse_table_insert_block_complex(A->table, r0, c0, h, w, re, im, rs, cs);
}

// ---- End of construction ----

void sparse_finish_real(sparseMatrix* A) {
    // Finishing leaves the state alone; the end functions mark the matrix valid afterwards. A
    // matrix already valid is left untouched.
    if (A->state == SPARSE_STATE_VALID) return;
    // Read before the flag is cleared, as the choice below still needs it.
    const bool in_order = A->flags & spflag::ROWS_IN_ORDER;
    // The flag holds for one finish only. If it stayed set, rows added after a later reopening
    // would skip their sort.
    A->flags &= ~spflag::ROWS_IN_ORDER;
    // A matrix flagged unsorted keeps the order its entries were given in and only has its rows
    // shrunk. Otherwise the rows are sorted and then closed up, unless they were marked as already
    // in order.
    if (A->flags & spflag::UNSORTED)
        sparse_table_shrink_real(A->table);
    else if (!in_order) {
        sparse_table_sort_real(A->table);
        sparse_table_close_up_real(A->table);
    }
}

void sparse_finish_complex(sparseMatrix* A) {
    if (A->state == SPARSE_STATE_VALID) return;
    if (A->flags & spflag::UNSORTED)
        sparse_table_shrink_complex(A->table);
    else
        sparse_table_sort_complex(A->table);
}

// Ending with the routine of the other field would read the row lists in the
// wrong form, so the field is checked first.
int sparse_end_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    // A matrix that never received an entry can be ended as well, which gives a valid matrix
    // without stored entries.
    if (A->state != SPARSE_STATE_NEW && A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    // A copy of the rows made before the matrix was opened again is stale;
    // packed rows whose lists are not made yet are the matrix's entries, as
    // nothing has changed them (every change makes the lists first).
    if (!A->table || !sparse_table_pending(A->table)) sparse_packed_drop(A);
    // Must run before the state is set, since finishing does nothing on a valid matrix and the
    // rows would stay unsorted.
    sparse_finish_real(A);
    A->state = SPARSE_STATE_VALID;
    return SPARSE_OK;
}

int sparse_end_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    // Only an open matrix passes, so ending the same matrix twice gives a state error the second
    // time.
    if (A->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    sparse_finish_complex(A);
    A->state = SPARSE_STATE_VALID;
    return SPARSE_OK;
}
