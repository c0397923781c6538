// reclassify(data, from, to): every element of data equal to an element of
// from becomes the element of to in the same place. data and from are both
// numbers (a matrix, scalar, array or sparse matrix) or both texts; to may be
// of either kind, so numbers can be recoded into labels and labels into
// numbers. Unmatched elements keep their value, or where the result is of
// the other kind become the number's text or a missing value.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conc_sets.h"
#include "error_numbers.h"
#include "errors.h"
#include "ndarray.h"
#include "sets/set_intrinsics.h"
#include "sparse_value.h"

namespace {

constexpr uint64_t kMissingBits = 0x7FFFFFFF00000000ull;
constexpr uint64_t kUnmatchedListBits = 0x7FFFFFFF00000063ull; // the missing value of code 99

double from_bits(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

bool quiet_nan(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return ((u >> 48) & 0x7FF8) == 0x7FF8;
}

bool numeric_value(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    return t == MAT || t == SCALAR || t == ARRAY;
}

bool text_list(const ValueDescriptor* v) {
    return type_code(v) == STRING || (type_code(v) == STRARRAY && v->cols == 1);
}

// A numeric list: a matrix (all elements), a scalar, or a two-dimensional
// array.
struct Numbers {
    const double* x = nullptr;
    int64_t n = 0;
};

Numbers numbers_of(const ValueDescriptor* v) {
    switch (type_code(v)) {
    case SCALAR:
        return {&v->inl.d, 1};
    case ARRAY:
        return {array_elements(v), int64_t(array_element_count(v))};
    default:
        return {static_cast<const double*>(v->data), (v->type & tw::EMPTY) ? 0 : v->rows * v->cols};
    }
}

int64_t text_count(const ValueDescriptor* v) {
    return type_code(v) == STRING ? 1 : v->rows * v->cols;
}

const char* text_at(const ValueDescriptor* v, int64_t i) {
    return type_code(v) == STRING ? value_string_ptr(v) : value_string_ptr_at(v, i);
}

// The rows and columns of the result: data's own, 1 x 1 for a scalar or a
// string, the first order and the remaining elements for an array.
void result_shape(const ValueDescriptor* v, int64_t n, int64_t* rows, int64_t* cols) {
    switch (type_code(v)) {
    case SCALAR:
    case STRING:
        *rows = *cols = 1;
        return;
    case ARRAY: {
        const auto* orders = static_cast<const double*>(v->data);
        *rows = v->rows > 0 && orders[0] >= 1 ? int64_t(orders[0]) : 1;
        *cols = n / *rows;
        return;
    }
    default:
        *rows = v->rows;
        *cols = v->cols;
    }
}

// The dense elements of a sparse data argument (real parts), taken over by
// the caller; its own data is released.
int expand_sparse(ValueDescriptor* v, double** out) {
    auto* A = static_cast<sparseMatrix*>(v->data);
    const uint64_t rows = A->rows, cols = A->cols;
    uint64_t n;
    if (__builtin_mul_overflow(rows, cols, &n) || n > SIZE_MAX / 16) return ERR_NO_MEMORY;
    const bool complex = sparse_is_complex(A);
    auto* buf = static_cast<double*>(std::malloc((complex ? 2 * n : n) * sizeof(double) + 8));
    if (!buf) return ERR_NO_MEMORY;
    const int s = complex
                      ? sp_dense_submat_complex(A, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0, buf)
                      : sp_dense_submat_real(A, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0, buf);
    if (s) {
        std::free(buf);
        return sparse_status_to_error(s);
    }
    value_release_data(v);
    v->rows = int64_t(rows);
    v->cols = int64_t(cols);
    *out = buf;
    return 0;
}

int fail(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top, int number,
         const char* message) {
    intrinsic_errorf(ws, "Error in 'reclassify': %s\n", message);
    return raise_error(ws, stack, holder, top, number);
}

// Numbers to numbers, in place in out (n elements).
void reclassify_numbers(const double* data, Numbers from, Numbers to, double* out, int64_t n) {
    int64_t p = -1;
    for (int64_t j = 0; j < from.n && p < 0; ++j)
        if (quiet_nan(from.x[j])) p = j;
    for (int64_t i = 0; i < n; ++i) {
        const double x = data[i];
        double y = x;
        if (p >= 0 && quiet_nan(x)) {
            y = to.x[p];
        } else {
            for (int64_t j = 0; j < from.n; ++j)
                if (from.x[j] == x) {
                    y = to.x[j];
                    break;
                }
        }
        out[i] = y;
    }
}

// Texts to numbers: to[j] for the text from[j] (the last of equal texts), or
// the missing value (code 0 against a single string, 99 against a list).
void reclassify_strings_to_numbers(const ValueDescriptor* data, const ValueDescriptor* from,
                                   Numbers to, double* out, tbbGenericStrDoubleHash table) {
    const int64_t n = text_count(data);
    if (type_code(from) == STRING) {
        const char* key = value_string_ptr(from);
        for (int64_t i = 0; i < n; ++i) {
            const char* t = text_at(data, i);
            out[i] = t && key && std::strcmp(t, key) == 0 ? to.x[0] : from_bits(kMissingBits);
        }
        return;
    }
    for (int64_t i = 0; i < n; ++i)
        out[i] = tbbGenericStrDoubleHashValueDefault(table, text_at(data, i),
                                                     from_bits(kUnmatchedListBits));
}

// The table from[j] -> values[j] of a text list; null when out of memory.
tbbGenericStrDoubleHash text_table(const ValueDescriptor* from, const double* values) {
    tbbGenericStrDoubleHash table = tbbGenericStrDoubleHashCreate();
    if (!table) return nullptr;
    for (int64_t j = 0; j < text_count(from); ++j)
        if (const char* t = text_at(from, j))
            if (tbbGenericStrDoubleHashInsert(table, t, values[j]) < 0) {
                tbbGenericStrDoubleHashFree(table);
                return nullptr;
            }
    return table;
}

// The slot becomes a STRARRAY of rows x cols over the texts: 0 or 30.
int set_texts(WorkspaceInfo* ws, ValueDescriptor* v, int64_t rows, int64_t cols,
              const std::vector<const char*>& texts) {
    ValueDescriptor out{};
    if (int rc = value_set_string_array(&out, rows, cols, texts.data())) return rc;
    value_release_typed(ws, v);
    *v = out;
    return 0;
}

} // namespace

void value_release_data(ValueDescriptor* v) {
    if (value_owns_data(v)) sparse_value_free(v);
    v->type |= tw::NOT_OWNED;
}

int intrinsic_reclassify(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* holder, int top) {
    if (top - 2 <= ctx->frame->top || target_among_arguments(stack, top, 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* data = &stack[top - 2];
    ValueDescriptor* from = &stack[top - 1];
    ValueDescriptor* to = &stack[top];
    const bool sparse = type_code(data) == SPARSEMAT;
    const bool numbers = numeric_value(data) || sparse;
    if (!numbers && type_code(data) != STRING && type_code(data) != STRARRAY)
        return fail(ws, stack, holder, top, ERR_INPUT1_WRONG_TYPE,
                    "first input must be of type matrix, string array, sparse matrix or array");
    // The dense elements of a sparse data argument; freed on every later error.
    double* dense = nullptr;
    if (sparse && !(data->type & tw::EMPTY))
        if (int err = expand_sparse(data, &dense)) return raise_error(ws, stack, holder, top, err);
    auto refuse = [&](int number, const char* message) {
        std::free(dense);
        return fail(ws, stack, holder, top, number, message);
    };
    const char* not_column = "second input must be numeric or string column vector";
    if (type_code(from) == ARRAY && from->rows != 2) return refuse(ERR_INPUT2_TYPE, not_column);
    const bool from_numbers = numeric_value(from);
    if (numbers && !from_numbers)
        return refuse(ERR_INPUT2_TYPE, "second input must be of same type as the first input");
    if (!from_numbers && !text_list(from)) return refuse(ERR_INPUT2_TYPE, not_column);
    const bool to_numbers = numeric_value(to) && !(type_code(to) == ARRAY && to->rows != 2);
    if (!to_numbers && !text_list(to))
        return refuse(ERR_INPUT3_TYPE, "third input must be numeric or string column vector");
    const int64_t m = from_numbers ? numbers_of(from).n : text_count(from);
    if (m != (to_numbers ? numbers_of(to).n : text_count(to)))
        return refuse(ERR_INPUT3_TYPE,
                      "second and third inputs must have the same number of elements");
    if ((data->type & tw::EMPTY) || (!numbers && from_numbers)) {
        value_release(ws, from);
        value_release(ws, to);
        return top - 2;
    }

    int64_t n = 0, rows = 0, cols = 0;
    if (numbers) {
        const Numbers d = sparse ? Numbers{dense, data->rows * data->cols} : numbers_of(data);
        n = d.n;
        result_shape(data, n, &rows, &cols);
        if (to_numbers) {
            // Owned matrix data are rewritten in place; anything else gets a buffer.
            const bool in_place = type_code(data) == MAT && value_owns_data(data);
            double* out = dense;
            if (!out && in_place) out = static_cast<double*>(data->data);
            if (!out)
                out = static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
            if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
            reclassify_numbers(d.x, numbers_of(from), numbers_of(to), out, n);
            value_release(ws, from);
            value_release(ws, to);
            const uint32_t keep = data->type & tw::DATAFRAME;
            const ValueInline inl = data->inl;
            if (in_place) data->type |= tw::NOT_OWNED;
            value_free_data(ws, data, 0);
            value_set_matrix(data, out, rows, cols);
            if (keep) {
                data->type |= keep;
                data->inl = inl;
            }
            return top - 2;
        }
        // Numbers to texts: the text of the first equal from element, or
        // the number written with six significant digits.
        const Numbers f = numbers_of(from);
        std::vector<std::string> written;
        std::vector<const char*> texts(size_t(n > 0 ? n : 1));
        std::vector<int64_t> pending;
        for (int64_t i = 0; i < n; ++i) {
            const char* t = nullptr;
            for (int64_t j = 0; j < f.n && !t; ++j)
                if (f.x[j] == d.x[i]) t = text_at(to, j);
            if (!t) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.6g", d.x[i]);
                written.emplace_back(buf);
                pending.push_back(i);
            }
            texts[size_t(i)] = t;
        }
        for (size_t k = 0; k < pending.size(); ++k) texts[size_t(pending[k])] = written[k].c_str();
        std::free(dense);
        if (int rc = set_texts(ws, data, rows, cols, texts))
            return raise_error(ws, stack, holder, top, rc);
        value_release(ws, from);
        value_release(ws, to);
        return top - 2;
    }

    n = text_count(data);
    result_shape(data, n, &rows, &cols);
    if (to_numbers) {
        auto* out = static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
        tbbGenericStrDoubleHash table = nullptr;
        if (out && type_code(from) != STRING) {
            table = text_table(from, numbers_of(to).x);
            if (!table) {
                std::free(out);
                out = nullptr;
            }
        }
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        reclassify_strings_to_numbers(data, from, numbers_of(to), out, table);
        tbbGenericStrDoubleHashFree(table);
        value_release(ws, from);
        value_release(ws, to);
        value_release_typed(ws, data);
        value_set_matrix(data, out, rows, cols);
        return top - 2;
    }
    // Texts to texts.
    std::vector<const char*> texts(static_cast<size_t>(n));
    if (type_code(from) == STRING || type_code(to) == STRING) {
        const char* key = text_at(from, 0);
        const char* repl = text_at(to, 0);
        for (int64_t i = 0; i < n; ++i) {
            const char* t = text_at(data, i);
            texts[size_t(i)] = t && key && std::strcmp(t, key) == 0 ? repl : t;
        }
    } else {
        std::vector<double> positions(static_cast<size_t>(m));
        for (int64_t j = 0; j < m; ++j) positions[size_t(j)] = double(j + 1);
        std::vector<double> found(static_cast<size_t>(n));
        tbbGenericStrDoubleHash table = text_table(from, positions.data());
        if (!table) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        reclassify_strings_to_numbers(data, from, Numbers{positions.data(), m}, found.data(),
                                      table);
        tbbGenericStrDoubleHashFree(table);
        for (int64_t i = 0; i < n; ++i) {
            const double p = found[size_t(i)];
            texts[size_t(i)] = quiet_nan(p) ? text_at(data, i) : text_at(to, int64_t(p) - 1);
        }
    }
    for (const char*& t : texts)
        if (!t) t = "";
    if (int rc = set_texts(ws, data, rows, cols, texts))
        return raise_error(ws, stack, holder, top, rc);
    value_release(ws, from);
    value_release(ws, to);
    return top - 2;
}
