// Row-key hashes, key comparison, repeated rows and the row pairs of hash
// joins. The hashes index the rows; every match they suggest is confirmed by
// comparing the key cells, so that colliding hashes never join or merge rows
// whose keys differ. The joins hash, index and probe their rows on as many
// threads as the BLAS may use, each block of rows producing its pairs in
// order, so the result is the same on any thread count.
#include "dataframe/df_rows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_sort.h>
#include <tbb/task_arena.h>

#include "dataframe/df_internal.h"
#include "mkl.h"

namespace df {

namespace {

constexpr uint64_t NON_FINITE_BITS = 0x7FFFFFFF00000000ull;

// Rows per block of the parallel loops; fewer rows run on the calling thread.
constexpr int64_t ROW_BLOCK = 1 << 15;

// The loops below run in an arena of as many threads as the BLAS may use;
// on one thread, on the calling thread alone (the default arena would take
// every core).
template <class F> void in_arena(F&& f) {
    tbb::task_arena arena(std::max(mkl::mkl_get_max_threads(), 1));
    arena.execute(f);
}

// fn(begin, end) over blocks of rows 0 .. n-1, in parallel.
template <class F> void for_row_blocks(int64_t n, F&& fn) {
    if (n <= ROW_BLOCK || mkl::mkl_get_max_threads() <= 1) {
        fn(int64_t(0), n);
        return;
    }
    in_arena([&] {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, ROW_BLOCK),
                          [&](const tbb::blocked_range<int64_t>& b) { fn(b.begin(), b.end()); });
    });
}

// fn(b) for every block number b of 0 .. count-1, in parallel.
template <class F> void for_each_block(int64_t count, F&& fn) {
    if (count <= 1 || mkl::mkl_get_max_threads() <= 1) {
        for (int64_t b = 0; b < count; ++b) fn(b);
        return;
    }
    in_arena([&] {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t b = r.begin(); b != r.end(); ++b) fn(b);
                          });
    });
}

// What a key cell counts by: its label text (and its length), or its
// normalised bytes.
struct CellKey {
    const char* text;
    uint64_t bits; // the text's length for a text, its number for a text id
    bool is_id;
};

CellKey cell_key(const RowKeys& k, int64_t row, size_t key) {
    const double x = k.data[row * k.cols + k.columns[key]];
    if (tbbIntStrHash labels = k.labels[key]) {
        if (std::isfinite(x) && x > -2147483649.0 && x < 2147483648.0) {
            const int32_t n = static_cast<int32_t>(x);
            if (const DenseLabels* d = key < k.dense.size() ? k.dense[key].get() : nullptr) {
                if (n >= 0 && size_t(n) < d->has.size() && d->has[size_t(n)]) {
                    if (!d->id.empty()) return {nullptr, uint64_t(d->id[size_t(n)]), true};
                    return {d->text[size_t(n)].data(), d->text[size_t(n)].size(), false};
                }
            } else if (const char* t = tbbIntStrHashValue(labels, n)) {
                return {t, strlen(t), false};
            }
        }
    }
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) bits = NON_FINITE_BITS;
    return {nullptr, bits, false};
}

// The labels by key when the keys run from 0 without large gaps, so that a
// cell finds its text without a table lookup.
std::shared_ptr<DenseLabels> dense_labels(tbbIntStrHash labels) {
    if (!labels) return nullptr;
    try {
        // Most tables number their n labels 0 .. n-1: their texts are viewed
        // in place, one lookup per label.
        const long n = tbbIntStrHashSize(labels);
        if (n > 0 && n <= INT32_MAX) {
            auto out = std::make_shared<DenseLabels>();
            out->text.resize(size_t(n));
            std::atomic<bool> all{true};
            for_row_blocks(n, [&](int64_t begin, int64_t end) {
                for (int64_t key = begin; key < end && all.load(std::memory_order_relaxed); ++key) {
                    const char* t = tbbIntStrHashValue(labels, int32_t(key));
                    if (!t)
                        all.store(false, std::memory_order_relaxed);
                    else
                        out->text[size_t(key)] = t;
                }
            });
            if (all.load()) {
                out->has.assign(size_t(n), 1);
                return out;
            }
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    int32_t* keys = nullptr;
    char** texts = nullptr;
    long n = 0;
    if (tbbIntStrHashPairs(labels, &keys, &texts, &n, 1) != 0) return nullptr;
    std::shared_ptr<DenseLabels> out;
    if (n > 0 && keys[0] >= 0 && keys[n - 1] < 4 * n + 1024) {
        try {
            out = std::make_shared<DenseLabels>();
            size_t total = 0;
            for (long i = 0; i < n; ++i) total += strlen(texts[i]);
            // Reserved whole, so that the views stay where the texts are.
            out->pool.reserve(total);
            out->text.resize(size_t(keys[n - 1]) + 1);
            out->has.assign(size_t(keys[n - 1]) + 1, 0);
            for (long i = 0; i < n; ++i) {
                const size_t at = out->pool.size(), length = strlen(texts[i]);
                out->pool.append(texts[i], length);
                out->text[size_t(keys[i])] = std::string_view(out->pool.data() + at, length);
                out->has[size_t(keys[i])] = 1;
            }
        } catch (const std::bad_alloc&) {
            out.reset();
        }
    }
    for (long i = 0; i < n; ++i) free(texts[i]);
    free(texts);
    free(keys);
    return out;
}

} // namespace

RowKeys row_keys_of(WorkspaceInfo* ws, const ValueDescriptor* v, const std::vector<int64_t>& keys) {
    RowKeys k;
    k.data = static_cast<const double*>(v->data);
    k.rows = v->rows;
    k.cols = v->cols;
    k.columns = keys;
    for (int64_t c : keys) {
        const columnMetadata* r = column_of(ws, v, uint64_t(c));
        tbbIntStrHash labels = r && is_text_type(r->type) ? column_labels(r) : nullptr;
        k.labels.push_back(labels);
        k.dense.push_back(dense_labels(labels));
    }
    return k;
}

uint64_t hash64_with_seed(const void* data, size_t length, uint64_t seed) {
    return XXH3_64bits_withSeed(data, length, seed);
}

uint64_t row_hash(const RowKeys& k, int64_t row, Hash64 hash) {
    uint64_t h = 0;
    if (!k.code.empty()) {
        const size_t nk = k.columns.size();
        for (size_t key = 0; key < nk; ++key)
            h = hash(&k.code[size_t(row) * nk + key], sizeof(uint64_t), h);
        return h;
    }
    for (size_t key = 0; key < k.columns.size(); ++key) {
        const CellKey c = cell_key(k, row, key);
        h = c.text ? hash(c.text, c.bits, h) : hash(&c.bits, sizeof c.bits, h);
    }
    return h;
}

bool rows_equal(const RowKeys& a, int64_t ra, const RowKeys& b, int64_t rb) {
    if (!a.code.empty() && !b.code.empty() && a.columns.size() == b.columns.size()) {
        const size_t nk = a.columns.size();
        for (size_t key = 0; key < nk; ++key) {
            const size_t i = size_t(ra) * nk + key, j = size_t(rb) * nk + key;
            if (a.code[i] != b.code[j] || a.code_is_id[i] != b.code_is_id[j]) return false;
        }
        return true;
    }
    for (size_t key = 0; key < a.columns.size() && key < b.columns.size(); ++key) {
        const CellKey x = cell_key(a, ra, key), y = cell_key(b, rb, key);
        if (!x.text != !y.text || x.is_id != y.is_id || x.bits != y.bits) return false;
        if (x.text && memcmp(x.text, y.text, x.bits) != 0) return false;
    }
    return true;
}

namespace {

// The codes of RowKeys::code, where no key column of k counts by its texts:
// a cell's text id or its normalised bits, the very values the cell
// comparison and the row hash use.
void fill_codes(RowKeys& k) {
    k.coded = false;
    k.code.clear();
    k.code_is_id.clear();
    for (size_t key = 0; key < k.columns.size(); ++key) {
        const DenseLabels* d = key < k.dense.size() ? k.dense[key].get() : nullptr;
        if (k.labels[key] && (!d || d->id.empty())) return;
    }
    k.coded = true;
    const size_t nk = k.columns.size();
    if (nk < 2) return;
    k.code.resize(size_t(k.rows) * nk);
    k.code_is_id.resize(k.code.size());
    for_row_blocks(k.rows, [&](int64_t begin, int64_t end) {
        for (int64_t r = begin; r < end; ++r)
            for (size_t key = 0; key < nk; ++key) {
                const CellKey c = cell_key(k, r, key);
                k.code[size_t(r) * nk + key] = c.bits;
                k.code_is_id[size_t(r) * nk + key] = c.is_id;
            }
    });
}

} // namespace

namespace {

// Numbers distinct texts in the order they are first met: an open-addressing
// table of ids by the texts' hashes, sized once to the texts it will see.
class TextIds {
  public:
    explicit TextIds(size_t texts) {
        size_t n = 16;
        while (n < 2 * texts) n *= 2;
        slots_.assign(n, Slot{0, -1});
        mask_ = n - 1;
        first_.reserve(texts);
    }

    static uint64_t hash(std::string_view t) { return XXH3_64bits(t.data(), t.size()); }

    // The id of t, whose hash is h.
    int64_t id(std::string_view t, uint64_t h) {
        const uint32_t tag = uint32_t(h >> 32);
        for (size_t s = size_t(h) & mask_;; s = (s + 1) & mask_) {
            Slot& x = slots_[s];
            if (x.id < 0) {
                x = Slot{tag, int32_t(first_.size())};
                first_.push_back(t);
                return x.id;
            }
            if (x.tag == tag && first_[size_t(x.id)] == t) return x.id;
        }
    }

  private:
    struct Slot {
        uint32_t tag; // the hash's high half
        int32_t id;   // -1 for a free slot
    };
    std::vector<Slot> slots_;
    std::vector<std::string_view> first_;
    size_t mask_ = 0;
};

} // namespace

void assign_text_ids(RowKeys& a, RowKeys* b) {
    for (size_t key = 0; key < a.dense.size(); ++key) {
        DenseLabels* da = a.dense[key].get();
        DenseLabels* db = b && key < b->dense.size() ? b->dense[key].get() : nullptr;
        if (!da || (b && !db)) continue;
        // Key columns of one label table share their labels' ids.
        const bool shared = db && (da == db || a.labels[key] == b->labels[key]);
        if (shared) db = nullptr;
        TextIds ids(da->text.size() + (db ? db->text.size() : 0));
        std::vector<uint64_t> hashes;
        for (DenseLabels* d : {da, db}) {
            if (!d) continue;
            // The texts are hashed on the row threads, numbered in order.
            const int64_t n = int64_t(d->text.size());
            hashes.resize(size_t(n));
            for_row_blocks(n, [&](int64_t begin, int64_t end) {
                for (int64_t t = begin; t < end; ++t)
                    if (d->has[size_t(t)]) hashes[size_t(t)] = TextIds::hash(d->text[size_t(t)]);
            });
            d->id.assign(size_t(n), -1);
            for (int64_t t = 0; t < n; ++t)
                if (d->has[size_t(t)])
                    d->id[size_t(t)] = ids.id(d->text[size_t(t)], hashes[size_t(t)]);
        }
        if (shared) b->dense[key] = a.dense[key];
    }
    fill_codes(a);
    if (b) fill_codes(*b);
}

namespace {

// Whether a single key column kept as codes (on every operand given) can take
// the code paths below, whose group numbers are 32-bit.
bool single_code_key(const RowKeys& k) {
    return k.columns.size() == 1 && k.coded && k.rows < (int64_t(1) << 30);
}

// The code of row r's single key: a text id or a number's normalised bits.
struct Code {
    uint64_t bits;
    uint8_t is_id;
};
// The codes of a single coded key column, read from its cells with the rules
// of cell_key: a labelled cell's text id, a number's normalised bits.
class SingleKey {
  public:
    explicit SingleKey(const RowKeys& k)
        : cells_(k.data + k.columns[0]), stride_(k.cols),
          ids_(k.labels[0] ? k.dense[0]->id.data() : nullptr),
          labels_(k.labels[0] ? double(k.dense[0]->id.size()) : 0.0) {}

    Code operator()(int64_t r) const {
        const double x = cells_[r * stride_];
        // Keys of labels truncate towards 0; an id is -1 where a key has no
        // label.
        if (ids_ && x > -1.0 && x < labels_) {
            const int64_t id = ids_[size_t(x)];
            if (id >= 0) return Code{uint64_t(id), 1};
        }
        uint64_t bits;
        memcpy(&bits, &x, sizeof bits);
        if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) bits = NON_FINITE_BITS;
        return Code{bits, 0};
    }

  private:
    const double* cells_;
    int64_t stride_;
    const int64_t* ids_;
    double labels_;
};

// The hash of a code: hash64_with_seed inlined, or any other Hash64.
struct InlineHash {
    uint64_t operator()(uint64_t code, uint8_t is_id) const {
        return XXH3_64bits_withSeed(&code, sizeof code, is_id);
    }
};
struct GivenHash {
    Hash64 hash;
    uint64_t operator()(uint64_t code, uint8_t is_id) const {
        return hash(&code, sizeof code, is_id);
    }
};

// Groups of rows of equal single keys. Each key that add() meets gets a group
// number; find() gives the group of a key, or -1 where add() never met it.
// Where the keys of the operand that prepare() reads are all text ids, or all
// whole numbers, over a range not much wider than its rows (missing and other
// non-finite keys aside, which share one group), the group is the key's place
// in that range and no hash is made; otherwise an open-addressing table of
// the codes numbers the keys in the order they are first met.
template <class H> class CodeGroups {
  public:
    CodeGroups(H hash) : hash_(hash) {}

    void prepare(const RowKeys& k, KeyIndexing indexing, int64_t expected_keys) {
        direct_ = indexing == INDEX_ANY && dense_range(k);
        if (direct_) {
            groups_ = span_ + 1;
            return;
        }
        size_t n = 16;
        while (n < 2 * size_t(expected_keys)) n *= 2;
        slots_.assign(n, Slot{0, -1, 0});
        mask_ = n - 1;
    }

    int64_t groups() const { return groups_; }

    int32_t add(uint64_t code, uint8_t is_id) {
        if (direct_) return int32_t(direct_group(code, is_id));
        if (2 * size_t(groups_ + 1) > slots_.size()) grow();
        for (size_t s = size_t(hash_(code, is_id)) & mask_;; s = (s + 1) & mask_) {
            Slot& x = slots_[s];
            if (x.group < 0) {
                x = Slot{code, int32_t(groups_), is_id};
                return int32_t(groups_++);
            }
            if (x.code == code && x.is_id == is_id) return x.group;
        }
    }

    int64_t find(uint64_t code, uint8_t is_id) const {
        if (direct_) return direct_group(code, is_id);
        for (size_t s = size_t(hash_(code, is_id)) & mask_;; s = (s + 1) & mask_) {
            const Slot& x = slots_[s];
            if (x.group < 0) return -1;
            if (x.code == code && x.is_id == is_id) return x.group;
        }
    }

  private:
    struct Slot {
        uint64_t code;
        int32_t group; // -1 for a free slot
        uint8_t is_id;
    };

    static uint64_t bits_of(double x) {
        uint64_t b;
        memcpy(&b, &x, sizeof b);
        return b;
    }

    // Sets ids_, lo_ and span_ when every key of k is a text id, or every
    // one a whole number of exact bits (so not -0), within 2 * rows + 1024
    // of each other.
    bool dense_range(const RowKeys& k) {
        struct Range {
            int64_t lo = INT64_MAX, hi = INT64_MIN;
            bool any_id = false, any_number = false, fits = true;
        };
        const SingleKey code_of(k);
        const int64_t blocks = (k.rows + ROW_BLOCK - 1) / ROW_BLOCK;
        std::vector<Range> parts(static_cast<size_t>(blocks));
        for_each_block(blocks, [&](int64_t b) {
            Range& p = parts[size_t(b)];
            const int64_t end = std::min(k.rows, (b + 1) * ROW_BLOCK);
            for (int64_t r = b * ROW_BLOCK; r < end; ++r) {
                const Code c = code_of(r);
                int64_t v;
                if (c.is_id) {
                    p.any_id = true;
                    v = int64_t(c.bits);
                } else {
                    if (c.bits == NON_FINITE_BITS) continue;
                    p.any_number = true;
                    double x;
                    memcpy(&x, &c.bits, sizeof x);
                    v = x > -9007199254740992.0 && x < 9007199254740992.0 ? int64_t(x) : 0;
                    if (bits_of(double(v)) != c.bits) p.fits = false;
                }
                p.lo = std::min(p.lo, v);
                p.hi = std::max(p.hi, v);
                if (!p.fits || (p.any_id && p.any_number)) return;
            }
        });
        Range all;
        for (const Range& p : parts) {
            all.lo = std::min(all.lo, p.lo);
            all.hi = std::max(all.hi, p.hi);
            all.any_id |= p.any_id;
            all.any_number |= p.any_number;
            all.fits &= p.fits;
        }
        if (!all.fits || (all.any_id && all.any_number)) return false;
        ids_ = all.any_id;
        lo_ = all.lo <= all.hi ? all.lo : 0;
        span_ = all.lo <= all.hi ? all.hi - all.lo + 1 : 0;
        return span_ <= 2 * k.rows + 1024;
    }

    // The key's place in the range, span_ for a non-finite number, -1 for a
    // key outside.
    int64_t direct_group(uint64_t code, uint8_t is_id) const {
        if (!is_id && code == NON_FINITE_BITS) return span_;
        if (bool(is_id) != ids_) return -1;
        if (ids_) {
            const uint64_t at = code - uint64_t(lo_);
            return at < uint64_t(span_) ? int64_t(at) : -1;
        }
        double x;
        memcpy(&x, &code, sizeof x);
        if (!(x >= double(lo_) && x < double(lo_) + double(span_))) return -1;
        const int64_t v = int64_t(x);
        return bits_of(double(v)) == code ? v - lo_ : -1;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(2 * old.size(), Slot{0, -1, 0});
        mask_ = slots_.size() - 1;
        for (const Slot& x : old) {
            if (x.group < 0) continue;
            size_t s = size_t(hash_(x.code, x.is_id)) & mask_;
            while (slots_[s].group >= 0) s = (s + 1) & mask_;
            slots_[s] = x;
        }
    }

    H hash_;
    bool direct_ = false;
    bool ids_ = false;
    int64_t lo_ = 0, span_ = 0;
    int64_t groups_ = 0;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

template <class H>
std::vector<int64_t> first_code_occurrences(const RowKeys& k, H hash, bool stop_early,
                                            bool* repeated, KeyIndexing indexing) {
    std::vector<int64_t> first(static_cast<size_t>(k.rows));
    CodeGroups<H> groups(hash);
    const SingleKey code_of(k);
    groups.prepare(k, indexing, std::min<int64_t>(k.rows, 1 << 16));
    // The first row of each group; hashed groups come numbered in order.
    std::vector<int32_t> first_row(size_t(groups.groups()), -1);
    *repeated = false;
    for (int64_t r = 0; r < k.rows; ++r) {
        const Code c = code_of(r);
        const int32_t g = groups.add(c.bits, c.is_id);
        if (size_t(g) == first_row.size()) first_row.push_back(-1);
        int32_t& f = first_row[size_t(g)];
        if (f < 0) {
            f = int32_t(r);
            first[size_t(r)] = r;
            continue;
        }
        first[size_t(r)] = f;
        *repeated = true;
        if (stop_early) break;
    }
    return first;
}

} // namespace

std::vector<int64_t> first_occurrences(const RowKeys& k, Hash64 hash, bool stop_early,
                                       bool* repeated, KeyIndexing indexing) {
    if (single_code_key(k))
        return hash == hash64_with_seed
                   ? first_code_occurrences(k, InlineHash{}, stop_early, repeated, indexing)
                   : first_code_occurrences(k, GivenHash{hash}, stop_early, repeated, indexing);
    std::vector<int64_t> first(static_cast<size_t>(k.rows));
    std::vector<uint64_t> hashes(static_cast<size_t>(k.rows));
    for_row_blocks(k.rows, [&](int64_t begin, int64_t end) {
        for (int64_t r = begin; r < end; ++r) hashes[size_t(r)] = row_hash(k, r, hash);
    });
    // The first row of every distinct key, in an open-addressing table by
    // hash: rows come in ascending order, so the row a key first finds is its
    // first occurrence. Rows whose hashes collide take further slots, each
    // confirmed by comparing the keys.
    struct Slot {
        uint64_t hash;
        int64_t row; // -1 for a free slot
    };
    size_t n_slots = 16;
    while (n_slots < 2 * size_t(k.rows)) n_slots *= 2;
    const size_t mask = n_slots - 1;
    std::vector<Slot> slots(n_slots, Slot{0, -1});
    *repeated = false;
    for (int64_t r = 0; r < k.rows; ++r) {
        const uint64_t h = hashes[size_t(r)];
        size_t s = h & mask;
        int64_t f = r;
        for (; slots[s].row >= 0; s = (s + 1) & mask)
            if (slots[s].hash == h && rows_equal(k, slots[s].row, k, r)) {
                f = slots[s].row;
                break;
            }
        if (f == r)
            slots[s] = Slot{h, r};
        else
            *repeated = true;
        first[size_t(r)] = f;
        if (*repeated && stop_early) break;
    }
    return first;
}

namespace {

// row_marks over a single key: each row's group kept in its own entry of out
// until the groups' first rows and sizes are known.
template <class H>
void code_row_marks(const RowKeys& k, H hash, bool duplicates, double* out, KeyIndexing indexing) {
    CodeGroups<H> groups(hash);
    const SingleKey code_of(k);
    groups.prepare(k, indexing, std::min<int64_t>(k.rows, 1 << 16));
    std::vector<int32_t> first_row(size_t(groups.groups()), -1);
    std::vector<uint8_t> repeated(first_row.size(), 0);
    for (int64_t r = 0; r < k.rows; ++r) {
        const Code c = code_of(r);
        const int32_t g = groups.add(c.bits, c.is_id);
        if (size_t(g) == first_row.size()) {
            first_row.push_back(-1);
            repeated.push_back(0);
        }
        if (first_row[size_t(g)] < 0)
            first_row[size_t(g)] = int32_t(r);
        else
            repeated[size_t(g)] = 1;
        out[r] = double(g);
    }
    for_row_blocks(k.rows, [&](int64_t begin, int64_t end) {
        for (int64_t r = begin; r < end; ++r) {
            const size_t g = size_t(out[r]);
            if (duplicates)
                out[r] = repeated[g] ? double(first_row[g] + 1) : 0.0;
            else
                out[r] = first_row[g] == r ? 1.0 : 0.0;
        }
    });
}

} // namespace

void row_marks(const RowKeys& k, Hash64 hash, bool duplicates, double* out, KeyIndexing indexing) {
    if (single_code_key(k)) {
        if (hash == hash64_with_seed)
            code_row_marks(k, InlineHash{}, duplicates, out, indexing);
        else
            code_row_marks(k, GivenHash{hash}, duplicates, out, indexing);
        return;
    }
    bool any = false;
    const std::vector<int64_t> first = first_occurrences(k, hash, false, &any, indexing);
    std::vector<bool> grouped(first.size(), false);
    for (size_t r = 0; r < first.size(); ++r)
        if (size_t(first[r]) != r) grouped[size_t(first[r])] = true;
    for (size_t r = 0; r < first.size(); ++r) {
        if (!duplicates)
            out[r] = size_t(first[r]) == r ? 1.0 : 0.0;
        else
            out[r] = (size_t(first[r]) != r || grouped[r]) ? double(first[r] + 1) : 0.0;
    }
}

namespace {

// The right operand's rows grouped by key hash: the row indices sorted by
// hash, then row (so each group keeps the right's order), and an open-addressing
// table from a hash to its group.
struct HashIndex {
    // One slot per group, in one array so that a lookup touches one line.
    struct Slot {
        uint64_t hash;
        int64_t first; // first position of the group in rows, -1 for a free slot
        int64_t count; // rows of the group
    };
    std::vector<Slot> slots;
    std::vector<int64_t> rows; // row indices grouped by hash
    uint64_t mask = 0;

    void build(const RowKeys& k, Hash64 hash) {
        std::vector<std::pair<uint64_t, int64_t>> by_hash(static_cast<size_t>(k.rows));
        for_row_blocks(k.rows, [&](int64_t begin, int64_t end) {
            for (int64_t r = begin; r < end; ++r) by_hash[size_t(r)] = {row_hash(k, r, hash), r};
        });
        // Ordered by hash, then row: each group keeps the right's order.
        in_arena([&] { tbb::parallel_sort(by_hash.begin(), by_hash.end()); });
        size_t n_slots = 16;
        while (n_slots < 2 * by_hash.size()) n_slots *= 2;
        mask = n_slots - 1;
        slots.assign(n_slots, Slot{0, -1, 0});
        rows.resize(by_hash.size());
        size_t last = 0;
        for (size_t n = 0; n < by_hash.size(); ++n) {
            rows[n] = by_hash[n].second;
            if (n > 0 && by_hash[n].first == by_hash[n - 1].first) {
                ++slots[last].count;
                continue;
            }
            size_t s = by_hash[n].first & mask;
            while (slots[s].first >= 0) s = (s + 1) & mask;
            slots[s] = Slot{by_hash[n].first, int64_t(n), 1};
            last = s;
        }
    }

    // The slot holding h, or a free slot when there is none.
    const Slot& slot_of(uint64_t h) const {
        size_t s = h & mask;
        while (slots[s].first >= 0 && slots[s].hash != h) s = (s + 1) & mask;
        return slots[s];
    }
};

} // namespace

namespace {

// join_rows over a single key kept as codes: the right rows counted into
// their groups and listed group by group in the right's order, then each left
// row's group found once to count the result rows of each block and once more
// to write them in place.
template <class H>
JoinRows join_code_rows(const RowKeys& left, const RowKeys& right, JoinKind kind, H hash,
                        KeyIndexing indexing) {
    CodeGroups<H> groups(hash);
    const SingleKey left_code(left), right_code(right);
    groups.prepare(right, indexing, right.rows);
    std::vector<int32_t> group(static_cast<size_t>(right.rows));
    for (int64_t r = 0; r < right.rows; ++r) {
        const Code c = right_code(r);
        group[size_t(r)] = groups.add(c.bits, c.is_id);
    }
    const size_t ng = size_t(groups.groups());
    std::vector<int32_t> start(ng + 1, 0), order(static_cast<size_t>(right.rows));
    for (int32_t g : group) ++start[size_t(g) + 1];
    for (size_t g = 0; g < ng; ++g) start[g + 1] += start[g];
    {
        std::vector<int32_t> next(start.begin(), start.end() - 1);
        for (int64_t r = 0; r < right.rows; ++r)
            order[size_t(next[size_t(group[size_t(r)])]++)] = int32_t(r);
    }
    const int64_t blocks = (left.rows + ROW_BLOCK - 1) / ROW_BLOCK;
    std::vector<int32_t> found(static_cast<size_t>(left.rows));
    std::vector<int64_t> at(size_t(blocks) + 1, 0);
    std::vector<std::atomic<uint8_t>> matched(kind == JOIN_FULL ? ng : 0);
    for_each_block(blocks, [&](int64_t b) {
        const int64_t end = std::min(left.rows, (b + 1) * ROW_BLOCK);
        int64_t count = 0;
        for (int64_t l = b * ROW_BLOCK; l < end; ++l) {
            const Code c = left_code(l);
            const int64_t g = groups.find(c.bits, c.is_id);
            const int64_t n = g < 0 ? 0 : start[size_t(g) + 1] - start[size_t(g)];
            found[size_t(l)] = n ? int32_t(g) : -1;
            count += n ? n : kind != JOIN_INNER;
            if (n && kind == JOIN_FULL) matched[size_t(g)].store(1, std::memory_order_relaxed);
        }
        at[size_t(b) + 1] = count;
    });
    for (int64_t b = 0; b < blocks; ++b) at[size_t(b) + 1] += at[size_t(b)];
    int64_t unmatched = 0;
    if (kind == JOIN_FULL)
        for (int32_t g : group) unmatched += !matched[size_t(g)].load(std::memory_order_relaxed);
    JoinRows out(size_t(at[size_t(blocks)] + unmatched));
    for_each_block(blocks, [&](int64_t b) {
        const int64_t end = std::min(left.rows, (b + 1) * ROW_BLOCK);
        JoinRow* o = out.data() + at[size_t(b)];
        for (int64_t l = b * ROW_BLOCK; l < end; ++l) {
            const int32_t g = found[size_t(l)];
            if (g < 0) {
                if (kind != JOIN_INNER) *o++ = JoinRow{l, -1};
                continue;
            }
            for (int32_t n = start[size_t(g)]; n < start[size_t(g) + 1]; ++n)
                *o++ = JoinRow{l, order[size_t(n)]};
        }
    });
    if (kind == JOIN_FULL) {
        JoinRow* o = out.data() + at[size_t(blocks)];
        for (int64_t r = 0; r < right.rows; ++r)
            if (!matched[size_t(group[size_t(r)])].load(std::memory_order_relaxed))
                *o++ = JoinRow{-1, r};
    }
    return out;
}

} // namespace

JoinRows join_rows(const RowKeys& left, const RowKeys& right, JoinKind kind, Hash64 hash,
                   KeyIndexing indexing) {
    if (single_code_key(left) && single_code_key(right))
        return hash == hash64_with_seed
                   ? join_code_rows(left, right, kind, InlineHash{}, indexing)
                   : join_code_rows(left, right, kind, GivenHash{hash}, indexing);
    HashIndex index;
    index.build(right, hash);
    const int64_t blocks = (left.rows + ROW_BLOCK - 1) / ROW_BLOCK;
    std::vector<JoinRows> parts(static_cast<size_t>(blocks));
    std::vector<std::atomic<uint8_t>> matched(kind == JOIN_FULL ? size_t(right.rows) : 0);
    for_each_block(blocks, [&](int64_t b) {
        JoinRows& out = parts[size_t(b)];
        const int64_t end = std::min(left.rows, (b + 1) * ROW_BLOCK);
        out.reserve(size_t(end - b * ROW_BLOCK));
        for (int64_t l = b * ROW_BLOCK; l < end; ++l) {
            bool any = false;
            const HashIndex::Slot& s = index.slot_of(row_hash(left, l, hash));
            for (int64_t n = s.first, stop = n + s.count; n >= 0 && n < stop; ++n) {
                const int64_t r = index.rows[size_t(n)];
                if (!rows_equal(left, l, right, r)) continue;
                out.push_back({l, r});
                if (kind == JOIN_FULL) matched[size_t(r)].store(1, std::memory_order_relaxed);
                any = true;
            }
            if (!any && kind != JOIN_INNER) out.push_back({l, -1});
        }
    });
    size_t total = 0;
    for (const auto& p : parts) total += p.size();
    JoinRows out;
    out.reserve(total);
    for (auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
        JoinRows().swap(p);
    }
    if (kind == JOIN_FULL)
        for (int64_t r = 0; r < right.rows; ++r)
            if (!matched[size_t(r)].load(std::memory_order_relaxed)) out.push_back({-1, r});
    return out;
}

void parallel_rows(int64_t n, const std::function<void(int64_t, int64_t)>& fn) {
    for_row_blocks(n, fn);
}

} // namespace df
