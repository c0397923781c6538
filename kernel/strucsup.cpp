// Least form of structure release until structure values land.
#include "strucsup.h"

#include <cstdlib>

int struct_value_free(WorkspaceInfo*, ValueDescriptor* v) {
    if (!v->data) return 1;
    free(v->data);
    v->data = nullptr;
    return 0;
}

int struct_value_free_tracked(WorkspaceInfo*, tbbAddressHash*, tbbAddressHash* table,
                              ValueDescriptor* v) {
    if (!v->data) return 1;
    if (table && *table && !tbbAddressHashInsert(*table, v->data)) return 0;
    free(v->data);
    v->data = nullptr;
    return 0;
}
