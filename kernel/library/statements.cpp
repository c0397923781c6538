// The active library list of a workspace and the statements that set it:
// `library` (replace or show the list), `use` (a compiled program as the
// start of the program), and the default list a compilation starts from.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "compiled_file.h"
#include "compiler.h"
#include "console.h"
#include "datetime.h"
#include "errors.h"
#include "paths.h"
#include "library.h"
#include "workspace.h"

namespace {

constexpr const char* INDEX_EXTENSION = ".lco";

std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The library directory: `lib_path`, else the current directory.
std::string library_dir(const char* lib_dir) {
    if (lib_dir && lib_dir[0]) return with_slash(lib_dir);
    char cwd[KPATH_BUFFER];
    if (!getcwd(cwd, sizeof cwd)) return "./";
    return with_slash(cwd);
}

// The search path: the extra library path, then `lib_path` when set.
std::string search_path(const char* extra, const char* lib_dir) {
    std::string s = extra ? extra : "";
    if (lib_dir && lib_dir[0]) {
        if (!s.empty()) s += ";";
        s += lib_dir;
    }
    return s;
}

std::vector<std::string> path_elements(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string normalized(const std::string& path) {
    char full[KPATH_BUFFER];
    std::snprintf(full, sizeof full, "%s", path.c_str());
    if (normalize_path(full) != 0) return path;
    return full;
}

// ".lco" appended unless the name already has that extension (any case).
std::string with_index_extension(const std::string& name) {
    size_t dot = name.rfind('.');
    size_t slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
        strcasecmp(name.c_str() + dot, INDEX_EXTENSION) == 0)
        return name;
    return name + INDEX_EXTENSION;
}

// The initialisation source of a library: its path up to the last "." and
// "_init.src".
std::string init_file_of(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                           ? path.substr(0, dot)
                           : path;
    return stem + "_init.src";
}

bool file_exists(const std::string& path) {
    FILE* f = fopen_regular(path.c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool in_list(const pLibd* d, const std::string& path) {
    for (int32_t i = 0; i < d->active_count; ++i)
        if (path == d->active[i]) return true;
    return false;
}

// What building a list reports back.
struct BuildResult {
    std::vector<std::string> init_includes; // "#include path" lines
    int failure = 0;                        // a non-zero AddLibToList result that was posted
};

// Reads the next library name of the text (up to its end or ";"): false at
// the end. In the statement form a blank inside double quotes belongs to
// the name and one leading and one trailing quote are dropped.
bool next_name(const char** cursor, std::string* name, bool statement_form) {
    const char* p = *cursor;
    while (*p == ' ' || *p == '\t' || *p == ',') ++p;
    if (!*p || *p == ';') {
        *cursor = p;
        return false;
    }
    bool quoted = false;
    name->clear();
    while (*p && *p != ',' && *p != ';') {
        if (*p == '"' && statement_form) quoted = !quoted;
        if ((*p == ' ' || *p == '\t') && !(quoted && statement_form)) break;
        *name += *p++;
    }
    if (statement_form) {
        if (!name->empty() && name->front() == '"') name->erase(0, 1);
        if (!name->empty() && name->back() == '"') name->pop_back();
    }
    *cursor = p;
    return !name->empty() || *p;
}

// The steps shared by set_active_libraries and the library statement: the
// list becomes the user library, the named libraries and the standard
// library, as the switches say. report(name, code) is called for each name
// that could not be added; with want_init the initialisation files of the
// named libraries are collected.
template <typename Report>
void build_list(pLibd* d, const char* extra, const char* lib_dir, int user_switch,
                int standard_switch, const char** cursor, bool statement_form, bool want_init,
                Report report, BuildResult* out) {
    const std::string dir = library_dir(lib_dir);
    const std::string search = search_path(extra, lib_dir);
    const std::string user = normalized(dir + "user.lco");
    const std::string standard = normalized(dir + "orvik.lco");
    d->active_count = 0;
    bool user_added = user_switch && AddLibToList(d, user.c_str()) == 0;
    bool user_moved = false;
    std::string name;
    while (next_name(cursor, &name, statement_form)) {
        if (name.empty()) continue;
        std::string path = with_index_extension(name);
        if (!has_slash(path.c_str()) && !std::strchr(path.c_str(), ':')) {
            char found[KPATH_BUFFER];
            std::snprintf(found, sizeof found, "%s", path.c_str());
            if (find_file_in_path_list(search.c_str(), found)) path = found;
        }
        path = normalized(path);
        if (user_added && !user_moved && path == user) {
            // Naming the user library places it here instead of first.
            std::memmove(d->active[0], d->active[1],
                         size_t(d->active_count - 1) * LIBRARY_PATH_SIZE);
            --d->active_count;
            user_moved = true;
        } else if (in_list(d, path)) {
            continue;
        }
        int r = AddLibToList(d, path.c_str());
        if (r) report(name, r);
        if (want_init && (r == 0 || r == LIBRARY_NOT_FOUND)) {
            std::string init = init_file_of(path);
            if (file_exists(init)) out->init_includes.push_back("#include " + init);
        }
    }
    if (standard_switch && !in_list(d, standard)) {
        int r = AddLibToList(d, standard.c_str());
        if (r) report(std::string("orvik"), r);
    }
    hundredths_since_midnight(&d->set_time);
}

// Prints the library search path and the active list.
void show_libraries(const pLibd* d, const char* extra, const char* lib_dir) {
    std::vector<std::string> dirs = path_elements(search_path(extra, lib_dir));
    // Without any library directory configured the current one is in use.
    if (dirs.empty()) dirs.push_back(library_dir(lib_dir));
    for (size_t i = 0; i < dirs.size(); ++i) {
        std::string dir = dirs[i];
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string text = (i == 0 ? "Library path: " : "              ") + dir + "\n";
        print_message(text.c_str());
    }
    print_message("\n");
    if (d->active_count > 0) {
        for (int32_t i = 0; i < d->active_count; ++i) {
            std::string text =
                (i == 0 ? "Libraries:    " : "              ") + std::string(d->active[i]) + "\n";
            print_message(text.c_str());
        }
        print_message("\n");
    }
}

const char* source_path_of(const WorkspaceInfo_struct* ws) {
    return ws->src_path_effective ? ws->src_path_effective : ws->src_path;
}

int reload(cpd* cp, WorkspaceInfo_struct* ws, pLibd* d, uint32_t file_id, uint32_t line) {
    return library_index_load(cp, ws->make, source_path_of(ws), ws->declare_warn, d, file_id, line);
}

// A new active list is built apart and then installed with its index under
// the descriptor's lock held for writing, so that a copy taken on another
// thread sees either the old list with its index or the new one with its own.
struct StagedList {
    pLibd list{};
    ~StagedList() { std::free(list.active); }
    int install(cpd* cp, int record_times, const char* source_path, int warn, pLibd* d,
                uint32_t file_id, uint32_t line) {
        rwlock_write_lock(&d->lock);
        std::free(d->active);
        d->active = list.active;
        d->active_count = list.active_count;
        d->active_capacity = list.active_capacity;
        d->set_time = list.set_time;
        list.active = nullptr;
        const int result =
            library_index_reload(cp, record_times, source_path, warn, d, file_id, line);
        rwlock_unlock(&d->lock);
        return result;
    }
    int install(cpd* cp, WorkspaceInfo_struct* ws, pLibd* d, uint32_t file_id, uint32_t line) {
        return install(cp, ws->make, source_path_of(ws), ws->declare_warn, d, file_id, line);
    }
};

} // namespace

bool only_source_markers(const cpd* cp, const char* pos) {
    const char* p = cp->base;
    while (p && p + 4 <= pos) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        if (w == T_SRCLINE || w == T_LINE) {
            p += 8;
        } else if (w == T_FILE) {
            p += 12;
        } else if (w == T_SRCFILE) {
            uint32_t n = 0;
            if (p + 8 <= pos) std::memcpy(&n, p + 4, 4);
            p += 16 + n;
        } else {
            return false;
        }
    }
    return true;
}

int set_active_libraries(const char* extra_lib_path, const char* lib_dir, int user_switch,
                         int standard_switch, int record_times, const char* source_path,
                         int declare_warn, pLibd* libd, char** cursor) {
    if (!libd) return ERR_NO_MEMORY;
    try {
        const char* p = cursor && *cursor ? *cursor : "";
        BuildResult out;
        StagedList staged;
        build_list(
            &staged.list, extra_lib_path, lib_dir, user_switch, standard_switch, &p, false, false,
            [](const std::string&, int) {}, &out);
        if (cursor && *cursor) *cursor = const_cast<char*>(p);
        return staged.install(nullptr, record_times, source_path, declare_warn, libd, 0, 0);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int load_active_libraries(WorkspaceInfo_struct* ws, pLibd* libd, char** cursor) {
    if (!ws) return 0;
    return set_active_libraries(ws->extra_lib_path_effective, ws->lib_path, ws->user_lib,
                                ws->orvik_lib, ws->make, source_path_of(ws), ws->declare_warn, libd,
                                cursor);
}

int compile_library_statement(void* context, cpd* cp, WorkspaceInfo_struct* ws, char** cursor,
                              char** pos, int report_missing, uint32_t file_id, uint32_t line) {
    // The default list of a read-only compilation is set all the same: only
    // the statement may not change the list.
    if (pos && cp->no_new_globals) {
        compiler_post_error(cp, ERR_LIBRARY_READONLY, nullptr, file_id, line);
        cp->stop_compile = 2;
        return -1;
    }
    pLibd* d = workspace_libraries(ws);
    if (!d) {
        compiler_post_error(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        cp->stop_compile = 1;
        return -1;
    }
    try {
        const char* extra = ws->extra_lib_path_effective;
        const char* p = cursor && *cursor ? *cursor : "";
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p || *p == ';') {
            if (d->active_count == 0) {
                const char* names = ws->user_lib ? "user" : "";
                BuildResult out;
                StagedList staged;
                build_list(
                    &staged.list, extra, ws->lib_path, ws->user_lib, ws->orvik_lib, &names, true,
                    false, [](const std::string&, int) {}, &out);
                if (staged.install(cp, ws, d, file_id, line)) ++cp->errors;
            }
            show_libraries(d, extra, ws->lib_path);
            return pos ? 1 : 0;
        }
        BuildResult out;
        // Only a statement compiled into a program includes initialisation files;
        // the default list a compilation starts from has none.
        const bool want_init = pos && !cp->skip;
        StagedList staged;
        build_list(
            &staged.list, extra, ws->lib_path, ws->user_lib, ws->orvik_lib, &p, true, want_init,
            [&](const std::string& name, int code) {
                if (code != LIBRARY_NOT_FOUND || report_missing)
                    compiler_post_error(cp, code, name.c_str(), file_id, line);
            },
            &out);
        if (cursor) *cursor = const_cast<char*>(p);
        int result = staged.install(cp, ws, d, file_id, line);
        // The compile driver checks the used-files list itself after setting
        // its default list.
        if (result == 0 && pos) used_files_list_check(cp);
        for (const std::string& include : out.init_includes) {
            result = compile_include_line(context, cp, include.c_str(), file_id, line, pos);
            if (result > 0) break;
        }
        if (!pos) return result;
        if (result > 0) {
            if (cp->stmt_errors == 0) ++cp->errors;
            return 0;
        }
        return 1;
    } catch (const std::bad_alloc&) {
        compiler_post_error(cp, ERR_NO_MEMORY, nullptr, file_id, line);
        cp->stop_compile = 1;
        return -1;
    }
}

int compile_load_libraries(cpd* cp) {
    WorkspaceInfo_struct* ws = cp->ws;
    // A workspace that never had libraries and asks for none gets no
    // descriptor.
    if (!ws || (!ws->libraries && !ws->user_lib && !ws->orvik_lib)) return 0;
    pLibd* d = workspace_libraries(ws);
    if (!d) return 1;
    if (d->active_count > 0) return reload(cp, ws, d, 0, 0) ? 1 : 0;
    const char* name = ws->user_lib ? "user" : ws->orvik_lib ? "orvik" : nullptr;
    if (!name) {
        library_index_clear(d);
        return 0;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%s", name);
    char* cursor = text;
    return compile_library_statement(nullptr, cp, ws, &cursor, nullptr, 0, 0, 0) ? 1 : 0;
}

int compile_use_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    if (!only_source_markers(cp, *pos)) {
        compiler_post_error(cp, ERR_USE_NOT_FIRST, nullptr, file_id, line);
        cp->stop_compile = 2;
        return 0;
    }
    char name[KPATH_BUFFER];
    *cursor = skip_blanks(*cursor);
    if (!**cursor) {
        compiler_post_error(cp, ERR_SYNTAX, nullptr, file_id, line);
        cp->stop_compile = 2;
        return 0;
    }
    if (!read_file_name_token(cp, cursor, name, file_id, line)) {
        cp->stop_compile = 2;
        return 0;
    }
    size_t n = std::strlen(name);
    if (n < 4 || strcasecmp(name + n - 4, ".ocg") != 0)
        std::snprintf(name + n, sizeof name - n, ".ocg");
    const char* list = cp->ws ? source_path_of(cp->ws) : nullptr;
    if (!find_file_on_path(list, name)) {
        compiler_post_error(cp, ERR_FILE_NOT_FOUND, name, file_id, line);
        cp->stop_compile = 2;
        return 0;
    }
    // A program that a run statement compiles shares the workspace with the
    // code that waits for it, which the load must leave what it reads.
    char moved[COMPILED_MOVED_NAME];
    if (int e = compiled_load_refused(cp->ws, name, moved)) {
        compiler_post_error(cp, e, moved, file_id, line);
        cp->stop_compile = 2;
        return 0;
    }
    // The file's workspace and code become the start of this program; the
    // loader has posted its error when it fails.
    if (load_compiled_file(cp, nullptr, name, file_id, line)) {
        ++cp->errors;
        cp->stop_compile = 2;
        return 0;
    }
    // Compilation goes on over the loaded program's last word (its stop).
    if (cp->program_size >= 4) *pos = cp->base + cp->program_size - 4;
    return 1;
}
