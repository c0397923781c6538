// Indexed assignment into strings and string arrays: the selected elements
// take the texts of a string or of a string array's elements, and the target
// is rebuilt packed, its shape unchanged. A string is one element.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "executer.h"
#include "executer/shared_stores.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

struct Text {
    const char* p;
    uint64_t size; // with the NUL
};

// Element e of a STRARRAY, or the text of a STRING.
Text text_of(const ValueDescriptor* v, int64_t e) {
    if (type_code(v) == STRING)
        return {static_cast<const char*>(v->data),
                v->cols > 0 ? static_cast<uint64_t>(v->cols) : 0};
    const StringArrayEntry* entries = static_cast<const StringArrayEntry*>(v->data);
    const char* area = reinterpret_cast<const char*>(entries + v->rows * v->cols);
    return {area + entries[e].offset, entries[e].size};
}

// Where the old block of a store goes.
struct Holders {
    WorkspaceInfo* ws;
    ValueDescriptor* stack;
    int top;
};

// The block the target keeps its data in is replaced by d; the old one is
// freed unless it belongs to nobody this slot can free through, or it is a
// global's that a running procedure's argument borrows: that argument
// keeps it then (hand_block_to_borrower).
void replace_block(const Holders& h, ValueDescriptor* target, void* d, uint64_t words) {
    const uint32_t marks = target->type & tw::NOT_OWNED;
    // (A thread task's copy of a slot it was given shares the block with
    // the code that started the task: the join releases it.)
    if (marks != tw::NOT_OWNED &&
        !(marks == tw::BORROWED && hand_block_to_borrower(h.ws, nullptr, h.stack, h.top, target)) &&
        !(marks == tw::FRAME_OWNED && task_received_block(target->data)))
        free(target->data);
    target->data = d;
    target->count = words;
}

// A packed string array of the given texts, as the target's new data: 0 or 30.
int rebuild(const Holders& h, ValueDescriptor* target, const std::vector<Text>& texts) {
    const uint64_t n = texts.size();
    uint64_t bytes = 0;
    for (const Text& t : texts) bytes += t.size;
    const uint64_t words = 2 * n + words_for_bytes(bytes);
    char* d = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!d) return ERR_NO_MEMORY;
    StringArrayEntry* entries = reinterpret_cast<StringArrayEntry*>(d);
    char* area = reinterpret_cast<char*>(entries + n);
    uint64_t at = 0;
    for (uint64_t k = 0; k < n; ++k) {
        entries[k].offset = at;
        entries[k].size = texts[k].size;
        memcpy(area + at, texts[k].p, texts[k].size);
        at += texts[k].size;
    }
    replace_block(h, target, d, words);
    return 0;
}

// The value's shape as these stores see it: a string is 1 x 1.
void value_shape(const ValueDescriptor* v, int64_t* rows, int64_t* cols) {
    const bool string = type_code(v) == STRING;
    *rows = string ? 1 : v->rows;
    *cols = string ? 1 : v->cols;
}

int strarray_store(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                   ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                   int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    if (type_code(value) != STRING && type_code(value) != STRARRAY) return fail(ERR_TYPE_MISMATCH);
    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) {
        raise_error(ws, stack, holder, top, 0);
        return internal_executer_error(ws, 204);
    }
    if (value->data == target->data && unshare(ws, value)) return fail(ERR_NO_MEMORY);
    const int64_t r = target->rows, c = target->cols;
    int64_t vr = 0, vc = 0;
    value_shape(value, &vr, &vc);
    int64_t* R1 = index_first_block(rec);
    std::vector<int64_t> sel;
    try {
        if (B == 1) {
            if (r != 1 && c != 1) return fail(ERR_MATRIX_AS_VECTOR);
            const bool column = r != 1;
            const int64_t length = column ? r : c;
            if (!block_all(R1) && R1[ix::B_LARGEST] > length) return fail(ERR_INDEX_RANGE);
            const int64_t count = block_count(R1, length);
            if (vr != (column ? count : 1)) return fail(ERR_ROWS_MISMATCH);
            if (vc != (column ? 1 : count)) return fail(ERR_COLUMNS_MISMATCH);
            block_positions(R1, length, &sel);
            for (int64_t& p : sel) --p;
        } else {
            int64_t* R2 = index_next_block(R1);
            if (!block_all(R1) && R1[ix::B_LARGEST] > r) return fail(ERR_INDEX_RANGE);
            if (!block_all(R2) && R2[ix::B_LARGEST] > c) return fail(ERR_INDEX_RANGE);
            if (vr != block_count(R1, r)) return fail(ERR_ROWS_MISMATCH);
            if (vc != block_count(R2, c)) return fail(ERR_COLUMNS_MISMATCH);
            std::vector<int64_t> rows, cols;
            block_positions(R1, r, &rows);
            block_positions(R2, c, &cols);
            for (int64_t i : rows)
                for (int64_t j : cols) sel.push_back((i - 1) * c + (j - 1));
        }
        // Every element keeps its text unless selected; an element selected
        // twice takes the later value element.
        std::vector<Text> texts(static_cast<size_t>(r * c));
        for (int64_t e = 0; e < r * c; ++e) texts[e] = text_of(target, e);
        for (size_t k = 0; k < sel.size(); ++k)
            texts[sel[k]] = text_of(value, static_cast<int64_t>(k));
        if (rebuild({ws, stack, top}, target, texts)) return fail(ERR_NO_MEMORY);
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }
    return 0;
}

int string_store(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                 ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder, int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    const bool string = type_code(value) == STRING;
    if (!string && type_code(value) != STRARRAY) return fail(ERR_TYPE_MISMATCH);
    int64_t* rec = words(index);
    const int64_t B = rec[ix::R_BLOCKS];
    if (B < 1) {
        raise_error(ws, stack, holder, top, 0);
        return internal_executer_error(ws, 204);
    }
    int64_t vr = 0, vc = 0;
    value_shape(value, &vr, &vc);
    int64_t* R1 = index_first_block(rec);
    if (!block_all(R1) && R1[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
    if (B == 1) {
        if (vr != 1) return fail(ERR_ROWS_MISMATCH);
        if (vc != block_count(R1, 1)) return fail(ERR_COLUMNS_MISMATCH);
    } else {
        int64_t* R2 = index_next_block(R1);
        if (!block_all(R2) && R2[ix::B_LARGEST] > 1) return fail(ERR_INDEX_RANGE);
        if (vr != block_count(R1, 1)) return fail(ERR_ROWS_MISMATCH);
        if (vc != block_count(R2, 1)) return fail(ERR_COLUMNS_MISMATCH);
    }
    // Every selected position is the one element: the last text wins.
    if (string && value_owns_data(value)) {
        replace_block({ws, stack, top}, target, value->data, value->count);
        target->cols = value->cols;
        value->type |= tw::NOT_OWNED;
        return 0;
    }
    const Text t = text_of(value, vr * vc - 1);
    const uint64_t words = words_for_bytes(t.size);
    char* d = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!d) return fail(ERR_NO_MEMORY);
    memcpy(d, t.p, t.size);
    replace_block({ws, stack, top}, target, d, words);
    target->cols = static_cast<int64_t>(t.size);
    return 0;
}

// A store rebuilds the target's block; in a global that thread tasks share,
// the rebuild and the new block's publication go under their store lock,
// so that the tasks' stores into different elements all arrive.
template <typename Store>
int shared_or_own(WorkspaceInfo* ws, ValueDescriptor* target, Store&& store) {
    if (shared_stores::active())
        if (GlobalSymbolRecord* rec = shared_stores::record_of(ws, target))
            return shared_stores::replace(
                ws, rec, [&](GlobalSymbolRecord* working) { return store(&working->value); });
    return store(target);
}

} // namespace

int strarray_index_assign(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                          ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                          int top) {
    return shared_or_own(ws, target, [&](ValueDescriptor* t) {
        return strarray_store(ws, t, index, value, stack, holder, top);
    });
}

int string_index_assign(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                        ValueDescriptor* value, ValueDescriptor* stack, tbbAddressHash* holder,
                        int top) {
    return shared_or_own(ws, target, [&](ValueDescriptor* t) {
        return string_store(ws, t, index, value, stack, holder, top);
    });
}
