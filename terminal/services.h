// The search of a file along a path list, which the terminal needs from an
// engine area that does not provide it yet; and the profiler collector's
// session control, which is the terminal's own (collector.cpp).
#pragma once

#include <cstdio>

struct WorkspaceInfo_struct;

// The file's modification time (non-zero) when name, or name in one of the
// semicolon-separated directories, is a regular file; name (a buffer of at
// least 1035 bytes) then holds its normalised path. 0 when not found.
long terminal_find_file(const char* directories, char* name);

// The profiler collector of profrun (collector.cpp): -profile-json's path,
// which also turns off the collector file; the stream that one run's records
// go to (null when it cannot be opened), which starts a profiling session;
// the end of that session, which writes the JSON profile.
void collector_set_json_path(const char* path);
FILE* collector_open(WorkspaceInfo_struct* ws);
void collector_close(WorkspaceInfo_struct* ws);
// Closes the stream collector_open gave: 0, or -1 after saying on stderr
// that the collector file could not be written whole.
int collector_close_stream(FILE* stream);
