// Dataframe column metadata. A dataframe is a real MAT whose type word
// carries tw::DATAFRAME and whose inline word holds, as a double, the key of
// a metainfoRecord: the list of its column records. Column records and their
// label tables are shared between dataframes and reference-counted; all of
// them live in the workspace's metadataTables.
//
// Reference counts:
// - a metainfoRecord counts its stored holders (symbols, structure members,
//   the single-column cache); a new record starts at 0 and belongs to the
//   temporary value that made it, which destroys it through
//   value_drop_metadata when it is consumed while nothing holds it;
// - a columnMetadata counts the metainfo records that list its id;
// - a labelTable counts the column records that share it.
// Shared records are never written: a change of names, types, labels or
// formats builds a new metainfo with new records for the changed columns.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// Column types.
enum columnType : uint32_t {
    COLUMN_STRING = 0,
    COLUMN_NUMBER = 1,
    COLUMN_CATEGORY = 2,
    COLUMN_DATE = 3,
};

// The header every record of this family embeds: the release function is
// called with the header's address when a decrement finds the old count at 1
// or less.
struct metaRefHeader {
    void (*release)(metaRefHeader* self);
    std::atomic<uint32_t> count;
};

struct metainfoRecord {
    uint32_t key;     // never 0
    uint32_t* ids;    // one column id per column, 0 for a column without record; owned
    uint64_t columns; // entries of ids
    metaRefHeader ref;
    WorkspaceInfo* ws;
};
static_assert(offsetof(metainfoRecord, key) == 0);
static_assert(offsetof(metainfoRecord, ids) == 8);
static_assert(offsetof(metainfoRecord, columns) == 16);
static_assert(offsetof(metainfoRecord, ref) == 24);
static_assert(offsetof(metainfoRecord, ws) == 40);
static_assert(sizeof(metainfoRecord) == 48);

struct columnMetadata {
    char* name;    // heap, owned; null until one is given
    uint32_t id;   // never 0
    uint32_t type; // columnType
    // String and category columns: the shared labelTable or null. Date
    // columns: the date format (heap, owned), null or empty for the default.
    void* extra;
    metaRefHeader ref;
    WorkspaceInfo* ws;
};
static_assert(offsetof(columnMetadata, name) == 0);
static_assert(offsetof(columnMetadata, id) == 8);
static_assert(offsetof(columnMetadata, type) == 12);
static_assert(offsetof(columnMetadata, extra) == 16);
static_assert(offsetof(columnMetadata, ref) == 24);
static_assert(sizeof(columnMetadata) == 48);

struct labelTable {
    tbbIntStrHash labels; // label key to label text
    metaRefHeader ref;
    tbbIntStrHash labels_again; // the same table: the one the release frees
};
static_assert(offsetof(labelTable, labels) == 0);
static_assert(offsetof(labelTable, ref) == 8);
static_assert(sizeof(labelTable) == 32);

// Policy bits of metadataTables::policy.
constexpr uint8_t POLICY_UNIQUE_HEADERS = 4; // duplicate column names get a suffix

struct metadataTables {
    uint8_t policy;
    tbbUIntPtrHash metainfo; // key to metainfoRecord
    std::atomic<uint32_t>* metainfo_counter;
    tbbUIntPtrHash metadata; // column id to columnMetadata
    std::atomic<uint32_t>* column_counter;
    uint64_t cache_capacity;      // `df_lru_cache_size`
    void* cache;                  // the single-column metainfo cache; null while none is kept
    tbbStrToUIntIntMapHash names; // (column name, metainfo key) to column index
};

// Tables of the workspace. create returns 0 or 30; clear and free accept a
// workspace without tables.
int metadata_tables_create(WorkspaceInfo* ws);
void metadata_tables_clear(WorkspaceInfo* ws);
void metadata_tables_free(WorkspaceInfo* ws);

// The selection cache of index reads: a least-recently-used map of at most
// cache_capacity entries from a 64-bit selection key to the key of a derived
// metainfo record, holding a reference on every record it maps. get gives
// true and the key, making the entry the most recent, or false and leaves
// *key as it was; put inserts or replaces an entry, evicting (and releasing)
// the least recent one when full: 0, or 30 when out of memory. discard forgets
// the cache without releasing its records, which the tables are dropping.
// create gives a new empty cache, whose table is sized to the tables'
// capacity at its first entry (null, after a message on standard error, when
// memory runs out); free forgets the workspace's cache
// without touching reference counts (the tables are being emptied or freed).
void* metainfo_cache_create();
void metainfo_cache_free(WorkspaceInfo* ws);
bool metainfo_cache_get(WorkspaceInfo* ws, uint64_t selection, uint32_t* key);
int metainfo_cache_put(WorkspaceInfo* ws, uint64_t selection, uint32_t key);
void metainfo_cache_discard(metadataTables* t);
// Holds the cache's lock from a get through the build of a missing record to
// its put, so that the threads of a thread block that read one selection at
// once share one record instead of replacing each other's.
class MetainfoCacheHold {
  public:
    explicit MetainfoCacheHold(WorkspaceInfo* ws);
    ~MetainfoCacheHold();
    MetainfoCacheHold(const MetainfoCacheHold&) = delete;
    MetainfoCacheHold& operator=(const MetainfoCacheHold&) = delete;

  private:
    void* lock_;
};

// Lookups: null for 0, an unknown key or a workspace without tables.
metainfoRecord* metainfo_lookup(WorkspaceInfo* ws, uint32_t key);
columnMetadata* column_lookup(WorkspaceInfo* ws, uint32_t id);
// The metainfo key a dataframe value carries in its inline word; 0 when the
// word holds no key.
uint32_t value_metainfo_key(const ValueDescriptor* v);
// 1 when the value is a MAT with the dataframe flag.
bool value_has_metadata(const ValueDescriptor* v);

// Metainfo records. The creating functions return null when out of memory.
metainfoRecord* metainfo_register(WorkspaceInfo* ws, uint32_t* ids, uint64_t columns);
metainfoRecord* metainfo_create(WorkspaceInfo* ws, uint64_t columns);
metainfoRecord* metainfo_copy_by_key(WorkspaceInfo* ws, uint32_t key, uint64_t columns);
metainfoRecord* metainfo_copy_of_value(WorkspaceInfo* ws, const ValueDescriptor* v);
void metainfo_destroy(metainfoRecord* m);
void metainfo_retain(WorkspaceInfo* ws, uint32_t key);
void metainfo_release(WorkspaceInfo* ws, uint32_t key);

// Column records.
columnMetadata* metadata_named_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i,
                                      const char* name);
columnMetadata* metadata_default_column_name(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i);
// Flags of column_clone.
constexpr int CLONE_NAME = 1;
constexpr int CLONE_TYPE = 2;
constexpr int CLONE_EXTRA = 4; // with CLONE_TYPE: share the labels, copy the date format
columnMetadata* column_clone(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, int flags);
// The record of a dataframe value that only the value holds (its slot owns
// the data, no symbol counts the record, one id a column): the one that
// replacing it would free, so it may be changed in place. Null otherwise.
metainfoRecord* metainfo_held_alone(WorkspaceInfo* ws, const ValueDescriptor* v);
// Column i of a record held alone gets a new column record in place: the old
// one's name (a default name where it had no record) and type, the old
// record's reference released. Null when out of memory, the column as it was.
columnMetadata* metainfo_renew_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i);
// 0, or 30 when the copy with a unique name cannot be made (id i is then 0).
int metadata_attach_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i);
int column_take_from(WorkspaceInfo* ws, metainfoRecord* a, uint64_t i, metainfoRecord* b,
                     uint64_t j);
void column_release_by_id(WorkspaceInfo* ws, uint32_t id);
// Gives the private record c, column i of m, the name (made unique under
// the duplicate-header policy) and registers it: 0 or 30.
int column_set_given_name(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, columnMetadata* c,
                          const char* name);
// Gives a date column its own format (a heap copy); 0 or 30.
int column_set_date_format(columnMetadata* c, const char* format);

// Label tables: 0, or 30 when out of memory.
int label_table_create(columnMetadata* c, long size_hint);
int label_table_create_default(columnMetadata* c);
// The label texts of a string or category column; null when it has none.
tbbIntStrHash column_labels(const columnMetadata* c);

// Value-level release (see the header comment for the contract).
void value_drop_metadata(WorkspaceInfo* ws, ValueDescriptor* v);
void metainfo_drop_unreferenced(WorkspaceInfo* ws, ValueDescriptor* v);
void value_release_metadata(WorkspaceInfo* ws, ValueDescriptor* v);
void value_metainfo_decrement(WorkspaceInfo* ws, ValueDescriptor* v);

// Texts of dataframe cells. Each returns the text, the buffer it was written
// into, or null (deflt where a default is taken) when the column shows its
// cells as numbers.
const char* category_cell_text(tbbIntStrHash labels, char* buf, size_t size, double x);
const char* date_cell_text(const columnMetadata* meta, char* buf, size_t size, const char* deflt,
                           double x);
const char* column_cell_text(const columnMetadata* meta, char* buf, size_t size, const char* deflt,
                             double x);
const char* column_value_text(const columnMetadata* meta, double x, char* buf, size_t size);
const char* column_element_text(const columnMetadata* meta, const ValueDescriptor* v, int64_t r,
                                int64_t c, char* buf, size_t size, const char* deflt);
// Text of element (r, c) of a dataframe value through its column's metadata
// (column 0 when c is beyond the columns, row 0 when r is beyond the rows).
const char* dataframe_element_text(WorkspaceInfo* ws, const ValueDescriptor* v, int64_t r,
                                   int64_t c, char* buf, size_t size);
