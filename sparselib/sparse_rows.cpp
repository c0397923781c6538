// Row-list primitives: append with geometric growth, resize, shrink, sort and
// merge, for real and complex row lists and whole row tables.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "sparse_matrix.h"
#include "sparse_packed.h"
#include "sparse_sort.h"

namespace {

std::atomic<uint64_t> row_blocks_made{0};

} // namespace

uint64_t sparse_row_blocks_made() {
    return row_blocks_made.load(std::memory_order_acquire);
}

void sparse_row_block_counted() {
    row_blocks_made.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// Where a row's arrays live (sparse_matrix.h) shows in their layout: a heap
// block of the row's own holds the columns right after the double arrays; a
// place in the table's chunks leaves one word between them. The record
// alone tells, without reading the arrays.
constexpr uint64_t PLACE_GAP = SPARSE_PLACE_GAP_WORDS;

uint64_t* columns_after(double* first, uint64_t capacity, int parts, bool own) {
    return reinterpret_cast<uint64_t*>(first + parts * capacity + (own ? 0 : PLACE_GAP));
}

bool own_block(const double* first, const uint64_t* columns, uint64_t capacity, int parts) {
    return reinterpret_cast<const void*>(columns) ==
           reinterpret_cast<const void*>(first + parts * capacity);
}

// Points first (and second), columns at the arrays of capacity entries in block.
void place(void* block, uint64_t capacity, int parts, bool own, double*& first, double** second,
           uint64_t*& columns) {
    first = static_cast<double*>(block);
    if (second) *second = first + capacity;
    columns = columns_after(first, capacity, parts, own);
}

void release(double*& first, uint64_t*& columns, uint64_t capacity, int parts) {
    if (first && own_block(first, columns, capacity, parts)) free(first);
    first = nullptr;
    columns = nullptr;
}

// Moves the row's arrays into a block of its own of capacity entries,
// keeping its first min(count, capacity) entries; false (the row unchanged)
// when the block cannot be had. Parts is the number of double arrays (1 or 2).
bool move_arrays(double*& first, double* second, uint64_t*& columns, double** second_out,
                 uint64_t count, uint64_t old_capacity, uint64_t capacity, int parts) {
    const uint64_t entry = sizeof(uint64_t) + parts * sizeof(double);
    if (capacity > SIZE_MAX / entry) return false;
    sparse_row_block_counted();
    void* block = malloc(capacity * entry);
    if (!block) return false;
    double *f = nullptr, *g = nullptr;
    uint64_t* c = nullptr;
    place(block, capacity, parts, true, f, &g, c);
    const uint64_t kept = count < capacity ? count : capacity;
    if (kept) {
        memcpy(f, first, kept * sizeof(double));
        if (parts == 2) memcpy(g, second, kept * sizeof(double));
        memcpy(c, columns, kept * sizeof(uint64_t));
    }
    release(first, columns, old_capacity, parts);
    first = f;
    if (second_out) *second_out = g;
    columns = c;
    return true;
}

// A shrink of arrays that lie in the table's chunks leaves them where they
// are (sparse_row_resize_*): in a flat chunk (sparse_record.cpp) the next
// row's values follow a row's values, so its columns cannot move down to
// follow the smaller capacity without overwriting them. The columns then
// stand further from the first array than the smaller capacity puts a
// block of the row's own, so the record still tells the place.
// The capacity a full row list grows to: half as much again, so that n
// appends to one row cost O(n) copies rather than the O(n^2) of growing by one
// entry (10^6 appends to one row would otherwise copy some 5 * 10^11 entries).
uint64_t grown_capacity(uint64_t capacity) {
    return capacity + capacity / 2 + 1;
}

} // namespace

void sparse_row_place_real(sparseRowReal* r, void* block, uint64_t capacity) {
    place(block, capacity, 1, false, r->values, nullptr, r->columns);
    r->capacity = capacity;
}

void sparse_row_place_complex(sparseRowComplex* r, void* block, uint64_t capacity) {
    place(block, capacity, 2, false, r->re, &r->im, r->columns);
    r->capacity = capacity;
}

void sparse_row_release_real(sparseRowReal* r) {
    release(r->values, r->columns, r->capacity, 1);
    r->capacity = r->count = 0;
}

void sparse_row_release_complex(sparseRowComplex* r) {
    release(r->re, r->columns, r->capacity, 2);
    r->im = nullptr;
    r->capacity = r->count = 0;
}

int sparse_row_resize_real(sparseRowReal* r, uint64_t length, uint64_t capacity) {
    if (capacity == r->capacity) return SPARSE_OK;
    if (capacity == 0) {
        release(r->values, r->columns, r->capacity, 1);
    } else if (capacity < r->capacity && !own_block(r->values, r->columns, r->capacity, 1)) {
        // Shrunk in place: the arrays stay.
    } else if (!move_arrays(r->values, nullptr, r->columns, nullptr, r->count, r->capacity,
                            capacity, 1)) {
        // A failed shrink leaves the arrays larger than needed, which is
        // harmless; a failed growth leaves the row as it was.
        if (capacity > r->capacity) return SPARSE_ERR_NULL;
        capacity = r->capacity;
    }
    r->length = length;
    r->capacity = capacity;
    if (r->count > capacity) r->count = capacity;
    return SPARSE_OK;
}

int sparse_row_resize_complex(sparseRowComplex* r, uint64_t length, uint64_t capacity) {
    if (capacity == r->capacity) return SPARSE_OK;
    if (capacity == 0) {
        release(r->re, r->columns, r->capacity, 2);
        r->im = nullptr;
    } else if (capacity < r->capacity && !own_block(r->re, r->columns, r->capacity, 2)) {
        // Shrunk in place: the arrays stay.
    } else if (!move_arrays(r->re, r->im, r->columns, &r->im, r->count, r->capacity, capacity, 2)) {
        if (capacity > r->capacity) return SPARSE_ERR_NULL;
        capacity = r->capacity;
    }
    r->length = length;
    r->capacity = capacity;
    if (r->count > capacity) r->count = capacity;
    return SPARSE_OK;
}

int sparse_row_shrink_real(sparseRowReal* r) {
    return sparse_row_resize_real(r, r->length, r->count);
}

int sparse_row_shrink_complex(sparseRowComplex* r) {
    return sparse_row_resize_complex(r, r->length, r->count);
}

int sparse_table_shrink_real(sparseRowTable* t) {
    sparse_table_packed_drop_real(t);
    int status = SPARSE_OK;
    for (uint64_t i = 0; i < t->rows; ++i) {
        int s = sparse_row_shrink_real(real_row(t, i));
        if (s) status = s;
    }
    return status;
}

int sparse_table_shrink_complex(sparseRowTable* t) {
    int status = SPARSE_OK;
    for (uint64_t i = 0; i < t->rows; ++i) {
        int s = sparse_row_shrink_complex(complex_row(t, i));
        if (s) status = s;
    }
    return status;
}

int sparse_row_append_real(sparseRowReal* r, uint64_t col, double v) {
    if (col >= r->length) return SPARSE_ERR_INDEX;
    if (r->count == r->capacity &&
        sparse_row_resize_real(r, r->length, grown_capacity(r->capacity)) != SPARSE_OK)
        return SPARSE_ERR_NULL;
    r->values[r->count] = v;
    r->columns[r->count] = col;
    ++r->count;
    return SPARSE_OK;
}

int sparse_row_append_complex(sparseRowComplex* r, uint64_t col, double re, double im) {
    if (col >= r->length) return SPARSE_ERR_INDEX;
    if (r->count == r->capacity &&
        sparse_row_resize_complex(r, r->length, grown_capacity(r->capacity)) != SPARSE_OK)
        return SPARSE_ERR_NULL;
    r->re[r->count] = re;
    r->im[r->count] = im;
    r->columns[r->count] = col;
    ++r->count;
    return SPARSE_OK;
}

int sparse_row_append_many_real(sparseRowReal* r, uint64_t n, const double* values,
                                const uint64_t* cols, uint64_t col_offset) {
    if (n == 0) return SPARSE_OK;
    if (r->count + n > r->capacity &&
        sparse_row_resize_real(r, r->length, r->count + n) != SPARSE_OK)
        return SPARSE_ERR_NULL;
    memcpy(r->values + r->count, values, n * sizeof(double));
    for (uint64_t k = 0; k < n; ++k) r->columns[r->count + k] = cols[k] - col_offset;
    r->count += n;
    return SPARSE_OK;
}

int sparse_row_append_many_complex(sparseRowComplex* r, uint64_t n, const double* re,
                                   const double* im, const uint64_t* cols, uint64_t col_offset) {
    if (n == 0) return SPARSE_OK;
    if (r->count + n > r->capacity &&
        sparse_row_resize_complex(r, r->length, r->count + n) != SPARSE_OK)
        return SPARSE_ERR_NULL;
    memcpy(r->re + r->count, re, n * sizeof(double));
    memcpy(r->im + r->count, im, n * sizeof(double));
    for (uint64_t k = 0; k < n; ++k) r->columns[r->count + k] = cols[k] - col_offset;
    r->count += n;
    return SPARSE_OK;
}

int sparse_table_append_real(sparseRowTable* t, uint64_t row, uint64_t col, double v) {
    if (row >= t->rows || col >= t->cols) return SPARSE_ERR_INDEX;
    sparse_table_packed_drop_real(t);
    int s = sparse_row_append_real(real_row(t, row), col, v);
    if (s == SPARSE_OK) ++t->count;
    return s;
}

int sparse_table_append_complex(sparseRowTable* t, uint64_t row, uint64_t col, double re,
                                double im) {
    if (row >= t->rows || col >= t->cols) return SPARSE_ERR_INDEX;
    int s = sparse_row_append_complex(complex_row(t, row), col, re, im);
    if (s == SPARSE_OK) ++t->count;
    return s;
}

namespace {

// Sorting and merging a row leaves it as it is when its columns are strictly
// ascending and no entry after the first is zero (the merge folds a zero into
// the entry before it); rows built in column order, as products and sums
// build them, then skip the sort.
bool in_order(uint64_t n, const uint64_t* columns) {
    for (uint64_t k = 1; k < n; ++k)
        if (columns[k] <= columns[k - 1]) return false;
    return true;
}

} // namespace

bool sparse_row_in_order_real(const sparseRowReal* r) {
    return r->count < 2 ||
           (in_order(r->count, r->columns) &&
            std::none_of(r->values + 1, r->values + r->count, [](double v) { return v == 0.0; }));
}

void sparse_row_sort_real(sparseRowReal* r) {
    if (sparse_row_in_order_real(r)) return;
    sort_merge_real_list(&r->count, r->values, r->columns, 1);
}

void sparse_row_sort_complex(sparseRowComplex* r) {
    if (r->count < 2) return;
    bool zero_after_first = false;
    for (uint64_t k = 1; k < r->count && !zero_after_first; ++k)
        zero_after_first = r->re[k] == 0.0 && r->im[k] == 0.0;
    if (!zero_after_first && in_order(r->count, r->columns)) return;
    sort_merge_complex_list(&r->count, r->re, r->im, r->columns, 1);
}

void sparse_table_sort_real(sparseRowTable* t) {
    sparse_table_packed_drop_real(t);
    uint64_t total = 0;
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparse_rows_ahead(t, i, false);
        sparseRowReal* r = real_row(t, i);
        sparse_row_sort_real(r);
        total += r->count;
    }
    t->count = total;
}

void sparse_table_close_up_real(sparseRowTable* t) {
    const uint64_t rows = t->rows;
    if (rows == 0 || t->count == 0) return;
    // Whether every row with a place lies in one flat run, its values and
    // columns where the capacities of the rows before it put them, and
    // which rows keep fewer entries than their place holds.
    const double* values = nullptr;
    const uint64_t* columns = nullptr;
    uint64_t at = 0, gaps = 0, gap_entries = 0, first_gap = rows;
    for (uint64_t i = 0; i < rows; ++i) {
        const sparseRowReal* r = real_row(t, i);
        if (r->capacity == 0) continue;
        if (!r->values || !r->columns || own_block(r->values, r->columns, r->capacity, 1)) return;
        const double* v = r->values - at;
        const uint64_t* c = r->columns - at;
        if (!values) {
            values = v;
            columns = c;
        } else if (v != values || c != columns) {
            return;
        }
        if (r->count < r->capacity) {
            if (gaps++ == 0) first_gap = i;
            gap_entries += r->count;
        }
        at += r->capacity;
    }
    // Each row with a gap costs a block of its own: a table of many is left
    // as it is, its packed rows copied.
    if (gaps == 0 ||
        (gaps > SPARSE_APART_FEW_ROWS && gap_entries * SPARSE_APART_SHARE > t->count))
        return;
    if (!sparse_table_chunk_holds_real(t, values, at * sizeof(double)) ||
        !sparse_table_chunk_holds_real(t, columns, at * sizeof(uint64_t)))
        return;
    sparse_table_packed_drop_real(t);
    // A row moves down by the entries its predecessors' gaps left, never
    // onto a row before it (those end where it now starts) nor past its own
    // old place (the rows after it have not moved yet), so that a pass
    // stopped at a block that cannot be had leaves every row in a place of
    // its own.
    uint64_t shift = 0;
    for (uint64_t i = first_gap; i < rows; ++i) {
        sparseRowReal* r = real_row(t, i);
        if (r->capacity == 0) continue;
        if (shift) {
            memmove(r->values - shift, r->values, r->count * sizeof(double));
            memmove(r->columns - shift, r->columns, r->count * sizeof(uint64_t));
            r->values -= shift;
            r->columns -= shift;
        }
        if (r->count < r->capacity) {
            const uint64_t capacity = r->capacity;
            if (!move_arrays(r->values, nullptr, r->columns, nullptr, r->count, capacity, capacity,
                             1))
                return;
            shift += capacity - r->count;
        }
    }
}

void sparse_table_sort_complex(sparseRowTable* t) {
    uint64_t total = 0;
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparseRowComplex* r = complex_row(t, i);
        sparse_row_sort_complex(r);
        total += r->count;
    }
    t->count = total;
}

int sparse_sort_rows_real(sparseMatrix* A) {
    if (!A || !A->table) return SPARSE_ERR_NULL;
    sparse_table_sort_real(A->table);
    return SPARSE_OK;
}

int sparse_sort_rows_complex(sparseMatrix* A) {
    if (!A || !A->table) return SPARSE_ERR_NULL;
    sparse_table_sort_complex(A->table);
    return SPARSE_OK;
}
