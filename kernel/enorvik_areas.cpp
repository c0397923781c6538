// Each area adds its init call to workspace_areas_init and its free call to
// workspace_areas_free as it lands; today only the workspace's address set
// (the set of the concurrent-containers library that the workspace keeps for
// its cleanup handlers) is made here.
#include "enorvik_areas.h"

#include <cstdio>

#include "conc.h"
#include "workspace.h"

int workspace_areas_init(WorkspaceInfo_struct* ws) {
    ws->cleanup_handlers = tbbAddressHashCreate();
    if (!ws->cleanup_handlers) return 30;
    return 0;
}

void workspace_areas_free(WorkspaceInfo_struct* ws) {
    tbbAddressHashFree(ws->cleanup_handlers);
    ws->cleanup_handlers = nullptr;
}

void workspace_printer_finish(WorkspaceInfo_struct* ws) {
    if (ws->printer_pending && ws->spool_file) fputs("\n\f", ws->spool_file);
    ws->printer_pending = 0;
}
