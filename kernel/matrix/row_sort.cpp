// Row sorting by one key column: a single real column is sorted as one
// array (in its own buffer when the slot owns it); otherwise compact
// records of (key, unused, row) are sorted and whole rows then moved once.
// String arrays are sorted as counted strings and their texts repacked in
// the new element order.
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "matrix/row_sort.h"
#include "sort_orders.h"

namespace {

using Comparator = int (*)(const void*, const void*);

// The sort of a record array: heap sort (heap flag), qsort (a given
// comparison) or the parallel record sort. False when the heap sort failed
// (its error is posted).
bool sort_records(WorkspaceInfo* ws, ExecContext* ctx, void* records, int64_t n, size_t size,
                  Comparator compare, bool heap, bool with_qsort) {
    if (heap) return heap_sort(ws, ctx, static_cast<char*>(records) - size, n, size, compare) == 1;
    if (with_qsort)
        std::qsort(records, size_t(n), size, compare);
    else
        sort_position_records(static_cast<SortPositionRecord*>(records), n);
    return true;
}

// The negative result of a failure whose message heap_sort posted.
int already_posted(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    raise_error(ws, stack, holder, top, 0);
    return ERROR_ALREADY_POSTED;
}

// target holds the column already in the single-column mode; in rows mode
// the rows of source are written to it in key order (imaginary block too).
int sort_rows_numeric(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, const double* source, double* target,
                      int64_t rows, int64_t cols, int64_t key, bool char_flag, bool rows_mode,
                      bool heap_flag, bool complex) {
    const Comparator compare =
        char_flag ? compare_char8_missing_first : compare_doubles_missing_first;
    if (!rows_mode) {
        if (heap_flag) {
            if (!heap_sort(ws, ctx, target - 1, rows, sizeof(double), compare))
                return already_posted(ws, stack, holder, top);
        } else if (char_flag) {
            std::qsort(target, size_t(rows), sizeof(double), compare);
        } else {
            sort_doubles(target, rows);
        }
        return 1;
    }
    auto* records =
        static_cast<SortPositionRecord*>(std::malloc(size_t(rows) * sizeof(SortPositionRecord)));
    if (!records) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < rows; ++i) {
        records[i].value = source[i * cols + key - 1];
        records[i].position = uint64_t(i);
    }
    if (!sort_records(ws, ctx, records, rows, sizeof *records, compare, heap_flag, char_flag)) {
        std::free(records);
        return already_posted(ws, stack, holder, top);
    }
    const int64_t block = rows * cols;
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        const double* src = source + part * block;
        double* dst = target + part * block;
        for (int64_t j = 0; j < rows; ++j)
            std::memcpy(dst + j * cols, src + int64_t(records[j].position) * cols,
                        size_t(cols) * sizeof(double));
    }
    std::free(records);
    return 1;
}

// A counted string and the row it came from.
struct StringRowRecord {
    CountedString key;
    uint64_t row;
};
static_assert(sizeof(StringRowRecord) == 24);

// Writes the texts of target's entries (offsets into x's text area) one
// after another into target's own text area, pointing each entry at its
// new place; the rest of target's words are zeroed.
void repack_texts(const ValueDescriptor* x, char* target, int64_t n) {
    const char* source_area = static_cast<const char*>(x->data) + 16 * n;
    auto* entries = reinterpret_cast<StringArrayEntry*>(target);
    char* area = target + 16 * n;
    uint64_t next = 0;
    for (int64_t i = 0; i < n; ++i) {
        std::memcpy(area + next, source_area + entries[i].offset, entries[i].size);
        entries[i].offset = next;
        next += entries[i].size;
    }
    std::memset(area + next, 0, x->count * 8 - 16 * uint64_t(n) - next);
}

int sort_rows_strings(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top, char* target, const ValueDescriptor* x,
                      int64_t rows, int64_t cols, int64_t key, bool rows_mode, bool heap_flag) {
    const int64_t n = rows * cols;
    const auto* entries = static_cast<const StringArrayEntry*>(x->data);
    const char* area = static_cast<const char*>(x->data) + 16 * n;
    if (!rows_mode) {
        // The entries become counted strings, are sorted, and turn back into
        // (offset, size) entries.
        auto* strings = reinterpret_cast<CountedString*>(target);
        for (int64_t i = 0; i < n; ++i) strings[i] = {area + entries[i].offset, entries[i].size};
        if (!sort_records(ws, ctx, strings, n, sizeof *strings, compare_counted_strings, heap_flag,
                          true))
            return already_posted(ws, stack, holder, top);
        auto* out = reinterpret_cast<StringArrayEntry*>(target);
        for (int64_t i = 0; i < n; ++i)
            out[i] = {uint64_t(strings[i].text - area), strings[i].length};
    } else {
        auto* records =
            static_cast<StringRowRecord*>(std::malloc(size_t(rows) * sizeof(StringRowRecord)));
        if (!records) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        for (int64_t i = 0; i < rows; ++i) {
            const StringArrayEntry& e = entries[i * cols + key - 1];
            records[i] = {{area + e.offset, e.size}, uint64_t(i)};
        }
        if (!sort_records(ws, ctx, records, rows, sizeof *records, compare_counted_strings,
                          heap_flag, true)) {
            std::free(records);
            return already_posted(ws, stack, holder, top);
        }
        auto* out = reinterpret_cast<StringArrayEntry*>(target);
        for (int64_t j = 0; j < rows; ++j)
            std::memcpy(out + j * cols, entries + int64_t(records[j].row) * cols,
                        size_t(cols) * sizeof(StringArrayEntry));
        std::free(records);
    }
    repack_texts(x, target, n);
    return 1;
}

// The key's first element; false when the key is no matrix or scalar.
bool key_column(const ValueDescriptor* k, double* out) {
    if (type_code(k) == SCALAR) {
        *out = k->inl.d;
        return true;
    }
    if (type_code(k) != MAT || !k->data) return false;
    *out = *static_cast<const double*>(k->data);
    return true;
}

} // namespace

int sortc_driver(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                 tbbAddressHash* holder, int key_slot, int top, int char_flag, int heap_flag) {
    if (top - 1 <= ctx->frame->top || target_among_arguments(stack, key_slot, 2))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[key_slot - 1];
    ValueDescriptor* k = &stack[key_slot];
    const uint32_t type = type_code(x);
    if (type != MAT && type != SCALAR && type != STRING && type != STRARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    double key_value;
    if (!key_column(k, &key_value) || (x->type & tw::TARGET))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    const int64_t cols = type == STRING || type == SCALAR ? 1 : x->cols;
    const int64_t key = truncate_to_int64(key_value);
    if (key < 1 || key > cols) return raise_error(ws, stack, holder, top, ERR_INDEX_RANGE);
    value_release(ws, k);
    const int64_t rows = type == MAT || type == STRARRAY ? x->rows : 1;
    if (rows <= 1) return top - 1;

    const bool complex = type == MAT && value_is_complex(x);
    const bool rows_mode = cols > 1 || complex;
    const bool in_place = !rows_mode && type == MAT && value_owns_data(x);
    char* target = static_cast<char*>(x->data);
    // A borrowed column of numbers is sorted from x's data straight into the
    // new buffer, which no copy fills first.
    const bool sorted_into = !in_place && !rows_mode && type == MAT && !heap_flag && !char_flag &&
                             x->count == uint64_t(rows);
    if (!in_place) {
        target = static_cast<char*>(std::malloc(x->count * sizeof(double)));
        if (!target) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (sorted_into)
            sort_doubles_into(static_cast<const double*>(x->data), reinterpret_cast<double*>(target),
                              rows);
        else if (!rows_mode)
            std::memcpy(target, x->data, x->count * sizeof(double));
    }
    const int status =
        sorted_into ? 1
        : type == MAT
            ? sort_rows_numeric(ws, ctx, stack, holder, top, static_cast<const double*>(x->data),
                                reinterpret_cast<double*>(target), rows, cols, key, char_flag,
                                rows_mode, heap_flag, complex)
            : sort_rows_strings(ws, ctx, stack, holder, top, target, x, rows, cols, key, rows_mode,
                                heap_flag);
    if (status != 1) {
        if (!in_place) std::free(target);
        return status;
    }
    if (!in_place) {
        if (value_owns_data(x)) std::free(x->data);
        x->data = target;
        x->type &= ~tw::NOT_OWNED;
    }
    return top - 1;
}

int intrinsic_internal_sortc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top) {
    return sortc_driver(ws, ctx, stack, holder, top, top, 0, 0);
}

int intrinsic_sortcc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    return sortc_driver(ws, ctx, stack, holder, top, top, 1, 0);
}
