// The packed rows of a finished real matrix: one array of row offsets, one of
// 32-bit column indices and one of values, the row lists' entries in row
// order (a compressed-row copy), kept with the matrix's table so that the
// kernels that read every entry (transposes, row selections, element-wise
// results, products with a vector) stream three flat arrays instead of a
// record and two arrays per row.
//
// The row lists stay the matrix's storage; the packed rows are a copy made
// from them on request and dropped by every routine that changes the rows of
// a finished matrix (sparse_packed_drop). A matrix gets its copy the second
// time an operation asks for one, so that a matrix read once pays nothing
// for it; the copy takes 12 bytes an entry and 8 a row while it lives, or 4
// an entry and 8 a row where the rows' values lie one after the other in
// one block of the table (the copy then reads them there). A
// matrix times a scalar is made with its packed rows as its only entries,
// its row lists made from them when first read (sparse_table_lists), and
// before a drop.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"

struct sparsePacked {
    uint64_t rows;
    uint64_t count;          // entries, offsets[rows]
    const uint64_t* offsets; // rows + 1: row i holds entries offsets[i] to offsets[i + 1]
    const uint32_t* columns;
    const double* values;
    uint64_t zeros; // stored entries whose value is zero (either sign)
    bool ascending; // every row's columns strictly ascending
};

// The packed rows of A, or null: A is not a finished, sorted, real matrix
// with a row table whose columns fit 32 bits; this is the first request; or
// the copy could not be made (memory, or a column past the table's bound),
// which is not tried again until the rows change (the caller reads the row
// lists then). Several threads may ask at once; the copy, once made, lives
// until A's rows change or A goes. A kernel asks once per operation, so
// that an operand read once is never copied.
const sparsePacked* sparse_packed_real(const sparseMatrix* A);
// A's packed rows when they exist, without counting as a request: for the
// preparations of a kernel that asks once itself.
const sparsePacked* sparse_packed_peek(const sparseMatrix* A);

// The block of packed rows for a matrix made with them as its only entries
// (sparse_begin_pending_real): rows and count set, every row ascending and
// no zeros, the arrays (*offsets rows + 1 long, *values and *columns count
// long) left for the caller to write. Null when memory runs out.
sparsePacked* sparse_packed_take(uint64_t rows, uint64_t count, uint64_t** offsets, double** values,
                                 uint32_t** columns);

// Forgets A's packed rows: called before the rows of a finished matrix
// change in place.
void sparse_packed_drop(sparseMatrix* A);
// The same for a real table (a complex one never has packed rows, and keeps
// the word elsewhere in its block).
void sparse_table_packed_drop_real(sparseRowTable* t);

// The word of t's block that holds its packed rows (null for a table
// without a block); and the release of what a word holds, for the table's
// free.
uint64_t* sparse_table_packed_word(const sparseRowTable* t, bool complex);
void sparse_packed_release(uint64_t word);
