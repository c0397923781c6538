// Conversions between the three forms of text: STRING, string array and the
// character matrix (a MAT whose 8-byte elements each hold up to eight
// characters): stocv, cvtos, chrs, vals, satocv, cvtosa, convertsatostr and
// convertstrtosa, and the two text measures other areas call.
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "df_convert.h"
#include "df_metadata.h"
#include "errors.h"
#include "strings/strings_handlers.h"
#include "strings/text_values.h"

namespace {

using strs::Text;

// The slot becomes an owned STRING of text (n bytes); 0 or 30.
int to_string(WorkspaceInfo* ws, ValueDescriptor* v, const char* p, uint64_t n) {
    return strs::store_string(ws, v, p, n);
}

// Retypes the text in place: its 8-byte words become the rows of an n x 1 matrix without copying a
// byte. The dataframe branch falls through to that step once its cell has been stored as a STRING.
int stocv(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    // A one-cell text dataframe gives the text of its cell.
    if (value_is_dataframe(v) && v->rows * v->cols == 1 &&
        strs::text_column(strs::dataframe_column(ws, v, 0))) {
        char buf[32];
        const char* t = dataframe_element_text(ws, v, 0, 0, buf, sizeof buf);
        if (!t) return ERR_INVALID_ARGUMENT;
        // The cell text may lie in buf or in the operand itself, so it is copied before to_string
        // replaces the slot.
        const std::string text(t);
        if (int rc = to_string(ws, v, text.data(), text.size())) return rc;
    }
    if (type_code(v) != STRING) return ERR_TYPE_OR_ARGS;
    int64_t rows = int64_t(v->count);
    // cols counts the terminator, so cols % 8 == 1 means the last word holds nothing else and is
    // dropped. Eight characters give cols 9 and two words, hence one row. The cols > 1 test keeps
    // the single word of an empty text.
    if (v->cols > 1 && v->cols % 8 == 1) --rows;
    v->type = (v->type & ~tw::TYPE_MASK) | MAT;
    v->rows = rows;
    v->cols = 1;
    v->count = uint64_t(rows);
    return 0;
}

// The reverse of stocv: the matrix's words are read as consecutive characters and the buffer is
// kept where it already has room for a terminator. rows, cols and count must agree afterwards,
// since stocv derives its row count from cols and count.
int cvtos(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) {
        if (int rc = value_scalar_to_matrix(v)) return rc;
    } else {
        if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
        if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    }
    if (value_is_complex(v)) {
        // Halving count leaves the second half of the words out of the text.
        v->count /= 2;
        v->type &= ~tw::COMPLEX;
    }
    if (value_is_dataframe(v)) value_drop_metadata(ws, v);
    const uint64_t n = v->count;
    auto* bytes = static_cast<char*>(v->data);
    uint64_t length = 0;
    if (n && bytes) {
        const char* last = bytes + 8 * (n - 1);
        if (last[7]) {
            // Eight characters in the last element: the terminator needs a word of its own.
            char* grown = value_owns_data(v) ? static_cast<char*>(realloc(bytes, 8 * (n + 1)))
                                             : static_cast<char*>(malloc(8 * (n + 1)));
            if (!grown) return ERR_NO_MEMORY;
            if (!value_owns_data(v)) memcpy(grown, bytes, 8 * n);
            memset(grown + 8 * n, 0, 8);
            v->data = grown;
            v->count = n + 1;
            v->type &= ~tw::NOT_OWNED;
            length = 8 * n;
        } else {
            // Byte 7 is zero here and serves as terminator, so the scan starts below it and strips
            // trailing zero bytes of the last element. With n = 2 and "abc" in the last element,
            // used is 3, length 11 and cols 12. Zero bytes in earlier elements stay in the text.
            int used = 7;
            while (used > 0 && !last[used - 1]) --used;
            length = 8 * (n - 1) + uint64_t(used);
        }
    }
    v->type = (v->type & ~(tw::TYPE_MASK | tw::EMPTY | tw::DATAFRAME)) | STRING;
    v->rows = 1;
    v->cols = int64_t(length) + 1;
    return 0;
}

int chrs(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) {
        // Keeps the low byte of the truncated number: 321.9 becomes 321, and 321 & 0xFF is 65, the
        // character 'A'. Negative numbers wrap the same way, so -1 gives byte 255.
        const char c = char(uint64_t(truncate_to_int64(v->inl.d)) & 0xFF);
        return to_string(ws, v, &c, 1);
    }
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(v) != MAT) return ERR_TYPE_OR_ARGS;
    // A matrix without data counts as zero elements and yields the empty text.
    const int64_t n = v->data ? v->rows * v->cols : 0;
    std::string text(size_t(n), '\0');
    const auto* d = static_cast<const double*>(v->data);
    for (int64_t i = 0; i < n; ++i)
        text[size_t(i)] = char(uint64_t(truncate_to_int64(d[i])) & 0xFF);
    if (int rc = to_string(ws, v, text.data(), text.size())) return rc;
    // Assigns the whole type word, so no flag bits remain beside the type code.
    v->type = STRING;
    return 0;
}

// The reverse of chrs: one number from 0 to 255 per byte. A single character gives a SCALAR and
// longer text an n x 1 matrix, while empty text is an error because there is no character to
// return.
int vals(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) != STRING) return ERR_TYPE_OR_ARGS;
    Text t;
    strs::text_at(v, 0, &t);
    if (t.n == 0) return ERR_NULL_STRING;
    if (t.n == 1) {
        // The byte is read before value_release because t points into the operand's text. The
        // unsigned cast keeps bytes above 127 positive.
        const double c = double(static_cast<unsigned char>(t.p[0]));
        value_release(ws, v);
        v->type = tw::SCALAR_WORD;
        v->data = nullptr;
        v->inl.d = c;
        return 0;
    }
    // Bounds the allocation size: at 2^53 characters, 8 * t.n is 2^56 and cannot overflow 64 bits.
    if (t.n > (uint64_t{1} << 53)) return ERR_TOO_LARGE;
    auto* d = static_cast<double*>(malloc(8 * t.n));
    if (!d) return ERR_NO_MEMORY;
    for (uint64_t i = 0; i < t.n; ++i) d[i] = double(static_cast<unsigned char>(t.p[i]));
    // Saved before the slot is released and rebuilt, then merged back into the new type word.
    const uint32_t kept = v->type & tw::KEEP_BIT7;
    value_release(ws, v);
    value_set_matrix(v, d, int64_t(t.n), 1);
    v->type |= kept;
    return 0;
}

// A dataframe of string and category columns becomes the texts of its cells.
int dataframe_labels(WorkspaceInfo* ws, ValueDescriptor* v) {
    // All columns are checked before anything is converted, so an unsuitable column leaves the
    // dataframe as it was.
    for (int64_t c = 0; c < v->cols; ++c) {
        const columnMetadata* meta = strs::dataframe_column(ws, v, c);
        if (!meta || (meta->type != COLUMN_STRING && meta->type != COLUMN_CATEGORY))
            return ERR_DATAFRAME_COLUMN_TYPE;
    }
    return value_to_text_array(ws, v, 1);
}

// Packs the first eight bytes of each text into one 8-byte element; the rest is cut off, so
// "abcdefghij" keeps "abcdefgh". A dataframe is first turned into texts and then handled by the
// switch like other operands.
int satocv(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (value_is_dataframe(v))
        if (int rc = dataframe_labels(ws, v)) return rc;
    switch (type_code(v)) {
    case STRING: {
        Text t;
        strs::text_at(v, 0, &t);
        // Starting from zero pads texts shorter than eight bytes, which lets cvtosa find their end
        // again.
        uint64_t word = 0;
        memcpy(&word, t.p, t.n < 8 ? t.n : 8);
        value_release(ws, v);
        v->type = tw::SCALAR_WORD;
        v->data = nullptr;
        v->inl.u = word;
        return 0;
    }
    case STRARRAY: {
        const int64_t n = v->rows * v->cols;
        // calloc supplies the zero padding for short texts. Asking for at least one element keeps
        // a null result for an empty array from being mistaken for lack of memory.
        auto* d = static_cast<uint64_t*>(calloc(size_t(n ? n : 1), 8));
        if (!d) return ERR_NO_MEMORY;
        for (int64_t k = 0; k < n; ++k) {
            Text t;
            strs::text_at(v, k, &t);
            memcpy(&d[k], t.p, t.n < 8 ? t.n : 8);
        }
        // The shape is saved and the new elements are filled before value_release, as both come
        // from the old array.
        const int64_t rows = v->rows, cols = v->cols;
        value_release(ws, v);
        value_set_matrix(v, reinterpret_cast<double*>(d), rows, cols);
        return 0;
    }
    case MAT:
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

int cvtosa(WorkspaceInfo* ws, ValueDescriptor* v) {
    switch (type_code(v)) {
    case SCALAR: {
        // The word is copied out because to_string overwrites the slot. The limit of 8 matters: an
        // element with eight characters has no zero byte to stop at.
        const uint64_t word = v->inl.u;
        const char* p = reinterpret_cast<const char*>(&word);
        return to_string(ws, v, p, strs::bounded_length(p, 8));
    }
    case MAT: {
        const int64_t n = v->data ? v->rows * v->cols : 0;
        // Copies of the texts are collected first, so store_strarray can replace the matrix they
        // were read from.
        std::vector<std::string> texts;
        for (int64_t k = 0; k < n; ++k) {
            Text t;
            strs::text_at(v, k, &t);
            texts.emplace_back(t.p, t.n);
        }
        return strs::store_strarray(ws, v, v->rows, v->cols, texts);
    }
    case STRING:
    case STRARRAY:
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

int convertsatostr(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return ERR_TYPE_MISMATCH;
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(v) == STRING) return 0;
    if (type_code(v) != STRARRAY) return ERR_TYPE_MISMATCH;
    // An array with no cells passes this test as well as one with a single cell; if text_at then
    // finds nothing, a default Text is stored.
    if (v->rows * v->cols >= 2) return ERR_NOT_SCALAR;
    Text t;
    if (!strs::text_at(v, 0, &t)) t = Text{};
    const std::string text(t.p, t.n);
    return to_string(ws, v, text.data(), text.size());
}

// The workspace parameter is unused but keeps the signature that one_operand requires of its
// Convert argument.
int convertstrtosa(WorkspaceInfo*, ValueDescriptor* v) {
    if (type_code(v) == SCALAR) return ERR_TYPE_MISMATCH;
    if (v->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    if (type_code(v) == STRARRAY) return 0;
    if (type_code(v) != STRING) return ERR_TYPE_MISMATCH;
    return value_string_to_strarray(v);
}

// Shared frame of the one-argument intrinsics: Convert rewrites stack[top] in place and returns 0
// or an error number. On success top is returned unchanged, because one operand is replaced by one
// result.
template <int (*Convert)(WorkspaceInfo*, ValueDescriptor*)>
int one_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top) {
    // A slot at or below the frame's own top does not belong to this call, so the operand is
    // absent.
    if (top <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int rc;
    try {
        rc = Convert(ws, &stack[top]);
    } catch (const std::exception&) {
        // The conversions build std::string and std::vector objects, which can throw; exceptions
        // derived from std::exception are turned into an error number here instead of passing
        // through the caller.
        rc = ERR_NO_MEMORY;
    }
    return rc ? raise_error(ws, stack, hash, top, rc) : top;
}

} // namespace

uint64_t bounded_strlen(const char* p, uint64_t max) {
    return strs::bounded_length(p, max);
}

// Length of the part of text before the first c, or the whole length if c does not occur: "ab,c"
// with ',' gives 2. text must be non-null and zero-terminated.
uint32_t span_to_char(const char* text, char c) {
    uint32_t n = 0;
    while (text[n] && text[n] != c) ++n;
    return n;
}

// This and the entries below bind one conversion each to one_operand, so argument checks and error
// reporting stay the same for all of them.
int intrinsic_stocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top) {
    return one_operand<stocv>(ws, ctx, stack, hash, top);
}
int intrinsic_cvtos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top) {
    return one_operand<cvtos>(ws, ctx, stack, hash, top);
}
int intrinsic_chrs(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    return one_operand<chrs>(ws, ctx, stack, hash, top);
}
int intrinsic_vals(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top) {
    return one_operand<vals>(ws, ctx, stack, hash, top);
}
int intrinsic_satocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return one_operand<satocv>(ws, ctx, stack, hash, top);
}
int intrinsic_cvtosa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top) {
    return one_operand<cvtosa>(ws, ctx, stack, hash, top);
}
int intrinsic_convertsatostr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    return one_operand<convertsatostr>(ws, ctx, stack, hash, top);
}
int intrinsic_convertstrtosa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top) {
    return one_operand<convertstrtosa>(ws, ctx, stack, hash, top);
}
