// The prime factor FFT: n = P2 P3 P5 P7 with coprime factors (powers of 2,
// 3 and 5, and one 7). Each factor is one module applied to the whole row
// through the Good-Thomas index map, the same map for input and output,
// with the short transform rotated by m mod P so that the modules in
// sequence leave X(k) at position k: no reordering pass anywhere. A module
// of length P gathers its P elements, transforms them with a self-sorting
// (Stockham) mixed-radix transform whose twiddles all come straight from
// sin and cos, and scatters the rotated result back. A row of three or four
// prime factors too long for one plan goes through two modules instead of
// one per prime: each a product of whole prime powers (coprime again) under
// one mixed-radix plan. A single long row of several primes goes instead in
// four steps over the most even split of its length (any two factors, with
// twiddles): its passes read and write runs of adjacent elements, where the
// modules of the index map step through the whole row for every element.
// The butterflies are in fft_kernels.cpp, over several sequences at once in
// vector registers. The real mode computes a real transform of 2n samples
// through the complex transform of n points and one untangling pass.
#include "numeric/fft_engine.h"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "error_numbers.h"
#include "huge_pages.h"
#include "mkl.h"
#include "numeric/fft_kernels.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// Complex elements per block of sequences that one task transforms at once.
constexpr uint64_t kBlockElements = 8192;
// Sequences that run down columns, gathered side by side at least.
constexpr uint64_t kColumnBatch = 16;
// Sequences of a four-step pass gathered side by side at least: runs of
// two cache lines from each far element of the row.
constexpr uint64_t kFourStepBatch = 16;
// Elements of a sequence that the far reads and writes are fetched ahead.
constexpr uint64_t kAhead = 8;
// Rows of at least this many elements in all go to the worker threads.
constexpr uint64_t kParallelElements = 1 << 15;

using fft_kernels::Module;
using fft_kernels::module_transform;

// cos and sin of 2 pi k / q for every k < q, from direct evaluations of the
// first octant (or the whole circle for lengths without the symmetry).
void fill_table(uint64_t q, double* c, double* s) {
    if (q % 8 == 0) {
        const uint64_t q8 = q / 8, q4 = q / 4, q2 = q / 2;
        for (uint64_t k = 0; k <= q8; ++k) {
            const double a = kTwoPi * double(k) / double(q);
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
        for (uint64_t k = q8 + 1; k <= q4; ++k) {
            c[k] = s[q4 - k];
            s[k] = c[q4 - k];
        }
        for (uint64_t k = q4 + 1; k <= q2; ++k) {
            c[k] = -c[q2 - k];
            s[k] = s[q2 - k];
        }
        for (uint64_t k = q2 + 1; k < q; ++k) {
            c[k] = c[q - k];
            s[k] = -s[q - k];
        }
        return;
    }
    for (uint64_t k = 0; k < q; ++k) {
        const double a = kTwoPi * double(k) / double(q);
        c[k] = std::cos(a);
        s[k] = std::sin(a);
    }
}

// The tables of cos and sin of 2 pi k / q for k < count (count = q: the
// whole circle, from its first octant), kept for the lengths of the last
// calls: a run of transforms of one shape evaluates them once, not once per
// call and per block. Null without memory.
constexpr size_t kKeptTables = 16;
// Words of all kept tables at most (32 MiB).
constexpr uint64_t kKeptTableWords = uint64_t(1) << 22;

std::shared_ptr<const std::vector<double>> circle_table(uint64_t q, uint64_t count) {
    struct Kept {
        uint64_t q, count;
        std::shared_ptr<const std::vector<double>> table;
    };
    static std::mutex lock;
    static std::vector<Kept> kept;
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Kept& k : kept)
            if (k.q == q && k.count == count) return k.table;
    }
    std::shared_ptr<std::vector<double>> t;
    try {
        t = std::make_shared<std::vector<double>>(size_t(2 * count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    double *c = t->data(), *sn = c + count;
    if (count == q) {
        fill_table(q, c, sn);
    } else {
        for (uint64_t k = 0; k < count; ++k) {
            const double a = kTwoPi * double(k) / double(q);
            c[k] = std::cos(a);
            sn[k] = std::sin(a);
        }
    }
    if (2 * count <= kKeptTableWords) {
        std::lock_guard<std::mutex> hold(lock);
        uint64_t words = 2 * count;
        for (const Kept& k : kept) words += 2 * k.count;
        while (!kept.empty() && (kept.size() >= kKeptTables || words > kKeptTableWords)) {
            words -= 2 * kept.front().count;
            kept.erase(kept.begin());
        }
        kept.push_back({q, count, t});
    }
    return t;
}

// The plan's twiddle table of its length q, with the seventh roots of
// unity where 7 divides q (a 7-module's q is 7). 0, or 2.
int module_table(Module& md, uint64_t q) {
    md.table = circle_table(q, q);
    if (!md.table) return 2;
    md.tc = md.table->data();
    md.ts = md.tc + q;
    if (q % 7 == 0)
        for (int k = 0; k < 7; ++k) {
            md.c7[k] = md.tc[k * (q / 7)];
            md.s7[k] = md.ts[k * (q / 7)];
        }
    return 0;
}

// 0, or 2 when the table cannot be had.
int module_open(Module& md, uint64_t q, int p) {
    md.q = q;
    md.stages = 0;
    uint64_t left = q;
    if (p == 2) {
        while (left % 4 == 0) {
            md.radix[md.stages++] = 4;
            left /= 4;
        }
        if (left == 2) md.radix[md.stages++] = 2;
    } else {
        while (left > 1) {
            md.radix[md.stages++] = p;
            left /= uint64_t(p);
        }
    }
    return module_table(md, q);
}

// Sequences per block from the count that fits a block: at least one, and
// past four a whole number of vector lanes (AVX2's four), so that no
// butterfly of the first stage runs on one value alone.
uint64_t lane_batch(uint64_t fits) {
    if (fits <= 4) return std::max<uint64_t>(1, fits);
    return (fits + 3) / 4 * 4;
}

// Runs body(first, last) over [0, blocks), on the worker threads when the
// work is large.
// Set on a thread that transforms one block of rows or columns of a larger
// batch: its passes stay on that thread.
thread_local bool in_row_block = false;

template <class F> void over_blocks(uint64_t blocks, uint64_t elements, F&& body) {
    const int threads = elements >= kParallelElements && blocks > 1 && !in_row_block
                            ? mkl::mkl_get_max_threads()
                            : 1;
    if (threads <= 1) {
        body(uint64_t(0), blocks);
        return;
    }
    // The calling thread's arena, kept while the thread count stays: a run
    // of transforms does not start its workers afresh for every pass.
    thread_local std::unique_ptr<tbb::task_arena> kept;
    if (!kept || kept->max_concurrency() != threads)
        kept = std::make_unique<tbb::task_arena>(threads);
    tbb::task_arena& arena = *kept;
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<uint64_t>(0, blocks),
            [&](const tbb::blocked_range<uint64_t>& part) { body(part.begin(), part.end()); });
    });
}

// Words of a work block kept per thread at most (4 MiB): a larger one (a
// module of a very long length in a batch of rows) is taken for its call
// alone, not held by every worker thread from then on.
constexpr size_t kKeptWorkWords = size_t(1) << 19;

// The work block of a pass over blocks of sequences on the calling thread:
// up to kKeptWorkWords the thread's own, kept from call to call (a block of
// a few hundred KiB from malloc is mapped afresh and faulted in page by page
// each time), larger ones from malloc and freed at the end. Null (words())
// without memory.
class BlockWork {
  public:
    explicit BlockWork(size_t words) {
        if (words > kKeptWorkWords) {
            own_ = static_cast<double*>(std::malloc(words * sizeof(double)));
            words_ = own_;
            return;
        }
        thread_local std::vector<double> kept;
        if (kept.size() < words) {
            try {
                kept.assign(words, 0.0);
            } catch (const std::bad_alloc&) {
                return;
            }
        }
        words_ = kept.data();
    }
    ~BlockWork() { std::free(own_); }
    BlockWork(const BlockWork&) = delete;
    BlockWork& operator=(const BlockWork&) = delete;
    double* words() const { return words_; }

  private:
    double* words_ = nullptr;
    double* own_ = nullptr;
};

// The twiddles of the middle step of a four-step transform of length P =
// A B: sequence c of the second pass has its element l multiplied by
// w^(c l), w = exp(2 pi i / P), before its transform. With c < A <= B, c l
// = hi B + lo is followed along l, and w^(c l) = wa^hi w^lo from two short
// tables (wa = exp(2 pi i / A)).
struct FourStepTwiddles {
    uint64_t B = 0;
    const double *hc = nullptr, *hs = nullptr; // wa^hi, hi < A
    const double *lc = nullptr, *ls = nullptr; // w^lo, lo < B
};

// to[k] = from[k] scale for k < count, two lanes at a time (the products
// those of one value at a time).
void scaled_run(double* __restrict to, const double* __restrict from, uint64_t count,
                double scale) {
    const __m128d f = _mm_set1_pd(scale);
    uint64_t k = 0;
    for (; k + 2 <= count; k += 2) _mm_storeu_pd(to + k, _mm_mul_pd(_mm_loadu_pd(from + k), f));
    if (k < count) to[k] = from[k] * scale;
}

// to[-k] = from[k] scale for k < count: a run written from its end.
void scaled_reversed_run(double* __restrict to, const double* __restrict from, uint64_t count,
                         double scale) {
    const __m128d f = _mm_set1_pd(scale);
    uint64_t k = 0;
    for (; k + 2 <= count; k += 2) {
        const __m128d v = _mm_mul_pd(_mm_loadu_pd(from + k), f);
        _mm_storeu_pd(to - k - 1, _mm_shuffle_pd(v, v, 1));
    }
    if (k < count) to[-int64_t(k)] = from[k] * scale;
}

// Elements of a middle-step sequence that share one far twiddle factor.
constexpr uint64_t kTwiddleRun = 32;

// The middle step's input of sequence c: x(l) w^(c l) for l < q, x along
// (sr, si), written at dr[l stride] and di[l stride]. w^(c l) is
// w^(c L l1) w^(c l0) for l = L l1 + l0 (L = kTwiddleRun), both factors
// from the two short tables, so that the products run two lanes at a time.
void twiddled_run(const FourStepTwiddles& tw, uint64_t c, const double* sr, const double* si,
                  uint64_t q, double* dr, double* di, uint64_t stride) {
    const uint64_t B = tw.B;
    // w^e with e = hi B + lo.
    auto power = [&](uint64_t e, double* wr, double* wi) {
        const uint64_t hi = e / B, lo = e % B;
        const double hr = tw.hc[hi], hsn = tw.hs[hi];
        *wr = hr * tw.lc[lo] - hsn * tw.ls[lo];
        *wi = hr * tw.ls[lo] + hsn * tw.lc[lo];
    };
    alignas(16) double ur[kTwiddleRun], ui[kTwiddleRun];
    const uint64_t run = std::min(q, kTwiddleRun);
    for (uint64_t j = 0; j < run; ++j) power(c * j, ur + j, ui + j);
    for (uint64_t base = 0; base < q; base += kTwiddleRun) {
        double vr = 1, vi = 0;
        if (base) power(c * base, &vr, &vi);
        const uint64_t len = std::min(kTwiddleRun, q - base);
        const __m128d fr = _mm_set1_pd(vr), fi = _mm_set1_pd(vi);
        const double* xr = sr + base;
        const double* xi = si + base;
        double* yr = dr + base * stride;
        double* yi = di + base * stride;
        uint64_t j = 0;
        for (; j + 2 <= len; j += 2) {
            const __m128d a = _mm_load_pd(ur + j), b = _mm_load_pd(ui + j);
            const __m128d wr = _mm_sub_pd(_mm_mul_pd(fr, a), _mm_mul_pd(fi, b));
            const __m128d wi = _mm_add_pd(_mm_mul_pd(fr, b), _mm_mul_pd(fi, a));
            const __m128d x = _mm_loadu_pd(xr + j), y = _mm_loadu_pd(xi + j);
            const __m128d zr = _mm_sub_pd(_mm_mul_pd(x, wr), _mm_mul_pd(y, wi));
            const __m128d zi = _mm_add_pd(_mm_mul_pd(x, wi), _mm_mul_pd(y, wr));
            _mm_storel_pd(yr + j * stride, zr);
            _mm_storeh_pd(yr + (j + 1) * stride, zr);
            _mm_storel_pd(yi + j * stride, zi);
            _mm_storeh_pd(yi + (j + 1) * stride, zi);
        }
        for (; j < len; ++j) {
            const double wr = vr * ur[j] - vi * ui[j], wi = vr * ui[j] + vi * ur[j];
            yr[j * stride] = xr[j] * wr - xi[j] * wi;
            yi[j * stride] = xr[j] * wi + xi[j] * wr;
        }
    }
}

// count sequences of length md.q, element l of sequence c read at
// c cin + l ein and its transform (sign +, natural order) written at
// c cout + l eout, or at P minus that (0 stays 0) with reverse; blocks of
// sequences side by side. With tw, the input takes its twiddles first;
// the output is multiplied by scale. 0, or 2.
int batched_pass(const Module& md, const double* ir, const double* ii, uint64_t count, uint64_t cin,
                 uint64_t ein, double* orr, double* oi, uint64_t cout, uint64_t eout,
                 const FourStepTwiddles* tw = nullptr, bool reverse = false, double scale = 1.0) {
    const uint64_t q = md.q;
    const uint64_t batch = std::max<uint64_t>(
        1, std::min<uint64_t>(count, std::max(kFourStepBatch, kBlockElements / q)));
    const uint64_t blocks = (count + batch - 1) / batch;
    const uint64_t total = (count - 1) * cout + (q - 1) * eout + 1;
    std::atomic<int> status{0};
    over_blocks(blocks, count * q, [&](uint64_t first, uint64_t last) {
        const BlockWork block(size_t(4 * q) * batch);
        double* work = block.words();
        if (!work) {
            status = 2;
            return;
        }
        double *ar = work, *ai = ar + q * batch, *br = ai + q * batch, *bi = br + q * batch;
        // Element runs that lie a long stride apart (the four-step's steps
        // through the whole row) are fetched ahead: no prefetcher follows
        // such strides.
        const bool far_in = cin == 1 && ein >= 64, far_out = cout == 1 && eout >= 64;
        for (uint64_t blk = first; blk < last; ++blk) {
            const uint64_t c0 = blk * batch, nb = std::min(batch, count - c0);
            if (tw) {
                // Sequence by sequence, each read along its own run: the
                // exponent c l = hi B + lo steps by c.
                for (uint64_t k = 0; k < nb && ein == 1; ++k)
                    twiddled_run(*tw, c0 + k, ir + (c0 + k) * cin, ii + (c0 + k) * cin, q, ar + k,
                                 ai + k, nb);
                for (uint64_t k = 0; k < nb && ein != 1; ++k) {
                    const uint64_t c = c0 + k;
                    const double* sr = ir + c * cin;
                    const double* si = ii + c * cin;
                    const uint64_t B = tw->B;
                    uint64_t lo = 0, hi = 0;
                    for (uint64_t l = 0; l < q; ++l) {
                        const double xr = sr[l * ein], xi = si[l * ein];
                        const double hr = tw->hc[hi], hsn = tw->hs[hi];
                        const double wr = hr * tw->lc[lo] - hsn * tw->ls[lo];
                        const double wi = hr * tw->ls[lo] + hsn * tw->lc[lo];
                        ar[l * nb + k] = xr * wr - xi * wi;
                        ai[l * nb + k] = xr * wi + xi * wr;
                        // The carry without a branch: it comes at no fixed
                        // period for most c.
                        lo += c;
                        const uint64_t carry = lo >= B;
                        lo -= carry * B;
                        hi += carry;
                    }
                }
            } else {
                for (uint64_t l = 0; l < q; ++l) {
                    if (far_in && l + kAhead < q) {
                        const uint64_t at = c0 + (l + kAhead) * ein;
                        __builtin_prefetch(ir + at);
                        __builtin_prefetch(ir + at + nb - 1);
                        __builtin_prefetch(ii + at);
                        __builtin_prefetch(ii + at + nb - 1);
                    }
                    if (cin == 1) {
                        // A run of adjacent sequences: one copy per half.
                        std::memcpy(ar + l * nb, ir + c0 + l * ein, nb * sizeof(double));
                        std::memcpy(ai + l * nb, ii + c0 + l * ein, nb * sizeof(double));
                        continue;
                    }
                    for (uint64_t k = 0; k < nb; ++k) {
                        ar[l * nb + k] = ir[(c0 + k) * cin + l * ein];
                        ai[l * nb + k] = ii[(c0 + k) * cin + l * ein];
                    }
                }
            }
            const bool in_b = module_transform(md, nb, ar, ai, br, bi);
            const double* yr = in_b ? br : ar;
            const double* yi = in_b ? bi : ai;
            for (uint64_t l = 0; l < q; ++l) {
                if (far_out && l + kAhead < q) {
                    uint64_t at = c0 + (l + kAhead) * eout, end = at + nb - 1;
                    if (reverse) {
                        at = total - at;
                        end = total - end;
                    }
                    __builtin_prefetch(orr + at, 1);
                    __builtin_prefetch(orr + end, 1);
                    __builtin_prefetch(oi + at, 1);
                    __builtin_prefetch(oi + end, 1);
                }
                // Times scale always: a product with 1 is the value itself.
                const double* sr = yr + l * nb;
                const double* si = yi + l * nb;
                const uint64_t at = c0 * cout + l * eout;
                uint64_t k = 0;
                if (cout == 1) {
                    // Runs of adjacent elements, two at a time.
                    if (!reverse) {
                        scaled_run(orr + at, sr, nb, scale);
                        scaled_run(oi + at, si, nb, scale);
                        continue;
                    }
                    if (at == 0) {
                        orr[0] = sr[0] * scale;
                        oi[0] = si[0] * scale;
                        k = 1;
                    }
                    // Element k at total - at - k, for k up from here.
                    scaled_reversed_run(orr + total - at - k, sr + k, nb - k, scale);
                    scaled_reversed_run(oi + total - at - k, si + k, nb - k, scale);
                    continue;
                }
                if (!reverse) {
                    for (; k < nb; ++k) {
                        orr[at + k * cout] = sr[k] * scale;
                        oi[at + k * cout] = si[k] * scale;
                    }
                    continue;
                }
                if (at == 0) {
                    orr[0] = sr[0] * scale;
                    oi[0] = si[0] * scale;
                    k = 1;
                }
                for (; k < nb; ++k) {
                    orr[total - at - k * cout] = sr[k] * scale;
                    oi[total - at - k * cout] = si[k] * scale;
                }
            }
        }
    });
    return status.load();
}

// The four-step buffer of the calling thread, kept from call to call while
// it holds at most kKeptBufferBytes: a run of long transforms then does not
// fault in a fresh block of pages at every call (a sixth of a 2^20-point
// transform's time); a larger buffer is freed when its call ends.
constexpr size_t kKeptBufferBytes = size_t(64) << 20;

struct KeptBuffer {
    double* words = nullptr;
    size_t count = 0;
    ~KeptBuffer() { std::free(words); }
};

KeptBuffer& kept_buffer() {
    thread_local KeptBuffer kept;
    return kept;
}

// A buffer of count words, or null without memory.
double* take_buffer(size_t count) {
    if (count * sizeof(double) > kKeptBufferBytes)
        return static_cast<double*>(std::malloc(count * sizeof(double)));
    KeptBuffer& kept = kept_buffer();
    if (kept.count < count) {
        std::free(kept.words);
        kept.words = static_cast<double*>(std::malloc(count * sizeof(double)));
        kept.count = kept.words ? count : 0;
        // Both steps run through it by strides of many pages, call after
        // call: huge pages spare them most page walks.
        advise_huge_pages_for_reuse(kept.words, kept.count * sizeof(double));
    }
    return kept.words;
}

void give_back(double* buffer) {
    if (buffer != kept_buffer().words) std::free(buffer);
}

// The four steps of one long sequence of length P = A B from (sr, si) into
// (re, im), the same place or another, ma and mb
// the plans of A and B (A <= B), each step over cache-sized blocks: the
// A-point transforms of the B interleaved subsequences into a buffer, then
// from there the B-point transforms along the other index, their inputs
// taking the twiddles w^(n2 k1) on the way, into natural order back in
// place (reverse: X(k) at P - k, the forward sign), times scale. 0, or 2.
int four_steps(const double* sr, const double* si, double* re, double* im, const Module& ma,
               const Module& mb, bool reverse, double scale) {
    const uint64_t A = ma.q, B = mb.q, P = A * B;
    double* buffer = take_buffer(size_t(2 * P));
    const auto low = circle_table(P, B);
    if (!buffer || !low) {
        give_back(buffer);
        return 2;
    }
    double *vr = buffer, *vi = vr + P;
    const double *lc = low->data(), *ls = lc + B;
    const FourStepTwiddles tw{B, ma.tc, ma.ts, lc, ls};
    // Z(k1, n2) = sum over n1 of x(B n1 + n2) w_A^(n1 k1), at k1 B + n2.
    int status = batched_pass(ma, sr, si, B, 1, B, vr, vi, 1, B);
    // Y(k1 + A k2) = sum over n2 of Z(k1, n2) w^(n2 k1) w_B^(n2 k2).
    if (!status) status = batched_pass(mb, vr, vi, A, B, 1, re, im, 1, A, &tw, reverse, scale);
    give_back(buffer);
    return status;
}

// A module that is one long sequence (P = p^s, larger than a block) in
// four steps, A and B the two halves of its powers; the rotation of the
// index map (e = 1, or e = P - 1: reversed) done by the last writes. 0, or 2.
int four_step_module(double* re, double* im, uint64_t P, int p, uint64_t e, double scale) {
    int s = 0;
    for (uint64_t q = P; q > 1; q /= uint64_t(p)) ++s;
    uint64_t A = 1;
    for (int i = 0; i < s / 2; ++i) A *= uint64_t(p);
    Module ma, mb;
    if (module_open(ma, A, p) || module_open(mb, P / A, p)) return 2;
    return four_steps(re, im, re, im, ma, mb, e != 1, scale);
}

// The plan of a whole length q = 2^a 3^b 5^c 7^d (d at most 1): radix 4
// stages (and one 2), then 3, 5 and 7. Its twiddles w^(u j s) are those of
// a single prime's plan: the table of q runs every stage. 0, or 2.
int module_open_mixed(Module& md, uint64_t q) {
    md.q = q;
    md.stages = 0;
    uint64_t left = q;
    while (left % 4 == 0) {
        md.radix[md.stages++] = 4;
        left /= 4;
    }
    if (left % 2 == 0) {
        md.radix[md.stages++] = 2;
        left /= 2;
    }
    for (int p : {3, 5, 7})
        while (left % uint64_t(p) == 0) {
            md.radix[md.stages++] = p;
            left /= uint64_t(p);
        }
    return module_table(md, q);
}

// The inverse of a modulo m (a and m coprime), by Euclid's algorithm.
uint64_t inverse_mod(uint64_t a, uint64_t m) {
    int64_t t0 = 0, t1 = 1;
    uint64_t r0 = m, r1 = a % m;
    while (r1) {
        const uint64_t q = r0 / r1;
        const int64_t t = t0 - int64_t(q) * t1;
        t0 = t1;
        t1 = t;
        const uint64_t r = r0 - q * r1;
        r0 = r1;
        r1 = r;
    }
    return uint64_t(t0 < 0 ? t0 + int64_t(m) : t0);
}

// One module of length P over every row: the P elements at (j + l m) mod n,
// l = 0 .. P-1, for every base j = 0, P, .., n - P become
// y(k) = sum over l of x(l) exp(2 pi i e k l / P), e = P - (m mod P) forward
// and m mod P inverse; row r starts at r stride and its element k lies at
// k step (step 1 for rows, the row length for the columns of a matrix, so
// that columns are transformed where they are). The count * m sequences
// are gathered in blocks, transformed side by side and scattered back, the
// blocks spread over the worker threads when the batch is large; the
// results are multiplied by scale as they are written. P is a power of the
// prime p, or (p = 0) any length of one mixed-radix plan coprime to m.
// 0, or 2 without memory.
//
// The sequence of base j holds the indices of one residue rho = j mod m,
// rho + t m for t = 0 .. P-1, starting at t = q = j div m: element l sits at
// t = (q + l) mod P. A block takes sequences of consecutive residues (of
// one row) or of adjacent columns (same residue), so that the sequences of
// a block share the cache lines of each t.
int run_module(double* re0, double* im0, uint64_t count, uint64_t stride, uint64_t step, uint64_t n,
               uint64_t P, int p, int forward, double scale) {
    const uint64_t m = n / P, r = m % P;
    const uint64_t e = forward ? P - r : r;
    if (count * m == 1 && P > kBlockElements && p != 7)
        return four_step_module(re0, im0, P, p, e, scale);
    Module md;
    if (p ? module_open(md, P, p) : module_open_mixed(md, P)) return 2;
    const uint64_t total = count * m;
    // Sequences along columns are read kColumnBatch at a time from each row,
    // whole cache lines rather than one element of each.
    const uint64_t least = step == 1 ? 1 : kColumnBatch;
    const uint64_t batch =
        std::min<uint64_t>(total, std::max<uint64_t>(least, lane_batch(kBlockElements / P)));
    const uint64_t blocks = (total + batch - 1) / batch;
    // The base j = P i of residue rho has i = rho P^-1 mod m.
    const uint64_t p_inverse = m > 1 ? inverse_mod(P % m, m) : 0;
    std::atomic<int> status{0};
    auto run_blocks = [&](uint64_t first, uint64_t last) {
        const BlockWork block(size_t(4 * P + 2) * batch + P);
        double* work = block.words();
        if (!work) {
            status = 2;
            return;
        }
        double *ar = work, *ai = ar + P * batch, *br = ai + P * batch, *bi = br + P * batch;
        // Per sequence of the block: the offset of its t = 0 and its l there;
        // then the output index of every l.
        auto* base = reinterpret_cast<uint64_t*>(bi + P * batch);
        uint64_t* lpos = base + batch;
        uint64_t* rotation = lpos + batch;
        for (uint64_t l = 0, idx = 0; l < P; ++l) {
            rotation[l] = idx;
            idx += e;
            if (idx >= P) idx -= P;
        }
        for (uint64_t blk = first; blk < last; ++blk) {
            const uint64_t s0 = blk * batch, nb = std::min(batch, total - s0);
            auto start = [&] {
                for (uint64_t k = 0; k < nb; ++k) {
                    const uint64_t seq = s0 + k;
                    const uint64_t row = step == 1 ? seq / m : seq % count;
                    const uint64_t rho = step == 1 ? seq % m : seq / count;
                    const uint64_t i = m > 1 ? uint64_t((unsigned __int128)rho * p_inverse % m) : 0;
                    const uint64_t q = (P * i - rho) / m;
                    base[k] = row * stride + rho * step;
                    lpos[k] = q ? P - q : 0;
                }
            };
            start();
            if (m == 1 && step == 1) {
                // Whole rows: each sequence is read straight along its row.
                for (uint64_t k = 0; k < nb; ++k) {
                    const double* sr = re0 + base[k];
                    const double* si = im0 + base[k];
                    for (uint64_t l = 0; l < P; ++l) {
                        ar[l * nb + k] = sr[l];
                        ai[l * nb + k] = si[l];
                    }
                }
            } else if (m == 1 && nb > 1 && base[nb - 1] - base[0] == nb - 1) {
                // Whole adjacent columns: a run of nb elements per row.
                const double* sr = re0 + base[0];
                const double* si = im0 + base[0];
                for (uint64_t l = 0; l < P; ++l)
                    for (uint64_t k = 0; k < nb; ++k) {
                        ar[l * nb + k] = sr[l * step + k];
                        ai[l * nb + k] = si[l * step + k];
                    }
            } else {
                // Sequence k's element l = l0 + t (mod P) at t: the run of
                // t from 0 fills l0 .. P-1, the rest 0 .. l0-1. Its reads
                // share their cache lines with the next sequences'.
                const uint64_t far = m * step;
                for (uint64_t k = 0; k < nb; ++k) {
                    const double* sr = re0 + base[k];
                    const double* si = im0 + base[k];
                    const uint64_t l0 = lpos[k], split = P - l0;
                    double* dr = ar + l0 * nb + k;
                    double* di = ai + l0 * nb + k;
                    for (uint64_t t = 0; t < split; ++t) {
                        dr[t * nb] = sr[t * far];
                        di[t * nb] = si[t * far];
                    }
                    dr = ar + k;
                    di = ai + k;
                    for (uint64_t t = split; t < P; ++t) {
                        dr[(t - split) * nb] = sr[t * far];
                        di[(t - split) * nb] = si[t * far];
                    }
                }
            }
            const bool in_b = module_transform(md, nb, ar, ai, br, bi);
            double* yr = in_b ? br : ar;
            double* yi = in_b ? bi : ai;
            start();
            if (scale != 1.0)
                for (uint64_t k = 0; k < P * nb; ++k) {
                    yr[k] *= scale;
                    yi[k] *= scale;
                }
            if (m == 1 && step == 1) {
                for (uint64_t k = 0; k < nb; ++k) {
                    double* dr = re0 + base[k];
                    double* di = im0 + base[k];
                    for (uint64_t l = 0; l < P; ++l) {
                        dr[l] = yr[rotation[l] * nb + k];
                        di[l] = yi[rotation[l] * nb + k];
                    }
                }
            } else if (m == 1 && nb > 1 && base[nb - 1] - base[0] == nb - 1) {
                double* dr = re0 + base[0];
                double* di = im0 + base[0];
                for (uint64_t l = 0; l < P; ++l) {
                    const uint64_t idx = rotation[l];
                    for (uint64_t k = 0; k < nb; ++k) {
                        dr[l * step + k] = yr[idx * nb + k];
                        di[l * step + k] = yi[idx * nb + k];
                    }
                }
            } else {
                // Element l of sequence k back at t = l - l0 (mod P), in the
                // same two runs as its gather.
                const uint64_t far = m * step;
                for (uint64_t k = 0; k < nb; ++k) {
                    double* dr = re0 + base[k];
                    double* di = im0 + base[k];
                    const uint64_t l0 = lpos[k], split = P - l0;
                    const uint64_t* rot = rotation + l0;
                    for (uint64_t t = 0; t < split; ++t) {
                        dr[t * far] = yr[rot[t] * nb + k];
                        di[t * far] = yi[rot[t] * nb + k];
                    }
                    for (uint64_t t = split; t < P; ++t) {
                        dr[t * far] = yr[rotation[t - split] * nb + k];
                        di[t * far] = yi[rotation[t - split] * nb + k];
                    }
                }
            }
        }
    };
    over_blocks(blocks, count * n, run_blocks);
    return status.load();
}

// Runs body(first, last) over the pairs k, n - k (k = 1 .. n/2) of one of
// count rows, in chunks on the worker threads for a single long row.
template <class F> void over_pairs(uint64_t n, uint64_t count, F&& body) {
    const uint64_t last = n / 2 + 1;
    if (count > 1 || n < kParallelElements) {
        body(uint64_t(1), last);
        return;
    }
    const uint64_t chunk = 4096, blocks = (last - 1 + chunk - 1) / chunk;
    over_blocks(blocks, n, [&](uint64_t b0, uint64_t b1) {
        body(1 + b0 * chunk, std::min(last, 1 + b1 * chunk));
    });
}

// Real mode, inverse: the spectrum X(0) .. X(n) of each row folded into the
// half-length sequence whose inverse transform interleaves the samples.
int real_fold(double* re0, double* im0, uint64_t count, uint64_t n) {
    // cos and sin of pi k / n for k = 0 .. n/2.
    const uint64_t h = n / 2 + 1;
    const auto table = circle_table(2 * n, h);
    if (!table) return 2;
    const double* t = table->data();
    for (uint64_t row = 0; row < count; ++row) {
        double* re = re0 + row * (n + 1);
        double* im = im0 + row * (n + 1);
        const double x0 = re[0], xn = re[n];
        re[0] = x0 + xn;
        im[0] = x0 - xn;
        re[n] = 0;
        im[n] = 0;
        over_pairs(n, count, [&](uint64_t k0, uint64_t k1) {
            for (uint64_t k = k0; k < k1; ++k) {
                const uint64_t kk = n - k;
                const double c = t[k], s = t[h + k];
                const double Fr = re[k] + re[kk], Fi = im[k] - im[kk];
                const double Gr = re[k] - re[kk], Gi = im[k] + im[kk];
                re[k] = Fr - s * Gr - c * Gi;
                im[k] = Fi + c * Gr - s * Gi;
                re[kk] = Fr + s * Gr + c * Gi;
                im[kk] = -Fi + c * Gr - s * Gi;
            }
        });
    }
    return 0;
}

// Real mode, forward: the scaled half-length transform Z of each row
// untangled into the spectral values X(0) .. X(n) of the 2n samples.
int real_untangle(double* re0, double* im0, uint64_t count, uint64_t n) {
    // cos and sin of pi k / n for k = 0 .. n/2 (the sign turned below).
    const uint64_t h = n / 2 + 1;
    const auto table = circle_table(2 * n, h);
    if (!table) return 2;
    const double* t = table->data();
    for (uint64_t row = 0; row < count; ++row) {
        double* re = re0 + row * (n + 1);
        double* im = im0 + row * (n + 1);
        const double z0r = re[0], z0i = im[0];
        over_pairs(n, count, [&](uint64_t k0, uint64_t k1) {
            for (uint64_t k = k0; k < k1; ++k) {
                const uint64_t kk = n - k;
                const double c = t[k], s = -t[h + k];
                const double T1 = (re[k] + re[kk]) * 0.25, T2 = (im[k] - im[kk]) * 0.25;
                const double T3 = (im[k] + im[kk]) * 0.25, T4 = -(re[k] - re[kk]) * 0.25;
                re[k] = T1 + T3 * c - T4 * s;
                im[k] = T2 + T4 * c + T3 * s;
                re[kk] = T1 - T3 * c + T4 * s;
                im[kk] = T4 * c - T2 + T3 * s;
            }
        });
        re[0] = (z0r + z0i) * 0.5;
        im[0] = 0;
        re[n] = (z0r - z0i) * 0.5;
        im[n] = 0;
    }
    return 0;
}

} // namespace

namespace {

// Rows of at most this many elements and of several prime factors are
// transformed whole by one mixed-radix module, not factor by factor through
// the index map.
constexpr uint64_t kDirectLength = 4096;

// The transform of count sequences of n <= kDirectLength elements in place,
// sequence c's element l at c stride + l step (rows: step 1; columns:
// stride 1): blocks of sequences are
// gathered side by side, transformed whole (sign +) and written back, in
// reverse order (X(k) = y(n - k)) for the forward sign, times scale. Runs
// of adjacent columns (stride 1) are read and written a cache line at a
// time. 0, or 2.
int direct_rows(double* re0, double* im0, uint64_t count, uint64_t n, uint64_t stride,
                uint64_t step, int forward, double scale) {
    Module md;
    if (module_open_mixed(md, n)) return 2;
    const uint64_t least = step == 1 ? 1 : kColumnBatch;
    const uint64_t batch =
        std::min<uint64_t>(count, std::max<uint64_t>(least, lane_batch(kBlockElements / n)));
    const uint64_t blocks = (count + batch - 1) / batch;
    std::atomic<int> status{0};
    over_blocks(blocks, count * n, [&](uint64_t first, uint64_t last) {
        const BlockWork block(size_t(4 * n) * batch);
        double* work = block.words();
        if (!work) {
            status = 2;
            return;
        }
        double *ar = work, *ai = ar + n * batch, *br = ai + n * batch, *bi = br + n * batch;
        for (uint64_t blk = first; blk < last; ++blk) {
            const uint64_t c0 = blk * batch, nb = std::min(batch, count - c0);
            const double* sr = re0 + c0 * stride;
            const double* si = im0 + c0 * stride;
            if (step == 1) {
                for (uint64_t k = 0; k < nb; ++k)
                    for (uint64_t l = 0; l < n; ++l) {
                        ar[l * nb + k] = sr[k * stride + l];
                        ai[l * nb + k] = si[k * stride + l];
                    }
            } else {
                // Columns: stride 1, a run of nb elements from each row.
                for (uint64_t l = 0; l < n; ++l)
                    for (uint64_t k = 0; k < nb; ++k) {
                        ar[l * nb + k] = sr[l * step + k];
                        ai[l * nb + k] = si[l * step + k];
                    }
            }
            const bool in_b = module_transform(md, nb, ar, ai, br, bi);
            const double* yr = in_b ? br : ar;
            const double* yi = in_b ? bi : ai;
            double* dr = re0 + c0 * stride;
            double* di = im0 + c0 * stride;
            if (step == 1) {
                // Each row written along its length.
                for (uint64_t k = 0; k < nb; ++k) {
                    double* rr = dr + k * stride;
                    double* ri = di + k * stride;
                    rr[0] = yr[k] * scale;
                    ri[0] = yi[k] * scale;
                    for (uint64_t l = 1; l < n; ++l) {
                        const uint64_t from = (forward ? n - l : l) * nb + k;
                        rr[l] = yr[from] * scale;
                        ri[l] = yi[from] * scale;
                    }
                }
            } else {
                for (uint64_t l = 0; l < n; ++l) {
                    const uint64_t from = (forward && l ? n - l : l) * nb;
                    for (uint64_t k = 0; k < nb; ++k) {
                        dr[l * step + k] = yr[from + k] * scale;
                        di[l * step + k] = yi[from + k] * scale;
                    }
                }
            }
        }
    });
    return status.load();
}

// Lengths of the longer factor of a four-step split at most.
constexpr uint64_t kFourStepLength = 16384;

// The largest factor a of n with a a <= n (n of the primes 2, 3, 5, 7).
uint64_t even_split(uint64_t n) {
    uint64_t best = 1;
    for (uint64_t a2 = 1; a2 * a2 <= n && n % a2 == 0; a2 *= 2)
        for (uint64_t a3 = a2; a3 * a3 <= n && n % a3 == 0; a3 *= 3)
            for (uint64_t a5 = a3; a5 * a5 <= n && n % a5 == 0; a5 *= 5)
                for (uint64_t a7 = a5; a7 * a7 <= n && n % a7 == 0; a7 *= 7)
                    best = std::max(best, a7);
    return best;
}

// One vector of n elements from (sr, si) into (re, im), the same place or
// another, in four steps where its length takes them: several primes over
// the most even split, or one prime's power longer than a block (not 7).
// 1 when done, 0 when the length goes another way (nothing written), or 2
// without memory.
int vector_four_steps(const double* sr, const double* si, double* re, double* im, uint64_t n,
                      int forward) {
    uint64_t left = n;
    int kinds = 0, prime = 0;
    for (int p : {2, 3, 5, 7})
        if (left % uint64_t(p) == 0) {
            ++kinds;
            prime = p;
            while (left % uint64_t(p) == 0) left /= uint64_t(p);
        }
    const double scale = forward ? 1.0 / double(n) : 1.0;
    Module ma, mb;
    if (kinds > 1 && n > kDirectLength) {
        const uint64_t a = even_split(n);
        if (n / a > kFourStepLength) return 0;
        if (module_open_mixed(ma, a) || module_open_mixed(mb, n / a)) return 2;
    } else if (kinds == 1 && n > kBlockElements && prime != 7) {
        int s = 0;
        for (uint64_t q = n; q > 1; q /= uint64_t(prime)) ++s;
        uint64_t a = 1;
        for (int i = 0; i < s / 2; ++i) a *= uint64_t(prime);
        if (module_open(ma, a, prime) || module_open(mb, n / a, prime)) return 2;
    } else {
        return 0;
    }
    return four_steps(sr, si, re, im, ma, mb, forward, scale) ? 2 : 1;
}

// The transform of count rows of n elements, row r starting at r stride in
// both halves and its element k at k step; see fft_rows for the real mode
// (step 1 only).
int transform_rows(double* re0, double* im0, uint64_t count, uint64_t n, uint64_t stride,
                   uint64_t step, int forward, int real) {
    if (n == 0 || count == 0) return 0;
    if (real && !forward && real_fold(re0, im0, count, n)) return 2;
    uint64_t left = n, factor[4] = {1, 1, 1, 1};
    const int primes[4] = {2, 3, 5, 7};
    for (int i = 0; i < 3; ++i)
        while (left % uint64_t(primes[i]) == 0) {
            factor[i] *= uint64_t(primes[i]);
            left /= uint64_t(primes[i]);
        }
    if (left == 7) factor[3] = 7;
    // A length of one prime's power is one module already (no index map).
    int kinds = 0;
    for (int i = 0; i < 4; ++i) kinds += factor[i] > 1;
    if (kinds > 1 && n <= kDirectLength) {
        if (direct_rows(re0, im0, count, n, stride, step, forward, forward ? 1.0 / double(n) : 1.0))
            return 2;
        return forward && real ? real_untangle(re0, im0, count, n) : 0;
    }
    // One long row of several primes goes in four steps over the most even
    // split n = A B (A <= B, any two factors): both steps read and write
    // runs of adjacent elements, where the index map's modules step
    // through the whole row for every element. A lone column of a block of
    // columns (its elements a row apart) keeps the index map.
    if (count == 1 && step == 1) {
        const int done = vector_four_steps(re0, im0, re0, im0, n, forward);
        if (done == 2) return 2;
        if (done == 1) return forward && real ? real_untangle(re0, im0, count, n) : 0;
    }
    // Two modules, each a product of whole prime powers short enough for one
    // mixed-radix plan, take two passes over the rows instead of one per
    // prime: of the splits that allow it, the most even.
    uint64_t group = 0, best = 0;
    if (kinds > 2)
        for (unsigned mask = 1; mask < 15; ++mask) {
            uint64_t a = 1;
            for (int i = 0; i < 4; ++i)
                if (mask & (1u << i)) a *= factor[i];
            const uint64_t b = n / a;
            if (a > 1 && b > 1 && a <= b && b <= kDirectLength && (!best || a > best)) {
                best = a;
                group = mask;
            }
        }
    if (group) {
        const uint64_t a = best, b = n / a;
        if (run_module(re0, im0, count, stride, step, n, a, 0, forward, 1.0) ||
            run_module(re0, im0, count, stride, step, n, b, 0, forward,
                       forward ? 1.0 / double(n) : 1.0))
            return 2;
        return forward && real ? real_untangle(re0, im0, count, n) : 0;
    }
    // The forward factor 1/n goes with the writes of the last module.
    int last = -1;
    for (int i = 0; i < 4; ++i)
        if (factor[i] > 1) last = i;
    for (int i = 0; i < 4; ++i)
        if (factor[i] > 1 && run_module(re0, im0, count, stride, step, n, factor[i], primes[i],
                                        forward, forward && i == last ? 1.0 / double(n) : 1.0))
            return 2;
    if (!forward) return 0;
    return real ? real_untangle(re0, im0, count, n) : 0;
}

// Complex elements of a block of rows or columns transformed from start to
// end before the next: all its modules run while it sits in the cache.
constexpr uint64_t kRowBlockElements = 16384;

// transform_rows over blocks of whole rows (step 1) or of adjacent columns
// (stride 1), the blocks spread over the worker threads, each block through
// every module at once instead of each module through the whole batch.
int transform_blocked(double* re0, double* im0, uint64_t count, uint64_t n, uint64_t stride,
                      uint64_t step, int forward, int real) {
    const bool columns = step != 1;
    uint64_t per = std::max<uint64_t>(1, kRowBlockElements / std::max<uint64_t>(n, 1));
    // Columns go in runs of whole cache lines.
    if (columns) per = std::max<uint64_t>(kColumnBatch, per / 8 * 8);
    if (count * n < kParallelElements || n > kRowBlockElements || per * 2 > count)
        return transform_rows(re0, im0, count, n, stride, step, forward, real);
    const uint64_t blocks = (count + per - 1) / per;
    std::atomic<int> status{0};
    over_blocks(blocks, count * n, [&](uint64_t first, uint64_t last) {
        const bool was = in_row_block;
        in_row_block = true;
        for (uint64_t b = first; b < last && !status.load(); ++b) {
            const uint64_t c0 = b * per, nb = std::min(per, count - c0);
            const uint64_t at = columns ? c0 : c0 * stride;
            if (transform_rows(re0 + at, im0 + at, nb, n, stride, step, forward, real)) status = 2;
        }
        in_row_block = was;
    });
    return status.load();
}

} // namespace

int fft_vector_from(const double* sr, const double* si, double* out, uint64_t n, int forward) {
    if (n == 0) return 0;
    return vector_four_steps(sr, si, out, out + n, n, forward);
}

int fft_rows(double* data, uint64_t count, uint64_t n, int forward, int real) {
    if (!real && (count == 1 || n == 1)) {
        n *= count;
        count = 1;
    }
    const uint64_t stride = real ? n + 1 : n;
    return transform_blocked(data, data + count * stride, count, n, stride, 1, forward, real);
}

// The columns are transformed in place: each block of sequences gathers runs
// of adjacent columns from every row, so no transpose of the matrix is made.
int fft_columns(double* data, int64_t rows, int64_t cols, int forward) {
    const uint64_t block = uint64_t(rows) * uint64_t(cols);
    const int status = transform_blocked(data, data + block, uint64_t(cols), uint64_t(rows), 1,
                                         uint64_t(cols), forward, 0);
    return status ? ERR_NO_MEMORY : 0;
}
