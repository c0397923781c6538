// The workspace's list of source file names and their ids.
#pragma once

struct SourceFileList;

// 0 and the name of file id copied into buffer (at least 1024 bytes); id 0
// gives the empty text and 0.
int source_file_name(SourceFileList* list, int id, char* buffer);
