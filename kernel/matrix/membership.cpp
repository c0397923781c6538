// ismember (1 for every element of x found in the set s) and rowcontains (1
// for every row of x holding an element of s), over numbers or strings. The
// scans are linear and stop at the first match; NaN matching is switched on
// only when the smaller operand holds a NaN.
#include <cstdlib>
#include <cstring>

#include "df_convert.h"
#include "construction.h"
#include "df_metadata.h"
#include "errors.h"
#include "opcodes.h"

namespace {

// One handler answers both operations: it takes x at top - 1 and s at top and leaves its answer in
// x's slot. Operands are first reduced to a row count, a column count, a data pointer and a kind,
// so the scans need not know the value types. Numbers then go to one of two loops over doubles,
// strings to string_in through Texts. The pointers lead into the operands themselves, so neither
// may be released before its scan has ended.
constexpr int KIND_NUMBERS = 0;
constexpr int KIND_STRING = 13;
constexpr int KIND_STRARRAY = 15;

// Every missing value, whatever its code, and every quiet NaN.
inline bool nan_test(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    // The mask wants all exponent bits and the quiet bit: infinity has 0x7FF0 in its top 16 bits
    // and fails, 0x7FF8 passes with either sign.
    return ((bits >> 48) & 0x7FF8) == 0x7FF8;
}

// The shape and data of an operand and its kind, or -1 for a value that has
// no elements to compare.
int operand_dims_data(const ValueDescriptor* v, int64_t* rows, int64_t* cols, const void** data) {
    // On -1 the outputs are left unset, so callers test the kind before they read them.
    switch (type_code(v)) {
    case SCALAR:
        *rows = *cols = 1;
        *data = &v->inl.d;
        return KIND_NUMBERS;
    case MAT:
        *rows = v->rows;
        *cols = v->cols;
        *data = v->data;
        return KIND_NUMBERS;
    // An array keeps its orders as doubles ahead of its elements, and v->rows counts the orders.
    // Orders 3, 4 give a 3 x 4 operand with data at d + 2; the single order 5 gives a 1 x 5 row at
    // d + 1. Three or more orders are refused.
    case ARRAY: {
        const auto* d = static_cast<const double*>(v->data);
        if (v->rows == 2) {
            *rows = truncate_to_int64(d[0]);
            *cols = truncate_to_int64(d[1]);
        } else if (v->rows == 1) {
            *rows = 1;
            *cols = truncate_to_int64(d[0]);
        } else {
            return -1;
        }
        *data = d + v->rows;
        return KIND_NUMBERS;
    }
    // A string counts as one element; its characters are not compared singly.
    case STRING:
        *rows = *cols = 1;
        *data = v->data;
        return KIND_STRING;
    case STRARRAY:
        *rows = v->rows;
        *cols = v->cols;
        *data = v->data;
        return KIND_STRARRAY;
    default:
        return -1;
    }
}

inline bool numbers_match(double a, double b, bool nan_matching) {
    // NaN never equals itself, so missing values need the second test. It ignores the code: any
    // two values that pass nan_test match.
    return a == b || (nan_matching && nan_test(a) && nan_test(b));
}

// The strings of a STRING (one) or a STRARRAY (n) operand: element i's text
// and its size with the NUL.
struct Texts {
    const char* base;
    int kind;
    int64_t n;
    const char* text(int64_t i) const {
        if (kind == KIND_STRING) return base;
        const auto* e = reinterpret_cast<const StringArrayEntry*>(base);
        // The entry table comes first and the offsets count from its end, so the n entries must be
        // stepped over. A wrong n would shift every text.
        return base + n * int64_t(sizeof(StringArrayEntry)) + e[i].offset;
    }
    uint64_t size(int64_t i) const {
        if (kind == KIND_STRING) return std::strlen(base) + 1;
        return reinterpret_cast<const StringArrayEntry*>(base)[i].size;
    }
};

// A single string in s carries no stored size, so strcmp alone decides there; the size filter
// serves string arrays.
bool string_in(const Texts& x, int64_t i, const Texts& s) {
    const char* t = x.text(i);
    const uint64_t size = x.size(i);
    for (int64_t j = 0; j < s.n; ++j) {
        // Sizes first: a string array's element is compared only at the same size.
        if (s.kind == KIND_STRARRAY && s.size(j) != size) continue;
        if (std::strcmp(t, s.text(j)) == 0) return true;
    }
    return false;
}

// Writes ones and never zeros, so result must arrive zeroed.
void ismember_numeric(const double* x, int64_t n, const double* s, int64_t m, bool nan_matching,
                      double* result) {
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < m; ++j)
            if (numbers_match(x[i], s[j], nan_matching)) {
                result[i] = 1.0;
                break;
            }
}

void rowcontains_numeric(const double* x, int64_t rows, int64_t cols, const double* s, int64_t m,
                         bool nan_matching, double* result) {
    // A hit ends both inner loops through found, so one matching element settles the row. Rows
    // without a hit are not written and rely on a zeroed result.
    for (int64_t r = 0; r < rows; ++r) {
        bool found = false;
        for (int64_t c = 0; c < cols && !found; ++c)
            for (int64_t j = 0; j < m && !found; ++j)
                found = numbers_match(x[r * cols + c], s[j], nan_matching);
        if (found) result[r] = 1.0;
    }
}

} // namespace

int intrinsic_ismember(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* holder, int top, int opcode) {
    const bool rowwise = opcode == ROWCONTAINS;
    // Both operands must lie above the frame's top: with frame top 4, top has to be 6 or more.
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* s = &stack[top];
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (value_is_complex(x) || value_is_complex(s))
        return raise_error(ws, stack, holder, top, ERR_NOT_FOR_COMPLEX);
    // An empty x answers 0 before the type of s is looked at. Both slots are released, as on the
    // normal way out.
    if (x->type & tw::EMPTY) {
        value_release(ws, x);
        value_release(ws, s);
        value_set_scalar(x, 0.0);
        return top - 1;
    }
    // Labels against a dataframe's category column compare as their keys.
    check_dataframe_string_operands(ws, x, s);
    int64_t xr, xc, sr, sc;
    const void *xd, *sd;
    const int kx = operand_dims_data(x, &xr, &xc, &xd);
    if (kx < 0) return raise_error(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE);
    // Count of results: a 3 x 4 x gives 12 for ismember and 3 for rowcontains.
    const int64_t n = rowwise ? xr : xr * xc;
    value_drop_metadata(ws, x);
    // Nothing can be found in an empty s, so the answer is zeros in the shape a full scan would
    // give. This comes before the kind test on s.
    if (s->type & tw::EMPTY) {
        value_release(ws, s);
        if (type_code(x) == SCALAR) {
            value_set_scalar(x, 0.0);
            return top - 1;
        }
        const int64_t out_cols = !rowwise && xc > 1 ? xc : 1;
        // One word is asked for when n is 0, because calloc of nothing may return null and would
        // pass for a lack of memory.
        auto* zeros = static_cast<double*>(std::calloc(uint64_t(n ? n : 1), sizeof(double)));
        if (!zeros) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        value_release(ws, x);
        value_set_matrix(x, zeros, xr, out_cols);
        x->inl.u = 0;
        return top - 1;
    }
    const int ks = operand_dims_data(s, &sr, &sc, &sd);
    if (ks < 0) return raise_error(ws, stack, holder, top, ERR_INPUT2_TYPE);
    // A string and a string array may be mixed, numbers and strings may not.
    if ((kx == KIND_NUMBERS) != (ks == KIND_NUMBERS))
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const int64_t nx = xr * xc, ns = sr * sc;
    bool nan_matching = false;
    if (kx == KIND_NUMBERS) {
        // A NaN match needs a NaN on both sides, so if the smaller operand has none the larger
        // need not be searched. With 3 elements in x and 1000 in s, at most 3 are tested.
        const auto* smaller = static_cast<const double*>(nx < ns ? xd : sd);
        const int64_t count = nx < ns ? nx : ns;
        for (int64_t i = 0; i < count && !nan_matching; ++i) nan_matching = nan_test(smaller[i]);
    }
    double single = 0.0;
    double* result = &single;
    // Up to one result stays in single, without an allocation. The larger block comes from calloc
    // because the numeric loops store only ones.
    if (n > 1) {
        result = static_cast<double*>(std::calloc(uint64_t(n), sizeof(double)));
        if (!result) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    if (kx == KIND_NUMBERS) {
        const auto* xv = static_cast<const double*>(xd);
        const auto* sv = static_cast<const double*>(sd);
        if (rowwise)
            rowcontains_numeric(xv, xr, xc, sv, ns, nan_matching, result);
        else
            ismember_numeric(xv, nx, sv, ns, nan_matching, result);
    } else {
        const Texts xt{static_cast<const char*>(xd), kx, nx};
        const Texts st{static_cast<const char*>(sd), ks, ns};
        // A string x is a 1 x 1 operand here, so the loop runs once.
        for (int64_t r = 0; r < (rowwise ? xr : nx); ++r) {
            bool found = false;
            if (rowwise)
                for (int64_t c = 0; c < xc && !found; ++c) found = string_in(xt, r * xc + c, st);
            else
                found = string_in(xt, r, st);
            result[r] = found ? 1.0 : 0.0;
        }
    }
    // A scalar's data pointer is the slot's own field and the others point at the slot's data, so
    // release and overwriting wait until the scans are done.
    value_release(ws, x);
    value_release(ws, s);
    // One result, or none, becomes a scalar; result still points at single here, so nothing has to
    // be freed.
    if (n < 2) {
        value_set_scalar(x, result[0]);
        return top - 1;
    }
    value_set_matrix(x, result, xr, rowwise ? 1 : xc);
    x->inl.u = 0;
    return top - 1;
}
