// Directory entries for the files intrinsic: the names of a directory in
// directory order (they are filtered by the files area's wildcard_match).
#pragma once

#include <string>
#include <vector>

// The entry names of dir in directory order; false when it cannot be opened.
bool directory_entry_names(const char* dir, std::vector<std::string>* names);
