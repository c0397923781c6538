// The concurrent-containers layer: concurrent hash tables, parallel sorts and
// thread pools used by the engine as opaque handles, over oneTBB.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// A concurrent set of addresses (the freed-address tables of stack unwinding,
// the workspace's cleanup-handler set, open spreadsheet books).
typedef void* tbbAddressHash;

tbbAddressHash tbbAddressHashCreate(void);  // null when out of memory
void tbbAddressHashFree(tbbAddressHash h);  // null is ignored
int tbbAddressHashExists(tbbAddressHash h, const void* p);  // 1 present, 0 absent
int tbbAddressHashInsert(tbbAddressHash h, const void* p);  // 1 added, 0 already there
int tbbAddressHashRemove(tbbAddressHash h, const void* p);  // 1 removed, 0 absent
// Calls fn for every address in the set; fn must not change the set.
void tbbAddressHashIterate(tbbAddressHash h, void (*fn)(void* p, void* user), void* user);
void tbbAddressHashClear(tbbAddressHash h);
long tbbAddressHashSize(tbbAddressHash h);

#ifdef __cplusplus
}
#endif
