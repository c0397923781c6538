// Directory entries and wildcard matching for the files intrinsic.
#include "system/directory_scan.h"

#include <dirent.h>

bool directory_entry_names(const char* dir, std::vector<std::string>* names) {
    DIR* d = opendir(dir);
    if (!d) return false;
    while (const dirent* e = readdir(d)) names->emplace_back(e->d_name);
    closedir(d);
    return true;
}

bool wildcard_matches(const char* pattern, const char* name) {
    // Greedy match with one backtrack point: the position after the last
    // '*' and the name position it was tried at.
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            retry = name;
        } else if (*pattern == '?' || *pattern == *name) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            name = ++retry;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}
