// Column names inside index brackets: the operator after a text index
// replaces the text by the 1-based number of the column that it names in the
// dataframe being indexed, so that the ordinary index code sees a number.
#include "dataframe/dataframe_handlers.h"
#include "dataframe/df_internal.h"
#include "error_numbers.h"
#include "errors.h"
#include "indexing/index_internal.h"

namespace {

// The value being indexed: the nearest reference slot below `from`. 0 and
// *out; 472 when there is none, 117 when it refers to no value.
int find_indexed_operand(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int from,
                         const ValueDescriptor** out) {
    for (int k = from - 1; k > int(fb->floor); --k) {
        if (!(stack[k].type & tw::REFERENCE)) continue;
        const ValueDescriptor* v = ixi::locate_variable(ws, stack, fb, &stack[k]);
        if (!v) return ERR_INVALID_ARGUMENT;
        *out = v;
        return 0;
    }
    return ERR_INVALID_NAME;
}

// The 1-based column of df named by text: the index, or minus the error
// after its message.
int64_t column_number_of(WorkspaceInfo* ws, const ValueDescriptor* df, const char* text,
                         bool messages) {
    if (!value_has_metadata(df)) {
        if (messages)
            intrinsic_errorf(ws,
                             "indexing error: attempting to access column '%s' - symbol isn't a "
                             "dataframe.",
                             text);
        return -ERR_INVALID_ARGUMENT;
    }
    const int64_t i =
        int64_t(tbbStrToUIntIntMapHashValue(ws->metadata->names, text, value_metainfo_key(df))) + 1;
    if (i < 1) {
        if (messages) intrinsic_errorf(ws, "indexing error: column '%s' not found.", text);
        return -ERR_INVALID_NAME;
    }
    return i;
}

} // namespace

int column_name_to_index(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb, int,
                         ValueDescriptor* slot) {
    if (slot->type & tw::TARGET) return -ERR_BAD_EXPRESSION;
    const char* text = df::string_at(slot, 0);
    if (!text) return -ERR_TYPE_MISMATCH;
    const ValueDescriptor* df = nullptr;
    if (int rc = find_indexed_operand(ws, stack, fb, int(slot - stack), &df)) return rc;
    const int64_t i = column_number_of(ws, df, text, true);
    if (i < 0) return int(-i);
    value_release(ws, slot);
    value_set_scalar(slot, double(i));
    return 0;
}

int column_names_to_indices(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                            int top, ValueDescriptor* slot) {
    const uint32_t t = type_code(slot);
    if (t == STRING || (t == STRARRAY && slot->rows * slot->cols == 1))
        return column_name_to_index(ws, stack, fb, top, slot);
    if (t != STRARRAY) return ERR_TYPE_MISMATCH;
    if (slot->rows != 1 && slot->cols != 1) return ERR_NOT_VECTOR;
    const ValueDescriptor* df = nullptr;
    if (int rc = find_indexed_operand(ws, stack, fb, int(slot - stack), &df)) return rc;
    if (!value_has_metadata(df)) return ERR_INVALID_ARGUMENT;
    const int64_t n = slot->rows * slot->cols;
    double* out = static_cast<double*>(malloc(size_t(n) * sizeof(double)));
    if (!out) return ERR_NO_MEMORY;
    for (int64_t e = 0; e < n; ++e) {
        const char* text = df::string_at(slot, e);
        const int64_t i = text ? column_number_of(ws, df, text, false) : -ERR_TYPE_MISMATCH;
        if (i < 0) {
            free(out);
            return int(-i);
        }
        out[e] = double(i);
    }
    value_release(ws, slot);
    value_set_matrix(slot, out, n, 1);
    return 0;
}

int op_column_name(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, int) {
    if (top <= int(ctx->bounds->floor))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int rc = column_name_to_index(ws, stack, ctx->bounds, top, &stack[top]);
    if (rc) return raise_error(ws, stack, hash, top, rc < 0 ? -rc : rc);
    return top;
}
