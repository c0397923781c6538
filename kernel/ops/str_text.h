// What the string operators share: a read-only view of a text operand (a
// STRING, a string array, or the 8-byte character elements of a matrix or a
// scalar), the three-way order of two text elements, the broadcast walk over
// two such views, and the labels of dataframe cells.
#pragma once

#include <cstdint>
#include <cstring>

#include "ops/ops_common.h"

namespace strops {

// Bytes of a character element before its first zero byte, at most max.
inline uint64_t char_element_length(const unsigned char* p, uint64_t max) {
    const void* z = max ? memchr(p, 0, max) : nullptr;
    return z ? static_cast<uint64_t>(static_cast<const unsigned char*>(z) - p) : max;
}

// One operand seen as rows x cols elements. Text elements (a STRING or a
// string array) have a size that counts their terminating zero byte;
// character elements are always 8 bytes. A view points into the slot it was
// made from and into itself, so it is built in place and never copied.
struct TextView {
    bool chars = false;
    int64_t rows = 1;
    int64_t cols = 1;
    const unsigned char* base = nullptr;       // character elements, or the text area
    const StringArrayEntry* entries = nullptr; // text elements
    StringArrayEntry single{0, 1};             // the entry of a STRING

    TextView() = default;
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    const unsigned char* element(int64_t k) const { return base + 8 * k; }
    const unsigned char* text(int64_t k) const { return base + entries[k].offset; }
    uint64_t size(int64_t k) const { return entries[k].size; }
    // Bytes of element k without its terminator or, for a character
    // element, before its first zero byte.
    uint64_t length(int64_t k) const {
        return chars ? char_element_length(element(k), 8) : size(k) - 1;
    }
    const unsigned char* bytes(int64_t k) const { return chars ? element(k) : text(k); }
    // Bytes of the whole text area (the entries' furthest end).
    uint64_t text_bytes() const;
};

// Fills the view of a SCALAR, MAT (real block of a complex one), STRING or
// STRARRAY slot; false for every other type and for a slot without data.
bool make_view(const ValueDescriptor* v, TextView* out);

// The order of two elements: negative, 0 or positive as the left comes
// before, equals or comes after the right. Bytes are compared unsigned.
int compare_chars(const unsigned char* e, const unsigned char* f);
int compare_char_text(const unsigned char* e, const unsigned char* t, uint64_t text_length);
int compare_texts(const unsigned char* a, uint64_t size_a, const unsigned char* b, uint64_t size_b);

// The broadcast shape of two views; 0, or 36 after conform_elementwise has
// posted it.
struct PairWalk {
    int64_t rows = 0; // of the result
    int64_t cols = 0;
    BroadcastSteps steps{};
};
int plan_walk(WorkspaceInfo* ws, ExecContext* ctx, const TextView& left, const TextView& right,
              PairWalk* walk);

// The views of both operands and their walk: 0 when all are ready; else the
// negative result the operator returns, type_error raised when an operand
// has no view, or ERROR_ALREADY_POSTED once the shapes' mismatch is raised.
int view_pair(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top, const ValueDescriptor* left, const ValueDescriptor* right, TextView* lv,
              TextView* rv, PairWalk* walk, int type_error);

// Visits every result element in row order: f(k, left index, right index),
// k counting from 0. f returns false to stop the walk; the result tells
// whether every visit returned true.
template <class F> bool walk_pairs(const PairWalk& w, F&& f) {
    int64_t lp = 0, rp = 0, k = 0;
    for (int64_t i = 0; i < w.steps.loop_rows; ++i) {
        for (int64_t j = 0; j < w.steps.loop_cols; ++j, ++k) {
            if (!f(k, lp, rp)) return false;
            lp += w.steps.left_col_step;
            rp += w.steps.right_col_step;
        }
        lp += w.steps.left_row_adjust;
        rp += w.steps.right_row_adjust;
    }
    return true;
}

// The label of result element k of a dataframe operand (its cell through
// the operand's broadcasting), written into buf when it has to be formatted;
// null when the operand is no dataframe or the cell's column shows numbers.
const char* cell_label(WorkspaceInfo* ws, const ValueDescriptor* v, const PairWalk& w, int64_t k,
                       char* buf, size_t size);

// Frees the slot's data unless it is keep; the slot then owns nothing.
void release_unless(WorkspaceInfo* ws, ValueDescriptor* v, const void* keep);

// A new string array block of rows x cols elements whose texts total
// text_bytes (terminators included): entries first, then the texts, the last
// word zeroed. Null when out of memory or when the size overflows.
char* new_strarray_block(int64_t elements, uint64_t text_bytes, uint64_t* words);

// The slot becomes an owned STRARRAY over block, keeping bit 7 and the type
// word's bits above the ownership bits.
void adopt_strarray(ValueDescriptor* v, char* block, uint64_t words, int64_t rows, int64_t cols);

} // namespace strops
