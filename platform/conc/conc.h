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

// Integer- and text-keyed tables (the dataframe column metadata of a
// workspace, label texts of string and category columns).

#include <stdint.h>

// Unsigned 32-bit keys to records. The table holds the record pointers only;
// clearing or freeing it leaves the records to their owner.
typedef void* tbbUIntPtrHash;

tbbUIntPtrHash tbbUIntPtrHashCreate(void);  // null when out of memory
void tbbUIntPtrHashFree(tbbUIntPtrHash h);  // null is ignored
// 1 added; 0 when the key is present already (the entry is left as it was);
// -1 when out of memory.
int tbbUIntPtrHashInsert(tbbUIntPtrHash h, uint32_t key, void* record);
void* tbbUIntPtrHashValue(tbbUIntPtrHash h, uint32_t key);  // null when absent
int tbbUIntPtrHashTake(tbbUIntPtrHash h, uint32_t key);     // 1 removed, 0 absent
void tbbUIntPtrHashIncrease(tbbUIntPtrHash h, long n);      // room for n more
// Calls fn for every record; fn must not change the table.
void tbbUIntPtrHashIterate(tbbUIntPtrHash h, void (*fn)(void* record, void* user), void* user);
void tbbUIntPtrHashClear(tbbUIntPtrHash h);
long tbbUIntPtrHashSize(tbbUIntPtrHash h);

// Signed 32-bit keys to heap texts that the table owns: an inserted text is
// handed over, a replaced or removed one freed.
typedef void* tbbIntStrHash;

tbbIntStrHash tbbIntStrHashCreate(void);     // null when out of memory
tbbIntStrHash tbbIntStrHashCreateN(long n);  // with room for n entries
void tbbIntStrHashFree(tbbIntStrHash h);     // frees the texts too; null is ignored
// Takes over text (a malloc block): 1 added, 0 replaced an existing entry
// (whose text is freed), -1 out of memory (text freed).
int tbbIntStrHashInsert(tbbIntStrHash h, int32_t key, char* text);
const char* tbbIntStrHashValue(tbbIntStrHash h, int32_t key);  // null when absent
int tbbIntStrHashExists(tbbIntStrHash h, int32_t key);         // 1 present, 0 absent
long tbbIntStrHashSize(tbbIntStrHash h);
void tbbIntStrHashIncrease(tbbIntStrHash h, long n);
// An independent copy holding its own copies of the texts; null when out of memory.
tbbIntStrHash tbbIntStrHashClone(tbbIntStrHash h);

// Pairs (text, unsigned 32-bit key) to a signed 32-bit index: the column
// names of every dataframe of a workspace. The table keeps its own copy of
// each text.
typedef void* tbbStrToUIntIntMapHash;

tbbStrToUIntIntMapHash tbbStrToUIntIntMapHashCreate(void);  // null when out of memory
void tbbStrToUIntIntMapHashFree(tbbStrToUIntIntMapHash h);  // null is ignored
// Enters the pair with the index, replacing the index of a present pair:
// 1 added, 0 replaced, -1 out of memory.
int tbbStrToUIntIntMapHashInsert(tbbStrToUIntIntMapHash h, const char* text, uint32_t key,
                                 int32_t index);
// The index, or -1 when the pair is absent.
int32_t tbbStrToUIntIntMapHashValue(tbbStrToUIntIntMapHash h, const char* text, uint32_t key);
int tbbStrToUIntIntMapHashValueExists(tbbStrToUIntIntMapHash h, const char* text, uint32_t key);
int tbbStrToUIntIntMapHashRemove(tbbStrToUIntIntMapHash h, const char* text, uint32_t key);
void tbbStrToUIntIntMapHashClear(tbbStrToUIntIntMapHash h);
long tbbStrToUIntIntMapHashSize(tbbStrToUIntIntMapHash h);

#ifdef __cplusplus
}
#endif

// Scratch tables of the dataframe operations: private to one operation, so
// their callers never share them between threads.
#ifdef __cplusplus
extern "C" {
#endif

// Text to signed 32-bit integer. The table keeps its own copies of the texts.
typedef void* tbbGenericStrIntHash;
#define TBB_ABSENT_INT INT32_MIN // the value of an absent key

tbbGenericStrIntHash tbbGenericStrIntHashCreate(void); // null when out of memory
void tbbGenericStrIntHashFree(tbbGenericStrIntHash h); // null is ignored
// Inserts or replaces: 1 added, 0 replaced, -1 out of memory.
int tbbGenericStrIntHashInsert(tbbGenericStrIntHash h, const char* text, int32_t value);
int32_t tbbGenericStrIntHashValue(tbbGenericStrIntHash h, const char* text); // or TBB_ABSENT_INT
int tbbGenericStrIntHashExists(tbbGenericStrIntHash h, const char* text);
long tbbGenericStrIntHashSize(tbbGenericStrIntHash h);
// A new malloc'd array of heap copies of the texts, in ascending byte order
// when sorted is 1; the caller frees the array and the texts. Null when out of
// memory (or for an empty table).
char** tbbGenericStrIntHashKeysList(tbbGenericStrIntHash h, int sorted);
// A new integer-to-text table with the pairs reversed, holding its own copies
// of the texts; null when out of memory.
tbbIntStrHash tbbGenericStrIntToIntStr(tbbGenericStrIntHash h);

// Signed 32-bit integer to signed 32-bit integer.
typedef void* tbbGenericIntIntHash;
tbbGenericIntIntHash tbbGenericIntIntHashCreate(void);
void tbbGenericIntIntHashFree(tbbGenericIntIntHash h);
int tbbGenericIntIntHashInsert(tbbGenericIntIntHash h, int32_t key, int32_t value);
int32_t tbbGenericIntIntHashValue(tbbGenericIntIntHash h, int32_t key); // or TBB_ABSENT_INT

// A set of texts (own copies); inserts may come from several threads at once.
typedef void* tbbGenericStrHash;
tbbGenericStrHash tbbGenericStrHashCreate(void);
void tbbGenericStrHashFree(tbbGenericStrHash h);
int tbbGenericStrHashInsert(tbbGenericStrHash h, const char* text); // 1 added, 0 present, -1
int tbbGenericStrHashExists(tbbGenericStrHash h, const char* text);

// Label tables read whole. Pairs lists the entries, in ascending key order
// when sorted is 1, into new malloc'd arrays (texts are heap copies the
// caller owns): 0, or 30 when out of memory (nothing is kept).
int tbbIntStrHashPairs(tbbIntStrHash h, int32_t** keys, char*** texts, long* n, int sorted);
// A text-to-integer table over the label texts (the lowest key of a text
// that several keys share); null when out of memory.
tbbGenericStrIntHash tbbIntStrHashReverseMapShallow(tbbIntStrHash h);
// The lowest key whose text equals text, or TBB_ABSENT_INT.
int32_t tbbIntStrHashKeyFromValue(tbbIntStrHash h, const char* text);
// A new table of the same keys whose texts are fn(text, user): heap texts the
// table takes over; null when fn returns null or memory runs out.
tbbIntStrHash tbbIntStrHashCopyApply(tbbIntStrHash h, char* (*fn)(const char* text, void* user),
                                     void* user);

// Sorts: texts in ascending byte order (descending when descending is 1);
// pairs of 32-bit integers by their first integer, ascending (stable).
void tbb_sort_sa_list(char** texts, long n, int descending);
void tbb_sort_struct_ints(int32_t* pairs, long n, int stable);

#ifdef __cplusplus
}
#endif
