// Searches of files along ';'-separated directory lists (the source path,
// the library paths and explicit lists), and the rebuilding of a workspace's
// effective lists with their wildcard elements expanded.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <regex>
#include <string>

#include "dynarray.h"
#include "errors.h"
#include "paths.h"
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

namespace {

std::string element_regex(const std::string& element) {
    std::string re;
    for (char c : element) {
        if (c == '*') {
            re += "[^/]*";
        } else if (c == '\\' || c == '/') {
            if (re.empty() || re.back() != '/') re += '/';
        } else {
            re += c;
        }
    }
    return re;
}

// True when a failed call on an entry that a directory listing gave means
// that the entry is gone (removed, or replaced by a file, since the listing).
bool vanished(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// Adds to out every directory under dir (recursively) whose whole path
// matches re and begins with prefix. 0, 2 (a path too long), 3 (a directory
// that could not be read or examined). An entry that vanishes between the
// listing and its examination (a package removed or replaced meanwhile) is
// passed over: it is no failure of the walk.
int walk(const std::string& dir, const std::string& prefix, const std::regex& re, std::string* out,
         bool listed = false) {
    if (dir.size() > 4094) return 2;
    std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    DIR* d = opendir(base.c_str());
    if (!d) {
        if (listed && vanished(errno)) return 0;
        std::fprintf(stderr, "can't open %s: %s\n", base.c_str(), std::strerror(errno));
        return 3;
    }
    int result = 0;
    while (struct dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::string path = base + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (vanished(errno)) continue;
            std::fprintf(stderr, "Can't stat %s: %s\n", path.c_str(), std::strerror(errno));
            result = 3;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) continue;
        size_t common = std::min(path.size(), prefix.size());
        if (!prefix.empty() && path.compare(0, common, prefix, 0, common) != 0) continue;
        if (int r = walk(path, prefix, re, out, true)) result = r == 2 ? 2 : 3;
        if (path.size() >= prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            std::regex_match(path, re))
            *out += path + ";";
    }
    closedir(d);
    return result;
}

} // namespace

int expand_path_pattern(const char* root, const char* expression, std::string* result) {
    std::regex re;
    try {
        re = std::regex(expression);
    } catch (const std::regex_error&) {
        return 1;
    }
    std::string expr = expression;
    size_t k = expr.find('[');
    std::string prefix =
        k != std::string::npos && k > 2 ? expr.substr(0, k - 1) : expr.substr(0, 1);
    std::string start = root;
    for (char& c : start)
        if (c == '\\') c = '/';
    result->clear();
    return walk(start, prefix, re, result);
}

int expand_path_list_patterns(const char* root, std::string* list) {
    std::string out;
    size_t start = 0;
    const std::string& in = *list;
    while (start <= in.size()) {
        size_t end = in.find(';', start);
        if (end == std::string::npos) end = in.size();
        std::string element = in.substr(start, end - start);
        start = end + 1;
        if (element.empty()) continue;
        if (element.find('*') == std::string::npos) {
            out += element + ";";
            continue;
        }
        // An absolute element is walked from its own directory before the
        // first wildcard, so that a pattern outside the root (a package
        // directory elsewhere) finds its matches; a directory that does not
        // exist matches nothing.
        std::string start = root;
        if (element[0] == '/') {
            start = element.substr(0, element.rfind('/', element.find('*')) + 1);
            struct stat st;
            if (stat(start.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        }
        std::string matches;
        if (int r = expand_path_pattern(start.c_str(), element_regex(element).c_str(), &matches))
            return r;
        out += matches;
    }
    while (!out.empty() && out.back() == ';') out.pop_back();
    *list = out;
    return 0;
}

char* path_list_prepend(const char* list, const char* directory, const char* base) {
    if (!directory || !directory[0] || std::strlen(directory) > NAME_LIMIT) return nullptr;
    char dir[KPATH_BUFFER];
    g_strlcpy(dir, directory, sizeof dir);
    if (normalize_path_from(dir, base) != 0) return nullptr;
    size_t n = std::strlen(dir);
    if (n > 1 && dir[n - 1] == '/') dir[n - 1] = 0;
    std::string old = list ? list : "";
    size_t start = 0;
    while (start <= old.size()) {
        size_t end = old.find(';', start);
        if (end == std::string::npos) end = old.size();
        if (strcasecmp(old.substr(start, end - start).c_str(), dir) == 0) return nullptr;
        start = end + 1;
    }
    std::string joined = old.empty() ? std::string(dir) : std::string(dir) + ";" + old;
    return strdup(joined.c_str());
}

std::string home_expanded_element(const std::string& element) {
    if (element.empty() || element[0] != '~' || (element.size() > 1 && element[1] != '/'))
        return element;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return element;
    std::string expanded = home;
    while (expanded.size() > 1 && expanded.back() == '/') expanded.pop_back();
    return expanded + element.substr(1);
}

namespace {

// The effective form of a configured list: "~" taken as $HOME, wildcard
// elements expanded under the workspace's home directory, relative elements
// taken against it.
int effective_list(WorkspaceInfo_struct* ws, const char* configured, std::string* out) {
    std::string list;
    std::string text = configured ? configured : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string element = home_expanded_element(text.substr(start, end - start));
        start = end + 1;
        if (element.empty()) continue;
        if (element[0] != '/') element = ws->engine_dir + element;
        list += (list.empty() ? "" : ";") + element;
    }
    if (int r = expand_path_list_patterns(ws->engine_dir, &list)) return r;
    *out = list;
    return 0;
}

bool replace_text(char** field, const std::string& text) {
    char* copy = strdup(text.c_str());
    if (!copy) return false;
    std::free(*field);
    *field = copy;
    return true;
}

} // namespace

int rebuild_source_path(WorkspaceInfo_struct* ws) {
    try {
        std::string expanded;
        if (effective_list(ws, ws->src_path, &expanded)) return ERR_NO_MEMORY;
        std::string result = expanded;
        if (ws->includedir_paths && ws->includedir_paths[0]) {
            result = ws->includedir_paths;
            if (result.back() != ';') result += ";";
            result += expanded;
        }
        return replace_text(&ws->src_path_effective, result) ? 0 : 30;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int rebuild_extra_library_path(WorkspaceInfo_struct* ws) {
    try {
        std::string expanded;
        if (effective_list(ws, ws->extra_lib_path, &expanded)) return ERR_NO_MEMORY;
        return replace_text(&ws->extra_lib_path_effective, expanded) ? 0 : 30;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int source_path_add_directory(WorkspaceInfo_struct* ws, const char* directory, const char* base) {
    if (!ws) return 0;
    int changed = 0;
    if (char* added = path_list_prepend(ws->includedir_paths, directory, base)) {
        std::free(ws->includedir_paths);
        ws->includedir_paths = added;
        changed = 1;
    }
    if (char* effective = path_list_prepend(ws->src_path_effective, directory, base)) {
        std::free(ws->src_path_effective);
        ws->src_path_effective = effective;
        changed = 1;
    }
    return changed;
}

int intrinsic_resetsourcepaths(WorkspaceInfo_struct* ws, ValueDescriptor* stack,
                               tbbAddressHash* hash, int top) {
    std::free(ws->includedir_paths);
    ws->includedir_paths = nullptr;
    if (rebuild_source_path(ws) != 0) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    return top;
}
