// Least forms of the services named in reset_services.h: the areas that own
// files, plots, the database layer, structure definitions and the source-file
// list replace them with the real ones.
#include "reset_services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void close_all_files(WorkspaceInfo*, ExecContext*) {}

int intrinsic_plotclearlayout(WorkspaceInfo*, int top) {
    return top;
}

void plot_canvas_size_reset(WorkspaceInfo*) {}

extern "C" int _dbClearAll(void*, int) {
    return 0;
}

void struct_defs_free(WorkspaceInfo*) {}

SourceFileList* source_file_list_new() {
    return nullptr;
}

void source_file_list_free(SourceFileList*) {}

int make_temp_file_name(char* buffer, const char* dir, const char* prefix) {
    char path[1024];
    const char* base = (dir && dir[0]) ? dir : ".";
    const char* sep = base[strlen(base) - 1] == '/' ? "" : "/";
    int n = snprintf(path, sizeof path, "%s%s%sXXXXXX", base, sep, prefix ? prefix : "");
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return 1;
    int fd = mkstemp(path);
    if (fd < 0) return 1;
    close(fd);
    memcpy(buffer, path, strlen(path) + 1);
    return 0;
}
