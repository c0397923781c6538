// rows, cols and type: the shape and the language's type number of any
// value, answered from its descriptor alone, in constant time and without a
// copy. The answer, a scalar, replaces the argument.
#include "errors.h"
#include "matrix_intrinsics.h"
#include "sparse_value.h"
#include "strucsup.h"
#include "value.h"

namespace {

constexpr uint32_t OWNERSHIP = tw::NOT_OWNED; // both ownership bits
constexpr uint32_t RESULT_WORD = tw::NOT_OWNED | SCALAR;

enum class Query { Rows, Cols, Type };

// The language's type number of a value that is not an inline scalar.
double type_number(uint32_t code) {
    switch (code) {
    case ARRAY:
        return 21;
    case GSTRUCT:
        return 17;
    default:
        return double(code);
    }
}

// Frees what the slot owns and leaves it holding the answer. A structure or
// sparse matrix read for its shape (typed) is freed by its own kind and keeps
// its other flag bits; every other value becomes a plain scalar.
void store_answer(WorkspaceInfo* ws, ValueDescriptor* v, double answer, bool typed) {
    const uint32_t code = v->type & tw::TYPE_MASK;
    if (typed) {
        if ((v->type & OWNERSHIP) == 0 && v->data) {
            if (code == GSTRUCT)
                struct_value_free(ws, v);
            else
                sparse_value_free(v);
        }
        v->type = (v->type & ~(tw::TYPE_MASK | OWNERSHIP)) | RESULT_WORD;
    } else {
        value_release(ws, v);
        v->type = RESULT_WORD;
    }
    v->data = nullptr;
    v->inl.d = answer;
}

int shape_query(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                const uint32_t* frame_base, int top, Query q) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* v = &stack[top];
    const uint32_t code = v->type & tw::TYPE_MASK;
    if (code == SCALAR) {
        v->inl.d = q == Query::Type ? 6.0 : 1.0;
        return top;
    }
    if (q == Query::Type && code == SPARSEMAT) {
        store_answer(ws, v, 38.0, true);
        return top;
    }
    if (v->type & tw::EMPTY) {
        store_answer(ws, v, 0.0, q == Query::Type && code == GSTRUCT);
        return top;
    }
    if (q == Query::Type) {
        store_answer(ws, v, type_number(code), code == GSTRUCT);
        return top;
    }
    double answer;
    switch (code) {
    case MAT:
    case STRARRAY:
    case GSTRUCT:
    case SPARSEMAT:
        answer = double(q == Query::Rows ? v->rows : v->cols);
        break;
    case STRING:
        answer = 1.0;
        break;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    }
    store_answer(ws, v, answer, code == GSTRUCT || code == SPARSEMAT);
    return top;
}

} // namespace

int intrinsic_rows(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return shape_query(ws, stack, holder, frame_base, top, Query::Rows);
}

int intrinsic_cols(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return shape_query(ws, stack, holder, frame_base, top, Query::Cols);
}

int intrinsic_type(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* frame_base, int top) {
    return shape_query(ws, stack, holder, frame_base, top, Query::Type);
}

int value_type_code(const ValueDescriptor* v) {
    const uint32_t code = v->type & tw::TYPE_MASK;
    const bool empty = (v->type & tw::EMPTY) != 0;
    switch (code) {
    case SCALAR:
        return 6;
    case SPARSEMAT:
        return 38;
    case ARRAY:
        return empty ? 0 : 21;
    case GSTRUCT:
        return empty ? 0 : 17;
    default:
        return empty ? 0 : int(code);
    }
}
