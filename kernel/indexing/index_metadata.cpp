// Column metadata of index results: a result that selects columns of a
// dataframe describes exactly those columns, in selection order. Equal
// selections of the same source share one derived record through the
// workspace's selection cache, keyed by a hash of the source's key and the
// selected column numbers.
#include "indexing/index_metadata.h"

#include <cstdlib>
#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "df_metadata.h"
#include "errors.h"
#include "indexing/index_internal.h"

using namespace ixi;

namespace {

// A one-column metainfo holding source column col (0-based); null when out of memory.
metainfoRecord* one_column(WorkspaceInfo* ws, const metainfoRecord* src, uint64_t col) {
    metainfoRecord* m = metainfo_create(ws, 1);
    if (!m) return nullptr;
    m->ids[0] = col < src->columns ? src->ids[col] : 0;
    if (metadata_attach_column(ws, m, 0)) {
        metainfo_destroy(m);
        return nullptr;
    }
    return m;
}

// The selection key of a list of columns: the source key, then for each
// 1-based column number in selection order a hash of its eight bytes seeded
// with the key so far.
uint64_t selection_step(uint64_t key, int64_t j) {
    unsigned char bytes[8];
    memcpy(bytes, &j, sizeof bytes);
    return XXH3_64bits_withSeed(bytes, sizeof bytes, key);
}

uint64_t selection_key(uint32_t source, const int64_t* R2, int64_t cols) {
    uint64_t key = source;
    for_each_run(R2, cols, [&](int64_t first, int64_t len, int64_t step) {
        for (int64_t k = 0; k < len; ++k) key = selection_step(key, first + step * k);
    });
    return key;
}

// The cached record of a selection key, when the cache still has it and the
// record still exists: true and *key.
bool cached(WorkspaceInfo* ws, uint64_t selection, uint32_t* key) {
    uint32_t k = 0;
    if (!metainfo_cache_get(ws, selection, &k) || !metainfo_lookup(ws, k)) return false;
    *key = k;
    return true;
}

} // namespace

int derive_selection_metainfo(WorkspaceInfo* ws, const ValueDescriptor* value, const int64_t* R2,
                              uint32_t* key, bool* derived) {
    *derived = false;
    const uint32_t source = value_metainfo_key(value);
    const uint64_t selection = selection_key(source, R2, value->cols);
    const MetainfoCacheHold held(ws);
    if (cached(ws, selection, key)) {
        *derived = true;
        return 0;
    }
    const metainfoRecord* src = metainfo_lookup(ws, source);
    if (!src) return 0;
    const int64_t n = block_count(R2, value->cols);
    metainfoRecord* m = metainfo_create(ws, static_cast<uint64_t>(n));
    if (!m) return ERR_NO_MEMORY;
    int64_t k = 0;
    for_each_run(R2, value->cols, [&](int64_t first, int64_t len, int64_t step) {
        for (int64_t j = 0; j < len; ++j, ++k) {
            const uint64_t col = static_cast<uint64_t>(first - 1 + step * j);
            m->ids[k] = col < src->columns ? src->ids[col] : 0;
        }
    });
    for (int64_t j = 0; j < n; ++j)
        if (metadata_attach_column(ws, m, static_cast<uint64_t>(j))) {
            // Only the columns attached so far hold references to release.
            for (int64_t k = j; k < n; ++k) m->ids[k] = 0;
            metainfo_destroy(m);
            return ERR_NO_MEMORY;
        }
    *key = m->key;
    *derived = true;
    // Without room in the cache the record stays with the result alone.
    metainfo_cache_put(ws, selection, m->key);
    return 0;
}

int index_element_metadata(WorkspaceInfo* ws, int64_t i, ValueDescriptor* result,
                           const ValueDescriptor* source) {
    if (!value_has_metadata(source)) return 0;
    const metainfoRecord* src = metainfo_lookup(ws, value_metainfo_key(source));
    if (!src) {
        intrinsic_errorf(ws, "in vector indexing: internal error. symbol marked as having "
                             "metadata but none found. Please notify Tavmor.");
        return ERR_INVALID_ARGUMENT;
    }
    const int64_t columns = source->cols;
    uint32_t key = src->key;
    if (columns != 1) {
        metainfoRecord* m = one_column(ws, src, static_cast<uint64_t>(i % columns));
        if (!m) return ERR_NO_MEMORY;
        key = m->key;
    }
    if (value_scalar_to_matrix(result)) return ERR_NO_MEMORY;
    result->type |= tw::DATAFRAME;
    result->inl.d = static_cast<double>(key);
    return 0;
}

int scalar_with_column_metadata(WorkspaceInfo* ws, ValueDescriptor* result,
                                const ValueDescriptor* source, int64_t j, double x) {
    double* d = static_cast<double*>(malloc(sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    d[0] = x;
    uint32_t key = 0;
    const uint32_t source_key = value_metainfo_key(source);
    // The pair (source, column j) shares its key with the selection of that
    // one column by a column subscript: both derive the same record.
    const uint64_t selection = selection_step(source_key, j);
    const MetainfoCacheHold held(ws);
    if (source->rows * source->cols == 1) {
        key = source_key;
    } else if (!cached(ws, selection, &key)) {
        if (const metainfoRecord* src = metainfo_lookup(ws, source_key)) {
            metainfoRecord* m = one_column(ws, src, static_cast<uint64_t>(j - 1));
            if (!m) {
                free(d);
                result->type |= tw::NOT_OWNED;
                return ERR_NO_MEMORY;
            }
            key = m->key;
            metainfo_cache_put(ws, selection, key);
        }
    }
    result->type = MAT | tw::DATAFRAME;
    result->data = d;
    result->count = 1;
    result->rows = result->cols = 1;
    result->inl.d = static_cast<double>(key);
    return 0;
}
