// A sparse operator's operands as the sparse library's element-wise entries
// take them, and what the sparse operator forms share: the shape rule, the
// complex copy of a real sparse matrix and the release of an operand slot.
#pragma once

#include <cstdint>

#include "sparse_matrix.h"
#include "value.h"
#include "workspace.h"

namespace ops {

constexpr uint64_t SPARSE_SLOT_WORDS = sizeof(sparseMatrix) / 8;

// One operand: a sparse handle (its complex copy once the other side is
// complex), or a dense row-major block with its imaginary block (zeros for a
// real one facing complex data). A SCALAR is a real 1 x 1 block over its
// inline word. The copy and the zeros belong to the operand and go with it.
class SparseOperand {
  public:
    explicit SparseOperand(const ValueDescriptor* v);
    ~SparseOperand();
    SparseOperand(const SparseOperand&) = delete;
    SparseOperand& operator=(const SparseOperand&) = delete;

    // Makes a real operand ready to meet complex data: 0, or an engine error.
    int make_complex();
    sparseMatrix* matrix() const { return copy_ ? copy_ : handle_; }

    bool sparse = false;
    bool complex = false;
    uint64_t rows = 1, cols = 1;
    const double* re = nullptr;
    const double* im = nullptr;

  private:
    sparseMatrix* handle_ = nullptr;
    sparseMatrix* copy_ = nullptr;
    double* zeros_ = nullptr;
};

// A complex matrix equal to the real sparse matrix A of rows x cols, every
// imaginary part 0: 0, or an engine error with nothing left behind.
int sparse_complex_copy(sparseMatrix* A, uint64_t rows, uint64_t cols, sparseMatrix** out);

// Sizes that meet: equal, or one of them 1.
inline bool conforms(uint64_t a, uint64_t b) {
    return a == b || a == 1 || b == 1;
}

// Releases what an operand slot owns: a sparse handle, or a dense block with
// its dataframe metadata (ws may be null when there is none).
void release_operand(WorkspaceInfo* ws, ValueDescriptor* v);

} // namespace ops
