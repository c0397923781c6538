// sampledata: a random sample of the rows of a matrix or dataframe from the
// global stream, with replacement, or without it by rejection of repeated
// row numbers (samples up to 0.4 of the rows) or by a partial shuffle.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "codeword.h"
#include "error_numbers.h"
#include "mkl_vsl_variates.h"
#include "opcodes.h"
#include "random/random_intrinsics.h"
#include "random/vsl_state.h"

namespace {

// One generator call on the global stream, holding the lock for it alone.
template <class Call> int on_global(Call call) {
    std::lock_guard<std::mutex> hold(rnd_stream_mutex);
    mkl::VslStream* g = global_vsl_stream();
    return g ? call(g) : mkl::VSL_ERROR_MEM_FAILURE;
}

// n row numbers with replacement into index; a status.
int with_replacement(int* index, int n, int r) {
    return on_global([&](mkl::VslStream* g) {
        return mkl::viRngUniform(mkl::VSL_RNG_METHOD_UNIFORM_STD, g, n, index, 0, r);
    });
}

// n distinct row numbers: batches of 1.5 n draws, the repeats dropped; a
// status, or VSL_ERROR_MEM_FAILURE.
int by_rejection(int** out, int n, int r) {
    const int cap = int(1.5 * n);
    int* index = static_cast<int*>(malloc((size_t(cap) + 1) * sizeof(int)));
    uint32_t* taken = static_cast<uint32_t*>(calloc(size_t(r / 32) + 1, sizeof(uint32_t)));
    int st = index && taken ? 0 : mkl::VSL_ERROR_MEM_FAILURE;
    int accepted = 0;
    while (!st && accepted < n) {
        const int want = cap - accepted;
        st = on_global([&](mkl::VslStream* g) {
            return mkl::viRngUniform(mkl::VSL_RNG_METHOD_UNIFORM_STD, g, want, index + accepted, 0,
                                     r);
        });
        for (int i = accepted, end = accepted + want; !st && i < end && accepted < n; ++i) {
            const int v = index[i];
            if (taken[v / 32] & (1u << (v % 32))) continue;
            taken[v / 32] |= 1u << (v % 32);
            index[accepted++] = v;
        }
    }
    free(taken);
    if (st) {
        free(index);
        index = nullptr;
    }
    *out = index;
    return st;
}

// n distinct row numbers by a partial Fisher-Yates shuffle driven by n
// uniforms drawn into u (the sample's buffer); a status.
int by_shuffle(int** out, int n, int r, double* u) {
    *out = nullptr;
    int st = on_global([&](mkl::VslStream* g) {
        return mkl::vdRngUniform(mkl::VSL_RNG_METHOD_UNIFORM_STD_ACCURATE, g, n, u, 0.0, 1.0);
    });
    if (st) return st;
    int* perm = static_cast<int*>(malloc(size_t(r) * sizeof(int)));
    int* index = static_cast<int*>(malloc(size_t(n) * sizeof(int)));
    if (!perm || !index) {
        free(perm);
        free(index);
        return mkl::VSL_ERROR_MEM_FAILURE;
    }
    for (int i = 0; i < r; ++i) perm[i] = i;
    for (int t = 0; t < n; ++t) {
        const int m = r - t;
        int j = int(m * u[t]);
        if (j >= m) j = m - 1;
        std::swap(perm[j], perm[m - 1]);
        index[t] = perm[m - 1];
    }
    free(perm);
    *out = index;
    return 0;
}

} // namespace

int intrinsic_sampledata(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top) {
    const uint32_t code = uint32_t(Opcode::SAMPLEDATA);
    const int nargs = count_marked_args(2, 3, code, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(2, 3, code, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    ValueDescriptor* x = &stack[marker + 1];
    if (x->type & tw::EMPTY) return raise_error(ws, stack, hash, top, ERR_EMPTY_MATRIX);
    if (value_is_complex(x)) return raise_error(ws, stack, hash, top, ERR_MUST_BE_REAL);
    if (type_code(x) == SCALAR && value_scalar_to_matrix(x))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    if (type_code(x) != MAT || !x->data) {
        intrinsic_errorf(ws, "'sampleData' : input 1 must be a matrix\n");
        return raise_error(ws, stack, hash, top, ERR_INPUT1_WRONG_TYPE);
    }
    uint64_t size;
    if (value_get_seed(&stack[marker + 2], &size) || size == 0) {
        intrinsic_errorf(ws, "'sampleData' : second input 'size' must be a positive integer\n");
        return raise_error(ws, stack, hash, top, ERR_POSITIVE_INTEGER_VALUE);
    }
    bool replace = false;
    if (nargs == 3) {
        int32_t flag;
        if (value_get_int(&stack[marker + 3], &flag)) {
            intrinsic_errorf(ws, "sampleData : third input 'replace' must be 0 or 1\n");
            return raise_error(ws, stack, hash, top, ERR_INPUT3_TYPE);
        }
        replace = flag != 0;
    }
    const int64_t r64 = x->rows, c = x->cols;
    if (!replace && size > uint64_t(r64)) {
        intrinsic_errorf(ws, "'sampleData' : without replacement, sample size cannot be larger "
                             "than population size\n");
        return raise_error(ws, stack, hash, top, ERR_INPUT2_INVALID);
    }
    // Row numbers and counts are 32-bit.
    if (r64 > INT32_MAX || size > uint64_t(INT32_MAX) || c < 1 ||
        size > uint64_t(SIZE_MAX / sizeof(double)) / uint64_t(c))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    const int r = int(r64), n = int(size);
    double* sample = static_cast<double*>(malloc(size_t(n) * size_t(c) * sizeof(double)));
    if (!sample) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    int* index = nullptr;
    int st;
    if (replace) {
        index = static_cast<int*>(malloc(size_t(n) * sizeof(int)));
        st = index ? with_replacement(index, n, r) : mkl::VSL_ERROR_MEM_FAILURE;
    } else if (double(n) <= 0.4 * double(r)) {
        st = by_rejection(&index, n, r);
    } else {
        st = by_shuffle(&index, n, r, sample);
    }
    if (st) {
        free(index);
        free(sample);
        return raise_error(ws, stack, hash, top, vsl_status_to_error(st));
    }
    const double* data = static_cast<const double*>(x->data);
    for (int t = 0; t < n; ++t)
        memcpy(sample + size_t(t) * size_t(c), data + size_t(index[t]) * size_t(c),
               size_t(c) * sizeof(double));
    free(index);
    // A dataframe gives a dataframe over the same column metadata: the
    // sample takes x's flag and inline word, and x is released without its
    // metadata, which the sample now carries.
    const uint32_t flags = x->type & tw::DATAFRAME;
    const ValueInline inl = x->inl;
    x->type &= ~tw::DATAFRAME;
    for (int i = marker + 1; i <= top; ++i) value_release(ws, &stack[i]);
    ValueDescriptor* result = &stack[marker];
    value_set_matrix(result, sample, n, c);
    result->type |= flags;
    if (flags & tw::DATAFRAME) result->inl = inl;
    return marker;
}
