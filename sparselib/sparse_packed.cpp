// The packed rows of a finished real matrix (sparse_packed.h): made from the
// row lists on a matrix's second request, kept in a word of its table's
// block, dropped before its rows change.
#include "sparse_packed.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

#include "sparse_parallel.h"

namespace {

// What a table's word holds besides the address of its packed rows.
constexpr uint64_t NOT_ASKED = 0; // no kernel asked for them yet
constexpr uint64_t ASKED_ONCE = 1;
constexpr uint64_t REFUSED = 2; // the copy could not be made: not tried again until a change

// The block of a copy: its record first (the word holds the record's
// address), then the offsets, the values and the columns. A large copy has
// a mapping of its own whose pages are all had at once (MAP_POPULATE):
// faulted in one by one as the copy wrote them, the pages of a copy of 10^7
// entries took longer than the copy itself. The mapping keeps small pages,
// unlike the tables' blocks (sparse_block_take): in huge pages, a product of
// a copy of 10^7 entries with a vector ran about 7 % slower on four threads
// and no faster on one.
struct Block {
    sparsePacked packed;
    size_t mapped; // bytes of the block's own mapping, 0 for a heap block, KEPT for a kept one
};
constexpr size_t MAPPED_MIN = size_t(32) << 20;
// A block of the tables' kept blocks (sparse_block_take): the packed rows
// that a matrix is made with, taken and given back as often as its rows.
constexpr size_t KEPT = SIZE_MAX;

Block* take_block(size_t bytes) {
    if (bytes < MAPPED_MIN) {
        auto* b = static_cast<Block*>(malloc(bytes));
        if (b) b->mapped = 0;
        return b;
    }
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    auto* b = static_cast<Block*>(map);
    b->mapped = bytes;
    return b;
}

void give_block(Block* b) {
    if (!b) return;
    if (b->mapped == KEPT)
        sparse_block_give(b);
    else if (b->mapped)
        munmap(b, b->mapped);
    else
        free(b);
}

// Where every row's values follow the row before's without a gap inside
// one chunk of the table, and its columns likewise (the flat rows of a
// transpose, or of a result reserved before it is written, that lost no
// entry, or of a table closed up after its merge), where row 0's values and
// columns would start; null otherwise (a row of a block of its own whose
// entries the chunk does not hold at its place in the run, a row that kept
// fewer entries than its place holds, no entries). The copy then reads the
// values where they lie: every change of the rows drops the copy first, and
// the chunks go only with the table, after the copy.
struct Runs {
    const double* values = nullptr;
    const uint64_t* columns = nullptr;
};

// A row of a block of its own may stand apart from the run (a row with a
// gap after the table's close-up, sparse_table_close_up_real): the run
// holds it when its place in the run has its entries to the bit. A few
// such rows, or rows of a small share of the entries, are compared.

Runs flat_runs(const sparseRowTable* t) {
    const uint64_t rows = t->rows, count = t->count;
    if (count == 0) return {};
    uintptr_t values = 0, columns = 0;
    bool first = true;
    uint64_t at = 0, apart_entries = 0;
    std::vector<std::pair<uint64_t, uint64_t>> apart; // row and its first entry in the run
    // The pass reads the records alone: the arrays are read by the copy.
    void* const* const lists = sparse_table_lists(t);
    constexpr uint64_t RECORDS_AHEAD = 16;
    for (uint64_t i = 0; i < rows; ++i) {
        if (i + RECORDS_AHEAD < rows) __builtin_prefetch(lists[i + RECORDS_AHEAD]);
        const auto* r = static_cast<const sparseRowReal*>(lists[i]);
        if (r->count == 0) continue;
        if (sparse_row_owns_arrays(r)) {
            apart_entries += r->count;
            if (apart.size() >= SPARSE_APART_FEW_ROWS &&
                apart_entries * SPARSE_APART_SHARE > count)
                return {};
            try {
                apart.emplace_back(i, at);
            } catch (const std::bad_alloc&) {
                return {};
            }
            at += r->count;
            continue;
        }
        const uintptr_t v = reinterpret_cast<uintptr_t>(r->values) - at * sizeof(double);
        const uintptr_t c = reinterpret_cast<uintptr_t>(r->columns) - at * sizeof(uint64_t);
        if (first) {
            values = v;
            columns = c;
            first = false;
        } else if (v != values || c != columns) {
            return {};
        }
        at += r->count;
    }
    if (first || at != count ||
        !sparse_table_chunk_holds_real(t, reinterpret_cast<const void*>(values),
                                       count * sizeof(double)) ||
        !sparse_table_chunk_holds_real(t, reinterpret_cast<const void*>(columns),
                                       count * sizeof(uint64_t)))
        return {};
    const auto* run_values = reinterpret_cast<const double*>(values);
    const auto* run_columns = reinterpret_cast<const uint64_t*>(columns);
    for (const auto& [i, from] : apart) {
        const sparseRowReal* r = real_row(t, i);
        if (memcmp(run_values + from, r->values, r->count * sizeof(double)) != 0 ||
            memcmp(run_columns + from, r->columns, r->count * sizeof(uint64_t)) != 0)
            return {};
    }
    return {run_values, run_columns};
}

sparsePacked* build(const sparseRowTable* t) {
    const uint64_t rows = t->rows, count = t->count;
    if (count > (SIZE_MAX - sizeof(Block)) / 16 || rows > SIZE_MAX / 16) return nullptr;
    // Values read where they lie leave the copy 4 bytes an entry instead of
    // 12 to write (and, for a mapping of its own, to fault in first).
    const Runs runs = flat_runs(t);
    const bool shared = runs.values != nullptr;
    const size_t bytes = sizeof(Block) + (rows + 1) * sizeof(uint64_t) +
                         count * ((shared ? 0 : sizeof(double)) + sizeof(uint32_t));
    Block* held = take_block(bytes);
    if (!held) return nullptr;
    auto* p = &held->packed;
    auto* offsets = reinterpret_cast<uint64_t*>(held + 1);
    double* values = shared ? nullptr : reinterpret_cast<double*>(offsets + rows + 1);
    auto* columns = shared ? reinterpret_cast<uint32_t*>(offsets + rows + 1)
                           : reinterpret_cast<uint32_t*>(values + count);
    uint64_t at = 0;
    for (uint64_t i = 0; i < rows; ++i) {
        offsets[i] = at;
        at += real_row(t, i)->count;
    }
    offsets[rows] = at;
    // The table's count is the sum of its rows' counts; a table whose rows
    // say otherwise is not copied.
    if (at != count) {
        give_block(held);
        return nullptr;
    }
    std::atomic<uint64_t> zeros{0};
    std::atomic<bool> ascending{true}, inside{true};
    const uint64_t cols = t->cols;
    sparse_for_row_runs(rows, count, [&](uint64_t first, uint64_t end) {
        uint64_t run_zeros = 0;
        bool run_ascending = true, run_inside = true;
        if (shared) {
            // The run's entries lie in one stream: a block of rows at a time,
            // one loop over all their entries converts and checks them
            // without a row's bounds, counting every pair of neighbours out
            // of order; the pairs that straddle two rows are then taken
            // back, read again while the block is in the cache.
            const double* const rv = runs.values;
            const uint64_t* const rc = runs.columns;
            uint32_t* const out = columns;
            constexpr uint64_t ROWS_AT_A_TIME = 256;
            uint64_t widest = 0, descents = 0, straddling = 0;
            for (uint64_t from = first; from < end; from += ROWS_AT_A_TIME) {
                const uint64_t to = std::min(end, from + ROWS_AT_A_TIME);
                const uint64_t e0 = offsets[from], e1 = offsets[to];
                if (e0 == e1) continue;
                uint64_t zeros_here = rv[e0] == 0.0;
                out[e0] = uint32_t(rc[e0]);
                widest = std::max(widest, rc[e0]);
                for (uint64_t e = e0 + 1; e < e1; ++e) {
                    const uint64_t c = rc[e];
                    out[e] = uint32_t(c);
                    zeros_here += rv[e] == 0.0;
                    descents += rc[e - 1] >= c;
                    widest = std::max(widest, c);
                }
                run_zeros += zeros_here;
                for (uint64_t i = from; i < to; ++i) {
                    const uint64_t at = offsets[i];
                    if (at > e0 && at < offsets[i + 1]) straddling += rc[at - 1] >= rc[at];
                }
            }
            run_ascending = descents == straddling;
            run_inside = offsets[first] == offsets[end] || widest < cols;
        } else {
            for (uint64_t i = first; i < end; ++i) {
                sparse_rows_ahead(t, i, false);
                const sparseRowReal* r = real_row(t, i);
                const uint64_t o = offsets[i];
                // Rows of a few entries: a loop, not a call of memcpy.
                for (uint64_t e = 0; e < r->count; ++e) {
                    values[o + e] = r->values[e];
                    columns[o + e] = uint32_t(r->columns[e]);
                    run_zeros += r->values[e] == 0.0;
                    run_ascending &= e == 0 || r->columns[e - 1] < r->columns[e];
                    run_inside &= r->columns[e] < cols;
                }
            }
        }
        zeros += run_zeros;
        if (!run_ascending) ascending = false;
        if (!run_inside) inside = false;
    });
    // The kernels index by the packed columns without a bound check: a
    // table with a column past its bound keeps its row lists only.
    if (!inside) {
        give_block(held);
        return nullptr;
    }
    p->zeros = zeros;
    p->ascending = ascending;
    p->rows = rows;
    p->count = count;
    p->offsets = offsets;
    p->columns = columns;
    p->values = shared ? runs.values : values;
    return p;
}

bool packable(const sparseMatrix* A) {
    return A && A->state == SPARSE_STATE_VALID && !sparse_is_complex(A) &&
           !(A->flags & spflag::UNSORTED) && A->table && A->table->cols <= uint64_t(UINT32_MAX) + 1;
}

} // namespace

const sparsePacked* sparse_packed_real(const sparseMatrix* A) {
    if (!packable(A)) return nullptr;
    const sparseRowTable* t = A->table;
    uint64_t* word = sparse_table_packed_word(t, false);
    if (!word) return nullptr;
    uint64_t seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    if (seen == NOT_ASKED) {
        __atomic_compare_exchange_n(word, &seen, ASKED_ONCE, false, __ATOMIC_ACQ_REL,
                                    __ATOMIC_ACQUIRE);
        if (seen == NOT_ASKED) return nullptr;
    }
    if (seen == ASKED_ONCE) {
        sparsePacked* made = build(t);
        if (!made) {
            __atomic_compare_exchange_n(word, &seen, REFUSED, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE);
            return nullptr;
        }
        // Another thread may have made its copy meanwhile: the first one kept
        // is the one every reader uses.
        if (!__atomic_compare_exchange_n(word, &seen, reinterpret_cast<uint64_t>(made), false,
                                         __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
            give_block(reinterpret_cast<Block*>(made));
            if (seen <= REFUSED) return nullptr;
        } else {
            seen = reinterpret_cast<uint64_t>(made);
        }
    }
    if (seen == REFUSED) return nullptr;
    const auto* p = reinterpret_cast<const sparsePacked*>(seen);
    // The counts of a copy that no longer matches its table (a change that
    // did not drop it) send the caller back to the row lists.
    if (p->rows != t->rows || p->count != t->count) return nullptr;
    return p;
}

const sparsePacked* sparse_packed_peek(const sparseMatrix* A) {
    if (!packable(A)) return nullptr;
    const uint64_t* word = sparse_table_packed_word(A->table, false);
    if (!word) return nullptr;
    const uint64_t seen = __atomic_load_n(word, __ATOMIC_ACQUIRE);
    if (seen <= REFUSED) return nullptr;
    const auto* p = reinterpret_cast<const sparsePacked*>(seen);
    if (p->rows != A->table->rows || p->count != A->table->count) return nullptr;
    return p;
}

void sparse_packed_release(uint64_t word) {
    if (word > REFUSED) give_block(reinterpret_cast<Block*>(word));
}

sparsePacked* sparse_packed_take(uint64_t rows, uint64_t count, uint64_t** offsets, double** values,
                                 uint32_t** columns) {
    if (count > (SIZE_MAX - sizeof(Block)) / 16 || rows > SIZE_MAX / 16) return nullptr;
    const size_t bytes =
        sizeof(Block) + (rows + 1) * sizeof(uint64_t) + count * (sizeof(double) + sizeof(uint32_t));
    auto* held = static_cast<Block*>(sparse_block_take(bytes));
    if (!held) return nullptr;
    held->mapped = KEPT;
    auto* p = &held->packed;
    *offsets = reinterpret_cast<uint64_t*>(held + 1);
    *values = reinterpret_cast<double*>(*offsets + rows + 1);
    *columns = reinterpret_cast<uint32_t*>(*values + count);
    p->rows = rows;
    p->count = count;
    p->offsets = *offsets;
    p->values = *values;
    p->columns = *columns;
    p->zeros = 0;
    p->ascending = true;
    return p;
}

void sparse_table_packed_drop_real(sparseRowTable* t) {
    // Packed rows that are a table's only entries become its row lists first.
    if (t && t->row_lists && sparse_table_pending(t)) sparse_table_lists(t);
    uint64_t* word = sparse_table_packed_word(t, false);
    if (!word) return;
    sparse_packed_release(*word);
    *word = NOT_ASKED;
}

void sparse_packed_drop(sparseMatrix* A) {
    if (A && A->table && !sparse_is_complex(A)) sparse_table_packed_drop_real(A->table);
}
