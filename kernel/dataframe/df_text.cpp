// Texts of dataframe cells: the label of a string or category cell, the date
// of a date cell. Number columns have no text of their own; their callers
// print the double.
#include <cmath>
#include <cstdio>

#include "datetime.h"
#include "df_metadata.h"

namespace {

// The element index with broadcasting: a column beyond the value reads
// column 0, a row beyond it row 0.
uint64_t cell_index(const ValueDescriptor* v, int64_t r, int64_t c) {
    uint64_t i = (c >= 0 && c < v->cols) ? static_cast<uint64_t>(c) : 0;
    if (r >= 0 && r < v->rows) i += static_cast<uint64_t>(r) * static_cast<uint64_t>(v->cols);
    return i;
}

} // namespace

const char* category_cell_text(tbbIntStrHash labels, char* buf, size_t size, double x) {
    // A label key is the integer part of the cell; a cell that has none
    // (NaN, infinities, values beyond 32 bits) has no text.
    if (!labels || !std::isfinite(x) || x <= -2147483649.0 || x >= 2147483648.0) return nullptr;
    int32_t key = static_cast<int32_t>(x);
    if (const char* label = tbbIntStrHashValue(labels, key)) return label;
    if (!buf || size == 0) return nullptr;
    snprintf(buf, size, "%d", key);
    return buf;
}

const char* date_cell_text(const columnMetadata* meta, char* buf, size_t size, const char* deflt,
                           double x) {
    if (!buf || size == 0 || !std::isfinite(x)) return deflt;
    DateTimeFields f;
    if (posix_to_tm(&f, x, 0.0) != 0) return deflt;
    const char* format = meta ? static_cast<const char*>(meta->extra) : nullptr;
    if (!format || !*format) format = default_date_format();
    return format_date_time(buf, size, format, &f) ? buf : deflt;
}

const char* column_cell_text(const columnMetadata* meta, char* buf, size_t size, const char* deflt,
                             double x) {
    if (!meta) return nullptr;
    switch (meta->type) {
    case COLUMN_STRING:
    case COLUMN_CATEGORY:
        return category_cell_text(column_labels(meta), buf, size, x);
    case COLUMN_DATE:
        return date_cell_text(meta, buf, size, deflt, x);
    default:
        return nullptr;
    }
}

const char* column_value_text(const columnMetadata* meta, double x, char* buf, size_t size) {
    return column_cell_text(meta, buf, size, nullptr, x);
}

const char* column_element_text(const columnMetadata* meta, const ValueDescriptor* v, int64_t r,
                                int64_t c, char* buf, size_t size, const char* deflt) {
    if (!meta || !v->data) return nullptr;
    // A date column without a format of its own shows the default format;
    // only label columns need their holder.
    bool labelled = meta->type == COLUMN_STRING || meta->type == COLUMN_CATEGORY;
    if (!labelled && meta->type != COLUMN_DATE) return nullptr;
    if (labelled && !meta->extra) return nullptr;
    uint64_t i = cell_index(v, r, c);
    if (i >= v->count) return nullptr;
    return column_cell_text(meta, buf, size, deflt, static_cast<const double*>(v->data)[i]);
}

const char* dataframe_element_text(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t r,
                                   int64_t c, char* buf, size_t size) {
    if (!value_has_metadata(v)) return nullptr;
    const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (!m || !m->ids) return nullptr;
    uint64_t col = (c >= 0 && c < v->cols) ? static_cast<uint64_t>(c) : 0;
    if (col >= m->columns) return nullptr;
    return column_element_text(column_lookup(ws, m->ids[col]), v, r, c, buf, size, nullptr);
}
