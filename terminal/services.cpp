// The terminal's own form of a service it needs from the engine: the file
// search along a path list.
#include "services.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "paths.h"

namespace {

// A modification time of 0 is reported as 1, since 0 is terminal_find_file's answer for a file not
// found.
bool regular_file(const char* path, time_t* mtime) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *mtime = st.st_mtime ? st.st_mtime : 1;
    return true;
}

} // namespace

// Gives the file's modification time, or 0. The name is tried as given, then under each directory
// in order, and is overwritten only on a hit; its buffer needs KPATH_BUFFER bytes because a whole
// candidate may be copied into it.
long terminal_find_file(const char* directories, char* name) {
    time_t mtime = 0;
    char candidate[KPATH_BUFFER];
    snprintf(candidate, sizeof candidate, "%s", name);
    if (normalize_path(candidate) == 0 && regular_file(candidate, &mtime)) {
        strcpy(name, candidate);
        return static_cast<long>(mtime);
    }
    if (name[0] == '/' || !directories) return 0;
    const char* p = directories;
    while (*p) {
        const char* end = strchr(p, ';');
        size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
        // Empty entries are skipped: "/a;;/b" with the name "x" tries "/a/x" and then "/b/x".
        if (n > 0) {
            std::string dir(p, n);
            if (dir.back() != '/') dir += '/';
            snprintf(candidate, sizeof candidate, "%s%s", dir.c_str(), name);
            if (normalize_path(candidate) == 0 && regular_file(candidate, &mtime)) {
                strcpy(name, candidate);
                return static_cast<long>(mtime);
            }
        }
        if (!end) break;
        p = end + 1;
    }
    return 0;
}
