// Reading and storing the texts of the string intrinsics' operands and
// results (see text_values.h).
#include "strings/text_values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "df_metadata.h"
#include "errors.h"

namespace strs {

uint64_t bounded_length(const char* p, uint64_t max) {
    const void* z = max ? memchr(p, 0, max) : nullptr;
    return z ? uint64_t(static_cast<const char*>(z) - p) : max;
}

int64_t text_count(const ValueDescriptor* v) {
    switch (type_code(v)) {
    case STRING:
    case SCALAR:
        return 1;
    case STRARRAY:
    case MAT:
        return v->data ? v->rows * v->cols : 0;
    default:
        return 0;
    }
}

bool text_at(const ValueDescriptor* v, int64_t k, Text* out) {
    switch (type_code(v)) {
    case STRING:
        if (!v->data || v->cols < 1) {
            *out = Text{};
        } else {
            out->p = static_cast<const char*>(v->data);
            out->n = uint64_t(v->cols) - 1;
        }
        return true;
    case STRARRAY: {
        const int64_t n = v->rows * v->cols;
        if (!v->data || k < 0 || k >= n) return false;
        const auto* e = static_cast<const StringArrayEntry*>(v->data);
        out->p = static_cast<const char*>(v->data) + 16 * n + e[k].offset;
        out->n = e[k].size ? e[k].size - 1 : 0;
        return true;
    }
    case SCALAR:
        out->p = reinterpret_cast<const char*>(&v->inl);
        out->n = bounded_length(out->p, 8);
        return true;
    case MAT:
        if (!v->data || k < 0 || k >= v->rows * v->cols) return false;
        // The empty matrix's placeholder element is no text of its own.
        if (v->type & tw::EMPTY) {
            *out = Text{};
            return true;
        }
        out->p = static_cast<const char*>(v->data) + 8 * k;
        out->n = bounded_length(out->p, 8);
        return true;
    default:
        return false;
    }
}

int store_string(WorkspaceInfo* ws, ValueDescriptor* slot, const char* p, uint64_t n) {
    char* text = static_cast<char*>(calloc(words_for_bytes(n + 1), 8));
    if (!text) return ERR_NO_MEMORY;
    if (n) memcpy(text, p, n);
    value_release_typed(ws, slot);
    value_set_string(slot, text, int64_t(n) + 1);
    return 0;
}

int store_string_in_place(WorkspaceInfo* ws, ValueDescriptor* slot, const char* p, uint64_t n) {
    constexpr uint32_t plain = tw::COMPLEX | tw::EMPTY | tw::DATAFRAME;
    const uint32_t code = type_code(slot);
    if ((code != MAT && code != STRING) || !slot->data || !value_owns_data(slot) ||
        (slot->type & plain))
        return store_string(ws, slot, p, n);
    const uint64_t words = words_for_bytes(n + 1);
    char* text = static_cast<char*>(slot->data);
    if (words != slot->count) {
        text = static_cast<char*>(realloc(slot->data, words * 8));
        if (!text) return store_string(ws, slot, p, n);
    }
    memset(text + n, 0, words * 8 - n);
    if (n) memcpy(text, p, n);
    value_set_string(slot, text, int64_t(n) + 1);
    return 0;
}

int store_strarray(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows, int64_t cols,
                   const std::vector<std::string>& texts) {
    const uint64_t n = texts.size();
    uint64_t bytes = 16 * n;
    for (const std::string& t : texts) bytes += t.size() + 1;
    const uint64_t words = words_for_bytes(bytes);
    char* block = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    char* area = block + 16 * n;
    uint64_t at = 0;
    for (uint64_t i = 0; i < n; ++i) {
        entries[i] = {at, texts[i].size() + 1};
        memcpy(area + at, texts[i].data(), texts[i].size());
        at += texts[i].size() + 1;
    }
    value_release_typed(ws, slot);
    *slot = ValueDescriptor{};
    slot->type = STRARRAY;
    slot->data = block;
    slot->count = words;
    slot->rows = rows;
    slot->cols = cols;
    return 0;
}

const columnMetadata* dataframe_column(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t c) {
    const metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (!m || c < 0 || uint64_t(c) >= m->columns || !m->ids[c]) return nullptr;
    return column_lookup(ws, m->ids[c]);
}

bool dataframe_has_columns(WorkspaceInfo* ws, const ValueDescriptor* v) {
    return metainfo_lookup(ws, value_metainfo_key(v)) != nullptr;
}

bool text_column(const columnMetadata* meta) {
    return meta && (meta->type == COLUMN_STRING || meta->type == COLUMN_CATEGORY ||
                    meta->type == COLUMN_DATE);
}

int StringArrayBuilder::store(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows,
                              int64_t cols) const {
    const uint64_t n = sizes.size();
    const uint64_t words = words_for_bytes(16 * n + area.size());
    char* block = static_cast<char*>(calloc(words ? words : 1, 8));
    if (!block) return ERR_NO_MEMORY;
    auto* entries = reinterpret_cast<StringArrayEntry*>(block);
    uint64_t at = 0;
    for (uint64_t i = 0; i < n; ++i) {
        entries[i] = {at, sizes[i]};
        at += sizes[i];
    }
    memcpy(block + 16 * n, area.data(), area.size());
    value_release_typed(ws, slot);
    *slot = ValueDescriptor{};
    slot->type = STRARRAY;
    slot->data = block;
    slot->count = words;
    slot->rows = rows;
    slot->cols = cols;
    return 0;
}

int store_numbers(WorkspaceInfo* ws, ValueDescriptor* slot, int64_t rows, int64_t cols,
                  const std::vector<double>& x, bool scalar) {
    if (scalar) {
        value_release_typed(ws, slot);
        value_set_scalar(slot, x.empty() ? 0.0 : x[0]);
        return 0;
    }
    auto* d = static_cast<double*>(malloc((x.empty() ? 1 : x.size()) * sizeof(double)));
    if (!d) return ERR_NO_MEMORY;
    if (!x.empty()) memcpy(d, x.data(), x.size() * sizeof(double));
    value_release_typed(ws, slot);
    *slot = ValueDescriptor{};
    value_set_matrix(slot, d, rows, cols);
    return 0;
}

bool single_number(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) == MAT && v->data && v->rows * v->cols == 1) {
        *out = static_cast<const double*>(v->data)[0];
        return true;
    }
    return false;
}

int64_t round_to_int64(double x) {
    return truncate_to_int64(std::round(x));
}

} // namespace strs
