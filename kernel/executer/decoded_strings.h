// The string append of the decoded form (E_STRING_APPEND_ASSIGN): its texts
// read where they lie, and their join stored into the target's own block.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "executer/decoded.h"
#include "executer/hot_words.h"
#include "indexing/index_internal.h"
#include "value.h"

namespace decoded {

// A string operand of E_STRING_APPEND_ASSIGN, of kind at where: the text
// and its length (without the terminator) of a STRING variable, or of a
// constant in the code of block (the length a STRING pushed from it has);
// false when the variable holds no STRING.
[[gnu::always_inline]] inline bool string_text(const hot::GlobalRecords& globals,
                                               const ValueDescriptor* locals, const char* block,
                                               unsigned kind, uint64_t where, const char** text,
                                               uint64_t* length) {
    if (kind == OPERAND_CONSTANT) {
        uint64_t bytes;
        std::memcpy(&bytes, block + where + 8, 8);
        *text = block + where + 16;
        *length = bytes ? bytes - 1 : 0;
        return true;
    }
    const ValueDescriptor* v =
        kind == OPERAND_GLOBAL ? globals.record_value(where) : locals + where;
    if (!v || type_code(v) != STRING) return false;
    *text = static_cast<const char*>(v->data);
    *length = v->data && v->cols > 0 ? uint64_t(v->cols) - 1 : 0;
    return true;
}

// A text of E_STRING_APPEND_ASSIGN: its bytes and their count.
struct Text {
    const char* p;
    uint64_t n;
};

// The store of E_STRING_APPEND_ASSIGN: the texts joined into the STRING that
// variable V (a global's when global, else a local of the frame at depth)
// holds and owns, as the appends and the store leave it: the same text,
// length, word count and type. V's block is reused when it has room for
// the result (and is not far larger), grown when the first text is V's own
// (t = t $+ b appends in place, so that a growing string is not copied
// whole each time), else a new block replaces it. False, with nothing
// changed, when the words must run it: V holds no STRING of its own, a text
// after the first lies in V's block, V is a global whose block a slot of
// stack ... sp borrows, or no memory is left (the words then report it).
inline bool append_into(ValueDescriptor* V, bool global, int depth, const Text* texts,
                        size_t count, const ValueDescriptor* stack, const ValueDescriptor* sp) {
    char* const old = static_cast<char*>(V->data);
    const uint32_t own = V->type & tw::NOT_OWNED;
    if (type_code(V) != STRING || !old ||
        (global ? own != tw::BORROWED
                : own != tw::FRAME_OWNED || ixi::owner_depth(V->type) != depth))
        return false;
    // A global's block that an argument of a running procedure borrows is
    // the store's to hand over (hand_block_to_borrower), not to grow here;
    // the main level runs no procedure.
    if (global && depth > 0 && block_borrowed(stack, sp, old)) return false;
    const size_t room = malloc_usable_size(old);
    const auto in_block = [old, room](const Text& t) {
        return t.n && uintptr_t(t.p) - uintptr_t(old) < room;
    };
    uint64_t length = texts[0].n;
    for (size_t k = 1; k < count; ++k) {
        if (in_block(texts[k])) return false;
        length += texts[k].n;
    }
    const uint64_t cols = length + 1, words = words_for_bytes(cols), bytes = words * 8;
    const bool onto_own = texts[0].p == old;
    char* text = old;
    if (onto_own) {
        if (room < bytes) {
            // Room for twice as much, so that appends to a growing string
            // copy it a logarithmic number of times.
            text = static_cast<char*>(std::realloc(old, std::max<size_t>(bytes, 2 * room)));
            if (!text) return false;
        }
    } else {
        if (in_block(texts[0])) return false;
        if (room < bytes || room / 4 > bytes + 64) {
            text = static_cast<char*>(std::malloc(bytes));
            if (!text) return false;
        }
        if (texts[0].n) std::memcpy(text, texts[0].p, texts[0].n);
    }
    uint64_t at = texts[0].n;
    for (size_t k = 1; k < count; ++k) {
        if (texts[k].n) std::memcpy(text + at, texts[k].p, texts[k].n);
        at += texts[k].n;
    }
    std::memset(text + at, 0, bytes - at);
    if (!onto_own && text != old) std::free(old);
    V->data = text;
    V->rows = 1;
    V->cols = int64_t(cols);
    V->count = words;
    V->type = STRING | (V->type & (tw::NOT_OWNED | tw::FRAME_LEVEL_MASK));
    return true;
}

} // namespace decoded
