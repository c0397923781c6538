// The workspace's list of source file names and their ids. Compiled code
// refers to files by id (first-seen order from 1; 0 means no file). The list is
// shared by compiling and running threads, so each operation holds its mutex.
#pragma once

#include <pthread.h>

#include <cstdint>

constexpr int SOURCE_NAME_MAX = 1024; // bytes of a name with its NUL

struct SourceFileNode {
    SourceFileNode* next;
    SourceFileNode* prev;
    char name[SOURCE_NAME_MAX];
    uint32_t id;
};

// Nodes sorted by name in byte order; ids are independent of that order.
struct SourceFileList {
    pthread_mutex_t mutex;
    uint32_t last_id;
    SourceFileNode* first;
};

// A source position of the running program.
struct SourcePosition {
    int32_t line;
    int32_t file_id;
};

// An empty list, or null when memory runs out.
SourceFileList* source_file_list_new();
// Frees every node and the list; null is accepted. No other thread may use it.
void source_file_list_free(SourceFileList* list);
// The name's id, adding the name (cut to 1023 characters) with the next id
// when it is new; 0 when the list is null or memory runs out.
int source_file_id(SourceFileList* list, const char* name);
// The name's id, or 0 when it is not in the list or the list is null.
int source_file_id_lookup(SourceFileList* list, const char* name);
// 0 and the name of file id copied into buffer (at least 1024 bytes); id 0
// gives the empty text and 0; 1 (and the empty text) when the list is null or
// empty or the id is unknown.
int source_file_name(SourceFileList* list, int id, char* buffer);
// The directory of file id with a trailing "/" (a bare name keeps its whole
// name), in the form quote_dir gives; buffer holds at least 1024 bytes.
// 0, or 1 (and the empty text) when the id is unknown.
int source_file_dir(SourceFileList* list, int id, char* buffer, int quoted);
// Prints "file: <id> <name>" for every file to standard output.
void source_file_list_dump(SourceFileList* list);
// Prints "line <line>, <file name>" for a position to standard output.
void print_source_position(SourceFileList* list, const SourcePosition* position);
