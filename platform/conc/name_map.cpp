// The concurrent (text, key) to index map, tbbStrToUIntIntMapHash.
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include <tbb/concurrent_hash_map.h>

#include "conc.h"

// The (text, key) to index map over oneTBB's concurrent hash map. The entry
// keeps its own copy of the text, so that renaming or freeing the record
// whose name it was never leaves a dangling key behind.

namespace {
using NameKey = std::pair<std::string, uint32_t>;

struct NameKeyCompare {
    static size_t hash(const NameKey& k) {
        return std::hash<std::string_view>()(k.first) * 31u + k.second;
    }
    static bool equal(const NameKey& a, const NameKey& b) { return a == b; }
};

using NameMap = tbb::concurrent_hash_map<NameKey, int32_t, NameKeyCompare>;

NameMap* as_map(tbbStrToUIntIntMapHash h) {
    return static_cast<NameMap*>(h);
}
} // namespace

extern "C" {

tbbStrToUIntIntMapHash tbbStrToUIntIntMapHashCreate(void) {
    return new (std::nothrow) NameMap();
}

void tbbStrToUIntIntMapHashFree(tbbStrToUIntIntMapHash h) {
    delete as_map(h);
}

int tbbStrToUIntIntMapHashInsert(tbbStrToUIntIntMapHash h, const char* text, uint32_t key,
                                 int32_t index) {
    if (!text) return -1;
    try {
        NameMap::accessor acc;
        bool added = as_map(h)->insert(acc, NameKey(text, key));
        acc->second = index;
        return added ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t tbbStrToUIntIntMapHashValue(tbbStrToUIntIntMapHash h, const char* text, uint32_t key) {
    if (!text) return -1;
    try {
        NameMap::const_accessor acc;
        return as_map(h)->find(acc, NameKey(text, key)) ? acc->second : -1;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int tbbStrToUIntIntMapHashValueExists(tbbStrToUIntIntMapHash h, const char* text, uint32_t key) {
    if (!text) return 0;
    try {
        NameMap::const_accessor acc;
        return as_map(h)->find(acc, NameKey(text, key)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int tbbStrToUIntIntMapHashRemove(tbbStrToUIntIntMapHash h, const char* text, uint32_t key) {
    if (!text) return 0;
    try {
        return as_map(h)->erase(NameKey(text, key)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void tbbStrToUIntIntMapHashClear(tbbStrToUIntIntMapHash h) {
    as_map(h)->clear();
}

long tbbStrToUIntIntMapHashSize(tbbStrToUIntIntMapHash h) {
    return static_cast<long>(as_map(h)->size());
}
}
