// typecv(names): the type code of the global that bears each name (names
// from a string, a string array, a character scalar or a character column),
// or the missing value where no global has that name.
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "error_numbers.h"
#include "errors.h"
#include "globals.h"
#include "sets/set_intrinsics.h"
#include "text_util.h"

namespace {

constexpr uint64_t kMissingBits = 0x7FFFFFFF00000000ull;
constexpr uint32_t kTypeCodeBits = 0x7F;

// The code for a name of up to length bytes (cut to 32).
double type_of_name(WorkspaceInfo* ws, const char* name, size_t length) {
    // The extra zero byte keeps a name cut to the full length terminated.
    char buf[GLOBAL_NAME_LENGTH + 1] = {};
    std::memcpy(buf, name, length < size_t(GLOBAL_NAME_LENGTH) ? length : GLOBAL_NAME_LENGTH);
    str_toupper(buf);
    const GlobalSymbolRecord* rec =
        buf[0] ? global_symbol_record(ws, global_symbol_lookup(ws, buf, 0)) : nullptr;
    if (!rec) {
        double x;
        // The value is copied as bits, which keeps its exact NaN pattern; a numeric conversion
        // would not.
        std::memcpy(&x, &kMissingBits, sizeof x);
        return x;
    }
    // Flag bits are masked off first; three types answer with fixed codes and the others with
    // their own.
    switch (rec->value.type & kTypeCodeBits) {
    case ARRAY:
        return 21;
    case GSTRUCT:
        return 17;
    case SCALAR:
        return 6;
    default:
        return double(rec->value.type & kTypeCodeBits);
    }
}

// A character cell's name: its 8 bytes up to the first zero.
double type_of_cell(WorkspaceInfo* ws, double cell) {
    char bytes[8];
    std::memcpy(bytes, &cell, 8);
    // A name of 8 characters fills the cell and has no terminator, so the length search stops at
    // 8.
    return type_of_name(ws, bytes, strnlen(bytes, 8));
}

} // namespace

int intrinsic_typecv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    switch (type_code(x)) {
    case SCALAR:
        x->inl.d = type_of_cell(ws, x->inl.d);
        return top;
    case STRING: {
        const char* text = value_string_ptr(x);
        // The lookup comes before the release because the text belongs to x.
        const double code = text ? type_of_name(ws, text, size_t(value_string_length(x))) : 0;
        value_release(ws, x);
        value_set_scalar(x, code);
        return top;
    }
    case MAT:
    case STRARRAY:
        if (x->cols != 1) return raise_error(ws, stack, holder, top, ERR_NOT_COLUMN);
        break;
    default:
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    // The EMPTY flag overrides the stored row count.
    const int64_t rows = (x->type & tw::EMPTY) ? 0 : x->rows;
    if (type_code(x) == MAT) {
        if (value_is_dataframe(x)) {
            value_drop_metadata(ws, x);
            x->inl = ValueInline{};
        }
        // An empty column is returned as it is, though its metadata is already gone.
        if (rows == 0) return top;
        auto* names = static_cast<double*>(x->data);
        double* out = names;
        // An owned column is overwritten in place, which works because row i reads only cell i
        // before writing it. A borrowed one is replaced by a copy, so its owner never sees the
        // codes.
        if (!value_owns_data(x)) {
            out = static_cast<double*>(std::malloc(x->count * sizeof(double)));
            if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            std::memcpy(out, names, x->count * sizeof(double));
        }
        for (int64_t i = 0; i < rows; ++i) out[i] = type_of_cell(ws, names[i]);
        if (out != names) {
            x->data = out;
            x->type &= ~tw::NOT_OWNED;
        }
        return top;
    }
    // At least one element is requested, since malloc may return null for zero bytes and that
    // would read as a lack of memory.
    auto* out = static_cast<double*>(std::malloc(size_t(rows > 0 ? rows : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < rows; ++i)
        out[i] = type_of_name(ws, value_string_ptr_at(x, i), size_t(value_string_length_at(x, i)));
    // x is released only after the loop has read its strings, and a failed allocation above leaves
    // it untouched.
    value_release(ws, x);
    value_set_matrix(x, out, rows, 1);
    return top;
}
