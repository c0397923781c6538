// The column names of an open statistics file, for getnamef.
#include "error_numbers.h"
#include "statfiles/rs_common.h"
#include "statfiles/statfiles.h"

using namespace statfiles;

int statfile_column_names(WorkspaceInfo* ws, ValueDescriptor* v) {
    fileHandleSlot* slot = nullptr;
    if (const int e = stats_slot(ws, v, &slot)) return e;
    void* names = nullptr;
    int32_t count = 0;
    rs_orvik_context_get_headers(slot->extension.stats_context, &names, &count);
    value_release(ws, v);
    return take_text_list(v, names, count, 1);
}
