// The integer-keyed concurrent tables: integer to text (tbbIntStrHash) and
// unsigned integer to pointer (tbbUIntPtrHash).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <tbb/concurrent_hash_map.h>

#include "conc.h"

// Integer-keyed tables over oneTBB's concurrent hash map. Each entry point is
// a C function: allocation failures are reported by result, never thrown.

namespace {
using PtrMap = tbb::concurrent_hash_map<uint32_t, void*>;
using TextMap = tbb::concurrent_hash_map<int32_t, char*>;

PtrMap* as_ptr_map(tbbUIntPtrHash h) {
    return static_cast<PtrMap*>(h);
}
TextMap* as_text_map(tbbIntStrHash h) {
    return static_cast<TextMap*>(h);
}

// Leaves the freed pointers in the entries, so the table must be deleted straight after.
void free_texts(TextMap* m) {
    for (auto& item : *m) free(item.second);
}

// Room for n more entries. Room is only a hint: when it cannot be had,
// inserts still grow the table one by one.
template <class Map> void make_room(Map* m, long n) {
    // A negative n would turn into a huge size_t below.
    if (n <= 0) return;
    try {
        // rehash takes a total, not an increment: 100 entries and n = 50 ask for 150 buckets.
        m->rehash(m->size() + static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
    }
}
} // namespace

extern "C" {

tbbUIntPtrHash tbbUIntPtrHashCreate(void) {
    return new (std::nothrow) PtrMap();
}

void tbbUIntPtrHashFree(tbbUIntPtrHash h) {
    delete as_ptr_map(h);
}

// A key already present keeps its old record and gives 0; the new pointer is then not stored.
int tbbUIntPtrHashInsert(tbbUIntPtrHash h, uint32_t key, void* record) {
    try {
        return as_ptr_map(h)->insert(PtrMap::value_type(key, record)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

void* tbbUIntPtrHashValue(tbbUIntPtrHash h, uint32_t key) {
    PtrMap::const_accessor acc;
    return as_ptr_map(h)->find(acc, key) ? acc->second : nullptr;
}

// Removes the entry only; the record it pointed to is not freed.
int tbbUIntPtrHashTake(tbbUIntPtrHash h, uint32_t key) {
    return as_ptr_map(h)->erase(key) ? 1 : 0;
}

void tbbUIntPtrHashIncrease(tbbUIntPtrHash h, long n) {
    make_room(as_ptr_map(h), n);
}

// fn must not insert into or erase from this table, since the walk holds no lock on the entries.
void tbbUIntPtrHashIterate(tbbUIntPtrHash h, void (*fn)(void* record, void* user), void* user) {
    for (auto& item : *as_ptr_map(h)) fn(item.second, user);
}

void tbbUIntPtrHashClear(tbbUIntPtrHash h) {
    as_ptr_map(h)->clear();
}

long tbbUIntPtrHashSize(tbbUIntPtrHash h) {
    return static_cast<long>(as_ptr_map(h)->size());
}

tbbIntStrHash tbbIntStrHashCreate(void) {
    return new (std::nothrow) TextMap();
}

// The constructor itself allocates the buckets for n, and a nothrow new would not stop what it
// throws, hence the try.
tbbIntStrHash tbbIntStrHashCreateN(long n) {
    try {
        return new TextMap(n > 0 ? static_cast<size_t>(n) : 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The map's destructor drops only the pointers, so the texts go first.
void tbbIntStrHashFree(tbbIntStrHash h) {
    if (!h) return;
    free_texts(as_text_map(h));
    delete as_text_map(h);
}

// Takes ownership of text, which must come from malloc, whatever the result: 1 for a new key, 0
// for a replaced text, -1 when memory runs out.
int tbbIntStrHashInsert(tbbIntStrHash h, int32_t key, char* text) {
    try {
        TextMap::accessor acc;
        if (as_text_map(h)->insert(acc, key)) {
            acc->second = text;
            return 1;
        }
        // From here a pointer that tbbIntStrHashValue gave earlier for this key is no longer
        // valid.
        free(acc->second);
        acc->second = text;
        return 0;
    } catch (const std::bad_alloc&) {
        free(text);
        return -1;
    }
}

// Null means a missing key or a stored null text; tbbIntStrHashExists tells them apart. The table
// still owns the text.
const char* tbbIntStrHashValue(tbbIntStrHash h, int32_t key) {
    TextMap::const_accessor acc;
    return as_text_map(h)->find(acc, key) ? acc->second : nullptr;
}

int tbbIntStrHashExists(tbbIntStrHash h, int32_t key) {
    TextMap::const_accessor acc;
    return as_text_map(h)->find(acc, key) ? 1 : 0;
}

long tbbIntStrHashSize(tbbIntStrHash h) {
    return static_cast<long>(as_text_map(h)->size());
}

void tbbIntStrHashIncrease(tbbIntStrHash h, long n) {
    make_room(as_text_map(h), n);
}

// Copies each text, so the two tables can be freed independently.
tbbIntStrHash tbbIntStrHashClone(tbbIntStrHash h) {
    TextMap* src = as_text_map(h);
    TextMap* copy = static_cast<TextMap*>(tbbIntStrHashCreateN(static_cast<long>(src->size())));
    if (!copy) return nullptr;
    for (auto& item : *src) {
        char* text = item.second ? strdup(item.second) : nullptr;
        // A failed insert has already freed text, so only the partial copy is left to free.
        if ((item.second && !text) || tbbIntStrHashInsert(copy, item.first, text) < 0) {
            tbbIntStrHashFree(copy);
            return nullptr;
        }
    }
    return copy;
}
}
