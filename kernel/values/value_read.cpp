// Value slots: readers of numbers and texts.
#include <cmath>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "value.h"

namespace {
const double* mat_data(const ValueDescriptor* v) {
    return static_cast<const double*>(v->data);
}

// Guards each read of element 0: both a null block and a zero count are refused.
bool is_mat_with_data(const ValueDescriptor* v) {
    return type_code(v) == MAT && v->data && v->count > 0;
}

const StringArrayEntry* strarray_entries(const ValueDescriptor* v) {
    return static_cast<const StringArrayEntry*>(v->data);
}

int64_t element_count(const ValueDescriptor* v) {
    return v->rows * v->cols;
}
} // namespace

// Takes the first element of a matrix of any size, but refuses one marked empty, whose single word
// is only a placeholder. On failure out is not written.
int value_get_double(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return 0;
    }
    if (is_mat_with_data(v) && !(v->type & tw::EMPTY)) {
        *out = mat_data(v)[0];
        return 0;
    }
    return -1;
}

// Stricter than value_get_double: the value must consist of exactly one element, so a 2 by 2
// matrix fails instead of yielding its first number.
int value_get_single_double(const ValueDescriptor* v, double* out) {
    switch (type_code(v)) {
    case SCALAR:
        *out = v->inl.d;
        return 0;
    case MAT:
        if (v->count != 1 || !v->data) return -1;
        *out = mat_data(v)[0];
        return 0;
    case ARRAY:
        // For an array rows is the number of dimensions, and their sizes fill the first words. One
        // element therefore means rows + 1 words, with the element right behind the sizes: three
        // dimensions give count 4 and index 3.
        if (v->rows < 0 || v->count != uint64_t(v->rows) + 1 || !v->data) return -1;
        *out = mat_data(v)[v->rows];
        return 0;
    default:
        return -1;
    }
}

// A matrix gives its first element whatever its size, while an array must hold a single one.
int value_get_int(const ValueDescriptor* v, int32_t* out) {
    switch (type_code(v)) {
    case SCALAR:
        *out = truncate_to_int32(v->inl.d);
        return 0;
    case MAT:
        if (!is_mat_with_data(v)) return -1;
        *out = truncate_to_int32(mat_data(v)[0]);
        return 0;
    case ARRAY: {
        int64_t d = v->rows;
        if (d < 1 || !v->data || v->count <= uint64_t(d)) return -1;
        double elements = 1.0;
        // The element count is the product of the dimension sizes; sizes 1, 1, 1 pass and the
        // number is at index 3. The test above ensures that this index lies inside the block.
        for (int64_t i = 0; i < d; ++i) elements *= mat_data(v)[i];
        if (elements != 1.0) return -1;
        *out = truncate_to_int32(mat_data(v)[d]);
        return 0;
    }
    default:
        return -1;
    }
}

int value_get_seed(const ValueDescriptor* v, uint64_t* out) {
    double x;
    if (type_code(v) == SCALAR)
        x = v->inl.d;
    else if (type_code(v) == MAT && v->count == 1 && v->data)
        x = mat_data(v)[0];
    else
        return -1;
    // NaN, infinities, zero and negative numbers are refused.
    if (!std::isfinite(x) || !(x > 0.0)) return -1;
    *out = x >= 18446744073709551616.0 ? UINT64_MAX : uint64_t(x);
    return 0;
}

// Writes err on success as well as on failure, so the caller need not clear it first.
double value_get_scalar(const ValueDescriptor* v, int* err) {
    double x;
    if (type_code(v) == SCALAR) {
        x = v->inl.d;
    } else if (type_code(v) == MAT && v->count == 1 && v->data) {
        x = mat_data(v)[0];
    } else {
        *err = 1;
        return 0.0;
    }
    *err = 0;
    return x;
}

// A scalar answers for every index, and an index outside a matrix falls back to element 0, so a
// single element can stand in for a whole vector. Neither case is an error. Err is only set on
// failure and never cleared: the caller must set it to 0 beforehand.
double value_get_double_at(const ValueDescriptor* v, int64_t i, int* err) {
    if (type_code(v) == SCALAR) return v->inl.d;
    if (!is_mat_with_data(v)) {
        *err = 1;
        return 0.0;
    }
    if (i < 0 || uint64_t(i) >= v->count) i = 0;
    return mat_data(v)[i];
}

// Returns 2 for a string array with other than one element and 1 for a missing block or a wrong
// type, so callers can word their errors. The pointer leads into the slot's own block and is valid
// only as long as that block is.
int value_get_string_ptr(const ValueDescriptor* v, char** out) {
    switch (type_code(v)) {
    case STRING:
        if (!v->data) return 1;
        *out = static_cast<char*>(v->data);
        return 0;
    case STRARRAY:
        if (element_count(v) != 1) return 2;
        if (!v->data) return 1;
        *out = value_string_ptr_at(v, 0);
        return 0;
    default:
        return 1;
    }
}

// For a string array the texts start behind n entries of 16 bytes, and each offset counts from
// there. With "ab" and "c" the area begins at byte 32 and the second text at 32 + 3 = 35. An index
// out of range yields the first element; a plain string ignores the index.
char* value_string_ptr_at(const ValueDescriptor* v, int64_t i) {
    if (!v->data) return nullptr;
    switch (type_code(v)) {
    case STRING:
        return static_cast<char*>(v->data);
    case STRARRAY: {
        int64_t n = element_count(v);
        if (n <= 0) return nullptr;
        if (i < 0 || i >= n) i = 0;
        char* area = static_cast<char*>(v->data) + 16 * n;
        return area + strarray_entries(v)[i].offset;
    }
    default:
        return nullptr;
    }
}

char* value_string_ptr(const ValueDescriptor* v) {
    return value_string_ptr_at(v, 0);
}

// Length without the terminator that cols and the entry sizes include. An index out of range gives
// 0 here, whereas value_string_ptr_at falls back to the first text, so pointer and length belong
// together only for a valid index.
int64_t value_string_length_at(const ValueDescriptor* v, int64_t i) {
    switch (type_code(v)) {
    case STRING:
        return v->cols > 0 ? v->cols - 1 : 0;
    case STRARRAY:
        if (!v->data || i < 0 || i >= element_count(v)) return 0;
        return int64_t(strarray_entries(v)[i].size) - 1;
    default:
        return 0;
    }
}

int64_t value_string_length(const ValueDescriptor* v) {
    return value_string_length_at(v, 0);
}

// A matrix counts by its elements too, and a string is one item however long it is.
int64_t value_string_count(const ValueDescriptor* v) {
    switch (type_code(v)) {
    case STRARRAY:
    case MAT:
        return element_count(v);
    case STRING:
    case SCALAR:
        return 1;
    default:
        return 0;
    }
}

// Out needs room for rows * cols pointers. They point into the slot's block, so they must not be
// freed one by one and end with it.
int value_string_array_pointers(const ValueDescriptor* v, char** out) {
    if (type_code(v) != STRARRAY || !v->data) return ERR_TYPE_MISMATCH;
    int64_t n = element_count(v);
    char* area = static_cast<char*>(v->data) + 16 * n;
    for (int64_t i = 0; i < n; ++i) out[i] = area + strarray_entries(v)[i].offset;
    return 0;
}

// Gives scalars and matrices one common form without copying. Other kinds return their own type
// code and leave the outputs unwritten.
int value_data_view(ValueDescriptor* v, int64_t* count, double** data) {
    switch (type_code(v)) {
    case SCALAR:
        *count = 1;
        *data = &v->inl.d;
        return 0;
    case MAT:
        *count = int64_t(v->count);
        *data = static_cast<double*>(v->data);
        return 0;
    default:
        return int(type_code(v));
    }
}

// Same contract as value_data_view, with the shape in place of the element count.
int value_matrix_view(ValueDescriptor* v, int64_t* rows, int64_t* cols, double** data) {
    switch (type_code(v)) {
    case SCALAR:
        *rows = 1;
        *cols = 1;
        *data = &v->inl.d;
        return 0;
    case MAT:
        *rows = v->rows;
        *cols = v->cols;
        *data = static_cast<double*>(v->data);
        return 0;
    default:
        return int(type_code(v));
    }
}

// Elements lie row by row. In a 3 by 4 value, row 2 and column 1 give 1 + 2 * 4 = 9. A row or
// column out of range counts as 0, each on its own, so a value with one row or one column repeats
// along that direction.
int64_t value_cell_index(const ValueDescriptor* v, int64_t r, int64_t c) {
    int64_t index = (c >= 0 && c < v->cols) ? c : 0;
    if (r >= 0 && r < v->rows) index += r * v->cols;
    return index;
}

// The text readers below all end here. A string ignores row and column, a string array goes
// through value_cell_index, and a matrix has text only if it is a dataframe. Null means that there
// is no text.
const char* value_text_rc(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r, int64_t c,
                          char* buf, size_t size) {
    switch (type_code(v)) {
    case STRING:
        return static_cast<const char*>(v->data);
    case STRARRAY:
        return value_string_ptr_at(v, value_cell_index(v, r, c));
    case MAT:
        // The only case that uses buf and size; the variants without a buffer pass null and 0
        // through to it.
        if (value_is_dataframe(v)) return dataframe_element_text(ws, v, r, c, buf, size);
        return nullptr;
    default:
        return nullptr;
    }
}

const char* value_text_at(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r,
                          int64_t c) {
    return value_text_rc(ws, v, r, c, nullptr, 0);
}

const char* value_text_row_buf(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r,
                               char* buf, size_t size) {
    return value_text_rc(ws, v, r, 0, buf, size);
}

const char* value_text_row(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r) {
    return value_text_rc(ws, v, r, 0, nullptr, 0);
}

// Err is set to 1 when there is no text and otherwise left alone, so one flag, cleared by the
// caller, can cover several reads.
const char* value_text_row_checked(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int64_t r,
                                   int* err) {
    const char* text = value_text_rc(ws, v, r, 0, nullptr, 0);
    if (!text) *err = 1;
    return text;
}

const char* value_text_first_buf(WorkspaceInfo_struct* ws, const ValueDescriptor* v, char* buf,
                                 size_t size) {
    return value_text_rc(ws, v, 0, 0, buf, size);
}

const char* value_text_first(WorkspaceInfo_struct* ws, const ValueDescriptor* v) {
    return value_text_rc(ws, v, 0, 0, nullptr, 0);
}

// Row 0, column 0, with the same err rule as value_text_row_checked.
const char* value_text_first_checked(WorkspaceInfo_struct* ws, const ValueDescriptor* v, int* err) {
    const char* text = value_text_rc(ws, v, 0, 0, nullptr, 0);
    if (!text) *err = 1;
    return text;
}
