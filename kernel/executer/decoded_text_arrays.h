// The decoded runner's forms for a 1 x 1 string array (what ntos of one
// number and $+ with it make): a string array of one text, which is no
// STRING, and whose strlen is a 1 x 1 matrix, not a number.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "executer/decoded_number_matrix.h"
#include "executer/decoded_run_helpers.h"
#include "opcodes.h"
#include "strings/text_values.h"
#include "value.h"

namespace decoded {

// Whether v is an operand's 1 x 1 string array (no dataframe, no target)
// with its block.
[[gnu::always_inline]] inline bool single_text_array(const ValueDescriptor* v) {
    return (v->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) == STRARRAY && v->rows == 1 &&
           v->cols == 1 && v->data;
}

// The block that strlen's 1 x 1 matrix of a single_text_array v takes: v's
// own block where v owns it (its entry and text take more than the one
// number), else a block of one word (the spare where there is one); null
// when none can be had, with nothing changed.
[[gnu::always_inline]] inline double* single_length_block(const ValueDescriptor* v,
                                                          SpareBlock& spare) {
    if (value_owns_data(v)) return static_cast<double*>(v->data);
    return static_cast<double*>(block_of_words(1, spare));
}

// strlen of a single_text_array v into block (single_length_block's): the
// text's length in a 1 x 1 matrix that owns block, as the word leaves it (a
// real matrix of the array's shape; v's own block is the matrix's now, and
// a borrowed one is left to its owner).
[[gnu::always_inline]] inline void store_single_length(ValueDescriptor* v, double* block) {
    const auto* const entry = static_cast<const StringArrayEntry*>(v->data);
    const double length = entry->size ? double(entry->size - 1) : 0.0;
    block[0] = length;
    v->type = MAT;
    v->data = block;
    v->rows = 1;
    v->cols = 1;
    v->count = 1;
    v->inl.d = 0.0;
}

// The text of a $+ operand that is a STRING with its block or a
// single_text_array: its bytes at *p, *n of them (without the terminator),
// and whether it is the array; false for anything else.
[[gnu::always_inline]] inline bool join_operand(const ValueDescriptor* v, const char** p,
                                                uint64_t* n, bool* array) {
    if ((v->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) == STRING) {
        if (!v->data || v->cols < 1) return false;
        *p = static_cast<const char*>(v->data);
        *n = uint64_t(v->cols) - 1;
        *array = false;
        return true;
    }
    if (!single_text_array(v)) return false;
    const auto* const entry = static_cast<const StringArrayEntry*>(v->data);
    *p = static_cast<const char*>(v->data) + sizeof(StringArrayEntry) + entry->offset;
    *n = entry->size ? entry->size - 1 : 0;
    *array = true;
    return true;
}

// left $+ right where one is a single_text_array and the other such an
// array or a STRING: the joined text in a 1 x 1 string array of its own in
// left's slot, as the word leaves it (its entry, then the text, its
// terminator and zeros to the block's last word), each operand's own block
// freed (one may be kept as the spare). False, with nothing changed, for
// any other operands (two STRINGs, numbers, matrices, larger arrays,
// dataframes) and where no block can be had: the word's. texts: the
// running block's constant texts (a left operand borrowed from them is a
// constant's push, no variable's).
[[gnu::noinline]] inline bool join_single_texts(ValueDescriptor* left, ValueDescriptor* right,
                                                SpareBlock& spare,
                                                const std::vector<uint64_t>& texts) {
    const char *lp, *rp;
    uint64_t ln, rn;
    bool la, ra;
    // A left text that a variable holds goes to the word, which grows the
    // variable's own block in place where the statement stores the join back
    // into it (s = s $+ ntos(i)); a new block here at each pass would copy
    // the whole text each time.
    // A constant's text (the block's own copy, which no store grows) is
    // joined here.
    if (!value_owns_data(left) &&
        uintptr_t(left->data) - uintptr_t(texts.data()) >= texts.size() * sizeof(uint64_t))
        return false;
    if (!join_operand(left, &lp, &ln, &la) || !join_operand(right, &rp, &rn, &ra) || !(la || ra))
        return false;
    const uint64_t n = ln + rn;
    const uint64_t words = (sizeof(StringArrayEntry) + n + 1 + 7) / 8;
    auto* const block = static_cast<char*>(block_of_words(words, spare));
    if (!block) return false;
    reinterpret_cast<uint64_t*>(block)[words - 1] = 0;
    auto* const entry = reinterpret_cast<StringArrayEntry*>(block);
    *entry = {0, n + 1};
    std::memcpy(block + sizeof(StringArrayEntry), lp, ln);
    std::memcpy(block + sizeof(StringArrayEntry) + ln, rp, rn);
    if (value_owns_data(right)) free_or_keep(right->data, right->count, spare);
    if (value_owns_data(left)) free_or_keep(left->data, left->count, spare);
    left->type = STRARRAY;
    left->data = block;
    left->count = words;
    left->rows = 1;
    left->cols = 1;
    left->inl.d = 0.0;
    return true;
}

// Whether v is the marker of the intrinsic of code, as the words'
// count_marked_args finds it.
[[gnu::always_inline]] inline bool marker_of(const ValueDescriptor* v, uint32_t code) {
    return (v->type & 0x707F) == 0x6010 && is_nan_coded_bits(v->inl.u) &&
           uint32_t(v->inl.u) == code;
}

// strsect of a STRING and one or two plain scalars (its position and its
// length), the last at top: the piece it cuts and the marker's slot, where
// the marker stands above lowest where the word finds it (two slots below
// top first, then three). False for any other operands (a string array, a
// number or a matrix as the text, a dataframe, a target, a matrix as a
// position or length): the word's.
[[gnu::always_inline]] inline bool text_section_fits(ValueDescriptor* top,
                                                     const ValueDescriptor* lowest,
                                                     ValueDescriptor** marker, strs::Text* piece) {
    ValueDescriptor* m = top - 2;
    bool has_length = false;
    if (m <= lowest) return false;
    if (!marker_of(m, STRSECT)) {
        --m;
        has_length = true;
        if (m <= lowest || !marker_of(m, STRSECT)) return false;
    }
    const ValueDescriptor* const text = m + 1;
    if ((text->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) != STRING || !text->data ||
        text->cols < 1)
        return false;
    for (const ValueDescriptor* x = m + 2; x <= top; ++x)
        if (type_code(x) != SCALAR || (x->type & tw::TARGET)) return false;
    *piece = strs::text_section({static_cast<const char*>(text->data), uint64_t(text->cols) - 1},
                                m[2].inl.d, has_length ? top->inl.d : 0.0, has_length);
    *marker = m;
    return true;
}

// The piece of text_section_fits as a STRING of its own in the marker's
// slot, in block (of words_for_bytes(piece.n + 1) words), as the word leaves
// it: the bytes, their terminator and zeros to the block's last word; the
// text operand's own block freed after (one may be kept as the spare).
[[gnu::always_inline]] inline void store_text_section(ValueDescriptor* marker, strs::Text piece,
                                                      char* block, SpareBlock& spare) {
    const uint64_t words = words_for_bytes(piece.n + 1);
    reinterpret_cast<uint64_t*>(block)[words - 1] = 0;
    if (piece.n) std::memcpy(block, piece.p, piece.n);
    ValueDescriptor* const text = marker + 1;
    if (value_owns_data(text)) free_or_keep(text->data, text->count, spare);
    marker->type = STRING;
    marker->data = block;
    marker->rows = 1;
    marker->cols = int64_t(piece.n) + 1;
    marker->count = words;
    marker->inl.d = 0.0;
}

// The plain runners' strsect of a STRING (text_section_fits, then
// store_text_section in a block of its own): the marker's slot, now the
// result's, or null with nothing changed.
[[gnu::noinline]] inline ValueDescriptor*
text_section_in(ValueDescriptor* top, const ValueDescriptor* lowest, SpareBlock& spare) {
    ValueDescriptor* marker;
    strs::Text piece;
    if (!text_section_fits(top, lowest, &marker, &piece)) return nullptr;
    auto* const block = static_cast<char*>(block_of_words(words_for_bytes(piece.n + 1), spare));
    if (!block) return nullptr;
    store_text_section(marker, piece, block, spare);
    return marker;
}

// The same of call site c's procedure (its callee and first known).
inline bool text_length_fits(const CallSite& c) {
    return text_length_body(c.callee, c.first, c.results, c.target);
}

// The call by call entry e of a text_length_body procedure (its first entry
// first) with its argument in args[1]: where it is a STRING, its length in
// args[1] as the call's result (a number, as strlen and the return leave
// it), the argument's own block freed (as the callee's return frees it; it
// may be kept as the run's spare) and the markers left as the call and its
// return would leave them, true; else false with nothing changed, and the
// call goes on (strlen of a string array is a matrix of the array's shape).
[[gnu::noinline]] inline bool text_length_call(ExecContext* ctx, const Entry* e, const Entry* first,
                                               ValueDescriptor* args, SpareBlock& spare) {
    ValueDescriptor* const a = args + 1;
    if ((a->type & (tw::TYPE_MASK | tw::DATAFRAME | tw::TARGET)) != STRING) return false;
    const double length = a->data && a->cols > 0 ? double(a->cols - 1) : 0.0;
    if (a->data && value_owns_data(a)) free_or_keep(a->data, a->count, spare);
    store_scalar(a, length);
    leaf_call_left(ctx, e, first);
    return true;
}

// The same call where its one argument p is the push of a global or a local
// as it stands, made at the call entry before any push: where the variable
// holds a string that the push would lend to the callee (borrowable), its
// length in slot (the argument's, now the result's) and the markers left as
// the call and its return would leave them, true; else false with nothing
// changed, and the call entry makes the argument. The variable's block is
// only read: nothing runs between the read and the result.
[[gnu::noinline]] inline bool variable_text_length_call(const hot::GlobalRecords& globals,
                                                        ExecContext* ctx, const Entry* e,
                                                        const Entry* first,
                                                        const ValueDescriptor* locals,
                                                        const ArgPush& p, ValueDescriptor* slot) {
    const ValueDescriptor* const v = borrowable(globals, locals, p);
    if (!v || (v->type & (tw::TYPE_MASK | tw::REFERENCE | tw::TARGET | tw::DATAFRAME)) != STRING)
        return false;
    store_scalar(slot, v->data && v->cols > 0 ? double(v->cols - 1) : 0.0);
    leaf_call_left(ctx, e, first);
    return true;
}

// ntos of one number whose text is its digits (a whole number of fewer
// than seven digits, which the six significant digits of its form print
// as they stand; not -0): the marker of ntos at marker, the number at x
// just above it. The digits into digits (room for 16) and their count, or
// -1 for anything else (a precision, a matrix, another number, a missing
// value): the word's.
[[gnu::always_inline]] inline int number_text_digits(const ValueDescriptor* marker,
                                                     const ValueDescriptor* x, char* digits) {
    // (The word's count_marked_args looks for the marker just below its
    // last argument first, as here.)
    if ((marker->type & 0x707F) != 0x6010 || !is_nan_coded_bits(marker->inl.u) ||
        uint32_t(marker->inl.u) != uint32_t(NTOS) || type_code(x) != SCALAR ||
        (x->type & tw::TARGET))
        return -1;
    const double v = x->inl.d;
    if (!(v > -1e6 && v < 1e6) || v != double(int64_t(v)) || (v == 0.0 && std::signbit(v)))
        return -1;
    return int(std::to_chars(digits, digits + 16, int64_t(v)).ptr - digits);
}

// The 8-byte words of a 1 x 1 string array of a text of n bytes.
constexpr uint64_t single_text_words(uint64_t n) {
    return (sizeof(StringArrayEntry) + n + 1 + 7) / 8;
}

// The n bytes at text as a 1 x 1 string array in slot, in block (of
// single_text_words(n) words), as store_single_text leaves it: its entry,
// the text, its terminator and zeros to the block's last word.
[[gnu::always_inline]] inline void store_single_text_in(ValueDescriptor* slot, char* block,
                                                        const char* text, uint64_t n) {
    const uint64_t words = single_text_words(n);
    reinterpret_cast<uint64_t*>(block)[words - 1] = 0;
    auto* const entry = reinterpret_cast<StringArrayEntry*>(block);
    *entry = {0, n + 1};
    std::memcpy(block + sizeof(StringArrayEntry), text, n);
    slot->type = STRARRAY;
    slot->data = block;
    slot->count = words;
    slot->rows = 1;
    slot->cols = 1;
    slot->inl.d = 0.0;
}

// strlen of a single_text_array v as a number matrix (a 1 x 1 matrix
// carried as its number: decoded_number_matrix.h) in v's slot, v's own
// block freed (it may be kept as the spare).
[[gnu::noinline]] inline void single_text_number_matrix(ValueDescriptor* v, SpareBlock& spare) {
    const auto* const entry = static_cast<const StringArrayEntry*>(v->data);
    const double length = entry->size ? double(entry->size - 1) : 0.0;
    if (value_owns_data(v)) free_or_keep(v->data, v->count, spare);
    put_number_matrix(v, length);
}

// The plain runners' forms of store_single_length and store_single_text_in
// with their blocks, out of line: false, with nothing changed, where the
// operands do not fit or no block can be had.
[[gnu::noinline]] inline bool single_text_length(ValueDescriptor* v, SpareBlock& spare) {
    double* const block = single_length_block(v, spare);
    if (!block) return false;
    store_single_length(v, block);
    return true;
}
[[gnu::noinline]] inline bool single_number_text(ValueDescriptor* marker, const ValueDescriptor* x,
                                                 SpareBlock& spare) {
    char digits[16];
    const int n = number_text_digits(marker, x, digits);
    if (n < 0) return false;
    auto* const block = static_cast<char*>(block_of_words(single_text_words(uint64_t(n)), spare));
    if (!block) return false;
    store_single_text_in(marker, block, digits, uint64_t(n));
    return true;
}

} // namespace decoded
