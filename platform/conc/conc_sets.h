// The tables of the set, mode and aggregation intrinsics, over oneTBB's
// concurrent hash map; inserts may come from several threads at once.
// - the string set of conc.h: sized creation, and its
//   texts read back as a new string array holding each distinct text once
//   (in ascending byte order);
// - counted values: how often each double was inserted, and the most
//   frequent one (on ties the smallest in the engine's numeric order);
// - double to integer: a key's integer, and the distinct keys;
// - text to double: a text's value, or a default for an absent text.
// Double keys compare as values: 0 and -0 are one key, and every NaN-class
// value (upper 16 bits, sign cleared, above 0x7FF0) is one key.
#pragma once

#include <stdint.h>

#include "conc.h"

#ifdef __cplusplus
extern "C" {
#endif

// A set sized for about n texts; null when out of memory.
tbbGenericStrHash tbbGenericStrHashCreateN(long n);
long tbbGenericStrHashSize(tbbGenericStrHash h);
// A malloc'd block of four words: the data (entries of offset and size,
// then the packed NUL-terminated texts), the rows, the columns (as_column
// nonzero: a column; else a row) and the word count of a string array of
// the distinct texts. Null when out of memory or when the set is empty.
uint64_t* tbbGenericStrHashKeys(tbbGenericStrHash h, int as_column);

typedef void* tbbDoubleCountedDoubleHash;
typedef void* tbbGenericDoubleCountedDoubleHash;

tbbDoubleCountedDoubleHash tbbDoubleCountedDoubleHashCreate(void); // null when out of memory
void tbbDoubleCountedDoubleHashFree(tbbDoubleCountedDoubleHash h); // null is ignored
// Raises the count of value by one (weight is not used); 0, -1 out of memory.
int tbbDoubleCountedDoubleHashInsert(tbbDoubleCountedDoubleHash h, double value, double weight);
// The most frequent value into *mode and *status 1; *status 0 when empty.
void tbbDoubleCountedDoubleHashMode(tbbDoubleCountedDoubleHash h, double* mode, int32_t* status);

tbbGenericDoubleCountedDoubleHash tbbGenericDoubleCountedDoubleHashCreate(void);
void tbbGenericDoubleCountedDoubleHashFree(tbbGenericDoubleCountedDoubleHash h);
int tbbGenericDoubleCountedDoubleHashInsert(tbbGenericDoubleCountedDoubleHash h, double value,
                                            double weight);
void tbbGenericDoubleCountedDoubleHashMode(tbbGenericDoubleCountedDoubleHash h, double* mode,
                                           int32_t* status);
void tbbGenericDoubleCountedDoubleHashClear(tbbGenericDoubleCountedDoubleHash h);

typedef void* tbbGenericDoubleIntHash;

tbbGenericDoubleIntHash tbbGenericDoubleIntHashCreate(void); // null when out of memory
void tbbGenericDoubleIntHashFree(tbbGenericDoubleIntHash h); // null is ignored
// Adds key or replaces its integer: 1 added, 0 replaced, -1 out of memory.
int tbbGenericDoubleIntHashInsert(tbbGenericDoubleIntHash h, int32_t value, double key);
// The key's integer; -1 when absent.
int32_t tbbGenericDoubleIntHashValue(tbbGenericDoubleIntHash h, double key);
// A malloc'd array of the distinct keys (in no particular order) and their
// count in *count; null (count 0) when empty or out of memory.
double* tbbGenericDoubleIntHashKeys(tbbGenericDoubleIntHash h, int64_t* count);

typedef void* tbbGenericStrDoubleHash;

tbbGenericStrDoubleHash tbbGenericStrDoubleHashCreate(void); // null when out of memory
void tbbGenericStrDoubleHashFree(tbbGenericStrDoubleHash h); // null is ignored
// Adds text (copied) or replaces its value: 1 added, 0 replaced, -1 out of memory.
int tbbGenericStrDoubleHashInsert(tbbGenericStrDoubleHash h, const char* text, double value);
// The text's value, or deflt when it is absent.
double tbbGenericStrDoubleHashValueDefault(tbbGenericStrDoubleHash h, const char* text,
                                           double deflt);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include <cstring>

// The bits a double key is stored and compared by: -0 folds into 0 and
// every NaN-class value into one NaN key (conc_nan_key), so that the tables
// count what the engine's orders call equal.
constexpr uint64_t conc_nan_key = 0x7FFFFFFF00000000ull;
inline uint64_t conc_key_bits(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    if (((b >> 48) & 0x7FFF) > 0x7FF0) return conc_nan_key;
    if (x == 0.0) return 0;
    return b;
}
#endif
