// Growable arrays and string copies, shared across the engine and exported by
// the run-time procedure library under the same names.
//
// Records are plain structures owned by the caller; their buffers are
// malloc/realloc/free because a squeezed buffer becomes an engine value's data.
// Results: 0 success, 30 out of memory, 100 null record (or text, where said).
// A failed growth leaves count, capacity and contents as they were.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct ValueDescriptor;
struct StringArrayEntry;

// Strings packed one after another into one text buffer, each with its NUL;
// entries hold {offset in text, size with NUL}, the StringArrayData entry form.
struct DynamicStringArray {
    StringArrayEntry* entries;
    uint64_t count;
    uint64_t capacity;
    char* text;
    uint64_t used;
    uint64_t text_capacity;
};
static_assert(sizeof(DynamicStringArray) == 48);

// A growing text; it carries no terminator until it is squeezed.
struct DynamicString {
    char* text;
    uint64_t length;
    uint64_t capacity;
};
static_assert(sizeof(DynamicString) == 24);

struct DynamicIntArray {
    int32_t* data;
    int64_t count;
    int64_t capacity;
};
static_assert(sizeof(DynamicIntArray) == 24);

struct DynamicDoubleArray {
    double* data;
    int64_t count;
    int64_t capacity;
};
static_assert(sizeof(DynamicDoubleArray) == 24);

struct DynamicSsizeArray {
    ssize_t* data;
    int64_t count;
    int64_t capacity;
};
static_assert(sizeof(DynamicSsizeArray) == 24);

// A list of heap strings, each a copy owned by the list.
struct DynamicCStringList {
    char** items;
    uint64_t count;
    uint64_t capacity;
};
static_assert(sizeof(DynamicCStringList) == 24);

// Growable string array. A zeroed record initialises itself on the first add.
int dynamic_sa_init_ex(DynamicStringArray* sa, uint64_t n, uint64_t text_size);
int dynamic_sa_init_n(DynamicStringArray* sa, uint64_t n); // 1024 text bytes
int dynamic_sa_init(DynamicStringArray* sa);               // 5 entries
// Appends the first n characters of text, or all of it when n is negative.
int dynamic_sa_add_n(DynamicStringArray* sa, const char* text, int64_t n);
int dynamic_sa_add(DynamicStringArray* sa, const char* text);
char* dynamic_sa_get_element(const DynamicStringArray* sa, uint64_t i);
char* dynamic_sa_get_last_element(const DynamicStringArray* sa);
void dynamic_sa_free(DynamicStringArray* sa);
// Hand the storage to value and zero the record: a STRING of all the texts
// (with their NULs) one after another, or a STRARRAY of rows x (count / rows).
int dynamic_sa_squeeze_to_str(DynamicStringArray* sa, ValueDescriptor* value);
int dynamic_sa_squeeze_ex(DynamicStringArray* sa, ValueDescriptor* value, int64_t rows);
// A STRING when exactly one string is held, else a STRARRAY.
int dynamic_sa_squeeze_auto_ex(DynamicStringArray* sa, ValueDescriptor* value, int64_t rows);
int dynamic_sa_squeeze_auto(DynamicStringArray* sa, ValueDescriptor* value); // a column
int dynamic_sa_squeeze(DynamicStringArray* sa, ValueDescriptor* value);      // a column

// Growable string. A zeroed record initialises itself on the first add.
int dynamic_str_init_existing(DynamicString* ds, char* heap_text); // adopts heap_text
int dynamic_str_init_n(DynamicString* ds, uint64_t n);
int dynamic_str_init(DynamicString* ds); // 256 bytes
int dynamic_str_add_n(DynamicString* ds, const char* text, uint64_t n);
int dynamic_str_add(DynamicString* ds, const char* text);
int dynamic_str_add_int(DynamicString* ds, int i);
int dynamic_str_add_ch(DynamicString* ds, char c);
void dynamic_str_free(DynamicString* ds);
// The terminated text in whole zero-padded 8-byte words, owned by the caller;
// the record is reset. Null (and the record untouched) when memory runs out.
char* dynamic_str_squeeze_ptr(DynamicString* ds);
// Hands the text to value as a STRING.
int dynamic_str_squeeze(DynamicString* ds, ValueDescriptor* value);

// Growable number arrays; they must be initialised before the first add.
int dynamic_int_init_n(DynamicIntArray* a, int64_t n);
int dynamic_int_init(DynamicIntArray* a); // capacity 8
int dynamic_int_add(DynamicIntArray* a, int32_t x);
// The elements, shrunk to count, owned by the caller; the record is reset.
// Null for an empty array or when the shrink fails (the record is then kept).
int32_t* dynamic_int_take(DynamicIntArray* a);
int dynamic_int_squeeze(DynamicIntArray* a); // 30 also for an empty array
void dynamic_int_free(DynamicIntArray* a);

int dynamic_double_init_n(DynamicDoubleArray* a, int64_t n);
int dynamic_double_init(DynamicDoubleArray* a);
int dynamic_double_add(DynamicDoubleArray* a, double x);
double* dynamic_double_take(DynamicDoubleArray* a);
int dynamic_double_squeeze(DynamicDoubleArray* a);
void dynamic_double_free(DynamicDoubleArray* a);

int dynamic_ssizet_init_n(DynamicSsizeArray* a, int64_t n);
int dynamic_ssizet_init(DynamicSsizeArray* a);
int dynamic_ssizet_add(DynamicSsizeArray* a, ssize_t x);
ssize_t* dynamic_ssizet_take(DynamicSsizeArray* a);
int dynamic_ssize_t_squeeze(DynamicSsizeArray* a);
void dynamic_ssize_t_free(DynamicSsizeArray* a);

// Growable list of heap strings. A zeroed record initialises itself on the first add.
int dynamic_cstringlist_init_n(DynamicCStringList* l, uint64_t n);
int dynamic_cstringlist_init(DynamicCStringList* l);                  // 5 entries
int dynamic_cstringlist_add(DynamicCStringList* l, const char* text); // stores a copy
char* dynamic_cstringlist_get_last_element(const DynamicCStringList* l);
int dynamic_cstringlist_squeeze(DynamicCStringList* l);
void dynamic_cstringlist_free_shallow(DynamicCStringList* l); // the array only
void dynamic_cstringlist_free(DynamicCStringList* l);         // the texts and the array

// Copies min(size - 1, strlen(src)) characters and a NUL; returns the number
// copied (not the length of src). Nothing is written when size is 0.
size_t g_strlcpy(char* dst, const char* src, size_t size);
// A heap block of size bytes holding src cut to size - 1 characters, every byte
// after the text zero; null for a null src or when memory runs out. src need
// not be terminated within size bytes.
char* copy_string_ex(const char* src, size_t size);
char* copy_string(const char* src); // size strlen + 1
// copy_string_ex with size rounded up to a multiple of 8, so the block can be
// STRING data as it stands.
char* copy_string_for_symbol_ex(const char* src, size_t n);
char* copy_string_for_symbol(const char* src);
