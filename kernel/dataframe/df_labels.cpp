// The label services of string and category columns: labels built from
// numbers or dates, merging labels of equal text, translating keys between
// two label tables, and adding labels copy-on-write.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "df_internal.h"
#include "error_numbers.h"

using namespace df;

namespace {

// Enough for any 32-bit key as text: "-2147483648" takes 11 characters and the terminator. It also
// bounds the texts that category_column_add_labels takes from an array.
constexpr size_t KEY_TEXT_SIZE = 64;

// The text of key k in labels: its label, else "%d" of k in buf.
const char* label_text_of_key(tbbIntStrHash labels, int32_t k, char* buf, bool* missing) {
    // The result points either into the label table or into buf, so it holds only until that table
    // changes or buf is written again.
    if (const char* t = labels ? tbbIntStrHashValue(labels, k) : nullptr) {
        *missing = false;
        return t;
    }
    *missing = true;
    snprintf(buf, KEY_TEXT_SIZE, "%d", k);
    return buf;
}

// The first key at or above from that the table does not hold.
int32_t first_free_key(tbbIntStrHash labels, long from) {
    int32_t k = static_cast<int32_t>(from);
    while (tbbIntStrHashExists(labels, k)) ++k;
    return k;
}

} // namespace

// Turns column i of the row-major cells from numbers or dates into label keys and gives r the
// table that maps those keys back to text. It works in two passes: the first collects distinct
// texts, the second rewrites the cells once both tables are complete, so an error return leaves
// the cells as they were.
int category_labels_from_numbers(columnMetadata* r, const ValueDescriptor* v, double* cells,
                                 uint64_t i, const columnMetadata* source) {
    const int64_t rows = v->rows, cols = v->cols;
    const bool dates = source && source->type == COLUMN_DATE;
    tbbGenericStrIntHash keys = tbbGenericStrIntHashCreate();
    if (!keys) return ERR_NO_MEMORY;
    char buf[1024];
    auto text_of = [&](double x) -> std::string {
        if (dates) return date_cell_text(source, buf, sizeof buf, "", x);
        return number_text(x);
    };
    int rc = 0;
    // Each distinct cell is formatted once: slot[bits] indexes its text.
    std::unordered_map<uint64_t, size_t> slot;
    std::vector<std::string> texts;
    std::vector<double> key_of;
    try {
        for (int64_t row = 0; row < rows && !rc; ++row) {
            const double x = cells[row * cols + static_cast<int64_t>(i)];
            if (!finite_cell(x)) continue;
            uint64_t bits;
            memcpy(&bits, &x, sizeof bits);
            // The slot number is the size of texts before the push below, so the two stay in step.
            // Equality is by bit pattern: 0.3 and 0.30000000000000004 get two slots, but both
            // print as "0.3" and so end up sharing one key.
            if (!slot.try_emplace(bits, texts.size()).second) continue;
            texts.push_back(text_of(x));
            // The 0 is a placeholder; the real key is known only once all texts are listed. An
            // empty text gets no key, and its cells become missing in the second pass.
            if (!texts.back().empty() &&
                tbbGenericStrIntHashInsert(keys, texts.back().c_str(), 0) < 0)
                rc = ERR_NO_MEMORY;
        }
        // Sized inside the try block so that filling it later allocates nothing.
        key_of.resize(texts.size());
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    const long n = rc ? 0 : tbbGenericStrIntHashSize(keys);
    char** list = n ? tbbGenericStrIntHashKeysList(keys, 1) : nullptr;
    if (n && !list) rc = ERR_NO_MEMORY;
    tbbIntStrHash labels = rc ? nullptr : tbbIntStrHashCreateN(n);
    if (!rc && !labels) rc = ERR_NO_MEMORY;
    for (long k = 0; k < n; ++k) {
        if (rc) {
            // After a failure the loop still runs on, to free the texts that no table has taken.
            free(list[k]);
            continue;
        }
        // The position in the list becomes the key, in both directions. If the list is "1", "2.5",
        // the cells 2.5, 1, 2.5 become 1, 0, 1.
        if (tbbGenericStrIntHashInsert(keys, list[k], static_cast<int32_t>(k)) < 0 ||
            tbbIntStrHashInsert(labels, static_cast<int32_t>(k), list[k]) < 0)
            rc = ERR_NO_MEMORY;
    }
    // Frees the array only; the texts now belong to labels.
    free(list);
    if (!rc)
        rc = label_table_adopt(r, labels);
    else
        tbbIntStrHashFree(labels);
    if (rc) {
        tbbGenericStrIntHashFree(keys);
        return rc;
    }
    for (size_t k = 0; k < texts.size(); ++k)
        key_of[k] = texts[k].empty()
                        ? missing_cell()
                        : static_cast<double>(tbbGenericStrIntHashValue(keys, texts[k].c_str()));
    for (int64_t row = 0; row < rows; ++row) {
        double& x = cells[row * cols + static_cast<int64_t>(i)];
        if (!finite_cell(x)) continue;
        uint64_t bits;
        memcpy(&bits, &x, sizeof bits);
        // The lookup cannot miss: the first pass gave every finite cell a slot, and each cell is
        // rewritten only after its own lookup.
        x = key_of[slot.find(bits)->second];
    }
    tbbGenericStrIntHashFree(keys);
    return rc;
}

// Merges keys of column i that show the same text; the first key met in row order stands for the
// text. With labels 0 "a", 1 "b", 2 "a", the cells 2, 1, 0 become 2, 1, 2. Returns the existing
// record when nothing changed, a new one otherwise, or null with *err set.
columnMetadata* category_column_normalize(WorkspaceInfo* ws, metainfoRecord* m,
                                          const ValueDescriptor* v, double* cells, uint64_t i,
                                          int* err) {
    columnMetadata* r0 = (m && m->ids && i < m->columns) ? column_lookup(ws, m->ids[i]) : nullptr;
    if (!r0) {
        *err = ERR_NOT_DATAFRAME;
        return nullptr;
    }
    tbbIntStrHash labels = column_labels(r0);
    if (!labels) {
        *err = ERR_DATAFRAME_COLUMN_TYPE;
        return nullptr;
    }
    // mapped leads from a key to the key that replaces it, so each key's text is looked up once;
    // texts leads from a text to its first key.
    tbbGenericIntIntHash mapped = tbbGenericIntIntHashCreate();
    tbbGenericStrIntHash texts = tbbGenericStrIntHashCreate();
    int rc = (mapped && texts) ? 0 : ERR_NO_MEMORY;
    bool changed = false;
    const int64_t rows = v->rows, cols = v->cols;
    char buf[KEY_TEXT_SIZE];
    for (int64_t row = 0; row < rows && !rc; ++row) {
        double& x = cells[row * cols + static_cast<int64_t>(i)];
        if (!finite_cell(x)) continue;
        const int32_t k = truncate_to_int32(x);
        const int32_t seen = tbbGenericIntIntHashValue(mapped, k);
        if (seen != TBB_ABSENT_INT) {
            if (seen != k) x = seen;
            continue;
        }
        bool missing;
        const char* t = label_text_of_key(labels, k, buf, &missing);
        const int32_t k2 = tbbGenericStrIntHashValue(texts, t);
        if (k2 != TBB_ABSENT_INT) {
            if (k2 != k) {
                x = k2;
                changed = true;
            }
            if (tbbGenericIntIntHashInsert(mapped, k, k2) < 0) rc = ERR_NO_MEMORY;
        } else {
            // A key without a label takes its own digits as text, 7 giving "7", so a new table is
            // needed to hold that label even if no keys merge.
            if (missing) changed = true;
            if (tbbGenericStrIntHashInsert(texts, t, k) < 0 ||
                tbbGenericIntIntHashInsert(mapped, k, k) < 0)
                rc = ERR_NO_MEMORY;
        }
    }
    columnMetadata* out = r0;
    if (!rc && changed) {
        // Labels are not cloned, because the new table is built from texts and holds just the keys
        // the column uses.
        out = column_clone(ws, m, i, CLONE_NAME | CLONE_TYPE);
        if (!out) {
            rc = ERR_NO_MEMORY;
        } else if ((rc = label_table_adopt(out, tbbGenericStrIntToIntStr(texts)))) {
            column_release_by_id(ws, out->id);
            out = nullptr;
        }
    }
    tbbGenericIntIntHashFree(mapped);
    tbbGenericStrIntHashFree(texts);
    if (rc) {
        *err = rc;
        return nullptr;
    }
    return out;
}

// Gives the key in a for the text that k has in b, adding the text to a when it is new. t maps a's
// texts to keys. The two buffers must be distinct, since both texts are compared, and hold
// KEY_TEXT_SIZE bytes each.
double category_key_translate(tbbGenericStrIntHash t, columnMetadata* a, const columnMetadata* b,
                              char* buf_a, char* buf_b, double k) {
    const char* text = category_cell_text(column_labels(b), buf_b, KEY_TEXT_SIZE, k);
    if (!text) return 0.0;
    tbbIntStrHash labels = column_labels(a);
    const char* own = category_cell_text(labels, buf_a, KEY_TEXT_SIZE, k);
    if (own && strcmp(own, text) == 0) return k;
    const int32_t known = tbbGenericStrIntHashValue(t, text);
    if (known != TBB_ABSENT_INT) return known;
    if (!labels) return k;
    // Probing starts at the table size: keys 0, 1, 5 give 3, while keys 0, 3, 4 give 5.
    const int32_t key = first_free_key(labels, tbbIntStrHashSize(labels));
    char* copy = strdup(text);
    if (!copy || tbbIntStrHashInsert(labels, key, copy) < 0) return missing_cell();
    // Lets the next cell with this text find the key instead of adding a second label.
    tbbGenericStrIntHashInsert(t, text, key);
    return key;
}

// Builds a complete new metainfo with its own label table for column i, and switches v to it only
// at the end, so other holders of the old one don't see the added labels.
int category_column_add_labels(WorkspaceInfo* ws, ValueDescriptor* v, uint64_t i,
                               const ValueDescriptor* s) {
    const metainfoRecord* old = metainfo_of(ws, v);
    if (!old) return ERR_NOT_DATAFRAME;
    const columnMetadata* r0 = column_of(ws, v, i);
    if (!r0) return ERR_DATAFRAME_COLUMN_TYPE;
    tbbIntStrHash base = column_labels(r0);
    if (!base) return ERR_DATAFRAME_COLUMN_TYPE;
    metainfoRecord* m = metainfo_copy_of_value(ws, v);
    if (!m) return ERR_NO_MEMORY;
    metainfo_retain(ws, m->key);
    m->ids[i] = 0;
    columnMetadata* r = metadata_named_column(ws, m, i, r0->name);
    int rc = r ? 0 : ERR_NO_MEMORY;
    if (!rc) {
        r->type = r0->type;
        m->ids[i] = 0;
        for (uint64_t j = 0; j < m->columns && !rc; ++j)
            if (j != i) rc = metadata_attach_column(ws, m, j);
        m->ids[i] = r->id;
    }
    // The additions go into a clone; base still belongs to the old record.
    if (!rc) rc = label_table_adopt(r, tbbIntStrHashClone(base));
    if (!rc) {
        tbbIntStrHash labels = column_labels(r);
        const long n = tbbIntStrHashSize(labels);
        const bool single =
            type_code(s) == STRING ||
            (type_code(s) == STRARRAY && s->rows * s->cols == 1 && !value_is_complex(s));
        tbbGenericStrHash added = single ? nullptr : tbbGenericStrHashCreate();
        if (!single && !added) rc = ERR_NO_MEMORY;
        const int64_t count = single ? 1 : string_count(s);
        char buf[KEY_TEXT_SIZE];
        for (int64_t e = 0; e < count && !rc; ++e) {
            const char* text = string_at(s, e);
            if (!text) continue;
            snprintf(buf, sizeof buf, "%s", text);
            if (!single) {
                const int fresh = tbbGenericStrHashInsert(added, buf);
                if (fresh < 0) rc = ERR_NO_MEMORY;
                // Skips a text that s has already supplied; the check covers s alone, not the
                // labels already in the table.
                if (fresh != 1) continue;
            }
            char* copy = strdup(single ? text : buf);
            // n is the size before any addition, so with keys 0 to 2 three new texts get 3, 4 and
            // 5.
            if (!copy || tbbIntStrHashInsert(labels, first_free_key(labels, n), copy) < 0)
                rc = ERR_NO_MEMORY;
        }
        tbbGenericStrHashFree(added);
    }
    if (rc) {
        // The new metainfo is the caller's no more: take back the retain.
        m->ref.count.store(0);
        metainfo_destroy(m);
        return rc;
    }
    // Comes last because r0 and base are read from the old metainfo up to here.
    metainfo_release(ws, value_metainfo_key(v));
    v->inl.d = static_cast<double>(m->key);
    return 0;
}
