// Constant and argument pushes: numeric and string constants written into
// the code, matrix and value literals, an element taken with a constant
// index, the argument-list marker, the time of day and the arguments a host
// passes to a procedure call.

#include <cstdlib>
#include <ctime>

#include "datetime.h"
#include "errors.h"
#include "executer.h"
#include "globals.h"
#include "indexing.h"
#include "executer/hot_words.h"
#include "executer/shared_stores.h"

namespace {

// top is the index of the last slot in use, and a push writes top + 1. With a limit of 100, a push
// at top 99 fills slot 100 and one at top 100 is refused.
inline bool stack_full(const WorkspaceInfo* ws, int top) {
    return ws->local_slot_limit <= top;
}

// A fresh 1x1 matrix holding the default missing value, flagged empty: what
// an empty literal and an empty host matrix become.
bool set_empty_matrix(ValueDescriptor* v) {
    // Allocates before touching the slot, so a failure leaves v as it was. The count is in 8-byte
    // words here and in the other helpers.
    auto* d = static_cast<uint64_t*>(malloc(8));
    if (!d) return false;
    *d = MISSING_DEFAULT_BITS;
    v->type = tw::EMPTY_MATRIX_WORD;
    v->data = d;
    v->count = 1;
    v->rows = 1;
    v->cols = 1;
    return true;
}

// An array's data begins with its dimension sizes, stored as doubles, and rows holds how many
// there are. This one has a single dimension of size 1 followed by one missing value, hence two
// words.
bool set_empty_array(ValueDescriptor* v) {
    auto* d = static_cast<uint64_t*>(malloc(16));
    if (!d) return false;
    const double one = 1.0;
    std::memcpy(&d[0], &one, 8);
    d[1] = MISSING_DEFAULT_BITS;
    v->type = ARRAY | tw::EMPTY;
    v->data = d;
    v->count = 2;
    v->rows = 1;
    v->cols = 0;
    return true;
}

// Slot v becomes an owned 1x1 complex matrix.
bool set_complex_element(ValueDescriptor* v, double re, double im) {
    // The imaginary part follows the real one, the order of a larger complex matrix, which stores
    // all its real parts first.
    auto* d = static_cast<double*>(malloc(16));
    if (!d) return false;
    d[0] = re;
    d[1] = im;
    v->type = MAT | tw::COMPLEX;
    v->data = d;
    v->count = 2;
    v->rows = 1;
    v->cols = 1;
    return true;
}

// Slot v becomes an owned string holding size bytes of text (the NUL included).
bool set_string_copy(ValueDescriptor* v, const char* text, uint64_t size) {
    // Rounds up to whole words, and an empty text still gets one so that the slot has a buffer.
    // For 9 bytes, two words are allocated and calloc leaves the last 7 bytes zero. The exact byte
    // length is kept in cols.
    const uint64_t words = size ? (size + 7) / 8 : 1;
    auto* d = static_cast<uint64_t*>(calloc(words, 8));
    if (!d) return false;
    std::memcpy(d, text, size);
    v->type = STRING;
    v->data = d;
    v->count = words;
    v->rows = 1;
    v->cols = int64_t(size);
    return true;
}

} // namespace

// Like the other pushes, returns the new top, or what raise_error gives. The stack is checked
// before any operand is read, so on that error *code still stands at the operand.
int op_push_real(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, const char** code,
                 int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    hot::put_real(&stack[top + 1], *code);
    return top + 1;
}

int op_push_integer(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    hot::put_integer(&stack[top + 1], *code);
    return top + 1;
}

// The operand is kept inline in the slot, as raw 64 bits, so a marker owns no memory.
int op_marker(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, const char** code,
              int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    ValueDescriptor* v = &stack[top + 1];
    v->type = tw::MARKER_WORD;
    v->inl.u = code_read_aligned_u64(*code);
    return top + 1;
}

int op_hsec(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top) {
    // Stricter by one slot than stack_full, and with its own error number: with a limit of 100,
    // top 99 already fails here.
    if (ws->local_slot_limit <= top + 1)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    ValueDescriptor* v = &stack[top + 1];
    v->type = tw::SCALAR_WORD;
    hundredths_since_midnight(&v->inl.d);
    return top + 1;
}

// Reads what Layout::operand_item measures for STRCON_ORVIK: an aligned word count, a byte count,
// then the text. The two must agree on where the item ends, or the next word is read from the
// wrong place.
int op_push_string_constant(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                            const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    uint64_t words = code_read_aligned_u64(*code);
    uint64_t bytes;
    std::memcpy(&bytes, *code, 8);
    const char* text = *code + 8;
    // The buffer always holds the whole text, whatever the word count says.
    if (words < (bytes + 7) / 8) words = (bytes + 7) / 8;
    // An empty text with a word count of 0 still gets a one-word buffer.
    if (words == 0) words = 1;
    auto* d = static_cast<uint64_t*>(malloc(words * 8));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // Zeroed before the copy, because the text may end inside this word: 5 bytes in one word leave
    // three zero bytes behind them.
    d[words - 1] = 0;
    std::memcpy(d, text, bytes);
    ValueDescriptor* v = &stack[top + 1];
    v->type = STRING;
    v->rows = 1;
    v->count = words;
    v->data = d;
    v->cols = int64_t(bytes);
    // The next word starts at the first 4-byte boundary at or after the text's end, so a 5-byte
    // text is followed by 3 bytes of padding.
    const uintptr_t end = reinterpret_cast<uintptr_t>(text) + bytes;
    *code = reinterpret_cast<const char*>((end + 3) & ~uintptr_t{3});
    return top + 1;
}

// Takes rows, columns and flags, then the elements from the next 8-byte boundary. The layout in
// Layout::matrix_literal has to change together with this one.
int op_push_matrix_literal(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                           const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const int32_t r = int32_t(code_read_u32(*code));
    const int32_t c = int32_t(code_read_u32(*code));
    const uint32_t flags = code_read_u32(*code);
    ValueDescriptor* v = &stack[top + 1];
    // An empty literal ends right after its three words: there is no padding or data to step over,
    // and its stored sizes are not used.
    if (flags & 1) {
        if (!set_empty_matrix(v)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
        return top + 1;
    }
    const bool complex = flags & 2;
    const uint64_t n = uint64_t(r) * uint64_t(c);
    // A complex literal stores two values for each element, so a 2x3 one copies 12 words, 96
    // bytes.
    const uint64_t words = complex ? 2 * n : n;
    // malloc(0) may return null, which would be taken for a lack of memory, so a literal without
    // elements asks for 8 bytes.
    auto* d = static_cast<double*>(malloc(words ? words * 8 : 8));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const char* src = code_align8(*code);
    std::memcpy(d, src, words * 8);
    v->type = complex ? (MAT | tw::COMPLEX) : MAT;
    v->data = d;
    v->rows = r;
    v->cols = c;
    v->count = words;
    *code = src + words * 8;
    return top + 1;
}

// The type comes from the code, and the length is given in bytes, apart from the sizes. For 20
// bytes the buffer has 3 words, and count is 3.
int op_push_value_literal(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                          const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const int32_t rows = int32_t(code_read_u32(*code));
    const int32_t cols = int32_t(code_read_u32(*code));
    const uint32_t type = code_read_u32(*code);
    const uint32_t bytes = code_read_u32(*code);
    const uint64_t words = (uint64_t(bytes) + 7) / 8;
    auto* d = static_cast<uint64_t*>(malloc(words ? words * 8 : 8));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // Clears the tail that the copy may not reach. The test matters: with no words, the index
    // would fall before the buffer.
    if (words) d[words - 1] = 0;
    const char* src = code_align8(*code);
    std::memcpy(d, src, bytes);
    ValueDescriptor* v = &stack[top + 1];
    // The mask keeps bits outside the type out of the slot.
    v->type = type & tw::TYPE_MASK;
    v->data = d;
    v->rows = rows;
    v->cols = cols;
    v->count = words;
    *code = src + bytes;
    return top + 1;
}

// Pushes a copy of element k, counted from 0, of a local or global value. Every result is either
// inline or in a new buffer, so it does not depend on the source once pushed.
int op_push_constant_index(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                           const CallFrame* frame, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const uint32_t kind = code_read_u32(*code);
    const int64_t k = int32_t(code_read_u32(*code));
    // Remembered before the aligned read moves *code, so that each error can put it back to the
    // slot operand.
    const char* operand_at = *code;
    const uint64_t where = code_read_aligned_u64(*code);
    const ValueDescriptor* src;
    // For a local, the operand is a slot number relative to the frame's base; for the other kinds
    // it is a global's record offset.
    if (kind == LMAT) {
        src = &stack[frame->base + int64_t(where)];
    } else {
        const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(where));
        if (!rec) {
            *code = operand_at;
            return raise_error(ws, stack, hash, top, ERR_NOT_INITIALIZED);
        }
        src = &rec->value;
    }
    ValueDescriptor* v = &stack[top + 1];
    // Set in advance for the results held inline; the complex and string helpers overwrite it.
    // After an error the slot lies above the top that is reported.
    v->type = tw::SCALAR_WORD;
    // Errors from here on go through this, so that *code is restored before raise_error sees the
    // state.
    auto fail = [&](int number) {
        *code = operand_at;
        return raise_error(ws, stack, hash, top, number);
    };
    // A global that thread tasks share is read whole, from a copy of its own
    // when a store replaced it meanwhile (released when the element is made).
    struct Held {
        // Releases the copy when the function returns, by whichever path. src may point into it,
        // so the element has to be copied out before then.
        WorkspaceInfo* ws;
        ValueDescriptor value{};
        bool owned = false;
        ~Held() {
            if (owned) value_release_typed(ws, &value);
        }
    } held{ws};
    // Locals skip this. For a global, src is redirected to the value just read, and everything
    // below works on that one.
    if (kind != LMAT && shared_stores::active()) [[unlikely]] {
        if (!shared_stores::read_for_push(ws, shared_stores::record_of(ws, src), &held.value))
            return fail(ERR_NO_MEMORY);
        // A scalar lives in the descriptor itself, so only a value with heap data of its own is to
        // be released.
        held.owned =
            value_owns_data(&held.value) && type_code(&held.value) != SCALAR && held.value.data;
        src = &held.value;
    }
    const uint32_t t = type_code(src);
    // Handled before the rows test, since scalar slots are filled without setting rows, as op_hsec
    // does.
    if (t == SCALAR) {
        if (k != 0) return fail(ERR_INDEX_RANGE);
        v->inl.d = src->inl.d;
        return top + 1;
    }
    if (src->rows == 0) return fail(ERR_NOT_INITIALIZED);
    const auto* words = static_cast<const double*>(src->data);
    switch (t) {
    case MAT: {
        // One index is enough only for a row or a column; its length is the larger size, so a 1x5
        // matrix takes k from 0 to 4.
        if (src->rows != 1 && src->cols != 1) return fail(ERR_MATRIX_AS_VECTOR);
        const int64_t n = src->rows > src->cols ? src->rows : src->cols;
        if (k < 0 || k >= n) return fail(ERR_INDEX_RANGE);
        if (value_is_complex(src)) {
            // The imaginary parts start after all the real ones: in a 1x3 matrix, k = 1 reads
            // words 1 and 4.
            if (!set_complex_element(v, words[k], words[src->rows * src->cols + k]))
                return fail(ERR_NO_MEMORY);
        } else {
            v->inl.d = words[k];
            // An element of a dataframe row or column keeps its column.
            if (value_is_dataframe(src))
                if (int err = index_element_metadata(ws, k, v, src)) return fail(err);
        }
        return top + 1;
    }
    case ARRAY: {
        // The dimension sizes come first, then the elements. At most one size may differ from 1,
        // and that one gives the length. For sizes 1, 1, 4 the elements start at word 3, so k = 2
        // reads word 5, and its imaginary part is word 3 + 4 + 2 = 9.
        const int64_t dims = src->rows;
        int64_t n = 1;
        int larger = 0;
        for (int64_t i = 0; i < dims; ++i) {
            if (words[i] != 1.0) {
                if (++larger > 1) return fail(ERR_ARRAY_INDEX_CONFORM);
                n = int64_t(words[i]);
            }
        }
        if (k < 0 || k >= n) return fail(ERR_INDEX_RANGE);
        if (value_is_complex(src)) {
            if (!set_complex_element(v, words[dims + k], words[dims + n + k]))
                return fail(ERR_NO_MEMORY);
        } else {
            v->inl.d = words[dims + k];
        }
        return top + 1;
    }
    case STRARRAY: {
        if (src->rows != 1 && src->cols != 1) return fail(ERR_MATRIX_AS_VECTOR);
        const int64_t n = src->rows > src->cols ? src->rows : src->cols;
        if (k < 0 || k >= n) return fail(ERR_INDEX_RANGE);
        const auto* entries = static_cast<const StringArrayEntry*>(src->data);
        // The texts follow the whole table of entries, and each entry's offset counts from the
        // first text, not from the start of the data.
        const char* texts = reinterpret_cast<const char*>(entries + src->rows * src->cols);
        if (!set_string_copy(v, texts + entries[k].offset, entries[k].size))
            return fail(ERR_NO_MEMORY);
        return top + 1;
    }
    case STRING: {
        // A string counts as a single element, so index 0 copies the whole text and no single
        // character can be taken.
        if (k != 0) return fail(ERR_INDEX_RANGE);
        if (!set_string_copy(v, static_cast<const char*>(src->data), uint64_t(src->cols)))
            return fail(ERR_NO_MEMORY);
        return top + 1;
    }
    default:
        return fail(ERR_TYPE_MISMATCH);
    }
}

namespace {

// The slot for a host entry; owned says whether the data passes to the stack.
int push_host_entry(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const char** code, int top, bool owned) {
    // The operand is the address of a host's entry in this process, which is why Layout::item
    // gives these words no layout.
    auto* e = reinterpret_cast<ArgEntry_s*>(code_read_aligned_u64(*code));
    ValueDescriptor* v = &stack[top + 1];
    // A borrowed mark tells the stack's users that the data still belongs to the host.
    const uint32_t mark = owned ? 0 : tw::BORROWED;
    const uint32_t complex = (e->complex & 1) ? tw::COMPLEX : 0;
    switch (e->type) {
    case MAT:
        // An empty host matrix is replaced by a new one that the stack owns, in both modes; the
        // entry's own data and owns flag are left alone.
        if (e->rows == 0) {
            if (!set_empty_matrix(v)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            return top + 1;
        }
        v->type = MAT | mark | complex;
        v->rows = int64_t(e->rows);
        v->cols = int64_t(e->cols);
        break;
    case STRING:
        v->type = STRING | mark;
        v->rows = 1;
        v->cols = int64_t(e->length);
        break;
    case STRARRAY:
        v->type = STRARRAY | mark;
        v->rows = int64_t(e->rows);
        v->cols = int64_t(e->cols);
        break;
    case SCALAR:
        // A scalar is passed by value and has no data to hand over, so the freeable form refuses
        // it.
        if (owned) return raise_error(ws, stack, hash, top, ERR_BAD_ARGLIST);
        v->type = tw::SCALAR_WORD;
        v->inl.d = e->value;
        return top + 1;
    case ARRAY:
        if (e->rows == 0) {
            if (!set_empty_array(v)) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
            return top + 1;
        }
        v->type = ARRAY | mark | complex;
        // As elsewhere for arrays, rows is the number of dimensions; their sizes lead the data.
        v->rows = int64_t(e->rows);
        break;
    default:
        return raise_error(ws, stack, hash, top, ERR_BAD_ARGLIST);
    }
    // The pointer is passed on without a copy, so borrowed data must outlive its use on the stack.
    v->count = e->words;
    v->data = e->data;
    // Cleared once the slot holds the pointer, so that the data has one owner and is not freed
    // twice. The cases that return earlier do not get here.
    if (owned) e->owns = 0;
    return top + 1;
}

} // namespace

int op_pushargument(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                    const char** code, int top) {
    return push_host_entry(ws, stack, hash, code, top, false);
}

int op_pushfreeableargument(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                            const char** code, int top) {
    return push_host_entry(ws, stack, hash, code, top, true);
}
