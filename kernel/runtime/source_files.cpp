// The workspace's list of source file names and their ids.
#include "source_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dynarray.h"
#include "paths.h"

namespace {
// Keeps the distinct file names in a doubly linked list sorted by strcmp and gives each new name
// the next id, counted up from 1, so list order and id order differ. source_file_id enters names;
// the other functions look up by name or id, with 0 as the id for no file. Lookups, inserts and
// the dump run under ListLock, but source_file_list_free takes no lock, so no thread may use the
// list by then.
class ListLock {
  public:
    explicit ListLock(SourceFileList* list) : m_(&list->mutex) { pthread_mutex_lock(m_); }
    ~ListLock() { pthread_mutex_unlock(m_); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    pthread_mutex_t* m_;
};

// The name as the list stores it: cut to SOURCE_NAME_MAX - 1 characters, so
// that a long name always meets its own stored form.
void stored_name(const char* name, char* out) {
    g_strlcpy(out, name, SOURCE_NAME_MAX);
}

// The name must already be in its stored form, because the copy does not check the length.
SourceFileNode* new_node(const char* name, uint32_t id) {
    auto* node = static_cast<SourceFileNode*>(calloc(1, sizeof(SourceFileNode)));
    if (!node) return nullptr;
    memcpy(node->name, name, strlen(name) + 1);
    node->id = id;
    return node;
}

// The caller holds the list's lock. Ids are compared as 64-bit values, so a negative id matches no
// node: -1 does not meet 4294967295.
const SourceFileNode* find_by_id(const SourceFileList* list, int id) {
    for (const SourceFileNode* n = list->first; n; n = n->next)
        if (int64_t(n->id) == id) return n;
    return nullptr;
}
} // namespace

SourceFileList* source_file_list_new() {
    auto* list = static_cast<SourceFileList*>(calloc(1, sizeof(SourceFileList)));
    if (!list) return nullptr;
    pthread_mutex_init(&list->mutex, nullptr);
    return list;
}

void source_file_list_free(SourceFileList* list) {
    if (!list) return;
    for (SourceFileNode* n = list->first; n;) {
        SourceFileNode* next = n->next;
        free(n);
        n = next;
    }
    pthread_mutex_destroy(&list->mutex);
    free(list);
}

int source_file_id(SourceFileList* list, const char* name) {
    if (!list || !name) return 0;
    char key[SOURCE_NAME_MAX];
    stored_name(name, key);
    ListLock lock(list);
    SourceFileNode* n = list->first;
    SourceFileNode* last = nullptr;
    while (n) {
        int c = strcmp(key, n->name);
        if (c == 0) return int(n->id);
        // The names are sorted, so the first greater one ends the search. With a and c stored, b
        // stops at c with last at a, and goes between them.
        if (c < 0) break;
        last = n;
        n = n->next;
    }
    SourceFileNode* node = new_node(key, list->last_id + 1);
    if (!node) return 0;
    // Counted only once the node exists, so a failed allocation uses up no id.
    list->last_id++;
    // Insert before n (the first greater name), or after the last node.
    node->next = n;
    node->prev = last;
    if (n) n->prev = node;
    if (last)
        last->next = node;
    else
        list->first = node;
    return int(node->id);
}

int source_file_id_lookup(SourceFileList* list, const char* name) {
    if (!list || !name) return 0;
    char key[SOURCE_NAME_MAX];
    stored_name(name, key);
    ListLock lock(list);
    for (const SourceFileNode* n = list->first; n; n = n->next)
        if (strcmp(key, n->name) == 0) return int(n->id);
    return 0;
}

// The buffer needs room for SOURCE_NAME_MAX characters. An unknown id leaves it empty and returns
// 1, while id 0 gives the empty name as a success.
int source_file_name(SourceFileList* list, int id, char* buffer) {
    buffer[0] = '\0';
    if (id == 0) return 0;
    if (!list) return 1;
    ListLock lock(list);
    const SourceFileNode* n = find_by_id(list, id);
    if (!n) return 1;
    memcpy(buffer, n->name, strlen(n->name) + 1);
    return 0;
}

// Works on a local copy after the lock is released. For src/a.e the result is src/, and for id 0,
// whose name is empty, it is /.
int source_file_dir(SourceFileList* list, int id, char* buffer, int quoted) {
    // Room for the name, the "/" of a bare name and the quotes.
    char dir[SOURCE_NAME_MAX + 8];
    if (source_file_name(list, id, dir) != 0) {
        buffer[0] = '\0';
        return 1;
    }
    char* slash = strrchr(dir, '/');
    if (slash)
        slash[1] = '\0';
    else
        strcat(dir, "/");
    quote_dir(dir, quoted);
    g_strlcpy(buffer, dir, SOURCE_NAME_MAX);
    return 0;
}

void source_file_list_dump(SourceFileList* list) {
    if (!list) return;
    ListLock lock(list);
    for (const SourceFileNode* n = list->first; n; n = n->next)
        printf("file: %d %s\n", int(n->id), n->name);
}

void print_source_position(SourceFileList* list, const SourcePosition* position) {
    if (!position) return;
    char name[SOURCE_NAME_MAX];
    source_file_name(list, position->file_id, name);
    printf("line %d, %s\n", position->line, name);
}
