// The scratch tables of the dataframe operations (text to integer, integer to
// integer), the whole-table readers of label tables and the text
// and pair sorts. Scratch tables belong to one operation at a time, so they
// are plain hash tables; the label tables are those of int_hash.cpp.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tbb/concurrent_hash_map.h>
#include <tbb/parallel_sort.h>

#include "conc.h"

namespace {
using StrInt = std::unordered_map<std::string, int32_t>;
using IntInt = std::unordered_map<int32_t, int32_t>;
// The type behind tbbIntStrHash (int_hash.cpp).
using TextMap = tbb::concurrent_hash_map<int32_t, char*>;

StrInt* as_str_int(tbbGenericStrIntHash h) {
    return static_cast<StrInt*>(h);
}
TextMap* as_text_map(tbbIntStrHash h) {
    return static_cast<TextMap*>(h);
}

// strcmp compares bytes as unsigned values and ignores the locale, so "Z" sorts before "a".
// Neither argument may be null.
bool byte_less(const char* a, const char* b) {
    return strcmp(a, b) < 0;
}

// The entries of a label table in ascending key order.
std::vector<std::pair<int32_t, const char*>> sorted_entries(tbbIntStrHash h) {
    // The pairs borrow the table's own text pointers, so they hold only while its entries stay in
    // place. Walking a concurrent_hash_map is not guarded against simultaneous inserts or erases,
    // so the table must be quiet meanwhile.
    std::vector<std::pair<int32_t, const char*>> out;
    out.reserve(as_text_map(h)->size());
    for (auto& item : *as_text_map(h)) out.emplace_back(item.first, item.second);
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// n counts the strings filled in so far, which may be fewer than the array has room for; callers
// use this to undo a half-built list.
void free_texts(char** texts, long n) {
    for (long i = 0; i < n; ++i) free(texts[i]);
    free(texts);
}
} // namespace

extern "C" {

// ---- text to integer

tbbGenericStrIntHash tbbGenericStrIntHashCreate(void) {
    return new (std::nothrow) StrInt();
}

void tbbGenericStrIntHashFree(tbbGenericStrIntHash h) {
    delete as_str_int(h);
}

// Returns 1 for a new key, 0 when an existing key's value was overwritten, and -1 for null text or
// exhausted memory. The key is a std::string copy, so the caller keeps its text.
int tbbGenericStrIntHashInsert(tbbGenericStrIntHash h, const char* text, int32_t value) {
    if (!text) return -1;
    try {
        auto [it, added] = as_str_int(h)->insert_or_assign(text, value);
        return added ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t tbbGenericStrIntHashValue(tbbGenericStrIntHash h, const char* text) {
    if (!text) return TBB_ABSENT_INT;
    // The lookup builds a temporary std::string, which may allocate; the catch keeps that
    // exception from crossing the C interface and reports the key as absent.
    try {
        auto it = as_str_int(h)->find(text);
        // A stored value equal to TBB_ABSENT_INT looks the same as a missing key here;
        // tbbGenericStrIntHashExists tells the two apart.
        return it == as_str_int(h)->end() ? TBB_ABSENT_INT : it->second;
    } catch (const std::bad_alloc&) {
        return TBB_ABSENT_INT;
    }
}

int tbbGenericStrIntHashExists(tbbGenericStrIntHash h, const char* text) {
    if (!text) return 0;
    try {
        return as_str_int(h)->count(text) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

long tbbGenericStrIntHashSize(tbbGenericStrIntHash h) {
    return static_cast<long>(as_str_int(h)->size());
}

char** tbbGenericStrIntHashKeysList(tbbGenericStrIntHash h, int sorted) {
    StrInt* m = as_str_int(h);
    const long n = static_cast<long>(m->size());
    // An empty table still asks for one slot, because calloc of zero bytes may return null, which
    // would read as a failure.
    char** out = static_cast<char**>(calloc(n ? n : 1, sizeof(char*)));
    if (!out) return nullptr;
    long i = 0;
    for (const auto& item : *m) {
        if (!(out[i] = strdup(item.first.c_str()))) {
            free_texts(out, i);
            return nullptr;
        }
        ++i;
    }
    // Any other value of the flag leaves the hash table's unspecified order. The final 0 asks for
    // ascending order.
    if (sorted == 1) tbb_sort_sa_list(out, n, 0);
    return out;
}

// Swaps the roles of key and value: {"a": 1, "b": 2} becomes {1: "a", 2: "b"}. Texts that share an
// integer compete for one key, so the result can hold fewer entries than the source.
tbbIntStrHash tbbGenericStrIntToIntStr(tbbGenericStrIntHash h) {
    tbbIntStrHash out = tbbIntStrHashCreateN(static_cast<long>(as_str_int(h)->size()));
    if (!out) return nullptr;
    for (const auto& item : *as_str_int(h)) {
        char* copy = strdup(item.first.c_str());
        if (!copy || tbbIntStrHashInsert(out, item.second, copy) < 0) {
            tbbIntStrHashFree(out);
            return nullptr;
        }
    }
    return out;
}

// ---- integer to integer

tbbGenericIntIntHash tbbGenericIntIntHashCreate(void) {
    return new (std::nothrow) IntInt();
}

void tbbGenericIntIntHashFree(tbbGenericIntIntHash h) {
    delete static_cast<IntInt*>(h);
}

int tbbGenericIntIntHashInsert(tbbGenericIntIntHash h, int32_t key, int32_t value) {
    try {
        auto [it, added] = static_cast<IntInt*>(h)->insert_or_assign(key, value);
        return added ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

int32_t tbbGenericIntIntHashValue(tbbGenericIntIntHash h, int32_t key) {
    IntInt* m = static_cast<IntInt*>(h);
    // An integer lookup allocates nothing, so unlike the text version it needs no try block.
    auto it = m->find(key);
    return it == m->end() ? TBB_ABSENT_INT : it->second;
}

// ---- label tables read whole

int tbbIntStrHashPairs(tbbIntStrHash h, int32_t** keys, char*** texts, long* n, int sorted) {
    *keys = nullptr;
    *texts = nullptr;
    *n = 0;
    // The outputs already read as empty and are set only once both arrays are complete, so a
    // return of 30 leaves null pointers and a zero count.
    try {
        std::vector<std::pair<int32_t, const char*>> entries;
        if (sorted == 1) {
            entries = sorted_entries(h);
        } else {
            for (auto& item : *as_text_map(h)) entries.emplace_back(item.first, item.second);
        }
        const long count = static_cast<long>(entries.size());
        int32_t* k = static_cast<int32_t*>(malloc((count ? count : 1) * sizeof(int32_t)));
        char** t = static_cast<char**>(calloc(count ? count : 1, sizeof(char*)));
        if (!k || !t) {
            free(k);
            free(t);
            return 30;
        }
        for (long i = 0; i < count; ++i) {
            k[i] = entries[size_t(i)].first;
            // A null label comes out as an empty string, so callers find no null among the n
            // texts. Each text is its own allocation, separate from the table.
            if (!(t[i] = strdup(entries[size_t(i)].second ? entries[size_t(i)].second : ""))) {
                free(k);
                free_texts(t, i);
                return 30;
            }
        }
        *keys = k;
        *texts = t;
        *n = count;
        return 0;
    } catch (const std::bad_alloc&) {
        return 30;
    }
}

tbbGenericStrIntHash tbbIntStrHashReverseMapShallow(tbbIntStrHash h) {
    StrInt* out = new (std::nothrow) StrInt();
    if (!out) return nullptr;
    try {
        out->reserve(as_text_map(h)->size());
        for (auto& item : *as_text_map(h)) {
            // A std::string key cannot be built from a null pointer, so entries without text are
            // left out.
            if (!item.second) continue;
            auto [it, added] = out->try_emplace(item.second, item.first);
            // When labels repeat, the smallest key wins whatever the visiting order: 7 and 3 both
            // labelled "x" give "x" -> 3.
            if (!added && item.first < it->second) it->second = item.first;
        }
        return out;
    } catch (const std::bad_alloc&) {
        delete out;
        return nullptr;
    }
}

// Scans the whole table on each call, with the same smallest-key rule for repeated labels as
// tbbIntStrHashReverseMapShallow. For many lookups, building that map once costs less.
int32_t tbbIntStrHashKeyFromValue(tbbIntStrHash h, const char* text) {
    int32_t best = TBB_ABSENT_INT;
    bool found = false;
    if (!text) return best;
    for (auto& item : *as_text_map(h)) {
        // The found flag lets the first match replace the TBB_ABSENT_INT start value, which must
        // not take part in the comparison.
        if (item.second && strcmp(item.second, text) == 0 && (!found || item.first < best)) {
            best = item.first;
            found = true;
        }
    }
    return best;
}

tbbIntStrHash tbbIntStrHashCopyApply(tbbIntStrHash h, char* (*fn)(const char* text, void* user),
                                     void* user) {
    tbbIntStrHash out = tbbIntStrHashCreateN(static_cast<long>(as_text_map(h)->size()));
    if (!out) return nullptr;
    try {
        // fn runs on the calling thread in ascending key order, so a callback that keeps state in
        // user sees a repeatable sequence. It receives "" for a null label.
        for (const auto& [key, text] : sorted_entries(h)) {
            char* t = fn(text ? text : "", user);
            // A null from fn abandons the whole copy, and the partly filled table is released.
            if (!t || tbbIntStrHashInsert(out, key, t) < 0) {
                tbbIntStrHashFree(out);
                return nullptr;
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        tbbIntStrHashFree(out);
        return nullptr;
    }
}

// ---- sorts

void tbb_sort_sa_list(char** texts, long n, int descending) {
    if (n < 2) return;
    // Descending order comes from swapping the comparator's arguments. parallel_sort is not
    // stable, so pointers to equal strings may change places.
    if (descending == 1)
        tbb::parallel_sort(texts, texts + n,
                           [](const char* a, const char* b) { return byte_less(b, a); });
    else
        tbb::parallel_sort(texts, texts + n, byte_less);
}

void tbb_sort_struct_ints(int32_t* pairs, long n, int) {
    if (n < 2) return;
    // Pairs with equal first integers keep their order, so that the positions
    // of equal column indices stay as they were given.
    std::vector<std::pair<int32_t, int32_t>> v(static_cast<size_t>(n));
    // The input is n pairs laid flat, 2 * n integers in all. With n = 3, {3,0, 1,1, 3,2} becomes
    // {1,1, 3,0, 3,2}: the two pairs starting with 3 stay in their given order.
    for (long i = 0; i < n; ++i) v[size_t(i)] = {pairs[2 * i], pairs[2 * i + 1]};
    std::stable_sort(v.begin(), v.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (long i = 0; i < n; ++i) {
        pairs[2 * i] = v[size_t(i)].first;
        pairs[2 * i + 1] = v[size_t(i)].second;
    }
}

} // extern "C"
