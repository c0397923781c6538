// What the operator sources share: the engine error numbers, the frame floor
// of the operand stack, and the generic two-operand driver that every dense
// element-wise family runs.
#pragma once

#include <cstdint>

#include "error_numbers.h"
#include "ops/operators.h"
#include "value.h"
#include "workspace.h"

namespace ops {

// The floor of the current frame: the executer keeps it, as a signed 32-bit
// index, in the count field of slot 0.
inline int stack_floor(const ValueDescriptor* stack) {
    return static_cast<int32_t>(static_cast<uint32_t>(stack[0].count));
}

// A zero double: every bit but the sign bit clear.
inline bool is_zero_bits(uint64_t bits) {
    return (bits << 1) == 0;
}

// The sparse hand-off of the product and quotient families, by the operand
// types: two sparse operands, a sparse one with a SCALAR on either side, or a
// sparse one with a dense matrix on either side.
template <int (*SparseSparse)(ValueDescriptor*, ValueDescriptor*),
          int (*SparseScalar)(ValueDescriptor*, ValueDescriptor*),
          int (*ScalarSparse)(ValueDescriptor*, ValueDescriptor*),
          int (*SparseDense)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*),
          int (*DenseSparse)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*)>
int sparse_product_route(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    if (type_code(left) == SPARSEMAT) {
        switch (type_code(right)) {
        case SPARSEMAT:
            return SparseSparse(left, right);
        case SCALAR:
            return SparseScalar(left, right);
        default:
            return SparseDense(ws, left, right);
        }
    }
    if (type_code(left) == SCALAR) return ScalarSparse(left, right);
    return DenseSparse(ws, left, right);
}

// The kernels of a comparison family. Their results are real whatever the
// operands' complex flags: one double per result element, read from the
// workspace's missing-pair settings where the family's rule says so.
struct RelationalKernels {
    double (*scalar)(const WorkspaceInfo* ws, double left, double right); // two SCALARs, inline
    RelationalOneManyKernel scalar_matrix;
    RelationalOneManyKernel matrix_scalar;
    RelationalMatVecKernel matrix_vector;
    RelationalMatVecKernel vector_matrix;
    RelationalOneManyKernel same_shape;
    RelationalOuterKernel column_row;
    RelationalOuterKernel row_column;
    // A STRING operand takes part only while its byte length with the NUL is
    // at most this; a longer one is refused with 71.
    int64_t max_string_cols;
};

// How one dense family departs from the common driver.
struct ElementwiseFamily {
    double (*scalar)(double left, double right); // two SCALARs, inline
    ElementwiseOneManyKernel scalar_matrix;
    ElementwiseOneManyKernel matrix_scalar;
    ElementwiseMatVecKernel matrix_vector;
    ElementwiseMatVecKernel vector_matrix;
    ElementwiseOneManyKernel same_shape;
    ElementwiseOuterKernel column_row;
    ElementwiseOuterKernel row_column;
    // The N-dimensional form and the sparse dispatch (called once an
    // uninitialised sparse operand has been refused).
    int (*array_form)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
    int (*sparse_form)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
    bool strings_as_numbers;        // a STRING takes part as its one-element matrix
    bool reuse_operand_blocks;      // an owned operand block of the result's size is written
    bool drop_right_metadata_first; // the right's metadata goes before any test
    // A comparison family: its kernels replace the seven above and the
    // result is a real block of one double per element.
    const RelationalKernels* relational = nullptr;
    // A sparse left meets a right of a type that no sparse form takes: 71
    // before the uninitialised test (the ordered comparisons), else 152 first.
    bool sparse_types_before_empty = false;
};

// Runs a two-operand element-wise operator on dense operands with the
// family's rules; see operators.h for the contract.
int elementwise_driver(const ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
                       ValueDescriptor* right);

using BinaryForm = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);

// The N-dimensional form of a family, for a pair in which one operand is an
// ARRAY: the orders must conform with no broadcasting over the leading ones,
// and the family's shape kernels run once over the whole block or once per
// pair of matrix slices. The result (an ARRAY, or an inline SCALAR when a
// real 1-D array of the one order 1.0 meets a real single element) replaces
// the left operand; the right's block is freed or taken over. 0, or
// ERR_TYPE_MISMATCH, ERR_INCOMPATIBLE_DIMENSIONS or ERR_NO_MEMORY with both
// slots unchanged but for the dataframe metadata of a MAT operand.
int array_elementwise(const ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
                      ValueDescriptor* right);

// The family of an element-wise relation or logical operator: its relational
// kernels, its N-dimensional and sparse forms, owned operand blocks reused and
// the right's metadata dropped before any test.
constexpr ElementwiseFamily relational_family(const RelationalKernels* kernels,
                                              BinaryForm array_form, BinaryForm sparse_form,
                                              bool strings_as_numbers) {
    return {nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            array_form,
            sparse_form,
            strings_as_numbers,
            /*reuse_operand_blocks=*/true,
            /*drop_right_metadata_first=*/true,
            kernels};
}

// Runs a relational family. Both operands lose their dataframe metadata
// before any test, two SCALARs included, so that no result is a dataframe;
// running out of memory is ERR_NO_MEMORY.
int relational_driver(const ElementwiseFamily& family, WorkspaceInfo* ws, ValueDescriptor* left,
                      ValueDescriptor* right);

} // namespace ops
