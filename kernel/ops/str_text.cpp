// Views of text operands and the comparisons, walks and blocks that the
// string operators build on.
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "ops/str_text.h"

namespace strops {

namespace {

// The text of an empty or data-less STRING.
const unsigned char empty_text[8] = {};

// The C library fixes only the sign of a memcmp result, so it is reduced here to -1, 0 or 1.
int sign_of(int c) {
    return (c > 0) - (c < 0);
}

} // namespace

// Takes the furthest end rather than the sum of sizes, so entries may lie in any order or share
// bytes: {0,4} and {4,3} give 7, while {0,4} twice gives 4.
uint64_t TextView::text_bytes() const {
    // A character view has no entry table to read.
    if (chars) return 0;
    uint64_t end = 0;
    for (int64_t k = 0; k < rows * cols; ++k)
        if (entries[k].offset + entries[k].size > end) end = entries[k].offset + entries[k].size;
    return end;
}

bool make_view(const ValueDescriptor* v, TextView* out) {
    switch (type_code(v)) {
    case SCALAR:
        out->chars = true;
        out->rows = out->cols = 1;
        // The element is the slot's own inline word, so writing to the slot changes what the view
        // reads.
        out->base = reinterpret_cast<const unsigned char*>(&v->inl);
        return true;
    case MAT:
        // A complex matrix takes part with its real block, which comes first.
        if (!v->data) return false;
        out->chars = true;
        out->rows = v->rows;
        out->cols = v->cols;
        out->base = static_cast<const unsigned char*>(v->data);
        return true;
    case STRING:
        out->chars = false;
        out->rows = out->cols = 1;
        if (v->data && v->cols > 0) {
            out->base = static_cast<const unsigned char*>(v->data);
            // For a STRING, cols is its size in bytes with the terminator included.
            out->single = {0, static_cast<uint64_t>(v->cols)};
        } else {
            // Size 1 is the terminator alone, so callers that take size - 1 get 0 and do not wrap.
            out->base = empty_text;
            out->single = {0, 1};
        }
        out->entries = &out->single;
        return true;
    case STRARRAY: {
        if (!v->data) return false;
        out->chars = false;
        out->rows = v->rows;
        out->cols = v->cols;
        const auto* data = static_cast<const unsigned char*>(v->data);
        out->entries = reinterpret_cast<const StringArrayEntry*>(data);
        // The texts follow a table of 16-byte entries, and offsets count from there: a 2 x 3 array
        // has its text area at byte 96.
        out->base = data + 16 * static_cast<uint64_t>(v->rows * v->cols);
        return true;
    }
    default:
        return false;
    }
}

int compare_chars(const unsigned char* e, const unsigned char* f) {
    return sign_of(memcmp(e, f, 8));
}

// text_length leaves out the terminator. The element "abc" padded with zeros equals the text
// "abc", comes after "ab" and before "abcd".
int compare_char_text(const unsigned char* e, const unsigned char* t, uint64_t text_length) {
    const uint64_t m = text_length < 8 ? text_length : 8;
    if (int c = memcmp(e, t, m)) return sign_of(c);
    // All 8 bytes matched and the text goes on, so the element comes first.
    if (text_length >= 9) return -1;
    // A shorter text equals the element only when the element is padded
    // with zero bytes past it.
    for (uint64_t i = text_length; i < 8; ++i)
        if (e[i]) return 1;
    return 0;
}

int compare_texts(const unsigned char* a, uint64_t size_a, const unsigned char* b,
                  uint64_t size_b) {
    // The sizes include the terminators, so "ab" (3) against "abc" (4) is settled within 3 bytes,
    // zero against 'c'. The sizes decide only when one text holds a zero byte before its end.
    const uint64_t m = size_a < size_b ? size_a : size_b;
    if (int c = memcmp(a, b, m)) return sign_of(c);
    return (size_a > size_b) - (size_a < size_b);
}

int plan_walk(WorkspaceInfo* ws, ExecContext* ctx, const TextView& left, const TextView& right,
              PairWalk* walk) {
    // Each dimension takes the larger side: 3 x 1 with 1 x 4 gives 3 x 4.
    walk->rows = left.rows > right.rows ? left.rows : right.rows;
    walk->cols = left.cols > right.cols ? left.cols : right.cols;
    walk->steps.loop_rows = walk->rows;
    walk->steps.loop_cols = walk->cols;
    BroadcastSteps& s = walk->steps;
    return static_cast<int>(conform_elementwise(
        ws, ctx, left.rows, left.cols, right.rows, right.cols, &s.left_row_adjust, &s.left_col_step,
        &s.right_row_adjust, &s.right_col_step, &s.loop_rows, &s.loop_cols));
}

int view_pair(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, const ValueDescriptor* left, const ValueDescriptor* right, TextView* lv,
              TextView* rv, PairWalk* walk, int type_error) {
    if (!make_view(left, lv) || !make_view(right, rv))
        return raise_error(ws, stack, holder, top, type_error);
    if (plan_walk(ws, ctx, *lv, *rv, walk)) {
        // The mismatch is already posted, so number 0 is passed to unwind without naming a second
        // error.
        raise_error(ws, stack, holder, top, 0);
        return ERROR_ALREADY_POSTED;
    }
    return 0;
}

const char* cell_label(WorkspaceInfo* ws, const ValueDescriptor* v, const PairWalk& w, int64_t k,
                       char* buf, size_t size) {
    // The column test also guards the division below. With 3 columns, k = 7 is row 2, column 1,
    // counted from 0.
    if (!value_has_metadata(v) || w.cols <= 0) return nullptr;
    // The cell lookup maps a row or column beyond the operand to its first,
    // which is the operand's broadcasting.
    return dataframe_element_text(ws, v, k / w.cols, k % w.cols, buf, size);
}

void release_unless(WorkspaceInfo* ws, ValueDescriptor* v, const void* keep) {
    if (v->data == keep) {
        // The block now belongs to whoever holds keep; clearing the pointer and the ownership
        // stops this slot from freeing it later.
        v->data = nullptr;
        v->type |= tw::NOT_OWNED;
        return;
    }
    value_release(ws, v);
}

char* new_strarray_block(int64_t elements, uint64_t text_bytes, uint64_t* words) {
    const uint64_t n = static_cast<uint64_t>(elements);
    if (n > (UINT64_MAX - text_bytes) / 16 - 1) return nullptr;
    const uint64_t w = words_for_bytes(16 * n + text_bytes);
    // At least one word is requested, because malloc(0) may return null and would look like a
    // failure.
    char* block = static_cast<char*>(malloc((w ? w : 1) * 8));
    if (!block) return nullptr;
    // Bytes between the last text and the end of its word would otherwise be indeterminate. This
    // comes before the caller fills the block, so it overwrites no text.
    if (w) memset(block + (w - 1) * 8, 0, 8);
    *words = w;
    return block;
}

// The old data pointer is overwritten without being freed, so the slot must have been released
// first.
void adopt_strarray(ValueDescriptor* v, char* block, uint64_t words, int64_t rows, int64_t cols) {
    const uint32_t dropped =
        tw::TYPE_MASK | tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME | tw::TARGET;
    v->type = (v->type & ~dropped) | STRARRAY;
    v->data = block;
    // count is the block's length in 8-byte words, not the number of elements.
    v->count = words;
    v->rows = rows;
    v->cols = cols;
}

} // namespace strops
