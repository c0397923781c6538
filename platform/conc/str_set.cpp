// The string set (over oneTBB's concurrent hash map, so that several threads
// may insert at once) with the string array of its distinct texts, and the
// text-to-double map.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <tbb/concurrent_hash_map.h>

#include "conc_sets.h"

namespace {

using StrSet = tbb::concurrent_hash_map<std::string, char>;
using StrDouble = tbb::concurrent_hash_map<std::string, double>;

// The static_cast makes no run-time check, so h must come from one of the two set create functions
// and not from the map's.
StrSet* as_set(tbbGenericStrHash h) {
    return static_cast<StrSet*>(h);
}

StrDouble* as_str_double(tbbGenericStrDoubleHash h) {
    return static_cast<StrDouble*>(h);
}

} // namespace

extern "C" {

tbbGenericStrHash tbbGenericStrHashCreate(void) {
    return new (std::nothrow) StrSet();
}

tbbGenericStrHash tbbGenericStrHashCreateN(long n) {
    try {
        auto* set = new StrSet();
        // A count of zero or less becomes 1, because a negative long cast to size_t would ask for
        // an enormous table. The count is only a starting size; the set still grows past it.
        set->rehash(size_t(n > 0 ? n : 1));
        return set;
    } catch (...) {
        return nullptr;
    }
}

void tbbGenericStrHashFree(tbbGenericStrHash h) {
    delete as_set(h);
}

// Returns 1 for a new text, 0 for one already present, and -1 for null or when memory runs out.
// When two threads insert the same text at once, exactly one of them gets 1.
int tbbGenericStrHashInsert(tbbGenericStrHash h, const char* text) {
    if (!text) return -1;
    try {
        return as_set(h)->insert(std::make_pair(std::string(text), char(0))) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// The lookup builds a std::string, so it can run out of memory; that case and a null text both
// read as absent.
int tbbGenericStrHashExists(tbbGenericStrHash h, const char* text) {
    if (!text) return 0;
    try {
        return as_set(h)->count(std::string(text)) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

long tbbGenericStrHashSize(tbbGenericStrHash h) {
    return long(as_set(h)->size());
}

uint64_t* tbbGenericStrHashKeys(tbbGenericStrHash h, int as_column) {
    // These point at the strings inside the set, so nothing may insert into it or free it until
    // the texts are copied out below.
    std::vector<const std::string*> keys;
    try {
        keys.reserve(as_set(h)->size());
        for (const auto& item : *as_set(h)) keys.push_back(&item.first);
    } catch (...) {
        return nullptr;
    }
    // An empty set gives null just as a failure does; the caller needs the size to tell them
    // apart.
    if (keys.empty()) return nullptr;
    std::sort(keys.begin(), keys.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    const uint64_t n = keys.size();
    uint64_t text_bytes = 0;
    for (const std::string* k : keys) text_bytes += k->size() + 1;
    // Two words per key, then the texts with their NULs rounded up to whole words. For "a" and
    // "bcd": text_bytes = 2 + 4 = 6, so words = 4 + (6 + 7) / 8 = 5.
    const uint64_t words = 2 * n + (text_bytes + 7) / 8;
    auto* data = static_cast<uint64_t*>(std::calloc(words, sizeof(uint64_t)));
    auto* block = static_cast<uint64_t*>(std::malloc(4 * sizeof(uint64_t)));
    if (!data || !block) {
        std::free(data);
        std::free(block);
        return nullptr;
    }
    char* area = reinterpret_cast<char*>(data + 2 * n);
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const std::string& k = *keys[i];
        // Offsets count from the text area, not from data, and lengths include the NUL. "a" and
        // "bcd" give the pairs 0, 2 and 2, 4.
        data[2 * i] = offset;
        data[2 * i + 1] = k.size() + 1;
        std::memcpy(area + offset, k.c_str(), k.size() + 1);
        offset += k.size() + 1;
    }
    // The block carries the address of data, so the receiver owns two separate C allocations.
    block[0] = reinterpret_cast<uint64_t>(data);
    block[1] = as_column ? n : 1;
    block[2] = as_column ? 1 : n;
    block[3] = words;
    return block;
}

tbbGenericStrDoubleHash tbbGenericStrDoubleHashCreate(void) {
    return new (std::nothrow) StrDouble();
}

void tbbGenericStrDoubleHashFree(tbbGenericStrDoubleHash h) {
    delete as_str_double(h);
}

int tbbGenericStrDoubleHashInsert(tbbGenericStrDoubleHash h, const char* text, double value) {
    if (!text) return -1;
    try {
        // The accessor holds the entry's write lock until it goes out of scope, so storing the
        // value is covered too. A repeated text has its old value overwritten and returns 0.
        StrDouble::accessor a;
        const bool added = as_str_double(h)->insert(a, std::string(text));
        a->second = value;
        return added ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

double tbbGenericStrDoubleHashValueDefault(tbbGenericStrDoubleHash h, const char* text,
                                           double deflt) {
    if (!text) return deflt;
    try {
        // The read lock lasts until the double has been copied into the result.
        StrDouble::const_accessor a;
        return as_str_double(h)->find(a, std::string(text)) ? a->second : deflt;
    } catch (const std::bad_alloc&) {
        return deflt;
    }
}

} // extern "C"
