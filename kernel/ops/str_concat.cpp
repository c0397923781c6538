// String-array concatenation: "$|" stacks the right operand's texts under
// the left's, "$~" places them beside. Operands that are not texts yet are
// converted into string arrays first; numbers take part as character data.
#include <cstdlib>

#include "errors.h"
#include "ops/grow_in_place.h"
#include "ops/str_text.h"

namespace {

void post(ExecContext* ctx, int number) {
    if (ctx)
        post_runtime_error(ctx, nullptr, number, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    else
        post_runtime_error(nullptr, nullptr, number, nullptr, 0, 0, nullptr, 0, nullptr);
}

// The single-element conversions of a text of n bytes (its terminator
// added).
int single_text(WorkspaceInfo* ws, ValueDescriptor* v, const void* text, uint64_t n) {
    uint64_t words;
    char* block = strops::new_strarray_block(1, n + 1, &words);
    if (!block) return ERR_NO_MEMORY;
    StringArrayEntry e{0, n + 1};
    memcpy(block, &e, sizeof e);
    if (n) memcpy(block + 16, text, n);
    block[16 + n] = 0;
    value_release(ws, v);
    v->type = STRARRAY;
    v->data = block;
    v->count = words;
    v->rows = v->cols = 1;
    return 0;
}

int matrix_texts(WorkspaceInfo* ws, ValueDescriptor* v) {
    const int64_t n = v->rows * v->cols;
    const auto* src = static_cast<const unsigned char*>(v->data);
    if (!src || n < 0) return ERR_TYPE_MISMATCH;
    // Sized for the longest texts first, then shrunk to what they took.
    uint64_t words;
    char* block = strops::new_strarray_block(n, 9 * static_cast<uint64_t>(n), &words);
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* texts = block + 16 * n;
    uint64_t at = 0;
    for (int64_t k = 0; k < n; ++k) {
        const uint64_t len = strops::char_element_length(src + 8 * k, 8);
        entries[k] = {at, len + 1};
        memcpy(texts + at, src + 8 * k, len);
        texts[at + len] = 0;
        at += len + 1;
    }
    const uint64_t used = words_for_bytes(16 * static_cast<uint64_t>(n) + at);
    if (used != words) {
        // The padding past the texts must read as zero bytes.
        memset(texts + at, 0, used * 8 - (16 * static_cast<uint64_t>(n) + at));
        // A failed shrink keeps the larger block, which holds the same array.
        if (void* smaller = realloc(block, (used ? used : 1) * 8)) {
            block = static_cast<char*>(smaller);
            words = used;
        }
    }
    const int64_t rows = v->rows, cols = v->cols;
    value_release(ws, v);
    v->type = STRARRAY;
    v->data = block;
    v->count = words;
    v->rows = rows;
    v->cols = cols;
    return 0;
}

// Prepares one operand: 0 when it is a STRING or STRARRAY now, 1 when it is
// an empty matrix (the caller decides), or 165.
int prepare(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* v) {
    if (type_code(v) == SCALAR && value_scalar_to_matrix(v) != 0) return ERR_TYPE_OR_ARGS;
    switch (type_code(v)) {
    case MAT:
        if (v->type & tw::EMPTY) return 1;
        string_operand_to_strarray(ws, ctx, v);
        break;
    case STRING:
    case STRARRAY:
        break;
    default:
        return ERR_TYPE_OR_ARGS;
    }
    return (type_code(v) & 0x7D) == STRING ? 0 : ERR_TYPE_OR_ARGS;
}

// The texts of one operand row by row, with their total bytes.
struct Texts {
    strops::TextView view;
    uint64_t bytes = 0;
};

void take_result(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right, char* block,
                 uint64_t words, int64_t rows, int64_t cols) {
    value_release(ws, right);
    value_release(ws, left);
    strops::adopt_strarray(left, block, words, rows, cols);
}

// Steps 1 to 4 of both joins: the operands made texts. 0 to join them, -1
// when the result is already in the left slot, else an error number.
int prepare_pair(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* left,
                 ValueDescriptor* right) {
    int rc = prepare(ws, ctx, right);
    if (rc == 1) {
        // An empty right operand adds nothing.
        value_release(ws, right);
        return -1;
    }
    if (rc) return rc;
    if (type_code(left) != SCALAR && (left->type & tw::TARGET)) return ERR_BAD_EXPRESSION;
    rc = prepare(ws, ctx, left);
    const bool left_empty =
        rc == 1 || (rc == 0 && type_code(left) == STRARRAY && (left->type & tw::EMPTY));
    if (left_empty) {
        value_release(ws, left);
        *left = *right;
        right->type |= tw::NOT_OWNED;
        right->data = nullptr;
        return -1;
    }
    return rc;
}

// `sa = sa $| x` of a string array sa with x a string or a string array of
// its columns, and `sa = sa $~ x` of a row sa with x a string or a row: x's
// texts appended in sa's own block (grow_in_place.h), laid out as the
// copying join lays them out. The entries grow by x's, so sa's texts move
// up within the block. False, with nothing changed, when the copying join
// must make it.
bool grow_texts(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top,
                bool vertical) {
    ValueDescriptor* const V = grow::target_of_left(ws, ctx, stack, top, true);
    if (!V || type_code(V) != STRARRAY) return false;
    ValueDescriptor* const left = &stack[top - 1];
    ValueDescriptor* const right = &stack[top];
    const uint32_t rt = type_code(right);
    if ((rt != STRING && rt != STRARRAY) || (right->type & tw::EMPTY) || !right->data ||
        grow::inside_block(V, right->data))
        return false;
    strops::TextView rv;
    if (!strops::make_view(right, &rv)) return false;
    if (vertical ? rv.cols != left->cols : (left->rows != 1 || rv.rows != 1)) return false;
    const int64_t nl = left->rows * left->cols, nr = rv.rows * rv.cols, n = nl + nr;
    const uint64_t lb = grow::text_end(left), rb = rv.text_bytes();
    if (16 * uint64_t(nl) + lb > left->count * 8) return false;
    const uint64_t words = words_for_bytes(16 * uint64_t(n) + lb + rb);
    auto* block = static_cast<char*>(grow::room_for(V, words * 8));
    if (!block) return false;
    char* const texts = block + 16 * n;
    if (lb) memmove(texts, block + 16 * nl, lb);
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    memcpy(entries + nl, rv.entries, 16 * uint64_t(nr));
    for (int64_t k = nl; k < n; ++k) entries[k].offset += lb;
    if (rb) memcpy(texts + lb, rv.base, rb);
    memset(texts + lb + rb, 0, words * 8 - 16 * uint64_t(n) - lb - rb);
    value_release(ws, right);
    left->data = block;
    left->count = words;
    if (vertical)
        left->rows += rv.rows;
    else
        left->cols += rv.cols;
    grow::remember_text_end(left, lb + rb);
    return true;
}

int join(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
         int top, bool vertical, bool stores = false) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (stores && grow_texts(ws, ctx, stack, top, vertical)) return top - 1;
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    const int prepared = prepare_pair(ws, ctx, left, right);
    if (prepared == -1) return top - 1;
    if (prepared) return raise_error(ws, stack, holder, top, prepared);

    Texts l, r;
    if (!strops::make_view(left, &l.view) || !strops::make_view(right, &r.view))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    l.bytes = l.view.text_bytes();
    r.bytes = r.view.text_bytes();
    const strops::TextView& lv = l.view;
    const strops::TextView& rv = r.view;
    if (vertical && lv.cols != rv.cols)
        return raise_error(ws, stack, holder, top, ERR_COLUMNS_MISMATCH); // "Columns don't match"
    if (!vertical && lv.rows != rv.rows)
        return raise_error(ws, stack, holder, top, ERR_ROWS_MISMATCH); // "Rows don't match"

    const int64_t rows = vertical ? lv.rows + rv.rows : lv.rows;
    const int64_t cols = vertical ? lv.cols : lv.cols + rv.cols;
    const int64_t nl = lv.rows * lv.cols, nr = rv.rows * rv.cols;
    uint64_t words;
    char* block = strops::new_strarray_block(nl + nr, l.bytes + r.bytes, &words);
    if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* texts = block + 16 * (nl + nr);

    if (vertical) {
        // The left's array, then the right's, its offsets moved past the left's texts.
        memcpy(entries, lv.entries, 16 * nl);
        memcpy(entries + nl, rv.entries, 16 * nr);
        for (int64_t k = nl; k < nl + nr; ++k) entries[k].offset += l.bytes;
        if (l.bytes) memcpy(texts, lv.base, l.bytes);
        if (r.bytes) memcpy(texts + l.bytes, rv.base, r.bytes);
    } else {
        uint64_t at = 0;
        int64_t k = 0;
        auto put = [&](const strops::TextView& v, int64_t i) {
            entries[k++] = {at, v.size(i)};
            memcpy(texts + at, v.text(i), v.size(i));
            at += v.size(i);
        };
        for (int64_t row = 0; row < rows; ++row) {
            for (int64_t j = 0; j < lv.cols; ++j) put(lv, row * lv.cols + j);
            for (int64_t j = 0; j < rv.cols; ++j) put(rv, row * rv.cols + j);
        }
    }
    take_result(ws, left, right, block, words, rows, cols);
    return top - 1;
}

} // namespace

int string_operand_to_strarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* v) {
    int rc;
    switch (type_code(v)) {
    case SCALAR: {
        // All 8 bytes as soon as the first is not zero.
        const auto* b = reinterpret_cast<const unsigned char*>(&v->inl);
        rc = single_text(ws, v, b, b[0] ? 8 : 0);
        break;
    }
    case MAT:
        rc = matrix_texts(ws, v);
        break;
    case STRING:
        rc = v->data && v->cols > 0
                 ? single_text(ws, v, v->data, static_cast<uint64_t>(v->cols) - 1)
                 : single_text(ws, v, nullptr, 0);
        break;
    default:
        rc = ERR_TYPE_MISMATCH;
    }
    if (rc) {
        post(ctx, rc);
        return 1;
    }
    return 0;
}

int op_vcatstrarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return join(ws, ctx, stack, holder, top, true);
}

int op_hcatstrarray(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    return join(ws, ctx, stack, holder, top, false);
}

int op_vcatstrarray_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, bool stores) {
    return join(ws, ctx, stack, holder, top, true, stores);
}

int op_hcatstrarray_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, bool stores) {
    return join(ws, ctx, stack, holder, top, false, stores);
}
