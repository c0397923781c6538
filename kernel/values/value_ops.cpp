// Value slots: strings in structure members, result buffers, argument lists
// of variable-argument intrinsics and the shape classification of
// element-wise handlers.
#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "name_tables.h"
#include "strucsup.h"
#include "value.h"

namespace {

// The farthest below the top that an argument-count report looks for a marker.
constexpr int MARKER_SEARCH_DEPTH = 32;

// A name matches without regard to case, and only if the member is declared as a string.
bool is_string_member(const StructMemberSlot* member, const char* name) {
    return member->type == STRING && strcasecmp(member->name, name) == 0;
}

// Member strings always carry the borrowed bit: the structure frees them.
void set_member_string(ValueDescriptor* v, char* text, uint64_t size) {
    v->data = text;
    v->rows = 1;
    v->cols = int64_t(size);
    v->count = words_for_bytes(size);
    v->type = tw::BORROWED | STRING;
}

// Tells whether a's block can be taken over as a result of n words. The count must match exactly,
// so a larger block is not reused; a null operand is simply not a candidate.
bool owns_n_words(const ValueDescriptor* a, uint64_t n) {
    return a && value_owns_data(a) && a->data && a->count == n;
}

// Uninitialised words. One word is requested even for n of 0, so null always means failure.
double* fresh_words(uint64_t n) {
    if (n > UINT64_MAX / 8) return nullptr;
    return static_cast<double*>(malloc(n ? n * 8 : 8));
}

// Both the type bits and the NaN-coded payload must match, so a NaN that a program computed is not
// mistaken for a marker.
bool is_marker(const ValueDescriptor* slot) {
    return (slot->type & 0x707F) == 0x6010 && is_nan_coded_bits(slot->inl.u);
}

struct Shape {
    int64_t rows = 1, cols = 1;
};

// Kinds other than matrices and string arrays count as 1 by 1; a string's cols is its byte length
// and must not be taken for a shape.
Shape shape_of(const ValueDescriptor* v) {
    uint32_t t = type_code(v);
    if (t == MAT || t == STRARRAY) return {v->rows, v->cols};
    return {};
}
} // namespace

// On success the member takes over text, which must come from malloc because the next assignment
// frees it. If the name or type does not match, text still belongs to the caller.
int member_set_string_by_name(StructMemberSlot* member, const char* name, char* text) {
    if (!is_string_member(member, name)) return ERR_STRUCT_ARGUMENT;
    free(member->value.data);
    set_member_string(&member->value, text, strlen(text) + 1);
    return 0;
}

// Moves or copies src into the member. A string that src owns is handed over without copying, and
// src is left empty and marked as not owning, so releasing it later does not free the member's
// text. Borrowed strings and the single element of a string array are copied.
int member_set_string_value_by_name(StructMemberSlot* member, const char* name,
                                    ValueDescriptor* src) {
    if (!is_string_member(member, name)) return ERR_STRUCT_ARGUMENT;
    uint32_t t = type_code(src);
    if (t != STRING && t != STRARRAY) return ERR_TYPE_MISMATCH;
    if (t == STRARRAY && src->rows * src->cols != 1) return ERR_TYPE_OR_ARGS;
    free(member->value.data);
    // Cleared at once so that a failed allocation below does not leave the member pointing at
    // freed memory.
    member->value.data = nullptr;

    char* text = nullptr;
    uint64_t size;
    if (t == STRARRAY) {
        const char* element = value_string_ptr(src);
        size = value_string_length(src) + 1;
        text = static_cast<char*>(calloc(words_for_bytes(size), 8));
        if (!text) return ERR_NO_MEMORY;
        memcpy(text, element, size - 1);
    } else {
        // Size includes the terminator. The copy below takes size - 1 bytes and lets calloc
        // provide the final zero.
        size = src->cols > 0 ? uint64_t(src->cols) : 1;
        if (value_owns_data(src) && src->data) {
            text = static_cast<char*>(src->data);
            src->data = nullptr;
            src->type |= tw::NOT_OWNED;
        } else {
            text = static_cast<char*>(calloc(words_for_bytes(size), 8));
            if (!text) return ERR_NO_MEMORY;
            if (src->data) memcpy(text, src->data, size - 1);
        }
    }
    set_member_string(&member->value, text, size);
    return 0;
}

int member_set_strarray(ValueDescriptor* slot, ValueDescriptor* src) {
    // The borrowed bit alone does not mean that a member has no block, since members carry it
    // while the structure frees their data. Only the full NOT_OWNED pattern does.
    bool slot_holds_nothing = (slot->type & tw::NOT_OWNED) == tw::NOT_OWNED;
    if (!value_owns_data(src)) {
        // A member whose data went elsewhere has no block of its own to grow.
        void* old = slot_holds_nothing ? nullptr : slot->data;
        void* block = realloc(old, src->count ? src->count * 8 : 8);
        // A failed realloc keeps the old block, so the member is still intact here.
        if (!block) return ERR_NO_MEMORY;
        if (src->data) memcpy(block, src->data, src->count * 8);
        slot->data = block;
    } else {
        if (!slot_holds_nothing) free(slot->data);
        slot->data = src->data;
        // The block has moved to the member; src must no longer count as its owner.
        src->data = nullptr;
        src->type |= tw::NOT_OWNED;
    }
    slot->rows = src->rows;
    slot->cols = src->cols;
    slot->count = src->count;
    slot->type = tw::BORROWED | STRARRAY;
    return 0;
}

// The result_buffer functions hand back an operand's own block when it has exactly n words,
// otherwise a new one. The caller must compare the returned pointer with the operand's data to
// know which it got: a reused block must not be freed together with its operand, and writing
// results overwrites the input.
double* result_buffer1(const ValueDescriptor* a, uint64_t n) {
    if (owns_n_words(a, n)) return static_cast<double*>(a->data);
    return fresh_words(n);
}

// Operands are tried in order, so a is preferred when both fit.
double* result_buffer2(const ValueDescriptor* a, const ValueDescriptor* b, uint64_t n) {
    if (owns_n_words(a, n)) return static_cast<double*>(a->data);
    if (owns_n_words(b, n)) return static_cast<double*>(b->data);
    return fresh_words(n);
}

double* result_buffer3(const ValueDescriptor* a, const ValueDescriptor* b, const ValueDescriptor* c,
                       uint64_t n) {
    if (owns_n_words(a, n)) return static_cast<double*>(a->data);
    if (owns_n_words(b, n)) return static_cast<double*>(b->data);
    if (owns_n_words(c, n)) return static_cast<double*>(c->data);
    return fresh_words(n);
}

// The argument list must end with a null pointer, passed as a pointer and not as a plain 0,
// because va_arg reads every argument at pointer width.
double* result_buffer_any(uint64_t n, ...) {
    va_list ap;
    va_start(ap, n);
    double* found = nullptr;
    while (const ValueDescriptor* v = va_arg(ap, const ValueDescriptor*)) {
        if (owns_n_words(v, n)) {
            found = static_cast<double*>(v->data);
            break;
        }
    }
    va_end(ap);
    return found ? found : fresh_words(n);
}

// Like result_buffer1, but the buffer already holds a's values. A new block is filled up with
// zeros or cut off at n words: a scalar 5 with n = 3 gives 5, 0, 0. Unlike the result_buffer
// functions it needs a non-null operand.
double* owned_copy_buffer(const ValueDescriptor* a, uint64_t n) {
    if (owns_n_words(a, n)) return static_cast<double*>(a->data);
    double* copy = fresh_words(n);
    if (!copy) return nullptr;
    // A scalar keeps its number inside the slot, not in data.
    const void* src = type_code(a) == SCALAR ? &a->inl : a->data;
    uint64_t have = type_code(a) == SCALAR ? 1 : (a->data ? a->count : 0);
    uint64_t take = std::min(have, n);
    if (take) memcpy(copy, src, take * 8);
    if (take < n) memset(copy + take, 0, (n - take) * 8);
    return copy;
}

// The regions may overlap. With n of 0 neither pointer is touched, so both may be null.
void copy_doubles(void* dst, const void* src, uint64_t n) {
    if (n) memmove(dst, src, n * 8);
}

void* memdup(const void* p, size_t size) {
    void* copy = malloc(size ? size : 1);
    if (copy && size) memcpy(copy, p, size);
    return copy;
}

// Reading a marker also uses it up: the slot turns into an ordinary scalar, though its bits stay
// the coded NaN. The result 0 stands for "no marker", so 0 is not usable as a code.
uint32_t take_arg_marker(ValueDescriptor* slot) {
    if (!is_marker(slot)) return 0;
    slot->type = tw::SCALAR_WORD;
    return uint32_t(slot->inl.u);
}

// Finds the marker below a variable-length argument list; its distance from top is the argument
// count. With top 10, min 1 and max 3 it looks at slots 9, 8 and 7, and a match at 8 returns 2.
// Slots at or below floor are never examined. A marker with a different code is used up on the
// way.
int count_marked_args(int min, int max, uint32_t code, int floor, ValueDescriptor* stack, int top) {
    for (int i = min; i <= max; ++i) {
        int index = top - i;
        if (index <= floor) break;
        if (take_arg_marker(&stack[index]) == code) return i;
    }
    return -1;
}

// Only reads the stack, unlike count_marked_args, and looks beyond the range min to max so that
// the message can give the actual count. Without a marker in reach the count is left out; without
// a name for the code nothing is reported.
void report_arg_count_error(int min, int max, uint32_t code, WorkspaceInfo_struct* ws,
                            const ValueDescriptor* stack, int top) {
    const char* name = intrinsic_name_by_code(int(code));
    if (!name) return;
    int got = -1;
    // The search stops at the bottom of the stack: slot 0 is the lowest there is.
    for (int i = 0; top >= 0 && i <= MARKER_SEARCH_DEPTH && top - i >= 0; ++i) {
        const ValueDescriptor* slot = &stack[top - i];
        if (is_marker(slot) && uint32_t(slot->inl.u) == code) {
            got = i;
            break;
        }
    }
    if (min != max) {
        if (got >= 0)
            intrinsic_errorf(ws, "'%s' requires %d-%d arguments, got %d", name, min, max, got);
        else
            intrinsic_errorf(ws, "'%s' requires %d-%d arguments", name, min, max);
    } else {
        const char* plural = min == 1 ? "" : "s";
        if (got >= 0)
            intrinsic_errorf(ws, "'%s' requires %d argument%s, got %d", name, min, plural, got);
        else
            intrinsic_errorf(ws, "'%s' requires %d argument%s", name, min, plural);
    }
}

// Fills out with n malloc blocks that the caller frees. Six significant digits are kept: 1234567
// becomes "1.23457e+06". On failure the texts made so far are freed and their entries nulled;
// entries after the failing one are not written.
int doubles_to_texts(const double* x, int64_t n, char** out) {
    for (int64_t i = 0; i < n; ++i) {
        out[i] = static_cast<char*>(malloc(64));
        if (!out[i]) {
            for (int64_t j = 0; j < i; ++j) {
                free(out[j]);
                out[j] = nullptr;
            }
            return ERR_NO_MEMORY;
        }
        snprintf(out[i], 64, "%.6g", x[i]);
    }
    return 0;
}

// Compares one operand with a target shape. For a 3 by 4 target, a single element gives 1, a 3 by
// 1 column 2, a 1 by 4 row 3 and a full 3 by 4 matrix 5. A shape that does not fit gives -2, an
// unusable type or failed allocation -1.
int classify_operand_shape(ValueDescriptor* v, int64_t target_rows, int64_t target_cols,
                           int* rows_match, int* cols_match) {
    *rows_match = 0;
    *cols_match = 0;
    // A scalar operand is changed in place to a 1 by 1 matrix, so the slot then owns a block.
    if (type_code(v) == SCALAR && value_scalar_to_matrix(v) != 0) return -1;
    int64_t larger = std::max(v->rows, v->cols);
    if (larger == 1) return 1;
    if (type_code(v) != MAT) return -1;
    // Rows times cols equals the larger of the two only if the other is 1.
    bool vector = v->rows * v->cols == larger;
    if (target_rows != 1 && target_rows == v->rows) {
        *rows_match = 1;
        if (vector) return 2;
        if (v->cols == target_cols) {
            *cols_match = 1;
            return 5;
        }
    } else if (target_cols != 1 && target_cols == v->cols) {
        *cols_match = 1;
        if (vector) return 3;
    }
    // A match flag may already be set here: 3 by 2 against 3 by 4 has rows_match 1 and still does
    // not fit.
    return -2;
}

// Works out how two operands combine and the shape of the result. Mode 3 is equal shapes, 7 a
// single element in a, 6 a single element in b, 4 a column with a row and 5 a row with a column.
int classify_operand_pair(const ValueDescriptor* a, const ValueDescriptor* b,
                          OperandPairShape* out) {
    using namespace pair_flag;
    uint32_t ta = type_code(a), tb = type_code(b);
    // Two strings or two scalars skip the shape comparison. Only the four equality flags are set
    // here, not the one-row and one-column flags.
    if (ta == tb && (ta == STRING || ta == SCALAR)) {
        *out = {1, 1, ROWS_EQUAL | COLS_EQUAL | B_COLS_A_ROWS | B_ROWS_A_COLS, 3};
        return 0;
    }
    Shape sa = shape_of(a), sb = shape_of(b);
    uint32_t f = 0;
    if (sa.rows == sb.rows) f |= ROWS_EQUAL;
    if (sa.cols == sb.cols) f |= COLS_EQUAL;
    if (sb.cols == sa.rows) f |= B_COLS_A_ROWS;
    if (sb.rows == sa.cols) f |= B_ROWS_A_COLS;
    if (sa.rows == 1) f |= A_ONE_ROW;
    if (sa.cols == 1) f |= A_ONE_COL;
    if (sb.rows == 1) f |= B_ONE_ROW;
    if (sb.cols == 1) f |= B_ONE_COL;
    out->flags = f;
    out->rows = std::max(sa.rows, sb.rows);
    out->cols = std::max(sa.cols, sb.cols);
    // The order of the tests matters. A 1 by 1 with a 1 by 5 also meets the condition for mode 4,
    // so equal shapes and single elements have to be ruled out first.
    if (flags_all(f, A_ONE_ROW | A_ONE_COL | B_ONE_ROW | B_ONE_COL) ||
        flags_all(f, ROWS_EQUAL | COLS_EQUAL)) {
        out->mode = 3;
        out->rows = sa.rows;
        out->cols = sa.cols;
    } else if (flags_all(f, A_ONE_ROW | A_ONE_COL)) {
        out->mode = 7;
        out->rows = sb.rows;
        out->cols = sb.cols;
    } else if (flags_all(f, B_ONE_ROW | B_ONE_COL)) {
        out->mode = 6;
        out->rows = sa.rows;
        out->cols = sa.cols;
    } else if (flags_all(f, A_ONE_COL | B_ROWS_A_COLS)) {
        out->mode = 4;
        out->rows = sa.rows;
        out->cols = sb.cols;
    } else if (flags_all(f, A_ONE_ROW | B_COLS_A_ROWS)) {
        out->mode = 5;
        out->rows = sb.rows;
        out->cols = sa.cols;
    } else {
        // Flags and the larger of each dimension are already in out, but mode is not written.
        return ERR_INCOMPATIBLE_DIMENSIONS;
    }
    return 0;
}
