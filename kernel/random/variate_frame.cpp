// The variate intrinsics' common frame: marker, shape checks, the stream of
// the call (global, seeded or loaded from a state vector), draws of any
// length in 32-bit chunks of one stream, and the two results.
#include "random/variate_frame.h"

#include <cstdlib>
#include <mutex>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "error_numbers.h"
#include "huge_pages.h"
#include "mkl.h"
#include "random/vsl_state.h"

namespace {

constexpr uint64_t kChunk = 2147483647; // the generator functions' 32-bit count

// n numbers in chunks of the same stream, so a long draw gives the numbers
// of one long call.
int draw_all(mkl::VslStream* stream, uint64_t n, double* out, VariateDraw draw,
             const void* params) {
    for (uint64_t done = 0; done < n;) {
        const uint64_t k = n - done < kChunk ? n - done : kChunk;
        if (int st = draw(stream, int(k), out + done, params)) return st;
        done += k;
    }
    return 0;
}

// Writes one zero into every 4 KiB page of a fresh block of n doubles, the
// pages split over the worker threads; blocks below 8 MiB are left alone.
void touch_pages_in_parallel(double* data, uint64_t n) {
    constexpr uint64_t kPerPage = 4096 / sizeof(double);
    const int threads = mkl::mkl_get_max_threads();
    if (n < (uint64_t(1) << 20) || threads <= 1) return;
    const uint64_t pages = (n + kPerPage - 1) / kPerPage;
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<uint64_t>(0, pages, 256),
                          [&](const tbb::blocked_range<uint64_t>& part) {
                              for (uint64_t p = part.begin(); p != part.end(); ++p)
                                  data[p * kPerPage] = 0.0;
                          });
    });
}

// The stream of a state argument: 0 and *out, or an engine error.
int state_stream(const ValueDescriptor* v, mkl::VSLStreamStatePtr* out) {
    *out = nullptr;
    double seed;
    if (type_code(v) == SCALAR) {
        seed = v->inl.d;
    } else if (type_code(v) == MAT && v->cols == 1 && v->rows == 1 && v->data) {
        seed = static_cast<const double*>(v->data)[0];
    } else if (type_code(v) == MAT && v->cols == 1) {
        return load_state_vector(v, out);
    } else {
        return ERR_RNG_STATE_INVALID;
    }
    const int st = mkl::vslNewStream(out, mkl::VSL_BRNG_SFMT19937, variate_seed(seed));
    return st ? vsl_status_to_error(st) : 0;
}

} // namespace

bool find_variate_marker(ExecContext* ctx, ValueDescriptor* stack, int top, int k, uint32_t opcode,
                         VariateCall* call) {
    const int floor = ctx->frame->top;
    for (int extra = 0; extra <= 1; ++extra) {
        const int slot = top - k - extra;
        if (slot <= floor) break;
        if (take_arg_marker(&stack[slot]) == opcode) {
            *call = {slot, k, extra == 1};
            return true;
        }
    }
    return false;
}

bool count_variate_args(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, int top, int k,
                        uint32_t opcode, VariateCall* call) {
    const int n = count_marked_args(k, k + 1, opcode, ctx->frame->top, stack, top);
    if (n < 0) {
        report_arg_count_error(k, k + 1, opcode, ws, stack, top);
        return false;
    }
    *call = {top - n, k, n == k + 1};
    return true;
}

int run_variate_frame(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                      const VariateCall& call, VariateDraw draw, const void* params) {
    ValueDescriptor* rows_slot = &stack[call.marker + 1];
    ValueDescriptor* cols_slot = &stack[call.marker + 2];
    if ((rows_slot->type | cols_slot->type) & tw::TARGET)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    uint64_t rows, cols;
    if (value_get_seed(rows_slot, &rows))
        return raise_error(ws, stack, hash, top, ERR_ROWS_NOT_POSITIVE);
    if (value_get_seed(cols_slot, &cols))
        return raise_error(ws, stack, hash, top, ERR_COLS_NOT_POSITIVE);
    return run_variate_shape(ws, stack, hash, top, call, rows, cols, draw, params);
}

int run_variate_shape(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                      const VariateCall& call, uint64_t rows, uint64_t cols, VariateDraw draw,
                      const void* params) {
    uint64_t n;
    if (__builtin_mul_overflow(rows, cols, &n) || n > SIZE_MAX / sizeof(double) ||
        rows > uint64_t(INT64_MAX) || cols > uint64_t(INT64_MAX))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    double* data = n ? static_cast<double*>(malloc(size_t(n) * sizeof(double))) : nullptr;
    if (n && !data) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // A large result is filled in one pass by the generator, which would
    // otherwise wait on a page fault every 4 KiB (on one thread those faults
    // cost about as much as the exponential's draw itself): its whole 2 MiB
    // pages are advised onto huge pages where no fault can wait for a
    // compaction of memory (advise_huge_pages counts the free 2 MiB blocks
    // where the kernel would compact; on a fragmented machine that wait cost
    // two to three times the draw), and the pages are faulted in on the
    // worker threads first.
    advise_huge_pages(data, size_t(n) * sizeof(double));
    touch_pages_in_parallel(data, n);

    ValueDescriptor state{};
    if (!call.has_state) {
        int st;
        {
            std::lock_guard<std::mutex> hold(rnd_stream_mutex);
            mkl::VslStream* g = global_vsl_stream();
            st = g ? draw_all(g, n, data, draw, params) : mkl::VSL_ERROR_MEM_FAILURE;
        }
        if (st) {
            free(data);
            return raise_error(ws, stack, hash, top, vsl_status_to_error(st));
        }
    } else {
        mkl::VSLStreamStatePtr stream = nullptr;
        int err = state_stream(&stack[call.marker + call.fixed + 1], &stream);
        if (!err) {
            const int st = draw_all(stream, n, data, draw, params);
            err = st ? vsl_status_to_error(st) : save_state_vector(stream, &state, true);
        }
        const int del = stream ? mkl::vslDeleteStream(&stream) : 0;
        if (!err && del) {
            err = vsl_status_to_error(del);
            free(state.data);
        }
        if (err) {
            free(data);
            return raise_error(ws, stack, hash, top, err);
        }
    }

    for (int i = call.marker + 1; i <= top; ++i) value_release(ws, &stack[i]);
    ValueDescriptor* result = &stack[call.marker];
    if (n) {
        value_set_matrix(result, data, int64_t(rows), int64_t(cols));
    } else if (int err = value_set_empty(result)) {
        free(state.data);
        return raise_error(ws, stack, hash, call.marker, err);
    }
    if (!call.has_state) return call.marker;
    stack[call.marker + 1] = state;
    return call.marker + 1;
}
