// The sparse matrix record: allocation, deep copy, destruction, properties and
// the mapping of library statuses to engine errors.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <new>
#include <utility>
#include <type_traits>
#include <vector>

#include "sparse_matrix.h"
#include "sparse_packed.h"
#include "sparse_parallel.h"

namespace {

template <class T> T* alloc_array(uint64_t n) {
    if (n == 0) return nullptr;
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(malloc(n * sizeof(T)));
}

template <class T> T* copy_array(const T* src, uint64_t n, bool* ok) {
    if (!src || n == 0) return nullptr;
    T* dst = alloc_array<T>(n);
    if (!dst) {
        *ok = false;
        return nullptr;
    }
    memcpy(dst, src, n * sizeof(T));
    return dst;
}

template <class Row> constexpr int PARTS = std::is_same_v<Row, sparseRowReal> ? 1 : 2;

void release(sparseRowReal* r) {
    sparse_row_release_real(r);
}
void release(sparseRowComplex* r) {
    sparse_row_release_complex(r);
}
int resize(sparseRowReal* r, uint64_t capacity) {
    return sparse_row_resize_real(r, r->length, capacity);
}
int resize(sparseRowComplex* r, uint64_t capacity) {
    return sparse_row_resize_complex(r, r->length, capacity);
}
void place(sparseRowReal* r, void* block, uint64_t capacity) {
    sparse_row_place_real(r, block, capacity);
}
void place(sparseRowComplex* r, void* block, uint64_t capacity) {
    sparse_row_place_complex(r, block, capacity);
}

// The block of t, whether its row lists are made or not (sparse_matrix.h:
// the word of a table whose lists are not made holds it with its lowest bit
// set, and the lists' maker may write it meanwhile).
void** block_of(const sparseRowTable* t) {
    const auto word = reinterpret_cast<uintptr_t>(__atomic_load_n(&t->row_lists, __ATOMIC_ACQUIRE));
    return reinterpret_cast<void**>(word & ~uintptr_t(1));
}

// The block of a table of rows rows: the rows' pointers, one record per
// row, the number of the table's chunks and their addresses, then the word
// of the table's packed rows (sparse_packed.h). A record found
// inside it is the table's own; one that replaced it (a row list made apart
// and put in its place) is a heap block of its own.
template <class Row> Row* records_of(const sparseRowTable* t) {
    return reinterpret_cast<Row*>(block_of(t) + t->rows);
}
template <class Row> uint64_t* chunks_of(const sparseRowTable* t) {
    return reinterpret_cast<uint64_t*>(records_of<Row>(t) + t->rows);
}
template <class Row> bool table_record(const sparseRowTable* t, const Row* r) {
    const auto first = reinterpret_cast<uintptr_t>(records_of<Row>(t));
    const auto at = reinterpret_cast<uintptr_t>(r);
    return at >= first && at < first + t->rows * sizeof(Row);
}

// Rows' arrays are cut from chunks of this size or, when a table's rows need
// more than its chunk slots hold at this size, of their share; a row whose
// arrays alone are larger has a block of its own. A result made and freed
// in turn then costs a few allocations instead of one per row (10^5 rows
// spent half their time in the allocator), and chunks of this size come
// from the heap rather than from fresh mapped pages.
constexpr uint64_t CHUNK_BYTES = uint64_t(1) << 20;
constexpr uint64_t CHUNK_SLOTS = 64;
template <class Row> uint64_t* packed_word_of(const sparseRowTable* t) {
    return chunks_of<Row>(t) + 1 + CHUNK_SLOTS;
}
// The word after it: 0, or one more than the count of row blocks made
// apart (sparse_row_blocks_made) when every row of the table was last found
// without arrays of its own. While the count stays there, no row anywhere
// has taken a block of its own since, so the table's free need not read its
// records.
template <class Row> uint64_t* flat_word_of(const sparseRowTable* t) {
    return packed_word_of<Row>(t) + 1;
}

// The passes over every record of a table (its making, the flat places,
// its free) run in runs of rows on the worker threads for tables of this
// many rows or more.
constexpr uint64_t PARALLEL_MIN_ROWS = uint64_t(1) << 16;

template <class Row> void table_free(sparseRowTable* t) {
    if (!t) return;
    // When no row can have taken arrays of its own, nor a row list made
    // apart a record's place, since every row was last found without
    // either, there is nothing to free row by row.
    // A table whose row lists were never made has no records to read.
    const bool none_own =
        t->row_lists &&
        (sparse_table_pending(t) ||
         (*flat_word_of<Row>(t) != 0 && *flat_word_of<Row>(t) - 1 == sparse_row_blocks_made()));
    if (t->row_lists && !none_own)
        sparse_for_row_runs(t->rows, t->rows >= PARALLEL_MIN_ROWS ? PARALLEL_MIN_ENTRIES : 0,
                            [&](uint64_t first, uint64_t end) {
                                for (uint64_t i = first; i < end; ++i) {
                                    auto* r = static_cast<Row*>(t->row_lists[i]);
                                    if (!r) continue;
                                    if (!table_record(t, r)) {
                                        release(r);
                                        free(r);
                                    } else if (sparse_row_owns_arrays(r)) {
                                        // The table's own records go with its
                                        // block: only arrays of a row's own
                                        // are freed, and the records are not
                                        // written.
                                        release(r);
                                    }
                                }
                            });
    if (t->row_lists) {
        sparse_packed_release(*packed_word_of<Row>(t));
        const uint64_t* chunks = chunks_of<Row>(t);
        for (uint64_t k = 0; k < chunks[0]; ++k)
            sparse_block_give(reinterpret_cast<void*>(chunks[1 + k]));
    }
    sparse_block_give(block_of(t));
    free(t);
}

// The rows of a real table none of whose rows to be grown holds anything
// yet take their places from one chunk laid out flat: every such row's
// values in row order, one word, then every such row's columns in the same
// order, so that row i's values and columns each follow row i - 1's without
// a gap. A pass that fills the rows in turn then writes two streams rather
// than two per row, and the table costs one block for all of them. The
// columns of a row stand a whole chunk's values (and the word) after its
// values, never its capacity after them, so that the record still tells the
// place from a block of the row's own (sparse_rows.cpp).
enum FlatPlacing { FLAT_PLACED, FLAT_NOT_FLAT, FLAT_NO_MEMORY };
FlatPlacing place_rows_flat(sparseRowTable* t, const uint64_t* extra) {
    uint64_t* chunks = chunks_of<sparseRowReal>(t);
    if (chunks[0] >= CHUNK_SLOTS) return FLAT_NOT_FLAT;
    const uint64_t rows = t->rows;
    const bool split = rows >= PARALLEL_MIN_ROWS && mkl::mkl_get_max_threads() > 1;
    // Each row's first entry in the chunk (on several threads, so that
    // the runs of rows place themselves apart).
    std::vector<uint64_t> starts;
    uint64_t total = 0;
    try {
        if (split) starts.resize(rows);
    } catch (const std::bad_alloc&) {
        return FLAT_NO_MEMORY;
    }
    for (uint64_t i = 0; i < rows; ++i) {
        if (split) starts[i] = total;
        if (__builtin_add_overflow(total, extra[i], &total)) return FLAT_NOT_FLAT;
    }
    if (total == 0) return FLAT_PLACED;
    if (total > (SIZE_MAX - 8 * SPARSE_PLACE_GAP_WORDS) / 16) return FLAT_NOT_FLAT;
    // Whether every row to be placed is without arrays: read before the
    // chunk is taken, so that a table of another kind is left as it was.
    std::atomic<bool> empty{true};
    sparse_for_row_runs(rows, split ? PARALLEL_MIN_ENTRIES : 0, [&](uint64_t first, uint64_t end) {
        bool run_empty = true;
        for (uint64_t i = first; i < end; ++i) {
            if (!extra[i]) continue;
            const sparseRowReal* r = real_row(t, i);
            run_empty &= !r->capacity && !r->count && !r->values;
        }
        if (!run_empty) empty = false;
    });
    if (!empty) return FLAT_NOT_FLAT;
    auto* block = static_cast<char*>(sparse_block_take(total * 16 + 8 * SPARSE_PLACE_GAP_WORDS));
    if (!block) return FLAT_NO_MEMORY;
    chunks[1 + chunks[0]++] = reinterpret_cast<uint64_t>(block);
    double* values = reinterpret_cast<double*>(block);
    uint64_t* columns = reinterpret_cast<uint64_t*>(values + total + SPARSE_PLACE_GAP_WORDS);
    sparse_for_row_runs(rows, split ? PARALLEL_MIN_ENTRIES : 0, [&](uint64_t first, uint64_t end) {
        uint64_t at = split ? starts[first] : 0;
        for (uint64_t i = first; i < end; ++i) {
            if (!extra[i]) continue;
            sparseRowReal* r = real_row(t, i);
            r->values = values + at;
            r->columns = columns + at;
            r->capacity = extra[i];
            at += extra[i];
        }
    });
    return FLAT_PLACED;
}

// Rows 0 to rows - 1 of t, all without arrays and of a length of at least
// bound, take offsets[i + 1] - offsets[i] entries each (offsets[0] = 0) in
// one flat chunk laid out as
// place_rows_flat lays it: one pass over their records that sets each
// row's place, capacity and count. The caller writes every entry at once.
// 0, 1 when memory runs out, 2 when a row to be placed has arrays or the
// table's chunk slots are full (the rows then as they were).
int take_flat(sparseRowTable* t, const uint64_t* offsets, uint64_t rows, uint64_t bound,
              double** values_out, uint64_t** columns_out) {
    uint64_t* chunks = chunks_of<sparseRowReal>(t);
    if (rows > t->rows || chunks[0] >= CHUNK_SLOTS || offsets[0] != 0) return 2;
    const uint64_t total = offsets[rows];
    if (total == 0 || total > (SIZE_MAX - 8 * SPARSE_PLACE_GAP_WORDS) / 16) return 2;
    const uint64_t bytes = total * 16 + 8 * SPARSE_PLACE_GAP_WORDS;
    auto* block = static_cast<char*>(sparse_block_take(bytes));
    if (!block) return 1;
    double* values = reinterpret_cast<double*>(block);
    uint64_t* columns = reinterpret_cast<uint64_t*>(values + total + SPARSE_PLACE_GAP_WORDS);
    std::atomic<bool> empty{true}, none_own{rows == t->rows};
    // The count of row blocks made apart before the records are read: a
    // row that takes one while they are read counts after it.
    const uint64_t made = sparse_row_blocks_made();
    // Each run reads its records a few hundred at a time, then writes those
    // while they are in the first-level cache, so that the records pass
    // through memory once.
    constexpr uint64_t RECORDS_AT_A_TIME = 256;
    sparse_for_row_runs(
        rows, rows >= PARALLEL_MIN_ROWS ? PARALLEL_MIN_ENTRIES : 0,
        [&](uint64_t first, uint64_t end) {
            bool run_none_own = true;
            for (uint64_t from = first; from < end; from += RECORDS_AT_A_TIME) {
                const uint64_t to = std::min(end, from + RECORDS_AT_A_TIME);
                for (uint64_t i = from; i < to; ++i) {
                    const sparseRowReal* r = real_row(t, i);
                    if (offsets[i + 1] != offsets[i] &&
                        (r->capacity || r->count || r->values || r->length < bound)) {
                        empty = false;
                        return;
                    }
                    run_none_own &= table_record(t, r) && !sparse_row_owns_arrays(r);
                }
                for (uint64_t i = from; i < to; ++i) {
                    const uint64_t m = offsets[i + 1] - offsets[i];
                    if (!m) continue;
                    sparseRowReal* r = real_row(t, i);
                    r->values = values + offsets[i];
                    r->columns = columns + offsets[i];
                    r->capacity = r->count = m;
                }
            }
            if (!run_none_own) none_own = false;
        });
    if (!empty) {
        // The runs that placed their rows give them up again.
        for (uint64_t i = 0; i < rows; ++i) {
            sparseRowReal* r = real_row(t, i);
            const auto at = reinterpret_cast<char*>(r->values);
            if (r->values && at >= block && at < block + bytes) {
                r->values = nullptr;
                r->columns = nullptr;
                r->capacity = r->count = 0;
            }
        }
        sparse_block_give(block);
        return 2;
    }
    chunks[1 + chunks[0]++] = reinterpret_cast<uint64_t>(block);
    *flat_word_of<sparseRowReal>(t) = none_own ? made + 1 : 0;
    *values_out = values;
    *columns_out = columns;
    return 0;
}

// A real table of rows rows of length cols whose row i holds offsets[i + 1]
// - offsets[i] entries (offsets[0] = 0, total entries in all), laid out in
// one flat chunk as take_flat lays them out, with every record written once:
// what table_create and take_flat leave, without the second pass over the
// records. Null when memory runs out.
sparseRowTable* table_create_flat(uint64_t rows, uint64_t cols, const uint64_t* offsets,
                                  uint64_t total, double** values_out, uint64_t** columns_out) {
    const uint64_t per_row = sizeof(void*) + sizeof(sparseRowReal);
    const uint64_t chunk_words = 3 + CHUNK_SLOTS;
    if (rows > (SIZE_MAX - 8 * chunk_words) / per_row ||
        total > (SIZE_MAX - 8 * SPARSE_PLACE_GAP_WORDS) / 16)
        return nullptr;
    auto* t = static_cast<sparseRowTable*>(calloc(1, sizeof(sparseRowTable)));
    if (!t) return nullptr;
    t->cols = cols;
    t->row_lists = static_cast<void**>(sparse_block_take(rows * per_row + 8 * chunk_words));
    auto* block = static_cast<char*>(sparse_block_take(total * 16 + 8 * SPARSE_PLACE_GAP_WORDS));
    if (!t->row_lists || !block) {
        sparse_block_give(block);
        sparse_block_give(t->row_lists);
        free(t);
        return nullptr;
    }
    t->rows = rows;
    double* values = reinterpret_cast<double*>(block);
    uint64_t* columns = reinterpret_cast<uint64_t*>(values + total + SPARSE_PLACE_GAP_WORDS);
    // Counted before the records are written, as take_flat counts it.
    const uint64_t made = sparse_row_blocks_made();
    sparseRowReal* records = records_of<sparseRowReal>(t);
    // The run's pointers and its row's first entry are held in locals: the
    // records' stores could otherwise alias them, and every one would be
    // read again for every row.
    sparse_for_row_runs(
        rows, rows >= PARALLEL_MIN_ROWS ? PARALLEL_MIN_ENTRIES : 0,
        [&](uint64_t first, uint64_t end) {
            void** const lists = t->row_lists;
            sparseRowReal* const out = records;
            const uint64_t* const off = offsets;
            double* const v = values;
            uint64_t* const c = columns;
            const uint64_t length = cols;
            uint64_t at = off[first];
            for (uint64_t i = first; i < end; ++i) {
                const uint64_t next = off[i + 1], m = next - at;
                out[i] = sparseRowReal{length, m, m, m ? v + at : nullptr, m ? c + at : nullptr};
                lists[i] = &out[i];
                at = next;
            }
        });
    uint64_t* chunks = chunks_of<sparseRowReal>(t);
    chunks[0] = 1;
    chunks[1] = reinterpret_cast<uint64_t>(block);
    *packed_word_of<sparseRowReal>(t) = 0;
    *flat_word_of<sparseRowReal>(t) = made + 1;
    *values_out = values;
    *columns_out = columns;
    return t;
}

// Grows row i of t to hold extra[i] entries more than it holds. A row
// without arrays takes a place in a chunk of the table, cut in row order;
// any other grows into a block of its own. 0, or 1 when memory runs out (the
// rows before keep what they got).
template <class Row> int place_rows(sparseRowTable* t, const uint64_t* extra) {
    void** const lists = sparse_table_lists(t);
    uint64_t* chunks = chunks_of<Row>(t);
    if constexpr (std::is_same_v<Row, sparseRowReal>) {
        switch (place_rows_flat(t, extra)) {
        case FLAT_PLACED:
            return 0;
        case FLAT_NO_MEMORY:
            return 1;
        default:
            break;
        }
    }
    const uint64_t slots = CHUNK_SLOTS - chunks[0];
    // The plan, from the counts alone: a row without arrays needs a place of
    // its extra entries; the chunks hold consecutive places up to the size.
    uint64_t total = 0;
    for (uint64_t i = 0; i < t->rows; ++i) total += sparse_row_block_bytes(extra[i], PARTS<Row>);
    const uint64_t size = slots ? std::max(CHUNK_BYTES, (total + slots - 1) / slots) : uint64_t(0);
    char* at = nullptr;
    uint64_t left = 0; // bytes left in the chunk being cut
    std::vector<uint64_t> chunk_bytes;
    try {
        for (uint64_t i = 0; i < t->rows; ++i) {
            const uint64_t b = sparse_row_block_bytes(extra[i], PARTS<Row>);
            if (b == 0 || b > size) continue;
            if (chunk_bytes.empty() || chunk_bytes.back() + b > size) chunk_bytes.push_back(0);
            chunk_bytes.back() += b;
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    uint64_t next = 0; // the next chunk of the plan
    for (uint64_t i = 0; i < t->rows; ++i) {
        if (!extra[i]) continue;
        auto* r = static_cast<Row*>(lists[i]);
        const uint64_t b = sparse_row_block_bytes(extra[i], PARTS<Row>);
        const bool planned_place = b != 0 && b <= size;
        if (planned_place && b > left) {
            // The plan's next chunk; once the slots are full (they are not
            // by the plan) the rows take blocks of their own.
            at = nullptr;
            left = 0;
            if (next < chunk_bytes.size() && chunks[0] < CHUNK_SLOTS) {
                at = static_cast<char*>(sparse_block_take(chunk_bytes[next]));
                if (!at) return 1;
                chunks[1 + chunks[0]++] = reinterpret_cast<uint64_t>(at);
                left = chunk_bytes[next];
            }
            ++next;
        }
        if (planned_place && at && r->capacity == 0 && r->count == 0) {
            place(r, at, extra[i]);
        } else {
            const uint64_t want = r->count + extra[i];
            if (want > r->capacity && resize(r, want) != SPARSE_OK) return 1;
        }
        if (planned_place && at) {
            at += b;
            left -= b;
        }
    }
    return 0;
}

// A table of rows empty row lists of length cols; with capacity, row i's
// arrays hold capacity[i] entries, cut from the table's chunks in row order.
// Null when memory runs out.
template <class Row>
sparseRowTable* table_create(uint64_t rows, uint64_t cols, const uint64_t* capacity) {
    auto* t = static_cast<sparseRowTable*>(calloc(1, sizeof(sparseRowTable)));
    if (!t) return nullptr;
    t->cols = cols;
    if (rows == 0) return t;
    const uint64_t per_row = sizeof(void*) + sizeof(Row);
    const uint64_t chunk_words = 3 + CHUNK_SLOTS;
    if (rows > (SIZE_MAX - 8 * chunk_words) / per_row) {
        free(t);
        return nullptr;
    }
    t->row_lists = static_cast<void**>(sparse_block_take(rows * per_row + 8 * chunk_words));
    if (!t->row_lists) {
        free(t);
        return nullptr;
    }
    t->rows = rows;
    Row* records = records_of<Row>(t);
    sparse_for_row_runs(rows, rows >= PARALLEL_MIN_ROWS ? PARALLEL_MIN_ENTRIES : 0,
                        [&](uint64_t first, uint64_t end) {
                            for (uint64_t i = first; i < end; ++i) {
                                records[i] = Row{};
                                records[i].length = cols;
                                t->row_lists[i] = &records[i];
                            }
                        });
    chunks_of<Row>(t)[0] = 0;
    *packed_word_of<Row>(t) = 0;
    *flat_word_of<Row>(t) = 0;
    if (capacity && place_rows<Row>(t, capacity)) {
        table_free<Row>(t);
        return nullptr;
    }
    return t;
}

template <class Row> int table_reserve(sparseRowTable* t, const uint64_t* extra) {
    return t->rows ? place_rows<Row>(t, extra) : 0;
}

sparseMatrix* alloc_record(uint64_t rows, uint64_t cols, uint32_t flags, bool complex) {
    auto* A = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    if (!A) return nullptr;
    A->state = SPARSE_STATE_NEW;
    A->flags = complex ? (flags | spflag::COMPLEX) : (flags & ~spflag::COMPLEX);
    A->rows = rows;
    A->cols = cols;
    A->diag_length = rows < cols ? rows : cols;
    A->table = complex ? sparse_row_table_create_complex(rows, cols)
                       : sparse_row_table_create_real(rows, cols);
    if (!A->table) {
        free(A);
        return nullptr;
    }
    return A;
}

void free_record_parts(sparseMatrix* A) {
    free(A->diag);
    free(A->row_block_starts);
    free(A->col_block_starts);
    free(A);
}

// A deep copy of a table over every row's whole capacity, in the table's
// own block form; null when memory runs out.
template <class Row> sparseRowTable* copy_table(const sparseRowTable* t) {
    std::vector<uint64_t> capacity;
    try {
        capacity.resize(t->rows);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void** const lists = sparse_table_lists(t);
    for (uint64_t i = 0; i < t->rows; ++i)
        capacity[i] = static_cast<const Row*>(lists[i])->capacity;
    sparseRowTable* c = table_create<Row>(t->rows, t->cols, capacity.data());
    if (!c) return nullptr;
    c->count = t->count;
    for (uint64_t i = 0; i < t->rows; ++i) {
        const auto* from = static_cast<const Row*>(lists[i]);
        auto* to = static_cast<Row*>(c->row_lists[i]);
        to->length = from->length;
        to->count = from->count;
        if (!from->capacity) continue;
        const uint64_t n = from->capacity;
        memcpy(to->columns, from->columns, n * sizeof(uint64_t));
        if constexpr (std::is_same_v<Row, sparseRowReal>) {
            memcpy(to->values, from->values, n * sizeof(double));
        } else {
            memcpy(to->re, from->re, n * sizeof(double));
            memcpy(to->im, from->im, n * sizeof(double));
        }
    }
    return c;
}

} // namespace

sparseRowReal* sparse_row_create_real(uint64_t length, uint64_t capacity) {
    // A row list made apart may take a table record's place.
    sparse_row_block_counted();
    auto* r = static_cast<sparseRowReal*>(calloc(1, sizeof(sparseRowReal)));
    if (!r) return nullptr;
    r->length = length;
    if (sparse_row_resize_real(r, length, capacity) != SPARSE_OK) {
        free(r);
        return nullptr;
    }
    return r;
}

sparseRowComplex* sparse_row_create_complex(uint64_t length, uint64_t capacity) {
    // A row list made apart may take a table record's place.
    sparse_row_block_counted();
    auto* r = static_cast<sparseRowComplex*>(calloc(1, sizeof(sparseRowComplex)));
    if (!r) return nullptr;
    r->length = length;
    if (sparse_row_resize_complex(r, length, capacity) != SPARSE_OK) {
        free(r);
        return nullptr;
    }
    return r;
}

sparseRowTable* sparse_row_table_create_real(uint64_t rows, uint64_t cols) {
    return table_create<sparseRowReal>(rows, cols, nullptr);
}

sparseRowTable* sparse_row_table_create_complex(uint64_t rows, uint64_t cols) {
    return table_create<sparseRowComplex>(rows, cols, nullptr);
}

sparseRowTable* sparse_row_table_create_sized_real(uint64_t rows, uint64_t cols,
                                                   const uint64_t* capacity) {
    return table_create<sparseRowReal>(rows, cols, capacity);
}

sparseRowTable* sparse_row_table_create_sized_complex(uint64_t rows, uint64_t cols,
                                                      const uint64_t* capacity) {
    return table_create<sparseRowComplex>(rows, cols, capacity);
}

int sparse_table_reserve_real(sparseRowTable* t, const uint64_t* extra) {
    sparse_table_packed_drop_real(t);
    return table_reserve<sparseRowReal>(t, extra);
}

int sparse_table_take_flat_real(sparseRowTable* t, const uint64_t* offsets, uint64_t rows,
                                uint64_t bound, double** values, uint64_t** columns) {
    if (!t || !t->row_lists || !offsets || !values || !columns) return 2;
    sparse_table_packed_drop_real(t);
    return take_flat(t, offsets, rows, bound, values, columns);
}

void* sparse_table_chunk_real(sparseRowTable* t, size_t bytes) {
    if (!t || !t->row_lists || bytes == 0) return nullptr;
    uint64_t* chunks = chunks_of<sparseRowReal>(t);
    if (__atomic_load_n(&chunks[0], __ATOMIC_ACQUIRE) >= CHUNK_SLOTS) return nullptr;
    void* block = sparse_block_take(bytes);
    if (!block) return nullptr;
    // A slot past the last is never written; its count is taken back.
    const uint64_t slot = __atomic_fetch_add(&chunks[0], 1, __ATOMIC_ACQ_REL);
    if (slot >= CHUNK_SLOTS) {
        __atomic_fetch_sub(&chunks[0], 1, __ATOMIC_ACQ_REL);
        sparse_block_give(block);
        return nullptr;
    }
    chunks[1 + slot] = reinterpret_cast<uint64_t>(block);
    return block;
}

bool sparse_table_chunk_holds_real(const sparseRowTable* t, const void* p, size_t bytes) {
    if (!t || !t->row_lists || !p) return false;
    const uint64_t* chunks = chunks_of<sparseRowReal>(t);
    const uint64_t n =
        std::min<uint64_t>(__atomic_load_n(&chunks[0], __ATOMIC_ACQUIRE), CHUNK_SLOTS);
    const auto at = reinterpret_cast<uintptr_t>(p);
    for (uint64_t k = 0; k < n; ++k) {
        // Every chunk is a heap block (sparse_block_take): its usable size
        // is its extent.
        auto* chunk = reinterpret_cast<void*>(chunks[1 + k]);
        const auto from = reinterpret_cast<uintptr_t>(chunk);
        const size_t size = malloc_usable_size(chunk);
        if (at >= from && at - from <= size && bytes <= size - (at - from)) return true;
    }
    return false;
}

int sparse_table_reserve_complex(sparseRowTable* t, const uint64_t* extra) {
    return table_reserve<sparseRowComplex>(t, extra);
}

uint64_t* sparse_table_packed_word(const sparseRowTable* t, bool complex) {
    if (!t || !t->row_lists) return nullptr;
    return complex ? packed_word_of<sparseRowComplex>(t) : packed_word_of<sparseRowReal>(t);
}

void sparse_row_table_free_real(sparseRowTable* t) {
    table_free<sparseRowReal>(t);
}

void sparse_row_table_free_complex(sparseRowTable* t) {
    table_free<sparseRowComplex>(t);
}

sparseRowTable* sparse_row_table_create_flat_real(uint64_t rows, uint64_t cols,
                                                  const uint64_t* offsets, double** values,
                                                  uint64_t** columns) {
    if (!offsets || !values || !columns || rows == 0 || offsets[0] != 0) return nullptr;
    return table_create_flat(rows, cols, offsets, offsets[rows], values, columns);
}

sparseMatrix* sparse_begin_flat_real(uint64_t rows, uint64_t cols, const uint64_t* offsets,
                                     double** values, uint64_t** columns) {
    if (!offsets || !values || !columns || rows == 0 || offsets[0] != 0 || offsets[rows] == 0)
        return nullptr;
    auto* A = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    if (!A) return nullptr;
    A->state = SPARSE_STATE_NEW;
    A->rows = rows;
    A->cols = cols;
    A->diag_length = rows < cols ? rows : cols;
    A->table = table_create_flat(rows, cols, offsets, offsets[rows], values, columns);
    if (!A->table) {
        free(A);
        return nullptr;
    }
    return A;
}

namespace {

// The one lock under which row lists are made from packed rows: taken only
// by a first reader of a table whose lists are not made, and held for a
// pass on the calling thread alone (a pass on the worker threads could have
// a waiting thread take a task that asks for the lock again).
std::mutex& pending_lock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

void** sparse_table_lists_make(const sparseRowTable* table) {
    auto* t = const_cast<sparseRowTable*>(table);
    const std::lock_guard<std::mutex> hold(pending_lock());
    if (!sparse_table_pending(t)) return __atomic_load_n(&t->row_lists, __ATOMIC_ACQUIRE);
    void** const lists = block_of(t);
    const auto* p = reinterpret_cast<const sparsePacked*>(*packed_word_of<sparseRowReal>(t));
    const uint64_t* chunks = chunks_of<sparseRowReal>(t);
    // The table's block and the chunk of its rows' arrays were had with
    // the packed rows, so that making the lists cannot run out of memory.
    auto* values = reinterpret_cast<double*>(chunks[1]);
    uint64_t* columns = reinterpret_cast<uint64_t*>(values + p->count + SPARSE_PLACE_GAP_WORDS);
    const uint64_t made = sparse_row_blocks_made();
    sparseRowReal* records = records_of<sparseRowReal>(t);
    const uint64_t* off = p->offsets;
    const uint64_t length = t->cols;
    for (uint64_t i = 0; i < t->rows; ++i) {
        const uint64_t at = off[i], m = off[i + 1] - at;
        records[i] =
            sparseRowReal{length, m, m, m ? values + at : nullptr, m ? columns + at : nullptr};
        lists[i] = &records[i];
    }
    memcpy(values, p->values, p->count * sizeof(double));
    for (uint64_t e = 0; e < p->count; ++e) columns[e] = p->columns[e];
    *flat_word_of<sparseRowReal>(t) = made + 1;
    __atomic_store_n(&t->row_lists, lists, __ATOMIC_RELEASE);
    return lists;
}

sparseMatrix* sparse_begin_pending_real(uint64_t rows, uint64_t cols, uint64_t count,
                                        uint64_t** offsets, double** values, uint32_t** columns) {
    const uint64_t per_row = sizeof(void*) + sizeof(sparseRowReal);
    const uint64_t chunk_words = 3 + CHUNK_SLOTS;
    if (!offsets || !values || !columns || rows == 0 || count == 0 ||
        cols > uint64_t(UINT32_MAX) + 1 || rows > (SIZE_MAX - 8 * chunk_words) / per_row ||
        count > (SIZE_MAX - 8 * SPARSE_PLACE_GAP_WORDS) / 16)
        return nullptr;
    auto* A = static_cast<sparseMatrix*>(calloc(1, sizeof(sparseMatrix)));
    auto* t = static_cast<sparseRowTable*>(calloc(1, sizeof(sparseRowTable)));
    void* lists = sparse_block_take(rows * per_row + 8 * chunk_words);
    void* chunk = sparse_block_take(count * 16 + 8 * SPARSE_PLACE_GAP_WORDS);
    sparsePacked* p = A && t && lists && chunk
                          ? sparse_packed_take(rows, count, offsets, values, columns)
                          : nullptr;
    if (!p) {
        sparse_block_give(chunk);
        sparse_block_give(lists);
        free(t);
        free(A);
        return nullptr;
    }
    t->rows = rows;
    t->cols = cols;
    t->row_lists = reinterpret_cast<void**>(reinterpret_cast<uintptr_t>(lists) | 1);
    uint64_t* chunk_list = chunks_of<sparseRowReal>(t);
    chunk_list[0] = 1;
    chunk_list[1] = reinterpret_cast<uint64_t>(chunk);
    *packed_word_of<sparseRowReal>(t) = reinterpret_cast<uint64_t>(p);
    *flat_word_of<sparseRowReal>(t) = 0;
    A->state = SPARSE_STATE_NEW;
    A->rows = rows;
    A->cols = cols;
    A->diag_length = rows < cols ? rows : cols;
    A->table = t;
    return A;
}

sparseMatrix* sparse_alloc_real(uint64_t rows, uint64_t cols, uint32_t flags) {
    return alloc_record(rows, cols, flags, false);
}

sparseMatrix* sparse_alloc_complex(uint64_t rows, uint64_t cols, uint32_t flags) {
    return alloc_record(rows, cols, flags, true);
}

int sparse_free_real(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    sparse_row_table_free_real(A->table);
    free_record_parts(A);
    return SPARSE_OK;
}

int sparse_free_complex(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    sparse_row_table_free_complex(A->table);
    free_record_parts(A);
    return SPARSE_OK;
}

int sparse_destroy(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    return sparse_is_complex(A) ? sparse_free_complex(A) : sparse_free_real(A);
}

sparseMatrix* sparse_duplicate(const sparseMatrix* A) {
    if (!A || !A->table) return nullptr;
    auto* C = static_cast<sparseMatrix*>(malloc(sizeof(sparseMatrix)));
    if (!C) return nullptr;
    *C = *A;
    C->table = nullptr;
    C->diag = nullptr;
    C->row_block_starts = nullptr;
    C->col_block_starts = nullptr;
    bool ok = true;
    C->diag = copy_array(A->diag, sparse_diag_values(A), &ok);
    if (A->row_block_starts)
        C->row_block_starts = copy_array(A->row_block_starts, A->block_rows + 1, &ok);
    if (A->col_block_starts)
        C->col_block_starts = copy_array(A->col_block_starts, A->block_cols + 1, &ok);
    if (ok) {
        C->table = sparse_is_complex(A) ? copy_table<sparseRowComplex>(A->table)
                                        : copy_table<sparseRowReal>(A->table);
        ok = C->table != nullptr;
    }
    if (!ok) {
        free_record_parts(C);
        return nullptr;
    }
    return C;
}

uint32_t sparse_get_state(const sparseMatrix* A) {
    return A->state;
}
void sparse_set_state(sparseMatrix* A, uint32_t state) {
    sparse_packed_drop(A);
    A->state = state;
}
uint32_t sparse_get_flags(const sparseMatrix* A) {
    return A->flags;
}
void sparse_set_flags(sparseMatrix* A, uint32_t flags) {
    sparse_packed_drop(A);
    A->flags = flags;
}

int sparse_invalidate(sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    sparse_packed_drop(A);
    A->state = SPARSE_STATE_INVALID;
    return SPARSE_ERR_INVALIDATED;
}

uint64_t sparse_get_property(const sparseMatrix* A, int code) {
    if (!A) return 0;
    uint32_t s = sparse_structure(A);
    switch (code) {
    case SPARSE_PROP_GENERAL:
        return s == SPARSE_GENERAL;
    case SPARSE_PROP_SYMMETRIC:
        return s == 1 || s == 2;
    case SPARSE_PROP_HERMITIAN:
        return s == 5 || s == 6;
    case SPARSE_PROP_LOWER:
        return s == SPARSE_LOWER;
    case SPARSE_PROP_UPPER:
        return s == SPARSE_UPPER;
    case SPARSE_PROP_COMPLEX:
        return sparse_is_complex(A);
    case SPARSE_PROP_REAL:
        return !sparse_is_complex(A);
    case SPARSE_PROP_ROWS:
        return A->rows;
    case SPARSE_PROP_COLS:
        return A->cols;
    case SPARSE_PROP_NONZEROS: {
        if (A->state == SPARSE_STATE_NEW || !A->table) return 0;
        uint64_t c = A->table->count, d = A->diag_nonzeros;
        if (sparse_is_symmetric(A) || sparse_is_hermitian(A)) return d + 2 * c;
        if (sparse_is_lower(A) || sparse_is_upper(A)) return c + d;
        return c;
    }
    case SPARSE_PROP_INVALID:
        return A->state == SPARSE_STATE_INVALID;
    case SPARSE_PROP_NEW:
        return A->state == SPARSE_STATE_NEW;
    case SPARSE_PROP_OPEN:
        return A->state == SPARSE_STATE_OPEN;
    case SPARSE_PROP_VALID:
        return A->state == SPARSE_STATE_VALID;
    case SPARSE_PROP_SORTED_ROWS:
        return (A->flags & spflag::UNSORTED) == 0;
    case SPARSE_PROP_UNSORTED_ROWS:
        return (A->flags & spflag::UNSORTED) != 0;
    default:
        return 0;
    }
}

namespace {

void set_structure(sparseMatrix* A, uint32_t s) {
    A->flags = (A->flags & ~spflag::STRUCTURE_MASK) | (s << spflag::STRUCTURE_SHIFT);
}

// A new matrix holds no entries, so changing its field rebuilds its empty
// table in the other row-list form.
int set_field(sparseMatrix* A, bool complex) {
    if (sparse_is_complex(A) == complex) return SPARSE_OK;
    uint64_t rows = A->table ? A->table->rows : A->rows;
    uint64_t cols = A->table ? A->table->cols : A->cols;
    sparseRowTable* t = complex ? sparse_row_table_create_complex(rows, cols)
                                : sparse_row_table_create_real(rows, cols);
    if (!t) return SPARSE_ERR_MEMORY;
    if (complex)
        sparse_row_table_free_real(A->table);
    else
        sparse_row_table_free_complex(A->table);
    A->table = t;
    A->flags = complex ? (A->flags | spflag::COMPLEX) : (A->flags & ~spflag::COMPLEX);
    return SPARSE_OK;
}

} // namespace

int sparse_set_property(sparseMatrix* A, int code) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    switch (code) {
    case SPARSE_PROP_GENERAL:
        set_structure(A, SPARSE_GENERAL);
        return SPARSE_OK;
    case SPARSE_PROP_SYMMETRIC:
        set_structure(A, SPARSE_SYMMETRIC);
        return SPARSE_OK;
    case SPARSE_PROP_HERMITIAN:
        set_structure(A, SPARSE_HERMITIAN);
        return SPARSE_OK;
    case SPARSE_PROP_LOWER:
        set_structure(A, SPARSE_LOWER);
        return SPARSE_OK;
    case SPARSE_PROP_UPPER:
        set_structure(A, SPARSE_UPPER);
        return SPARSE_OK;
    case SPARSE_PROP_COMPLEX:
        return set_field(A, true);
    case SPARSE_PROP_REAL:
        return set_field(A, false);
    case SPARSE_PROP_SORTED_ROWS:
        A->flags &= ~spflag::UNSORTED;
        return SPARSE_OK;
    case SPARSE_PROP_UNSORTED_ROWS:
        A->flags |= spflag::UNSORTED;
        return SPARSE_OK;
    default:
        return SPARSE_ERR_ARGUMENT;
    }
}

int sparse_status_to_error(int status) {
    switch (status) {
    case 0:
        return 0;
    case 1:
        return 567;
    case 2:
        return 58;
    case 4:
        return 521;
    case 7:
        return 520;
    case 8:
    case 14:
    case 15:
        return 568;
    case 9:
        return 574;
    case 10:
        return 569;
    case 16:
        return 570;
    case 17:
        return 571;
    case 20:
        return 117;
    case 21:
        return 572;
    case 23:
        return 573;
    case 25:
        return 30;
    case 41:
        return 48;
    case 478:
        return 580;
    case 479:
        return 581;
    case 480:
        return 582;
    case 481:
        return 583;
    case 482:
        return 584;
    case 483:
        return 585;
    case 484:
        return 586;
    case 485:
        return 590;
    case 486:
        return 518;
    default:
        return 554;
    }
}
