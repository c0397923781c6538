// The session's private copy of the workspace's library state: the active
// library index files, the library files they list and the symbols those
// files declare. A browser reads the copy through counted pointer lists and a
// lookup by name, holding no lock of the workspace; the copy is rebuilt on
// request when the workspace's library list has changed since.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine_global.h"
#include "engine_locale.h"
#include "enorvik.h"
#include "library.h"
#include "rwlock.h"
#include "uidebug/ide_internal.h"

namespace {

// Library indexes are dropped whenever a program of the workspace is freed
// and read again by the next compilation; a copy that finds them dropped
// reads them again itself rather than taking an empty index for the truth.
constexpr int RELOAD_ATTEMPTS = 3;

bool index_dropped(const pLibd* d) {
    return d->active_count > 0 && !d->files && !d->symbols && !d->defs;
}

// Copies the library state into the session's fresh arrays; false when they
// cannot be allocated (the snapshot is then left empty).
bool copy_library_state(IdeSession_struct* s, const pLibd* d) {
    const int32_t libraries = d->active_count;
    const int32_t files = d->file_count;
    const int32_t symbols = d->symbol_count + d->def_count;
    auto* paths = static_cast<char(*)[IDE_PATH_SIZE]>(
        std::calloc(size_t(libraries > 0 ? libraries : 1), IDE_PATH_SIZE));
    auto* file_entries = static_cast<SnapshotLibraryFile*>(
        std::calloc(size_t(files > 0 ? files : 1), sizeof(SnapshotLibraryFile)));
    auto* symbol_entries = static_cast<SnapshotSymbol*>(
        std::calloc(size_t(symbols > 0 ? symbols : 1), sizeof(SnapshotSymbol)));
    if (!paths || !file_entries || !symbol_entries) {
        std::free(paths);
        std::free(file_entries);
        std::free(symbol_entries);
        return false;
    }
    for (int32_t i = 0; i < libraries; ++i) ide_copy_text(paths[i], d->active[i], IDE_PATH_SIZE);
    for (int32_t i = 0; i < files; ++i) {
        ide_copy_text(file_entries[i].path, d->files[i].path, IDE_PATH_SIZE);
        file_entries[i].library = uint32_t(d->files[i].library);
    }
    int32_t n = 0;
    const auto add = [&](const LibraryIndexEntry& e, bool second_index) {
        SnapshotSymbol& out = symbol_entries[n++];
        const char* name = second_index && e.kind == 5 ? e.type_name : e.name;
        ide_copy_text(out.name, name, sizeof out.name);
        out.count = uint32_t(e.line);
        out.file = uint32_t(e.file);
        out.kind = uint32_t(uint8_t(e.kind));
    };
    for (int32_t i = 0; i < d->symbol_count; ++i) add(d->symbols[i], false);
    for (int32_t i = 0; i < d->def_count; ++i) add(d->defs[i], true);
    s->libraries = paths;
    s->library_count = libraries;
    s->library_files = file_entries;
    s->library_file_count = files;
    s->symbols = symbol_entries;
    s->symbol_count = symbols;
    return true;
}

// The copy under the compile mutex (no compilation rewrites the list or the
// index meanwhile) and the index's read lock (no release drops it).
bool snapshot_libraries(IdeSession_struct* s, WorkspaceInfo_struct* ws, pLibd* d) {
    EngineLock compiling(compile_mutex());
    for (int attempt = 0;; ++attempt) {
        rwlock_read_lock(&d->lock);
        if (!index_dropped(d) || attempt == RELOAD_ATTEMPTS) break;
        rwlock_unlock(&d->lock);
        const char* source_path = ws->src_path_effective ? ws->src_path_effective : ws->src_path;
        library_index_load(nullptr, ws->make, source_path, 0, d, 0, 0);
    }
    const bool ok = copy_library_state(s, d);
    rwlock_unlock(&d->lock);
    return ok;
}

// Position of the entry whose path equals name (no case), or -1.
template <class Path> int find_path(const Path* entries, int32_t n, const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < n; ++i)
        if (strcasecmp(entries[i], name) == 0) return i;
    return -1;
}

int fill_list(SymbolPointerList* list, int32_t count, void** items) {
    list->count = count;
    list->items = items;
    return 0;
}

// The pointers to the entries that belong to one owner, in array order.
template <class Entry, class Owner>
int list_entries(Entry* entries, int32_t n, Owner owner_of, uint32_t owner,
                 SymbolPointerList* list) {
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        if (owner_of(entries[i]) == owner) ++count;
    if (count == 0) return fill_list(list, 0, nullptr);
    auto** items = static_cast<void**>(std::malloc(size_t(count) * sizeof(void*)));
    if (!items) return -EINTR;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (owner_of(entries[i]) == owner) items[k++] = &entries[i];
    return fill_list(list, count, items);
}

} // namespace

extern "C" {

int ide_session_refresh_libraries(IdeSession_struct* session, int32_t skip_compile, int32_t force) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    // Compilations make the workspace's library record and set its stamp
    // as they set the list, all under the compile mutex.
    pLibd* d;
    double stamp;
    {
        EngineLock compiling(compile_mutex());
        d = workspace_libraries(ws);
        stamp = d ? d->set_time : 0.0;
    }
    if (!d) return -EINTR;
    if (!force && stamp == session->library_stamp) return 1;
    session->library_stamp = stamp;
    ProgramHandle_struct* check = nullptr;
    if (!skip_compile) {
        check = ORVIK_CompileEmpty(session->workspace, 0);
        if (!check) return -EINTR;
    }
    ide_session_free_library_snapshot(session);
    const bool ok = snapshot_libraries(session, ws, d);
    if (check) {
        // Releasing the program drops the library index, which a compilation
        // reads: not while one runs.
        EngineLock compiling(compile_mutex());
        ORVIK_FreeProgram(check);
    }
    return ok ? 0 : -EINTR;
}

int ide_session_list_libraries(IdeSession_struct* session, SymbolPointerList* list) {
    EngineLocaleScope locale;
    if (!session || !list) return -ESRCH;
    const int32_t n = session->library_count;
    if (n == 0) return fill_list(list, 0, nullptr);
    auto** items = static_cast<void**>(std::malloc(size_t(n) * sizeof(void*)));
    if (!items) return -EINTR;
    for (int32_t i = 0; i < n; ++i) items[i] = session->libraries[i];
    return fill_list(list, n, items);
}

int ide_session_list_library_files(IdeSession_struct* session, const char* library,
                                   SymbolPointerList* list) {
    EngineLocaleScope locale;
    if (!session || !list) return -ESRCH;
    const int number = find_path(session->libraries, session->library_count, library);
    if (number < 0) return -EIO;
    return list_entries(
        session->library_files, session->library_file_count,
        [](const SnapshotLibraryFile& f) { return f.library; }, uint32_t(number), list);
}

int ide_session_list_file_symbols(IdeSession_struct* session, const char* file,
                                  SymbolPointerList* list) {
    EngineLocaleScope locale;
    if (!session || !list) return -ESRCH;
    int number = -1;
    for (int32_t i = 0; file && i < session->library_file_count; ++i)
        if (strcasecmp(session->library_files[i].path, file) == 0) {
            number = i;
            break;
        }
    if (number < 0) return -EIO;
    return list_entries(
        session->symbols, session->symbol_count, [](const SnapshotSymbol& e) { return e.file; },
        uint32_t(number), list);
}

int ide_session_free_list(SymbolPointerList* list) {
    EngineLocaleScope locale;
    if (!list) return -ENOENT;
    std::free(list->items);
    list->items = nullptr;
    list->count = 0;
    return 0;
}

int ide_session_find_library_symbol(IdeSession_struct* session, const char* name, char* library,
                                    char* file, uint32_t* count) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    for (int32_t i = 0; name && i < session->symbol_count; ++i) {
        const SnapshotSymbol& e = session->symbols[i];
        if (strcasecmp(e.name, name) != 0) continue;
        if (count) *count = e.count;
        const bool known_file = e.file < uint32_t(session->library_file_count);
        const SnapshotLibraryFile* f = known_file ? &session->library_files[e.file] : nullptr;
        if (file) ide_copy_text(file, f ? f->path : "", IDE_PATH_SIZE);
        if (library) {
            const bool known = f && f->library < uint32_t(session->library_count);
            ide_copy_text(library, known ? session->libraries[f->library] : "", IDE_PATH_SIZE);
        }
        return 0;
    }
    return -EIO;
}

void ide_session_free_library_snapshot(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return;
    std::free(session->libraries);
    std::free(session->library_files);
    std::free(session->symbols);
    session->libraries = nullptr;
    session->library_files = nullptr;
    session->symbols = nullptr;
    session->library_count = session->library_file_count = session->symbol_count = 0;
}

} // extern "C"
