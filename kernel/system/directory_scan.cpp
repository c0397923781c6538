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
