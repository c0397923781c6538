// Key orders, the index heap sort, run compaction and key-column
// preparation for the sorting-index and set intrinsics.
#include "sets/sort_keys.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "conc_sort.h"
#include "df_metadata.h"
#include "enorvik.h"
#include "error_numbers.h"
#include "huge_pages.h"
#include "negligible_imag.h"

namespace {

inline uint32_t high16(const void* p) {
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return uint32_t(b >> 48) & 0x7FFF;
}
inline bool indefinite(const void* p) {
    return high16(p) == 0x7FF8;
}
inline bool nan_class(const void* p) {
    return high16(p) > 0x7FF0;
}
inline bool nan_class(double x) {
    return nan_class(&x);
}

// The word whose unsigned order is compare_numeric_key's order: 0 for an
// indefinite NaN, 1 for the rest of the NaN class, above them the numbers
// with their sign bits mapped (negatives reversed), -0 taken as +0. False
// for a NaN whose upper 16 bits are 0x7FF0, which the comparator takes for a
// number that equals everything.
inline bool numeric_order_word(const double* p, uint64_t* word) {
    constexpr uint64_t sign = 0x8000000000000000ull;
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    if (indefinite(p)) {
        *word = 0;
    } else if (nan_class(p)) {
        *word = 1;
    } else if ((b & ~sign) > 0x7FF0000000000000ull) {
        return false;
    } else {
        if (b == sign) b = 0;
        *word = (b & sign) ? ~b : (b | sign);
    }
    return true;
}

// The word of compare_char_key's order: 0 for the NaN class, else the 8
// bytes read first byte highest, plus 1 (all bytes 0xFF is NaN-class, so the
// sum cannot wrap).
inline uint64_t char_order_word(const double* p) {
    if (nan_class(p)) return 0;
    uint64_t b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_bswap64(b) + 1;
}

// The classic heap sort of heap_sort_with_index over words a[1..n] ordered
// by their bits from `shift` up, the sift taken bottom-up: down the path of
// the greater children to a leaf, then up again while the element above is
// not greater than the one being placed. The path's keys never grow
// downwards, so the place found is the one where the classic sift stops, and
// every word moves as it would there. The way down chooses its child without
// a branch (which a random order mispredicts half the time) and asks for the
// line of the descendants Ahead levels below (a 64-byte line holds them all
// when a is aligned to 64 bytes), so that the loads of the path overlap.
template <class Word, int Ahead>
inline void sift_words(Word* a, int64_t l, int64_t ir, Word taken, unsigned shift) {
    auto less = [shift](Word x, Word y) { return (x >> shift) < (y >> shift); };
    int64_t i = l, j = l + l;
    while (j < ir) {
        __builtin_prefetch(&a[(int64_t(1) << Ahead) * j]);
        const Word x = a[j], y = a[j + 1];
        const bool right = less(x, y);
        a[i] = right ? y : x;
        i = j + right;
        j = i + i;
    }
    if (j == ir) {
        a[i] = a[j];
        i = j;
    }
    while (i > l && !less(taken, a[i / 2])) {
        a[i] = a[i / 2];
        i /= 2;
    }
    a[i] = taken;
}

// From this many words on, the heap is built on the worker threads.
constexpr int64_t PARALLEL_BUILD_FROM = int64_t(1) << 17;
// The level whose nodes root the subtrees built at the same time.
constexpr int SPLIT_LEVEL = 6;

// The classic heap sort's first phase, the sifts from n/2 down to 1. A sift
// moves words only within the subtree of its node, so the sifts in each
// subtree below the split level run in their own (falling) order, the
// subtrees at the same time, and then the sifts above it: every word ends
// where the sifts one after another put it.
template <class Word, int Ahead>
void build_heap_words(Word* a, int64_t n, unsigned shift, int threads) {
    if (n < PARALLEL_BUILD_FROM) threads = 1;
    const int64_t last = n / 2;
    if (threads <= 1) {
        for (int64_t l = last; l >= 1; --l) sift_words<Word, Ahead>(a, l, n, a[l], shift);
        return;
    }
    int deepest = 0;
    while ((int64_t(2) << deepest) <= last) ++deepest;
    const int64_t roots = int64_t(1) << SPLIT_LEVEL;
    tbb::task_arena arena{threads};
    arena.execute([&] {
        tbb::parallel_for(roots, 2 * roots, [&](int64_t r) {
            for (int level = deepest; level >= SPLIT_LEVEL; --level) {
                const int below = level - SPLIT_LEVEL;
                const int64_t lo = r << below;
                const int64_t hi = std::min(((r + 1) << below) - 1, last);
                for (int64_t l = hi; l >= lo; --l) sift_words<Word, Ahead>(a, l, n, a[l], shift);
            }
        });
    });
    for (int64_t l = std::min(roots - 1, last); l >= 1; --l)
        sift_words<Word, Ahead>(a, l, n, a[l], shift);
}

// The levels of the heap's top that a new sift of sort_down_words crosses
// at once: 2^11 - 1 words, which stay in the first-level cache.
constexpr int SORT_DOWN_TOP_LEVELS = 10;

// The classic heap sort's second phase over words a[1..n]: each step takes
// the last word of the heap, moves the root into its place and sifts the
// taken word down from the root, top-down as the classic sift does (down
// the greater child, the left one of two equal, while the child is
// greater). Sifts one after another wait on a load at every level below the
// cache, so several run at once, one level down each a round, the oldest
// first. Their holes stay at distinct levels, older deeper: a sift whose
// hole is at level d reads the children at level d + 1 after every older
// sift has moved its hole below them (it went first this round) and writes
// its hole, which no older sift reads again. A new sift starts when no live
// hole is on the path to the word it takes (so no older sift reads or writes
// that place again). It crosses the top levels (SORT_DOWN_TOP_LEVELS) in one
// go, step after step in the cache, and joins the others at their foot:
// every older sift has left them, as each joined there and has gone down a
// level a round since (the rounds would cost it a turn of the bookkeeping
// a level up there). Every word is read and written as by the sifts one
// after another: the same order, equal keys included.
template <class Word> void sort_down_words(Word* a, int64_t n, unsigned shift) {
    auto less = [shift](Word x, Word y) { return (x >> shift) < (y >> shift); };
    // Holes are at distinct levels, at most 33 for n below 2^32.
    constexpr int MAX_LIVE = 64;
    int64_t hole[MAX_LIVE], size[MAX_LIVE];
    Word taken[MAX_LIVE];
    int count = 0;
    int64_t ir = n;
    const int64_t top_end = int64_t(1) << SORT_DOWN_TOP_LEVELS;
    while (ir > 1 || count > 0) {
        int kept = 0;
        for (int k = 0; k < count; ++k) {
            const int64_t h = hole[k], m = size[k];
            const Word t = taken[k];
            int64_t j = h + h;
            if (j > m) {
                a[h] = t;
                continue;
            }
            if (j < m) j += less(a[j], a[j + 1]);
            const Word child = a[j];
            if (!less(t, child)) {
                a[h] = t;
                continue;
            }
            a[h] = child;
            // The line of the hole's descendants four levels down, read four
            // rounds from now.
            __builtin_prefetch(&a[16 * j]);
            hole[kept] = j;
            size[kept] = m;
            taken[kept] = t;
            ++kept;
        }
        count = kept;
        if (ir <= 1) continue;
        const int top = 63 - __builtin_clzll(uint64_t(ir));
        bool on_path = false;
        for (int k = 0; k < count; ++k) {
            const int level = 63 - __builtin_clzll(uint64_t(hole[k]));
            on_path |= level <= top && (ir >> (top - level)) == hole[k];
        }
        if (on_path) continue;
        const Word t = a[ir];
        a[ir] = a[1];
        if (--ir == 1) {
            a[1] = t;
            continue;
        }
        // The top levels, in the cache, one step after another.
        int64_t h = 1;
        while (h < top_end) {
            int64_t j = h + h;
            if (j > ir) break;
            if (j < ir) j += less(a[j], a[j + 1]);
            const Word child = a[j];
            if (!less(t, child)) break;
            a[h] = child;
            h = j;
        }
        if (h < top_end) {
            a[h] = t;
            continue;
        }
        __builtin_prefetch(&a[16 * h]);
        hole[count] = h;
        size[count] = ir;
        taken[count] = t;
        ++count;
    }
}

// From a heap of this many bytes on (about the shared cache), the sort-down
// keeps its sifts in flight together; a heap in the caches sorts faster by
// the bottom-up sifts one after another, which compare less.
std::atomic<int64_t> interleave_from_bytes{int64_t(24) << 20};

template <class Word, int Ahead>
void heap_sort_words(Word* a, int64_t n, unsigned shift, int threads) {
    build_heap_words<Word, Ahead>(a, n, shift, threads);
    if (n * int64_t(sizeof(Word)) >= interleave_from_bytes.load(std::memory_order_relaxed)) {
        sort_down_words<Word>(a, n, shift);
        return;
    }
    for (int64_t ir = n; ir > 1;) {
        const Word taken = a[ir];
        a[ir] = a[1];
        if (--ir == 1) {
            a[1] = taken;
            return;
        }
        sift_words<Word, Ahead>(a, 1, ir, taken, shift);
    }
}

// n + 1 words aligned to 64 bytes (element 0 unused), advised for huge pages.
template <class Word> Word* heap_words(int64_t n) {
    const size_t bytes = (size_t(n + 1) * sizeof(Word) + 63) & ~size_t(63);
    auto* p = static_cast<Word*>(std::aligned_alloc(64, bytes));
    advise_huge_pages(p, bytes);
    return p;
}

// From this many keys on, the passes over the keys and pairs run on the
// worker threads, in blocks of this many.
constexpr int64_t PARALLEL_PASSES_FROM = int64_t(1) << 17;
constexpr int64_t PASS_BLOCK = int64_t(1) << 16;

// f(begin, end) over the blocks of [0, n): on `threads` workers from
// PARALLEL_PASSES_FROM on, else in one call.
template <class F> void over_blocks(int64_t n, int threads, F f) {
    if (n < PARALLEL_PASSES_FROM || threads <= 1) {
        f(int64_t(0), n);
        return;
    }
    tbb::task_arena arena{threads};
    arena.execute([&] {
        tbb::parallel_for(int64_t(0), (n + PASS_BLOCK - 1) / PASS_BLOCK,
                          [&](int64_t b) { f(b * PASS_BLOCK, std::min(n, (b + 1) * PASS_BLOCK)); });
    });
}

// The run equality of first_index_of_runs and unique_sorted_values.
inline bool same_run(double a, double b) {
    if (nan_class(a)) return nan_class(b);
    return a == b;
}

} // namespace

int compare_numeric_key(const void* a, const void* b) {
    if (indefinite(a)) return indefinite(b) ? 0 : -1;
    if (indefinite(b)) return 1;
    if (nan_class(a)) return nan_class(b) ? 0 : -1;
    if (nan_class(b)) return 1;
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    if (y > x) return -1;
    return x > y ? 1 : 0;
}

int compare_char_key(const void* a, const void* b) {
    if (nan_class(a)) return nan_class(b) ? 0 : -1;
    if (nan_class(b)) return 1;
    return std::memcmp(a, b, 8);
}

int heap_sort_with_index(double* keys, int64_t* positions, int64_t n, KeyComparator cmp) {
    if (n < 2) return 1;
    // 1-based views of the two arrays.
    auto key = [keys](int64_t i) -> double& { return keys[i - 1]; };
    auto pos = [positions](int64_t i) -> int64_t& { return positions[i - 1]; };
    int64_t l = n / 2 + 1, ir = n;
    for (;;) {
        double taken_key;
        int64_t taken_pos;
        if (l > 1) {
            --l;
            taken_key = key(l);
            taken_pos = pos(l);
        } else {
            taken_key = key(ir);
            taken_pos = pos(ir);
            key(ir) = key(1);
            pos(ir) = pos(1);
            if (--ir == 1) {
                key(1) = taken_key;
                pos(1) = taken_pos;
                return 1;
            }
        }
        int64_t i = l, j = l + l;
        while (j <= ir) {
            if (j < ir && cmp(&key(j), &key(j + 1)) < 0) ++j;
            if (cmp(&taken_key, &key(j)) < 0) {
                key(i) = key(j);
                pos(i) = pos(j);
                i = j;
                j += j;
            } else {
                break;
            }
        }
        key(i) = taken_key;
        pos(i) = taken_pos;
    }
}

int64_t heap_sort_set_interleave_from(int64_t bytes) {
    return interleave_from_bytes.exchange(bytes);
}

bool heap_sort_order(const double* keys, int64_t n, KeyComparator cmp, int64_t* order) {
    return heap_sort_order_on(keys, n, cmp, order, engine_max_threads());
}

bool heap_sort_order_on(const double* keys, int64_t n, KeyComparator cmp, int64_t* order,
                        int threads) {
    const bool numeric = cmp == compare_numeric_key;
    if (!numeric && cmp != compare_char_key) return false;
    if (n < 1 || n >= (int64_t(1) << 32)) return n == 0;
    if (n == 1) {
        order[0] = 0;
        return true;
    }
    // (order word, place) pairs, sorted by word; equal words keep their
    // places' order.
    auto* pairs = static_cast<uint64_t*>(std::malloc(size_t(n) * 2 * sizeof(uint64_t)));
    if (!pairs) return false;
    std::atomic<bool> refused{false};
    over_blocks(n, threads, [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            if (numeric) {
                if (!numeric_order_word(&keys[i], &pairs[2 * i])) {
                    refused.store(true, std::memory_order_relaxed);
                    return;
                }
            } else {
                pairs[2 * i] = char_order_word(&keys[i]);
            }
            pairs[2 * i + 1] = uint64_t(i);
        }
    });
    if (refused.load()) {
        std::free(pairs);
        return false;
    }
    // The pairs' sort runs on as many threads as the heap's build.
    tbb_sort_set_max_threads(threads);
    if (!tbb_sort_key_pairs(pairs, n)) {
        std::free(pairs);
        return false;
    }
    // The runs' count and their longest length, block by block: each block's
    // run starts (places k > 0 where the word changes), its first and last
    // and the longest run between two of them, joined in the blocks' order.
    struct BlockRuns {
        int64_t starts = 0, first = -1, last = -1, longest = 0;
    };
    std::vector<BlockRuns> block_runs(size_t((n + PASS_BLOCK - 1) / PASS_BLOCK));
    over_blocks(n, threads, [&](int64_t from, int64_t to) {
        BlockRuns r;
        for (int64_t k = std::max<int64_t>(from, 1); k < to; ++k)
            if (pairs[2 * k] != pairs[2 * k - 2]) {
                if (r.first < 0)
                    r.first = k;
                else
                    r.longest = std::max(r.longest, k - r.last);
                r.last = k;
                ++r.starts;
            }
        block_runs[size_t(from / PASS_BLOCK)] = r;
    });
    uint64_t runs = 1, longest = 1;
    int64_t last_start = 0;
    for (const BlockRuns& r : block_runs) {
        if (r.starts == 0) continue;
        runs += uint64_t(r.starts);
        longest = std::max({longest, uint64_t(r.first - last_start), uint64_t(r.longest)});
        last_start = r.last;
    }
    longest = std::max(longest, uint64_t(n - last_start));
    const bool ties = runs < uint64_t(n);
    if (!ties) {
        over_blocks(n, threads, [&](int64_t from, int64_t to) {
            for (int64_t k = from; k < to; ++k) order[k] = int64_t(pairs[2 * k + 1]);
        });
        std::free(pairs);
        return true;
    }
    unsigned bits = 0;
    while ((uint64_t(1) << bits) < longest) ++bits;
    if (bits < 32 && ((runs - 1) << bits) + ((uint64_t(1) << bits) - 1) <= 0xFFFFFFFFull) {
        // Each key's word is its run's rank above its number within the run
        // (its place in the runs' own order), in the keys' order.
        uint32_t* words = heap_words<uint32_t>(n);
        if (words) {
            // Each block's count of run starts (k > 0 where the word changes)
            // and the last place where a run starts in it (-1 for none).
            const int64_t blocks = (n + PASS_BLOCK - 1) / PASS_BLOCK;
            std::vector<uint32_t> first_run(size_t(blocks) + 1, 0);
            std::vector<int64_t> last_start(size_t(blocks), -1);
            auto starts_run = [&](int64_t k) { return k == 0 || pairs[2 * k] != pairs[2 * k - 2]; };
            over_blocks(n, threads, [&](int64_t from, int64_t to) {
                uint32_t starts = 0;
                int64_t last = -1;
                for (int64_t k = from; k < to; ++k)
                    if (starts_run(k)) {
                        starts += k > 0;
                        last = k;
                    }
                const size_t b = size_t(from / PASS_BLOCK);
                first_run[b + 1] = starts;
                last_start[b] = last;
            });
            // From here first_run[b] is the run rank at the start of block b
            // (before its first place).
            for (int64_t b = 1; b <= blocks; ++b) first_run[size_t(b)] += first_run[size_t(b - 1)];
            // The start of the run that holds a block's first place.
            auto run_start = [&](int64_t from) {
                if (starts_run(from)) return from;
                for (int64_t b = from / PASS_BLOCK - 1;; --b)
                    if (last_start[size_t(b)] >= 0) return last_start[size_t(b)];
            };
            over_blocks(n, threads, [&](int64_t from, int64_t to) {
                uint32_t run = first_run[size_t(from / PASS_BLOCK)];
                int64_t start = run_start(from);
                for (int64_t k = from; k < to; ++k) {
                    if (k > 0 && pairs[2 * k] != pairs[2 * k - 2]) {
                        ++run;
                        start = k;
                    }
                    words[1 + pairs[2 * k + 1]] = (run << bits) | uint32_t(k - start);
                }
            });
            heap_sort_words<uint32_t, 4>(words, n, bits, threads);
            const uint32_t within = (uint32_t(1) << bits) - 1;
            over_blocks(n, threads, [&](int64_t from, int64_t to) {
                // The sorted words' runs are the pairs' runs, at the same
                // places.
                int64_t start = run_start(from);
                for (int64_t k = from; k < to; ++k) {
                    const uint32_t w = words[1 + k];
                    if (k > from && (w >> bits) != (words[k] >> bits)) start = k;
                    order[k] = int64_t(pairs[2 * (start + int64_t(w & within)) + 1]);
                }
            });
            std::free(words);
            std::free(pairs);
            return true;
        }
    }
    // Each key's run rank above its place, in the keys' own order.
    uint64_t* words = heap_words<uint64_t>(n);
    if (!words) {
        std::free(pairs);
        return false;
    }
    uint64_t run = 0;
    for (int64_t k = 0; k < n; ++k) {
        if (k > 0 && pairs[2 * k] != pairs[2 * k - 2]) ++run;
        const uint64_t place = pairs[2 * k + 1];
        words[1 + place] = run << 32 | place;
    }
    std::free(pairs);
    heap_sort_words<uint64_t, 3>(words, n, 32, threads);
    for (int64_t k = 0; k < n; ++k) order[k] = int64_t(words[1 + k] & 0xFFFFFFFFull);
    std::free(words);
    return true;
}

void ranks_of_order(const int64_t* order, int64_t n, double* ranks) {
    // A permutation: no two places write the same rank.
    over_blocks(n, engine_max_threads(), [&](int64_t from, int64_t to) {
        for (int64_t k = from; k < to; ++k) ranks[order[k]] = double(k + 1);
    });
}

int sort_with_index_as_heap(double* keys, int64_t* positions, int64_t n, KeyComparator cmp) {
    if (n < 2) return 1;
    auto* order = static_cast<int64_t*>(std::malloc(size_t(n) * sizeof(int64_t)));
    auto* before = static_cast<uint64_t*>(std::malloc(size_t(n) * 2 * sizeof(uint64_t)));
    if (!order || !before || !heap_sort_order(keys, n, cmp, order)) {
        std::free(order);
        std::free(before);
        return heap_sort_with_index(keys, positions, n, cmp);
    }
    for (int64_t i = 0; i < n; ++i) {
        std::memcpy(&before[2 * i], &keys[i], sizeof(double));
        before[2 * i + 1] = uint64_t(positions[i]);
    }
    for (int64_t k = 0; k < n; ++k) {
        const int64_t from = order[k];
        std::memcpy(&keys[k], &before[2 * from], sizeof(double));
        positions[k] = int64_t(before[2 * from + 1]);
    }
    std::free(order);
    std::free(before);
    return 1;
}

int64_t first_index_of_runs(double* values, const int64_t* positions, int64_t n) {
    if (n < 1) return 0;
    int64_t count = 0;
    double run_start = values[0];
    values[count++] = double(positions[0]);
    for (int64_t i = 1; i < n; ++i) {
        const double v = values[i];
        if (same_run(run_start, v)) continue;
        run_start = v;
        values[count++] = double(positions[i]);
    }
    return count;
}

int64_t unique_sorted_values(double* values, int64_t n) {
    if (n < 1) return 0;
    int64_t count = 1;
    for (int64_t i = 1; i < n; ++i)
        if (!same_run(values[count - 1], values[i])) values[count++] = values[i];
    return count;
}

bool read_order_flag(const ValueDescriptor* flag, bool* numeric) {
    double f;
    if (type_code(flag) == SCALAR)
        f = flag->inl.d;
    else if (type_code(flag) == MAT && flag->data)
        f = *static_cast<const double*>(flag->data);
    else
        return false;
    *numeric = truncate_to_int32(f) != 0;
    return true;
}

int own_real_keys(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* x, bool drop_metadata) {
    if (value_is_complex(x) && !drop_negligible_imag(ctx, x)) return ERR_COMPLEX;
    if (drop_metadata && value_is_dataframe(x)) {
        value_drop_metadata(ws, x);
        x->inl = ValueInline{};
    }
    if (!value_owns_data(x)) {
        const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
        double* copy = owned_copy_buffer(x, n);
        if (!copy) return ERR_NO_MEMORY;
        x->data = copy;
        x->count = n;
        x->type &= ~tw::NOT_OWNED;
    }
    return 0;
}
