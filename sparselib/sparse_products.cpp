// Sparse times sparse (Gustavson's row scheme), the general copies of
// structured operands, the complex placement and copy, and the level-1 and
// dense helpers.
#include "sparse_products.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include <tbb/enumerable_thread_specific.h>

#include "sparse_api.h"
#include "sparse_packed.h"
#include "sparse_parallel.h"
#include "sparse_vector.h"

int sparse_general_copy(const sparseMatrix* A, sparseMatrix** out) {
    bool complex = sparse_is_complex(A);
    uint64_t n = sparse_get_property(A, SPARSE_PROP_NONZEROS);
    std::vector<double> re, im;
    std::vector<uint64_t> rows, cols;
    try {
        re.resize(n + 1);
        im.resize(complex ? n + 1 : 0);
        rows.resize(n + 1);
        cols.resize(n + 1);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    int s = complex ? sparse_get_nonzeros_complex(A, SPARSE_ZERO_BASED, re.data(), im.data(),
                                                  rows.data(), cols.data())
                    : sparse_get_nonzeros_real(A, SPARSE_ZERO_BASED, re.data(), rows.data(),
                                               cols.data());
    if (s) return s;
    sparseMatrix* G =
        complex ? sparse_begin_complex(A->rows, A->cols) : sparse_begin_real(A->rows, A->cols);
    if (!G) return SPARSE_ERR_MEMORY;
    s = complex ? sparse_insert_entries_index_complex(G, n, re.data(), im.data(), rows.data(),
                                                      cols.data(), SPARSE_ZERO_BASED)
                : sparse_insert_entries_index_real(G, n, re.data(), rows.data(), cols.data(),
                                                   SPARSE_ZERO_BASED);
    // A copy without entries is still new, which the complex end refuses.
    if (s == SPARSE_OK && G->state == SPARSE_STATE_NEW) sparse_set_state(G, SPARSE_STATE_OPEN);
    if (s == SPARSE_OK) s = complex ? sparse_end_complex(G) : sparse_end_real(G);
    if (s) {
        sparse_destroy(G);
        return s;
    }
    *out = G;
    return SPARSE_OK;
}

namespace {

// The general copies a product works on in place of structured operands.
struct Expanded {
    sparseMatrix* copy[2] = {nullptr, nullptr};
    ~Expanded() {
        for (sparseMatrix* M : copy)
            if (M) sparse_destroy(M);
    }
    // Leaves an operand the checks will refuse (not valid, other field) as it is.
    int expand(sparseMatrix*& M, int slot, bool complex) {
        if (!sparse_is_structured(M) || M->state != SPARSE_STATE_VALID ||
            sparse_is_complex(M) != complex)
            return SPARSE_OK;
        if (int s = sparse_general_copy(M, &copy[slot])) return s;
        M = copy[slot];
        return SPARSE_OK;
    }
};

int check_product(const sparseMatrix* A, const sparseMatrix* B, const sparseMatrix* C,
                  bool complex) {
    if (A->state != SPARSE_STATE_VALID || B->state != SPARSE_STATE_VALID ||
        C->state != SPARSE_STATE_NEW)
        return SPARSE_ERR_STATE;
    // A structured destination would need the product folded into its storage
    // rule; it is refused rather than filled with part of the product.
    if (sparse_is_structured(A) || sparse_is_structured(B) || sparse_is_structured(C))
        return SPARSE_ERR_STRUCTURED;
    if (A->cols != B->rows || A->rows != C->rows || B->cols != C->cols)
        return SPARSE_ERR_DIMENSIONS;
    bool any_complex = sparse_is_complex(A) || sparse_is_complex(B) || sparse_is_complex(C);
    bool any_real = !sparse_is_complex(A) || !sparse_is_complex(B) || !sparse_is_complex(C);
    if (!complex && any_complex) return SPARSE_ERR_NOT_REAL;
    if (complex && any_real) return SPARSE_ERR_NOT_COMPLEX;
    return SPARSE_OK;
}

// One thread's accumulator of product rows: the sums by column (real parts
// first when complex), the columns touched in the order first touched, and
// their marks: one bit a column, and one bit a word of those in a summary.
struct RowWork {
    std::vector<double> w;
    std::vector<uint64_t> touched;
    std::vector<uint64_t> bits;
    std::vector<uint64_t> summary;
    uint64_t nt = 0;
    bool ready = false;
    // The rest of the chunk of the product's table that this thread's rows
    // are placed in, one after the other.
    char* place = nullptr;
    uint64_t place_left = 0;
    // False when memory runs out. Without the list (unlisted rows), no room
    // for it is made.
    bool prepare(uint64_t cols, bool complex, bool list) {
        if (ready) return true;
        try {
            w.assign(complex ? 2 * cols : cols, 0.0);
            if (list) touched.resize(cols);
            bits.assign((cols + 63) / 64, 0);
            summary.assign(summary_words(cols), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        ready = true;
        return true;
    }
    // The marking of one row's columns, its arrays and count held in a local
    // for the row's loop: kept in registers there, where through the
    // vectors each new column would load and store the count and reload
    // the array pointers after every store (the stores may alias them).
    struct Marks {
        uint64_t* bits;
        uint64_t* summary;
        uint64_t* touched;
        uint64_t nt;
        // List false: the column is marked and counted but not listed, for
        // rows whose columns are read off the marks whatever their count.
        template <bool List = true> [[gnu::always_inline]] void touch(uint64_t j) {
            uint64_t& word = bits[j >> 6];
            const uint64_t bit = uint64_t(1) << (j & 63);
            if (word & bit) return;
            if (!word) summary[j >> 12] |= uint64_t(1) << ((j >> 6) & 63);
            word |= bit;
            if constexpr (List) touched[nt] = j;
            ++nt;
        }
    };
    // A row's marking from no columns; its count goes back into nt at the
    // row's end.
    Marks marks() { return {bits.data(), summary.data(), touched.data(), 0}; }
    // Puts the touched columns in ascending order and clears their marks:
    // read off the bits through the summary when its words are few beside
    // the columns, sorted otherwise (the same order either way).
    bool read_off_bits() const { return summary.size() <= 4 * nt; }
    // A summary of at most this many words is read through for every row,
    // however few columns the row touched, so its columns need no list: 64
    // words (products of up to 2^18 columns) cost a row less than listing
    // its columns as they come.
    static constexpr uint64_t UNLISTED_SUMMARY_WORDS = 64;
    // The summary's words for a row of cols columns: a bit for each word of
    // 64 marks.
    static uint64_t summary_words(uint64_t cols) { return ((cols + 63) / 64 + 63) / 64; }
    // Each marked column of the row, in ascending order, to f, the marks and
    // the summary cleared on the way.
    template <class F> [[gnu::always_inline]] void take_marked(F f) {
        uint64_t* const b = bits.data();
        uint64_t* const sum = summary.data();
        const uint64_t n = summary.size();
        for (uint64_t s = 0; s < n; ++s) {
            for (uint64_t sw = sum[s]; sw; sw &= sw - 1) {
                const uint64_t wi = s * 64 + uint64_t(__builtin_ctzll(sw));
                for (uint64_t x = b[wi]; x; x &= x - 1) f(wi * 64 + uint64_t(__builtin_ctzll(x)));
                b[wi] = 0;
            }
            sum[s] = 0;
        }
    }
    // Clears the marks and sums of a row whose columns were not listed.
    void clear_unlisted(double* w) {
        take_marked([w](uint64_t j) { w[j] = 0.0; });
    }
    void order() {
        if (read_off_bits()) {
            uint64_t k = 0;
            take_marked([this, &k](uint64_t j) { touched[k++] = j; });
            return;
        }
        std::sort(touched.begin(), touched.begin() + int64_t(nt));
        for (uint64_t k = 0; k < nt; ++k) {
            bits[touched[k] >> 6] = 0;
            summary[touched[k] >> 12] = 0;
        }
    }
};

// The rows of B that a row of A reaches lie anywhere in memory, each behind
// its slot in the table and its record. At entry e this asks for the slot of
// the row entry e + 6 reaches, the record of e + 3's (its slot asked for
// earlier) and the first entries of e + 1's, so that the three dependent loads
// are on their way before the row is summed. Only loads are hinted.
[[gnu::always_inline]] inline void prefetch_b_rows(const sparseRowTable* bt,
                                                   const uint64_t* columns, uint64_t count,
                                                   uint64_t e, bool complex) {
    void** const lists = sparse_table_lists(bt);
    if (e + 6 < count) __builtin_prefetch(&lists[columns[e + 6]]);
    if (e + 3 < count) __builtin_prefetch(lists[columns[e + 3]]);
    if (e + 1 < count) {
        const void* next = lists[columns[e + 1]];
        if (complex) {
            const auto* r = static_cast<const sparseRowComplex*>(next);
            __builtin_prefetch(r->re);
            __builtin_prefetch(r->im);
            __builtin_prefetch(r->columns);
        } else {
            const auto* r = static_cast<const sparseRowReal*>(next);
            __builtin_prefetch(r->values);
            __builtin_prefetch(r->columns);
        }
    }
}

// The same for B's packed rows: the offsets of the row entry e + 6 reaches,
// then the first values and columns of e + 2's (its offsets asked for
// earlier), one dependent load fewer than the row lists need.
[[gnu::always_inline]] inline void
prefetch_b_packed(const sparsePacked* bp, const uint64_t* columns, uint64_t count, uint64_t e) {
    if (e + 6 < count) __builtin_prefetch(bp->offsets + columns[e + 6]);
    if (e + 2 < count) {
        const uint64_t o = bp->offsets[columns[e + 2]];
        __builtin_prefetch(bp->values + o);
        __builtin_prefetch(bp->columns + o);
    }
}

// At the end of row i's sums, the first rows of B that row i + 1 of A
// reaches: their offsets for its first six entries, and the first values
// and columns of its first two, whose misses the ordering and writing of
// row i then hide (within a row, prefetch_b_packed runs ahead of the
// entries, but a row's first rows would wait on memory in turn).
[[gnu::always_inline]] inline void prefetch_next_row_packed(const sparseRowTable* at, uint64_t i,
                                                            const sparsePacked* bp) {
    if (i >= at->rows) return;
    const sparseRowReal* a = real_row(at, i);
    const uint64_t n = std::min<uint64_t>(a->count, 6);
    for (uint64_t e = 0; e < n; ++e) __builtin_prefetch(bp->offsets + a->columns[e]);
    for (uint64_t e = 0; e < n && e < 2; ++e) {
        const uint64_t o = bp->offsets[a->columns[e]];
        __builtin_prefetch(bp->values + o);
        __builtin_prefetch(bp->columns + o);
    }
}

// Computes the rows of C = A * B by runs of rows (several threads for a large
// A), row(i, work) filling row i of C from its own accumulator. Every row is
// summed in the order of the serial loop and written once, into a row list
// of its final size, so the product has the same entries and bits whatever
// the thread count. The first failure of any row is returned.
template <class Row>
int product_rows(const sparseMatrix* A, sparseMatrix* C, bool complex, bool list, Row row) {
    std::atomic<int> failed{SPARSE_OK};
    std::atomic<uint64_t> stored{0};
    tbb::enumerable_thread_specific<RowWork> works;
    sparse_for_row_runs(A->rows, A->table->count, [&](uint64_t first, uint64_t end) {
        RowWork& work = works.local();
        if (!work.prepare(C->cols, complex, list)) {
            failed.store(SPARSE_ERR_MEMORY);
            return;
        }
        uint64_t count = 0;
        for (uint64_t i = first; i < end && failed.load(std::memory_order_relaxed) == SPARSE_OK;
             ++i) {
            int64_t n = row(i, work);
            if (n < 0) {
                failed.store(SPARSE_ERR_MEMORY);
                break;
            }
            count += uint64_t(n);
        }
        stored.fetch_add(count);
    });
    C->table->count += stored.load();
    // The result opens with its first entry, as a store of one opens it.
    if (stored.load() > 0 && C->state == SPARSE_STATE_NEW) C->state = SPARSE_STATE_OPEN;
    return failed.load();
}

// A row of C without arrays takes the place of its n entries in a chunk of
// C's table, cut in turn by the thread that writes it (chunks of 4 MiB, or
// the row's own size), rather than a heap block of its own: the allocations
// and frees of 10^5 rows took a tenth of a product, and the chunks of one
// product serve the next. False when the row has arrays, or no chunk can be
// had (the row then grows as before).
constexpr uint64_t PRODUCT_CHUNK_BYTES = uint64_t(4) << 20;
bool place_row(sparseRowTable* t, sparseRowReal* c, uint64_t n, RowWork& work) {
    if (n == 0 || c->capacity || c->count || c->values) return false;
    const uint64_t bytes = sparse_row_block_bytes(n, 1);
    if (bytes == 0) return false;
    if (bytes > work.place_left) {
        const uint64_t size = std::max(bytes, PRODUCT_CHUNK_BYTES);
        auto* chunk = static_cast<char*>(sparse_table_chunk_real(t, size));
        if (!chunk) return false;
        work.place = chunk;
        work.place_left = size;
    }
    sparse_row_place_real(c, work.place, n);
    work.place += bytes;
    work.place_left -= bytes;
    return true;
}

int multiply_real(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    if (A->flags & spflag::UNSORTED) sparse_sort_rows_real(A);
    if (B->flags & spflag::UNSORTED) sparse_sort_rows_real(B);
    const sparseRowTable* bt = B->table;
    // Rows written into a target without entries take their columns in
    // ascending order and only nonzero sums, as the end of construction's
    // sort and merge would leave them: the end need not read them again.
    const bool in_order = C->table->count == 0 && !(C->flags & spflag::UNSORTED);
    // B's rows are read in the order A's entries reach them, anywhere in
    // memory: from its packed rows when it has them (made on a second
    // request, as for the other kernels), the same entries in the same order.
    const sparsePacked* bp = sparse_packed_real(B);
    if (bp && bp->rows != B->rows) bp = nullptr;
    // Rows list their columns as they come only beside many summary words
    // (the count prepare makes); otherwise they are read off the marks alone.
    const bool list = RowWork::summary_words(C->cols) > RowWork::UNLISTED_SUMMARY_WORDS;
    // The entries row i of C took (a NaN compares unequal to 0 and is kept),
    // or -1 when its row list could not grow.
    const int status = product_rows(A, C, false, list, [&](uint64_t i, RowWork& work) -> int64_t {
        const sparseRowReal* a = real_row(A->table, i);
        if (a->count == 0) return 0;
        double* w = work.w.data();
        RowWork::Marks m = work.marks();
        const uint64_t* ac = a->columns;
        const double* avs = a->values;
        const uint64_t an = a->count;
        // The sums of the row, its columns listed as first touched or only
        // marked (List), from B's packed rows or its row lists.
        auto sum = [&]<bool List>(std::bool_constant<List>) {
            if (bp) {
                const uint64_t* off = bp->offsets;
                const uint32_t* bc = bp->columns;
                const double* bv = bp->values;
                for (uint64_t e = 0; e < an; ++e) {
                    prefetch_b_packed(bp, ac, an, e);
                    const uint64_t l = ac[e];
                    const double av = avs[e];
                    for (uint64_t f = off[l], to = off[l + 1]; f < to; ++f) {
                        const uint64_t j = bc[f];
                        m.touch<List>(j);
                        w[j] += bv[f] * av;
                    }
                }
            } else {
                for (uint64_t e = 0; e < an; ++e) {
                    prefetch_b_rows(bt, ac, an, e, false);
                    const sparseRowReal* b = real_row(bt, ac[e]);
                    const double av = avs[e];
                    const double* bv = b->values;
                    const uint64_t* bc = b->columns;
                    const uint64_t bn = b->count;
                    for (uint64_t f = 0; f < bn; ++f) {
                        const uint64_t j = bc[f];
                        m.touch<List>(j);
                        w[j] += bv[f] * av;
                    }
                }
            }
        };
        if (list)
            sum(std::true_type{});
        else
            sum(std::false_type{});
        work.nt = m.nt;
        if (bp) prefetch_next_row_packed(A->table, i + 1, bp);
        const uint64_t nt = work.nt;
        sparseRowReal* c = real_row(C->table, i);
        const uint64_t base = c->count;
        bool grown = place_row(C->table, c, nt, work) ||
                     sparse_row_resize_real(c, c->length, base + nt) == SPARSE_OK;
        uint64_t kept = 0;
        double* cv = grown ? c->values + base : nullptr;
        uint64_t* cc = grown ? c->columns + base : nullptr;
        if (grown && (!list || work.read_off_bits())) {
            // The touched columns read off their marks in ascending order
            // and stored as they come, without the list in between.
            work.take_marked([&](uint64_t j) {
                const double v = w[j];
                w[j] = 0.0;
                cv[kept] = v;
                cc[kept] = j;
                kept += v != 0.0;
            });
            c->count = base + kept;
            return int64_t(kept);
        }
        if (!list) {
            // Only when the row could not grow: nothing is stored.
            work.clear_unlisted(w);
            return -1;
        }
        work.order();
        const uint64_t* touched = work.touched.data();
        for (uint64_t k = 0; k < nt; ++k) {
            const uint64_t j = touched[k];
            const double v = w[j];
            w[j] = 0.0;
            if (grown && v != 0.0) {
                cv[kept] = v;
                cc[kept] = j;
                ++kept;
            }
        }
        c->count = base + kept;
        return grown ? int64_t(kept) : -1;
    });
    if (status == SPARSE_OK && in_order) C->flags |= spflag::ROWS_IN_ORDER;
    return status;
}

int multiply_complex(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    if (A->flags & spflag::UNSORTED) sparse_sort_rows_complex(A);
    if (B->flags & spflag::UNSORTED) sparse_sort_rows_complex(B);
    const uint64_t cols = C->cols;
    const sparseRowTable* bt = B->table;
    return product_rows(A, C, true, true, [&](uint64_t i, RowWork& work) -> int64_t {
        const sparseRowComplex* a = complex_row(A->table, i);
        if (a->count == 0) return 0;
        double* wre = work.w.data();
        double* wim = work.w.data() + cols;
        RowWork::Marks m = work.marks();
        for (uint64_t e = 0; e < a->count; ++e) {
            prefetch_b_rows(bt, a->columns, a->count, e, true);
            const sparseRowComplex* b = complex_row(bt, a->columns[e]);
            for (uint64_t f = 0; f < b->count; ++f) {
                const uint64_t j = b->columns[f];
                m.touch(j);
                double pre, pim;
                sparse_complex_mul(&pre, &pim, a->re[e], a->im[e], b->re[f], b->im[f]);
                sparse_complex_add_into(&wre[j], &wim[j], pre, pim);
            }
        }
        work.nt = m.nt;
        work.order();
        const uint64_t nt = work.nt;
        const uint64_t* touched = work.touched.data();
        sparseRowComplex* c = complex_row(C->table, i);
        const uint64_t base = c->count;
        bool grown = sparse_row_resize_complex(c, c->length, base + nt) == SPARSE_OK;
        uint64_t kept = 0;
        for (uint64_t k = 0; k < nt; ++k) {
            const uint64_t j = touched[k];
            const double re = wre[j], im = wim[j];
            wre[j] = wim[j] = 0.0;
            if (grown && (re != 0.0 || im != 0.0)) {
                c->re[base + kept] = re;
                c->im[base + kept] = im;
                c->columns[base + kept] = j;
                ++kept;
            }
        }
        c->count = base + kept;
        return grown ? int64_t(kept) : -1;
    });
}

int multiply(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C, bool complex) {
    if (!A || !B || !C) return SPARSE_ERR_NULL;
    Expanded g;
    if (int s = g.expand(A, 0, complex)) return s;
    if (int s = g.expand(B, 1, complex)) return s;
    if (int s = check_product(A, B, C, complex)) return s;
    return complex ? multiply_complex(A, B, C) : multiply_real(A, B, C);
}

} // namespace

int sparse_multiply_real(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    return multiply(A, B, C, false);
}

int sparse_multiply_complex(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    return multiply(A, B, C, true);
}

int sp_multiply_real(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    return sparse_multiply_real(A, B, C);
}

int sp_multiply_complex(sparseMatrix* A, sparseMatrix* B, sparseMatrix* C) {
    return sparse_multiply_complex(A, B, C);
}

// ---- Complex placement and copy ----

int sparse_add_op_into_complex(int op, const sparseMatrix* A, sparseMatrix* C, uint64_t r0,
                               uint64_t c0, double alpha_re, double alpha_im) {
    if (!A || !C) return SPARSE_ERR_NULL;
    bool tr = op != SPARSE_NO_TRANSPOSE;
    uint64_t h = tr ? A->cols : A->rows, w = tr ? A->rows : A->cols;
    if (h > C->rows || r0 > C->rows - h || w > C->cols || c0 > C->cols - w)
        return SPARSE_ERR_DIMENSIONS;
    // The row lists are read in their complex form.
    if (!sparse_is_complex(A) || !sparse_is_complex(C)) return SPARSE_ERR_NOT_COMPLEX;
    double sign = op == SPARSE_CONJ_TRANSPOSE ? -1.0 : 1.0;
    bool herm = sparse_is_hermitian(A);
    if (A->diag && sparse_is_structured(A)) {
        uint64_t n = std::min({A->rows, A->cols, A->diag_length});
        for (uint64_t k = 0; k < n; ++k) {
            double im = herm ? 0.0 : sign * A->diag[k + A->diag_length], re, vim;
            sparse_complex_mul(&re, &vim, alpha_re, alpha_im, A->diag[k], im);
            sparse_store_entry_complex(C, r0 + k, c0 + k, re, vim);
        }
    }
    bool mirror_same = sparse_is_symmetric(A) && !sparse_is_symmetric(C);
    bool mirror_conj = herm && !sparse_is_hermitian(C);
    const sparseRowTable* t = A->table;
    for (uint64_t r = 0; t && r < t->rows; ++r) {
        const sparseRowComplex* row = complex_row(t, r);
        for (uint64_t e = 0; e < row->count; ++e) {
            uint64_t j = row->columns[e];
            double re, im;
            sparse_complex_mul(&re, &im, alpha_re, alpha_im, row->re[e], sign * row->im[e]);
            uint64_t pi = tr ? r0 + j : r0 + r, pj = tr ? c0 + r : c0 + j;
            sparse_store_entry_complex(C, pi, pj, re, im);
            if (mirror_same || mirror_conj) {
                double mim = mirror_conj ? -row->im[e] : row->im[e];
                sparse_complex_mul(&re, &im, alpha_re, alpha_im, row->re[e], sign * mim);
                sparse_store_entry_complex(C, r0 + (pj - c0), c0 + (pi - r0), re, im);
            }
        }
    }
    return SPARSE_OK;
}

int sparse_copy_into_complex(sparseMatrix* B, const sparseMatrix* A) {
    if (!A || !B) return SPARSE_ERR_NULL;
    if (B->state == SPARSE_STATE_NEW) {
        if (int s = sparse_open_checked_complex(B)) return s;
    }
    if (B->state != SPARSE_STATE_OPEN || A->state != SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    return sparse_add_op_into_complex(SPARSE_NO_TRANSPOSE, A, B, 0, 0, 1.0, 0.0);
}

int sp_copy_into_complex(sparseMatrix* B, const sparseMatrix* A) {
    return sparse_copy_into_complex(B, A);
}

// ---- Level-1 and dense helpers ----

double sparse_packed_dot_real(uint64_t nz, const double* v, const uint64_t* idx, const double* x,
                              int64_t inc) {
    double sum = 0.0;
    for (uint64_t k = 0; k < nz; ++k) sum += v[k] * x[int64_t(idx[k]) * inc];
    return sum;
}

void sparse_packed_axpy_real(uint64_t nz, double alpha, const double* v, const uint64_t* idx,
                             double* x, int64_t inc) {
    for (uint64_t k = 0; k < nz; ++k) x[int64_t(idx[k]) * inc] += alpha * v[k];
}

void sparse_packed_dot_complex(int conj, uint64_t nz, const double* v_re, const double* v_im,
                               const uint64_t* idx, const double* x_re, const double* x_im,
                               int64_t inc, double* out_re, double* out_im) {
    sparse_vec_dot_complex(conj, nz, v_re, v_im, idx, x_re, x_im, inc, out_re, out_im,
                           SPARSE_ZERO_BASED);
}

void sparse_packed_axpy_complex(uint64_t nz, double alpha_re, double alpha_im, const double* v_re,
                                const double* v_im, const uint64_t* idx, double* x_re, double* x_im,
                                int64_t inc) {
    sparse_vec_axpy_complex(nz, v_re, v_im, idx, x_re, x_im, inc, SPARSE_ZERO_BASED, alpha_re,
                            alpha_im);
}

int sparse_dense_equal(uint64_t rows_a, uint64_t cols_a, const double* a, uint64_t rows_b,
                       uint64_t cols_b, const double* b) {
    if (!a || !b) return SPARSE_ERR_NULL_ARRAY;
    if (rows_a != rows_b || cols_a != cols_b) return 0;
    for (uint64_t k = 0; k < rows_a * cols_a; ++k)
        if (!(a[k] == b[k])) return 0;
    return 1;
}

int sparse_dense_difference(uint64_t rows_a, uint64_t cols_a, const double* a, uint64_t rows_b,
                            uint64_t cols_b, const double* b, double* out) {
    if (!a || !b || !out) return SPARSE_ERR_NULL_ARRAY;
    if (rows_a != rows_b || cols_a != cols_b) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t k = 0; k < rows_a * cols_a; ++k) out[k] = a[k] - b[k];
    return SPARSE_OK;
}
