// The "]" of a subscript: the index operand becomes an IND value, and for a
// read the selection replaces the variable's reference, through the fast
// paths of one scalar subscript or the read engine of the value's type.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "executer/shared_stores.h"
#include "globals.h"
#include "indexing/index_internal.h"
#include "sparse_value.h"

using namespace ixi;

namespace {

// What the fast path returns for values it does not read.
constexpr int FAST_NOT_TAKEN = 0x7FFFFFFF;

// One scalar subscript i into a scalar, a vector or a sparse vector.
int fast_scalar_subscript(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top, ValueDescriptor* var, int64_t i) {
    ValueDescriptor* res = &stack[top - 1];
    const uint32_t code = type_code(var);
    if (code == SCALAR) {
        if (i != 0 && i != 1) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        set_scalar_result(res, var->inl.d);
        return top - 1;
    }
    if (code == MAT) {
        const int64_t m = var->rows, n = var->cols;
        // A local that was declared but never given a value has no rows.
        if (m == 0) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
        if (m != 1 && n != 1) return raise_error(ws, stack, holder, top, ERR_MATRIX_AS_VECTOR);
        const int64_t length = m == 1 ? n : m;
        if (i == 0) {
            *res = *var;
            res->type &= ~tw::TARGET;
            return top - 1;
        }
        if (i < 1 || i > length) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        const double* src = dbl(var);
        if (value_is_complex(var)) {
            double* two = static_cast<double*>(malloc(2 * sizeof(double)));
            if (!two) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            two[0] = src[i - 1];
            two[1] = src[m * n + i - 1];
            set_matrix_result(res, two, 1, 1, true, var);
            res->type &= ~tw::DATAFRAME;
            res->inl = ValueInline{};
            return top - 1;
        }
        const ValueDescriptor source = *var;
        set_scalar_result(res, src[i - 1]);
        if (value_is_dataframe(&source))
            if (int err = index_element_metadata(ws, i - 1, res, &source))
                return raise_error(ws, stack, holder, top, err);
        return top - 1;
    }
    if (code == SPARSEMAT) {
        // A declared sparse matrix holds the empty value until it is assigned.
        if (var->type & tw::EMPTY) return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
        const int64_t m = var->rows, n = var->cols;
        if (m != 1 && n != 1) return raise_error(ws, stack, holder, top, ERR_MATRIX_AS_VECTOR);
        const bool row = m == 1;
        if (i > (row ? n : m)) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
        const bool cx = value_is_complex(var);
        const uint64_t along = i == 0 ? static_cast<uint64_t>(row ? n : m) : 1;
        const uint64_t nr = row ? 1 : along, nc = row ? along : 1;
        const double id = static_cast<double>(i);
        const double* list = i != 0 ? &id : nullptr;
        const uint64_t nl = i != 0 ? 1 : 0;
        sparseMatrix* A = static_cast<sparseMatrix*>(var->data);
        const int e = row ? set_sparse_submatrix_result(res, A, cx, nullptr, 0, list, nl, nr, nc)
                          : set_sparse_submatrix_result(res, A, cx, list, nl, nullptr, 0, nr, nc);
        if (e) return raise_error(ws, stack, holder, top, e);
        return top - 1;
    }
    return FAST_NOT_TAKEN;
}

// The value types a temporary operand can hold; the reference kinds of
// structures share their codes with structure values and stay references.
bool is_indexable_temporary(uint32_t kind) {
    return kind == SCALAR || kind == MAT || kind == STRING || kind == STRARRAY || kind == ARRAY ||
           kind == SPARSEMAT;
}

int read_from(WorkspaceInfo* ws, ValueDescriptor* ref, ValueDescriptor* index,
              ValueDescriptor& value, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top);
int shared_scalar_subscript(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                            int top, const GlobalSymbolRecord* rec, int64_t i);
int read_shared_global(WorkspaceInfo* ws, ValueDescriptor* ref, ValueDescriptor* index,
                       const GlobalSymbolRecord* rec, ValueDescriptor* stack,
                       tbbAddressHash* holder, const FrameBounds* fb, int top);

} // namespace

int op_rbrk(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
            const FrameBounds* fb, int top) {
    if (static_cast<int64_t>(fb->floor) + 1 >= top)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* index = &stack[top];
    ValueDescriptor* ref = &stack[top - 1];
    const bool target = (ref->type & tw::TARGET) != 0;
    const uint32_t kind = type_code(ref);
    // A value indexed where it was made (a function's result, a bracketed
    // expression) is no reference: the slot holds the value itself.
    const bool temporary = !target && !(ref->type & tw::REFERENCE) && is_indexable_temporary(kind);

    if (type_code(index) == SCALAR && !target && !temporary &&
        (kind == LMAT || kind == MAT || kind == SPARSEMAT || kind == GSTRUCTELEM)) {
        ValueDescriptor* var = locate_variable(ws, stack, fb, ref);
        const int64_t i = var ? index_truncate(index->inl.d) : 0;
        int r = FAST_NOT_TAKEN;
        if (var && !(kind != LMAT && shared_stores::replaced(var)))
            r = fast_scalar_subscript(ws, stack, holder, top, var, i);
        else if (var)
            if (const GlobalSymbolRecord* grec = shared_stores::record_of(ws, var))
                r = shared_scalar_subscript(ws, stack, holder, top, grec, i);
        if (r != FAST_NOT_TAKEN) return r;
    }

    if (type_code(index) != IND) {
        int err = 0;
        int64_t* rec = subscript_record(index, &err);
        if (!rec) return raise_error(ws, stack, holder, top, err);
        drop_operand(ws, index);
        set_index_operand(index, rec);
        if (rec[ix::R_FIRST + ix::B_KIND] == ix::INDEX_ALL) {
            index->rows = 7;
            index->cols = 1;
        }
    }
    if (target) return top;

    ValueDescriptor* var = temporary ? ref : locate_variable(ws, stack, fb, ref);
    if (!var) {
        internal_executer_error(ws, 202);
        return raise_error(ws, stack, holder, top, ERR_INTERNAL);
    }
    // A global that thread tasks replace is read from a copy of its own.
    if (shared_stores::active()) [[unlikely]]
        if (const GlobalSymbolRecord* grec = shared_stores::record_of(ws, var))
            return read_shared_global(ws, ref, index, grec, stack, holder, fb, top);
    // The engines read a copy of the variable's descriptor, which borrows its data.
    ValueDescriptor value = *var;
    return read_from(ws, ref, index, value, stack, holder, fb, top);
}

namespace {

int read_from(WorkspaceInfo* ws, ValueDescriptor* ref, ValueDescriptor* index,
              ValueDescriptor& value, ValueDescriptor* stack, tbbAddressHash* holder,
              const FrameBounds* fb, int top) {
    const uint32_t code = type_code(&value);
    if (code == SCALAR)
        return index_read_matrix(ws, ref, index, &value, stack, holder, fb, top - 1);
    if (value.rows == 0 || (code == SPARSEMAT && (value.type & tw::EMPTY)))
        return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    switch (code) {
    case MAT:
        return index_read_matrix(ws, ref, index, &value, stack, holder, fb, top - 1);
    case STRING:
        return string_index_read(ws, ref, index, &value, stack, holder, fb, top - 1);
    case STRARRAY:
        return strarray_index_read(ws, ref, index, &value, stack, holder, fb, top - 1);
    case ARRAY:
        return index_read_array(ws, ref, index, &value, stack, holder, fb, top - 1);
    case GSTRUCT:
        return struct_index_read(ws, ref, index, &value, stack, holder, fb, top - 1);
    case SPARSEMAT:
        return index_read_sparse(ws, ref, index, &value, stack, holder, fb, top - 1);
    default:
        return raise_error(ws, stack, holder, top, ERR_PROC_INDEXED);
    }
}

// One scalar subscript into a global while a task stores into it (or into
// any global) at that moment: the quick read of its value read in one
// piece, so that the element is what the quick read gives at any other
// time (an element of a dataframe keeps its column). A copy of its own that
// the result did not take whole is freed after the read.
int shared_scalar_subscript(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                            int top, const GlobalSymbolRecord* rec, int64_t i) {
    ValueDescriptor value;
    if (!shared_stores::read_for_push(ws, rec, &value))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const int r = fast_scalar_subscript(ws, stack, holder, top, &value, i);
    const bool owned = value_owns_data(&value) && type_code(&value) != SCALAR && value.data;
    if (owned && !(r >= 0 && r <= top && stack[r].data == value.data))
        value_release_typed(ws, &value);
    return r;
}

// The read of a global while thread tasks are outstanding: from its value
// read in one piece, and from a copy of its own when a store replaced it
// meanwhile (freed after the read, or the result's when the read handed the
// value on whole).
int read_shared_global(WorkspaceInfo* ws, ValueDescriptor* ref, ValueDescriptor* index,
                       const GlobalSymbolRecord* rec, ValueDescriptor* stack,
                       tbbAddressHash* holder, const FrameBounds* fb, int top) {
    ValueDescriptor value;
    if (!shared_stores::read_for_push(ws, rec, &value))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (!value_owns_data(&value) || type_code(&value) == SCALAR || !value.data)
        return read_from(ws, ref, index, value, stack, holder, fb, top);
    // The copy is read as the global's value is: borrowed.
    ValueDescriptor copy = value;
    value.type |= tw::BORROWED;
    const int r = read_from(ws, ref, index, value, stack, holder, fb, top);
    if (r >= 0 && r <= top && stack[r].data == copy.data && type_code(&stack[r]) != SCALAR) {
        stack[r].type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
        return r;
    }
    value_release_typed(ws, &copy);
    return r;
}

} // namespace
