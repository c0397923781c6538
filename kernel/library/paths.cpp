// Searches of files along ';'-separated directory lists: the source path,
// the library paths and explicit lists.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dynarray.h"
#include "kutil.h"
#include "library.h"
#include "workspace.h"

namespace {

constexpr size_t NAME_LIMIT = 1023;
constexpr size_t ELEMENT_LIMIT = 1020;

// The modification time of a regular file, 0 for anything else.
int64_t regular_file_time(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    // A file stamped at the epoch still exists: it must not read as "absent".
    return st.st_mtime > 0 ? int64_t(st.st_mtime) : 1;
}

// Looks for the name as given (when try_as_given) and then by base name in
// each element; the found path replaces name, normalised.
int64_t search(const char* list, char* name, bool try_as_given) {
    char work[KPATH_BUFFER];
    std::snprintf(work, sizeof work, "%.*s", int(NAME_LIMIT), name);
    if (!work[0]) return 0;
    int64_t t = try_as_given ? regular_file_time(work) : 0;
    const std::string base = path_base_name(work);
    const char* rest = list;
    while (!t && rest) {
        std::snprintf(work, sizeof work, "%s", base.c_str());
        rest = path_list_next(work, rest);
        if (rest) t = regular_file_time(work);
    }
    if (!t) return 0;
    if (normalize_path(work) != 0) return 0;
    g_strlcpy(name, work, NAME_LIMIT + 1);
    return t;
}

} // namespace

bool has_slash(const char* text) {
    return text && std::strchr(text, '/') != nullptr;
}

const char* path_base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char* path_list_next(char* path, const char* list) {
    if (!list) return nullptr;
    while (*list == ';') ++list;
    if (!*list) {
        path[0] = 0;
        return nullptr;
    }
    std::string base = path_base_name(path);
    size_t n = 0;
    char element[ELEMENT_LIMIT + 2];
    while (list[n] && list[n] != ';') ++n;
    size_t keep = n < ELEMENT_LIMIT ? n : ELEMENT_LIMIT;
    std::memcpy(element, list, keep);
    element[keep] = 0;
    if (keep && element[keep - 1] != '/') {
        element[keep] = '/';
        element[keep + 1] = 0;
    }
    std::snprintf(path, KPATH_BUFFER, "%s%s", element, base.c_str());
    list += n;
    while (*list == ';') ++list;
    return list;
}

int64_t find_file_on_path(const char* list, char* name) {
    return search(list, name, true);
}

int64_t find_file_in_path_list(const char* list, char* name) {
    if (!list) return 0;
    return search(list, name, false);
}

int64_t find_file_in_source_path(WorkspaceInfo_struct* ws, char* name) {
    if (!ws) return 0;
    const char* list = ws->src_path_effective ? ws->src_path_effective : ws->src_path;
    return find_file_in_path_list(list, name);
}
