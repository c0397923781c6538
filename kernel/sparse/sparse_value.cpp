// Least form of the sparse-value services: sparse values are released as plain
// blocks until the sparse library lands.
#include "sparse_value.h"

#include <cstdlib>
#include <cstring>

int sparse_value_free(ValueDescriptor* v) {
    if (!v->data) return 1;
    free(v->data);
    v->data = nullptr;
    return 0;
}

int sparse_value_free_tracked(WorkspaceInfo*, tbbAddressHash*, tbbAddressHash* table,
                              ValueDescriptor* v) {
    if (!v->data) return 1;
    if (table && *table && !tbbAddressHashInsert(*table, v->data)) return 0;
    free(v->data);
    v->data = nullptr;
    return 0;
}

int sparse_value_copy(ValueDescriptor* v) {
    if (!v->data) return 1;
    void* copy = malloc(v->count * 8);
    if (!copy) return 1;
    memcpy(copy, v->data, v->count * 8);
    v->data = copy;
    return 0;
}

int64_t sparse_value_size(const ValueDescriptor* v) {
    return (v->type & tw::EMPTY) ? 0 : 100;
}

int sparse_status_to_error(int status) { return status == 0 ? 0 : 30; }
