// Reductions of an array along one dimension: sums and means, standard
// deviations, smallest and largest elements. Each line is reduced in line
// order from its first element, so results are the same bits on every run:
// no pairwise or compensated sums. Lines that lie side by side in storage
// (every dimension but the last) are reduced together, element t of every
// line before element t + 1, which keeps each line's order and reads the
// storage once, front to back. Large sums are split over the worker
// threads by whole lines, so the bits stay those of one thread.
#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "arrays/array_common.h"
#include "arrays/array_operands.h"
#include "arrays/array_ops.h"
#include "df_metadata.h"
#include "mkl.h"

using namespace ndarray_detail;

namespace {

// The reduction's operands once checked: x's orders and elements, the
// reduced dimension r (0-based) and the line geometry.
struct Reduction {
    int64_t d = 0;
    const double* orders = nullptr;
    const double* x = nullptr;
    double matrix_orders[2] = {0, 0};
    int64_t r = 0;
    uint64_t n = 0;     // elements per line
    uint64_t inner = 1; // S: the distance between two elements of a line
    uint64_t outer = 1; // line blocks before the reduced dimension
};

// The common steps: 1 when x is a SCALAR (returned unchanged), 0 when the
// reduction is to run, else the error number.
int prepare(WorkspaceInfo* ws, ValueDescriptor* args, Reduction* red) {
    ValueDescriptor* x = &args[0];
    ValueDescriptor* dim_slot = &args[1];
    if (type_code(x) == SCALAR) {
        value_release(ws, dim_slot);
        return 1;
    }
    if (x->type & tw::TARGET) return ERR_BAD_EXPRESSION;
    const uint32_t code = type_code(x);
    if (code != MAT && code != ARRAY) return ERR_TYPE_MISMATCH;
    if (value_is_complex(x)) return ERR_NOT_FOR_COMPLEX;
    if (code == MAT) {
        const uint64_t n = static_cast<uint64_t>(x->rows * x->cols);
        if (n && (!x->data || x->count < n)) return ERR_TYPE_OR_ARGS;
        red->d = 2;
        red->matrix_orders[0] = static_cast<double>(x->rows);
        red->matrix_orders[1] = static_cast<double>(x->cols);
        red->orders = red->matrix_orders;
        red->x = static_cast<const double*>(x->data);
    } else {
        if (!array_is_sound(x, 0.0)) return ERR_TYPE_OR_ARGS;
        red->d = x->rows;
        red->orders = static_cast<const double*>(x->data);
        red->x = array_elements(x);
    }
    double dim;
    if (int e = read_scalar_argument(dim_slot, false, &dim)) return e;
    const double k = std::trunc(dim);
    if (k > static_cast<double>(red->d)) return ERR_OUT_OF_RANGE;
    if (red->d >= 2 && !(k >= 1.0)) return ERR_OUT_OF_RANGE;
    if (code == MAT) value_drop_metadata(ws, x);
    red->r = red->d >= 2 ? red->d - static_cast<int64_t>(k) : 0;
    red->n = static_cast<uint64_t>(std::trunc(red->orders[red->r]));
    for (int64_t j = red->r + 1; j < red->d; ++j)
        red->inner *= static_cast<uint64_t>(std::trunc(red->orders[j]));
    for (int64_t j = 0; j < red->r; ++j)
        red->outer *= static_cast<uint64_t>(std::trunc(red->orders[j]));
    return 0;
}

// The elements of a one-dimensional array's line: while the counter is
// below the stored order, within the element block.
uint64_t line_length_1d(const ValueDescriptor* x, const Reduction& red) {
    const double order = red.orders[0];
    const uint64_t stored = array_element_count(x);
    uint64_t n = 0;
    while (static_cast<double>(n) < order && n < stored) ++n;
    return n;
}

// Replaces x by the result: a SCALAR for a one-dimensional array, else an
// array of x's orders with the reduced one set to 1 over the M values.
int finish(WorkspaceInfo* ws, ValueDescriptor* args, const Reduction& red,
           const std::vector<double>& values) {
    ValueDescriptor* x = &args[0];
    if (red.d == 1) {
        value_release(ws, x);
        set_scalar(x, values[0], 0);
        value_release(ws, &args[1]);
        return 0;
    }
    const uint64_t words = static_cast<uint64_t>(red.d) + values.size();
    double* buf = alloc_words(words);
    if (!buf) return ERR_NO_MEMORY;
    memcpy(buf, red.orders, static_cast<size_t>(red.d) * sizeof(double));
    buf[red.r] = 1.0;
    if (!values.empty()) memcpy(buf + red.d, values.data(), values.size() * sizeof(double));
    value_release(ws, x);
    x->type = ARRAY;
    x->rows = red.d;
    x->cols = 0;
    x->count = words;
    x->data = buf;
    value_release(ws, &args[1]);
    return 0;
}

// Side-by-side lines are summed in chunks of this many, so that the running
// sums stay in the second-level cache while each line's next elements stream
// in as long runs (smaller chunks cut the runs short, which bench/
// array_intrinsics shows costs more than it saves).
constexpr uint64_t CHUNK = 8192;

// acc[s] += row[s]: the next element of len side-by-side lines. The blocks
// never overlap, which lets the compiler add several lines per instruction.
void add_elements(double* __restrict acc, const double* __restrict row, uint64_t len) {
    for (uint64_t s = 0; s < len; ++s) acc[s] += row[s];
}

// Sums that read at least this many elements run on the worker threads (as
// many as the BLAS uses); a piece of the work reads at least kPieceElements.
constexpr uint64_t kParallelElements = uint64_t(1) << 18;
constexpr uint64_t kPieceElements = uint64_t(1) << 16;

// Calls body(q0, q1, s0, s1) over pieces that cover the grid of lines
// (outer blocks x inner positions) once each, on the worker threads when the
// work is large: the line blocks are split first, so that each piece reads
// whole runs of storage, and the positions of a block when there are too few
// blocks to go round. Which thread sums a line never changes how it is summed.
template <class Body> void over_lines(const Reduction& red, const Body& body) {
    const uint64_t outer = red.outer, inner = red.inner, n = red.n;
    const uint64_t work = outer * inner * n;
    const int threads = work >= kParallelElements ? mkl::mkl_get_max_threads() : 1;
    if (threads <= 1 || work == 0) {
        body(uint64_t(0), outer, uint64_t(0), inner);
        return;
    }
    const uint64_t pieces = 4 * uint64_t(threads);
    uint64_t row_grain = 1, col_grain = inner;
    if (outer >= pieces)
        row_grain = std::max<uint64_t>(1, kPieceElements / std::max<uint64_t>(1, inner * n));
    else
        col_grain = std::max<uint64_t>(8, (inner + pieces - 1) / pieces);
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range2d<uint64_t>(0, outer, row_grain, 0, inner, col_grain),
            [&](const tbb::blocked_range2d<uint64_t>& part) {
                body(part.rows().begin(), part.rows().end(), part.cols().begin(),
                     part.cols().end());
            },
            tbb::simple_partitioner());
    });
}

// The sums of every line into out (outer x inner values), each line added
// in order from its first element.
void line_sums(const Reduction& red, double* out) {
    const uint64_t n = red.n, S = red.inner;
    if (S == 1) {
        // Contiguous lines: eight at a time, each with its own running sum,
        // so that the additions of different lines overlap (four chains
        // leave half of the adder's throughput to their latency).
        over_lines(red, [&](uint64_t first, uint64_t last, uint64_t, uint64_t) {
            uint64_t q = first;
            for (; q + 8 <= last; q += 8) {
                const double* l = red.x + q * n;
                double s[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
                for (uint64_t t = 0; t < n; ++t)
                    for (int j = 0; j < 8; ++j) s[j] += l[uint64_t(j) * n + t];
                for (int j = 0; j < 8; ++j) out[q + uint64_t(j)] = s[j];
            }
            for (; q < last; ++q) {
                const double* l = red.x + q * n;
                double s0 = 0.0;
                for (uint64_t t = 0; t < n; ++t) s0 += l[t];
                out[q] = s0;
            }
        });
        return;
    }
    over_lines(red, [&](uint64_t q0, uint64_t q1, uint64_t s0, uint64_t s1) {
        for (uint64_t q = q0; q < q1; ++q) {
            const double* block = red.x + q * n * S;
            for (uint64_t from = s0; from < s1; from += CHUNK) {
                const uint64_t len = std::min(CHUNK, s1 - from);
                double* acc = out + q * S + from;
                std::fill(acc, acc + len, 0.0);
                for (uint64_t t = 0; t < n; ++t) add_elements(acc, block + t * S + from, len);
            }
        }
    });
}

// Lines of a one-dimensional array: the whole block as one line of n.
Reduction as_single_line(Reduction red, uint64_t n) {
    red.n = n;
    red.inner = 1;
    red.outer = 1;
    return red;
}

int run(WorkspaceInfo* ws, ValueDescriptor* args,
        int (*reduce)(const Reduction&, double divisor, int mode, double* out), int mode) {
    Reduction red;
    const int p = prepare(ws, args, &red);
    if (p == 1) return 0;
    if (p) return p;
    try {
        if (red.d == 1) {
            const uint64_t n = line_length_1d(&args[0], red);
            std::vector<double> value(1);
            // A one-dimensional array divides by its stored order.
            if (int e = reduce(as_single_line(red, n), red.orders[0], mode, value.data())) return e;
            return finish(ws, args, red, value);
        }
        std::vector<double> values(red.outer * red.inner);
        if (int e = reduce(red, static_cast<double>(red.n), mode, values.data())) return e;
        return finish(ws, args, red, values);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

// Mode 1: sum; mode 2: mean (the sum divided by n).
int reduce_sum(const Reduction& red, double n, int mode, double* out) {
    line_sums(red, out);
    if (mode == 2) {
        const uint64_t m = red.outer * red.inner;
        for (uint64_t i = 0; i < m; ++i) out[i] = out[i] / n;
    }
    return 0;
}

// mode is c of the divisor n - c. Two passes over every line: the mean,
// then the sum of squared deviations, scaled by the reciprocal formed first.
int reduce_std(const Reduction& red, double n, int mode, double* out) {
    line_sums(red, out);
    const uint64_t m = red.outer * red.inner, S = red.inner, len = red.n;
    for (uint64_t i = 0; i < m; ++i) out[i] = out[i] / n;
    const double reciprocal = 1.0 / (n - mode);
    std::vector<double> ss(S);
    for (uint64_t q = 0; q < red.outer; ++q) {
        const double* block = red.x + q * len * S;
        double* mean = out + q * S;
        std::fill(ss.begin(), ss.end(), 0.0);
        for (uint64_t t = 0; t < len; ++t) {
            const double* row = block + t * S;
            for (uint64_t s = 0; s < S; ++s) {
                const double dev = row[s] - mean[s];
                ss[s] += dev * dev;
            }
        }
        for (uint64_t s = 0; s < S; ++s) mean[s] = std::sqrt(ss[s] * reciprocal);
    }
    return 0;
}

// Mode 1: smallest; mode 2: largest. The running value starts at the first
// element; a later one replaces it only when strictly smaller (larger), so
// ties keep the earlier element and NaNs after the first are passed over.
// A line without elements gives NaN.
int reduce_extreme(const Reduction& red, double, int mode, double* out) {
    const uint64_t n = red.n, S = red.inner;
    for (uint64_t q = 0; q < red.outer; ++q) {
        const double* block = red.x + q * n * S;
        double* acc = out + q * S;
        if (n == 0) {
            std::fill(acc, acc + S, std::nan(""));
            continue;
        }
        std::copy(block, block + S, acc);
        for (uint64_t t = 1; t < n; ++t) {
            const double* row = block + t * S;
            if (mode == 1) {
                for (uint64_t s = 0; s < S; ++s) acc[s] = row[s] < acc[s] ? row[s] : acc[s];
            } else {
                for (uint64_t s = 0; s < S; ++s) acc[s] = row[s] > acc[s] ? row[s] : acc[s];
            }
        }
    }
    return 0;
}

} // namespace

int array_reduce_sum(WorkspaceInfo* ws, ValueDescriptor* args, int mode) {
    return run(ws, args, reduce_sum, mode);
}

int array_reduce_std(WorkspaceInfo* ws, ValueDescriptor* args, int mode) {
    return run(ws, args, reduce_std, mode);
}

int array_reduce_extreme(WorkspaceInfo* ws, ValueDescriptor* args, int mode) {
    return run(ws, args, reduce_extreme, mode);
}

int eval_asum(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_sum(ws, args, 1);
}
int eval_amean(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_sum(ws, args, 2);
}
int eval_astd(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_std(ws, args, 1);
}
int eval_astds(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_std(ws, args, 0);
}
int eval_amin(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_extreme(ws, args, 1);
}
int eval_amax(WorkspaceInfo* ws, ValueDescriptor* args) {
    return array_reduce_extreme(ws, args, 2);
}
