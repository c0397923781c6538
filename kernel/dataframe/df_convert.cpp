// Conversion of matrices, scalars, strings and string arrays into dataframes,
// the header callbacks that name their columns, the resolution of column
// selectors, and the helpers the dataframe intrinsics share.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "executer/shared_stores.h"
#include "df_internal.h"
#include "error_numbers.h"
#include "errors.h"
#include "mkl.h"

namespace df {

// Values that are not text have no strings, so string_at answers null for them at any index.
// Callers use that null as their test for "not a string".
int64_t string_count(const ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    if (t == STRING) return 1;
    if (t == STRARRAY) return v->rows * v->cols;
    return 0;
}

const char* string_at(const ValueDescriptor* v, int64_t i) {
    if (i < 0 || i >= string_count(v)) return nullptr;
    return value_string_ptr_at(v, i);
}

int own_data(ValueDescriptor* v) {
    if (value_owns_data(v)) return 0;
    const uint64_t n = v->count;
    // An empty value still gets one double, so that null means only lack of memory. The borrowed
    // block is left alone, as another value owns it, and on failure v is unchanged.
    double* copy = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
    if (!copy) return ERR_NO_MEMORY;
    if (n && v->data) memcpy(copy, v->data, n * sizeof(double));
    v->data = copy;
    v->type &= ~tw::NOT_OWNED;
    return 0;
}

metainfoRecord* metainfo_of(WorkspaceInfo* ws, const ValueDescriptor* v) {
    if (!value_has_metadata(v)) return nullptr;
    return metainfo_lookup(ws, value_metainfo_key(v));
}

// Null covers several cases at once: no metadata, no record, a column past the record's end, or an
// id whose record is gone.
columnMetadata* column_of(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t j) {
    const metainfoRecord* m = metainfo_of(ws, v);
    if (!m || !m->ids || j >= m->columns) return nullptr;
    return column_lookup(ws, m->ids[j]);
}

int attach_others(WorkspaceInfo* ws, metainfoRecord* m, const std::vector<bool>& listed) {
    for (uint64_t i = 0; i < m->columns; ++i) {
        // A column beyond the end of listed counts as not listed. Listed slots are left exactly as
        // they are, for the caller to fill.
        if (i < listed.size() && listed[i]) continue;
        if (m->ids[i] && column_lookup(ws, m->ids[i])) {
            if (int rc = metadata_attach_column(ws, m, i)) return rc;
        } else {
            // A dead id is cleared first, so that the default name starts from an empty slot.
            m->ids[i] = 0;
            if (!metadata_default_column_name(ws, m, i)) return ERR_NO_MEMORY;
        }
    }
    return 0;
}

// Takes over m whatever happens: on success v carries its key, on failure m is destroyed here. A
// value that owns its data gives up its old record; a borrowed one gets its own copy of the cells
// first, so that the new record never describes another value's block.
int install_metainfo(WorkspaceInfo* ws, ValueDescriptor* v, metainfoRecord* m) {
    if (value_owns_data(v)) {
        value_drop_metadata(ws, v);
    } else if (int rc = own_data(v)) {
        metainfo_destroy(m);
        return rc;
    }
    v->type |= tw::DATAFRAME;
    v->inl.d = static_cast<double>(m->key);
    return 0;
}

int label_table_adopt(columnMetadata* c, tbbIntStrHash h) {
    // The function owns h from the call on, and a null h counts as lack of memory, so a caller can
    // pass a fresh table without testing it.
    if (!h) return ERR_NO_MEMORY;
    if (label_table_create(c, 1) != 0) {
        tbbIntStrHashFree(h);
        return ERR_NO_MEMORY;
    }
    labelTable* t = static_cast<labelTable*>(c->extra);
    // label_table_create has put a small table of its own in place. It is freed before h replaces
    // it, and both fields must name the same table afterwards.
    tbbIntStrHashFree(t->labels);
    t->labels = h;
    t->labels_again = h;
    return 0;
}

std::string number_text(double x, int precision) {
    char buf[1024];
    // precision counts significant digits, not decimals: 1234.5 with precision 3 gives "1.23e+03".
    snprintf(buf, sizeof buf, "%.*g", precision, x);
    return buf;
}

} // namespace df

using namespace df;

namespace {

// Names column i of m by the callback, or by default: 0 or the error.
int name_column(WorkspaceInfo* ws, metainfoRecord* m, uint64_t i, const ValueDescriptor* headers,
                bool use_headers, HeaderCallback callback) {
    // Without headers the callback is not touched, so it may be null then.
    if (!use_headers) return metadata_default_column_name(ws, m, i) ? 0 : ERR_NO_MEMORY;
    int err = 0;
    const char* name = callback(ws, headers, static_cast<int64_t>(i), &err);
    // A callback that returns null without setting err still has to count as a failure; it is
    // reported as a type mismatch.
    if (!name) return err ? err : ERR_TYPE_MISMATCH;
    return metadata_named_column(ws, m, i, name) ? 0 : ERR_NO_MEMORY;
}

// Releases the value's old data and makes it an owned dataframe MAT over
// cells.
void become_dataframe(WorkspaceInfo* ws, ValueDescriptor* v, double* cells, int64_t rows,
                      int64_t cols, const metainfoRecord* m) {
    // Must come after everything that can fail and after the last read of the old texts, since the
    // release ends them. The type word is then written anew, not added to, so no flag of the old
    // value survives.
    value_release(ws, v);
    v->type = tw::DATAFRAME | MAT;
    v->data = cells;
    v->count = static_cast<uint64_t>(rows * cols);
    v->rows = rows;
    v->cols = cols;
    v->inl.d = static_cast<double>(m->key);
}

int make_from_scalar(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                     bool use_headers, HeaderCallback callback) {
    // Headers asked for but not given are no error for a scalar: the column then gets its default
    // name.
    if (use_headers && headers) {
        if (value_string_count(headers) > 1) {
            intrinsic_errorf(ws, "header must be a single value.");
            return ERR_NOT_SCALAR;
        }
        if (!string_at(headers, 0)) {
            intrinsic_errorf(ws, "header must be a string.");
            return ERR_TYPE_MISMATCH;
        }
    }
    metainfoRecord* m = metainfo_create(ws, 1);
    if (!m) return ERR_NO_MEMORY;
    if (int rc = name_column(ws, m, 0, headers, use_headers && headers, callback)) {
        metainfo_destroy(m);
        return rc;
    }
    // A scalar keeps its number in the inline word, the same word that takes the record's key. The
    // number must therefore move into a matrix cell before the key is written, or it would be
    // lost.
    if (value_scalar_to_matrix(v) != 0) {
        metainfo_destroy(m);
        return ERR_NO_MEMORY;
    }
    v->type |= tw::DATAFRAME;
    v->inl.d = static_cast<double>(m->key);
    return 0;
}

int make_from_matrix(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                     bool use_headers, HeaderCallback callback) {
    // A dataframe is left as it is: headers passed with it are ignored.
    if (value_is_dataframe(v)) return 0;
    const uint64_t cols = v->cols > 0 ? static_cast<uint64_t>(v->cols) : 0;
    metainfoRecord* m = metainfo_create(ws, cols);
    if (!m) return ERR_NO_MEMORY;
    // Room made ahead rehashes the table, which no other thread may use
    // meanwhile: thread tasks share it.
    if (!shared_stores::active())
        tbbUIntPtrHashIncrease(ws->metadata->metadata, static_cast<long>(cols));
    // All columns are named before v changes, so a bad header in the last column destroys m and
    // leaves the matrix untouched.
    for (uint64_t i = 0; i < cols; ++i) {
        if (int rc = name_column(ws, m, i, headers, use_headers, callback)) {
            metainfo_destroy(m);
            return rc;
        }
    }
    // A dataframe must own its cells, and this copy is the last step that can fail. Only the flag
    // and the key are written after it.
    if (int rc = own_data(v)) {
        metainfo_destroy(m);
        return rc;
    }
    v->type |= tw::DATAFRAME;
    v->inl.d = static_cast<double>(m->key);
    return 0;
}

int make_from_string(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                     bool use_headers, HeaderCallback callback) {
    if (use_headers) {
        // The two header faults return negative numbers, unlike the errors further down;
        // prepare_changing accepts either sign.
        if (!headers) return -ERR_BAD_EXPRESSION;
        if (!string_at(headers, 0)) return -ERR_TYPE_MISMATCH;
    }
    double* cell = static_cast<double*>(malloc(sizeof(double)));
    metainfoRecord* m = cell ? metainfo_create(ws, 1) : nullptr;
    if (!m) {
        free(cell);
        return ERR_NO_MEMORY;
    }
    int rc = name_column(ws, m, 0, headers, use_headers, callback);
    // The column record is needed only for a text value; it is null exactly when naming failed,
    // and the test of rc below keeps it from being used.
    columnMetadata* c = rc ? nullptr : column_lookup(ws, m->ids[0]);
    const char* text = value_string_ptr(v);
    if (!rc && text) {
        char* copy = strdup(text);
        // The text becomes the single label with key 0, and the cell holds that key. A value
        // without text gets a missing cell and no labels.
        c->type = COLUMN_CATEGORY;
        if (!copy || label_table_create_default(c) != 0 ||
            tbbIntStrHashInsert(column_labels(c), 0, copy) < 0) {
            if (!c->extra) free(copy);
            rc = ERR_NO_MEMORY;
        }
        *cell = 0.0;
    } else {
        *cell = missing_cell();
    }
    if (rc) {
        free(cell);
        metainfo_destroy(m);
        return rc;
    }
    become_dataframe(ws, v, cell, 1, 1, m);
    return 0;
}

// A distinct text of a column: its first eight bytes in an integer whose
// order is theirs (zeros after a shorter text, which holds no NUL), the
// text, its length and the number of its first sighting.
struct Distinct {
    // text points into the string array's own data and is not a copy, so these entries are valid
    // only while the array stands.
    uint64_t prefix;
    const char* text;
    uint32_t length;
    int32_t first;
};

inline bool byte_order(const Distinct& a, const Distinct& b) {
    // Most pairs are settled by one integer comparison. "category1" and "category2" share their
    // first eight bytes, so the ninth decides; "category" and "category1" are equal as far as the
    // shorter goes, and the shorter comes first.
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const uint32_t n = std::min(a.length, b.length);
    if (n > 8)
        if (const int c = memcmp(a.text + 8, b.text + 8, n - 8)) return c < 0;
    return a.length < b.length;
}

inline uint64_t leading_bytes(const char* t, size_t n) {
    unsigned char b[8] = {};
    // Short texts leave the remaining bytes zero. The first byte ends up highest, so "ab" becomes
    // 0x6162000000000000 and sorts before "abc" on every machine, whatever its byte order.
    memcpy(b, t, n < 8 ? n : 8);
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i) x = x << 8 | b[i];
    return x;
}

// One column of a string array: labels in the byte order of the distinct
// texts, and in keys (by row) the key of each cell. The texts are looked up
// once each in a table of open addresses (the numbers of the distinct texts,
// with their hashes beside them): a cell first takes the number of its
// text's first sighting, renumbered in byte order once every distinct text
// is known. Each column touches only its own label table and keys, so that
// columns can be coded side by side.
int string_column(columnMetadata* c, const ValueDescriptor* v, uint64_t j,
                  std::vector<int32_t>& keys) {
    const int64_t rows = v->rows, cols = v->cols;
    const auto* entries = static_cast<const StringArrayEntry*>(v->data);
    // The characters start behind the table of entries, 16 bytes for each element, and every
    // entry's offset counts from there.
    const char* area = static_cast<const char*>(v->data) + 16 * rows * cols;
    try {
        std::vector<Distinct> distinct;
        std::vector<uint64_t> hashes;
        // The size must stay a power of two, because the mask replaces a division. A slot of -1 is
        // free; another value is an index into distinct and hashes.
        std::vector<int32_t> slots(1024, -1);
        uint64_t mask = slots.size() - 1;
        const std::hash<std::string_view> hasher;
        keys.resize(size_t(rows));
        for (int64_t r = 0; r < rows; ++r) {
            // Elements are stored by rows, so one column is read in steps of cols.
            const int64_t i = r * cols + static_cast<int64_t>(j);
            int32_t& cell = keys[size_t(r)];
            const StringArrayEntry& e = entries[i];
            const char* t = area + e.offset;
            // size includes the closing NUL, so a five-letter text has size 6 and at most five
            // bytes are searched. Size 0 gives the empty text.
            const size_t length = e.size ? strnlen(t, e.size - 1) : 0;
            const std::string_view text(t, length);
            const uint64_t h = hasher(text);
            uint64_t at = h & mask;
            // The search ends at the text itself or at a free slot. It cannot run forever, because
            // the table is never more than half full.
            for (;;) {
                const int32_t k = slots[at];
                if (k < 0) break;
                const Distinct& d = distinct[size_t(k)];
                // The bytes are compared only when hash and length agree, so different texts
                // rarely cost a memcmp.
                if (hashes[size_t(k)] == h && d.length == length && memcmp(d.text, t, length) == 0)
                    break;
                at = (at + 1) & mask;
            }
            if (slots[at] < 0) {
                // Lengths and numbers are kept in 32 bits. A text or a count too large for them
                // leaves by the same path as lack of memory.
                if (length > UINT32_MAX || distinct.size() >= size_t(INT32_MAX))
                    throw std::bad_alloc();
                const int32_t k = int32_t(distinct.size());
                distinct.push_back({leading_bytes(t, length), t, uint32_t(length), k});
                hashes.push_back(h);
                slots[at] = k;
                // The 513th distinct text makes 1026 exceed 1024, and the table doubles to 2048.
                // The kept hashes are entered again without looking at the texts, since those are
                // known to differ.
                if (distinct.size() * 2 > slots.size()) {
                    slots.assign(slots.size() * 2, -1);
                    mask = slots.size() - 1;
                    for (size_t q = 0; q < hashes.size(); ++q) {
                        uint64_t s = hashes[q] & mask;
                        while (slots[s] >= 0) s = (s + 1) & mask;
                        slots[s] = int32_t(q);
                    }
                }
                // k is used and not slots[at], because at belonged to the table before it may have
                // grown.
                cell = k;
            } else {
                cell = slots[at];
            }
        }
        // Swapping with empty vectors gives the memory back at once, before the sort and the label
        // copies need theirs; clear() would keep it.
        std::vector<int32_t>().swap(slots);
        std::vector<uint64_t>().swap(hashes);
        std::sort(distinct.begin(), distinct.end(), byte_order);
        // Translates the number of a first sighting into the final key. For the cells "b", "a",
        // "b" the first numbers are 0, 1, 0; the sorted labels are a = 0 and b = 1, so key_of is
        // {1, 0} and the cells end as 1, 0, 1.
        std::vector<int32_t> key_of(distinct.size());
        tbbIntStrHash labels = column_labels(c);
        tbbIntStrHashIncrease(labels, long(distinct.size()));
        for (size_t k = 0; k < distinct.size(); ++k) {
            const Distinct& d = distinct[k];
            char* copy = static_cast<char*>(malloc(size_t(d.length) + 1));
            if (!copy) return ERR_NO_MEMORY;
            // The labels outlive the string array, so each text is copied with a NUL of its own.
            memcpy(copy, d.text, d.length);
            copy[d.length] = '\0';
            if (tbbIntStrHashInsert(labels, static_cast<int32_t>(k), copy) < 0)
                return ERR_NO_MEMORY;
            key_of[size_t(d.first)] = int32_t(k);
        }
        for (int32_t& cell : keys) cell = key_of[size_t(cell)];
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes a return code, which the caller stores for this column, so
        // a failed column does not throw into the parallel loop.
        return ERR_NO_MEMORY;
    }
    return 0;
}

// A string array of this many elements or more has its columns coded on the
// workspace's threads, a column a task, and its keys put into the cells by
// blocks of rows (a thread a block: columns side by side would share the
// cells' cache lines).
constexpr int64_t PARALLEL_STRINGS = int64_t(1) << 16;

int make_from_string_array(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                           bool use_headers, HeaderCallback callback) {
    const int64_t rows = v->rows, cols = v->cols;
    const uint64_t n = static_cast<uint64_t>(rows * cols);
    double* cells = static_cast<double*>(malloc((n ? n : 1) * sizeof(double)));
    metainfoRecord* m = cells ? metainfo_create(ws, static_cast<uint64_t>(cols)) : nullptr;
    if (!m) {
        free(cells);
        return ERR_NO_MEMORY;
    }
    // Room made ahead rehashes the table, which no other thread may use
    // meanwhile: thread tasks share it.
    if (!shared_stores::active())
        tbbUIntPtrHashIncrease(ws->metadata->metadata, static_cast<long>(cols));
    int rc = 0;
    std::vector<columnMetadata*> columns;
    std::vector<int> codes;
    std::vector<std::vector<int32_t>> keys;
    try {
        // One entry for each column, sized in full beforehand: tasks then write only to their own
        // entry and no vector grows while they run.
        columns.assign(size_t(cols), nullptr);
        codes.assign(size_t(cols), 0);
        keys.resize(size_t(cols));
    } catch (const std::bad_alloc&) {
        rc = ERR_NO_MEMORY;
    }
    // The names and label tables first, on this thread: they enter the
    // workspace's tables.
    for (int64_t j = 0; j < cols && !rc; ++j) {
        rc = name_column(ws, m, static_cast<uint64_t>(j), headers, use_headers, callback);
        if (rc) break;
        columnMetadata* c = column_lookup(ws, m->ids[j]);
        if (!c || label_table_create_default(c) != 0) {
            rc = ERR_NO_MEMORY;
            break;
        }
        c->type = COLUMN_CATEGORY;
        // The pointer is fetched here so that the coding tasks need not search the workspace's
        // table.
        columns[size_t(j)] = c;
    }
    // An array without elements skips the coding and still becomes a dataframe with its named
    // category columns.
    if (!rc && n > 0) {
        const auto code = [&](int64_t j) {
            codes[size_t(j)] = string_column(columns[size_t(j)], v, uint64_t(j), keys[size_t(j)]);
        };
        // Writes the cells by rows from the keys held by column. It may run only when all columns
        // were coded without error, since it reads every column's keys.
        const auto put = [&](int64_t r0, int64_t r1) {
            for (int64_t r = r0; r < r1; ++r)
                for (int64_t j = 0; j < cols; ++j)
                    cells[r * cols + j] = static_cast<double>(keys[size_t(j)][size_t(r)]);
        };
        // The count is of elements, not rows: 8192 rows of 8 columns are exactly 65536 and take
        // the threaded way.
        const int threads = int64_t(n) >= PARALLEL_STRINGS ? mkl::mkl_get_max_threads() : 1;
        if (threads <= 1) {
            for (int64_t j = 0; j < cols; ++j) code(j);
            for (int64_t j = 0; j < cols && !rc; ++j) rc = codes[size_t(j)];
            if (!rc) put(0, rows);
        } else {
            // The arena limits both parallel loops to the thread count asked of the library.
            tbb::task_arena arena(threads);
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<int64_t>(0, cols, 1),
                                  [&](const tbb::blocked_range<int64_t>& part) {
                                      for (int64_t j = part.begin(); j < part.end(); ++j) code(j);
                                  });
            });
            // The codes are read after all tasks have ended. If several columns failed, the lowest
            // one gives the error, so the answer does not depend on the order in which threads
            // finish.
            for (int64_t j = 0; j < cols && !rc; ++j) rc = codes[size_t(j)];
            if (!rc)
                arena.execute([&] {
                    tbb::parallel_for(tbb::blocked_range<int64_t>(0, rows, 4096),
                                      [&](const tbb::blocked_range<int64_t>& part) {
                                          put(part.begin(), part.end());
                                      });
                });
        }
    }
    if (rc) {
        // The labels made so far hang on the column records of m, so the cells and m are all there
        // is to give back; v has not changed.
        free(cells);
        metainfo_destroy(m);
        return rc;
    }
    become_dataframe(ws, v, cells, rows, cols, m);
    return 0;
}

} // namespace

const char* header_from_vector(WorkspaceInfo* ws, const ValueDescriptor* header, int64_t i,
                               int* err) {
    // One vector holds all the names, and element i names column i. A vector that is too short
    // gives null here and is reported like an element that is not a string.
    if (const char* t = string_at(header, i)) return t;
    intrinsic_errorf(ws, "header #%d must be a string.", static_cast<int>(i + 1));
    *err = ERR_TYPE_MISMATCH;
    return nullptr;
}

const char* header_from_arguments(WorkspaceInfo* ws, const ValueDescriptor* source, int64_t i,
                                  int* err) {
    // Here each name is a descriptor of its own: source points at the first of them and column i
    // takes source[i]. The caller must have at least as many descriptors there as columns.
    const ValueDescriptor* arg = &source[i];
    if (value_string_count(arg) > 1) {
        intrinsic_errorf(ws, "header #%d must be a single value.", static_cast<int>(i + 1));
        *err = ERR_NOT_SCALAR;
        return nullptr;
    }
    if (const char* t = string_at(arg, 0)) return t;
    intrinsic_errorf(ws, "header #%d must be a string.", static_cast<int>(i + 1));
    *err = ERR_TYPE_MISMATCH;
    return nullptr;
}

int value_make_dataframe(WorkspaceInfo* ws, ValueDescriptor* v, const ValueDescriptor* headers,
                         bool use_headers, HeaderCallback callback) {
    // Records and names live in the workspace's metadata, so nothing can be converted without it;
    // that case is reported as lack of memory.
    if (!ws || !ws->metadata) return ERR_NO_MEMORY;
    // The vector callback is the default. The converters change v only after their own checks and
    // allocations have succeeded, and a caller should test for nonzero, since some errors come
    // back negative.
    if (use_headers && !callback) callback = header_from_vector;
    switch (type_code(v)) {
    case SCALAR:
        return make_from_scalar(ws, v, headers, use_headers, callback);
    case MAT:
        return make_from_matrix(ws, v, headers, use_headers, callback);
    case STRING:
        return make_from_string(ws, v, headers, use_headers, callback);
    case STRARRAY:
        return make_from_string_array(ws, v, headers, use_headers, callback);
    default:
        return ERR_INVALID_ARGUMENT;
    }
}

int64_t column_index_from_value(WorkspaceInfo* ws, const ValueDescriptor* df,
                                const ValueDescriptor* selector, int64_t i) {
    // A value that is not a matrix counts as one column. The answer is 0-based, and since 0 is a
    // valid column, every error is negative.
    const int64_t cols = type_code(df) == MAT ? df->cols : 1;
    switch (type_code(selector)) {
    case STRING:
    case STRARRAY: {
        const char* name = string_at(selector, i);
        if (!name) return -ERR_TYPE_MISMATCH;
        int64_t index;
        if (value_has_metadata(df)) {
            // Names are looked up under the dataframe's own key, so equal names in two dataframes
            // do not meet. A negative answer means no such column and falls to the range test
            // below.
            index = tbbStrToUIntIntMapHashValue(ws->metadata->names, name, value_metainfo_key(df));
        } else {
            // A value without metadata has only the generic names.
            char* end = nullptr;
            errno = 0;
            // "X3" gives index 2. The digit is tested first because strtoll alone would accept a
            // sign or blanks, as in "X-1". For "price" end stays null, for "X3a" it stops before
            // the end of the text, and errno reports a number too large. "X0" passes and fails the
            // range test as -1.
            const long long n = name[0] == 'X' && name[1] >= '0' && name[1] <= '9'
                                    ? strtoll(name + 1, &end, 10)
                                    : 0;
            if (!end || *end || errno) {
                intrinsic_errorf(ws,
                                 "column '%s' is invalid. Generic column names must be in the "
                                 "form [\"X1\", ..., \"X#\"].",
                                 name);
                return -ERR_INVALID_ARGUMENT;
            }
            index = n - 1;
        }
        if (index < 0 || index >= cols) {
            intrinsic_errorf(ws, "column '%s' is invalid", name);
            return -ERR_INDEX_RANGE;
        }
        return index;
    }
    case MAT:
    case SCALAR: {
        double x;
        if (type_code(selector) == SCALAR) {
            // A scalar keeps its number in the inline word and i is ignored; only a matrix needs
            // the bounds check on i.
            x = selector->inl.d;
        } else {
            if (i < 0 || static_cast<uint64_t>(i) >= selector->count || !selector->data)
                return -ERR_INDEX_RANGE;
            x = static_cast<const double*>(selector->data)[i];
        }
        // Must come before the conversion to an integer, which has no meaning for NaN or infinity.
        // After it the fraction is cut off: 2.9 selects the second column, and 0.5 becomes 0 and
        // is refused.
        if (!std::isfinite(x)) return -ERR_NAN_INF_MISSING;
        const int64_t n = truncate_to_int64(x);
        if (n < 1 || n > cols) {
            intrinsic_errorf(ws, "column '%d' is invalid", static_cast<int>(n));
            return -ERR_INDEX_RANGE;
        }
        return n - 1;
    }
    default:
        return -ERR_TYPE_MISMATCH;
    }
}

char* df_date_format_copy(size_t length) {
    static const char full[] = "%Y-%m-%d %H:%M:%S.%L";
    if (length == 0) return strdup("%Y-%m-%d");
    // The format is the first length characters of the full text, which has 20: a length of 14
    // gives "%Y-%m-%d %H:%M", and anything above 20 gives the whole. The cut goes by characters,
    // not by fields. The copy comes from malloc and belongs to the caller.
    if (length > sizeof full - 1) length = sizeof full - 1;
    return strndup(full, length);
}

int dataframe_all_date_columns(WorkspaceInfo* ws, ValueDescriptor* v, size_t format_length) {
    const uint64_t cols = v->cols > 0 ? static_cast<uint64_t>(v->cols) : 0;
    metainfoRecord* m = metainfo_create(ws, cols);
    if (!m) return ERR_NO_MEMORY;
    for (uint64_t i = 0; i < cols; ++i) {
        columnMetadata* c = metadata_default_column_name(ws, m, i);
        // Each column gets its own copy, because extra is owned by one column record. A failed
        // name and a failed copy both show as a null format, so one test is enough.
        char* format = c ? df_date_format_copy(format_length) : nullptr;
        if (!format) {
            metainfo_destroy(m);
            return ERR_NO_MEMORY;
        }
        c->type = COLUMN_DATE;
        c->extra = format;
    }
    // v is touched only here, once all columns are complete; on failure install_metainfo has
    // destroyed m already.
    return install_metainfo(ws, v, m);
}

int int32_compare(const void* a, const void* b) {
    const int32_t x = *static_cast<const int32_t*>(a), y = *static_cast<const int32_t*>(b);
    // Two comparisons instead of a subtraction, which would overflow for values far apart, such as
    // -2147483648 and 1. The result is -1, 0 or 1.
    return (x > y) - (x < y);
}

// Takes over data, rows by v->cols cells, and frees it on each failure. g is the 0-based group
// column; data must already have that column in front, since only the records are reordered here.
int aggregate_result_install(WorkspaceInfo* ws, ValueDescriptor* v, uint64_t g, double* data,
                             int64_t rows) {
    const int64_t cols = v->cols;
    const metainfoRecord* old = metainfo_of(ws, v);
    metainfoRecord* m = nullptr;
    // With g 0 the order is right already, and the old record stays in use.
    if (old && g > 0 && g < old->columns) {
        // The group column moves to the front; the others keep their order.
        if (!(m = metainfo_create(ws, old->columns))) {
            free(data);
            return ERR_NO_MEMORY;
        }
        uint64_t at = 0;
        // For columns a, b, c, d and g = 2 the ids become c, a, b, d.
        m->ids[at++] = old->ids[g];
        for (uint64_t j = 0; j < old->columns; ++j)
            if (j != g) m->ids[at++] = old->ids[j];
        for (uint64_t j = 0; j < m->columns; ++j) {
            // An id without a record is cleared and the column gets a default name, as in
            // attach_others.
            if (!column_lookup(ws, m->ids[j])) m->ids[j] = 0;
            const int rc = m->ids[j] ? metadata_attach_column(ws, m, j)
                           : metadata_default_column_name(ws, m, j) ? 0
                                                                    : ERR_NO_MEMORY;
            if (rc) {
                // The later ids were only copied, not attached yet. They are cleared so that
                // destroying m does not give up records it never held.
                for (uint64_t k = j + 1; k < m->columns; ++k) m->ids[k] = 0;
                metainfo_destroy(m);
                free(data);
                return rc;
            }
        }
        // Only after every column is attached to m, so that the records both share are held by the
        // new one before the old one lets go.
        value_drop_metadata(ws, v);
    }
    value_free_data(ws, v, 0);
    // Read before value_set_matrix, which writes the descriptor anew; the flag is put back
    // afterwards if v was a dataframe.
    const uint32_t keep = v->type & tw::DATAFRAME;
    value_set_matrix(v, data, rows, cols);
    if (m) {
        v->type |= tw::DATAFRAME;
        v->inl.d = double(m->key);
    } else if (keep) {
        v->type |= tw::DATAFRAME; // the key stays in the inline word
    }
    return 0;
}
