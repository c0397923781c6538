// Column metadata of indexed assignments between dataframes: whole columns
// take the source's column types and labels under the target's names, and a
// partial assignment needs columns of the same kind on both sides.
#include <cstdlib>
#include <new>
#include <vector>

#include "df_metadata.h"
#include "errors.h"
#include "indexing/index_internal.h"

namespace ixi {

namespace {

bool has_labels(uint32_t type) {
    return type == COLUMN_STRING || type == COLUMN_CATEGORY;
}

const columnMetadata* column_at(WorkspaceInfo* ws, const metainfoRecord* m, int64_t i) {
    if (!m || i < 0 || static_cast<uint64_t>(i) >= m->columns) return nullptr;
    return column_lookup(ws, m->ids[i]);
}

// Column i of m: a new record named like `named` (which may be null) with the
// type, labels and date format of `like`. 0 or 30.
int column_like(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, const columnMetadata* named,
                const columnMetadata* like) {
    columnMetadata* c = metadata_named_column(ws, m, i, named ? named->name : nullptr);
    if (!c) return ERR_NO_MEMORY;
    c->type = like->type;
    if (has_labels(like->type) && like->extra) {
        labelTable* labels = static_cast<labelTable*>(like->extra);
        labels->ref.count.fetch_add(1);
        c->extra = labels;
    } else if (like->type == COLUMN_DATE && like->extra) {
        if (column_set_date_format(c, static_cast<const char*>(like->extra))) return ERR_NO_MEMORY;
    }
    return 0;
}

// A new metainfo for the target in which column j takes source column
// from[j] (-1: the target keeps its own column j); the target then holds it
// in place of its old one. 0, 30 or 117.
int rebuild_columns(WorkspaceInfo* ws, ValueDescriptor* target, const metainfoRecord* tm,
                    const metainfoRecord* sm, const std::vector<int64_t>& from) {
    const uint64_t n = from.size();
    metainfoRecord* m = metainfo_create(ws, n);
    if (!m) return ERR_NO_MEMORY;
    for (uint64_t j = 0; j < n; ++j) {
        const columnMetadata* own = column_at(ws, tm, static_cast<int64_t>(j));
        int e = 0;
        if (from[j] < 0) {
            m->ids[j] = own ? own->id : 0;
            e = metadata_attach_column(ws, m, j);
            if (e) m->ids[j] = 0;
        } else if (const columnMetadata* like = column_at(ws, sm, from[j])) {
            e = column_like(ws, m, j, own, like);
        } else {
            intrinsic_errorf(ws, "column '%d' does not contain metadata",
                             static_cast<int>(from[j] + 1));
            e = ERR_INVALID_ARGUMENT;
        }
        if (e) {
            // Only the columns done so far hold references to release.
            for (uint64_t k = j + 1; k < n; ++k) m->ids[k] = 0;
            metainfo_destroy(m);
            return e;
        }
    }
    const uint32_t old = value_metainfo_key(target);
    metainfo_retain(ws, m->key);
    target->inl.d = static_cast<double>(m->key);
    metainfo_release(ws, old);
    return 0;
}

} // namespace

int assign_dataframe_metadata(WorkspaceInfo* ws, ValueDescriptor* target,
                              const ValueDescriptor* source) {
    const metainfoRecord* tm = metainfo_lookup(ws, value_metainfo_key(target));
    const metainfoRecord* sm = metainfo_lookup(ws, value_metainfo_key(source));
    if (!tm || !sm) return 0;
    try {
        std::vector<int64_t> from(static_cast<size_t>(target->cols));
        for (int64_t j = 0; j < target->cols; ++j) from[j] = j;
        return rebuild_columns(ws, target, tm, sm, from);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int assign_columns_metadata(WorkspaceInfo* ws, ValueDescriptor* target,
                            const ValueDescriptor* source, const int64_t* columns) {
    const metainfoRecord* tm = metainfo_lookup(ws, value_metainfo_key(target));
    const metainfoRecord* sm = metainfo_lookup(ws, value_metainfo_key(source));
    if (!tm || !sm) return 0;
    try {
        std::vector<int64_t> from(static_cast<size_t>(target->cols), -1);
        std::vector<int64_t> selected;
        block_positions(columns, target->cols, &selected);
        // A column selected twice takes the later source column, as its
        // elements do.
        for (size_t i = 0; i < selected.size(); ++i)
            from[selected[i] - 1] = static_cast<int64_t>(i);
        return rebuild_columns(ws, target, tm, sm, from);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
}

int check_partial_assignment_metadata(WorkspaceInfo* ws, const ValueDescriptor* target,
                                      const ValueDescriptor* source, const int64_t* columns) {
    const metainfoRecord* tm = metainfo_lookup(ws, value_metainfo_key(target));
    const metainfoRecord* sm = metainfo_lookup(ws, value_metainfo_key(source));
    if (!tm || !sm) return 0;
    std::vector<int64_t> selected;
    try {
        block_positions(columns, target->cols, &selected);
    } catch (const std::bad_alloc&) {
        return ERR_NO_MEMORY;
    }
    for (size_t i = 0; i < selected.size(); ++i) {
        const uint64_t j = static_cast<uint64_t>(selected[i] - 1);
        if (j >= tm->columns || i >= sm->columns) return ERR_NOT_DATAFRAME;
        if (tm->ids[j] == sm->ids[i]) continue;
        const columnMetadata* a = column_lookup(ws, tm->ids[j]);
        const columnMetadata* b = column_lookup(ws, sm->ids[i]);
        // A column without a record holds plain numbers.
        const uint32_t ta = a ? a->type : COLUMN_NUMBER, tb = b ? b->type : COLUMN_NUMBER;
        if (ta != tb) return 1;
        if (has_labels(ta) && (a ? a->extra : nullptr) != (b ? b->extra : nullptr)) return 1;
    }
    return 0;
}

bool column_reads_texts(WorkspaceInfo* ws, const ValueDescriptor* target, int64_t column) {
    const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(target));
    const columnMetadata* c = column_at(ws, m, column);
    return c && c->type != COLUMN_NUMBER;
}

} // namespace ixi
