// The IDE session record: creation and release, the engine options that the
// IDE pushes into its workspace, and the small path, quit and banner queries
// that it makes through the session.
#include "uidebug/ide_session.h"
#include "engine_locale.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine_global.h"
#include "enorvik.h"
#include "library.h"
#include "system_services.h"
#include "uidebug/ide_internal.h"
#include "workspace.h"

namespace {

// Replaces *copy by a heap copy of text: 0, or -4 (the old copy kept).
int replace_copy(char** copy, const char* text) {
    char* fresh = strdup(text ? text : "");
    if (!fresh) return -EINTR;
    std::free(*copy);
    *copy = fresh;
    return 0;
}

} // namespace

void ide_copy_text(char* buffer, const char* text, size_t n) {
    size_t len = text ? std::strlen(text) : 0;
    if (len >= n) len = n - 1;
    if (len) std::memcpy(buffer, text, len);
    buffer[len] = '\0';
}

WorkspaceInfo_struct* ide_workspace(const IdeSession_struct* session) {
    return session && session->workspace ? session->workspace->info : nullptr;
}

extern "C" {

IdeSession_struct* ide_session_create(WorkspaceHandle_struct* workspace,
                                      const IdeEngineOptions* options, int skip_check) {
    EngineLocaleScope locale;
    auto* s = static_cast<IdeSession_struct*>(std::calloc(1, sizeof(IdeSession_struct)));
    if (!s) return nullptr;
    s->workspace = workspace;
    ide_session_apply_options(s, options);
    if (!skip_check) {
        ProgramHandle_struct* check = ORVIK_CompileString(workspace, "", 0, 0);
        if (!check) {
            std::free(s);
            return nullptr;
        }
        ORVIK_FreeProgram(check);
    }
    return s;
}

void ide_session_free(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return;
    if (session->debugger_active) {
        ide_session_debug_release_stack(session);
        ide_session_debug_end(session);
    }
    ide_session_clear_all_breakpoints(session);
    std::free(session->run.line_bps);
    std::free(session->run.proc_bps);
    debug_call_sites_free(&session->run.calls);
    ide_session_free_library_snapshot(session);
    std::free(session);
}

int ide_session_apply_options(IdeSession_struct* session, const IdeEngineOptions* options) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws || !options) return -ESRCH;
    ws->user_lib = int32_t(options->user_lib);
    ws->orvik_lib = int32_t(options->orvik_lib);
    ws->autoload = options->autoload ? 2 : 0;
    if (options->autodelete) ws->autoload = 1;
    ws->translator = int32_t(options->translator);
    ws->transtrack = int32_t(options->transtrack);
    ws->line_numbers = int32_t(options->line_numbers);
    ws->compiler_trace = int32_t(options->compiler_trace & 0xFF);
    ws->declare_warn = options->declare_warn;
    return 0;
}

int ide_session_read_options(IdeSession_struct* session, IdeEngineOptions* options) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws || !options) return -ESRCH;
    options->user_lib = uint32_t(ws->user_lib);
    options->orvik_lib = uint32_t(ws->orvik_lib);
    options->translator = uint32_t(ws->translator);
    options->transtrack = uint32_t(ws->transtrack);
    options->line_numbers = uint32_t(ws->line_numbers);
    options->declare_warn = uint8_t(ws->declare_warn);
    options->autoload = ws->autoload == 1 || ws->autoload == 2 ? 1 : 0;
    options->autodelete = ws->autoload == 1 ? 1 : 0;
    return 0;
}

int ide_session_quit_requested(IdeSession_struct* session, int32_t* status) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!status) return -ENOENT;
    if (!ws->exit_requested) return 0;
    *status = ws->exit_code;
    return 1;
}

int ide_session_get_src_path(IdeSession_struct* session, char** copy) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!copy) return -ENOENT;
    return replace_copy(copy, ws->src_path_effective);
}

int ide_session_get_tmp_path(IdeSession_struct* session, char* buffer) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!buffer) return -ENOENT;
    ide_copy_text(buffer, ws->tmp_path, IDE_PATH_SIZE);
    return 0;
}

int ide_session_get_lib_paths(IdeSession_struct* session, char* buffer, char** extra) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!buffer) return -ENOENT;
    ide_copy_text(buffer, ws->lib_path, IDE_PATH_SIZE);
    const char* more = ws->extra_lib_path;
    if (extra && more && *more) return replace_copy(extra, more);
    return 0;
}

int ide_session_get_package_dir(IdeSession_struct* session, char** copy) {
    EngineLocaleScope locale;
    const WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!copy) return -ENOENT;
    return replace_copy(copy, ws->package_dir);
}

int ide_session_refresh_paths(IdeSession_struct* session) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (rebuild_source_path(ws) != 0 || rebuild_extra_library_path(ws) != 0) return -EINTR;
    return 0;
}

int ide_session_add_lib_path(IdeSession_struct* session, const char* directory) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!directory || !*directory) return -ENOENT;
    const size_t length = std::strlen(directory);
    const char* list = ws->extra_lib_path ? ws->extra_lib_path : "";
    for (const char* element = list; *element;) {
        const char* end = std::strchr(element, ';');
        const size_t size = end ? size_t(end - element) : std::strlen(element);
        if (size == length && std::memcmp(element, directory, length) == 0) return 0;
        if (!end) break;
        element = end + 1;
    }
    const size_t used = std::strlen(list);
    const bool separate = used > 0 && list[used - 1] != ';';
    char* extended = static_cast<char*>(std::malloc(used + separate + length + 1));
    if (!extended) return -EINTR;
    std::memcpy(extended, list, used);
    if (separate) extended[used] = ';';
    std::memcpy(extended + used + separate, directory, length + 1);
    std::free(ws->extra_lib_path);
    ws->extra_lib_path = extended;
    return rebuild_extra_library_path(ws) == 0 ? 1 : -EINTR;
}

int ide_session_library_stamp(IdeSession_struct* session, double* stamp) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!stamp) return -ENOENT;
    // A compilation sets the list and its stamp under the compile mutex.
    EngineLock compiling(compile_mutex());
    const pLibd* d = workspace_libraries(ws);
    if (!d) return -EINTR;
    *stamp = d->set_time;
    return 0;
}

int64_t ide_session_find_source_file(IdeSession_struct* session, char* name) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!name) return 0;
    return find_file_on_path(ws->src_path_effective, name);
}

int64_t ide_session_find_source_by_name(IdeSession_struct* session, char* name) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    if (!name) return 0;
    return find_file_in_source_path(ws, name);
}

int ide_session_write_banner(IdeSession_struct* session) {
    EngineLocaleScope locale;
    WorkspaceInfo_struct* ws = ide_workspace(session);
    if (!ws) return -ESRCH;
    write_session_banner(ws);
    return 0;
}

} // extern "C"
