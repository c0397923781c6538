// The sparse-matrix library: the handle record, its row lists, the codes and
// status numbers shared by every routine, and the library layer (sparse_...)
// of construction, conversion and extraction.
//
// A handle is a pointer to one sparseMatrix. Its entries live in a row table:
// one row list per row, each a pair (real) or triple (complex) of parallel
// arrays. Structured matrices (symmetric, hermitian, triangular) keep their
// diagonal in a separate block and each off-diagonal position once.
#pragma once

#include <cstddef>
#include <cstdint>

// Row list of a real matrix.
struct sparseRowReal {
    uint64_t length;   // bound on the column indices of this row
    uint64_t capacity; // entries the arrays can hold
    uint64_t count;    // entries in use
    double* values;
    uint64_t* columns; // zero-based column of each value
};
static_assert(sizeof(sparseRowReal) == 40);

// Row list of a complex matrix.
struct sparseRowComplex {
    uint64_t length;
    uint64_t capacity;
    uint64_t count;
    double* re;
    double* im;
    uint64_t* columns;
};
static_assert(sizeof(sparseRowComplex) == 48);

struct sparseRowTable {
    uint64_t rows;    // number of row lists
    uint64_t cols;    // bound on column indices
    uint64_t count;   // entries in all row lists (the diagonal block not counted)
    void** row_lists; // sparseRowReal* or sparseRowComplex* by the matrix's field
};
static_assert(sizeof(sparseRowTable) == 32);

// A real table made from flat entries (a matrix times a scalar) may hold
// them in its packed rows alone (sparse_packed.h) until its row lists are
// first read: its row_lists word then holds its block with the lowest bit
// set, the block's pointers and records not yet written. Every reader of a
// table's row lists takes them from sparse_table_lists, which makes them
// from the packed rows on the first call (once, under a lock, so that
// several threads may read the table at once); a table of no rows gives
// null.
void** sparse_table_lists_make(const sparseRowTable* t);
inline bool sparse_table_pending(const sparseRowTable* t) {
    return reinterpret_cast<uintptr_t>(__atomic_load_n(&t->row_lists, __ATOMIC_ACQUIRE)) & 1;
}
inline void** sparse_table_lists(const sparseRowTable* t) {
    void** lists = __atomic_load_n(&t->row_lists, __ATOMIC_ACQUIRE);
    if (__builtin_expect(reinterpret_cast<uintptr_t>(lists) & 1, 0))
        return sparse_table_lists_make(t);
    return lists;
}

inline sparseRowReal* real_row(const sparseRowTable* t, uint64_t i) {
    return static_cast<sparseRowReal*>(sparse_table_lists(t)[i]);
}
inline sparseRowComplex* complex_row(const sparseRowTable* t, uint64_t i) {
    return static_cast<sparseRowComplex*>(sparse_table_lists(t)[i]);
}

// A row list's record lies anywhere in the heap, and its arrays elsewhere
// again: a pass over the rows of a real table asks at row i for the record
// of a row a few ahead and for the arrays of a nearer one (their first four
// cache lines; for writing, from the heap's word before them, which a free
// reads), so that neither waits on memory when the pass reaches it.
inline void sparse_rows_ahead(const sparseRowTable* t, uint64_t i, bool write) {
    constexpr uint64_t RECORDS_AHEAD = 16, ARRAYS_AHEAD = 8, LINES = 4;
    void** const lists = sparse_table_lists(t);
    if (i + RECORDS_AHEAD < t->rows) __builtin_prefetch(lists[i + RECORDS_AHEAD]);
    if (i + ARRAYS_AHEAD < t->rows) {
        const auto* r = static_cast<const sparseRowReal*>(lists[i + ARRAYS_AHEAD]);
        const auto* v = reinterpret_cast<const char*>(r->values);
        const auto* c = reinterpret_cast<const char*>(r->columns);
        if (write) {
            // A row without entries may have no arrays.
            if (v) __builtin_prefetch(v - 16, 1);
            if (c) __builtin_prefetch(c - 16, 1);
            return;
        }
        const uint64_t bytes = r->count * 8;
        for (uint64_t k = 0; k < LINES && k * 64 < bytes; ++k) {
            __builtin_prefetch(v + k * 64);
            __builtin_prefetch(c + k * 64);
        }
    }
}

enum sparseState : uint32_t {
    SPARSE_STATE_NEW = 1,
    SPARSE_STATE_OPEN = 2,
    SPARSE_STATE_VALID = 3,
    SPARSE_STATE_INVALID = 4,
};

struct sparseMatrix {
    uint32_t state; // sparseState
    uint32_t flags; // low byte: bit 2 row order, bits 3-5 structure, bit 6 complex
    uint64_t rows;
    uint64_t cols;
    uint64_t block_rows;
    uint64_t block_cols;
    uint64_t block_row_size;
    uint64_t block_col_size;
    uint64_t* row_block_starts; // block_rows + 1 first-row offsets, variable blocks only
    uint64_t* col_block_starts; // block_cols + 1 first-column offsets
    uint64_t diag_length;
    sparseRowTable* table;
    uint64_t diag_nonzeros;
    double* diag; // diagonal block of a structured matrix
};
static_assert(sizeof(sparseMatrix) == 104, "sparse matrix record is 104 bytes");
static_assert(offsetof(sparseMatrix, state) == 0);
static_assert(offsetof(sparseMatrix, flags) == 4);
static_assert(offsetof(sparseMatrix, rows) == 8);
static_assert(offsetof(sparseMatrix, cols) == 16);
static_assert(offsetof(sparseMatrix, block_rows) == 24);
static_assert(offsetof(sparseMatrix, block_cols) == 32);
static_assert(offsetof(sparseMatrix, block_row_size) == 40);
static_assert(offsetof(sparseMatrix, block_col_size) == 48);
static_assert(offsetof(sparseMatrix, row_block_starts) == 56);
static_assert(offsetof(sparseMatrix, col_block_starts) == 64);
static_assert(offsetof(sparseMatrix, diag_length) == 72);
static_assert(offsetof(sparseMatrix, table) == 80);
static_assert(offsetof(sparseMatrix, diag_nonzeros) == 88);
static_assert(offsetof(sparseMatrix, diag) == 96);

// Bits of the flags word.
namespace spflag {
constexpr uint32_t UNSORTED = 0x04; // rows keep insertion order (property 282)
constexpr uint32_t STRUCTURE_MASK = 0x38;
constexpr uint32_t STRUCTURE_SHIFT = 3;
constexpr uint32_t COMPLEX = 0x40;
// Above the flags byte, during construction only: the producer of an open
// matrix's rows found every row as the end's sort and merge would leave it,
// so the end skips that pass (and clears the bit).
constexpr uint32_t ROWS_IN_ORDER = 0x100;
} // namespace spflag

// Structure numbers (bits 3-5). Readers also take 1 as symmetric and 5 as hermitian.
enum sparseStructure : uint32_t {
    SPARSE_GENERAL = 0,
    SPARSE_SYMMETRIC = 2,
    SPARSE_LOWER = 3,
    SPARSE_UPPER = 4,
    SPARSE_HERMITIAN = 6,
};

// Codes shared by the whole library.
constexpr int SPARSE_NO_TRANSPOSE = 111;
constexpr int SPARSE_TRANSPOSE = 112;
constexpr int SPARSE_CONJ_TRANSPOSE = 113;
constexpr int SPARSE_CONJ = 191;
constexpr int SPARSE_NO_CONJ = 192;
constexpr int SPARSE_ZERO_BASED = 221;
constexpr int SPARSE_ONE_BASED = 222;

// Property codes.
constexpr int SPARSE_PROP_GENERAL = 231;
constexpr int SPARSE_PROP_SYMMETRIC = 232;
constexpr int SPARSE_PROP_HERMITIAN = 233;
constexpr int SPARSE_PROP_TRIANGULAR = 234; // neither reported nor set
constexpr int SPARSE_PROP_LOWER = 235;
constexpr int SPARSE_PROP_UPPER = 236;
constexpr int SPARSE_PROP_COMPLEX = 241;
constexpr int SPARSE_PROP_REAL = 242;
constexpr int SPARSE_PROP_ROWS = 251;
constexpr int SPARSE_PROP_COLS = 252;
constexpr int SPARSE_PROP_NONZEROS = 253;
constexpr int SPARSE_PROP_INVALID = 261;
constexpr int SPARSE_PROP_NEW = 262;
constexpr int SPARSE_PROP_OPEN = 263;
constexpr int SPARSE_PROP_VALID = 264;
constexpr int SPARSE_PROP_SORTED_ROWS = 281;
constexpr int SPARSE_PROP_UNSORTED_ROWS = 282;

// Library status codes (sparseStatus); sparse_status_to_error maps them to
// engine errors.
enum sparseStatus : int {
    SPARSE_OK = 0,
    SPARSE_ERR_NULL = 1,        // null handle; allocation inside a row list failed
    SPARSE_ERR_INDEX = 2,       // index outside the matrix or its triangle
    SPARSE_ERR_NOT_REAL = 4,    // complex matrix given to a real routine
    SPARSE_ERR_NOT_GENERAL = 5, // general structure required
    SPARSE_ERR_STRUCTURE_MIX = 6,
    SPARSE_ERR_DIMENSIONS = 7,
    SPARSE_ERR_STRUCTURED = 8, // not defined for a structured matrix
    SPARSE_ERR_FIELD_MIX = 9,
    SPARSE_ERR_NOT_COMPLEX = 10,
    SPARSE_ERR_TRANSPOSE = 11,
    SPARSE_ERR_NULL_ARRAY = 12,
    SPARSE_ERR_STATE = 13,
    SPARSE_ERR_SYMMETRIC = 14,
    SPARSE_ERR_HERMITIAN = 15,
    SPARSE_ERR_DIAG_NOT_REAL = 16,
    SPARSE_ERR_DIAG_ZERO = 17,
    SPARSE_ERR_DIAG_BLOCK = 19,
    SPARSE_ERR_ARGUMENT = 20,
    SPARSE_ERR_NOT_TRIANGULAR = 21,
    SPARSE_ERR_NOT_VALID = 22,
    SPARSE_ERR_NOT_SYMMETRIC = 23,
    SPARSE_ERR_INVALIDATED = 24,
    SPARSE_ERR_MEMORY = 25,
    SPARSE_ERR_ZERO_EIGENVALUE = 31,
    SPARSE_ERR_SINGULAR = 41,
    SPARSE_ERR_OPERATION = 131,
    SPARSE_ERR_STAGNATED = 477,
    SPARSE_ERR_NO_CONVERGENCE = 478,
    SPARSE_ERR_EIG_COUNT = 479,
    SPARSE_ERR_EIG_VECTORS = 480,
    SPARSE_ERR_EIG_SHIFT = 481,
    SPARSE_ERR_EIG_WHICH = 482,
    SPARSE_ERR_EIG_LAPACK = 483,
    SPARSE_ERR_EIG_POST = 484,
    SPARSE_ERR_EIG_NONE = 485,
    SPARSE_ERR_COMPLEX_NOT_IMPLEMENTED = 486,
};

// Engine error number of a library status (0 for 0).
int sparse_status_to_error(int status);

// Reading the flags word.
inline uint32_t sparse_structure(const sparseMatrix* A) {
    return (A->flags & spflag::STRUCTURE_MASK) >> spflag::STRUCTURE_SHIFT;
}
inline bool sparse_is_complex(const sparseMatrix* A) {
    return (A->flags & spflag::COMPLEX) != 0;
}
inline bool sparse_is_symmetric(const sparseMatrix* A) {
    uint32_t s = sparse_structure(A);
    return s == 1 || s == 2;
}
// Hermitian storage applies to complex matrices only; the real routines treat
// a real hermitian matrix as general.
inline bool sparse_is_hermitian(const sparseMatrix* A) {
    uint32_t s = sparse_structure(A);
    return sparse_is_complex(A) && (s == 5 || s == 6);
}
inline bool sparse_is_lower(const sparseMatrix* A) {
    return sparse_structure(A) == SPARSE_LOWER;
}
inline bool sparse_is_upper(const sparseMatrix* A) {
    return sparse_structure(A) == SPARSE_UPPER;
}
// Symmetric, hermitian (complex) or triangular: the diagonal lives in the diagonal block.
inline bool sparse_is_structured(const sparseMatrix* A) {
    return sparse_is_symmetric(A) || sparse_is_hermitian(A) || sparse_is_lower(A) ||
           sparse_is_upper(A);
}
// Values in the diagonal block: real parts only for real and hermitian matrices.
inline uint64_t sparse_diag_values(const sparseMatrix* A) {
    return (sparse_is_complex(A) && !sparse_is_hermitian(A)) ? 2 * A->diag_length : A->diag_length;
}

// ---- Record, allocation and destruction ----

// A new real matrix of rows by cols (state new) whose count entries, in
// rows in column order, lie in its packed rows alone until its row lists are
// first read (sparse_table_lists): *offsets (rows + 1), *values and
// *columns (count each) are the packed arrays, for the caller to write
// before the matrix is read or ended; the caller settles the table's count
// and sets the matrix open. Its rows, once made, each hold their count at a
// capacity of the same. Null when memory runs out or cols exceeds 2^32.
sparseMatrix* sparse_begin_pending_real(uint64_t rows, uint64_t cols, uint64_t count,
                                        uint64_t** offsets, double** values, uint32_t** columns);
sparseMatrix* sparse_alloc_real(uint64_t rows, uint64_t cols, uint32_t flags);
sparseMatrix* sparse_alloc_complex(uint64_t rows, uint64_t cols, uint32_t flags);
// Tables and rows of zero rows or columns are allowed: a table of zero rows
// has no row lists, and a row of length zero refuses every entry.
//
// Memory: a table's row-list pointers, its rows' records and the list of
// its chunks lie in one block that the table owns. A row's arrays (the
// values, or the real then the imaginary parts, then the columns, each
// capacity long) are either a heap block of the row's own, freed with the
// row, or a place in one of its table's chunks (tables made with their rows'
// capacities), freed with the table; a place leaves at least one word
// between the double arrays and the columns (the rows of a table that held
// nothing when they were placed all lie in one flat chunk, their values in
// row order, then their columns), so that the record alone tells the two
// apart. A row that outgrows its place moves to a block of its own, and one
// that shrinks keeps its arrays where they are. Every
// table and row list is made, grown and freed by these routines; a row list
// made apart may take the place of a table's own, once that has released
// its arrays.
// The heap blocks of tables' records and chunks: a block of at least bytes,
// perhaps one a table freed a moment ago (its pages still mapped), and the
// return of one, kept for the next table or freed.
// A fresh block of 4 MiB or more is advised huge pages (2 MiB) where that
// cannot make its first write wait (huge_pages.h): a result's arrays written
// once and freed fault in a page at a time, and the kernels that read
// entries of another matrix anywhere in its arrays miss the translation
// caches less.
void* sparse_block_take(size_t bytes);
void sparse_block_give(void* p);
sparseRowTable* sparse_row_table_create_real(uint64_t rows, uint64_t cols);
sparseRowTable* sparse_row_table_create_complex(uint64_t rows, uint64_t cols);
// The same with row i's arrays made for capacity[i] entries.
sparseRowTable* sparse_row_table_create_sized_real(uint64_t rows, uint64_t cols,
                                                   const uint64_t* capacity);
sparseRowTable* sparse_row_table_create_sized_complex(uint64_t rows, uint64_t cols,
                                                      const uint64_t* capacity);
// Row blocks made apart from a table, counted: arrays that a row takes
// as a heap block of its own, and row lists made apart. A table whose rows
// were all found without either while the count stood at some value still
// has none while it stands there. The count is counted before the block is
// had.
uint64_t sparse_row_blocks_made();
void sparse_row_block_counted();
sparseRowReal* sparse_row_create_real(uint64_t length, uint64_t capacity);
sparseRowComplex* sparse_row_create_complex(uint64_t length, uint64_t capacity);
void sparse_row_table_free_real(sparseRowTable* t);
void sparse_row_table_free_complex(sparseRowTable* t);
int sparse_destroy(sparseMatrix* A);
int sparse_free_real(sparseMatrix* A);
int sparse_free_complex(sparseMatrix* A);
// A deep copy of the record with its table, rows (at full capacity), diagonal
// block and block starts; null when A has no table or memory runs out.
sparseMatrix* sparse_duplicate(const sparseMatrix* A);

uint32_t sparse_get_state(const sparseMatrix* A);
void sparse_set_state(sparseMatrix* A, uint32_t state);
uint32_t sparse_get_flags(const sparseMatrix* A);
void sparse_set_flags(sparseMatrix* A, uint32_t flags);
// Marks the handle invalid; returns 24 (1 for a null handle).
int sparse_invalidate(sparseMatrix* A);

uint64_t sparse_get_property(const sparseMatrix* A, int code);
int sparse_set_property(sparseMatrix* A, int code);

// ---- Construction ----

sparseMatrix* sparse_begin_real(uint64_t rows, uint64_t cols);
sparseMatrix* sparse_begin_complex(uint64_t rows, uint64_t cols);
sparseMatrix* sparse_alloc_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sparse_alloc_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sparse_alloc_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                         const uint64_t* L);
sparseMatrix* sparse_alloc_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                            const uint64_t* L);
sparseMatrix* sparse_begin_block_real(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sparse_begin_block_complex(uint64_t mb, uint64_t nb, uint64_t k, uint64_t l);
sparseMatrix* sparse_begin_varblock_real(uint64_t mb, uint64_t nb, const uint64_t* K,
                                         const uint64_t* L);
sparseMatrix* sparse_begin_varblock_complex(uint64_t mb, uint64_t nb, const uint64_t* K,
                                            const uint64_t* L);

int sparse_open_real(sparseMatrix* A);
int sparse_open_complex(sparseMatrix* A);
int sparse_open_checked_real(sparseMatrix* A);
int sparse_open_checked_complex(sparseMatrix* A);
int sparse_open_plain(sparseMatrix* A);
int sparse_make_diagonal_real(sparseMatrix* A, uint64_t length);
int sparse_make_diagonal_complex(sparseMatrix* A, uint64_t length);
int sparse_diag_add_real(sparseMatrix* A, uint64_t k, double v);
int sparse_diag_add_complex(sparseMatrix* A, uint64_t k, double re, double im);

int sparse_row_append_real(sparseRowReal* r, uint64_t col, double v);
int sparse_row_append_complex(sparseRowComplex* r, uint64_t col, double re, double im);
int sparse_row_append_many_real(sparseRowReal* r, uint64_t n, const double* values,
                                const uint64_t* cols, uint64_t col_offset);
int sparse_row_append_many_complex(sparseRowComplex* r, uint64_t n, const double* re,
                                   const double* im, const uint64_t* cols, uint64_t col_offset);
// Bytes of a place for a row's arrays of capacity entries with parts double
// arrays (1 real, 2 complex), the word between them included; 0 for no
// entries or too many.
constexpr uint64_t SPARSE_PLACE_GAP_WORDS = 1;
// Whether a row's arrays are a heap block of its own (the columns right
// after the double arrays) rather than a place in its table's chunks (one
// word between them): the record alone tells, without reading the arrays.
inline bool sparse_row_owns_arrays(const sparseRowReal* r) {
    return r->values && r->columns == reinterpret_cast<const uint64_t*>(r->values + r->capacity);
}
inline bool sparse_row_owns_arrays(const sparseRowComplex* r) {
    return r->re && r->columns == reinterpret_cast<const uint64_t*>(r->re + 2 * r->capacity);
}
inline uint64_t sparse_row_block_bytes(uint64_t capacity, int parts) {
    const uint64_t entry = sizeof(uint64_t) + uint64_t(parts) * sizeof(double);
    if (capacity == 0 || capacity > (SIZE_MAX - 8 * SPARSE_PLACE_GAP_WORDS) / entry) return 0;
    return capacity * entry + 8 * SPARSE_PLACE_GAP_WORDS;
}
// Lays r's arrays of capacity entries out in block (sparse_row_block_bytes
// long, owned by r's table), r holding no arrays before.
void sparse_row_place_real(sparseRowReal* r, void* block, uint64_t capacity);
void sparse_row_place_complex(sparseRowComplex* r, void* block, uint64_t capacity);
// Gives up r's arrays (freed when they are r's own): no entries, capacity 0.
void sparse_row_release_real(sparseRowReal* r);
void sparse_row_release_complex(sparseRowComplex* r);
int sparse_row_resize_real(sparseRowReal* r, uint64_t length, uint64_t capacity);
int sparse_row_resize_complex(sparseRowComplex* r, uint64_t length, uint64_t capacity);
int sparse_row_shrink_real(sparseRowReal* r);
int sparse_row_shrink_complex(sparseRowComplex* r);
int sparse_table_shrink_real(sparseRowTable* t);
int sparse_table_shrink_complex(sparseRowTable* t);
// Grows every row list i of t, in row order, to hold extra[i] entries more
// than it holds, so that rows filled afterwards lie in memory in row order
// (a table whose rows hold nothing yet is made again with its rows' arrays
// in chunks); a row that cannot grow stops the pass (its appends grow it
// later): 0, or 1 when a row could not grow.
int sparse_table_reserve_real(sparseRowTable* t, const uint64_t* extra);
// Rows 0 to rows - 1 of the real table t, none of them holding arrays and
// each of a length of at least bound, take offsets[i + 1] - offsets[i]
// entries each (offsets[0] = 0, rows at most t's) in one chunk, their
// counts set to them (the table's count is left to the caller): row i's
// values at *values + offsets[i], its columns at *columns + offsets[i],
// which the caller fills at once. 0; 1 when memory runs out; 2 when a row
// has arrays already or is shorter, or the table cannot take another
// chunk (the rows as they were).
int sparse_table_take_flat_real(sparseRowTable* t, const uint64_t* offsets, uint64_t rows,
                                uint64_t bound, double** values, uint64_t** columns);
// A new real matrix of rows x cols (what sparse_begin_real makes) whose rows
// are already taken flat as sparse_table_take_flat_real takes them: row i
// holds offsets[i + 1] - offsets[i] entries (offsets[0] = 0, at least one
// entry in all), its counts set, its values at *values + offsets[i] and its
// columns at *columns + offsets[i], which the caller fills at once (the
// table's count is left to the caller). Each row's record is written once,
// where the two calls write it twice. Null when memory runs out or the
// offsets hold no entry.
sparseMatrix* sparse_begin_flat_real(uint64_t rows, uint64_t cols, const uint64_t* offsets,
                                     double** values, uint64_t** columns);
// The table alone of such a matrix: rows row lists of length cols laid out
// as sparse_begin_flat_real lays them out (offsets[rows] may be zero), each
// record written once; null when memory runs out.
sparseRowTable* sparse_row_table_create_flat_real(uint64_t rows, uint64_t cols,
                                                  const uint64_t* offsets, double** values,
                                                  uint64_t** columns);
// A block of at least bytes that the real table t owns (one of its chunks,
// freed with the table), for rows of t without arrays to be placed in with
// sparse_row_place_real; null when memory runs out or t's chunks are all
// taken. Several threads may ask at once.
void* sparse_table_chunk_real(sparseRowTable* t, size_t bytes);
// Whether the bytes bytes at p lie inside one of the real table t's chunks,
// which live until t is freed.
bool sparse_table_chunk_holds_real(const sparseRowTable* t, const void* p, size_t bytes);
int sparse_table_reserve_complex(sparseRowTable* t, const uint64_t* extra);
// Whether sorting and merging r would leave it as it is: its columns strictly
// ascending and no entry after the first zero.
bool sparse_row_in_order_real(const sparseRowReal* r);
void sparse_row_sort_real(sparseRowReal* r);
void sparse_row_sort_complex(sparseRowComplex* r);
void sparse_table_sort_real(sparseRowTable* t);
// After the sort and merge of a table whose rows were placed flat in one
// chunk in row order (sparse_table_reserve_real), the rows that lost
// entries to the merge leave gaps; a table of a few such rows is closed up:
// every row after a gap moves down over it, and a row with a gap keeps its
// entries at their closed-up place in the chunk and moves to a block of its
// own of its capacity, which the row's appends then grow into. Every row
// keeps its capacity, count and entries; only where they lie changes, so
// that the packed rows (sparse_packed.h) read the values where they lie.
void sparse_table_close_up_real(sparseRowTable* t);
// The rows of blocks of their own that a close-up leaves, and that the
// packed rows then compare with their places: at most this many rows, or
// entries no more than this share of the table's.
constexpr uint64_t SPARSE_APART_FEW_ROWS = 8, SPARSE_APART_SHARE = 16;
void sparse_table_sort_complex(sparseRowTable* t);
int sparse_sort_rows_real(sparseMatrix* A);
int sparse_sort_rows_complex(sparseMatrix* A);
int sparse_table_append_real(sparseRowTable* t, uint64_t row, uint64_t col, double v);
int sparse_table_append_complex(sparseRowTable* t, uint64_t row, uint64_t col, double re,
                                double im);

int sparse_store_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v);
int sparse_store_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im);
int sparse_insert_entry_real(sparseMatrix* A, uint64_t i, uint64_t j, double v);
int sparse_insert_entry_complex(sparseMatrix* A, uint64_t i, uint64_t j, double re, double im);
int sparse_insert_entries_index_real(sparseMatrix* A, uint64_t n, const double* values,
                                     const uint64_t* rows, const uint64_t* cols, int base);
int sparse_insert_entries_real(sparseMatrix* A, uint64_t n, const double* values,
                               const double* rows, const double* cols, int base);
int sparse_insert_entries_index_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                              const uint64_t* rows, const uint64_t* cols, int base);
int sparse_insert_entries_presized_real(sparseMatrix* A, uint64_t n, const double* values,
                                        const double* rows, const double* cols, int base);
int sparse_insert_entries_index_complex(sparseMatrix* A, uint64_t n, const double* re,
                                        const double* im, const uint64_t* rows,
                                        const uint64_t* cols, int base);
int sparse_insert_entries_complex(sparseMatrix* A, uint64_t n, const double* re, const double* im,
                                  const double* rows, const double* cols, int base);
int sparse_insert_col_real(sparseMatrix* A, uint64_t j, uint64_t nz, const double* values,
                           const uint64_t* rows, int base);
int sparse_insert_col_complex(sparseMatrix* A, uint64_t j, uint64_t nz, const double* re,
                              const double* im, const uint64_t* rows, int base);
int sparse_insert_row_real(sparseMatrix* A, uint64_t i, uint64_t nz, const double* values,
                           const uint64_t* cols, int base);
int sparse_insert_row_complex(sparseMatrix* A, uint64_t i, uint64_t nz, const double* re,
                              const double* im, const uint64_t* cols, int base);
int sparse_insert_block_real(sparseMatrix* A, const double* values, uint64_t rs, uint64_t cs,
                             uint64_t bi, uint64_t bj, int base);
int sparse_insert_block_complex(sparseMatrix* A, const double* re, const double* im, uint64_t rs,
                                uint64_t cs, uint64_t bi, uint64_t bj, int base);

int sparse_table_insert_entries_real(sparseRowTable* t, uint64_t n, const double* values,
                                     const uint64_t* rows, const uint64_t* cols, int base);
int sparse_table_insert_entries_complex(sparseRowTable* t, uint64_t n, const double* re,
                                        const double* im, const uint64_t* rows,
                                        const uint64_t* cols, int base);
int sparse_table_insert_row_real(sparseRowTable* t, uint64_t row, uint64_t nz, const double* values,
                                 const uint64_t* cols, int base);
int sparse_table_insert_row_complex(sparseRowTable* t, uint64_t row, uint64_t nz, const double* re,
                                    const double* im, const uint64_t* cols, int base);
int sparse_table_insert_col_real(sparseRowTable* t, uint64_t col, uint64_t nz, const double* values,
                                 const uint64_t* rows, int base);
int sparse_table_insert_col_complex(sparseRowTable* t, uint64_t col, uint64_t nz, const double* re,
                                    const double* im, const uint64_t* rows, int base);
int sparse_table_insert_block_real(sparseRowTable* t, uint64_t r0, uint64_t c0, uint64_t h,
                                   uint64_t w, const double* values, uint64_t rs, uint64_t cs);
int sparse_table_insert_block_complex(sparseRowTable* t, uint64_t r0, uint64_t c0, uint64_t h,
                                      uint64_t w, const double* re, const double* im, uint64_t rs,
                                      uint64_t cs);
int sparse_table_insert_clique_real(sparseRowTable* t, uint64_t k, uint64_t l, const double* values,
                                    uint64_t rs, uint64_t cs, const uint64_t* rows,
                                    const uint64_t* cols, int base);
int sparse_table_insert_clique_complex(sparseRowTable* t, uint64_t k, uint64_t l, const double* re,
                                       const double* im, uint64_t rs, uint64_t cs,
                                       const uint64_t* rows, const uint64_t* cols, int base);

void sparse_finish_real(sparseMatrix* A);
void sparse_finish_complex(sparseMatrix* A);
int sparse_end_real(sparseMatrix* A);
int sparse_end_complex(sparseMatrix* A);

// ---- Conversion, extraction and copies ----
// Index vectors may be null (every row or column in order); extraction treats
// only 221 as zero-based. The caller's index vectors are never changed.

int sparse_dense_submat_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                             const uint64_t* cols, uint64_t ncols, double* out);
int sparse_dense_submat_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                                const uint64_t* cols, uint64_t ncols, double* out_re,
                                double* out_im);
int sparse_submat_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                       const uint64_t* cols, uint64_t ncols, sparseMatrix* B);
int sparse_submat_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                          const uint64_t* cols, uint64_t ncols, sparseMatrix* B);
// *out := a new real matrix of out_rows x out_cols (as sparse_begin_real
// makes it) into which the selection is made as sparse_submat_real makes
// it; a selection of whole rows from packed rows makes the matrix with its
// rows already in place. On a failure *out is the matrix made (null when
// none could be), for the caller to destroy.
int sparse_submat_new_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                           const uint64_t* cols, uint64_t ncols, uint64_t out_rows,
                           uint64_t out_cols, sparseMatrix** out);
int sparse_get_nonzeros_real(const sparseMatrix* A, int base, double* values, uint64_t* rows,
                             uint64_t* cols);
int sparse_get_nonzeros_complex(const sparseMatrix* A, int base, double* re, double* im,
                                uint64_t* rows, uint64_t* cols);
int sparse_add_op_into_real(int op, const sparseMatrix* A, sparseMatrix* B, uint64_t r0,
                            uint64_t c0, double alpha);
int sparse_copy_into_real(sparseMatrix* B, const sparseMatrix* A);
int sparse_transpose_real(int op, sparseMatrix* A);
sparseRowTable* sparse_table_transpose_real(const sparseRowTable* t);
// *out := a new open matrix holding the transpose of the finished general
// real matrix A, as copying A's entries one by one into its transposed
// places would (stored zeros are left out); 0, or 5 for a matrix of another
// structure or state, which the caller copies entry by entry instead.
int sparse_transpose_copy_real(const sparseMatrix* A, sparseMatrix** out);
// Returns an engine error number (0 on success), never a half-built matrix.
int sparse_real_to_complex(const sparseMatrix* A, sparseMatrix** out);

double dense_dot(uint64_t n, const double* x, const double* y);
