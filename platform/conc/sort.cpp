// The parallel sorts of conc_sort.h over oneTBB's parallel_sort, and a
// parallel radix sort for long columns of doubles and for key pairs. No
// sort compares doubles with a plain `<`, which treats a NaN as equal to
// everything, breaks the sort's contract and can make it read outside the
// range: doubles are sorted as total-order integer keys, records through
// one class key that makes the NaN classes a strict weak order.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "conc_sort.h"

namespace {

std::atomic<int> g_max_threads{0};

// f(t) for each part t of parts: in place for one part, else each part a
// task of its own, taken as threads come free.
template <class F> void for_each_part(int parts, F& f) {
    if (parts == 1) {
        f(0);
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int>(0, parts, 1),
        [&](const tbb::blocked_range<int>& r) {
            for (int t = r.begin(); t < r.end(); ++t) f(t);
        },
        tbb::simple_partitioner());
}

constexpr uint64_t SIGN = 0x8000000000000000ull;
constexpr uint64_t EXPONENT = 0x7FF0000000000000ull;

// Ascending keys: 0 for a plain NaN, 1 for any other NaN, and for a number
// its bits mapped so that unsigned order is numeric order (negatives
// reversed); the least number, -Inf, maps above 1. -0 maps just below +0,
// which refines their equality.
inline uint64_t class_key(double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    if ((b & ~SIGN) > EXPONENT) return ((b >> 48) & 0x7FFF) == 0x7FF8 ? 0 : 1;
    return (b & SIGN) ? ~b : (b | SIGN);
}

int threads_outside_workers() {
    const int n = g_max_threads.load(std::memory_order_relaxed);
    if (n > 0) return n;
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? int(hw) : 1;
}

// Below this many elements the sort stays on the calling thread.
constexpr int64_t SERIAL_BELOW = 1 << 14;

// Runs work(parallel) where the sort belongs: on the calling thread for short
// ranges or a single thread; on a worker of a pool within that arena, sharing
// its threads; elsewhere (an application thread, which holds slot 0 of an
// arena it has joined) in an arena of the engine's size.
template <class Work> void run_sort(int64_t n, Work work) {
    if (n < SERIAL_BELOW) {
        work(false);
        return;
    }
    const int slot = tbb::this_task_arena::current_thread_index();
    if (slot != tbb::task_arena::not_initialized && slot > 0) {
        work(true);
        return;
    }
    const int threads = threads_outside_workers();
    if (threads <= 1) {
        work(false);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] { work(true); });
}

template <class T, class Less> void sort_range(T* first, int64_t n, Less less) {
    if (n < 2) return;
    run_sort(n, [&](bool parallel) {
        if (parallel)
            tbb::parallel_sort(first, first + n, less);
        else
            std::sort(first, first + n, less);
    });
}

// From this many keys on, the radix sort beats the comparison sort.
constexpr int64_t RADIX_FROM = 1 << 16;

// The least-significant-digit radix sort: 11 bits a pass, six passes over
// the 64-bit keys, each element moving to its digit's place; a pass whose
// digit is the same in every key is skipped. Stable. The n records are
// split into parts, four per thread: each part counts its digits, the counts
// give every part's places for each digit, and the parts are written there
// at the same time. False when the scratch array cannot be had.
constexpr int DIGIT_BITS = 11;
constexpr int DIGITS = 1 << DIGIT_BITS;
constexpr int PASSES = (64 + DIGIT_BITS - 1) / DIGIT_BITS;

template <class Rec, class KeyOf>
bool radix_sort(Rec* a, int64_t n, KeyOf key, bool parallel, const Rec* in = nullptr) {
    if (!in) in = a;
    Rec* scratch = static_cast<Rec*>(std::malloc(size_t(n) * sizeof(Rec)));
    if (!scratch) return false;
    int parts = 1;
    if (parallel) {
        // Four parts a thread, taken as threads come free: a thread that
        // the machine's load holds back delays no pass by a whole share.
        parts = std::min(4 * tbb::this_task_arena::max_concurrency(), 256);
        parts = int(std::max<int64_t>(1, std::min<int64_t>(parts, n / (SERIAL_BELOW / 4))));
    }
    auto part_begin = [&](int t) { return n * t / parts; };
    auto each_part = [&](auto f) { for_each_part(parts, f); };
    auto digit = [&](const Rec& r, int pass) {
        return size_t(key(r) >> (pass * DIGIT_BITS)) & (DIGITS - 1);
    };
    std::vector<int64_t> counts(size_t(parts) * DIGITS);
    // Which passes sort anything: the digits of every pass counted once.
    std::vector<std::array<int64_t, DIGITS>> all(size_t(parts) * PASSES);
    each_part([&](int t) {
        auto* c = &all[size_t(t) * PASSES];
        for (int p = 0; p < PASSES; ++p) c[p].fill(0);
        for (int64_t i = part_begin(t); i < part_begin(t + 1); ++i) {
            const uint64_t k = key(in[i]);
            for (int p = 0; p < PASSES; ++p) ++c[p][size_t(k >> (p * DIGIT_BITS)) & (DIGITS - 1)];
        }
    });
    // The passes whose digit varies.
    bool sorts[PASSES];
    int varying = 0;
    for (int p = 0; p < PASSES; ++p) {
        bool one_digit = false;
        for (size_t d = 0; d < size_t(DIGITS) && !one_digit; ++d) {
            int64_t total = 0;
            for (int t = 0; t < parts; ++t) total += all[size_t(t) * PASSES + size_t(p)][d];
            one_digit = total == n;
            if (total) break;
        }
        sorts[p] = !one_digit;
        varying += sorts[p];
    }
    // From a source of its own, the first pass writes a or the scratch as
    // makes the last pass end in a.
    const Rec* from = in;
    Rec* to = in != a && varying % 2 ? a : scratch;
    Rec* other = to == a ? scratch : a;
    bool moved = false;
    for (int p = 0; p < PASSES; ++p) {
        if (!sorts[p]) continue;
        // The parts' own counts of this pass's digit (the parts hold other
        // elements after an earlier pass).
        if (!moved) {
            for (int t = 0; t < parts; ++t)
                std::copy(all[size_t(t) * PASSES + size_t(p)].begin(),
                          all[size_t(t) * PASSES + size_t(p)].end(), &counts[size_t(t) * DIGITS]);
        } else {
            each_part([&](int t) {
                int64_t* c = &counts[size_t(t) * DIGITS];
                std::fill(c, c + DIGITS, 0);
                for (int64_t i = part_begin(t); i < part_begin(t + 1); ++i) ++c[digit(from[i], p)];
            });
        }
        int64_t place = 0;
        for (size_t d = 0; d < size_t(DIGITS); ++d)
            for (int t = 0; t < parts; ++t) {
                const int64_t c = counts[size_t(t) * DIGITS + d];
                counts[size_t(t) * DIGITS + d] = place;
                place += c;
            }
        each_part([&](int t) {
            int64_t* at = &counts[size_t(t) * DIGITS];
            for (int64_t i = part_begin(t); i < part_begin(t + 1); ++i)
                to[at[digit(from[i], p)]++] = from[i];
        });
        from = to;
        std::swap(to, other);
        moved = true;
    }
    if (from != a)
        each_part([&](int t) {
            std::copy(from + part_begin(t), from + part_begin(t + 1), a + part_begin(t));
        });
    std::free(scratch);
    return true;
}

// A record of W words in their lexicographic order.
template <int W> struct Words { uint64_t w[W]; };
template <int W> inline bool operator<(const Words<W>& a, const Words<W>& b) {
    for (int i = 0; i < W; ++i)
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i];
    return false;
}

template <int W> void sort_words(uint64_t* records, int64_t n) {
    auto* r = reinterpret_cast<Words<W>*>(records);
    sort_range(r, n, [](const Words<W>& a, const Words<W>& b) { return a < b; });
}

struct KeyPair {
    uint64_t key;
    uint64_t payload;
};

// The doubles' own words, read and written as unsigned keys while they are
// sorted; the type may alias the doubles it overlays.
struct __attribute__((may_alias)) Key {
    uint64_t bits;
};
inline bool operator<(Key a, Key b) {
    return a.bits < b.bits;
}

// IEEE total order as unsigned order: negatives reversed below the
// positives. NaNs of either sign end up at the two ends.
inline uint64_t to_total_order(uint64_t b) {
    return (b & SIGN) ? ~b : (b | SIGN);
}
inline uint64_t from_total_order(uint64_t k) {
    return (k & SIGN) ? (k & ~SIGN) : ~k;
}

inline bool is_nan_bits(uint64_t b) {
    return (b & ~SIGN) > EXPONENT;
}
inline bool is_plain_nan_bits(uint64_t b) {
    return ((b >> 48) & 0x7FFF) == 0x7FF8;
}

template <class F> void for_range(bool parallel, int64_t n, F f) {
    if (!parallel) {
        f(0, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, SERIAL_BELOW),
                      [&](const tbb::blocked_range<int64_t>& r) { f(r.begin(), r.end()); });
}

// The most-significant-digit sort of a long array of records (a column of
// doubles, key pairs): a pass over the whole array scatters the records by
// their key's top digit, and each digit's bucket is then sorted on its own,
// again by its next digit while it is longer than the caches hold, else by
// the radix sort above while it stays in the cache. The array crosses memory
// two or three times, where the six passes of the radix sort cross it
// twelve. Every step is stable, so the order is the radix sort's.
constexpr int64_t MSD_FROM = int64_t(1) << 16;
// A bucket of at most this many bytes is sorted in the cache.
constexpr int64_t IN_CACHE_BYTES = int64_t(1) << 20;
// A bucket of at least this many records is scattered by parts on the workers.
constexpr int64_t SCATTER_PARALLEL_FROM = int64_t(1) << 20;

// A longer bucket is scattered by a digit of as many bits as make its
// buckets about this many bytes long.
constexpr int64_t BUCKET_AIM_BYTES = int64_t(1) << 18;

struct Buckets {
    int count = 0;
    std::array<int64_t, DIGITS + 1> start;
};

// Scatters src[0, m) into dst by the digit of `bits` bits at `shift` of the
// key of enter(src[i]), writing enter(src[i]); stable. On the workers by parts
// when `parallel`.
template <class Rec, class KeyOf, class Enter>
void scatter_by_digit(const Rec* src, Rec* dst, int64_t m, int shift, int bits, KeyOf key,
                      Enter enter, bool parallel, Buckets& b) {
    const size_t digits = size_t(1) << bits, mask = digits - 1;
    int parts = 1;
    if (parallel) {
        parts = std::min(4 * tbb::this_task_arena::max_concurrency(), 64);
        parts = int(std::max<int64_t>(1, std::min<int64_t>(parts, m / (SERIAL_BELOW * 4))));
    }
    auto begin = [&](int t) { return m * t / parts; };
    auto each_part = [&](auto f) { for_each_part(parts, f); };
    std::vector<int64_t> counts(size_t(parts) * digits, 0);
    each_part([&](int t) {
        int64_t* c = &counts[size_t(t) * digits];
        for (int64_t i = begin(t); i < begin(t + 1); ++i)
            ++c[size_t(key(enter(src[i])) >> shift) & mask];
    });
    int64_t place = 0;
    for (size_t d = 0; d < digits; ++d) {
        b.start[d] = place;
        for (int t = 0; t < parts; ++t) {
            const int64_t c = counts[size_t(t) * digits + d];
            counts[size_t(t) * digits + d] = place;
            place += c;
        }
    }
    b.start[digits] = place;
    b.count = int(digits);
    each_part([&](int t) {
        int64_t* at = &counts[size_t(t) * digits];
        for (int64_t i = begin(t); i < begin(t + 1); ++i) {
            const Rec r = enter(src[i]);
            dst[at[size_t(key(r) >> shift) & mask]++] = r;
        }
    });
}

// Sorts each bucket of b by sort(at, length), on the workers when
// `parallel`, else one after another on the calling thread.
template <class Sort> void sort_buckets(const Buckets& b, Sort sort, bool parallel) {
    if (!parallel) {
        for (int d = 0; d < b.count; ++d) {
            const int64_t at = b.start[size_t(d)], len = b.start[size_t(d) + 1] - at;
            if (len > 0) sort(at, len);
        }
        return;
    }
    tbb::parallel_for(
        tbb::blocked_range<int>(0, b.count, 1),
        [&](const tbb::blocked_range<int>& r) {
            for (int d = r.begin(); d < r.end(); ++d) {
                const int64_t at = b.start[size_t(d)], len = b.start[size_t(d) + 1] - at;
                if (len > 0) sort(at, len);
            }
        },
        tbb::simple_partitioner());
}

// The stable sort of a bucket in the cache, src[0, m) into dst (which may be
// src), the keys' bits from `low` up all the same: one scatter by the next
// digit (of as many bits as leave about eight records a bucket) into scratch,
// then each short bucket sorted by insertion and a longer one by the radix
// sort, and leave(record) of each written to dst. Spread keys (the
// mantissas of a column of numbers) thus cross the bucket twice where the
// radix sort's passes crossed it once a digit. False, with nothing moved,
// when a quarter of the records would fall in long buckets or the scratch
// cannot be had.
constexpr int64_t INSERTION_UP_TO = 32;
// A bucket of this many records is sorted by the radix sort (whose counts of
// every digit cost more than a short bucket's merge sort).
constexpr int64_t RADIX_IN_CACHE_FROM = 4096;

template <class Rec, class KeyOf, class Leave>
bool sort_in_cache(const Rec* src, Rec* dst, int64_t m, int low, KeyOf key, Leave leave) {
    int bits = 1;
    while (bits < DIGIT_BITS && (m >> (bits + 1)) >= 8) ++bits;
    bits = std::min(bits, low);
    const int shift = low - bits;
    const size_t mask = (size_t(1) << bits) - 1;
    std::array<int64_t, DIGITS + 1> start{};
    for (int64_t i = 0; i < m; ++i) ++start[((size_t(key(src[i]) >> shift)) & mask) + 1];
    // Keys that gather in few values of the digit (texts of digits, values
    // repeated) leave long buckets, which the radix sort of the whole bucket
    // takes faster.
    int64_t in_long = 0;
    for (size_t d = 1; d <= mask + 1; ++d)
        if (start[d] > INSERTION_UP_TO) in_long += start[d];
    if (in_long > m / 4) return false;
    auto* s = static_cast<Rec*>(std::malloc(size_t(m) * sizeof(Rec)));
    if (!s) return false;
    for (size_t d = 1; d <= mask + 1; ++d) start[d] += start[d - 1];
    std::array<int64_t, DIGITS> at;
    std::copy(start.begin(), start.begin() + DIGITS, at.begin());
    for (int64_t i = 0; i < m; ++i) s[at[(size_t(key(src[i]) >> shift)) & mask]++] = src[i];
    for (size_t d = 0; d <= mask; ++d) {
        Rec* b = s + start[d];
        const int64_t len = start[d + 1] - start[d];
        if (len < 2 || shift == 0) continue;
        if (len <= INSERTION_UP_TO) {
            for (int64_t i = 1; i < len; ++i) {
                const Rec r = b[i];
                const uint64_t k = key(r);
                int64_t j = i;
                for (; j > 0 && key(b[j - 1]) > k; --j) b[j] = b[j - 1];
                b[j] = r;
            }
        } else if (len < RADIX_IN_CACHE_FROM || !radix_sort(b, len, key, false)) {
            std::stable_sort(b, b + len, [&](const Rec& x, const Rec& y) { return key(x) < key(y); });
        }
    }
    for (int64_t i = 0; i < m; ++i) dst[i] = leave(s[i]);
    std::free(s);
    return true;
}

// Sorts the records src[0, m), whose keys' bits from `low` up are all the
// same, stably, and writes leave(record) of each to dst, which may be src
// itself. tmp is scratch of m records other than src's (it may be dst's).
// On the workers when `parallel`.
template <class Rec, class KeyOf, class Leave>
void msd_sort(Rec* src, Rec* dst, Rec* tmp, int64_t m, int low, KeyOf key, Leave leave,
              bool parallel) {
    if (m * int64_t(sizeof(Rec)) <= IN_CACHE_BYTES || low == 0) {
        if (low > 0 && m >= 256 && sort_in_cache(src, dst, m, low, key, leave)) return;
        // With no bits left the keys are all one: their order stands.
        if (low > 0 && (m < 256 || !radix_sort(src, m, key, false)))
            std::stable_sort(src, src + m,
                             [&](const Rec& x, const Rec& y) { return key(x) < key(y); });
        for (int64_t i = 0; i < m; ++i) dst[i] = leave(src[i]);
        return;
    }
    int bits = 1;
    while (bits < DIGIT_BITS && (m >> bits) * int64_t(sizeof(Rec)) > BUCKET_AIM_BYTES) ++bits;
    bits = std::min(bits, low);
    Buckets b;
    scatter_by_digit(
        src, tmp, m, low - bits, bits, key, [](const Rec& r) { return r; },
        parallel && m >= SCATTER_PARALLEL_FROM, b);
    // The sorted buckets land in dst; src is their scratch now.
    sort_buckets(
        b,
        [&](int64_t at, int64_t len) {
            msd_sort(tmp + at, dst + at, src + at, len, low - bits, key, leave, parallel);
        },
        parallel);
}

// The sort of a long array of records by their 64-bit keys, stable, on the
// workers when `parallel` (else on the calling thread, where it still crosses
// memory fewer times than the radix sort): enter(record) gives each the form
// whose key sorts, leave(record) its form back. False when the scratch
// cannot be had.
template <class Rec, class KeyOf, class Enter, class Leave>
bool msd_sort_records(Rec* a, int64_t n, KeyOf key, Enter enter, Leave leave, bool parallel) {
    auto* tmp = static_cast<Rec*>(std::malloc(size_t(n) * sizeof(Rec)));
    if (!tmp) return false;
    Buckets b;
    constexpr int top = 64 - DIGIT_BITS;
    scatter_by_digit(a, tmp, n, top, DIGIT_BITS, key, enter, parallel, b);
    sort_buckets(
        b,
        [&](int64_t at, int64_t len) {
            msd_sort(tmp + at, a + at, a + at, len, top, key, leave, parallel);
        },
        parallel);
    std::free(tmp);
    return true;
}

// msd_sort_records from src into dst, another array of n records, which
// src's top digit is scattered into straight away: no copy of src goes
// before the sort. Each bucket is then sorted within dst, its scratch a share
// of one array of n on the workers, else one array of the longest bucket's
// length used by bucket after bucket (a column of numbers gathers in a few
// of the top digit's buckets, so that is a part of n, and it is fresh memory
// touched once). False, with dst undefined and src as it was, when the
// scratch cannot be had.
template <class Rec, class KeyOf, class Enter, class Leave>
bool msd_sort_records_into(const Rec* src, Rec* dst, int64_t n, KeyOf key, Enter enter,
                           Leave leave, bool parallel) {
    Buckets b;
    constexpr int top = 64 - DIGIT_BITS;
    scatter_by_digit(src, dst, n, top, DIGIT_BITS, key, enter, parallel, b);
    int64_t longest = 0;
    for (int d = 0; d < b.count; ++d)
        longest = std::max(longest, b.start[size_t(d) + 1] - b.start[size_t(d)]);
    auto* tmp = static_cast<Rec*>(std::malloc(size_t(parallel ? n : longest) * sizeof(Rec)));
    if (!tmp) return false;
    sort_buckets(
        b,
        [&](int64_t at, int64_t len) {
            msd_sort(dst + at, dst + at, tmp + (parallel ? at : 0), len, top, key, leave,
                     parallel);
        },
        parallel);
    std::free(tmp);
    return true;
}

// On the calling thread alone, whether the digit-by-digit sort should go
// before the radix sort: unless the keys' digits that vary are few (integers
// leave the low digits at zero), whose passes the radix sort skips. Read from
// the first keys; either sort gives the same order.
template <class Rec, class KeyOf> bool digits_first_alone(const Rec* a, int64_t n, KeyOf key) {
    uint64_t any = 0, all = ~uint64_t(0);
    for (int64_t i = 0; i < std::min<int64_t>(n, 4096); ++i) {
        const uint64_t k = key(a[i]);
        any |= k;
        all &= k;
    }
    const uint64_t varying = any & ~all;
    int digits = 0;
    for (int p = 0; p < PASSES; ++p) digits += ((varying >> (p * DIGIT_BITS)) & (DIGITS - 1)) != 0;
    return digits > 3;
}

// After the total-order sort the negative NaNs lead and the positive ones
// trail; the engine's order wants all of them first, the plain NaNs before
// the others. False when the NaNs' scratch cannot be had.
bool regroup_nans(Key* k, int64_t n) {
    int64_t lead = 0, trail = 0;
    while (lead < n && is_nan_bits(k[lead].bits)) ++lead;
    while (trail < n - lead && is_nan_bits(k[n - 1 - trail].bits)) ++trail;
    if (lead + trail == 0) return true;
    std::vector<uint64_t> nans;
    try {
        nans.reserve(size_t(lead + trail));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int64_t i = 0; i < lead; ++i) nans.push_back(k[i].bits);
    for (int64_t i = n - trail; i < n; ++i) nans.push_back(k[i].bits);
    std::partition(nans.begin(), nans.end(), is_plain_nan_bits);
    std::memmove(k + lead + trail, k + lead, size_t(n - lead - trail) * sizeof(Key));
    for (size_t i = 0; i < nans.size(); ++i) k[i].bits = nans[i];
    return true;
}

bool record_less(const tbbSortRecord& a, const tbbSortRecord& b) {
    return class_key(a.value) < class_key(b.value);
}

// tbb_sort's work: the values sorted as total-order keys (plain unsigned
// comparisons), then their NaNs moved to the front.
void sort_doubles_in_place(double* values, int64_t n) {
    if (n < 2) return;
    Key* k = reinterpret_cast<Key*>(values);
    run_sort(n, [&](bool parallel) {
        // The radix sort reads each value's key as it goes, so the values
        // move as they are.
        if (n >= MSD_FROM &&
            (parallel ||
             digits_first_alone(k, n, [](const Key& x) { return to_total_order(x.bits); })) &&
            msd_sort_records(
                k, n, [](const Key& x) { return x.bits; },
                [](const Key& x) { return Key{to_total_order(x.bits)}; },
                [](const Key& x) { return Key{from_total_order(x.bits)}; }, parallel))
            return;
        if (n >= RADIX_FROM &&
            radix_sort(
                k, n, [](const Key& x) { return to_total_order(x.bits); }, parallel))
            return;
        for_range(parallel, n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) k[i].bits = to_total_order(k[i].bits);
        });
        if (parallel)
            tbb::parallel_sort(k, k + n);
        else
            std::sort(k, k + n);
        for_range(parallel, n, [&](int64_t a, int64_t b) {
            for (int64_t i = a; i < b; ++i) k[i].bits = from_total_order(k[i].bits);
        });
    });
    // Without room to regroup, the comparison sort by classes does it.
    if (!regroup_nans(k, n))
        sort_range(values, n, [](double a, double b) { return class_key(a) < class_key(b); });
}

} // namespace

extern "C" {

// The NaN flag only informs: the order is the same whatever it says.
void tbb_sort(double* values, int64_t n, int) {
    sort_doubles_in_place(values, n);
}

void tbb_sort_into(const double* values, double* sorted, int64_t n) {
    if (n < 1) return;
    const Key* from = reinterpret_cast<const Key*>(values);
    Key* k = reinterpret_cast<Key*>(sorted);
    const auto total = [](const Key& x) { return to_total_order(x.bits); };
    bool done = false;
    static_assert(MSD_FROM == RADIX_FROM);
    if (n >= MSD_FROM)
        run_sort(n, [&](bool parallel) {
            // Either sort reads the source in its first pass.
            if (parallel || digits_first_alone(from, n, total))
                done = msd_sort_records_into(
                    from, k, n, [](const Key& x) { return x.bits; },
                    [](const Key& x) { return Key{to_total_order(x.bits)}; },
                    [](const Key& x) { return Key{from_total_order(x.bits)}; }, parallel);
            else
                done = radix_sort(k, n, total, parallel, from);
        });
    if (!done) {
        std::memcpy(sorted, values, size_t(n) * sizeof(double));
        sort_doubles_in_place(sorted, n);
        return;
    }
    if (!regroup_nans(k, n))
        sort_range(sorted, n, [](double a, double b) { return class_key(a) < class_key(b); });
}

void tbb_sort_struct(tbbSortRecord* records, int64_t n, int) {
    sort_range(records, n, record_less);
}

void tbb_sort_struct_robust(tbbSortRecord* records, int64_t n, int) {
    if (n >= 2) std::stable_sort(records, records + n, record_less);
}

int tbb_sort_words(uint64_t* records, int64_t n, int width) {
    if (width < 1 || width > 8) return 0;
    if (n < 2) return 1;
    switch (width) {
    case 1:
        sort_words<1>(records, n);
        break;
    case 2:
        sort_words<2>(records, n);
        break;
    case 3:
        sort_words<3>(records, n);
        break;
    case 4:
        sort_words<4>(records, n);
        break;
    case 5:
        sort_words<5>(records, n);
        break;
    case 6:
        sort_words<6>(records, n);
        break;
    case 7:
        sort_words<7>(records, n);
        break;
    default:
        sort_words<8>(records, n);
        break;
    }
    return 1;
}

int tbb_sort_key_pairs(uint64_t* pairs, int64_t n) {
    if (n < 2) return 1;
    auto* p = reinterpret_cast<KeyPair*>(pairs);
    if (n < 1024) {
        std::stable_sort(p, p + n,
                         [](const KeyPair& a, const KeyPair& b) { return a.key < b.key; });
        return 1;
    }
    bool sorted = true;
    run_sort(n, [&](bool parallel) {
        const auto key = [](const KeyPair& r) { return r.key; };
        const auto same = [](const KeyPair& r) { return r; };
        sorted = (n >= MSD_FROM && (parallel || digits_first_alone(p, n, key)) &&
                  msd_sort_records(p, n, key, same, same, parallel)) ||
                 radix_sort(p, n, key, parallel);
    });
    return sorted ? 1 : 0;
}

void tbb_sort_set_max_threads(int n) {
    g_max_threads.store(n < 1 ? 1 : n, std::memory_order_relaxed);
}

int tbb_sort_max_threads(void) {
    return threads_outside_workers();
}

} // extern "C"
