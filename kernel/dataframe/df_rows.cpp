// Row-key hashes, key comparison, repeated rows and the row pairs of hash
// joins. The hashes index the rows; every match they suggest is confirmed by
// comparing the key cells, so that colliding hashes never join or merge rows
// whose keys differ.
#include "dataframe/df_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "dataframe/df_internal.h"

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
}

uint64_t row_hash(const RowKeys& k, int64_t row, Hash64 hash) {
    uint64_t h = 0;
    for (size_t key = 0; key < k.columns.size(); ++key) {
        const CellKey c = cell_key(k, row, key);
        h = c.text ? hash(c.text, c.bits, h) : hash(&c.bits, sizeof c.bits, h);
    }
    return h;
}

bool rows_equal(const RowKeys& a, int64_t ra, const RowKeys& b, int64_t rb) {
    for (size_t key = 0; key < a.columns.size() && key < b.columns.size(); ++key) {
        const CellKey x = cell_key(a, ra, key), y = cell_key(b, rb, key);
        if (!x.text != !y.text || x.is_id != y.is_id || x.bits != y.bits) return false;
        if (x.text && memcmp(x.text, y.text, x.bits) != 0) return false;
    }
    return true;
}

std::vector<int64_t> first_occurrences(const RowKeys& k, Hash64 hash, bool stop_early,
                                       bool* repeated) {
    std::vector<int64_t> first(static_cast<size_t>(k.rows));
    // Each hash lists the first rows of the distinct keys that have it.
    std::unordered_map<uint64_t, std::vector<int64_t>> seen;
    seen.reserve(static_cast<size_t>(k.rows));
    *repeated = false;
    for (int64_t r = 0; r < k.rows; ++r) {
        std::vector<int64_t>& group = seen[row_hash(k, r, hash)];
        int64_t f = r;
        for (int64_t g : group)
            if (rows_equal(k, g, k, r)) {
                f = g;
                break;
            }
        if (f == r) {
            group.push_back(r);
        } else {
            *repeated = true;
            if (stop_early) break;
        }
        first[size_t(r)] = f;
    }
    return first;
}

namespace {

// The right operand's rows grouped by key hash: the row indices sorted by
// hash (stable, so each group keeps the right's order) and an open-addressing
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
        for (int64_t r = 0; r < k.rows; ++r) by_hash[size_t(r)] = {row_hash(k, r, hash), r};
        std::stable_sort(by_hash.begin(), by_hash.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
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
    std::vector<JoinRow> out;
    out.reserve(static_cast<size_t>(left.rows));
    std::vector<bool> matched(kind == JOIN_FULL ? static_cast<size_t>(right.rows) : 0, false);
    for (int64_t l = 0; l < left.rows; ++l) {
        bool any = false;
        const HashIndex::Slot& s = index.slot_of(row_hash(left, l, hash));
        for (int64_t n = s.first, end = n + s.count; n >= 0 && n < end; ++n) {
            const int64_t r = index.rows[size_t(n)];
            if (!rows_equal(left, l, right, r)) continue;
            out.push_back({l, r});
            if (kind == JOIN_FULL) matched[size_t(r)] = true;
            any = true;
        }
        if (!any && kind != JOIN_INNER) out.push_back({l, -1});
    }
    if (kind == JOIN_FULL)
        for (int64_t r = 0; r < right.rows; ++r)
            if (!matched[size_t(r)]) out.push_back({-1, r});
    return out;
}

} // namespace df
