// Value exchange between a host and the globals of a workspace: storing
// transfer records and raw buffers into globals through the engine's common
// assignment entry, reading globals back as copies or with their own blocks,
// and copying a global between workspaces.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "enorvik.h"
#include "enorvik_args.h"
#include "error_numbers.h"
#include "errors.h"
#include "globals.h"
#include "indexing.h"
#include "runtime/enorvik_values.h"

namespace {

// Reports error n through embed_fail and hands back a typed null, so that a failing getter can
// report and return in one statement. T can't be deduced from the arguments, so every caller names
// it.
template <class T> T* fail_null(int n, bool log = false) {
    embed_fail(n, log);
    return nullptr;
}

// 0, or 471 for no name and 91 for one longer than a global name.
int check_name(const char* name) {
    // The null test comes first because strlen needs a real string. An empty name passes here with
    // 0; store_offset, find_global and ORVIK_GetSymbolType each deal with it themselves.
    if (!name) return ERR_NULL_POINTER;
    if (strlen(name) > size_t(GLOBAL_NAME_LENGTH)) return ERR_SYMBOL_TOO_LONG;
    return 0;
}

// The record offset of name, inserted when absent: >= 0, or minus the error.
int64_t store_offset(WorkspaceInfo* ws, const char* name) {
    // Errors come back negated so that one signed result carries either an offset or an error;
    // callers test off < 0 and pass -off to embed_fail.
    if (int e = check_name(name)) return -e;
    if (!name[0]) return -ERR_INVALID_NAME;
    // The last argument 1 inserts a missing name, so after this call the symbol can exist even if
    // the store that follows fails. That is why the store routines check their shapes and pointers
    // first.
    const int64_t off = global_symbol_lookup(ws, name, 1);
    return off < 0 ? -ERR_TOO_MANY_SYMBOLS : off;
}

// The value of an existing global; null with the thread's error set.
ValueDescriptor* find_global(WorkspaceInfo* ws, const char* name) {
    if (int e = check_name(name)) return fail_null<ValueDescriptor>(e);
    // The last argument 0 looks the name up without inserting it, so a read never creates a
    // symbol. An empty name skips the lookup and ends as not found.
    const int64_t off = name[0] ? global_symbol_lookup(ws, name, 0) : -1;
    GlobalSymbolRecord* rec = off > 0 ? global_symbol_record(ws, off) : nullptr;
    if (!rec) return fail_null<ValueDescriptor>(ERR_SYMBOL_NOT_FOUND);
    return &rec->value;
}

// Stores value into the global at off as an assignment statement would; the
// global takes over an owned block and copies a borrowed one.
int assign_to_global(WorkspaceInfo* ws, int64_t off, uint32_t target_code,
                     const ValueDescriptor& value) {
    // Builds the small operand stack that the assignment entry works on: slot 1 is the target,
    // slot 2 the value, and slot 0 stays zero. The target holds no data; its rows field carries
    // the symbol's record offset.
    ValueDescriptor stack[3] = {};
    stack[1].type = tw::NOT_OWNED | tw::TARGET | target_code;
    stack[1].rows = off;
    stack[2] = value;
    const FrameBounds fb{};
    // The address table lives for this one assignment and is freed before the result is looked at,
    // so the failing path releases it too.
    tbbAddressHash* holder = nullptr;
    create_address_hash(&holder);
    const int r = assign_value(ws, nullptr, 0, stack, holder, &fb, &stack[1], &stack[2], 2);
    free_address_hash(&holder);
    // Any negative result becomes the one assignment error for the host, whatever the cause was;
    // zero and positive results both count as success.
    return r < 0 ? embed_fail(ERR_ORVIK_ASSIGNMENT_FAILED) : 0;
}

// A one-dimensional array of one element whose bits are element.
bool set_single_array(ValueDescriptor* v, uint64_t element) {
    // Two 8-byte words: the single order, 1.0, and then the element. This is the layout of all
    // arrays here, orders first and elements after them, hence a count of 2 with one dimension in
    // rows.
    auto* d = static_cast<uint64_t*>(malloc(16));
    if (!d) return false;
    const double one = 1.0;
    memcpy(&d[0], &one, 8);
    // The element is stored as raw bits, so a missing value's code reaches the block unchanged,
    // with no conversion through a double.
    d[1] = element;
    *v = ValueDescriptor{};
    // No ownership mark is set, so the assignment takes the block over. array_record uses only the
    // data pointer and sets the global's other fields itself.
    v->type = ARRAY;
    v->data = d;
    v->count = 2;
    v->rows = 1;
    return true;
}

// A first element that is a missing value of the default code marks a host
// matrix as the empty matrix.
bool first_is_default_missing(const void* data) {
    // The bits are compared because a NaN never equals anything as a double. The mask drops the
    // sign, and infinity, whose top bits are exactly 0x7FF0, fails the > test. For example
    // 0x7FF800000000FFFF gives 0x7FF8 and a low half of 0xFFFF, so it matches; the same NaN with a
    // low half of 0 does not.
    uint64_t bits;
    memcpy(&bits, data, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0 && (bits & 0xFFFFFFFFull) == 0xFFFF;
}

// The ownership mark of a handed-over block: a block the host keeps is
// borrowed, and the assignment copies it.
uint32_t handover_mark(uint32_t freeable, uint32_t copy) {
    // With copy set the block is this code's own duplicate, so it is handed over whatever freeable
    // says. Without copy, freeable 1 gives the host's block away and freeable 0 marks it borrowed.
    return copy || freeable ? 0 : tw::BORROWED;
}

WorkspaceInfo* workspace_of(WorkspaceHandle_struct* wh) {
    return wh ? wh->info : nullptr;
}

} // namespace

// Takes no lock itself: the caller must hold the workspace's write lock, as locked_store and
// ORVIK_CopyGlobal do. With copy 0 the record m is consumed once the value is built, while the
// error returns before that leave it with the caller. With copy 1 neither the record nor its block
// is changed.
int MatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name, uint32_t copy) {
    if (!m || !workspace_of(wh)) return embed_fail(ERR_NULL_POINTER);
    WorkspaceInfo* ws = wh->info;
    // Either extent at zero makes the matrix empty, and only then may data be null. Both tests
    // below depend on this flag.
    const bool empty = m->rows == 0 || m->cols == 0;
    uint64_t words = 0;
    if (!empty && !m->data) return embed_fail(ERR_NULL_POINTER);
    if (!empty && !matrix_word_count(m->rows, m->cols, m->complex & 1, &words))
        return embed_fail(ERR_NO_MEMORY);
    const int64_t off = store_offset(ws, name);
    if (off < 0) return embed_fail(int(-off));
    ValueDescriptor v{};
    if (empty) {
        if (value_set_empty(&v)) return embed_fail(ERR_NO_MEMORY);
        // An empty matrix has no block to hand over, so a move ends the host's objects here: the
        // data if the host gave it away, and the record in any case.
        if (!copy) {
            if (m->freeable) free(m->data);
            free(m);
        }
    } else {
        void* data = copy ? copy_words(m->data, words) : m->data;
        if (!data) return embed_fail(ERR_NO_MEMORY);
        // Only the lowest bit of complex counts, here and in the word count above; the two must
        // agree, or count would not describe the block.
        v.type = MAT | ((m->complex & 1) ? tw::COMPLEX : 0) | handover_mark(m->freeable, copy);
        v.rows = int64_t(m->rows);
        v.cols = int64_t(m->cols);
        v.count = words;
        v.data = data;
        if (first_is_default_missing(data)) v.type |= tw::EMPTY;
        // Only the record goes; its block now belongs to v or stays with the host. The record is
        // freed before the assignment, so the caller must not use m again whatever that returns.
        if (!copy) free(m);
    }
    return assign_to_global(ws, off, MAT, v);
}

// Follows the same contract as MatrixToGlobal: write lock held by the caller, record consumed when
// copy is 0. Here data starts with dims orders, followed by the elements, and words covers both.
int ArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name, uint32_t copy) {
    if (!a || !workspace_of(wh)) return embed_fail(ERR_NULL_POINTER);
    WorkspaceInfo* ws = wh->info;
    uint64_t words = 0;
    if (a->dims > 0 && !a->data) return embed_fail(ERR_NULL_POINTER);
    // Counted in 64 bits: a count formed in 32 would describe less than the
    // block holds, or more.
    if (a->dims > 0 && !array_word_count(a->dims, a->elements, a->complex & 1, &words))
        return embed_fail(ERR_NO_MEMORY);
    const int64_t off = store_offset(ws, name);
    if (off < 0) return embed_fail(int(-off));
    ValueDescriptor v{};
    // Zero dimensions stand for the empty array. It is stored as a one-element array holding the
    // default missing value with the EMPTY flag, so the global still has a readable block;
    // array_record turns the flag back into a record with zero dims.
    if (a->dims == 0) {
        if (!set_single_array(&v, MISSING_DEFAULT_BITS)) return embed_fail(ERR_NO_MEMORY);
        v.type |= tw::EMPTY;
        if (!copy) {
            if (a->freeable) free(a->data);
            free(a);
        }
    } else {
        void* data = copy ? copy_words(a->data, words) : a->data;
        if (!data) return embed_fail(ERR_NO_MEMORY);
        v.type = ARRAY | ((a->complex & 1) ? tw::COMPLEX : 0) | handover_mark(a->freeable, copy);
        // An array keeps its number of dimensions in rows and leaves cols at 0; the orders
        // themselves are in the block.
        v.rows = int64_t(a->dims);
        v.count = words;
        v.data = data;
        if (!copy) free(a);
    }
    return assign_to_global(ws, off, ARRAY, v);
}

// The length counts bytes as the host gives them and becomes cols, with rows fixed at 1. Data may
// be null only when the length is 0.
int StringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name, uint32_t copy) {
    if (!s || !workspace_of(wh) || (s->length > 0 && !s->data)) return embed_fail(ERR_NULL_POINTER);
    WorkspaceInfo* ws = wh->info;
    const int64_t off = store_offset(ws, name);
    if (off < 0) return embed_fail(int(-off));
    ValueDescriptor v{};
    if (s->length == 0) {
        // A text always holds at least its NUL.
        if (value_set_string_copy(&v, "")) return embed_fail(ERR_NO_MEMORY);
        if (!copy) {
            if (s->freeable) free(s->data);
            free(s);
        }
    } else {
        const uint64_t words = words_for_bytes(s->length);
        void* data = s->data;
        if (copy) {
            if (!(data = alloc_words(words))) return embed_fail(ERR_NO_MEMORY);
            // The block is whole words while the text may end inside one, so it is zeroed first. A
            // text of 5 bytes in a one-word block leaves three zero bytes behind it, not whatever
            // the heap held.
            memset(data, 0, size_t(words) * 8);
            memcpy(data, s->data, size_t(s->length));
        }
        v.type = STRING | handover_mark(s->freeable, copy);
        v.rows = 1;
        v.cols = int64_t(s->length);
        v.count = words;
        v.data = data;
        if (!copy) free(s);
    }
    return assign_to_global(ws, off, STRING, v);
}

// Unlike the other stores this one has no empty case: null data is refused whatever the extents
// are. The words field must give the full length of the block, since both the copy and the stored
// count rely on it.
int StringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa, const char* name,
                        uint32_t copy) {
    if (!sa || !workspace_of(wh) || !sa->data) return embed_fail(ERR_NULL_POINTER);
    WorkspaceInfo* ws = wh->info;
    const int64_t off = store_offset(ws, name);
    if (off < 0) return embed_fail(int(-off));
    void* data = copy ? copy_words(sa->data, sa->words) : sa->data;
    if (!data) return embed_fail(ERR_NO_MEMORY);
    ValueDescriptor v{};
    v.type = STRARRAY | handover_mark(sa->freeable, copy);
    v.rows = int64_t(sa->rows);
    v.cols = int64_t(sa->cols);
    v.count = sa->words;
    v.data = data;
    if (!copy) free(sa);
    // The target is named as MAT although the value's own type is STRARRAY; the value's type
    // travels in v.
    return assign_to_global(ws, off, MAT, v);
}

namespace {

// Runs body under the workspace handle's lock when the handle is live, else
// 495 (logged) and fallback.
template <class R, class F>
R with_workspace(WorkspaceHandle_struct* wh, bool write, R fallback, F body) {
    // The lock is taken before the handle is tested, so that the test and body run under the same
    // hold. The lock ends with this function, after body's result has been formed.
    HandleLock lock(lock_of(wh), write);
    if (!workspace_live(wh)) {
        embed_fail(ERR_WORKSPACE_INACTIVE, true);
        return fallback;
    }
    return body(wh->info);
}

// Joins the exported calls to the store routines, which don't lock. A store always asks for the
// write lock, and routine receives the handle, not the workspace, because it checks it again.
template <class Rec>
int locked_store(WorkspaceHandle_struct* wh, Rec* r, const char* name, uint32_t copy,
                 int (*routine)(WorkspaceHandle_struct*, Rec*, const char*, uint32_t)) {
    return with_workspace(wh, true, int(ERR_WORKSPACE_INACTIVE),
                          [&](WorkspaceInfo*) { return routine(wh, r, name, copy); });
}

// A store of a value that owns its block (the workspace takes it over).
int store_owned(WorkspaceHandle_struct* wh, const char* name, uint32_t target_code,
                const ValueDescriptor& v) {
    // The block in v carries no BORROWED mark, so it must come from malloc or be absent, as for a
    // scalar. If the name is refused, the assignment is never reached and v's block has not been
    // touched.
    return with_workspace(wh, true, int(ERR_WORKSPACE_INACTIVE), [&](WorkspaceInfo* ws) {
        const int64_t off = store_offset(ws, name);
        if (off < 0) return embed_fail(int(-off));
        return assign_to_global(ws, off, target_code, v);
    });
}

// Makes the host's record from a SCALAR or MAT value; the callers have checked the type. With take
// the block itself moves to the host and the global is left holding a zero, which is why take
// needs the write lock.
ArgMatrix_s* matrix_record(ValueDescriptor* g, bool take) {
    auto* m = static_cast<ArgMatrix_s*>(calloc(1, sizeof(ArgMatrix_s)));
    if (!m) return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
    // A scalar lives inside the descriptor and has no block to give away, so the host gets a new
    // 8-byte one with or without take. Taking only resets the inline value to 0.
    if (type_code(g) == SCALAR) {
        m->data = static_cast<double*>(malloc(8));
        if (!m->data) {
            free(m);
            return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
        }
        m->data[0] = g->inl.d;
        *m = {m->data, 1, 1, 0, 1};
        if (take) g->inl.d = 0.0;
        return m;
    }
    // The record is still all zeros from calloc: zero extents, null data and nothing to free. An
    // empty global is left as it is, even with take.
    if (g->type & tw::EMPTY) return m;
    m->rows = uint64_t(g->rows);
    m->cols = uint64_t(g->cols);
    m->complex = value_is_complex(g) ? 1 : 0;
    if (!take) {
        m->data = static_cast<double*>(copy_words(g->data, g->count));
        // A null copy counts as an error only if there were words to copy.
        if (!m->data && g->count) {
            free(m);
            return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
        }
    } else {
        // The global stays a valid matrix: a real 1 x 1 zero in a block of its own.
        auto* zero = static_cast<double*>(calloc(1, 8));
        // The replacement is allocated before the global is changed, so running out of memory
        // leaves the global whole and the host with no record.
        if (!zero) {
            free(m);
            return fail_null<ArgMatrix_s>(ERR_NO_MEMORY);
        }
        m->data = static_cast<double*>(g->data);
        // All fields must change together to describe the one-word block. A complex 2 x 3 global
        // with 12 words becomes real, 1 x 1 with count 1; a COMPLEX flag left on would promise an
        // imaginary part that isn't there.
        g->data = zero;
        g->count = 1;
        g->rows = 1;
        g->cols = 1;
        g->type &= ~(tw::COMPLEX | tw::DATAFRAME);
    }
    m->freeable = m->data ? 1 : 0;
    return m;
}

// The array counterpart of matrix_record, with the same rule that nothing in the global changes
// until the replacement exists.
ArgArray_s* array_record(ValueDescriptor* g, bool take) {
    auto* a = static_cast<ArgArray_s*>(calloc(1, sizeof(ArgArray_s)));
    if (!a) return fail_null<ArgArray_s>(ERR_NO_MEMORY);
    if (g->type & tw::EMPTY) return a;
    const uint64_t dims = uint64_t(g->rows);
    const uint32_t complex = value_is_complex(g) ? 1 : 0;
    a->dims = dims;
    a->complex = complex;
    // Takes the orders off the word count and halves the rest for complex data. A complex 2 x 3
    // array has 2 + 12 = 14 words, so (14 - 2) / 2 = 6 elements. The comparison keeps the unsigned
    // subtraction from wrapping.
    a->elements = g->count > dims ? (g->count - dims) / (1 + complex) : 0;
    if (!take) {
        a->data = static_cast<double*>(copy_words(g->data, g->count));
        if (!a->data) {
            free(a);
            return fail_null<ArgArray_s>(ERR_NO_MEMORY);
        }
    } else {
        ValueDescriptor fresh{};
        // The taken array is replaced by a one-dimensional array with the single element 0, two
        // words in all; the count and rows set below match that block.
        if (!set_single_array(&fresh, 0)) {
            free(a);
            return fail_null<ArgArray_s>(ERR_NO_MEMORY);
        }
        a->data = static_cast<double*>(g->data);
        g->data = fresh.data;
        g->count = 2;
        g->rows = 1;
        g->type &= ~tw::COMPLEX;
    }
    a->freeable = 1;
    return a;
}

} // namespace

extern "C" {
// In each Move and Copy pair below only the copy flag differs. After a successful move the host
// must not touch the record again, and it keeps the data block only if freeable was 0. After a
// copy both stay the host's.
int ORVIK_MoveMatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name) {
    return locked_store(wh, m, name, 0, MatrixToGlobal);
}
int ORVIK_CopyMatrixToGlobal(WorkspaceHandle_struct* wh, ArgMatrix_s* m, const char* name) {
    return locked_store(wh, m, name, 1, MatrixToGlobal);
}
int ORVIK_MoveArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name) {
    return locked_store(wh, a, name, 0, ArrayToGlobal);
}
int ORVIK_CopyArrayToGlobal(WorkspaceHandle_struct* wh, ArgArray_s* a, const char* name) {
    return locked_store(wh, a, name, 1, ArrayToGlobal);
}
int ORVIK_MoveStringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa,
                                  const char* name) {
    return locked_store(wh, sa, name, 0, StringArrayToGlobal);
}
int ORVIK_CopyStringArrayToGlobal(WorkspaceHandle_struct* wh, ArgStringArray_s* sa,
                                  const char* name) {
    return locked_store(wh, sa, name, 1, StringArrayToGlobal);
}
int ORVIK_MoveStringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name) {
    return locked_store(wh, s, name, 0, StringToGlobal);
}
int ORVIK_CopyStringToGlobal(WorkspaceHandle_struct* wh, ArgString_s* s, const char* name) {
    return locked_store(wh, s, name, 1, StringToGlobal);
}

// Takes a bare buffer with no record around it. The block goes into the global without a copy, so
// it must be a malloc block and the host must not use or free it after success. Zero extents are
// refused with the null-pointer error.
int ORVIK_AssignFreeableMatrix(WorkspaceHandle_struct* wh, uint64_t rows, uint64_t cols,
                               uint32_t complex, double* data, const char* name) {
    uint64_t words = 0;
    if (!data || rows == 0 || cols == 0) return embed_fail(ERR_NULL_POINTER);
    if (!matrix_word_count(rows, cols, complex & 1, &words)) return embed_fail(ERR_NO_MEMORY);
    ValueDescriptor v{};
    v.type = MAT | ((complex & 1) ? tw::COMPLEX : 0);
    v.rows = int64_t(rows);
    v.cols = int64_t(cols);
    v.count = words;
    v.data = data;
    return store_owned(wh, name, MAT, v);
}

int ORVIK_AssignFreeableArray(WorkspaceHandle_struct* wh, uint64_t dims, uint32_t complex,
                              double* data, const char* name) {
    if (!data) return embed_fail(ERR_NULL_POINTER);
    // The element count and the word count are formed in 64 bits and checked,
    // so that a large array never gets a count that disagrees with its block.
    uint64_t elements = 1, words = 0;
    // The orders are read from the front of data itself, so the block must hold at least dims
    // doubles. Orders 2, 3 and 4 give 24 elements, which with the three orders make 27 words for a
    // real array.
    for (uint64_t i = 0; i < dims; ++i) {
        const double s = data[i];
        // Written as a negated range test so that a NaN order fails too. The bound is 2^64:
        // converting a double that large to uint64_t is undefined, so the test must come before
        // the cast. A fraction is cut off by the cast.
        if (!(s >= 0 && s < 18446744073709551616.0) ||
            !checked_mul(elements, uint64_t(s), &elements))
            return embed_fail(ERR_NO_MEMORY);
    }
    if (!array_word_count(dims, elements, complex & 1, &words)) return embed_fail(ERR_NO_MEMORY);
    ValueDescriptor v{};
    v.type = ARRAY | ((complex & 1) ? tw::COMPLEX : 0);
    v.rows = int64_t(dims);
    v.count = words;
    v.data = data;
    return store_owned(wh, name, ARRAY, v);
}

// The value sits inside the descriptor, so there is no block to own or free. It is assigned to a
// MAT target, like a matrix.
int ORVIK_PutDouble(WorkspaceHandle_struct* wh, const char* name, double value) {
    ValueDescriptor v{};
    value_set_scalar(&v, value);
    return store_owned(wh, name, MAT, v);
}

// Returns -1 for a dead workspace or a bad name, 0 when there is no such symbol, 8 for procedures
// and functions, and 99 for a value type not listed. Scalars report 6 like matrices, so a host
// never sees the inline form.
int ORVIK_GetSymbolType(WorkspaceHandle_struct* wh, const char* name) {
    return with_workspace(wh, false, -1, [&](WorkspaceInfo* ws) {
        if (int e = check_name(name)) {
            embed_fail(e);
            return -1;
        }
        // Looks the symbol up directly, not through find_global, because an absent name is an
        // ordinary answer here and must not set the thread's error.
        const int64_t off = name[0] ? global_symbol_lookup(ws, name, 0) : -1;
        GlobalSymbolRecord* rec = off > 0 ? global_symbol_record(ws, off) : nullptr;
        if (!rec) return 0;
        // The symbol's kind is tested before its value, so a procedure is recognised without
        // relying on the value's type.
        if (rec->kind == PROC || rec->kind == FUN) return 8;
        switch (type_code(&rec->value)) {
        case SCALAR:
        case MAT:
            return 6;
        case ARRAY:
        case STRING:
        case STRARRAY:
            return int(type_code(&rec->value));
        case PROC:
        case FUN:
            return 8;
        default:
            return 99;
        }
    });
}

int ORVIK_GetDouble(WorkspaceHandle_struct* wh, double* out, const char* name) {
    if (!out) return embed_fail(ERR_NULL_POINTER);
    return with_workspace(wh, false, int(ERR_WORKSPACE_INACTIVE), [&](WorkspaceInfo* ws) {
        ValueDescriptor* g = find_global(ws, name);
        // find_global has already recorded the reason, so it is read back as the return code;
        // reporting again could replace it.
        if (!g) return get_thread_error();
        if (type_code(g) == SCALAR) {
            *out = g->inl.d;
            return 0;
        }
        if (type_code(g) != MAT) return embed_fail(ERR_TYPE_MISMATCH);
        // Only a real 1 x 1 matrix passes as a number. A wrong shape gives a different error from
        // a wrong type, so the host can tell the two apart.
        if (g->rows != 1 || g->cols != 1 || value_is_complex(g) || !g->data)
            return embed_fail(ERR_NOT_SCALAR);
        *out = *static_cast<const double*>(g->data);
        return 0;
    });
}

// Gives the host a pointer into the global, not a copy; for a scalar it points at the inline value
// in the symbol's record. The lock ends with the call, so the pointer must not be used once the
// global is assigned or taken, nor be freed.
int ORVIK_GetMatrixInfo(WorkspaceHandle_struct* wh, MatrixInfo_s* out, const char* name) {
    if (!out) return embed_fail(ERR_NULL_POINTER);
    return with_workspace(wh, false, int(ERR_WORKSPACE_INACTIVE), [&](WorkspaceInfo* ws) {
        ValueDescriptor* g = find_global(ws, name);
        if (!g) return get_thread_error();
        if (type_code(g) == SCALAR) {
            *out = {1, 1, 0, &g->inl.d};
            return 0;
        }
        if (type_code(g) != MAT) return embed_fail(ERR_TYPE_MISMATCH);
        *out = {uint64_t(g->rows), uint64_t(g->cols), value_is_complex(g) ? 1u : 0u,
                static_cast<double*>(g->data)};
        return 0;
    });
}

// Taking changes the global, so take also selects the write lock; a plain read shares it. The
// nulls are cast because every return in the lambda must have the same type.
static ArgMatrix_s* get_matrix(WorkspaceHandle_struct* wh, const char* name, bool take) {
    return with_workspace(wh, take, static_cast<ArgMatrix_s*>(nullptr), [&](WorkspaceInfo* ws) {
        ValueDescriptor* g = find_global(ws, name);
        if (!g) return static_cast<ArgMatrix_s*>(nullptr);
        if (type_code(g) != SCALAR && type_code(g) != MAT)
            return fail_null<ArgMatrix_s>(ERR_TYPE_MISMATCH);
        return matrix_record(g, take);
    });
}

ArgMatrix_s* ORVIK_GetMatrix(WorkspaceHandle_struct* wh, const char* name) {
    return get_matrix(wh, name, false);
}
ArgMatrix_s* ORVIK_GetMatrixAndClear(WorkspaceHandle_struct* wh, const char* name) {
    return get_matrix(wh, name, true);
}

// Arrays are accepted only as ARRAY; matrices and scalars are a type mismatch here, not
// one-element arrays.
static ArgArray_s* get_array(WorkspaceHandle_struct* wh, const char* name, bool take) {
    return with_workspace(wh, take, static_cast<ArgArray_s*>(nullptr), [&](WorkspaceInfo* ws) {
        ValueDescriptor* g = find_global(ws, name);
        if (!g) return static_cast<ArgArray_s*>(nullptr);
        if (type_code(g) != ARRAY) return fail_null<ArgArray_s>(ERR_TYPE_MISMATCH);
        return array_record(g, take);
    });
}

ArgArray_s* ORVIK_GetArray(WorkspaceHandle_struct* wh, const char* name) {
    return get_array(wh, name, false);
}
ArgArray_s* ORVIK_GetArrayAndClear(WorkspaceHandle_struct* wh, const char* name) {
    return get_array(wh, name, true);
}

// Returns a new record made from the text, so the global is never changed. A string array passes
// too if it has exactly one element.
ArgString_s* ORVIK_GetString(WorkspaceHandle_struct* wh, const char* name) {
    return with_workspace(wh, false, static_cast<ArgString_s*>(nullptr), [&](WorkspaceInfo* ws) {
        ValueDescriptor* g = find_global(ws, name);
        if (!g) return static_cast<ArgString_s*>(nullptr);
        if (type_code(g) == STRING)
            return ORVIK_MakeStringN(static_cast<const char*>(g->data), uint64_t(g->cols));
        if (type_code(g) == STRARRAY && g->rows * g->cols == 1) {
            // The block starts with one entry per element and the text follows. With a single
            // element the text area therefore begins at e + 1, and offset counts from there.
            const auto* e = static_cast<const StringArrayEntry*>(g->data);
            return ORVIK_MakeStringN(reinterpret_cast<const char*>(e + 1) + e->offset, e->size);
        }
        return fail_null<ArgString_s>(ERR_TYPE_MISMATCH);
    });
}

ArgStringArray_s* ORVIK_GetStringArray(WorkspaceHandle_struct* wh, const char* name) {
    return with_workspace(
        wh, false, static_cast<ArgStringArray_s*>(nullptr), [&](WorkspaceInfo* ws) {
            ValueDescriptor* g = find_global(ws, name);
            if (!g) return static_cast<ArgStringArray_s*>(nullptr);
            if (type_code(g) == STRARRAY) {
                auto* sa = static_cast<ArgStringArray_s*>(calloc(1, sizeof(ArgStringArray_s)));
                // Both allocations share one test: if the record failed, no copy is tried, and
                // free of a null record does nothing.
                void* data = sa ? copy_words(g->data, g->count) : nullptr;
                if (!data) {
                    free(sa);
                    return fail_null<ArgStringArray_s>(ERR_NO_MEMORY);
                }
                // The element count sizes the entry table, at 16 bytes each: a 2 x 3 array gives
                // 96. The copied block keeps the original word count.
                const uint64_t n = uint64_t(g->rows) * uint64_t(g->cols);
                *sa = {data, uint64_t(g->rows), uint64_t(g->cols), g->count, n * 16, 1};
                return sa;
            }
            if (type_code(g) == STRING) {
                // A plain string is served as a 1 x 1 string array, the reverse of what
                // ORVIK_GetString accepts.
                const char* text = static_cast<const char*>(g->data);
                const uint64_t size = uint64_t(g->cols);
                return ORVIK_MakeStringArrayN(1, 1, &text, &size);
            }
            return fail_null<ArgStringArray_s>(ERR_TYPE_MISMATCH);
        });
}

// Copies through the same store routines a host uses, called directly because the locks are
// already held here. Each case passes them fields read from g beforehand, so inserting the
// destination's name can't disturb the source values in use.
int ORVIK_CopyGlobal(WorkspaceHandle_struct* dst, const char* dname, WorkspaceHandle_struct* src,
                     const char* sname) {
    if (int e = check_name(dname)) return embed_fail(e);
    if (int e = check_name(sname)) return embed_fail(e);
    // Names are compared without regard to case, so a global copied onto itself under another
    // spelling is left alone as well.
    if (dst == src && strcasecmp(dname, sname) == 0) return 0;
    HandleLock dlock(lock_of(dst), true);
    if (!workspace_live(dst)) return embed_fail(ERR_WORKSPACE_INACTIVE, true);
    // Within one workspace the write lock already held covers the reading, and asking for the same
    // lock again could block this thread on itself.
    HandleLock slock(dst == src ? nullptr : lock_of(src), false);
    if (!workspace_live(src)) return embed_fail(ERR_WORKSPACE_INACTIVE, true);
    ValueDescriptor* g = find_global(src->info, sname);
    if (!g) return get_thread_error();
    const double* d = static_cast<const double*>(g->data);
    int r;
    switch (type_code(g)) {
    case SCALAR:
        // The new record is passed on with copy 0, so its block moves into the global without a
        // second copy. If it could not be made, the routine sees a null record and returns its
        // error.
        r = MatrixToGlobal(dst, ORVIK_MakeMatrix(1, 1, &g->inl.d), dname, 0);
        break;
    case MAT: {
        // A complex matrix stores all real parts and then all imaginary parts. For 2 x 3, n is 6,
        // with the real parts at d[0] to d[5] and the imaginary ones from d[6].
        const uint64_t n = uint64_t(g->rows) * uint64_t(g->cols);
        ArgMatrix_s* m =
            value_is_complex(g)
                ? ORVIK_MakeComplexMatrix(uint64_t(g->rows), uint64_t(g->cols), d, d + n)
                : ORVIK_MakeMatrix(uint64_t(g->rows), uint64_t(g->cols), d);
        r = MatrixToGlobal(dst, m, dname, 0);
        break;
    }
    case ARRAY: {
        const uint64_t dims = uint64_t(g->rows);
        ArgArray_s* a = nullptr;
        if (!value_is_complex(g))
            a = ORVIK_MakeArray(dims, nullptr, d);
        else {
            // The orders come first, then the real and the imaginary parts. With dims 2 and a
            // count of 14 there are 6 elements, so the real parts start at d + 2 and the imaginary
            // at d + 8.
            const uint64_t elements = (g->count - dims) / 2;
            a = ORVIK_MakeComplexArray(dims, d, d + dims, d + dims + elements);
        }
        r = ArrayToGlobal(dst, a, dname, 0);
        break;
    }
    case STRING:
        r = StringToGlobal(
            dst, ORVIK_MakeStringN(static_cast<const char*>(g->data), uint64_t(g->cols)), dname, 0);
        break;
    case STRARRAY: {
        // The record is on the stack and only borrows the source's block, so copy must be 1 below:
        // with 0 the routine would call free on a local variable. The fifth field may stay 0, as
        // the routine doesn't read it.
        ArgStringArray_s sa = {g->data, uint64_t(g->rows), uint64_t(g->cols), g->count, 0, 0};
        r = StringArrayToGlobal(dst, &sa, dname, 1);
        break;
    }
    default:
        return embed_fail(ERR_TYPE_MISMATCH);
    }
    // The source is not read after this point, so its lock goes first; the destination's is held
    // until the function returns.
    slock.release();
    return r;
}
}
