// Least form of the dataframe metadata services: no workspace holds column
// metadata until the metadata tables land, so a dataframe only loses its flag.
#include "df_metadata.h"

void value_drop_metadata(WorkspaceInfo*, ValueDescriptor* v) { v->type &= ~tw::DATAFRAME; }
void value_release_metadata(WorkspaceInfo*, ValueDescriptor* v) { v->type &= ~tw::DATAFRAME; }
void metadata_tables_clear(WorkspaceInfo*) {}
void metainfo_retain(WorkspaceInfo*, uint32_t) {}
void metainfo_release(WorkspaceInfo*, uint32_t) {}

const char* dataframe_element_text(WorkspaceInfo*, const ValueDescriptor*, int64_t, int64_t,
                                   char*, size_t) {
    return nullptr;
}
