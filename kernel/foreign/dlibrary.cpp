// `dlibrary`: lists, replaces, extends or empties the process-wide list of
// libraries that `dllcall` searches, under the dynamic-library mutex for the
// whole statement.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "enorvik.h"
#include "engine_global.h"
#include "error_numbers.h"
#include "executer.h"
#include "foreign/dynamic_libraries.h"
#include "foreign/foreign.h"
#include "foreign/foreign_errors.h"
#include "paths.h"
#include "workspace.h"

namespace {
constexpr int INTERNAL_BAD_DLIBRARY_MODE = 190;
constexpr size_t LIBRARY_PATH_MAX = 1023;

void list_libraries(WorkspaceInfo* ws, ExecContext* ctx) {
    if (ws->dlib_path[0])
        outf(ws, ctx, "Dynamic library path: %s\n\n", ws->dlib_path);
    else
        outf(ws, ctx, "Dynamic library path: .%s\n\n", "/");
    outf(ws, ctx, "Libraries:");
    const int32_t n = dll_list_count();
    for (int32_t i = 0; i < n; ++i)
        outf(ws, ctx, i == 0 ? "   %s\n" : "             %s\n", dll_list_entry(i)->path);
    if (default_dll_handle())
        outf(ws, ctx, n ? "             %s\n" : "   %s\n", default_dll_path());
    else if (n == 0)
        outf(ws, ctx, "   (none)\n");
    outf(ws, ctx, "\n");
}

// Closes every listed library and empties the list and the call-site cache:
// 0, or 1 when a close failed (each failure reported, the others closed).
int close_listed(ExecContext* ctx) {
    int failed = 0;
    const int32_t n = dll_list_count();
    for (int32_t i = 0; i < n; ++i) {
        const dlibraryEntry* e = dll_list_entry(i);
        if (dlclose(e->handle) != 0) {
            const char* why = dlerror();
            print_error_message((std::string(why ? why : "") + "\n").c_str());
            foreign_error(ctx, ERR_DLL_CLOSE, e->path);
            failed = 1;
        }
    }
    dll_list_reset();
    dll_cache_clear();
    return failed;
}

// The library path of a name: unchanged when it holds a '/', else
// "<dlib_path>lib<name>" with ".so" when the name has no '.'. False when the
// joined path is too long for an entry (never cut: a cut path could name
// another library).
bool library_path(const WorkspaceInfo* ws, const std::string& name, std::string* path) {
    if (name.find('/') != std::string::npos) {
        *path = name;
    } else {
        *path = ws->dlib_path[0] ? ws->dlib_path : "./";
        *path += "lib" + name;
        if (name.find('.') == std::string::npos) *path += ".so";
    }
    return path->size() <= LIBRARY_PATH_MAX;
}

bool already_listed(const char* path) {
    const int32_t n = dll_list_count();
    for (int32_t i = 0; i < n; ++i)
        if (std::strcmp(dll_list_entry(i)->path, path) == 0) return true;
    return false;
}

// Opens one named library and appends it: 0, 1 after a reported failure to
// open, or 30 when the list cannot grow.
int open_library(WorkspaceInfo* ws, ExecContext* ctx, const std::string& name) {
    std::string joined;
    if (!library_path(ws, name, &joined)) {
        foreign_error(ctx, ERR_DLL_OPEN, joined.c_str());
        return 1;
    }
    char path[KPATH_BUFFER];
    std::snprintf(path, sizeof path, "%s", joined.c_str());
    normalize_path(path);
    if (std::strlen(path) > LIBRARY_PATH_MAX) {
        foreign_error(ctx, ERR_DLL_OPEN, path);
        return 1;
    }
    if (already_listed(path)) return 0;
    void* handle = dlopen(path, RTLD_LAZY);
    if (!handle) {
        const char* why = dlerror();
        print_error_message((std::string(why ? why : "") + "\n").c_str());
        foreign_error(ctx, ERR_DLL_OPEN, path);
        return 1;
    }
    if (dll_list_add(handle, path) != 0) {
        dlclose(handle);
        foreign_error(ctx, ERR_NO_MEMORY, nullptr);
        return ERR_NO_MEMORY;
    }
    return 0;
}
} // namespace

int op_dlibrary(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor*, int top,
                const char** cursor) {
    const char* pc = *cursor;
    const uint32_t count = code_read_u32(pc);
    const uint32_t mode = code_read_u32(pc);
    if (mode > DLIBRARY_CLOSE) return internal_executer_error(ws, INTERNAL_BAD_DLIBRARY_MODE);
    int failed = 0;
    {
        EngineLock lock(dll_mutex());
        if (mode == DLIBRARY_LIST) list_libraries(ws, ctx);
        const bool keep_open = process_settings().no_dlclose != 0;
        if ((mode == DLIBRARY_REPLACE || mode == DLIBRARY_CLOSE) && !keep_open)
            failed |= close_listed(ctx);
        bool out_of_memory = false;
        const int32_t listed = dll_list_count();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t length = code_read_u32(pc);
            std::string name(pc, length);
            pc += (length + 3) / 4 * 4;
            if (out_of_memory || mode == DLIBRARY_CLOSE || mode == DLIBRARY_LIST) continue;
            const int r = open_library(ws, ctx, name);
            if (r) failed = 1;
            if (r == ERR_NO_MEMORY) out_of_memory = true;
        }
        // A library added in front of a name's old home may change what the
        // name resolves to: the sites resolve again.
        if (dll_list_count() != listed) dll_cache_clear();
    }
    *cursor = pc;
    return failed ? ERROR_ALREADY_POSTED : top;
}
