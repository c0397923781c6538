// Engine helpers on SPARSEMAT value slots: copy, free, tracked free during
// unwinding and the storage estimate.
#include "error_numbers.h"
#include "sparse_value.h"

#include <cstdlib>
#include <cstring>

namespace {

sparseMatrix* handle_of(const ValueDescriptor* v) {
    return static_cast<sparseMatrix*>(v->data);
}

} // namespace

int sparse_value_copy(ValueDescriptor* v) {
    if (!v->data) return 1;
    void* copy;
    if (v->type & tw::EMPTY) {
        size_t bytes = v->count * 8;
        copy = malloc(bytes ? bytes : 1);
        if (!copy) return 1;
        memcpy(copy, v->data, bytes);
    } else {
        copy = sparse_duplicate(handle_of(v));
        if (!copy) return 1;
    }
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

int sparse_value_free(ValueDescriptor* v) {
    if (!v->data) return 1;
    if (v->type & tw::EMPTY) {
        free(v->data);
        return 0;
    }
    return sparse_destroy(handle_of(v)) == SPARSE_OK ? 0 : 1;
}

// Recording and testing happen in one step (the set's insert reports whether
// the address was there), so two unwindings sharing the table never both free
// the same block.
int sparse_value_free_tracked(WorkspaceInfo*, tbbAddressHash*, tbbAddressHash* table,
                              ValueDescriptor* v) {
    if (!v->data) return 1;
    if (table && *table && !tbbAddressHashInsert(*table, v->data)) return 1;
    return sparse_value_free(v);
}

int64_t sparse_value_size(const ValueDescriptor* v) {
    if (v->type & tw::EMPTY) return 0;
    const sparseMatrix* A = handle_of(v);
    if (!A) return 0;
    // The estimate's bytes: a record without rows, the record and its rows,
    // and each stored entry.
    constexpr int64_t BARE_RECORD = 100, RECORD = 132;
    if (!A->table) return BARE_RECORD;
    bool complex = sparse_is_complex(A);
    return RECORD + int64_t(A->table->rows) * (complex ? 48 : 40) +
           int64_t(A->table->count) * (complex ? 24 : 16);
}

int sparse_end_result(sparseMatrix* A) {
    if (A && sparse_get_property(A, SPARSE_PROP_COMPLEX) && sparse_get_state(A) == SPARSE_STATE_NEW)
        sparse_set_state(A, SPARSE_STATE_OPEN);
    return sp_end_construction(A);
}

int sparse_entries(const sparseMatrix* A, bool complex, int base, uint64_t n, double* values,
                   double* rows, double* cols) {
    if (A && sparse_get_property(A, SPARSE_PROP_NONZEROS) == 0) return 0;
    return complex ? sp_get_nonzeros_complex(A, base, n, values, rows, cols)
                   : sp_get_nonzeros_real(A, base, values, rows, cols);
}
