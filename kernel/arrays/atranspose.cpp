// atranspose(x, nd): the dimensions of x permuted, dimension m of the result
// being dimension nd[m] of x. One pass over x's elements in storage order
// per part; output positions advance by integer strides.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "arrays/array_common.h"
#include "arrays/array_ops.h"

using namespace ndarray_detail;

int compare_doubles_ascending(double a, double b) {
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

namespace {

// Side of the square tiles in which two dimensions trade places, so that
// both the reads and the writes of a tile stay in the first-level cache.
constexpr int64_t TILE = 32;

// Writes the elements of one part: in[0 .. n) in x's storage order to their
// positions in out. count[s] is the order of source dimension s and
// stride[s] its step in the output.
void permute_part(const double* in, double* out, const std::vector<int64_t>& count,
                  const std::vector<int64_t>& stride) {
    const int64_t d = static_cast<int64_t>(count.size());
    // Source dimension a runs fastest in x, b fastest in the result.
    const int64_t a = d - 1;
    int64_t b = a;
    for (int64_t s = 0; s < d; ++s)
        if (stride[s] == 1 && count[s] > 1) b = s;
    std::vector<int64_t> in_stride(d);
    int64_t after = 1;
    for (int64_t s = d - 1; s >= 0; --s) {
        in_stride[s] = after;
        after *= count[s];
    }
    // The other dimensions are walked by an odometer; for each of their
    // index tuples one line (b = a) or one tile-wise transposed plane moves.
    std::vector<int64_t> idx(d, 0);
    int64_t in_base = 0, out_base = 0;
    const int64_t na = count[a], nb = b == a ? 1 : count[b];
    const int64_t sa = stride[a], sb = b == a ? 0 : in_stride[b];
    for (;;) {
        if (b == a) {
            for (int64_t t = 0; t < na; ++t) out[out_base + t * sa] = in[in_base + t];
        } else {
            for (int64_t b0 = 0; b0 < nb; b0 += TILE)
                for (int64_t a0 = 0; a0 < na; a0 += TILE) {
                    const int64_t b1 = std::min(nb, b0 + TILE), a1 = std::min(na, a0 + TILE);
                    for (int64_t j = b0; j < b1; ++j) {
                        const double* from = in + in_base + j * sb;
                        double* to = out + out_base + j;
                        for (int64_t i = a0; i < a1; ++i) to[i * sa] = from[i];
                    }
                }
        }
        int64_t s = d - 1;
        for (; s >= 0; --s) {
            if (s == a || s == b) continue;
            in_base += in_stride[s];
            out_base += stride[s];
            if (++idx[s] < count[s]) break;
            in_base -= idx[s] * in_stride[s];
            out_base -= idx[s] * stride[s];
            idx[s] = 0;
        }
        if (s < 0) return;
    }
}

} // namespace

int array_permute(const double* x, const double* nd, double** out, uint64_t words, int64_t d,
                  int complex) {
    try {
        // An insertion sort: the comparison lets NaN equal everything, which
        // no sort that relies on a strict ordering may be given.
        std::vector<double> sorted(nd, nd + d);
        for (int64_t i = 1; i < d; ++i)
            for (int64_t j = i; j > 0 && compare_doubles_ascending(sorted[j - 1], sorted[j]) > 0;
                 --j)
                std::swap(sorted[j - 1], sorted[j]);
        for (int64_t i = 0; i < d; ++i)
            if (sorted[i] != static_cast<double>(i + 1)) return ERR_INDEX_RANGE;
        std::vector<int64_t> count(d), stride(d);
        uint64_t n = 1;
        for (int64_t s = 0; s < d; ++s) {
            count[s] = static_cast<int64_t>(std::trunc(x[s]));
            n *= static_cast<uint64_t>(count[s]);
        }
        double* buf = alloc_words(words);
        if (!buf) return ERR_NO_MEMORY;
        // Result dimension m is source dimension nd[m]: its output stride is
        // the product of the result's orders after m.
        int64_t after = 1;
        for (int64_t m = d - 1; m >= 0; --m) {
            const int64_t s = static_cast<int64_t>(nd[m]) - 1;
            buf[m] = x[s];
            stride[s] = after;
            after *= count[s];
        }
        std::fill(buf + d, buf + words, 0.0);
        if (n > 0) {
            permute_part(x + d, buf + d, count, stride);
            // The imaginary parts follow the real parts of the whole block.
            const uint64_t half = (words - static_cast<uint64_t>(d)) / 2;
            if (complex) permute_part(x + d + half, buf + d + half, count, stride);
        }
        *out = buf;
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int eval_atranspose(WorkspaceInfo* ws, ValueDescriptor* args) {
    ValueDescriptor* x = &args[0];
    ValueDescriptor* nd = &args[1];
    if (type_code(x) != ARRAY || type_code(nd) != MAT) return ERR_TYPE_MISMATCH;
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    const int64_t d = x->rows;
    if (nd->cols != 1 || nd->rows != d || !nd->data) return ERR_INCOMPATIBLE_DIMENSIONS;
    if (!array_is_sound(x, 0.0)) return ERR_TYPE_OR_ARGS;
    double* buf = nullptr;
    if (int e =
            array_permute(static_cast<const double*>(x->data), static_cast<const double*>(nd->data),
                          &buf, x->count, d, value_is_complex(x)))
        return e;
    if (value_owns_data(x))
        free(x->data);
    else
        x->type &= ~(tw::NOT_OWNED | tw::FRAME_LEVEL_MASK);
    x->data = buf;
    value_release(ws, nd);
    return 0;
}
