// The sparse matrix record: allocation, deep copy, destruction, properties and
// the mapping of library statuses to engine errors.
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "sparse_matrix.h"

namespace {

template <class T> T* alloc_array(uint64_t n) {
    if (n == 0) return nullptr;
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(malloc(n * sizeof(T)));
}

template <class T> T* copy_array(const T* src, uint64_t n, bool* ok) {
    if (!src || n == 0) return nullptr;
    T* dst = alloc_array<T>(n);
    if (!dst) {
        *ok = false;
        return nullptr;
    }
    memcpy(dst, src, n * sizeof(T));
    return dst;
}

void free_row_real(sparseRowReal* r) {
    if (!r) return;
    free(r->values);
    free(r->columns);
    free(r);
}

void free_row_complex(sparseRowComplex* r) {
    if (!r) return;
    free(r->re);
    free(r->im);
    free(r->columns);
    free(r);
}

template <bool Complex> sparseRowTable* table_create(uint64_t rows, uint64_t cols) {
    auto* t = static_cast<sparseRowTable*>(calloc(1, sizeof(sparseRowTable)));
    if (!t) return nullptr;
    t->rows = rows;
    t->cols = cols;
    if (rows > 0) {
        t->row_lists = static_cast<void**>(calloc(rows, sizeof(void*)));
        if (!t->row_lists) {
            free(t);
            return nullptr;
        }
    }
    for (uint64_t i = 0; i < rows; ++i) {
        void* r = Complex ? static_cast<void*>(sparse_row_create_complex(cols, 0))
                          : static_cast<void*>(sparse_row_create_real(cols, 0));
        if (!r) {
            t->rows = i;
            if (Complex)
                sparse_row_table_free_complex(t);
            else
                sparse_row_table_free_real(t);
            return nullptr;
        }
        t->row_lists[i] = r;
    }
    return t;
}

sparseMatrix* alloc_record(uint64_t rows, uint64_t cols, uint32_t flags, bool complex) {
    auto* A = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    if (!A) return nullptr;
    A->state = SPARSE_STATE_NEW;
    A->flags = complex ? (flags | spflag::COMPLEX) : (flags & ~spflag::COMPLEX);
    A->rows = rows;
    A->cols = cols;
    A->diag_length = rows < cols ? rows : cols;
    A->table = complex ? sparse_row_table_create_complex(rows, cols)
                       : sparse_row_table_create_real(rows, cols);
    if (!A->table) {
        free(A);
        return nullptr;
    }
    return A;
}

void free_record_parts(sparseMatrix* A) {
    free(A->diag);
    free(A->row_block_starts);
    free(A->col_block_starts);
    free(A);
}

template <class Row> Row* copy_row(const Row* r, bool* ok);

template <> sparseRowReal* copy_row(const sparseRowReal* r, bool* ok) {
    auto* c = static_cast<sparseRowReal*>(calloc(1, sizeof(sparseRowReal)));
    if (!c) {
        *ok = false;
        return nullptr;
    }
    *c = *r;
    c->values = copy_array(r->values, r->capacity, ok);
    c->columns = copy_array(r->columns, r->capacity, ok);
    return c;
}

template <> sparseRowComplex* copy_row(const sparseRowComplex* r, bool* ok) {
    auto* c = static_cast<sparseRowComplex*>(calloc(1, sizeof(sparseRowComplex)));
    if (!c) {
        *ok = false;
        return nullptr;
    }
    *c = *r;
    c->re = copy_array(r->re, r->capacity, ok);
    c->im = copy_array(r->im, r->capacity, ok);
    c->columns = copy_array(r->columns, r->capacity, ok);
    return c;
}

template <class Row> sparseRowTable* copy_table(const sparseRowTable* t) {
    auto* c = static_cast<sparseRowTable*>(calloc(1, sizeof(sparseRowTable)));
    if (!c) return nullptr;
    *c = *t;
    c->row_lists = nullptr;
    bool ok = true;
    if (t->rows > 0) {
        c->row_lists = static_cast<void**>(calloc(t->rows, sizeof(void*)));
        if (!c->row_lists) ok = false;
    }
    for (uint64_t i = 0; ok && i < t->rows; ++i)
        c->row_lists[i] = copy_row(static_cast<const Row*>(t->row_lists[i]), &ok);
    if (!ok) {
        if constexpr (std::is_same_v<Row, sparseRowComplex>)
            sparse_row_table_free_complex(c);
        else
            sparse_row_table_free_real(c);
        return nullptr;
    }
    return c;
}

} // namespace

sparseRowReal* sparse_row_create_real(uint64_t length, uint64_t capacity) {
    auto* r = static_cast<sparseRowReal*>(calloc(1, sizeof(sparseRowReal)));
    if (!r) return nullptr;
    r->length = length;
    if (capacity > 0) {
        r->values = alloc_array<double>(capacity);
        r->columns = alloc_array<uint64_t>(capacity);
        if (!r->values || !r->columns) {
            free_row_real(r);
            return nullptr;
        }
        r->capacity = capacity;
    }
    return r;
}

sparseRowComplex* sparse_row_create_complex(uint64_t length, uint64_t capacity) {
    auto* r = static_cast<sparseRowComplex*>(calloc(1, sizeof(sparseRowComplex)));
    if (!r) return nullptr;
    r->length = length;
    if (capacity > 0) {
        r->re = alloc_array<double>(capacity);
        r->im = alloc_array<double>(capacity);
        r->columns = alloc_array<uint64_t>(capacity);
        if (!r->re || !r->im || !r->columns) {
            free_row_complex(r);
            return nullptr;
        }
        r->capacity = capacity;
    }
    return r;
}

sparseRowTable* sparse_row_table_create_real(uint64_t rows, uint64_t cols) {
    return table_create<false>(rows, cols);
}

sparseRowTable* sparse_row_table_create_complex(uint64_t rows, uint64_t cols) {
    return table_create<true>(rows, cols);
}

void sparse_row_table_free_real(sparseRowTable* t) {
    if (!t) return;
    for (uint64_t i = 0; i < t->rows && t->row_lists; ++i) {
        sparse_rows_ahead(t, i, true);
        free_row_real(real_row(t, i));
    }
    free(t->row_lists);
    free(t);
}

void sparse_row_table_free_complex(sparseRowTable* t) {
    if (!t) return;
    for (uint64_t i = 0; i < t->rows && t->row_lists; ++i) free_row_complex(complex_row(t, i));
    free(t->row_lists);
    free(t);
}

sparseMatrix* sparse_alloc_real(uint64_t rows, uint64_t cols, uint32_t flags) {
    return alloc_record(rows, cols, flags, false);
}

sparseMatrix* sparse_alloc_complex(uint64_t rows, uint64_t cols, uint32_t flags) {
    return alloc_record(rows, cols, flags, true);
}

int sparse_free_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    sparse_row_table_free_real(A->table);
    free_record_parts(A);
    return SPARSE_OK;
}

int sparse_free_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    sparse_row_table_free_complex(A->table);
    free_record_parts(A);
    return SPARSE_OK;
}

int sparse_destroy(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    return sparse_is_complex(A) ? sparse_free_complex(A) : sparse_free_real(A);
}

sparseMatrix* sparse_duplicate(const sparseMatrix* A) {
    if (!A || !A->table) return nullptr;
    auto* C = static_cast<sparseMatrix*>(malloc(sizeof(sparseMatrix)));
    if (!C) return nullptr;
    *C = *A;
    C->table = nullptr;
    C->diag = nullptr;
    C->row_block_starts = nullptr;
    C->col_block_starts = nullptr;
    bool ok = true;
    C->diag = copy_array(A->diag, sparse_diag_values(A), &ok);
    if (A->row_block_starts)
        C->row_block_starts = copy_array(A->row_block_starts, A->block_rows + 1, &ok);
    if (A->col_block_starts)
        C->col_block_starts = copy_array(A->col_block_starts, A->block_cols + 1, &ok);
    if (ok) {
        C->table = sparse_is_complex(A) ? copy_table<sparseRowComplex>(A->table)
                                        : copy_table<sparseRowReal>(A->table);
        ok = C->table != nullptr;
    }
    if (!ok) {
        free_record_parts(C);
        return nullptr;
    }
    return C;
}

uint32_t sparse_get_state(const sparseMatrix* A) {
    return A->state;
}
void sparse_set_state(sparseMatrix* A, uint32_t state) {
    A->state = state;
}
uint32_t sparse_get_flags(const sparseMatrix* A) {
    return A->flags;
}
void sparse_set_flags(sparseMatrix* A, uint32_t flags) {
    A->flags = flags;
}

int sparse_invalidate(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    A->state = SPARSE_STATE_INVALID;
    return SPARSE_ERR_INVALIDATED;
}

uint64_t sparse_get_property(const sparseMatrix* A, int code) {
    if (!A) return 0;
    uint32_t s = sparse_structure(A);
    switch (code) {
    case SPARSE_PROP_GENERAL:
        return s == SPARSE_GENERAL;
    case SPARSE_PROP_SYMMETRIC:
        return s == 1 || s == 2;
    case SPARSE_PROP_HERMITIAN:
        return s == 5 || s == 6;
    case SPARSE_PROP_LOWER:
        return s == SPARSE_LOWER;
    case SPARSE_PROP_UPPER:
        return s == SPARSE_UPPER;
    case SPARSE_PROP_COMPLEX:
        return sparse_is_complex(A);
    case SPARSE_PROP_REAL:
        return !sparse_is_complex(A);
    case SPARSE_PROP_ROWS:
        return A->rows;
    case SPARSE_PROP_COLS:
        return A->cols;
    case SPARSE_PROP_NONZEROS: {
        if (A->state == SPARSE_STATE_NEW || !A->table) return 0;
        uint64_t c = A->table->count, d = A->diag_nonzeros;
        if (sparse_is_symmetric(A) || sparse_is_hermitian(A)) return d + 2 * c;
        if (sparse_is_lower(A) || sparse_is_upper(A)) return c + d;
        return c;
    }
    case SPARSE_PROP_INVALID:
        return A->state == SPARSE_STATE_INVALID;
    case SPARSE_PROP_NEW:
        return A->state == SPARSE_STATE_NEW;
    case SPARSE_PROP_OPEN:
        return A->state == SPARSE_STATE_OPEN;
    case SPARSE_PROP_VALID:
        return A->state == SPARSE_STATE_VALID;
    case SPARSE_PROP_SORTED_ROWS:
        return (A->flags & spflag::UNSORTED) == 0;
    case SPARSE_PROP_UNSORTED_ROWS:
        return (A->flags & spflag::UNSORTED) != 0;
    default:
        return 0;
    }
}

namespace {

void set_structure(sparseMatrix* A, uint32_t s) {
    A->flags = (A->flags & ~spflag::STRUCTURE_MASK) | (s << spflag::STRUCTURE_SHIFT);
}

// A new matrix holds no entries, so changing its field rebuilds its empty
// table in the other row-list form.
int set_field(sparseMatrix* A, bool complex) {
    if (sparse_is_complex(A) == complex) return SPARSE_OK;
    uint64_t rows = A->table ? A->table->rows : A->rows;
    uint64_t cols = A->table ? A->table->cols : A->cols;
    sparseRowTable* t = complex ? sparse_row_table_create_complex(rows, cols)
                                : sparse_row_table_create_real(rows, cols);
    if (!t) return SPARSE_ERR_MEMORY;
    if (complex)
        sparse_row_table_free_real(A->table);
    else
        sparse_row_table_free_complex(A->table);
    A->table = t;
    A->flags = complex ? (A->flags | spflag::COMPLEX) : (A->flags & ~spflag::COMPLEX);
    return SPARSE_OK;
}

} // namespace

int sparse_set_property(sparseMatrix* A, int code) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    switch (code) {
    case SPARSE_PROP_GENERAL:
        set_structure(A, SPARSE_GENERAL);
        return SPARSE_OK;
    case SPARSE_PROP_SYMMETRIC:
        set_structure(A, SPARSE_SYMMETRIC);
        return SPARSE_OK;
    case SPARSE_PROP_HERMITIAN:
        set_structure(A, SPARSE_HERMITIAN);
        return SPARSE_OK;
    case SPARSE_PROP_LOWER:
        set_structure(A, SPARSE_LOWER);
        return SPARSE_OK;
    case SPARSE_PROP_UPPER:
        set_structure(A, SPARSE_UPPER);
        return SPARSE_OK;
    case SPARSE_PROP_COMPLEX:
        return set_field(A, true);
    case SPARSE_PROP_REAL:
        return set_field(A, false);
    case SPARSE_PROP_SORTED_ROWS:
        A->flags &= ~spflag::UNSORTED;
        return SPARSE_OK;
    case SPARSE_PROP_UNSORTED_ROWS:
        A->flags |= spflag::UNSORTED;
        return SPARSE_OK;
    default:
        return SPARSE_ERR_ARGUMENT;
    }
}

int sparse_status_to_error(int status) {
    switch (status) {
    case 0:
        return 0;
    case 1:
        return 567;
    case 2:
        return 58;
    case 4:
        return 521;
    case 7:
        return 520;
    case 8:
    case 14:
    case 15:
        return 568;
    case 9:
        return 574;
    case 10:
        return 569;
    case 16:
        return 570;
    case 17:
        return 571;
    case 20:
        return 117;
    case 21:
        return 572;
    case 23:
        return 573;
    case 25:
        return 30;
    case 41:
        return 48;
    case 478:
        return 580;
    case 479:
        return 581;
    case 480:
        return 582;
    case 481:
        return 583;
    case 482:
        return 584;
    case 483:
        return 585;
    case 484:
        return 586;
    case 485:
        return 590;
    case 486:
        return 518;
    default:
        return 554;
    }
}
