// Each area's init and free calls for a workspace, in one place. A new area
// adds its calls here.
#include "runtime/enorvik_areas.h"

#include <cstdio>

#include "dbq.h"
#include "df_metadata.h"
#include "error_numbers.h"
#include "files.h"
#include "globals.h"
#include "library.h"
#include "print.h"
#include "reset_services.h"
#include "source_files.h"
#include "strucsup.h"
#include "workspace.h"

int workspace_areas_init(WorkspaceInfo_struct* ws) {
    // The global table (sized by `maxglobals`) also makes the cleanup-handler set.
    if (global_symbol_table_init(ws) != 0 || struct_defs_create(ws) != 0 ||
        !(ws->source_files = source_file_list_new()) || metadata_tables_create(ws) != 0) {
        workspace_areas_free(ws);
        return ERR_NO_MEMORY;
    }
    file_handle_table_init(ws);
    intrinsic_plotclearlayout(ws, 0);
    plot_canvas_size_reset(ws);
    return 0;
}

void workspace_areas_free(WorkspaceInfo_struct* ws) {
    // First as the `new` statement clears a workspace: open files, database
    // and metadata state, cleanup handlers, global values, structure
    // definitions, source files. Only a workspace whose tables were made.
    if (ws->globals && ws->structs && ws->source_files && ws->metadata) workspace_new(ws);
    file_handle_table_close_all(ws, nullptr);
    // The database library forgets the workspace's owner key with its
    // connections and queries.
    _dbFreeDBQ(ws->dbOwnerId);
    metadata_tables_free(ws);
    struct_defs_destroy(ws);
    source_file_list_free(ws->source_files);
    ws->source_files = nullptr;
    global_symbol_table_free(ws);
    workspace_libraries_free(ws);
}

void workspace_printer_finish(WorkspaceInfo_struct* ws) {
    printer_finish(ws);
}
