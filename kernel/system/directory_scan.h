// Directory entries for the files intrinsic: the names of a directory in
// directory order, and the wildcard match they are filtered by.
#pragma once

#include <string>
#include <vector>

// The entry names of dir in directory order; false when it cannot be opened.
bool directory_entry_names(const char* dir, std::vector<std::string>* names);
// '*' matches any run of bytes, '?' any one byte, other bytes themselves
// (case counts).
bool wildcard_matches(const char* pattern, const char* name);
