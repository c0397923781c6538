// Growable arrays and string copies.
#include "dynarray.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "value.h"

namespace {
constexpr int OK = 0;
constexpr int NO_MEMORY = 30;
constexpr int BAD_RECORD = 100;

// Growth by 1.5, rounded up, in floating point as the sizes are specified;
// never less than minimum. 0 when the result does not fit a size.
uint64_t grown(double base, uint64_t minimum) {
    double g = std::ceil(base * 1.5);
    if (!(g < 18446744073709551616.0)) return 0;
    uint64_t n = static_cast<uint64_t>(g);
    return n < minimum ? minimum : n;
}

// realloc of count elements of elem bytes; null when the byte size overflows
// or memory runs out (the old block is then untouched).
void* resize(void* p, uint64_t count, size_t elem) {
    if (count == 0) count = 1;
    if (count > SIZE_MAX / elem) return nullptr;
    return realloc(p, count * elem);
}

uint64_t words_for(uint64_t bytes) {
    return (bytes + 7) / 8;
}

void set_value(ValueDescriptor* v, uint32_t type, void* data, uint64_t count, int64_t rows,
               int64_t cols) {
    memset(v, 0, sizeof(*v));
    v->type = type;
    v->data = data;
    v->count = count;
    v->rows = rows;
    v->cols = cols;
}

template <class Array, class T> int number_init_n(Array* a, int64_t n) {
    if (!a || n < 0) return BAD_RECORD;
    T* p = static_cast<T*>(resize(nullptr, static_cast<uint64_t>(n), sizeof(T)));
    if (!p) return NO_MEMORY;
    a->data = p;
    a->count = 0;
    a->capacity = n;
    return OK;
}

template <class Array, class T> int number_add(Array* a, T x) {
    if (!a || !a->data) return BAD_RECORD;
    if (a->count >= a->capacity) {
        uint64_t cap = grown(static_cast<double>(a->count + 1), a->count + 1);
        T* p = cap ? static_cast<T*>(resize(a->data, cap, sizeof(T))) : nullptr;
        if (!p) return NO_MEMORY;
        a->data = p;
        a->capacity = static_cast<int64_t>(cap);
    }
    a->data[a->count++] = x;
    return OK;
}

template <class Array, class T> bool number_shrink(Array* a) {
    if (a->capacity > a->count) {
        T* p = static_cast<T*>(resize(a->data, a->count, sizeof(T)));
        if (!p) return false;
        a->data = p;
        a->capacity = a->count;
    }
    return true;
}

template <class Array, class T> T* number_take(Array* a) {
    if (!a || !a->data || a->count <= 0) return nullptr;
    if (!number_shrink<Array, T>(a)) return nullptr;
    T* p = a->data;
    a->data = nullptr;
    a->count = a->capacity = 0;
    return p;
}

template <class Array, class T> int number_squeeze(Array* a) {
    if (!a || !a->data || a->count <= 0) return NO_MEMORY;
    return number_shrink<Array, T>(a) ? OK : NO_MEMORY;
}

template <class Array> void number_free(Array* a) {
    if (!a) return;
    free(a->data);
    a->data = nullptr;
    a->count = a->capacity = 0;
}
} // namespace

// ---- growable string array

int dynamic_sa_init_ex(DynamicStringArray* sa, uint64_t n, uint64_t text_size) {
    if (!sa) return BAD_RECORD;
    auto* entries = static_cast<StringArrayEntry*>(resize(nullptr, n, sizeof(StringArrayEntry)));
    char* text = static_cast<char*>(resize(nullptr, text_size, 1));
    if (!entries || !text) {
        free(entries);
        free(text);
        return NO_MEMORY;
    }
    *sa = {entries, 0, n, text, 0, text_size};
    return OK;
}

int dynamic_sa_init_n(DynamicStringArray* sa, uint64_t n) {
    return dynamic_sa_init_ex(sa, n, 1024);
}

int dynamic_sa_init(DynamicStringArray* sa) {
    return dynamic_sa_init_n(sa, 5);
}

int dynamic_sa_add_n(DynamicStringArray* sa, const char* text, int64_t n) {
    if (!sa || !text) return BAD_RECORD;
    if (!sa->entries) {
        int rc = dynamic_sa_init(sa);
        if (rc) return rc;
    }
    const uint64_t len = n < 0 ? strlen(text) : static_cast<uint64_t>(n);
    if (len == UINT64_MAX) return NO_MEMORY;
    const uint64_t size = len + 1;
    if (sa->count == sa->capacity) {
        uint64_t cap = grown(static_cast<double>(sa->capacity), sa->capacity + 1);
        void* p = cap ? resize(sa->entries, cap, sizeof(StringArrayEntry)) : nullptr;
        if (!p) return NO_MEMORY;
        sa->entries = static_cast<StringArrayEntry*>(p);
        sa->capacity = cap;
    }
    if (size > sa->text_capacity - sa->used) {
        uint64_t cap = grown(static_cast<double>(sa->text_capacity) + static_cast<double>(size),
                             sa->used + size);
        void* p = cap && cap > sa->used ? resize(sa->text, cap, 1) : nullptr;
        if (!p) return NO_MEMORY;
        sa->text = static_cast<char*>(p);
        sa->text_capacity = cap;
    }
    uint64_t offset = 0;
    if (sa->count) {
        const StringArrayEntry& prev = sa->entries[sa->count - 1];
        offset = prev.offset + prev.size;
    }
    memcpy(sa->text + offset, text, len);
    sa->text[offset + len] = '\0';
    sa->entries[sa->count] = {offset, size};
    sa->count++;
    sa->used += size;
    return OK;
}

int dynamic_sa_add(DynamicStringArray* sa, const char* text) {
    return dynamic_sa_add_n(sa, text, -1);
}

char* dynamic_sa_get_element(const DynamicStringArray* sa, uint64_t i) {
    if (!sa || i >= sa->count) return nullptr;
    return sa->text + sa->entries[i].offset;
}

char* dynamic_sa_get_last_element(const DynamicStringArray* sa) {
    if (!sa || sa->count == 0) return nullptr;
    return dynamic_sa_get_element(sa, sa->count - 1);
}

void dynamic_sa_free(DynamicStringArray* sa) {
    if (!sa) return;
    free(sa->entries);
    free(sa->text);
    *sa = {};
}

int dynamic_sa_squeeze_to_str(DynamicStringArray* sa, ValueDescriptor* value) {
    if (!sa || !value) return BAD_RECORD;
    // With nothing added the result is the empty text.
    const uint64_t used = sa->used ? sa->used : 1;
    const uint64_t words = words_for(used);
    char* text = static_cast<char*>(resize(sa->text, words, 8));
    if (!text) return NO_MEMORY;
    memset(text + sa->used, 0, words * 8 - sa->used);
    free(sa->entries);
    *sa = {};
    set_value(value, STRING, text, words, 1, static_cast<int64_t>(used));
    return OK;
}

int dynamic_sa_squeeze_ex(DynamicStringArray* sa, ValueDescriptor* value, int64_t rows) {
    if (!sa || !value || rows <= 0 || sa->count == 0) return BAD_RECORD;
    // The value holds rows x cols elements; strings beyond them (when count is
    // not a multiple of rows) are dropped, so that the texts start right after
    // the rows * cols entries as StringArrayData requires.
    const int64_t cols = static_cast<int64_t>(sa->count) / rows;
    if (cols == 0) return BAD_RECORD;
    const uint64_t n = static_cast<uint64_t>(rows * cols);
    const uint64_t text_bytes = sa->entries[n - 1].offset + sa->entries[n - 1].size;
    const uint64_t head = 16 * n;
    const uint64_t words = words_for(head + text_bytes);
    char* block = static_cast<char*>(resize(sa->entries, words, 8));
    if (!block) return NO_MEMORY;
    memcpy(block + head, sa->text, text_bytes);
    memset(block + head + text_bytes, 0, words * 8 - head - text_bytes);
    free(sa->text);
    *sa = {};
    set_value(value, STRARRAY, block, words, rows, cols);
    return OK;
}

int dynamic_sa_squeeze_auto_ex(DynamicStringArray* sa, ValueDescriptor* value, int64_t rows) {
    if (sa && sa->count == 1) return dynamic_sa_squeeze_to_str(sa, value);
    return dynamic_sa_squeeze_ex(sa, value, rows);
}

int dynamic_sa_squeeze_auto(DynamicStringArray* sa, ValueDescriptor* value) {
    if (!sa) return BAD_RECORD;
    return dynamic_sa_squeeze_auto_ex(sa, value, static_cast<int64_t>(sa->count));
}

int dynamic_sa_squeeze(DynamicStringArray* sa, ValueDescriptor* value) {
    if (!sa) return BAD_RECORD;
    return dynamic_sa_squeeze_ex(sa, value, static_cast<int64_t>(sa->count));
}

// ---- growable string

int dynamic_str_init_existing(DynamicString* ds, char* heap_text) {
    if (!ds || !heap_text) return BAD_RECORD;
    const uint64_t len = strlen(heap_text);
    *ds = {heap_text, len, len + 1};
    return OK;
}

int dynamic_str_init_n(DynamicString* ds, uint64_t n) {
    if (!ds) return BAD_RECORD;
    char* p = static_cast<char*>(resize(nullptr, n, 1));
    if (!p) return NO_MEMORY;
    *ds = {p, 0, n};
    return OK;
}

int dynamic_str_init(DynamicString* ds) {
    return dynamic_str_init_n(ds, 256);
}

namespace {
// Makes room for extra more bytes plus a terminator.
int str_reserve(DynamicString* ds, uint64_t extra) {
    if (!ds->text) {
        int rc = dynamic_str_init(ds);
        if (rc) return rc;
    }
    if (extra > UINT64_MAX - 2 - ds->length) return NO_MEMORY;
    const uint64_t need = ds->length + extra + 1;
    if (need > ds->capacity) {
        uint64_t cap =
            grown(static_cast<double>(ds->capacity) + static_cast<double>(extra + 1), need);
        char* p = cap ? static_cast<char*>(resize(ds->text, cap, 1)) : nullptr;
        if (!p) return NO_MEMORY;
        ds->text = p;
        ds->capacity = cap;
    }
    return OK;
}
} // namespace

int dynamic_str_add_n(DynamicString* ds, const char* text, uint64_t n) {
    if (!ds || !text) return BAD_RECORD;
    int rc = str_reserve(ds, n);
    if (rc) return rc;
    memcpy(ds->text + ds->length, text, n);
    ds->length += n;
    return OK;
}

int dynamic_str_add(DynamicString* ds, const char* text) {
    if (!text) return BAD_RECORD;
    return dynamic_str_add_n(ds, text, strlen(text));
}

int dynamic_str_add_int(DynamicString* ds, int i) {
    char digits[16];
    int n = snprintf(digits, sizeof digits, "%d", i);
    return dynamic_str_add_n(ds, digits, static_cast<uint64_t>(n));
}

int dynamic_str_add_ch(DynamicString* ds, char c) {
    if (!ds) return BAD_RECORD;
    int rc = str_reserve(ds, 1);
    if (rc) return rc;
    ds->text[ds->length++] = c;
    return OK;
}

void dynamic_str_free(DynamicString* ds) {
    if (!ds) return;
    free(ds->text);
    *ds = {};
}

char* dynamic_str_squeeze_ptr(DynamicString* ds) {
    if (!ds) return nullptr;
    const uint64_t words = words_for(ds->length + 1);
    char* p = static_cast<char*>(resize(ds->text, words, 8));
    if (!p) return nullptr;
    memset(p + ds->length, 0, words * 8 - ds->length);
    *ds = {};
    return p;
}

int dynamic_str_squeeze(DynamicString* ds, ValueDescriptor* value) {
    if (!ds || !value) return BAD_RECORD;
    const uint64_t size = ds->length + 1;
    char* p = dynamic_str_squeeze_ptr(ds);
    if (!p) return NO_MEMORY;
    set_value(value, STRING, p, words_for(size), 1, static_cast<int64_t>(size));
    return OK;
}

// ---- growable number arrays

int dynamic_int_init_n(DynamicIntArray* a, int64_t n) {
    return number_init_n<DynamicIntArray, int32_t>(a, n);
}
int dynamic_int_init(DynamicIntArray* a) {
    return dynamic_int_init_n(a, 8);
}
int dynamic_int_add(DynamicIntArray* a, int32_t x) {
    return number_add(a, x);
}
int32_t* dynamic_int_take(DynamicIntArray* a) {
    return number_take<DynamicIntArray, int32_t>(a);
}
int dynamic_int_squeeze(DynamicIntArray* a) {
    return number_squeeze<DynamicIntArray, int32_t>(a);
}
void dynamic_int_free(DynamicIntArray* a) {
    number_free(a);
}

int dynamic_double_init_n(DynamicDoubleArray* a, int64_t n) {
    return number_init_n<DynamicDoubleArray, double>(a, n);
}
int dynamic_double_init(DynamicDoubleArray* a) {
    return dynamic_double_init_n(a, 8);
}
int dynamic_double_add(DynamicDoubleArray* a, double x) {
    return number_add(a, x);
}
double* dynamic_double_take(DynamicDoubleArray* a) {
    return number_take<DynamicDoubleArray, double>(a);
}
int dynamic_double_squeeze(DynamicDoubleArray* a) {
    return number_squeeze<DynamicDoubleArray, double>(a);
}
void dynamic_double_free(DynamicDoubleArray* a) {
    number_free(a);
}

int dynamic_ssizet_init_n(DynamicSsizeArray* a, int64_t n) {
    return number_init_n<DynamicSsizeArray, ssize_t>(a, n);
}
int dynamic_ssizet_init(DynamicSsizeArray* a) {
    return dynamic_ssizet_init_n(a, 8);
}
int dynamic_ssizet_add(DynamicSsizeArray* a, ssize_t x) {
    return number_add(a, x);
}
ssize_t* dynamic_ssizet_take(DynamicSsizeArray* a) {
    return number_take<DynamicSsizeArray, ssize_t>(a);
}
int dynamic_ssize_t_squeeze(DynamicSsizeArray* a) {
    return number_squeeze<DynamicSsizeArray, ssize_t>(a);
}
void dynamic_ssize_t_free(DynamicSsizeArray* a) {
    number_free(a);
}

// ---- growable list of heap strings

int dynamic_cstringlist_init_n(DynamicCStringList* l, uint64_t n) {
    if (!l) return BAD_RECORD;
    char** items = static_cast<char**>(resize(nullptr, n, sizeof(char*)));
    if (!items) return NO_MEMORY;
    *l = {items, 0, n};
    return OK;
}

int dynamic_cstringlist_init(DynamicCStringList* l) {
    return dynamic_cstringlist_init_n(l, 5);
}

int dynamic_cstringlist_add(DynamicCStringList* l, const char* text) {
    if (!l || !text) return BAD_RECORD;
    if (!l->items) {
        int rc = dynamic_cstringlist_init(l);
        if (rc) return rc;
    }
    if (l->count == l->capacity) {
        uint64_t cap = grown(static_cast<double>(l->capacity), l->capacity + 1);
        char** p = cap ? static_cast<char**>(resize(l->items, cap, sizeof(char*))) : nullptr;
        if (!p) return NO_MEMORY;
        l->items = p;
        l->capacity = cap;
    }
    char* copy = copy_string(text);
    if (!copy) return NO_MEMORY;
    l->items[l->count++] = copy;
    return OK;
}

char* dynamic_cstringlist_get_last_element(const DynamicCStringList* l) {
    if (!l || l->count == 0) return nullptr;
    return l->items[l->count - 1];
}

int dynamic_cstringlist_squeeze(DynamicCStringList* l) {
    if (l && l->count > 0 && l->count < l->capacity) {
        char** p = static_cast<char**>(resize(l->items, l->count, sizeof(char*)));
        if (p) {
            l->items = p;
            l->capacity = l->count;
        }
    }
    return OK;
}

void dynamic_cstringlist_free_shallow(DynamicCStringList* l) {
    if (!l) return;
    free(l->items);
    *l = {};
}

void dynamic_cstringlist_free(DynamicCStringList* l) {
    if (!l) return;
    for (uint64_t i = 0; i < l->count; ++i) free(l->items[i]);
    dynamic_cstringlist_free_shallow(l);
}

// ---- string copies

size_t g_strlcpy(char* dst, const char* src, size_t size) {
    if (size == 0) return 0;
    const size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    return n;
}

char* copy_string_ex(const char* src, size_t size) {
    if (!src) return nullptr;
    if (size == 0) size = 1;
    char* p = static_cast<char*>(calloc(size, 1));
    if (!p) return nullptr;
    g_strlcpy(p, src, size);
    return p;
}

char* copy_string(const char* src) {
    return src ? copy_string_ex(src, strlen(src) + 1) : nullptr;
}

char* copy_string_for_symbol_ex(const char* src, size_t n) {
    if (n > SIZE_MAX - 7) return nullptr;
    return copy_string_ex(src, (n + 7) & ~size_t(7));
}

char* copy_string_for_symbol(const char* src) {
    return src ? copy_string_for_symbol_ex(src, strlen(src) + 1) : nullptr;
}
