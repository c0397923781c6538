// Row-key hashes, key comparison, repeated rows and the row pairs of hash
// joins. The hashes index the rows; every match they suggest is confirmed by
// comparing the key cells, so that colliding hashes never join or merge rows
// whose keys differ.
#include "dataframe/df_rows.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "dataframe/df_internal.h"

namespace df {

namespace {

constexpr uint64_t NON_FINITE_BITS = 0x7FFFFFFF00000000ull;

// What a key cell counts by: its label text, or its (normalised) bytes.
struct CellKey {
    const char* text;
    uint64_t bits;
};

CellKey cell_key(const RowKeys& k, int64_t row, size_t key) {
    const double x = k.data[row * k.cols + k.columns[key]];
    if (tbbIntStrHash labels = k.labels[key]) {
        if (std::isfinite(x) && x > -2147483649.0 && x < 2147483648.0)
            if (const char* t = tbbIntStrHashValue(labels, static_cast<int32_t>(x))) return {t, 0};
    }
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    if ((bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull) bits = NON_FINITE_BITS;
    return {nullptr, bits};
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
        k.labels.push_back(r && is_text_type(r->type) ? column_labels(r) : nullptr);
    }
    return k;
}

uint64_t hash64_with_seed(const void* data, size_t length, uint64_t seed) {
    return XXH3_64bits_withSeed(data, length, seed);
}

uint64_t row_hash(const RowKeys& k, int64_t row, Hash64 hash) {
    uint64_t h = 0;
    for (size_t key = 0; key < k.columns.size(); ++key) {
        const CellKey c = cell_key(k, row, key);
        h = c.text ? hash(c.text, strlen(c.text), h) : hash(&c.bits, sizeof c.bits, h);
    }
    return h;
}

bool rows_equal(const RowKeys& a, int64_t ra, const RowKeys& b, int64_t rb) {
    for (size_t key = 0; key < a.columns.size() && key < b.columns.size(); ++key) {
        const CellKey x = cell_key(a, ra, key), y = cell_key(b, rb, key);
        if (!x.text != !y.text) return false;
        if (x.text ? strcmp(x.text, y.text) != 0 : x.bits != y.bits) return false;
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

std::vector<JoinRow> join_rows(const RowKeys& left, const RowKeys& right, JoinKind kind,
                               Hash64 hash) {
    // The right rows of one key hash, in the right's order.
    std::unordered_map<uint64_t, std::vector<int64_t>> index;
    index.reserve(static_cast<size_t>(right.rows));
    for (int64_t r = 0; r < right.rows; ++r) index[row_hash(right, r, hash)].push_back(r);
    std::vector<JoinRow> out;
    out.reserve(static_cast<size_t>(left.rows));
    std::vector<bool> matched(kind == JOIN_FULL ? static_cast<size_t>(right.rows) : 0, false);
    for (int64_t l = 0; l < left.rows; ++l) {
        bool any = false;
        auto it = index.find(row_hash(left, l, hash));
        if (it != index.end()) {
            for (int64_t r : it->second) {
                if (!rows_equal(left, l, right, r)) continue;
                out.push_back({l, r});
                if (kind == JOIN_FULL) matched[size_t(r)] = true;
                any = true;
            }
        }
        if (!any && kind != JOIN_INNER) out.push_back({l, -1});
    }
    if (kind == JOIN_FULL)
        for (int64_t r = 0; r < right.rows; ++r)
            if (!matched[size_t(r)]) out.push_back({-1, r});
    return out;
}

} // namespace df
