// Column metadata of index results: a result that selects columns of a
// dataframe describes exactly those columns, in selection order.
//
// The derived records are not shared through the workspace's metainfo cache,
// which the metadata layer does not keep yet: each read derives its own
// record, which belongs to the temporary until a variable takes a reference.
#include "index_metadata.h"

#include <cstdlib>

#include "df_metadata.h"
#include "engine_errors.h"
#include "index_internal.h"

using namespace ixi;

namespace {

// A one-column metainfo holding source column col (0-based); null when out of memory.
metainfoRecord* one_column(WorkspaceInfo* ws, const metainfoRecord* src, uint64_t col) {
    metainfoRecord* m = metainfo_create(ws, 1);
    if (!m) return nullptr;
    m->ids[0] = col < src->columns ? src->ids[col] : 0;
    if (metadata_attach_column(ws, m, 0)) return nullptr;
    return m;
}

} // namespace

int derive_selection_metainfo(WorkspaceInfo* ws, const ValueDescriptor* value, const int64_t* R2,
                              uint32_t* key, bool* derived) {
    *derived = false;
    const metainfoRecord* src = metainfo_lookup(ws, value_metainfo_key(value));
    if (!src) return 0;
    const int64_t n = block_count(R2, value->cols);
    metainfoRecord* m = metainfo_create(ws, static_cast<uint64_t>(n));
    if (!m) return 30;
    int64_t k = 0;
    for_each_run(R2, value->cols, [&](int64_t first, int64_t len, int64_t step) {
        for (int64_t j = 0; j < len; ++j, ++k) {
            const uint64_t col = static_cast<uint64_t>(first - 1 + step * j);
            m->ids[k] = col < src->columns ? src->ids[col] : 0;
        }
    });
    for (int64_t j = 0; j < n; ++j)
        if (metadata_attach_column(ws, m, static_cast<uint64_t>(j))) return 30;
    *key = m->key;
    *derived = true;
    return 0;
}

int index_element_metadata(WorkspaceInfo* ws, int64_t i, ValueDescriptor* result,
                           const ValueDescriptor* source) {
    if (!value_has_metadata(source)) return 0;
    const metainfoRecord* src = metainfo_lookup(ws, value_metainfo_key(source));
    if (!src) {
        intrinsic_errorf(ws, "in vector indexing: internal error. symbol marked as having "
                             "metadata but none found. Please notify Tavmor.");
        return 117;
    }
    const int64_t columns = source->cols;
    uint32_t key = src->key;
    if (columns != 1) {
        metainfoRecord* m = one_column(ws, src, static_cast<uint64_t>(i % columns));
        if (!m) return 30;
        key = m->key;
    }
    if (value_scalar_to_matrix(result)) return 30;
    result->type |= tw::DATAFRAME;
    result->inl.d = static_cast<double>(key);
    return 0;
}

int scalar_with_column_metadata(WorkspaceInfo* ws, ValueDescriptor* result,
                                const ValueDescriptor* source, int64_t j, double x) {
    double* d = static_cast<double*>(malloc(sizeof(double)));
    if (!d) return 30;
    d[0] = x;
    uint32_t key = 0;
    if (source->rows * source->cols == 1) {
        key = value_metainfo_key(source);
    } else if (const metainfoRecord* src = metainfo_lookup(ws, value_metainfo_key(source))) {
        metainfoRecord* m = one_column(ws, src, static_cast<uint64_t>(j - 1));
        if (!m) {
            free(d);
            result->type |= tw::NOT_OWNED;
            return 30;
        }
        key = m->key;
    }
    result->type = MAT | tw::DATAFRAME;
    result->data = d;
    result->count = 1;
    result->rows = result->cols = 1;
    result->inl.d = static_cast<double>(key);
    return 0;
}
