// Indexed assignment of a matrix or an array into an N-dimensional array, in
// place: a[i,j,k] = v with one subscript per dimension (or one fewer when the
// last dimension has size 1). The source's dimensions line up with the
// target's last ones; every leading subscript selects one position. All
// checks come before the first write; a complex source turns a real target
// complex; the array's dimensions never change.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "errors.h"
#include "executer.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// The dimension sizes of an array value (its first rows words).
std::vector<int64_t> array_dims(const ValueDescriptor* v) {
    const double* d = dbl(v);
    std::vector<int64_t> dims(static_cast<size_t>(v->rows));
    for (size_t k = 0; k < dims.size(); ++k) {
        const int64_t n = index_truncate(d[k]);
        dims[k] = n > 0 ? n : 0;
    }
    return dims;
}

// The source as dimension sizes: a matrix of several rows is (rows, columns),
// a row is (columns), an array its own sizes.
std::vector<int64_t> source_dims(const ValueDescriptor* s) {
    if (type_code(s) == ARRAY) return array_dims(s);
    if (s->rows > 1) return {s->rows, s->cols};
    return {s->cols};
}

// A real target turns complex: its elements keep their places, the new
// imaginary parts are 0. A block that a running procedure's argument
// borrows stays that argument's: the variable goes on in a copy.
int promote_to_complex(WorkspaceInfo* ws, ValueDescriptor* stack, int top, ValueDescriptor* a) {
    const uint64_t t = uint64_t(a->rows);
    const uint64_t n = a->count - t;
    const uint64_t words = t + 2 * n;
    const bool lent = hand_block_to_borrower(ws, nullptr, stack, top, a);
    double* d = static_cast<double*>(lent ? malloc(words * sizeof(double))
                                          : realloc(a->data, words * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    if (lent) copy_doubles(d, a->data, t + n);
    memset(d + t + n, 0, n * sizeof(double));
    a->data = d;
    a->type |= tw::COMPLEX;
    a->count = words;
    return 0;
}

} // namespace

int ixi::assign_indexed_array(WorkspaceInfo* ws, ValueDescriptor* target, ValueDescriptor* index,
                              ValueDescriptor* source, ValueDescriptor* stack,
                              tbbAddressHash* holder, int top) {
    auto fail = [&](int e) { return raise_error(ws, stack, holder, top, e); };
    const uint32_t sc = type_code(source);
    const bool scx = (sc == MAT || sc == ARRAY) && value_is_complex(source);
    if (scx && !value_is_complex(target))
        if (int e = promote_to_complex(ws, stack, top, target)) return fail(e);

    if (sc == STRING) {
        // The text's first 8 bytes are the element's bits.
        double x = 0;
        if (source->data && source->cols > 0)
            memcpy(&x, source->data, source->cols < 8 ? size_t(source->cols) : 8);
        drop_operand(ws, source);
        set_scalar_result(source, x);
    }
    if (type_code(source) == SCALAR)
        return index_assign_array_element(ws, target, words(index), source, stack, holder, top);
    if (sc != MAT && sc != ARRAY) return fail(ERR_TYPE_MISMATCH);

    int64_t* rec = words(index);
    const int64_t n = rec[ix::R_BLOCKS];
    if (n < 1) {
        internal_executer_error(ws, 204);
        return fail(0);
    }
    const int64_t T = target->rows;
    if (n > T) return fail(ERR_ILLEGAL_INDEX);
    if (n < T - 1) return fail(ERR_MATRIX_AS_VECTOR);
    std::vector<int64_t> dims, sdims;
    std::vector<const int64_t*> blocks;
    std::vector<std::vector<int64_t>> offsets;
    try {
        dims = array_dims(target);
        sdims = source_dims(source);
        const int64_t S = int64_t(sdims.size());
        if (S > T) return fail(ERR_TOO_MANY_DIMS_ARG);
        // Block k addresses dimension k; the source's dimension j lines up
        // with the target's dimension T - S + j.
        const int64_t lead = T - S;
        bool every_all = true;
        int64_t* b = index_first_block(rec);
        for (int64_t k = 0; k < n; ++k, b = index_next_block(b)) {
            if (!block_all(b) && b[ix::B_LARGEST] > dims[k]) return fail(ERR_INDEX_RANGE);
            const int64_t want = k < lead ? 1 : sdims[k - lead];
            if (block_count(b, dims[k]) != want) return fail(ERR_MATRIX_INCOMPATIBLE);
            every_all = every_all && block_all(b);
            blocks.push_back(b);
        }
        // Without a subscript for the last dimension, it and the source's
        // dimensions beyond the subscripts must have size 1.
        if (n == T - 1) {
            if (dims[T - 1] != 1) return fail(ERR_ILLEGAL_INDEX);
            for (int64_t j = n - lead; j < S; ++j)
                if (j >= 0 && sdims[j] != 1) return fail(ERR_ILLEGAL_INDEX);
        }

        const bool cx = value_is_complex(target);
        const int64_t elements = int64_t(target->count) - T;
        const int64_t total = cx ? elements / 2 : elements;
        double* dst = dbl(target) + T;
        if (every_all) {
            const double* src = dbl(source) + (sc == ARRAY ? source->rows : 0);
            copy_doubles(dst, src, uint64_t(scx ? 2 * total : total));
            if (cx && !scx) memset(dst + total, 0, size_t(total) * sizeof(double));
            return 0;
        }

        if (source->data == target->data)
            if (int e = unshare(ws, source)) return fail(e);
        // Element offsets of each subscript, (position - 1) x stride; a
        // left-out last dimension has the one offset 0.
        std::vector<int64_t> stride(size_t(T), 1);
        for (int64_t k = T - 2; k >= 0; --k) stride[k] = stride[k + 1] * dims[k + 1];
        offsets.resize(size_t(T));
        int64_t selected = 1;
        for (int64_t k = 0; k < T; ++k) {
            if (k < n) {
                block_positions(blocks[k], dims[k], &offsets[k]);
                for (int64_t& p : offsets[k]) p = (p - 1) * stride[k];
            } else {
                offsets[k].push_back(0);
            }
            selected *= int64_t(offsets[k].size());
        }
        const double* src = dbl(source) + (sc == ARRAY ? source->rows : 0);
        // An odometer over the subscripts, the last varying fastest; the
        // source's elements are taken in their own order. src null: zeros.
        auto walk = [&](double* base, const double* from) {
            std::vector<size_t> at(size_t(T), 0);
            const std::vector<int64_t>& inner = offsets[size_t(T - 1)];
            for (;;) {
                int64_t outer = 0;
                for (int64_t k = 0; k + 1 < T; ++k) outer += offsets[k][at[k]];
                for (int64_t o : inner) base[outer + o] = from ? *from++ : 0.0;
                int64_t k = T - 2;
                while (k >= 0 && ++at[k] == offsets[k].size()) at[k--] = 0;
                if (k < 0) break;
            }
        };
        walk(dst, src);
        if (cx) walk(dst + total, scx ? src + selected : nullptr);
    } catch (const std::bad_alloc&) {
        return fail(ERR_NO_MEMORY);
    }
    return 0;
}
