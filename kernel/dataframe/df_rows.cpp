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
#include <unordered_map>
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
                    return {d->text[size_t(n)].c_str(), d->text[size_t(n)].size(), false};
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
    int32_t* keys = nullptr;
    char** texts = nullptr;
    long n = 0;
    if (tbbIntStrHashPairs(labels, &keys, &texts, &n, 1) != 0) return nullptr;
    std::shared_ptr<DenseLabels> out;
    if (n > 0 && keys[0] >= 0 && keys[n - 1] < 4 * n + 1024) {
        try {
            out = std::make_shared<DenseLabels>();
            out->text.resize(size_t(keys[n - 1]) + 1);
            out->has.assign(size_t(keys[n - 1]) + 1, 0);
            for (long i = 0; i < n; ++i) {
                out->text[size_t(keys[i])] = texts[i];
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

// Rows per block of the parallel loops; fewer rows run on the calling thread.
constexpr int64_t ROW_BLOCK = 1 << 15;

template <class F> void in_arena(F&& f) {
    const int threads = mkl::mkl_get_max_threads();
    if (threads <= 1) {
        f();
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute(f);
}

// fn(begin, end) over blocks of rows 0 .. n-1, in parallel.
template <class F> void for_row_blocks(int64_t n, F&& fn) {
    if (n <= ROW_BLOCK) {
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
    if (count <= 1) {
        if (count == 1) fn(int64_t(0));
        return;
    }
    in_arena([&] {
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, count, 1),
                          [&](const tbb::blocked_range<int64_t>& r) {
                              for (int64_t b = r.begin(); b != r.end(); ++b) fn(b);
                          });
    });
}

} // namespace

namespace {

// The codes of RowKeys::code, where no key column of k counts by its texts:
// a cell's text id or its normalised bits, the very values the cell
// comparison and the row hash use.
void fill_codes(RowKeys& k) {
    k.code.clear();
    k.code_is_id.clear();
    for (size_t key = 0; key < k.columns.size(); ++key) {
        const DenseLabels* d = key < k.dense.size() ? k.dense[key].get() : nullptr;
        if (k.labels[key] && (!d || d->id.empty())) return;
    }
    const size_t nk = k.columns.size();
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

void assign_text_ids(RowKeys& a, RowKeys* b) {
    for (size_t key = 0; key < a.dense.size(); ++key) {
        DenseLabels* da = a.dense[key].get();
        DenseLabels* db = b && key < b->dense.size() ? b->dense[key].get() : nullptr;
        if (!da || (b && !db)) continue;
        std::unordered_map<std::string_view, int64_t> ids;
        for (DenseLabels* d : {da, db}) {
            if (!d) continue;
            d->id.assign(d->text.size(), -1);
            for (size_t n = 0; n < d->text.size(); ++n)
                if (d->has[n])
                    d->id[n] = ids.try_emplace(d->text[n], int64_t(ids.size())).first->second;
        }
    }
    fill_codes(a);
    if (b) fill_codes(*b);
}

std::vector<int64_t> first_occurrences(const RowKeys& k, Hash64 hash, bool stop_early,
                                       bool* repeated) {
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

std::vector<JoinRow> join_rows(const RowKeys& left, const RowKeys& right, JoinKind kind,
                               Hash64 hash) {
    HashIndex index;
    index.build(right, hash);
    const int64_t blocks = (left.rows + ROW_BLOCK - 1) / ROW_BLOCK;
    std::vector<std::vector<JoinRow>> parts(static_cast<size_t>(blocks));
    std::vector<std::atomic<uint8_t>> matched(kind == JOIN_FULL ? size_t(right.rows) : 0);
    for_each_block(blocks, [&](int64_t b) {
        std::vector<JoinRow>& out = parts[size_t(b)];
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
    std::vector<JoinRow> out;
    out.reserve(total);
    for (auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
        std::vector<JoinRow>().swap(p);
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
