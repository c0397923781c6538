// rescale(x [, method]) and rescale(x, location, scale): every column of x
// centred and scaled, (x - location) / scale, with the location and scale of
// a named method (returned beside the result) or given by the caller. A zero
// scale is not guarded; NaNs are not treated apart.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "ndarray.h"
#include "opcodes.h"
#include "sort_orders.h"

namespace {

using eigen::Call;

// The matrix view of x: n rows of c doubles at data.
struct View {
    // Cells lie row by row, so cell (i, j) is data[i * c + j]. The view borrows its storage from
    // the descriptor and holds only as long as that value stays in place.
    int64_t n = 0, c = 0;
    const double* data = nullptr;
};

// A false return leaves *v unset, so the caller must stop there. For a scalar the view points into
// the descriptor itself.
bool matrix_view(const ValueDescriptor* x, View* v) {
    switch (type_code(x)) {
    case SCALAR:
        *v = {1, 1, &x->inl.d};
        return true;
    case MAT:
        *v = {x->rows, x->cols, static_cast<const double*>(x->data)};
        return true;
    case ARRAY: {
        // An array's data starts with its orders, stored as doubles, and x->rows is their number.
        // One order of 5 gives a 1 x 5 view, orders 4 and 3 give a 4 x 3 view, and three or more
        // orders are refused.
        const auto* orders = static_cast<const double*>(x->data);
        if (x->rows == 1) {
            *v = {1, truncate_to_int64(orders[0]), array_elements(x)};
            return true;
        }
        if (x->rows == 2) {
            *v = {truncate_to_int64(orders[0]), truncate_to_int64(orders[1]), array_elements(x)};
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

double at(const View& v, int64_t i, int64_t j) {
    return v.data[i * v.c + j];
}

} // namespace

void column_min_max(const double* data, int64_t rows, int64_t cols, double* minimum,
                    double* maximum) {
    // The first row seeds both results, and with no rows they are 0. A NaN compares false both
    // ways: in the first row it stays as the result, in a later row it is passed over.
    for (int64_t j = 0; j < cols; ++j) minimum[j] = maximum[j] = rows > 0 ? data[j] : 0.0;
    for (int64_t i = 1; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const double x = data[i * cols + j];
            if (x < minimum[j]) minimum[j] = x;
            if (x > maximum[j]) maximum[j] = x;
        }
}

namespace {

// The median of the n sorted doubles: the mean of those at the 1-based
// positions trunc((n + 1) / 2) and trunc((n + 2) / 2).
double sorted_median(const double* s, int64_t n) {
    // For n = 5 both positions fall on s[2]; for n = 4 they are s[1] and s[2], whose mean is
    // taken. n must be at least 1.
    return (s[(n + 1) / 2 - 1] + s[(n + 2) / 2 - 1]) / 2.0;
}

// The location and scale of the method; false when the name is unknown, 30
// in *status when memory runs out.
bool method_statistics(const char* name, const View& v, double* loc, double* scale, int* status) {
    const int64_t n = v.n, c = v.c;
    // Adds f over column j, stepping one row at a time through the row-ordered data.
    auto sum_of = [&](int64_t j, auto f) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += f(at(v, i, j));
        return s;
    };
    if (strcasecmp(name, "standardize") == 0) {
        // The scale is the sample deviation with divisor n - 1, so the mean needs a pass of its
        // own first. The column 1, 2, 3 has mean 2 and scale sqrt(2 / 2) = 1, and becomes -1, 0,
        // 1. A single row gives 0 / 0, a NaN scale.
        for (int64_t j = 0; j < c; ++j) {
            const double mean = sum_of(j, [](double x) { return x; }) / double(n);
            loc[j] = mean;
            scale[j] = std::sqrt(sum_of(j, [mean](double x) { return (x - mean) * (x - mean); }) /
                                 double(n - 1));
        }
    } else if (strcasecmp(name, "ustd") == 0) {
        // This method and the next two set the scale alone and rely on the caller passing loc
        // already zeroed. The root mean square is taken about zero with divisor n, not n - 1.
        for (int64_t j = 0; j < c; ++j)
            scale[j] = std::sqrt(sum_of(j, [](double x) { return x * x; }) / double(n));
    } else if (strcasecmp(name, "euclidean") == 0) {
        // The column 3, 4 has scale 5 and becomes 0.6, 0.8.
        for (int64_t j = 0; j < c; ++j)
            scale[j] = std::sqrt(sum_of(j, [](double x) { return x * x; }));
    } else if (strcasecmp(name, "sum") == 0) {
        // The sum is signed: 1, 3 becomes 0.25, 0.75, while a column whose values cancel has a
        // zero scale.
        for (int64_t j = 0; j < c; ++j) scale[j] = sum_of(j, [](double x) { return x; });
    } else if (strcasecmp(name, "range") == 0 || strcasecmp(name, "midrange") == 0) {
        // The minima can go straight into loc, but the maxima need a buffer because both final
        // formulas use the two together.
        auto* hi = static_cast<double*>(std::malloc(size_t(c) * sizeof(double)));
        if (!hi) {
            *status = ERR_NO_MEMORY;
            return true;
        }
        column_min_max(v.data, n, c, loc, hi);
        const bool mid = strcasecmp(name, "midrange") == 0;
        for (int64_t j = 0; j < c; ++j) {
            // The minimum is saved because loc[j] is overwritten before the scale is worked out.
            // For the column 2, 6 range gives location 2 and scale 4, so the results run from 0 to
            // 1; midrange gives 4 and 2, so they run from -1 to 1.
            const double lo = loc[j];
            loc[j] = mid ? (hi[j] + lo) * 0.5 : lo;
            scale[j] = mid ? (hi[j] - lo) * 0.5 : hi[j] - lo;
        }
        std::free(hi);
    } else if (strcasecmp(name, "maxabs") == 0) {
        for (int64_t j = 0; j < c; ++j) {
            double m = std::fabs(at(v, 0, j));
            for (int64_t i = 1; i < n; ++i)
                if (std::fabs(at(v, i, j)) > m) m = std::fabs(at(v, i, j));
            scale[j] = m;
        }
    } else if (strcasecmp(name, "mad") == 0) {
        // The columns are sorted in a transposed copy, where each is one contiguous run of n
        // doubles. Sorting x's own data would spoil the values that the caller scales afterwards.
        auto* cols = static_cast<double*>(std::malloc(size_t(n * c) * sizeof(double)));
        if (!cols) {
            *status = ERR_NO_MEMORY;
            return true;
        }
        transpose_real(v.data, n, c, cols);
        for (int64_t j = 0; j < c; ++j) {
            double* s = cols + j * n;
            sort_doubles(s, n);
            const double med = sorted_median(s, n);
            // Taking absolute deviations breaks the sorted order, hence the second sort. The
            // column 1, 2, 4, 8, 20 has median 4 and deviations 3, 2, 0, 4, 16, whose median 3
            // becomes the scale, with no further factor applied.
            for (int64_t i = 0; i < n; ++i) s[i] = std::fabs(s[i] - med);
            sort_doubles(s, n);
            loc[j] = med;
            scale[j] = sorted_median(s, n);
        }
        std::free(cols);
    } else {
        return false;
    }
    return true;
}

// The text is passed through "%s", so a percent sign in it would print as it stands.
int fail_with(const Call& c, const char* text, int number) {
    intrinsic_errorf(c.ws, "%s", text);
    return c.fail(number);
}

// The c doubles of a given location or scale: a scalar (c = 1) or a vector
// of c elements.
const double* vector_of(const ValueDescriptor* v, int64_t c) {
    if (type_code(v) == SCALAR) return c == 1 ? &v->inl.d : nullptr;
    // Row and column vectors are both accepted. The pointer returned is borrowed from the
    // descriptor, and null stands for a wrong length or a complex value.
    if ((v->rows == 1 || v->cols == 1) && v->rows * v->cols == c && !value_is_complex(v))
        return static_cast<const double*>(v->data);
    return nullptr;
}

} // namespace

int intrinsic_rescale(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    const int count = count_marked_args(1, 3, RESCALE, ctx->frame->top, stack, top);
    if (count < 0) {
        report_arg_count_error(1, 3, RESCALE, ws, stack, top);
        return c.fail(ERR_BAD_EXPRESSION);
    }
    // The marker sits at base with the arguments above it. With top = 9 and two arguments, base is
    // 7, x is at 8 and the method name at 9.
    const int base = top - count;
    ValueDescriptor* x = &stack[base + 1];
    View v;
    if (!matrix_view(x, &v))
        return fail_with(c, "'rescale' : supports only dense matrices\n", ERR_INPUT1_WRONG_TYPE);
    const int64_t n = v.n, cols = v.c;
    const char* bad_vectors =
        "'rescale' : with 3 inputs, the second and third inputs must be dense vectors\n";
    const double* loc_in = nullptr;
    const double* scale_in = nullptr;
    if (count == 3) {
        ValueDescriptor* lv = &stack[base + 2];
        ValueDescriptor* sv = &stack[base + 3];
        // The scale is checked before the location, so when both have a wrong type the error is
        // that of input 3.
        if (type_code(sv) != SCALAR && type_code(sv) != MAT)
            return fail_with(c, bad_vectors, ERR_INPUT3_TYPE);
        if (type_code(lv) != SCALAR && type_code(lv) != MAT)
            return fail_with(c, bad_vectors, ERR_INPUT2_TYPE);
        loc_in = vector_of(lv, cols);
        scale_in = vector_of(sv, cols);
        if (!loc_in || !scale_in)
            return fail_with(c,
                             "'rescale' : inputs 2 and 3 must be vectors whose length is equal to "
                             "the number of columns of the matrix to be scaled\n",
                             ERR_INCOMPATIBLE);
    }
    // At least one double is allocated even for no columns, so a null pointer means that memory
    // ran out and the empty case below has room for its missing value.
    const size_t cbytes = size_t(cols > 0 ? cols : 1) * sizeof(double);
    // The zeros matter: methods that set no location leave loc as it is, and the scaling loop then
    // subtracts 0.
    auto* loc = static_cast<double*>(std::calloc(1, cbytes));
    auto* scale = static_cast<double*>(std::calloc(1, cbytes));
    auto* result = static_cast<double*>(std::malloc(size_t(n * cols > 0 ? n * cols : 1) * 8));
    auto release = [&] {
        std::free(loc);
        std::free(scale);
        std::free(result);
    };
    if (!loc || !scale || !result) {
        release();
        return c.fail(ERR_NO_MEMORY);
    }
    if (count == 3) {
        std::memcpy(loc, loc_in, size_t(cols) * sizeof(double));
        std::memcpy(scale, scale_in, size_t(cols) * sizeof(double));
    } else {
        const char* name = "standardize";
        if (count == 2) {
            char* text = nullptr;
            if (value_get_string_ptr(&stack[base + 2], &text) != 0 || !text) {
                release();
                return fail_with(c,
                                 "'rescale' : when passing two inputs to 'rescale', the second "
                                 "input must be a string or 1x1 string array\n",
                                 ERR_INPUT2_INVALID);
            }
            name = text;
        }
        int status = 0;
        // An unknown name is reported first; a true return still needs the status check below,
        // since running out of memory also returns true.
        if (!method_statistics(name, v, loc, scale, &status)) {
            intrinsic_errorf(ws, "'rescale' : scaling method '%s' not supported\n", name);
            release();
            return c.fail(ERR_INPUT2_INVALID);
        }
        if (status) {
            release();
            return c.fail(status);
        }
    }
    // The view still reads x's storage here, so this must finish before that storage is freed.
    // Under a zero scale a value equal to the location gives NaN and any other finite value an
    // infinity.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < cols; ++j) result[i * cols + j] = (at(v, i, j) - loc[j]) / scale[j];
    // The marker's slot takes the result with x's words, so that a
    // dataframe keeps its column metadata.
    ValueDescriptor* out = &stack[base];
    value_free_data(ws, x, 0);
    const uint32_t dataframe = x->type & tw::DATAFRAME;
    // The empty matrix gives the empty matrix back, and so do its location
    // and scale: each is one missing element under the empty flag.
    const bool empty = (x->type & tw::EMPTY) != 0;
    if (empty) {
        std::memcpy(result, &MISSING_DEFAULT_BITS, sizeof(double));
        std::memcpy(loc, &MISSING_DEFAULT_BITS, sizeof(double));
        std::memcpy(scale, &MISSING_DEFAULT_BITS, sizeof(double));
    }
    const uint32_t empty_bit = empty ? tw::EMPTY : 0;
    *out = *x;
    value_set_matrix(out, result, n, cols);
    // The flags and the two words after them are written after value_set_matrix, so that x's
    // values are the ones that stand.
    out->type |= dataframe | empty_bit;
    out->inl = x->inl;
    out->extra = x->extra;
    // The result now carries the dataframe mark, and x's slot gives it up.
    x->type &= ~tw::DATAFRAME;
    // The results are left in the order scaled matrix, location, scale, at base to base + 2. The
    // name is released before its slot is reused, and loc and scale now belong to the stack, so
    // this path returns ahead of the frees below.
    if (count == 2) {
        value_release(ws, &stack[base + 2]);
        value_set_matrix(x, loc, 1, cols);
        value_set_matrix(&stack[base + 2], scale, 1, cols);
        x->type |= empty_bit;
        stack[base + 2].type |= empty_bit;
        return base + 2;
    }
    if (count == 3) {
        value_release(ws, &stack[base + 2]);
        value_release(ws, &stack[base + 3]);
    }
    // With one or three arguments the scaled matrix is the single result, and the location and
    // scale buffers are dropped.
    std::free(loc);
    std::free(scale);
    return base;
}
