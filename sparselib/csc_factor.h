// The sparse library's own left-looking Cholesky (A = L L') and LDL' (A =
// L D L', no pivoting) factorisations over a compressed-column record, with a
// sparse accumulator per column and a process-wide list, per factor row, of
// the entries already computed in that row. Only one factorisation may run at
// a time in the process: the callers hold cholesky_lock.
#pragma once

#include <cstdint>

// Compressed-column record: column j's entries are at colptr[j] ..
// colptr[j + 1] - 1; colptr[ncols] is the entry count.
struct cscMatrix {
    int32_t ncols;
    int32_t nrows;
    uint32_t kind; // CSC_KIND when created; a factor also has CSC_KIND_FACTOR_BITS
    int32_t* colptr;
    int32_t* rowidx;
    double* values;
    int64_t capacity; // entries rowidx and values can hold
};

constexpr uint32_t CSC_KIND = 2048;
constexpr uint32_t CSC_KIND_FACTOR_BITS = 0x5;

// Null when any allocation fails (nothing is left allocated then).
cscMatrix* csc_create(int32_t nrows, int32_t ncols, int64_t capacity);
void csc_free(cscMatrix* A);

// A = L L': each factor column holds first its diagonal entry L(j, j) (when
// the column has one), then the other rows in the order they entered the
// accumulator. droptol drops small update-only entries; modified compensates
// the dropped mass on the diagonal. A negative pivot gives NaN, a zero pivot
// infinities: no status is reported. Null on allocation failure.
cscMatrix* csc_cholesky(const cscMatrix* A, int32_t modified, double droptol);
// A = L D L': each factor column holds first its pivot d_j, then the rows of
// L(i, j); the unit diagonal of L is not stored. Null on allocation failure.
cscMatrix* csc_ldl(const cscMatrix* A);

// The row-list workspace, exposed for the factorisations' tests.
int factor_lists_init(int32_t n);
void factor_lists_free();
int factor_lists_push(int32_t r, int32_t k, double value);
int64_t factor_lists_capacity();
