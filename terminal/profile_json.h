// The JSON profile of a stopped profiling session.
#pragma once

#include <cstdio>

// Writes the merged profile to path: 0, or -1 with nothing written when the
// path is missing, a session is active or being merged, or the file cannot
// be created. An existing file is replaced only when it is a regular file of
// the user's own; a symbolic link is never followed.
int write_profile_json(const char* path);
// One JSON string: tab, line feed, carriage return, double quote and
// backslash escaped, every other byte as it is.
void json_write_string(FILE* stream, const char* text);
