// Least form of value release until the value operations land.
#include <cstdlib>

#include "df_metadata.h"
#include "sparse_value.h"
#include "strucsup.h"
#include "value.h"

void value_free_data(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata) {
    if (!value_owns_data(v)) {
        if (with_metadata) v->type &= ~tw::DATAFRAME;
        return;
    }
    free(v->data);
    v->data = nullptr;
    if (with_metadata) value_drop_metadata(ws, v);
    v->type |= tw::NOT_OWNED;
}

void value_release(WorkspaceInfo_struct* ws, ValueDescriptor* v) { value_free_data(ws, v, 1); }

void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata) {
    switch (type_code(v)) {
    case SPARSEMAT:
        if (value_owns_data(v)) {
            sparse_value_free(v);
            v->type |= tw::NOT_OWNED;
        }
        return;
    case GSTRUCT:
        if (value_owns_data(v)) {
            struct_value_free(ws, v);
            v->type |= tw::NOT_OWNED;
        }
        return;
    default:
        value_free_data(ws, v, with_metadata);
    }
}

void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v) {
    value_release_typed(ws, v, 1);
}
