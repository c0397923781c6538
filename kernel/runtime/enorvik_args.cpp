// Argument lists of the embedding interface and the transfer records of
// single values: growing, storing into, reading from and freeing lists, the
// builders of transfer records and the error text copy.
#include <cstdlib>
#include <cstring>

#include "enorvik.h"
#include "enorvik_args.h"
#include "error_numbers.h"
#include "error_text.h"
#include "runtime/enorvik_values.h"

namespace {

// Records the error for the thread without logging it and returns the number, so callers can
// return the call directly.
int fail(int n) {
    set_thread_error(n);
    return n;
}
template <class T> T* fail_null(int n) {
    set_thread_error(n);
    return nullptr;
}

// Positions count from 1: in a list of three, 1 to 3 are accepted while 0 and 4 are refused. A
// null list contains no position, so callers need no null test of their own.
bool in_list(const ArgList_s* list, int position) {
    return list && position >= 1 && position <= list->count;
}

// Points into the list's storage and is valid until the next grow, which may move the entries. The
// position must have passed in_list.
ArgEntry_s* entry_at(ArgList_s* list, int position) {
    return &list->entries[position - 1];
}

void release_entry(ArgEntry_s* e) {
    // Frees the block only when the entry owns it; a borrowed block stays with the host. The other
    // fields keep their old values, so callers overwrite, shift over or drop the entry afterwards.
    if (e->type != 0 && e->owns) free(e->data);
    e->data = nullptr;
}

// Appends one zeroed entry: its position, or 0 when memory ran out.
int grow(ArgList_s* list) {
    const size_t n = size_t(list->count) + 1;
    // The list is updated only after realloc succeeds, so a failure leaves the old entries and
    // count intact. With a count of 2, n is 3, the new entry is grown[2] and the position returned
    // is 3.
    auto* grown = static_cast<ArgEntry_s*>(realloc(list->entries, n * sizeof(ArgEntry_s)));
    if (!grown) return 0;
    list->entries = grown;
    grown[n - 1] = ArgEntry_s{};
    list->count = int32_t(n);
    return int(n);
}

// The entry a store writes: a new one for position 0, else the existing one
// released and cleared. Null with the thread's error set.
ArgEntry_s* store_target(ArgList_s* list, int position) {
    if (!list) {
        fail(ERR_NULL_POINTER);
        return nullptr;
    }
    if (position == 0) {
        const int p = grow(list);
        if (!p) {
            fail(ERR_NO_MEMORY);
            return nullptr;
        }
        return entry_at(list, p);
    }
    if (!in_list(list, position)) {
        fail(ERR_INVALID_ARGUMENT_NUMBER);
        return nullptr;
    }
    ArgEntry_s* e = entry_at(list, position);
    // The old value is gone from here on, even if the store fails later for lack of memory. The
    // data being stored must therefore not lie in the block that this entry owns.
    release_entry(e);
    *e = ArgEntry_s{};
    return e;
}

// The entry a read takes from: error 94 outside the list, 71 of another type.
ArgEntry_s* read_source(ArgList_s* list, int position, uint32_t type) {
    if (!in_list(list, position)) {
        fail(ERR_ARGUMENT_OUT_OF_RANGE);
        return nullptr;
    }
    ArgEntry_s* e = entry_at(list, position);
    // Types must match exactly; nothing is converted, and an empty entry (type 0) gives the
    // mismatch error too.
    if (e->type != type) {
        fail(ERR_TYPE_MISMATCH);
        return nullptr;
    }
    return e;
}

// Records start zeroed: a null data pointer, zero sizes and freeable 0, so a half-built record can
// be dropped with a plain free.
template <class T> T* new_record() {
    return static_cast<T*>(calloc(1, sizeof(T)));
}

// Splits n interleaved (real, imaginary) pairs into the two halves of out.
void separate_pairs(const double* pairs, uint64_t n, double* out) {
    // The pairs (1,2) and (3,4) become 1, 3, 2, 4. The output must not overlap the input, because
    // values are written before later pairs are read.
    for (uint64_t k = 0; k < n; ++k) {
        out[k] = pairs[2 * k];
        out[n + k] = pairs[2 * k + 1];
    }
}

// Product of n dimension sizes given as doubles, truncated to integers;
// false when it does not fit 64 bits.
bool element_count(const double* sizes, uint64_t n, uint64_t* out) {
    uint64_t e = 1;
    for (uint64_t i = 0; i < n; ++i) {
        const double s = sizes[i];
        // A negative size, a NaN or a value of 2^64 and more counts as 0, since converting it to
        // an integer would be undefined. A size of 2.9 counts as 2, so sizes 2.9 and 3 give 6
        // elements.
        const uint64_t d = s >= 0 && s < 18446744073709551616.0 ? uint64_t(s) : 0;
        if (!checked_mul(e, d, &e)) return false;
    }
    *out = e;
    return true;
}

// Builds an array record that owns one block: the dimension sizes, then the real values, then the
// imaginary values if complex. Without a separate sizes argument, real must itself begin with the
// sizes.
ArgArray_s* make_array(uint64_t dims, const double* sizes, const double* real, const double* imag,
                       bool complex) {
    auto* a = new_record<ArgArray_s>();
    if (!a) return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    a->complex = complex ? 1 : 0;
    // A real array without dimensions is a record without a block. A complex one goes on, and its
    // empty product of sizes counts as one element.
    if (dims == 0 && !complex) return a;
    const double* sz = sizes ? sizes : real;
    // With sizes null and dims 2, real[0] and real[1] are the sizes and the values begin at
    // real[2].
    const double* values = sizes ? real : real + dims;
    uint64_t elements = 0, words = 0;
    // Sizes whose product or word count does not fit 64 bits are reported as out of memory, before
    // anything is allocated from a wrapped number.
    if (!element_count(sz, dims, &elements) ||
        !array_word_count(dims, elements, complex ? 1 : 0, &words)) {
        free(a);
        return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    }
    auto* block = static_cast<double*>(alloc_words(words));
    if (!block) {
        free(a);
        return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    }
    // A 2 x 3 array takes 2 + 6 = 8 words of 8 bytes when real and 2 + 12 = 14 when complex.
    memcpy(block, sz, dims * 8);
    if (!complex)
        memcpy(block + dims, values, elements * 8);
    else if (imag) {
        memcpy(block + dims, values, elements * 8);
        memcpy(block + dims + elements, imag, elements * 8);
    } else
        separate_pairs(values, elements, block + dims);
    a->data = block;
    a->dims = dims;
    a->elements = elements;
    a->freeable = 1;
    return a;
}

// Copies nothing: the record points at the caller's block and freeable stays 0. The block must
// begin with the dims sizes, because the element count is computed from them.
ArgArray_s* wrap_array(uint64_t dims, double* data, bool complex) {
    auto* a = new_record<ArgArray_s>();
    if (!a) return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    uint64_t elements = 1;
    if (dims > 0 && !element_count(data, dims, &elements)) {
        free(a);
        return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    }
    a->data = data;
    a->dims = dims;
    a->elements = elements;
    a->complex = complex ? 1 : 0;
    return a;
}

// Packs the texts into one block: a table with an offset and a size for each text, followed by the
// characters. Texts are taken in the order given, rows * cols of them.
ArgStringArray_s* make_string_array(uint64_t rows, uint64_t cols, const char** texts,
                                    const uint64_t* sizes) {
    auto* sa = new_record<ArgStringArray_s>();
    if (!sa) return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
    sa->rows = rows;
    sa->cols = cols;
    // Set before there is a block. For an empty array data stays null, which free accepts.
    sa->freeable = 1;
    uint64_t n = 0;
    if (!checked_mul(rows, cols, &n)) {
        free(sa);
        return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
    }
    if (n == 0) return sa;
    uint64_t total = 0;
    // Without sizes, each text is measured and its terminating null included. With sizes, exactly
    // that many bytes are copied, so a terminator is present only if the caller counted it.
    for (uint64_t i = 0; i < n; ++i) total += sizes ? sizes[i] : strlen(texts[i]) + 1;
    uint64_t table = 0;
    // A table entry is 16 bytes, or two words. The 7 leaves room for rounding the text bytes up to
    // whole words, and the last test keeps the sum of both parts within 64 bits.
    if (!checked_mul(n, 2, &table) || total > UINT64_MAX - 7 ||
        table > UINT64_MAX - words_for_bytes(total)) {
        free(sa);
        return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
    }
    const uint64_t words = table + words_for_bytes(total);
    void* block = alloc_words(words);
    if (!block) {
        free(sa);
        return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
    }
    // Texts seldom end on a word boundary, so the block is cleared first and the padding after the
    // last one is zero rather than leftover memory.
    memset(block, 0, words * 8);
    auto* entries = static_cast<StringArrayEntry*>(block);
    char* text = reinterpret_cast<char*>(entries + n);
    uint64_t offset = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t size = sizes ? sizes[i] : strlen(texts[i]) + 1;
        // Offsets count from the start of the characters, not of the block. For "ab" and "c" the
        // entries are {0, 3} and {3, 2}, and the characters start 32 bytes into the block.
        entries[i] = {offset, size};
        memcpy(text + offset, texts[i], size);
        offset += size;
    }
    sa->data = block;
    sa->words = words;
    // The size of the table in bytes, which is also where the characters begin.
    sa->header = n * 16;
    return sa;
}

} // namespace

extern "C" {
// A new list has a null entries pointer and a count of 0; grow relies on realloc treating null as
// a first allocation.
ArgList_s* ORVIK_CreateArgList() {
    auto* list = new_record<ArgList_s>();
    if (!list) set_thread_error(ERR_NO_MEMORY);
    return list;
}

// Frees the blocks that entries own together with the list. Wrapped data that was put into the
// list remains the host's to free.
void ORVIK_FreeArgList(ArgList_s* list) {
    if (!list) return;
    for (int i = 0; i < list->count; ++i) release_entry(&list->entries[i]);
    free(list->entries);
    free(list);
}

int ORVIK_InsertArg(ArgList_s* list, int position) {
    if (!list) return fail(ERR_NULL_POINTER);
    if (position != 0 && !in_list(list, position)) return fail(ERR_INVALID_ARGUMENT_NUMBER);
    const int p = grow(list);
    if (!p) {
        set_thread_error(ERR_NO_MEMORY);
        return -1;
    }
    if (position == 0) return p;
    ArgEntry_s* e = list->entries;
    // Inserting at position 2 of three entries grows the list to four and shifts the old second
    // and third entries up by one; p - position is 2, the number moved.
    memmove(e + position, e + position - 1, size_t(p - position) * sizeof(ArgEntry_s));
    // The shift leaves a second copy of the moved entry here. It is overwritten without being
    // released, because the block now belongs to the copy one place up.
    e[position - 1] = ArgEntry_s{};
    return position;
}

int ORVIK_DeleteArg(ArgList_s* list, int position) {
    if (!in_list(list, position)) return fail(ERR_INVALID_ARGUMENT_NUMBER);
    ArgEntry_s* e = list->entries;
    release_entry(&e[position - 1]);
    // Deleting position 2 of four moves two entries down; deleting the last moves none. The
    // storage is not shrunk, and the stale slot at the end lies outside the count, so its pointer
    // is not freed twice.
    memmove(e + position - 1, e + position, size_t(list->count - position) * sizeof(ArgEntry_s));
    --list->count;
    return 0;
}

int ORVIK_GetArgType(ArgList_s* list, int position) {
    if (!in_list(list, position)) {
        set_thread_error(ERR_ARGUMENT_OUT_OF_RANGE);
        // Entry types are the normal result and an empty entry reports 0, so a bad position is
        // told apart by -1 with the thread's error set.
        return -1;
    }
    return int(entry_at(list, position)->type);
}

// Shared by move and copy. A destination of 0 appends an entry; any other must exist already and
// has its old value released.
static int move_or_copy(ArgList_s* dst, int dpos, ArgList_s* src, int spos, bool copy) {
    if (!dst || !src) return fail(ERR_NULL_POINTER);
    if (dpos < 0 || dpos > dst->count) return fail(ERR_ARGUMENT_OUT_OF_RANGE);
    if (dpos == 0) {
        dpos = grow(dst);
        if (!dpos) return fail(ERR_NO_MEMORY);
    }
    if (!in_list(src, spos)) return fail(ERR_ARGUMENT_OUT_OF_RANGE);
    // Looked up after the append, because both arguments may name the same list and growing it can
    // move the entries.
    ArgEntry_s* s = entry_at(src, spos);
    ArgEntry_s* d = entry_at(dst, dpos);
    if (d == s) return 0; // an entry onto itself stays as it is
    release_entry(d);
    *d = *s;
    // The assignment above leaves two entries with the same block. A move ends that by emptying
    // the source, without freeing, so the destination becomes the one owner.
    if (!copy) {
        *s = ArgEntry_s{};
        return 0;
    }
    if (s->data && s->words) {
        // A copy replaces the shared pointer with a block of its own. If that fails the
        // destination is emptied, since otherwise both entries could free the source's block.
        d->data = copy_words(s->data, s->words);
        if (!d->data) {
            *d = ArgEntry_s{};
            return fail(ERR_NO_MEMORY);
        }
        // The duplicate belongs to the destination even when the source entry merely borrowed its
        // data.
        d->owns = 1;
    }
    return 0;
}

int ORVIK_MoveArg(ArgList_s* dst, int dpos, ArgList_s* src, int spos) {
    return move_or_copy(dst, dpos, src, spos, false);
}

int ORVIK_CopyArg(ArgList_s* dst, int dpos, ArgList_s* src, int spos) {
    return move_or_copy(dst, dpos, src, spos, true);
}

int ORVIK_PutScalarArg(ArgList_s* list, double value, int position) {
    ArgEntry_s* e = store_target(list, position);
    // store_target has already recorded the reason, so the thread's error is also the return
    // value.
    if (!e) return get_thread_error();
    e->type = SCALAR;
    e->value = value;
    return 0;
}

// Matrix entries from a record; copy gives the entry a block of its own.
static int put_matrix(ArgList_s* list, const ArgMatrix_s* m, int position, bool copy) {
    if (!m) return fail(ERR_NULL_POINTER);
    uint64_t words = 0;
    // Checked before store_target releases anything, so a matrix whose size does not fit leaves
    // the old entry as it was.
    if (m->rows > 0 && !matrix_word_count(m->rows, m->cols, m->complex & 1, &words))
        return fail(ERR_NO_MEMORY);
    ArgEntry_s* e = store_target(list, position);
    if (!e) return get_thread_error();
    e->type = MAT;
    // With zero rows the entry keeps its matrix type while its sizes and data stay zero; the
    // column count is not carried over.
    if (m->rows == 0) return 0;
    void* data = m->data;
    if (copy && words && !(data = copy_words(m->data, words))) {
        // Back to an empty entry, so a failed copy does not read as a zero-row matrix.
        e->type = 0;
        return fail(ERR_NO_MEMORY);
    }
    e->rows = m->rows;
    e->cols = m->cols;
    e->complex = m->complex & 1;
    e->data = data;
    e->words = words;
    // Without a copy, ownership follows the record: a freeable block becomes the list's to free, a
    // wrapped one stays with the host.
    e->owns = copy ? 1 : m->freeable;
    return 0;
}

// Consumes the record on success: the entry takes over its block and the shell is freed, so the
// caller must not use m again. On failure the caller still owns both.
int ORVIK_PutMatrixArg(ArgList_s* list, ArgMatrix_s* m, int position) {
    const int r = put_matrix(list, m, position, false);
    if (r == 0) {
        // An empty matrix entry keeps no block: a freeable one goes with the shell.
        if (m->rows == 0 && m->freeable) free(m->data);
        free(m);
    }
    return r;
}

// Leaves the record and its data with the caller, who still has to free them.
int ORVIK_PutMatrixArgCopy(ArgList_s* list, const ArgMatrix_s* m, int position) {
    return put_matrix(list, m, position, true);
}

static int put_array(ArgList_s* list, const ArgArray_s* a, int position, bool copy) {
    if (!a) return fail(ERR_NULL_POINTER);
    uint64_t words = 0;
    if (a->dims > 0 && !array_word_count(a->dims, a->elements, a->complex & 1, &words))
        return fail(ERR_NO_MEMORY);
    ArgEntry_s* e = store_target(list, position);
    if (!e) return get_thread_error();
    e->type = ARRAY;
    if (a->dims == 0) return 0;
    void* data = a->data;
    if (copy && !(data = copy_words(a->data, words))) {
        e->type = 0;
        return fail(ERR_NO_MEMORY);
    }
    // For arrays the rows field holds the number of dimensions; the sizes themselves are at the
    // start of the data block. read_array relies on both.
    e->rows = a->dims;
    e->complex = a->complex & 1;
    e->data = data;
    e->words = words;
    e->owns = copy ? 1 : a->freeable;
    return 0;
}

// As with matrices, success consumes the record and failure leaves it with the caller.
int ORVIK_PutArrayArg(ArgList_s* list, ArgArray_s* a, int position) {
    const int r = put_array(list, a, position, false);
    if (r == 0) {
        if (a->dims == 0 && a->freeable) free(a->data);
        free(a);
    }
    return r;
}

int ORVIK_PutArrayArgCopy(ArgList_s* list, const ArgArray_s* a, int position) {
    return put_array(list, a, position, true);
}

static int put_string(ArgList_s* list, const ArgString_s* s, int position, bool copy) {
    if (!s) return fail(ERR_NULL_POINTER);
    ArgEntry_s* e = store_target(list, position);
    if (!e) return get_thread_error();
    const uint64_t words = words_for_bytes(s->length);
    void* data = s->data;
    if (copy && words) {
        // The copy is rounded up to whole words and cleared first, so "abc" with a length of 4
        // fills one word whose last four bytes are zero.
        data = alloc_words(words);
        if (!data) return fail(ERR_NO_MEMORY);
        memset(data, 0, words * 8);
        memcpy(data, s->data, s->length);
    }
    // The type is set after the allocation, so a failed copy leaves the entry empty.
    e->type = STRING;
    e->length = s->length;
    e->data = data;
    e->words = words;
    e->owns = copy ? 1 : s->freeable;
    return 0;
}

int ORVIK_PutStringArg(ArgList_s* list, ArgString_s* s, int position) {
    const int r = put_string(list, s, position, false);
    // The shell alone is freed; its block, if it was freeable, now belongs to the entry.
    if (r == 0) free(s);
    return r;
}

int ORVIK_PutStringArgCopy(ArgList_s* list, const ArgString_s* s, int position) {
    return put_string(list, s, position, true);
}

static int put_string_array(ArgList_s* list, const ArgStringArray_s* sa, int position, bool copy) {
    if (!sa) return fail(ERR_NULL_POINTER);
    ArgEntry_s* e = store_target(list, position);
    if (!e) return get_thread_error();
    void* data = sa->data;
    // The word count comes from the record because it depends on the lengths of the texts and
    // cannot be derived from rows and cols.
    if (copy && sa->words && !(data = copy_words(sa->data, sa->words))) return fail(ERR_NO_MEMORY);
    e->type = STRARRAY;
    e->rows = sa->rows;
    e->cols = sa->cols;
    e->words = sa->words;
    e->data = data;
    e->owns = copy ? 1 : sa->freeable;
    return 0;
}

// On success the entry has the block and the shell is gone; on failure sa is still the caller's to
// free.
int ORVIK_PutStringArrayArg(ArgList_s* list, ArgStringArray_s* sa, int position) {
    const int r = put_string_array(list, sa, position, false);
    if (r == 0) free(sa);
    return r;
}

int ORVIK_PutStringArrayArgCopy(ArgList_s* list, const ArgStringArray_s* sa, int position) {
    return put_string_array(list, sa, position, true);
}

// The data block for a record read from e: the entry's own (take) or a copy.
static bool block_for(ArgEntry_s* e, bool take, void** data, uint32_t* freeable) {
    // Taking hands over the ownership flag with the block, so data the list merely borrowed stays
    // borrowed in the new record. A copy is always the record's own.
    if (take) {
        *data = e->data;
        *freeable = e->owns;
        return true;
    }
    *freeable = 1;
    *data = nullptr;
    // Nothing to copy is not a failure: the caller gets null data and then resets freeable to 0.
    // False is returned only when memory runs out.
    if (!e->data || !e->words) return true;
    *data = copy_words(e->data, e->words);
    return *data != nullptr;
}

// Clears the entry without freeing its block, for use once a record has taken the block over. The
// entry stays in the list with type 0, so later positions do not shift.
static void empty_entry(ArgEntry_s* e) {
    *e = ArgEntry_s{};
}

static ArgMatrix_s* read_matrix(ArgList_s* list, int position, bool take) {
    ArgEntry_s* e = read_source(list, position, MAT);
    if (!e) return nullptr;
    auto* m = new_record<ArgMatrix_s>();
    void* data = nullptr;
    // When m is null the second test is skipped, so its freeable field is not touched.
    if (!m || !block_for(e, take, &data, &m->freeable)) {
        free(m);
        return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    }
    m->data = static_cast<double*>(data);
    m->rows = e->rows;
    m->cols = e->cols;
    m->complex = e->complex;
    if (!data) m->freeable = 0;
    // Done last, so a read that ran out of memory leaves the list unchanged.
    if (take) empty_entry(e);
    return m;
}

// Moves the block out of the list; the caller frees the record with ORVIK_FreeMatrix.
ArgMatrix_s* ORVIK_TakeMatrixArg(ArgList_s* list, int position) {
    return read_matrix(list, position, true);
}
// Leaves the entry as it is and returns a record with a copy of its data, which the caller frees
// with ORVIK_FreeMatrix.
ArgMatrix_s* ORVIK_GetMatrixArg(ArgList_s* list, int position) {
    return read_matrix(list, position, false);
}

static ArgArray_s* read_array(ArgList_s* list, int position, bool take) {
    ArgEntry_s* e = read_source(list, position, ARRAY);
    if (!e) return nullptr;
    auto* a = new_record<ArgArray_s>();
    void* data = nullptr;
    if (!a || !block_for(e, take, &data, &a->freeable)) {
        free(a);
        return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    }
    a->data = static_cast<double*>(data);
    a->dims = e->rows;
    // An entry does not store the element count, so it is derived: a complex array of two
    // dimensions with 14 words has (14 - 2) / 2 = 6 elements. An empty entry has no words beyond
    // its sizes and gives 0.
    a->elements = e->words > e->rows ? (e->words - e->rows) / (1 + (e->complex & 1)) : 0;
    a->complex = e->complex;
    if (!data) a->freeable = 0;
    if (take) empty_entry(e);
    return a;
}

ArgArray_s* ORVIK_TakeArrayArg(ArgList_s* list, int position) {
    return read_array(list, position, true);
}
ArgArray_s* ORVIK_GetArrayArg(ArgList_s* list, int position) {
    return read_array(list, position, false);
}

static ArgString_s* read_string(ArgList_s* list, int position, bool take) {
    ArgEntry_s* e = read_source(list, position, STRING);
    if (!e) return nullptr;
    auto* s = new_record<ArgString_s>();
    void* data = nullptr;
    if (!s || !block_for(e, take, &data, &s->freeable)) {
        free(s);
        return fail_null<ArgString_s>(ERR_NO_MEMORY);
    }
    s->data = static_cast<char*>(data);
    // The exact byte length is kept apart from the word count, which is rounded up and could not
    // give it back.
    s->length = e->length;
    if (!data) s->freeable = 0;
    if (take) empty_entry(e);
    return s;
}

ArgString_s* ORVIK_TakeStringArg(ArgList_s* list, int position) {
    return read_string(list, position, true);
}
ArgString_s* ORVIK_GetStringArg(ArgList_s* list, int position) {
    return read_string(list, position, false);
}

static ArgStringArray_s* read_string_array(ArgList_s* list, int position, bool take) {
    ArgEntry_s* e = read_source(list, position, STRARRAY);
    if (!e) return nullptr;
    auto* sa = new_record<ArgStringArray_s>();
    void* data = nullptr;
    if (!sa || !block_for(e, take, &data, &sa->freeable)) {
        free(sa);
        return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
    }
    sa->data = data;
    sa->rows = e->rows;
    sa->cols = e->cols;
    sa->words = e->words;
    // Recomputed from the shape with 16 bytes of table per string, as in make_string_array: a 2 x
    // 1 array gives 32.
    sa->header = e->rows * e->cols * 16;
    if (!data) sa->freeable = 0;
    if (take) empty_entry(e);
    return sa;
}

ArgStringArray_s* ORVIK_TakeStringArrayArg(ArgList_s* list, int position) {
    return read_string_array(list, position, true);
}
ArgStringArray_s* ORVIK_GetStringArrayArg(ArgList_s* list, int position) {
    return read_string_array(list, position, false);
}

ArgMatrix_s* ORVIK_MakeMatrix(uint64_t rows, uint64_t cols, const double* data) {
    auto* m = new_record<ArgMatrix_s>();
    uint64_t words = 0;
    if (!m || !matrix_word_count(rows, cols, 0, &words)) {
        free(m);
        return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    }
    m->rows = rows;
    m->cols = cols;
    // A matrix without elements keeps its shape but has no block, and freeable stays 0.
    if (words == 0) return m;
    if (!(m->data = static_cast<double*>(copy_words(data, words)))) {
        free(m);
        return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    }
    m->freeable = 1;
    return m;
}

ArgMatrix_s* ORVIK_MakeComplexMatrix(uint64_t rows, uint64_t cols, const double* real,
                                     const double* imag) {
    auto* m = new_record<ArgMatrix_s>();
    uint64_t words = 0;
    if (!m || !matrix_word_count(rows, cols, 1, &words)) {
        free(m);
        return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    }
    m->rows = rows;
    m->cols = cols;
    m->complex = 1;
    if (words == 0) return m;
    auto* block = static_cast<double*>(alloc_words(words));
    if (!block) {
        free(m);
        return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    }
    // The word count covers both parts: a 2 x 3 complex matrix has 12 words, so n is 6 and the
    // imaginary values start at block + 6.
    const uint64_t n = words / 2;
    if (imag) {
        memcpy(block, real, n * 8);
        memcpy(block + n, imag, n * 8);
    } else
        separate_pairs(real, n, block);
    m->data = block;
    m->freeable = 1;
    return m;
}

// The record borrows the caller's data, which must stay allocated for as long as the record, or a
// list entry made from it without copying, is in use.
ArgMatrix_s* ORVIK_WrapMatrix(uint64_t rows, uint64_t cols, double* data) {
    auto* m = new_record<ArgMatrix_s>();
    if (!m) return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    *m = {data, rows, cols, 0, 0};
    return m;
}

// The values are not rearranged, so data must already hold the real values followed by the
// imaginary ones, the layout ORVIK_MakeComplexMatrix produces.
ArgMatrix_s* ORVIK_WrapComplexMatrix(uint64_t rows, uint64_t cols, double* data) {
    ArgMatrix_s* m = ORVIK_WrapMatrix(rows, cols, data);
    if (m) m->complex = 1;
    return m;
}

// With sizes null, data must begin with the dimension sizes; see make_array.
ArgArray_s* ORVIK_MakeArray(uint64_t dims, const double* sizes, const double* data) {
    return make_array(dims, sizes, data, nullptr, false);
}

// A null imag means that real holds interleaved pairs.
ArgArray_s* ORVIK_MakeComplexArray(uint64_t dims, const double* sizes, const double* real,
                                   const double* imag) {
    return make_array(dims, sizes, real, imag, true);
}

ArgArray_s* ORVIK_WrapArray(uint64_t dims, double* data) {
    return wrap_array(dims, data, false);
}

ArgArray_s* ORVIK_WrapComplexArray(uint64_t dims, double* data) {
    return wrap_array(dims, data, true);
}

// Copies exactly length bytes, so the text may contain nulls and needs no terminator. A terminator
// counts as part of the string only when length includes it.
ArgString_s* ORVIK_MakeStringN(const char* text, uint64_t length) {
    auto* s = new_record<ArgString_s>();
    if (!s) return fail_null<ArgString_s>(ERR_NO_MEMORY);
    s->length = length;
    s->freeable = 1;
    const uint64_t words = words_for_bytes(length);
    if (words == 0) return s;
    s->data = static_cast<char*>(alloc_words(words));
    if (!s->data) {
        free(s);
        return fail_null<ArgString_s>(ERR_NO_MEMORY);
    }
    memset(s->data, 0, words * 8);
    memcpy(s->data, text, length);
    return s;
}

ArgString_s* ORVIK_MakeString(const char* text) {
    if (!text) return fail_null<ArgString_s>(ERR_NULL_POINTER);
    // The terminating null is part of the length, so "abc" makes a string of 4 bytes.
    return ORVIK_MakeStringN(text, strlen(text) + 1);
}

// Copies nothing and leaves the text with the caller, who must keep it allocated while the record
// or an entry made from it is in use.
ArgString_s* ORVIK_WrapStringN(char* text, uint64_t length) {
    auto* s = new_record<ArgString_s>();
    if (!s) return fail_null<ArgString_s>(ERR_NO_MEMORY);
    *s = {text, length, 0};
    return s;
}

ArgString_s* ORVIK_WrapString(char* text) {
    if (!text) return fail_null<ArgString_s>(ERR_NULL_POINTER);
    return ORVIK_WrapStringN(text, strlen(text) + 1);
}

ArgStringArray_s* ORVIK_MakeStringArray(uint64_t rows, uint64_t cols, const char** texts) {
    return make_string_array(rows, cols, texts, nullptr);
}

// sizes gives the number of bytes to copy from each text, which allows embedded nulls; every text
// must have at least that many.
ArgStringArray_s* ORVIK_MakeStringArrayN(uint64_t rows, uint64_t cols, const char** texts,
                                         const uint64_t* sizes) {
    return make_string_array(rows, cols, texts, sizes);
}

// For records the host still holds. One that was put into a list without copying is already freed,
// and calling this on it would free it twice. Wrapped data is left alone.
void ORVIK_FreeMatrix(ArgMatrix_s* m) {
    if (!m) return;
    if (m->freeable) free(m->data);
    free(m);
}

void ORVIK_FreeArray(ArgArray_s* a) {
    if (!a) return;
    if (a->freeable) free(a->data);
    free(a);
}

void ORVIK_FreeString(ArgString_s* s) {
    if (!s) return;
    if (s->freeable) free(s->data);
    free(s);
}

// The table and the characters share one block, so a single free releases all the strings.
void ORVIK_FreeStringArray(ArgStringArray_s* sa) {
    if (!sa) return;
    if (sa->freeable) free(sa->data);
    free(sa);
}

// No size is passed on, so dst must have room for the longest error text.
char* copy_error_text(char* dst, int number) {
    get_error_text(number, dst);
    return dst;
}
}
