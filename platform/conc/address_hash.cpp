// The address set (tbbAddressHash) over oneTBB's concurrent hash map: the
// table of freed or shared addresses that unwinding consults.
#include <cstdint>
#include <new>

#include <tbb/concurrent_hash_map.h>

#include "conc.h"

namespace {
using AddressMap = tbb::concurrent_hash_map<uintptr_t, char>;

AddressMap* as_map(tbbAddressHash h) { return static_cast<AddressMap*>(h); }
uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

extern "C" {

tbbAddressHash tbbAddressHashCreate(void) { return new (std::nothrow) AddressMap(); }

void tbbAddressHashFree(tbbAddressHash h) { delete as_map(h); }

int tbbAddressHashExists(tbbAddressHash h, const void* p) {
    // The accessor read-locks the found entry until the return, so a concurrent erase of that
    // address waits.
    AddressMap::const_accessor acc;
    return as_map(h)->find(acc, key(p)) ? 1 : 0;
}

int tbbAddressHashInsert(tbbAddressHash h, const void* p) {
    // The map's char is only filler; when two threads insert one address together, exactly one of
    // them gets 1.
    return as_map(h)->insert(AddressMap::value_type(key(p), 0)) ? 1 : 0;
}

int tbbAddressHashRemove(tbbAddressHash h, const void* p) {
    return as_map(h)->erase(key(p)) ? 1 : 0;
}

void tbbAddressHashIterate(tbbAddressHash h, void (*fn)(void* p, void* user), void* user) {
    // Walking the map takes no entry locks, so other threads must not insert or erase meanwhile
    // either.
    for (auto& item : *as_map(h)) fn(reinterpret_cast<void*>(item.first), user);
}

// Like the walk, clearing must not overlap other calls on the same table.
void tbbAddressHashClear(tbbAddressHash h) { as_map(h)->clear(); }

long tbbAddressHashSize(tbbAddressHash h) { return static_cast<long>(as_map(h)->size()); }
}
