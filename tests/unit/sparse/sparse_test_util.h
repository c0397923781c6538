// Small helpers shared by the sparse-library tests.
#pragma once

#include <memory>
#include <vector>

#include "sparse_api.h"
#include "value.h"

struct SparseDeleter {
    void operator()(sparseMatrix* A) const { sparse_destroy(A); }
};
using SparsePtr = std::unique_ptr<sparseMatrix, SparseDeleter>;

// A real matrix of the given structure property (231 general, 232 symmetric, ...).
inline SparsePtr make_real(uint64_t rows, uint64_t cols, int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A(sp_begin_real(rows, cols));
    if (A) sp_set_property(A.get(), structure);
    return A;
}

inline SparsePtr make_complex(uint64_t rows, uint64_t cols, int structure = SPARSE_PROP_GENERAL) {
    SparsePtr A(sp_begin_complex(rows, cols));
    if (A) sp_set_property(A.get(), structure);
    return A;
}

// The whole matrix as row-major doubles.
inline std::vector<double> dense_of(sparseMatrix* A) {
    std::vector<double> out(A->rows * A->cols, -1.0);
    if (sparse_dense_submat_real(A, SPARSE_ZERO_BASED, nullptr, 0, nullptr, 0, out.data()) != 0)
        out.clear();
    return out;
}

// Real and imaginary parts of the whole matrix, one after the other.
inline std::vector<double> dense_of_complex(sparseMatrix* A) {
    std::vector<double> out(2 * A->rows * A->cols, -1.0);
    if (sp_dense_submat_index_complex(A, SPARSE_ZERO_BASED, nullptr, 0, nullptr, 0, out.data()) !=
        0)
        out.clear();
    return out;
}

// The columns and values of one row list of a real matrix, as stored.
struct RowView {
    std::vector<uint64_t> cols;
    std::vector<double> values;
    bool operator==(const RowView&) const = default;
};
inline RowView row_of(const sparseMatrix* A, uint64_t i) {
    const sparseRowReal* r = real_row(A->table, i);
    return {{r->columns, r->columns + r->count}, {r->values, r->values + r->count}};
}

// A value slot owning the handle A, with A's shape and complex flag.
inline ValueDescriptor sparse_slot(sparseMatrix* A) {
    ValueDescriptor v{};
    v.type = SPARSEMAT | (sparse_is_complex(A) ? tw::COMPLEX : 0);
    v.data = A;
    v.rows = int64_t(A->rows);
    v.cols = int64_t(A->cols);
    v.count = sizeof(sparseMatrix) / 8;
    return v;
}
