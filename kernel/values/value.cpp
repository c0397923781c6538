// Value slots: release, constructors and in-place conversions.
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "dynarray.h"
#include "error_numbers.h"
#include "sparse_value.h"
#include "strucsup.h"
#include "value.h"

namespace {

// Bits that the array-to-matrix conversion keeps: 7-14, 17-29 and 31.
constexpr uint32_t ARRAY_TO_MATRIX_KEEP = 0x7F80u | 0x3FFE0000u | 0x80000000u;

// Returns null when the byte count would overflow, and asks for at least one word, so null from
// here means failure and not an empty request. The words are uninitialised.
void* alloc_words(uint64_t words) {
    if (words > (UINT64_MAX / 8)) return nullptr;
    return malloc(words ? words * 8 : 8);
}

// Same limits as alloc_words, but zeroed: the string conversions rely on this for the terminator
// and the padding behind a text they copy without its last byte.
void* zalloc_words(uint64_t words) {
    if (words > (UINT64_MAX / 8)) return nullptr;
    return calloc(words ? words : 1, 8);
}
} // namespace

// Data the slot does not own stays with its owner, so then only the dataframe bit is dropped and
// the metadata is left alone. After an owned block is freed, the null pointer and NOT_OWNED make a
// second release harmless.
void value_free_data(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata) {
    if (!value_owns_data(v)) {
        if (with_metadata) v->type &= ~tw::DATAFRAME;
        return;
    }
    free(v->data);
    v->data = nullptr;
    // The metadata goes while the dataframe bit and the key in inl, put there by
    // value_set_dataframe, are still in the slot.
    if (with_metadata && value_is_dataframe(v)) value_drop_metadata(ws, v);
    v->type |= tw::NOT_OWNED;
}

void value_release(WorkspaceInfo_struct* ws, ValueDescriptor* v) {
    // A sparse matrix or a structure in an operand slot (an argument of the
    // wrong kind, say) holds a record of its own: freeing only its block
    // would leave the rest behind.
    const uint32_t code = type_code(v);
    if (code == SPARSEMAT || code == GSTRUCT) return value_release_typed(ws, v, 1);
    value_free_data(ws, v, 1);
}

// Sparse matrices and structures go to their own free routines, which is where with_metadata plays
// no part; the other kinds end in value_free_data. Borrowed sparse or structure slots are left
// exactly as they are.
void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v, int with_metadata) {
    switch (type_code(v)) {
    case SPARSEMAT:
        if (value_owns_data(v)) {
            sparse_value_free(v);
            v->data = nullptr;
            v->type |= tw::NOT_OWNED;
        }
        return;
    case GSTRUCT:
        if (value_owns_data(v)) {
            struct_value_free(ws, v);
            v->data = nullptr;
            v->type |= tw::NOT_OWNED;
        }
        return;
    default:
        value_free_data(ws, v, with_metadata);
    }
}

void value_release_typed(WorkspaceInfo_struct* ws, ValueDescriptor* v) {
    value_release_typed(ws, v, 1);
}

// Overwrites the slot without releasing it, as the other setters here do: a block the slot still
// owns has to be released first. Only type and inl are written, so data, rows and cols keep their
// old contents.
void value_set_scalar(ValueDescriptor* v, double x) {
    v->type = tw::SCALAR_WORD;
    v->inl.d = x;
}

void value_set_missing(ValueDescriptor* v) {
    v->type = tw::SCALAR_WORD;
    v->inl.u = MISSING_DOT_BITS;
}

// The slot takes over data, which must come from malloc because release hands it to free. The type
// is a bare MAT, so flags of the previous value do not survive.
void value_set_matrix(ValueDescriptor* v, double* data, int64_t rows, int64_t cols) {
    v->type = MAT;
    v->data = data;
    v->rows = rows;
    v->cols = cols;
    v->count = uint64_t(rows * cols);
}

void value_set_dataframe(ValueDescriptor* v, double* data, int64_t rows, int64_t columns,
                         uint32_t key) {
    value_set_matrix(v, data, rows, columns);
    v->type |= tw::DATAFRAME;
    // The key travels as a double in inl, a field a matrix does not otherwise use; a double holds
    // every 32-bit value exactly.
    v->inl.d = double(key);
}

// Length counts the terminator: "abc" comes in as 4, giving cols 4 and one word. The readers
// subtract one to get the text length, so passing strlen alone would lose the last character.
void value_set_string(ValueDescriptor* v, char* text, int64_t length) {
    v->type = STRING;
    v->data = text;
    v->rows = 1;
    v->cols = length;
    v->count = words_for_bytes(uint64_t(length));
}

int value_set_string_copy(ValueDescriptor* v, const char* text) {
    size_t length = strlen(text) + 1;
    char* copy = copy_string_for_symbol_ex(text, length);
    if (!copy) return ERR_NO_MEMORY;
    value_set_string(v, copy, int64_t(length));
    return 0;
}

// Builds one block: n entries of 16 bytes (offset, size), then the texts back to back with
// terminators. For "ab" and "c" the sizes are 3 and 2 and the offsets 0 and 3; 32 + 5 bytes round
// up to 5 words, leaving 3 bytes of padding.
int value_set_string_array(ValueDescriptor* v, int64_t rows, int64_t cols,
                           const char* const* texts) {
    // An empty shape clears the type, while running out of memory leaves the slot as it was.
    if (rows <= 0 || cols <= 0) {
        v->type = 0;
        return ERR_EMPTY_MATRIX;
    }
    // The first test comes before the product is formed, so rows * cols cannot overflow; the
    // second keeps the 16 bytes per entry within range.
    if (rows > INT64_MAX / cols || uint64_t(rows * cols) > UINT64_MAX / 32) return ERR_NO_MEMORY;
    uint64_t n = uint64_t(rows * cols);
    auto* block = static_cast<char*>(alloc_words(2 * n));
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    uint64_t total = 0;
    // Measures the texts before any is copied. Offsets are relative to the text area and not to
    // the block, so they stay valid when realloc moves it.
    for (uint64_t i = 0; i < n; ++i) {
        entries[i].offset = total;
        entries[i].size = strlen(texts[i]) + 1;
        total += entries[i].size;
    }
    uint64_t words = words_for_bytes(16 * n + total);
    auto* grown = static_cast<char*>(realloc(block, words * 8));
    if (!grown) {
        free(block);
        return ERR_NO_MEMORY;
    }
    // The block may have moved, so the entry pointer is taken again from the new address.
    entries = reinterpret_cast<StringArrayEntry*>(grown);
    char* area = grown + 16 * n;
    for (uint64_t i = 0; i < n; ++i) memcpy(area + entries[i].offset, texts[i], entries[i].size);
    memset(area + total, 0, words * 8 - 16 * n - total);
    v->count = words;
    v->data = grown;
    v->rows = rows;
    v->cols = cols;
    v->type = STRARRAY;
    return 0;
}

// An empty matrix is stored as 1 by 1 with a real word holding a missing value; the EMPTY bit in
// the type, not the shape, tells it apart. If malloc fails, data is null and count 0, but type and
// shape are already written.
int value_set_empty(ValueDescriptor* v) {
    v->type = tw::EMPTY_MATRIX_WORD;
    v->rows = 1;
    v->cols = 1;
    auto* word = static_cast<uint64_t*>(malloc(8));
    v->data = word;
    if (!word) {
        v->count = 0;
        return ERR_NO_MEMORY;
    }
    *word = MISSING_DEFAULT_BITS;
    v->count = 1;
    return 0;
}

// The high half makes the double a NaN and the low 32 bits carry the code, which take_arg_marker
// reads back. The marker type sets it apart from an ordinary scalar.
void value_set_marker(ValueDescriptor* v, uint32_t code) {
    v->type = tw::MARKER_WORD;
    v->inl.u = 0x7FFFFFFF00000000ull | code;
}

// Size is the room in text including a terminator, so at most size - 1 characters are taken and
// text need not be terminated. The old data is freed whoever owns it: the slot must hold a malloc
// block of its own or null. The type is not written and remains the caller's task.
int value_store_single_string(ValueDescriptor* v, const char* text, size_t size) {
    size_t length = size ? strnlen(text, size - 1) : 0;
    uint64_t words = words_for_bytes(16 + length + 1);
    auto* block = static_cast<char*>(zalloc_words(words));
    if (!block) return ERR_NO_MEMORY;
    auto* entry = reinterpret_cast<StringArrayEntry*>(block);
    entry->offset = 0;
    entry->size = length + 1;
    memcpy(block + 16, text, length);
    free(v->data);
    v->data = block;
    v->count = words;
    v->rows = 1;
    v->cols = 1;
    return 0;
}

// The number stays in inl, separate from data, so it can still be read after data is replaced. On
// failure the slot is still a scalar.
int value_scalar_to_matrix(ValueDescriptor* v) {
    auto* word = static_cast<double*>(malloc(8));
    v->data = word;
    if (!word) return ERR_NO_MEMORY;
    *word = v->inl.d;
    v->type = MAT;
    v->rows = 1;
    v->cols = 1;
    v->count = 1;
    return 0;
}

// An array keeps its dimension sizes in front of its elements, and rows holds how many dimensions
// there are. A scalar thus becomes one dimension of size 1 followed by the number: two words.
int value_scalar_to_array(ValueDescriptor* v) {
    auto* words = static_cast<double*>(malloc(16));
    if (!words) return ERR_NO_MEMORY;
    words[0] = 1.0;
    words[1] = v->inl.d;
    v->data = words;
    v->type = ARRAY;
    v->rows = 1;
    v->cols = 0;
    v->count = 2;
    return 0;
}

// Reinterprets the text's bytes as a single 8-byte matrix element. "abc" has cols 4, so bytes 4 to
// 7 are zeroed; with cols of 8 or more the first word is already full and the buffer is kept,
// ownership bits included.
int value_string_to_char_matrix(ValueDescriptor* v) {
    if (type_code(v) != STRING) return ERR_TYPE_MISMATCH;
    uint32_t kept = v->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME);
    if (v->cols <= 7 || !v->data) {
        // The element is the text's first 8 bytes: zero what follows a short
        // text, in a word of its own unless the slot owns the buffer.
        size_t used = v->data && v->cols > 0 ? size_t(v->cols) : 0;
        char* word = static_cast<char*>(v->data);
        if (!value_owns_data(v) || !word) {
            word = static_cast<char*>(malloc(8));
            if (!word) return ERR_NO_MEMORY;
            if (used) memcpy(word, v->data, used);
            // The new word belongs to the slot even if the text was borrowed.
            kept &= ~tw::NOT_OWNED;
            v->data = word;
        }
        memset(word + used, 0, 8 - used);
    }
    v->type = kept | MAT;
    v->rows = 1;
    v->cols = 1;
    v->count = 1;
    return 0;
}

// Accepts an array whose dimensions before the last two are all 1. Sizes 1, 2, 3 with 9 words in
// total give a 2 by 3 matrix of 6 words; a one-dimensional array becomes a single row. The
// elements are copied into a block of their own, and any error leaves the slot unchanged.
int array_to_matrix(ValueDescriptor* v) {
    if (type_code(v) != ARRAY) return ERR_TYPE_MISMATCH;
    int64_t d = v->rows;
    if (d < 1 || uint64_t(d) > v->count || !v->data) return ERR_TOO_MANY_DIMS_FOR_MATRIX;
    const double* dims = static_cast<const double*>(v->data);
    for (int64_t i = 0; i + 2 < d; ++i)
        if (dims[i] != 1.0) return ERR_TOO_MANY_DIMS_FOR_MATRIX;
    int64_t rows = d == 1 ? 1 : int64_t(dims[d - 2]);
    int64_t cols = int64_t(dims[d - 1]);
    uint64_t words = v->count - uint64_t(d);
    auto* data = static_cast<double*>(alloc_words(words));
    if (!data) return ERR_NO_MEMORY;
    // Skips the d size words; a matrix block holds elements only.
    memcpy(data, dims + d, words * 8);
    if (value_owns_data(v)) free(v->data);
    v->data = data;
    v->count = words;
    v->rows = rows;
    v->cols = cols;
    v->type = (v->type & ARRAY_TO_MATRIX_KEEP) | MAT;
    return 0;
}

int value_string_to_strarray(ValueDescriptor* v) {
    if (type_code(v) != STRING) return ERR_TYPE_MISMATCH;
    uint64_t size = v->cols > 0 ? uint64_t(v->cols) : 1;
    uint64_t words = words_for_bytes(16 + size);
    auto* block = static_cast<char*>(zalloc_words(words));
    if (!block) return ERR_NO_MEMORY;
    auto* entry = reinterpret_cast<StringArrayEntry*>(block);
    entry->offset = 0;
    entry->size = size;
    // Copies all but the last byte, so the zeroed block supplies the terminator whatever the
    // source ended with.
    if (v->data && v->cols > 0) memcpy(block + 16, v->data, size - 1);
    if (value_owns_data(v)) free(v->data);
    v->data = block;
    v->count = words;
    v->rows = 1;
    v->cols = 1;
    v->type = STRARRAY;
    return 0;
}

// Only a 1 by 1 array is converted. A larger one returns 0 and stays a string array, so callers
// must look at the type afterwards and not just at the result.
int value_strarray_to_string(ValueDescriptor* v) {
    if (type_code(v) != STRARRAY) return ERR_TYPE_MISMATCH;
    if (v->rows != 1 || v->cols != 1 || !v->data) return 0;
    auto* block = static_cast<char*>(v->data);
    const auto* entry = reinterpret_cast<const StringArrayEntry*>(block);
    uint64_t size = entry->size;
    uint64_t offset = entry->offset;
    // The entry must lie inside the block, since its offset and size drive the copies below.
    if (size == 0 || 16 + offset + size > v->count * 8) return ERR_TYPE_MISMATCH;
    uint64_t words = words_for_bytes(size);
    char* text;
    if (value_owns_data(v)) {
        // An owned block is reused: the text slides down over its own entry, so the ranges may
        // overlap and memmove is needed. Size and offset were read earlier because this overwrites
        // them.
        memmove(block, block + 16 + offset, size);
        memset(block + size, 0, words * 8 - size);
        text = static_cast<char*>(realloc(block, words * 8));
        if (!text) text = block; // shrinking failed: the longer block still holds the text
    } else {
        text = static_cast<char*>(zalloc_words(words));
        if (!text) return ERR_NO_MEMORY;
        memcpy(text, block + 16 + offset, size);
    }
    v->data = text;
    v->rows = 1;
    v->cols = int64_t(size);
    v->count = words;
    v->type = STRING;
    return 0;
}
