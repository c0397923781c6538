// The dataframe metadata model: the workspace's tables, the metainfo and
// column records with their reference counts, column names, and the release
// functions that every consumer of a value calls. No lock is taken: the
// tables are concurrent, counters and counts change atomically, and the
// other fields of a record are written only while it is private to the
// operation that builds it.
#include "df_metadata.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine_global.h"
#include "errors.h"

namespace {

metadataTables* tables(WorkspaceInfo* ws) {
    return ws ? ws->metadata : nullptr;
}

template <class Record> Record* record_of(metaRefHeader* h) {
    return reinterpret_cast<Record*>(reinterpret_cast<char*>(h) - offsetof(Record, ref));
}

// Drops one reference; true when the caller's decrement was the last one.
bool drop_reference(metaRefHeader& ref) {
    return ref.count.fetch_sub(1) <= 1;
}

uint32_t next_key(std::atomic<uint32_t>* counter) {
    return counter->fetch_add(1);
}

// ---- label tables

void label_table_release(metaRefHeader* h) {
    labelTable* t = record_of<labelTable>(h);
    tbbIntStrHashFree(t->labels_again);
    free(t);
}

void label_table_drop(labelTable* t) {
    if (t && drop_reference(t->ref)) t->ref.release(&t->ref);
}

bool has_labels(uint32_t type) {
    return type == COLUMN_STRING || type == COLUMN_CATEGORY;
}

// ---- column records

void column_free(columnMetadata* c) {
    if (has_labels(c->type))
        label_table_drop(static_cast<labelTable*>(c->extra));
    else if (c->type == COLUMN_DATE)
        free(c->extra);
    free(c->name);
    free(c);
}

void column_release(metaRefHeader* h) {
    columnMetadata* c = record_of<columnMetadata>(h);
    metadataTables* t = tables(c->ws);
    // Only the record registered under the id is taken out: a record left
    // over from before a reset must not remove the new one of the same id.
    if (t && tbbUIntPtrHashValue(t->metadata, c->id) == c) tbbUIntPtrHashTake(t->metadata, c->id);
    column_free(c);
}

// A new record of type number with count 1, registered under a fresh id.
columnMetadata* column_new(WorkspaceInfo* ws) {
    metadataTables* t = tables(ws);
    if (!t) return nullptr;
    columnMetadata* c = static_cast<columnMetadata*>(calloc(1, sizeof(columnMetadata)));
    if (!c) return nullptr;
    c->id = next_key(t->column_counter);
    c->type = COLUMN_NUMBER;
    c->ref.release = column_release;
    c->ref.count.store(1);
    c->ws = ws;
    if (tbbUIntPtrHashInsert(t->metadata, c->id, c) != 1) {
        free(c);
        return nullptr;
    }
    return c;
}

void column_discard(columnMetadata* c) {
    column_release(&c->ref);
}

// ---- column names

// A name is taken when the name map holds it for this metainfo under another
// column's index.
bool name_taken(metadataTables* t, uint32_t key, uint64_t own, const std::string& name) {
    int32_t at = tbbStrToUIntIntMapHashValue(t->names, name.c_str(), key);
    return at >= 0 && static_cast<uint64_t>(at) != own;
}

// The candidates "stem_2", "stem_3", ... of at most 30 characters. Where the
// suffix would not fit, the stem is shortened instead, so that the
// candidates stay distinct and the search ends.
std::string suffixed_name(metadataTables* t, uint32_t key, uint64_t own, const std::string& stem) {
    for (long n = 2;; ++n) {
        std::string suffix = "_" + std::to_string(n);
        std::string candidate = stem.substr(0, 30 - suffix.size()) + suffix;
        if (!name_taken(t, key, own, candidate)) return candidate;
    }
}

// A heap copy of the name that column `own` of metainfo `key` gets for the
// given name: unchanged unless the duplicate-header policy is on and another
// column has it.
char* unique_given_name(metadataTables* t, uint32_t key, uint64_t own, const char* name) {
    try {
        std::string chosen = name;
        if ((t->policy & POLICY_UNIQUE_HEADERS) && name_taken(t, key, own, chosen)) {
            std::string cut = chosen.substr(0, 31);
            chosen = name_taken(t, key, own, cut) ? suffixed_name(t, key, own, chosen) : cut;
        }
        return strdup(chosen.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

char* unique_default_name(metadataTables* t, uint32_t key, uint64_t own) {
    try {
        std::string chosen = "X" + std::to_string(own + 1);
        if (name_taken(t, key, own, chosen)) chosen = suffixed_name(t, key, own, chosen);
        return strdup(chosen.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Registers the record's name for column i of the metainfo; false when the
// map cannot take it.
bool register_name(metadataTables* t, const metainfoRecord* m, uint64_t i, const char* name) {
    return !name ||
           tbbStrToUIntIntMapHashInsert(t->names, name, m->key, static_cast<int32_t>(i)) >= 0;
}

// ---- metainfo records

void metainfo_release_callback(metaRefHeader* h) {
    metainfo_destroy(record_of<metainfoRecord>(h));
}

void free_metainfo(void* record, void*) {
    metainfoRecord* m = static_cast<metainfoRecord*>(record);
    free(m->ids);
    free(m);
}

// Records still registered when the tables are emptied are freed with them:
// values that still carry their keys hold no pointers to them.
void free_column_record(void* record, void*) {
    column_free(static_cast<columnMetadata*>(record));
}

void drop_registered_records(metadataTables* t) {
    metainfo_cache_discard(t);
    tbbUIntPtrHashIterate(t->metadata, free_column_record, nullptr);
    tbbUIntPtrHashClear(t->metadata);
    tbbUIntPtrHashIterate(t->metainfo, free_metainfo, nullptr);
    tbbUIntPtrHashClear(t->metainfo);
    tbbStrToUIntIntMapHashClear(t->names);
}

void free_tables(metadataTables* t) {
    tbbUIntPtrHashFree(t->metadata);
    tbbUIntPtrHashFree(t->metainfo);
    tbbStrToUIntIntMapHashFree(t->names);
    delete t->metainfo_counter;
    delete t->column_counter;
    delete t;
}

} // namespace

// ---- tables

int metadata_tables_create(WorkspaceInfo* ws) {
    metadataTables* t = new (std::nothrow) metadataTables{};
    if (!t) return ERR_NO_MEMORY;
    t->metadata = tbbUIntPtrHashCreate();
    t->metainfo = tbbUIntPtrHashCreate();
    t->names = tbbStrToUIntIntMapHashCreate();
    t->metainfo_counter = new (std::nothrow) std::atomic<uint32_t>(1);
    t->column_counter = new (std::nothrow) std::atomic<uint32_t>(1);
    // The cache keeps at least two records: with one, every other read of
    // two columns in turn would evict the record the next read needs.
    int64_t capacity = ws->df_lru_cache_size;
    if (capacity < 2) {
        // Said as the configuration's other warnings are: through the
        // engine log, whose text reaches the host's error hook.
        char msg[128];
        snprintf(msg, sizeof msg,
                 "df_lru_cache_size %lld is below 2: the metadata cache keeps 2 records\n",
                 static_cast<long long>(capacity));
        engine_log(0, msg);
        capacity = 2;
    }
    t->cache_capacity = static_cast<uint64_t>(capacity);
    // The policy bits are those of the configuration's policy word (the
    // duplicate-header policy is its bit 2).
    t->policy = static_cast<uint8_t>(ws->policy_word & 0xFF);
    if (!t->metadata || !t->metainfo || !t->names || !t->metainfo_counter || !t->column_counter) {
        free_tables(t);
        return ERR_NO_MEMORY;
    }
    // Without a cache every read builds its own record.
    t->cache = metainfo_cache_create();
    ws->metadata = t;
    return 0;
}

void metadata_tables_clear(WorkspaceInfo* ws) {
    metadataTables* t = tables(ws);
    if (!t) return;
    drop_registered_records(t);
    t->metainfo_counter->exchange(1);
    t->column_counter->exchange(1);
    t->cache = metainfo_cache_create();
}

void metadata_tables_free(WorkspaceInfo* ws) {
    metadataTables* t = tables(ws);
    if (!t) return;
    drop_registered_records(t);
    free_tables(t);
    ws->metadata = nullptr;
}

// ---- lookups

metainfoRecord* metainfo_lookup(WorkspaceInfo* ws, uint32_t key) {
    metadataTables* t = tables(ws);
    if (!t || key == 0) return nullptr;
    return static_cast<metainfoRecord*>(tbbUIntPtrHashValue(t->metainfo, key));
}

columnMetadata* column_lookup(WorkspaceInfo* ws, uint32_t id) {
    metadataTables* t = tables(ws);
    if (!t || id == 0) return nullptr;
    return static_cast<columnMetadata*>(tbbUIntPtrHashValue(t->metadata, id));
}

uint32_t value_metainfo_key(const ValueDescriptor* v) {
    double d = v->inl.d;
    // The key is the integer part of the double; anything that cannot be one
    // (NaN, infinities, values beyond 64 bits) names no record.
    if (!(d > -9.2e18 && d < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(d));
}

bool value_has_metadata(const ValueDescriptor* v) {
    return (v->type & (tw::DATAFRAME | tw::TYPE_MASK)) == (tw::DATAFRAME | MAT);
}

// ---- metainfo records

metainfoRecord* metainfo_register(WorkspaceInfo* ws, uint32_t* ids, uint64_t columns) {
    metadataTables* t = tables(ws);
    if (!ids) return nullptr;
    metainfoRecord* m =
        t ? static_cast<metainfoRecord*>(calloc(1, sizeof(metainfoRecord))) : nullptr;
    if (!m) {
        free(ids);
        return nullptr;
    }
    m->key = next_key(t->metainfo_counter);
    m->ids = ids;
    m->columns = columns;
    m->ref.release = metainfo_release_callback;
    m->ref.count.store(0);
    m->ws = ws;
    if (tbbUIntPtrHashInsert(t->metainfo, m->key, m) != 1) {
        free_metainfo(m, nullptr);
        return nullptr;
    }
    return m;
}

metainfoRecord* metainfo_create(WorkspaceInfo* ws, uint64_t columns) {
    return metainfo_copy_by_key(ws, 0, columns);
}

metainfoRecord* metainfo_copy_by_key(WorkspaceInfo* ws, uint32_t key, uint64_t columns) {
    if (columns > (1ull << 40)) return nullptr;
    uint32_t* ids = static_cast<uint32_t*>(calloc(columns ? columns : 1, sizeof(uint32_t)));
    if (!ids) return nullptr;
    metainfoRecord* src = metainfo_lookup(ws, key);
    if (src && src->ids) {
        uint64_t n = src->columns < columns ? src->columns : columns;
        memcpy(ids, src->ids, n * sizeof(uint32_t));
    }
    return metainfo_register(ws, ids, columns);
}

metainfoRecord* metainfo_copy_of_value(WorkspaceInfo* ws, const ValueDescriptor* v) {
    uint32_t key = (v->type & tw::DATAFRAME) ? value_metainfo_key(v) : 0;
    return metainfo_copy_by_key(ws, key, v->cols > 0 ? static_cast<uint64_t>(v->cols) : 0);
}

void metainfo_destroy(metainfoRecord* m) {
    if (!m) return;
    metadataTables* t = tables(m->ws);
    // A record that is not (or no longer) the one registered under its key
    // was dropped with the tables: its column ids are not its to release.
    if (!t || tbbUIntPtrHashValue(t->metainfo, m->key) != m ||
        !tbbUIntPtrHashTake(t->metainfo, m->key)) {
        free_metainfo(m, nullptr);
        return;
    }
    for (uint64_t i = 0; i < m->columns; ++i) {
        columnMetadata* c = column_lookup(m->ws, m->ids[i]);
        if (!c) continue;
        if (c->name) tbbStrToUIntIntMapHashRemove(t->names, c->name, m->key);
        if (drop_reference(c->ref)) c->ref.release(&c->ref);
    }
    free_metainfo(m, nullptr);
}

void metainfo_retain(WorkspaceInfo* ws, uint32_t key) {
    if (metainfoRecord* m = metainfo_lookup(ws, key)) m->ref.count.fetch_add(1);
}

void metainfo_release(WorkspaceInfo* ws, uint32_t key) {
    metainfoRecord* m = metainfo_lookup(ws, key);
    if (m && drop_reference(m->ref)) m->ref.release(&m->ref);
}

// ---- column records

columnMetadata* metadata_named_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i,
                                      const char* name) {
    metadataTables* t = tables(ws);
    if (!t || !m || i >= m->columns) return nullptr;
    columnMetadata* c = column_new(ws);
    if (!c) return nullptr;
    if (name) {
        c->name = unique_given_name(t, m->key, i, name);
        if (!c->name || !register_name(t, m, i, c->name)) {
            column_discard(c);
            return nullptr;
        }
    }
    m->ids[i] = c->id;
    return c;
}

columnMetadata* metadata_default_column_name(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i) {
    metadataTables* t = tables(ws);
    if (!t || !m || i >= m->columns) return nullptr;
    columnMetadata* c = column_lookup(ws, m->ids[i]);
    bool made = false;
    if (!c) {
        if (!(c = column_new(ws))) return nullptr;
        made = true;
    }
    char* name = unique_default_name(t, m->key, i);
    if (!name || !register_name(t, m, i, name)) {
        free(name);
        if (made) column_discard(c);
        return nullptr;
    }
    if (c->name && strcmp(c->name, name) != 0 &&
        tbbStrToUIntIntMapHashValue(t->names, c->name, m->key) == static_cast<int32_t>(i))
        tbbStrToUIntIntMapHashRemove(t->names, c->name, m->key);
    free(c->name);
    c->name = name;
    m->ids[i] = c->id;
    return c;
}

columnMetadata* column_clone(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, int flags) {
    metadataTables* t = tables(ws);
    if (!t || !m || i >= m->columns) return nullptr;
    if (m->ids[i] == 0) return column_new(ws);
    const columnMetadata* src = column_lookup(ws, m->ids[i]);
    if (!src) return nullptr;
    columnMetadata* c = column_new(ws);
    if (!c) return nullptr;
    if (flags & CLONE_TYPE) {
        c->type = src->type;
        if ((flags & CLONE_EXTRA) && src->extra) {
            if (has_labels(src->type)) {
                labelTable* labels = static_cast<labelTable*>(src->extra);
                labels->ref.count.fetch_add(1);
                c->extra = labels;
            } else if (src->type == COLUMN_DATE) {
                if (!(c->extra = strdup(static_cast<const char*>(src->extra)))) {
                    column_discard(c);
                    return nullptr;
                }
            }
        }
    }
    if ((flags & CLONE_NAME) && src->name) {
        c->name = unique_given_name(t, m->key, i, src->name);
        if (!c->name || !register_name(t, m, i, c->name)) {
            column_discard(c);
            return nullptr;
        }
    }
    return c;
}

metainfoRecord* metainfo_held_alone(WorkspaceInfo* ws, const ValueDescriptor* v) {
    // The same test as the one that frees a replaced record: a dataframe
    // whose data the slot owns, and whose record no symbol holds.
    constexpr uint32_t mask = tw::DATAFRAME | tw::NOT_OWNED | tw::TYPE_MASK;
    if ((v->type & mask) != (tw::DATAFRAME | MAT) || v->cols <= 0) return nullptr;
    metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (!m || m->ref.count.load() != 0 || m->columns != static_cast<uint64_t>(v->cols))
        return nullptr;
    return m;
}

columnMetadata* metainfo_renew_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i) {
    metadataTables* t = tables(ws);
    if (!t || !m || i >= m->columns) return nullptr;
    columnMetadata* old = column_lookup(ws, m->ids[i]);
    const uint32_t old_id = m->ids[i];
    if (!old) m->ids[i] = 0;
    columnMetadata* r = column_clone(ws, m, i, CLONE_NAME | CLONE_TYPE);
    if (!r) {
        m->ids[i] = old_id;
        return nullptr;
    }
    m->ids[i] = r->id;
    if (!old) {
        if (!metadata_default_column_name(ws, m, i)) {
            m->ids[i] = old_id;
            column_discard(r);
            return nullptr;
        }
        return r;
    }
    // The clone took the old record's name for this column; a name that
    // came out otherwise no longer stands for it.
    if (old->name && (!r->name || strcmp(old->name, r->name) != 0) &&
        tbbStrToUIntIntMapHashValue(t->names, old->name, m->key) == static_cast<int32_t>(i))
        tbbStrToUIntIntMapHashRemove(t->names, old->name, m->key);
    if (drop_reference(old->ref)) old->ref.release(&old->ref);
    return r;
}

int metadata_attach_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i) {
    metadataTables* t = tables(ws);
    if (!t || !m || i >= m->columns) return 0;
    columnMetadata* c = column_lookup(ws, m->ids[i]);
    if (!c) return 0;
    if (c->name) {
        if ((t->policy & POLICY_UNIQUE_HEADERS) && name_taken(t, m->key, i, c->name)) {
            // The shared record keeps its name; this metainfo gets a copy
            // under the unique form of it.
            columnMetadata* copy = column_clone(ws, m, i, CLONE_NAME | CLONE_TYPE | CLONE_EXTRA);
            m->ids[i] = copy ? copy->id : 0;
            return copy ? 0 : ERR_NO_MEMORY;
        }
        if (!register_name(t, m, i, c->name)) {
            m->ids[i] = 0;
            return ERR_NO_MEMORY;
        }
    }
    c->ref.count.fetch_add(1);
    return 0;
}

int column_take_from(WorkspaceInfo* ws, metainfoRecord* a, uint64_t i, metainfoRecord* b,
                     uint64_t j) {
    metadataTables* t = tables(ws);
    if (!t || !a || !b || i >= a->columns || j >= b->columns) {
        metainfo_destroy(a);
        return ERR_NOT_DATAFRAME;
    }
    if (a->ids[i] == b->ids[j]) return 0;
    const columnMetadata* ca = column_lookup(ws, a->ids[i]);
    const columnMetadata* cb = column_lookup(ws, b->ids[j]);
    if (!ca || !cb) {
        metainfo_destroy(a);
        return ERR_NOT_DATAFRAME;
    }
    bool same_name =
        (ca->name && cb->name) ? strcmp(ca->name, cb->name) == 0 : ca->name == cb->name;
    if (same_name) {
        a->ids[i] = b->ids[j];
        int err = metadata_attach_column(ws, a, i);
        if (err) metainfo_destroy(a);
        return err;
    }
    columnMetadata* copy = column_clone(ws, b, j, CLONE_TYPE | CLONE_EXTRA);
    if (!copy) {
        intrinsic_errorf(ws, "column '%d' does not contain metadata", static_cast<int>(j + 1));
        metainfo_destroy(a);
        return ERR_INVALID_ARGUMENT;
    }
    if (ca->name) {
        copy->name = strdup(ca->name);
        if (!copy->name || !register_name(t, a, i, copy->name)) {
            column_discard(copy);
            metainfo_destroy(a);
            return ERR_INVALID_ARGUMENT;
        }
    }
    a->ids[i] = copy->id;
    return 0;
}

void column_release_by_id(WorkspaceInfo* ws, uint32_t id) {
    columnMetadata* c = column_lookup(ws, id);
    if (c && drop_reference(c->ref)) c->ref.release(&c->ref);
}

int column_set_date_format(columnMetadata* c, const char* format) {
    char* copy = nullptr;
    if (format && !(copy = strdup(format))) return ERR_NO_MEMORY;
    if (c->type == COLUMN_DATE)
        free(c->extra);
    else if (has_labels(c->type))
        label_table_drop(static_cast<labelTable*>(c->extra));
    c->type = COLUMN_DATE;
    c->extra = copy;
    return 0;
}

// ---- label tables

int label_table_create(columnMetadata* c, long size_hint) {
    labelTable* t = static_cast<labelTable*>(calloc(1, sizeof(labelTable)));
    if (!t) return ERR_NO_MEMORY;
    t->labels = size_hint ? tbbIntStrHashCreateN(size_hint) : tbbIntStrHashCreate();
    if (!t->labels) {
        free(t);
        return ERR_NO_MEMORY;
    }
    t->labels_again = t->labels;
    t->ref.release = label_table_release;
    t->ref.count.store(1);
    c->extra = t;
    return 0;
}

int label_table_create_default(columnMetadata* c) {
    return label_table_create(c, 0);
}

tbbIntStrHash column_labels(const columnMetadata* c) {
    if (!c || !has_labels(c->type) || !c->extra) return nullptr;
    return static_cast<const labelTable*>(c->extra)->labels;
}

// ---- value-level release

void value_drop_metadata(WorkspaceInfo* ws, ValueDescriptor* v) {
    // Only a dataframe whose data this slot owns can be the record's holder.
    constexpr uint32_t mask = tw::DATAFRAME | tw::NOT_OWNED | tw::TYPE_MASK;
    if ((v->type & mask) == (tw::DATAFRAME | MAT)) metainfo_drop_unreferenced(ws, v);
    v->type &= ~tw::DATAFRAME;
}

void metainfo_drop_unreferenced(WorkspaceInfo* ws, ValueDescriptor* v) {
    metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (m && m->ref.count.load() == 0) metainfo_destroy(m);
    v->type &= ~tw::DATAFRAME;
}

void value_release_metadata(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (value_has_metadata(v)) metainfo_release(ws, value_metainfo_key(v));
    v->type &= ~tw::DATAFRAME;
}

void value_metainfo_decrement(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (!value_has_metadata(v)) return;
    metainfoRecord* m = metainfo_lookup(ws, value_metainfo_key(v));
    if (!m) return;
    // Never below 0: a count that wrapped would keep the record forever.
    uint32_t n = m->ref.count.load();
    while (n > 0 && !m->ref.count.compare_exchange_weak(n, n - 1)) {
    }
}

int column_set_given_name(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, columnMetadata* c,
                          const char* name) {
    metadataTables* t = tables(ws);
    if (!t || !m || !name || i >= m->columns) return ERR_NO_MEMORY;
    char* chosen = unique_given_name(t, m->key, i, name);
    if (!chosen || !register_name(t, m, i, chosen)) {
        free(chosen);
        return ERR_NO_MEMORY;
    }
    if (c->name && strcmp(c->name, chosen) != 0 &&
        tbbStrToUIntIntMapHashValue(t->names, c->name, m->key) == static_cast<int32_t>(i))
        tbbStrToUIntIntMapHashRemove(t->names, c->name, m->key);
    free(c->name);
    c->name = chosen;
    return 0;
}
