// The library descriptor of a workspace: its active list of index files and
// the index of symbols read from them, with the reading of index files and
// the lookups the compiler makes.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <unordered_set>

#include "compiler.h"
#include "datetime.h"
#include "console.h"
#include "dynarray.h"
#include "errors.h"
#include "paths.h"
#include "library.h"
#include "workspace.h"

namespace {

constexpr int NAME_MAX_CHARS = 32;
constexpr int LINE_LIMIT = 1024; // 1023 characters and the NUL

bool is_name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
const char* skip_white(const char* p) {
    while (is_white(*p)) ++p;
    return p;
}

int compare_names(const char* a, const char* b) {
    return strncasecmp(a, b, NAME_MAX_CHARS);
}

// Binary search in a sorted entry array: the entry or the insertion place.
LibraryIndexEntry* sorted_find(LibraryIndexEntry* v, int32_t n, const char* name, int32_t* at) {
    int32_t lo = 0, hi = n;
    while (lo < hi) {
        int32_t mid = (lo + hi) / 2;
        int c = compare_names(v[mid].name, name);
        if (c == 0) {
            *at = mid;
            return &v[mid];
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *at = lo;
    return nullptr;
}

LibraryIndexEntry* sorted_insert(int warn, LibraryIndexEntry* v, int32_t* n,
                                 const LibraryIndexEntry* entry, bool insert) {
    int32_t at;
    if (LibraryIndexEntry* found = sorted_find(v, *n, entry->name, &at)) {
        if (insert && warn) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "\n%s:  Symbol defined in more than one active library.\n", entry->name);
            print_message(text);
        }
        return found;
    }
    if (!insert) return nullptr;
    std::memmove(v + at + 1, v + at, size_t(*n - at) * sizeof *v);
    v[at] = *entry;
    ++*n;
    return &v[at];
}

// Makes room for one more entry. The capacity grows by at least step and by
// half of itself, so that a large index is not copied once per step.
template <typename T> bool grow(T** v, int32_t count, int32_t* capacity, int32_t step) {
    if (count < *capacity) return true;
    const int64_t wanted = int64_t(*capacity) + std::max<int64_t>(step, *capacity / 2);
    const int32_t next = int32_t(std::min<int64_t>(wanted, INT32_MAX));
    if (next <= *capacity) return false;
    void* p = std::realloc(*v, size_t(next) * sizeof(T));
    if (!p) return false;
    *v = static_cast<T*>(p);
    *capacity = next;
    return true;
}

// Hashes of names (first 32 characters, without regard to case) and of file
// paths, for the sets below.
size_t name_hash(const char* name) {
    uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < NAME_MAX_CHARS && name[i]; ++i)
        h = (h ^ uint8_t(std::tolower(static_cast<unsigned char>(name[i])))) * 1099511628211ULL;
    return size_t(h);
}
size_t path_hash(const char* path) {
    uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < LIBRARY_PATH_SIZE && path[i]; ++i)
        h = (h ^ uint8_t(path[i])) * 1099511628211ULL;
    return size_t(h);
}

// A set of positions in an array that may move as it grows: the set holds
// indexes and reaches the entries through the array's pointer, so no key is
// copied. Position -1 stands for the probe being looked up.
template <typename Entry, const char* (*Key)(const Entry&), size_t (*Hash)(const char*),
          bool (*Equal)(const char*, const char*)>
class PositionSet {
  public:
    explicit PositionSet(Entry* const* array) : array_(array), set_(16, Hasher{this}, Same{this}) {}
    // The set's functions point back at it.
    PositionSet(const PositionSet&) = delete;
    PositionSet& operator=(const PositionSet&) = delete;
    // The position of the entry whose key equals key, or -1.
    int32_t find(const char* key) {
        probe_ = key;
        auto it = set_.find(-1);
        return it == set_.end() ? -1 : *it;
    }
    void insert(int32_t position) { set_.insert(position); }
    void reserve(size_t n) { set_.reserve(n); }
    void clear() { set_.clear(); }

  private:
    const char* key_of(int32_t i) const { return i < 0 ? probe_ : Key((*array_)[i]); }
    struct Hasher {
        const PositionSet* owner;
        size_t operator()(int32_t i) const { return Hash(owner->key_of(i)); }
    };
    struct Same {
        const PositionSet* owner;
        bool operator()(int32_t a, int32_t b) const {
            return Equal(owner->key_of(a), owner->key_of(b));
        }
    };
    Entry* const* array_;
    const char* probe_ = nullptr;
    std::unordered_set<int32_t, Hasher, Same> set_;
};

const char* entry_name(const LibraryIndexEntry& e) {
    return e.name;
}
bool same_name(const char* a, const char* b) {
    return compare_names(a, b) == 0;
}
const char* file_path(const LibraryFileEntry& f) {
    return f.path;
}
bool same_path(const char* a, const char* b) {
    return std::strncmp(a, b, LIBRARY_PATH_SIZE) == 0;
}

// The entries one index file adds to a sorted array. Entries are appended
// unsorted behind the sorted part, duplicates found through a hash of the
// new names and a binary search of the old ones; finish() sorts the new
// entries and merges them into place, so a file of n entries costs
// n log n instead of n moves of the whole array.
class SortedAppender {
  public:
    SortedAppender(LibraryIndexEntry** v, int32_t* count, int32_t* capacity)
        : v_(v), count_(count), capacity_(capacity), sorted_(*count), added_(v) {}
    ~SortedAppender() { finish(); }
    // false when the array cannot grow (an existing name needs no room).
    bool add(int warn, const LibraryIndexEntry& entry) {
        int32_t at;
        if (sorted_find(*v_, sorted_, entry.name, &at) || added_.find(entry.name) >= 0) {
            if (warn) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "\n%s:  Symbol defined in more than one active library.\n",
                              entry.name);
                print_message(text);
            }
            return true;
        }
        if (!grow(v_, *count_, capacity_, 32)) return false;
        (*v_)[*count_] = entry;
        added_.insert((*count_)++);
        return true;
    }
    void finish() {
        added_.clear();
        if (*count_ == sorted_) return;
        auto less = [](const LibraryIndexEntry& a, const LibraryIndexEntry& b) {
            return compare_names(a.name, b.name) < 0;
        };
        LibraryIndexEntry* v = *v_;
        std::sort(v + sorted_, v + *count_, less);
        std::inplace_merge(v, v + sorted_, v + *count_, less);
        sorted_ = *count_;
    }

  private:
    LibraryIndexEntry** v_;
    int32_t* count_;
    int32_t* capacity_;
    int32_t sorted_;
    PositionSet<LibraryIndexEntry, entry_name, name_hash, same_name> added_;
};

// A state of the reader over the lines of one index file.
struct Reader {
    const char* library_path;
    int line_number = 0;
    const char* error_at = nullptr; // where a syntax error was found
};

// Reads a name (at most 32 characters) into out; the position after it, or
// null after a syntax error.
const char* read_name(Reader& r, const char* p, char* out) {
    if (!is_name_start(*p)) {
        r.error_at = p;
        return nullptr;
    }
    int n = 0;
    while (is_name_char(p[n])) ++n;
    if (n > NAME_MAX_CHARS) {
        r.error_at = p;
        return nullptr;
    }
    std::memcpy(out, p, size_t(n));
    out[n] = 0;
    return p + n;
}

// After a name, a type name or a line number only white space, ':' or the
// end may follow.
bool ends_field(Reader& r, const char* p) {
    if (!*p || is_white(*p) || *p == ':') return true;
    r.error_at = p;
    return false;
}

struct KindWord {
    const char* word;
    int8_t kind;
};
constexpr KindWord KIND_WORDS[] = {
    {"fn", 9},      {"proc", 8},   {"matrix", 6},        {"string", 13},
    {"keyword", 5}, {"array", 17}, {"sparse matrix", 38}};

// The kind of an entry, after its ':'. The position after it, or null.
const char* read_kind(Reader& r, const char* p, LibraryIndexEntry* e) {
    for (const KindWord& k : KIND_WORDS) {
        size_t n = std::strlen(k.word);
        if (strncasecmp(p, k.word, n) == 0) {
            e->kind = k.kind;
            p += n;
            while (is_name_char(*p)) ++p;
            return ends_field(r, p) ? p : nullptr;
        }
    }
    if (strncasecmp(p, "struct", 6) == 0) {
        p = skip_white(p + 6);
        p = read_name(r, p, e->type_name);
        if (!p) return nullptr;
        const char* q = skip_white(p);
        e->kind = 19;
        if (*q == '*') {
            e->kind = 23;
            p = q + 1;
        }
        return ends_field(r, p) ? p : nullptr;
    }
    r.error_at = p;
    return nullptr;
}

// One symbol entry at p into e: the position after it, or null.
const char* read_entry(Reader& r, const char* p, LibraryIndexEntry* e) {
    p = read_name(r, p, e->name);
    if (!p || !ends_field(r, p)) return nullptr;
    e->kind = 1;
    e->line = 1;
    const char* q = skip_white(p);
    if (*q != ':') return p;
    p = read_kind(r, skip_white(q + 1), e);
    if (!p) return nullptr;
    q = skip_white(p);
    if (*q != ':') return p;
    q = skip_white(q + 1);
    if (!std::isdigit(static_cast<unsigned char>(*q))) {
        r.error_at = q;
        return nullptr;
    }
    e->line = int32_t(std::strtol(q, const_cast<char**>(&p), 10));
    if (!ends_field(r, p)) return nullptr;
    // Flags: a word that is no flag is the next entry.
    while (true) {
        q = skip_white(p);
        if (*q != ':') return p;
        const char* w = skip_white(q + 1);
        size_t n = 0;
        while (is_name_char(w[n])) ++n;
        if (n == 13 && strncasecmp(w, "typed_returns", 13) == 0)
            e->typed_returns = 1;
        else if (n == 8 && strncasecmp(w, "keywords", 8) == 0)
            e->keywords = 1;
        else
            return w;
        p = w + n;
    }
}

// A structure definition line "struct name [: definition [: line]]".
bool read_definition(Reader& r, const char* p, LibraryIndexEntry* e) {
    p = read_name(r, skip_white(p), e->name);
    if (!p) return false;
    e->kind = 40;
    e->line = 1;
    const char* q = skip_white(p);
    if (*q != ':') return true;
    q = skip_white(q + 1);
    if (strncasecmp(q, "definition", 10) != 0 || is_name_char(q[10])) {
        r.error_at = q;
        return false;
    }
    q = skip_white(q + 10);
    if (*q != ':') return true;
    q = skip_white(q + 1);
    if (!std::isdigit(static_cast<unsigned char>(*q))) {
        r.error_at = q;
        return false;
    }
    e->line = int32_t(std::strtol(q, nullptr, 10));
    return true;
}

// Depth of LibraryIndexQuiet scopes on this thread.
thread_local int quiet_depth = 0;

void syntax_error(const Reader& r) {
    if (quiet_depth > 0) return;
    char text[1200];
    std::snprintf(text, sizeof text, "\nSyntax error in library %s, line %d:\n", r.library_path,
                  r.line_number);
    print_message(text);
    std::snprintf(text, sizeof text, "   line is <%s>\n", r.error_at ? r.error_at : "");
    print_message(text);
}

// Exhausted memory while reading: the engine log and an internal error.
int out_of_memory(const char* log, const char* what, int internal) {
    engine_logf("error G0009 : Compiler pass out of memory %s\n", what);
    internal_compiler_error(log, internal);
    return -1;
}

// The file list by path, so that a file line finds its entry without a walk
// over every file read before it.
using FileLookup = PositionSet<LibraryFileEntry, file_path, path_hash, same_path>;

void fill_file_lookup(const pLibd* libd, FileLookup* lookup) {
    lookup->reserve(size_t(libd->file_count));
    for (int32_t i = 0; i < libd->file_count; ++i) lookup->insert(i);
}

// The file list entry of a file line, added when new: its index, or -1.
int32_t file_entry(pLibd* libd, FileLookup& lookup, const char* text, int record_times,
                   const char* source_path, int library_number) {
    const int32_t known = lookup.find(text);
    if (known >= 0) return known;
    if (!grow(&libd->files, libd->file_count, &libd->file_capacity, 8)) return -1;
    LibraryFileEntry& f = libd->files[libd->file_count];
    std::memset(&f, 0, sizeof f);
    g_strlcpy(f.path, text, sizeof f.path);
    if (record_times) {
        char found[KPATH_BUFFER];
        std::snprintf(found, sizeof found, "%s", text);
        f.mtime = find_file_on_path(source_path, found);
        if (f.mtime) g_strlcpy(f.path, found, sizeof f.path);
    }
    f.library = library_number;
    lookup.insert(libd->file_count);
    return libd->file_count++;
}

// Whether a line's first character makes it a file line.
bool is_file_line(const char* line) {
    char c = line[0];
    return c && !is_white(c) && !std::strchr("\"[]*<>|+=;,?:@", c);
}

} // namespace

LibraryIndexQuiet::LibraryIndexQuiet() {
    ++quiet_depth;
}
LibraryIndexQuiet::~LibraryIndexQuiet() {
    --quiet_depth;
}

pLibd* workspace_libraries(WorkspaceInfo_struct* ws) {
    if (!ws) return nullptr;
    if (ws->libraries) return ws->libraries;
    auto* d = static_cast<pLibd*>(std::calloc(1, sizeof(pLibd)));
    if (!d) return nullptr;
    if (rwlock_init(&d->lock) != 0) {
        std::free(d);
        return nullptr;
    }
    ws->libraries = d;
    return d;
}

void workspace_libraries_free(WorkspaceInfo_struct* ws) {
    if (!ws) return;
    std::free(ws->includedir_paths);
    ws->includedir_paths = nullptr;
    if (!ws->libraries) return;
    library_rebuild_end(ws, true);
    pLibd* d = ws->libraries;
    library_index_clear(d);
    std::free(d->active);
    rwlock_destroy(&d->lock);
    std::free(d);
    ws->libraries = nullptr;
}

int AddLibToList(pLibd* libd, const char* path) {
    // A path that does not fit an entry would name another file once cut.
    if (std::strlen(path) >= size_t(LIBRARY_PATH_SIZE)) return LIBRARY_NOT_FOUND;
    char full[KPATH_BUFFER];
    std::snprintf(full, sizeof full, "%s", path);
    normalize_path(full);
    if (std::strlen(full) >= size_t(LIBRARY_PATH_SIZE)) return LIBRARY_NOT_FOUND;
    FILE* f = fopen_regular(full, "r");
    if (!f) return LIBRARY_NOT_FOUND;
    std::fclose(f);
    if (!grow(&libd->active, libd->active_count, &libd->active_capacity, 8)) {
        print_message("Out of Memory in AddLibToList()\n");
        return ERR_NO_MEMORY;
    }
    g_strlcpy(libd->active[libd->active_count++], full, LIBRARY_PATH_SIZE);
    return 0;
}

void library_index_clear(pLibd* libd) {
    if (!libd) return;
    std::free(libd->files);
    std::free(libd->symbols);
    std::free(libd->defs);
    libd->files = nullptr;
    libd->symbols = libd->defs = nullptr;
    libd->file_count = libd->file_capacity = 0;
    libd->symbol_count = libd->symbol_capacity = 0;
    libd->def_count = libd->def_capacity = 0;
}

LibraryIndexEntry* library_index_symbol(int warn, pLibd* libd, const LibraryIndexEntry* entry,
                                        int insert) {
    if (!libd || !entry || (!libd->symbols && !insert)) return nullptr;
    return sorted_insert(warn, libd->symbols, &libd->symbol_count, entry, insert != 0);
}

bool library_definition_file(pLibd* libd, const char* name, bool mark_used, std::string* path) {
    if (!libd || !name) return false;
    bool found = false;
    char found_path[LIBRARY_PATH_SIZE];
    rwlock_read_lock(&libd->lock);
    int32_t at;
    const LibraryIndexEntry* e =
        libd->defs ? sorted_find(libd->defs, libd->def_count, name, &at) : nullptr;
    if (e && e->kind == 40 && e->file >= 0 && e->file < libd->file_count) {
        LibraryFileEntry& file = libd->files[e->file];
        if (mark_used) file.used = 1;
        g_strlcpy(found_path, file.path, sizeof found_path);
        found = true;
    }
    rwlock_unlock(&libd->lock);
    // Copied after the lock is released: the string may throw.
    if (found) *path = found_path;
    return found;
}

// The lines of one open index file into the descriptor: 0, or -1.
static int read_index_lines(FILE* f, int record_times, const char* source_path, const char* log,
                            int warn, pLibd* libd, const char* library_path, int library_number) {
    Reader r;
    r.library_path = library_path;
    char line[LINE_LIMIT];
    int32_t current = 0;
    bool in_at = false, in_block = false;
    int result = 0;
    FileLookup files(&libd->files);
    fill_file_lookup(libd, &files);
    SortedAppender symbols(&libd->symbols, &libd->symbol_count, &libd->symbol_capacity);
    SortedAppender defs(&libd->defs, &libd->def_count, &libd->def_capacity);
    // An index file that an editor saved with a UTF-8 byte-order mark names
    // its first file from the text after the mark.
    skip_byte_order_mark(f);
    while (std::fgets(line, sizeof line, f)) {
        ++r.line_number;
        size_t n = std::strlen(line);
        while (n > 0 && is_white(line[n - 1])) line[--n] = 0;
        if (in_at) {
            if (std::strchr(line, '@')) in_at = false;
            continue;
        }
        if (in_block) {
            if (std::strstr(line, "*/")) in_block = false;
            continue;
        }
        if (line[0] == '@') {
            in_at = std::strchr(line + 1, '@') == nullptr;
            continue;
        }
        if (std::strncmp(line, "/*", 2) == 0 || std::strncmp(line, "**", 2) == 0 ||
            std::strncmp(line, "*/", 2) == 0) {
            in_block = std::strstr(line + 2, "*/") == nullptr && std::strncmp(line, "*/", 2) != 0;
            continue;
        }
        if (!line[0]) continue;
        if (is_file_line(line)) {
            current = file_entry(libd, files, line, record_times, source_path, library_number);
            if (current < 0) {
                result = out_of_memory(log, "pLibd->filelist", 301);
                break;
            }
            continue;
        }
        const char* p = skip_white(line);
        if (strncasecmp(p, "struct", 6) == 0 && is_white(p[6])) {
            LibraryIndexEntry e{};
            if (!read_definition(r, p + 6, &e)) {
                syntax_error(r);
                result = -1;
                break;
            }
            e.file = current;
            if (!defs.add(warn, e)) {
                result = out_of_memory(log, "pLibd->libs.deflist", 302);
                break;
            }
            continue;
        }
        bool failed = false;
        while (*(p = skip_white(p))) {
            LibraryIndexEntry e{};
            const char* next = read_entry(r, p, &e);
            if (!next) {
                failed = true;
                break;
            }
            e.file = current;
            if (!symbols.add(warn, e)) {
                result = out_of_memory(log, "pLibd->libs.liblist", 302);
                failed = true;
                break;
            }
            p = next;
        }
        if (failed) {
            if (result == 0) {
                syntax_error(r);
                result = -1;
            }
            break;
        }
    }
    symbols.finish();
    defs.finish();
    return result;
}

int library_index_read_file(FILE* f, int record_times, const char* source_path, const char* log,
                            int warn, pLibd* libd, const char* library_path, int library_number) {
    int result;
    try {
        result = read_index_lines(f, record_times, source_path, log, warn, libd, library_path,
                                  library_number);
    } catch (const std::bad_alloc&) {
        result = out_of_memory(log, "pLibd->libs.liblist", 302);
    }
    std::fclose(f);
    return result;
}

int library_index_reload(cpd* cp, int record_times, const char* source_path, int warn, pLibd* libd,
                         uint32_t file_id, uint32_t line) {
    const char* log = cp && cp->ws ? cp->ws->error_log_path : "";
    library_index_clear(libd);
    int32_t i = 0;
    while (i < libd->active_count) {
        FILE* f = fopen_regular(libd->active[i], "r");
        if (!f) {
            if (cp)
                compiler_post_error(cp, LIBRARY_NOT_FOUND, libd->active[i], file_id, line, false);
            std::memmove(libd->active[i], libd->active[i + 1],
                         size_t(libd->active_count - i - 1) * LIBRARY_PATH_SIZE);
            --libd->active_count;
            continue;
        }
        if (library_index_read_file(f, record_times, source_path, log, warn, libd, libd->active[i],
                                    i) != 0)
            return 1;
        ++i;
    }
    return 0;
}

int library_index_load(cpd* cp, int record_times, const char* source_path, int warn, pLibd* libd,
                       uint32_t file_id, uint32_t line) {
    if (!libd) return 0;
    rwlock_write_lock(&libd->lock);
    const int result =
        library_index_reload(cp, record_times, source_path, warn, libd, file_id, line);
    rwlock_unlock(&libd->lock);
    return result;
}

double library_list_time_now() {
    double h = 0.0;
    hundredths_since_midnight(&h);
    return h;
}
