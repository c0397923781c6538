// The string set's sized creation and the string array of its distinct
// texts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "conc_sets.h"

namespace {

// The type behind tbbGenericStrHash (scratch_tables.cpp, which also holds
// its Create, Free, Insert and Exists).
using StrSet = std::unordered_set<std::string>;

StrSet* as_set(tbbGenericStrHash h) {
    return static_cast<StrSet*>(h);
}

} // namespace

extern "C" {

tbbGenericStrHash tbbGenericStrHashCreateN(long n) {
    try {
        auto* set = new StrSet();
        set->reserve(size_t(n > 0 ? n : 1));
        return set;
    } catch (...) {
        return nullptr;
    }
}

long tbbGenericStrHashSize(tbbGenericStrHash h) {
    return long(as_set(h)->size());
}

uint64_t* tbbGenericStrHashKeys(tbbGenericStrHash h, int as_column) {
    std::vector<const std::string*> keys;
    try {
        keys.reserve(as_set(h)->size());
        for (const std::string& text : *as_set(h)) keys.push_back(&text);
    } catch (...) {
        return nullptr;
    }
    if (keys.empty()) return nullptr;
    std::sort(keys.begin(), keys.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    const uint64_t n = keys.size();
    uint64_t text_bytes = 0;
    for (const std::string* k : keys) text_bytes += k->size() + 1;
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
        data[2 * i] = offset;
        data[2 * i + 1] = k.size() + 1;
        std::memcpy(area + offset, k.c_str(), k.size() + 1);
        offset += k.size() + 1;
    }
    block[0] = reinterpret_cast<uint64_t>(data);
    block[1] = as_column ? n : 1;
    block[2] = as_column ? 1 : n;
    block[3] = words;
    return block;
}

} // extern "C"
