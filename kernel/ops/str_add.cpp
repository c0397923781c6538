// "$+": appends the right operand's text to the left operand's. The left
// operand decides the form of the result: a character matrix or scalar keeps
// 8-byte character elements (every result element is cut to 8 bytes), a
// STRING or a string array gives texts of full length.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "ops/grow_in_place.h"
#include "ops/str_text.h"

namespace {

using strops::PairWalk;
using strops::TextView;

// Appends n bytes of src to the text of one character element, as many as
// fit; the bytes after the text are zero.
void append_to_element(unsigned char* e, const unsigned char* src, uint64_t n) {
    const uint64_t at = strops::char_element_length(e, 8);
    const uint64_t m = n < 8 - at ? n : 8 - at;
    if (m) memcpy(e + at, src, m);
    memset(e + at + m, 0, 8 - at - m);
}

// A dataframe operand becomes the texts of its cells: the label or the
// formatted date of a string, category or date cell, the packed characters
// of a number cell. One cell gives a STRING, more a string array.
int dataframe_to_texts(WorkspaceInfo* ws, ValueDescriptor* v) {
    const int64_t rows = v->rows, cols = v->cols;
    const auto* cells = static_cast<const unsigned char*>(v->data);
    if (!cells || rows <= 0 || cols <= 0) return ERR_TYPE_MISMATCH;
    try {
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(rows * cols));
        char buf[64];
        for (int64_t i = 0; i < rows; ++i) {
            for (int64_t j = 0; j < cols; ++j) {
                if (const char* t = dataframe_element_text(ws, v, i, j, buf, sizeof buf)) {
                    texts.emplace_back(t);
                } else {
                    const unsigned char* e = cells + 8 * (i * cols + j);
                    texts.emplace_back(reinterpret_cast<const char*>(e),
                                       strops::char_element_length(e, 8));
                }
            }
        }
        std::vector<const char*> ptrs;
        ptrs.reserve(texts.size());
        for (const std::string& t : texts) ptrs.push_back(t.c_str());
        ValueDescriptor result{};
        const int rc = texts.size() == 1 ? value_set_string_copy(&result, ptrs[0])
                                         : value_set_string_array(&result, rows, cols, ptrs.data());
        if (rc) return rc;
        value_release(ws, v);
        *v = result;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

// The text length of element p: a character element up to its first zero
// byte, a text without its terminator.
inline uint64_t element_length(const TextView& v, int64_t p) {
    return v.length(p);
}

// Left MAT with a right string array, MAT or (as its character element)
// STRING: every result element is the left element's characters followed by
// the right element's, cut to 8 bytes.
int char_form(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              ValueDescriptor* left, ValueDescriptor* right, int result) {
    const int top = result + 1;
    if (value_is_complex(left)) {
        left->count /= 2;
        left->type &= ~tw::COMPLEX;
    }
    TextView lv, rv;
    PairWalk walk;
    if (int failed = strops::view_pair(ws, ctx, stack, holder, top, left, right, &lv, &rv, &walk,
                                       ERR_TYPE_MISMATCH))
        return failed;
    const uint64_t n = static_cast<uint64_t>(walk.rows * walk.cols);
    // The left's own block when it has the result's size: its element at
    // each position is read before the result is stored there.
    unsigned char* out;
    if (value_owns_data(left) && left->count == n && left->data)
        out = static_cast<unsigned char*>(left->data);
    else if (!(out = static_cast<unsigned char*>(malloc((n ? n : 1) * 8))))
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);

    strops::walk_pairs(walk, [&](int64_t k, int64_t lp, int64_t rp) {
        unsigned char e[8];
        memcpy(e, lv.element(lp), 8);
        append_to_element(e, rv.bytes(rp), element_length(rv, rp));
        memcpy(out + 8 * k, e, 8);
        return true;
    });

    value_release(ws, right);
    strops::release_unless(ws, left, out);
    left->type =
        (left->type & ~(tw::TYPE_MASK | tw::COMPLEX | tw::EMPTY | tw::NOT_OWNED | tw::DATAFRAME)) |
        MAT;
    left->data = out;
    left->count = n;
    left->rows = walk.rows;
    left->cols = walk.cols;
    return result;
}

// Left STRING or string array: a string array whose every element is the
// left element's text followed by the right element's.
int text_form(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top) {
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    TextView lv, rv;
    PairWalk walk;
    if (int failed = strops::view_pair(ws, ctx, stack, holder, top, left, right, &lv, &rv, &walk,
                                       ERR_TYPE_MISMATCH))
        return failed;
    uint64_t bytes = 0;
    strops::walk_pairs(walk, [&](int64_t, int64_t lp, int64_t rp) {
        bytes += element_length(lv, lp) + element_length(rv, rp) + 1;
        return true;
    });
    const int64_t n = walk.rows * walk.cols;
    uint64_t words;
    char* block = strops::new_strarray_block(n, bytes, &words);
    if (!block) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* texts = block + 16 * n;
    uint64_t at = 0;
    strops::walk_pairs(walk, [&](int64_t k, int64_t lp, int64_t rp) {
        const uint64_t ll = element_length(lv, lp), rl = element_length(rv, rp);
        entries[k] = {at, ll + rl + 1};
        memcpy(texts + at, lv.bytes(lp), ll);
        memcpy(texts + at + ll, rv.bytes(rp), rl);
        texts[at + ll + rl] = 0;
        at += ll + rl + 1;
        return true;
    });
    value_release(ws, right);
    value_release(ws, left);
    strops::adopt_strarray(left, block, words, walk.rows, walk.cols);
    return top - 1;
}

} // namespace

int char_matrix_append(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, ValueDescriptor* left, ValueDescriptor* right,
                       int result) {
    if (type_code(right) == STRING) {
        if (int rc = value_string_to_char_matrix(right))
            return raise_error(ws, stack, holder, result + 1, rc);
    }
    return char_form(ws, ctx, stack, holder, left, right, result);
}

int string_append(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  ValueDescriptor* left, ValueDescriptor* right, int result) {
    const uint64_t ll = left->data && left->cols > 0 ? static_cast<uint64_t>(left->cols) - 1 : 0;
    const unsigned char* rt;
    uint64_t rl;
    if (type_code(right) == STRING) {
        rt = static_cast<const unsigned char*>(right->data);
        rl = rt && right->cols > 0 ? static_cast<uint64_t>(right->cols) - 1 : 0;
    } else {
        rt = static_cast<const unsigned char*>(right->data);
        rl = rt ? strops::char_element_length(rt, 8) : 0;
    }
    const uint64_t cols = ll + rl + 1;
    const uint64_t words = words_for_bytes(cols);
    // One block of the result's size, not cleared: the two texts fill all
    // of it but the last word, which holds the terminator and the zero
    // padding and is cleared before them.
    auto* text = static_cast<char*>(malloc(words * 8));
    if (!text) return raise_error(ws, stack, holder, result + 1, ERR_NO_MEMORY);
    memset(text + (words - 1) * 8, 0, 8);
    if (ll) memcpy(text, left->data, ll);
    if (rl) memcpy(text + ll, rt, rl);
    value_release(ws, right);
    value_release(ws, left);
    value_set_string(left, text, static_cast<int64_t>(cols));
    return result;
}

// `s = s $+ x` of a string s, or of one text in a string array (what `$+`
// of a string array's element gives), with x a string or one text: x's text
// appended in s's own block (grow_in_place.h), laid out as the copying
// append lays it out. False, with nothing changed, when that must make it.
bool grow_string(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top) {
    ValueDescriptor* const V = grow::target_of_left(ws, ctx, stack, top, true);
    if (!V) return false;
    ValueDescriptor* const left = &stack[top - 1];
    ValueDescriptor* const right = &stack[top];
    const uint32_t rt = type_code(right);
    const bool array = type_code(V) == STRARRAY;
    if ((!array && type_code(V) != STRING) || (rt != STRING && rt != STRARRAY) ||
        (right->type & tw::EMPTY) || (right->data && grow::inside_block(V, right->data)))
        return false;
    // A STRING with a text of an array gives an array: the copying append
    // makes it.
    if (!array && rt == STRARRAY) return false;
    if (array && (left->rows != 1 || left->cols != 1)) return false;
    TextView rv;
    if (!strops::make_view(right, &rv) || rv.rows != 1 || rv.cols != 1) return false;
    const uint64_t rl = rv.length(0);
    // The left's text starts its block (a string) or its text area (one
    // text, whose entry the copying append writes as {0, length + 1}).
    auto* entry = static_cast<StringArrayEntry*>(array ? left->data : nullptr);
    const uint64_t at = array ? 16 : 0;
    uint64_t ll;
    if (array) {
        if (entry->offset != 0 || entry->size == 0 || 16 + entry->size > left->count * 8)
            return false;
        ll = entry->size - 1;
    } else {
        ll = left->cols > 0 ? uint64_t(left->cols) - 1 : 0;
        if (ll >= left->count * 8) return false;
    }
    const uint64_t size = ll + rl + 1, words = words_for_bytes(at + size);
    auto* block = static_cast<char*>(grow::room_for(V, words * 8));
    if (!block) return false;
    if (rl) memcpy(block + at + ll, rv.bytes(0), rl);
    memset(block + at + ll + rl, 0, words * 8 - at - ll - rl);
    if (array) reinterpret_cast<StringArrayEntry*>(block)->size = size;
    value_release(ws, right);
    left->data = block;
    if (!array) left->cols = int64_t(size);
    left->count = words;
    return true;
}

int stradd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
           int top, bool stores) {
    if (top - 1 <= ops::stack_floor(stack))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (stores && grow_string(ws, ctx, stack, top)) return top - 1;
    ValueDescriptor* left = &stack[top - 1];
    ValueDescriptor* right = &stack[top];
    if ((left->type | right->type) & tw::TARGET)
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (ValueDescriptor* v : {left, right}) {
        if (value_has_metadata(v)) {
            if (int rc = dataframe_to_texts(ws, v)) return raise_error(ws, stack, holder, top, rc);
        }
    }

    // The empty matrix has no text: its placeholder element would otherwise
    // be read as the characters of its bit pattern. On the right it adds
    // nothing; on the left it is an empty character element.
    auto empty_matrix = [](const ValueDescriptor* v) {
        return type_code(v) == MAT && (v->type & tw::EMPTY);
    };
    if (empty_matrix(right)) {
        value_release(ws, right);
        *right = ValueDescriptor{};
        if (int rc = value_set_string_copy(right, ""))
            return raise_error(ws, stack, holder, top, rc);
    }
    if (empty_matrix(left)) {
        value_release(ws, left);
        *left = ValueDescriptor{};
        value_set_scalar(left, 0.0);
    }

    if (type_code(left) == SCALAR) {
        auto* word = reinterpret_cast<unsigned char*>(&left->inl);
        if (type_code(right) == SCALAR) {
            const auto* r = reinterpret_cast<const unsigned char*>(&right->inl);
            append_to_element(word, r, strops::char_element_length(r, 8));
            return top - 1;
        }
        if (type_code(right) == STRING) {
            const auto* r = static_cast<const unsigned char*>(right->data);
            append_to_element(word, r, r && right->cols > 0 ? uint64_t(right->cols) - 1 : 0);
            value_release(ws, right);
            return top - 1;
        }
        if (int rc = value_scalar_to_matrix(left)) return raise_error(ws, stack, holder, top, rc);
    }
    auto text_kind = [](const ValueDescriptor* v) {
        const uint32_t t = type_code(v);
        return t == STRING || t == STRARRAY || t == MAT;
    };
    if (!text_kind(left)) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    if (type_code(right) == SCALAR) {
        if (int rc = value_scalar_to_matrix(right)) return raise_error(ws, stack, holder, top, rc);
    }
    if (!text_kind(right)) return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);

    if (type_code(left) == MAT) {
        if (type_code(right) == STRARRAY)
            return char_form(ws, ctx, stack, holder, left, right, top - 1);
        return char_matrix_append(ws, ctx, stack, holder, left, right, top - 1);
    }
    const bool right_one_char =
        type_code(right) == MAT && right->rows == 1 && right->cols == 1 && !value_is_complex(right);
    if (type_code(left) == STRING && (type_code(right) == STRING || right_one_char))
        return string_append(ws, stack, holder, left, right, top - 1);
    return text_form(ws, ctx, stack, holder, top);
}

int op_stradd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder,
              int top) {
    return stradd(ws, ctx, stack, holder, top, false);
}

int op_stradd_store(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, bool stores) {
    return stradd(ws, ctx, stack, holder, top, stores);
}
