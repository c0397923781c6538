// rev (the rows of a matrix or string array, or the bytes of a string, in
// reverse order), putvals (values written at listed positions of a matrix or
// N-dimensional array) and indexcat (the positions of a column's elements
// that equal a value or fall in a range).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "df_convert.h"
#include "construction.h"
#include "df_metadata.h"
#include "errors.h"

namespace {

inline bool is_missing(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return ((bits >> 48) & 0x7FFF) > 0x7FF0;
}

int promote(ValueDescriptor* v) {
    return type_code(v) == SCALAR && value_scalar_to_matrix(v) ? ERR_NO_MEMORY : 0;
}

// A complex operand keeps only its real parts.
void drop_imaginary(ValueDescriptor* v) {
    if (!value_is_complex(v)) return;
    v->count /= 2;
    v->type &= ~tw::COMPLEX;
}

} // namespace

int intrinsic_rev(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* frame_base, int top) {
    if (top <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top];
    const uint32_t code = type_code(x);
    if (code == SCALAR || (x->rows == 1 && code != STRING)) return top;
    if (code != MAT && code != STRING && code != STRARRAY)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    auto* out = static_cast<char*>(std::calloc(x->count ? x->count : 1, 8));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    const int64_t rows = x->rows, cols = x->cols;
    if (code == MAT) {
        const auto* src = static_cast<const double*>(x->data);
        auto* dst = reinterpret_cast<double*>(out);
        for (int part = 0; part < (value_is_complex(x) ? 2 : 1); ++part)
            for (int64_t i = 0; i < rows; ++i)
                std::memcpy(dst + (part * rows + i) * cols,
                            src + (part * rows + rows - 1 - i) * cols,
                            size_t(cols) * sizeof(double));
    } else if (code == STRING) {
        const auto* src = static_cast<const char*>(x->data);
        const int64_t len = cols > 0 ? cols - 1 : 0;
        for (int64_t i = 0; i < len; ++i) out[i] = src[len - 1 - i];
    } else {
        const auto* entries = static_cast<const StringArrayEntry*>(x->data);
        const char* text =
            static_cast<const char*>(x->data) + rows * cols * sizeof(StringArrayEntry);
        auto* dst = reinterpret_cast<StringArrayEntry*>(out);
        char* dst_text = out + rows * cols * sizeof(StringArrayEntry);
        uint64_t offset = 0, k = 0;
        for (int64_t i = rows - 1; i >= 0; --i)
            for (int64_t j = 0; j < cols; ++j, ++k) {
                const StringArrayEntry& e = entries[i * cols + j];
                dst[k] = {offset, e.size};
                std::memcpy(dst_text + offset, text + e.offset, e.size);
                offset += e.size;
            }
    }
    value_free_data(ws, x, 0);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    return top;
}

int intrinsic_putvals(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                      const uint32_t* frame_base, int top) {
    if (top - 2 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 2];
    ValueDescriptor* idx = &stack[top - 1];
    ValueDescriptor* v = &stack[top];
    if (type_code(x) == SCALAR) {
        double value;
        if (type_code(v) == SCALAR)
            value = v->inl.d;
        else if (type_code(v) == MAT && v->rows == 1 && v->cols == 1)
            value = static_cast<const double*>(v->data)[0];
        else
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
        value_release(ws, idx);
        value_release(ws, v);
        value_set_scalar(x, value);
        return top - 2;
    }
    if (x->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (ValueDescriptor* o : {idx, v})
        if (promote(o)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if ((type_code(x) != MAT && type_code(x) != ARRAY) || type_code(idx) != MAT ||
        type_code(v) != MAT)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const bool is_array = type_code(x) == ARRAY;
    const uint64_t dims = is_array ? uint64_t(x->rows) : 0;
    const auto* head = static_cast<const double*>(x->data);
    // Sizes of the target, slowest first: a matrix is (rows, cols).
    std::vector<int64_t> sizes;
    if (is_array)
        for (uint64_t j = 0; j < dims; ++j) sizes.push_back(truncate_to_int64(head[j]));
    else
        sizes = {x->rows, x->cols};
    const int64_t m = idx->cols;
    if (idx->rows != v->rows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (m > int64_t(sizes.size()))
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    if (m == 1) {
        const bool vector =
            is_array ? (dims == 1 || sizes[1] == 1) : (x->rows == 1 || x->cols == 1);
        if (!vector) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    }
    const bool complex = value_is_complex(x);
    const uint64_t n = (x->count - dims) / (complex ? 2 : 1);
    if (!value_owns_data(x)) {
        auto* copy = static_cast<double*>(std::malloc((x->count ? x->count : 1) * sizeof(double)));
        if (!copy) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        std::memcpy(copy, x->data, x->count * sizeof(double));
        x->data = copy;
        x->type &= ~tw::NOT_OWNED;
    }
    double* re = static_cast<double*>(x->data) + dims;
    double* im = re + n;
    // The stride of index column j: the product of the sizes after it, the
    // last index column counting through the flattened trailing block.
    std::vector<int64_t> stride(size_t(m), 1);
    for (int64_t j = 0; j + 1 < m; ++j) {
        int64_t s = 1;
        for (size_t q = size_t(j) + 1; q < sizes.size(); ++q) s *= sizes[q];
        stride[size_t(j)] = s;
    }
    const auto* list = static_cast<const double*>(idx->data);
    const auto* vals = static_cast<const double*>(v->data);
    const bool v_complex = value_is_complex(v);
    const int64_t count = idx->rows;
    for (int64_t i = 0; i < count; ++i) {
        int64_t p = 0;
        bool bad = false;
        for (int64_t j = 0; j < m; ++j) {
            const int64_t k = truncate_to_int64(list[i * m + j]);
            int64_t step;
            if (k == INT64_MIN || __builtin_mul_overflow(k - 1, stride[size_t(j)], &step) ||
                __builtin_add_overflow(p, step, &p))
                bad = true;
        }
        if (bad || p < 0 || uint64_t(p) >= n)
            return raise_error(ws, stack, holder, top, ERR_ILLEGAL_INDEX);
        re[p] = vals[i];
        // A real v writes zero imaginary parts.
        if (complex) im[p] = v_complex ? vals[count + i] : 0.0;
    }
    value_release(ws, idx);
    value_release(ws, v);
    return top - 2;
}

int intrinsic_indexcat(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                       const uint32_t* frame_base, int top) {
    if (top - 1 <= static_cast<int>(*frame_base))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* x = &stack[top - 1];
    ValueDescriptor* v = &stack[top];
    // Labels against a dataframe's category column compare as their keys.
    check_dataframe_string_operands(ws, x, v);
    double bounds[2] = {0.0, 0.0};
    int64_t nv;
    if (type_code(v) == SCALAR) {
        bounds[0] = v->inl.d;
        nv = 1;
    } else {
        if (type_code(v) != MAT) return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
        if (v->cols != 1 || v->rows > 2)
            return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
        drop_imaginary(v);
        nv = v->rows;
        for (int64_t i = 0; i < nv; ++i) bounds[i] = static_cast<const double*>(v->data)[i];
    }
    if (type_code(x) == SCALAR) {
        if (value_scalar_to_matrix(x)) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    } else if (x->type & tw::TARGET) {
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    } else if (type_code(x) != MAT) {
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    }
    if (x->cols > 1) return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE);
    drop_imaginary(x);
    value_drop_metadata(ws, x);
    const auto* src = static_cast<const double*>(x->data);
    double* out = value_owns_data(x) ? static_cast<double*>(x->data)
                                     : static_cast<double*>(std::malloc(x->count * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    int64_t k = 0;
    const int64_t n = x->rows;
    for (int64_t i = 0; i < n; ++i) {
        const double e = src[i];
        bool hit;
        if (nv == 1)
            hit = is_missing(bounds[0]) ? is_missing(e) : !is_missing(e) && e == bounds[0];
        else if (nv == 2)
            hit = !is_missing(e) && bounds[0] < e && e <= bounds[1];
        else
            hit = false;
        // k <= i: position k is read (as element k) before it is written.
        if (hit) out[k++] = double(i + 1);
    }
    if (k == 0) {
        uint64_t bits = missing_with_code(13);
        std::memcpy(out, &bits, 8);
        k = 1;
    }
    value_release(ws, v);
    x->type &= ~tw::NOT_OWNED;
    x->data = out;
    x->rows = k;
    x->cols = 1;
    x->count = uint64_t(k);
    return top - 1;
}
