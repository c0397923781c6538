// Conversion and extraction: dense and sparse submatrices by index vectors,
// nonzero lists, scaled and shifted copies, transposition, the complex copy of
// a real matrix and products of dense by sparse matrices.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "sparse_matrix.h"
#include "sparse_packed.h"
#include "sparse_parallel.h"
#include "sparse_sort.h"

namespace {

// Extraction treats only 221 as zero-based.
inline uint64_t extract_offset(int base) {
    return base == SPARSE_ZERO_BASED ? 0 : 1;
}

// A selection of rows or columns: the zero-based indices sorted ascending,
// each with the position it had in the caller's vector. Repeated indices stay
// adjacent, so a run of equal keys names every position that asked for it.
struct Selection {
    std::vector<uint64_t> keys;
    std::vector<uint64_t> pos;
    uint64_t given = 0;    // length of the caller's vector (the bound when it was null)
    bool identity = false; // made from a null vector: key k at position k
};

int make_selection(const uint64_t* idx, uint64_t n, uint64_t bound, uint64_t b, Selection& s) {
    if (!idx) {
        s.keys.resize(bound);
        s.pos.resize(bound);
        for (uint64_t k = 0; k < bound; ++k) s.keys[k] = s.pos[k] = k;
        s.given = bound;
        s.identity = true;
        return SPARSE_OK;
    }
    s.keys.resize(n);
    s.pos.resize(n);
    bool ascending = true;
    for (uint64_t k = 0; k < n; ++k) {
        uint64_t v = idx[k] - b;
        if (v >= bound) return SPARSE_ERR_INDEX;
        ascending &= k == 0 || s.keys[k - 1] < v;
        s.keys[k] = v;
    }
    // Strictly ascending keys are their own order (a sort would leave them
    // and their positions as they are).
    if (ascending)
        for (uint64_t k = 0; k < n; ++k) s.pos[k] = k;
    else
        heap_argsort_keys(n, s.keys.data(), s.pos.data(), 1);
    s.given = n;
    return SPARSE_OK;
}

// The run of keys equal to key: [first, last).
std::pair<size_t, size_t> find_run(const Selection& s, uint64_t key) {
    auto lo = std::lower_bound(s.keys.begin(), s.keys.end(), key);
    auto hi = std::upper_bound(lo, s.keys.end(), key);
    return {size_t(lo - s.keys.begin()), size_t(hi - s.keys.begin())};
}

inline bool is_zero(double v) {
    return v == 0.0;
}

// Walks one sorted row list against a sorted selection and calls
// emit(entry, run_first, run_last) for every entry whose column is selected.
// When one side is much shorter than the other (a few entries against every
// column, or a long row against a few columns), the walk skips what lies
// below the short side's next value by binary search instead of one by one;
// it stops at the same places either way, so the entries and their order
// are the same.
template <class Row, class Emit> void match_row(const Row* row, const Selection& s, Emit emit) {
    constexpr uint64_t SEARCH_RATIO = 16;
    size_t a = 0, k = 0, n = s.keys.size();
    const uint64_t* keys = s.keys.data();
    const uint64_t* columns = row->columns;
    if (s.identity) {
        // Every column below the bound is selected once, at its own place.
        for (; a < row->count; ++a)
            if (columns[a] < n) emit(a, size_t(columns[a]), size_t(columns[a]) + 1);
        return;
    }
    const bool skip_keys = row->count < n / SEARCH_RATIO;
    const bool skip_entries = n < row->count / SEARCH_RATIO;
    while (a < row->count && k < n) {
        uint64_t c = columns[a];
        if (c < keys[k]) {
            a = skip_entries
                    ? size_t(std::lower_bound(columns + a + 1, columns + row->count, keys[k]) -
                             columns)
                    : a + 1;
        } else if (keys[k] < c) {
            k = skip_keys ? size_t(std::lower_bound(keys + k + 1, keys + n, c) - keys) : k + 1;
        } else {
            size_t last = k;
            while (last < n && s.keys[last] == c) ++last;
            // Unsorted rows may repeat a column; every entry is matched.
            while (a < row->count && row->columns[a] == c) emit(a++, k, last);
            k = last;
        }
    }
}

// Calls f(key, first, last) once for every run of equal keys of a selection.
template <class F> void for_each_run(const Selection& s, F f) {
    for (size_t a = 0; a < s.keys.size();) {
        const uint64_t key = s.keys[a];
        size_t end = a;
        while (end < s.keys.size() && s.keys[end] == key) ++end;
        f(key, a, end);
        a = end;
    }
}

// Calls put(p, q, entry-or-diagonal accessor) over every stored position of
// the selection. direct: row-list entry (i, j) is position (i, j); mirrored:
// it is position (j, i); put receives the row list, the entry and a flag for
// the mirrored form. Diagonal positions come through diag(k, p, q).
template <class Row, class Put, class Diag>
void visit_selection(const sparseMatrix* A, const Selection& rs, const Selection& cs, bool direct,
                     bool mirrored, Put put, Diag diag) {
    const sparseRowTable* t = A->table;
    if (A->diag && sparse_is_structured(A)) {
        for_each_run(rs, [&](uint64_t k, size_t a, size_t end) {
            if (k >= A->diag_length) return;
            auto [q0, q1] = find_run(cs, k);
            for (size_t p = a; p < end; ++p)
                for (size_t q = q0; q < q1; ++q) diag(k, rs.pos[p], cs.pos[q]);
        });
    }
    if (direct) {
        for_each_run(rs, [&](uint64_t i, size_t a, size_t end) {
            if (i >= t->rows) return;
            const Row* row = static_cast<const Row*>(sparse_table_lists(t)[i]);
            match_row(row, cs, [&](size_t e, size_t q0, size_t q1) {
                for (size_t p = a; p < end; ++p)
                    for (size_t q = q0; q < q1; ++q) put(row, e, rs.pos[p], cs.pos[q], false);
            });
        });
    }
    if (mirrored) {
        for_each_run(cs, [&](uint64_t i, size_t a, size_t end) {
            if (i >= t->rows) return;
            const Row* row = static_cast<const Row*>(sparse_table_lists(t)[i]);
            match_row(row, rs, [&](size_t e, size_t p0, size_t p1) {
                for (size_t p = p0; p < p1; ++p)
                    for (size_t q = a; q < end; ++q) put(row, e, rs.pos[p], cs.pos[q], true);
            });
        });
    }
}

bool needs_lazy_sort(const sparseMatrix* A) {
    return (A->flags & spflag::UNSORTED) || A->state != SPARSE_STATE_VALID;
}

bool readable_state(const sparseMatrix* A) {
    return A->state == SPARSE_STATE_VALID || A->state == SPARSE_STATE_OPEN;
}

// Which passes the storage rules of a structure call for.
void passes_of(const sparseMatrix* A, bool* direct, bool* mirrored) {
    bool lower = sparse_is_lower(A);
    *direct = !lower;
    *mirrored = lower || sparse_is_symmetric(A) || sparse_is_hermitian(A);
}

} // namespace

int sparse_dense_submat_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                             const uint64_t* cols, uint64_t ncols, double* out) {
    if (!A || !out) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (!readable_state(A)) return SPARSE_ERR_STATE;
    try {
        uint64_t b = extract_offset(base);
        Selection rs, cs;
        if (int s = make_selection(rows, nrows, A->rows, b, rs)) return s;
        if (int s = make_selection(cols, ncols, A->cols, b, cs)) return s;
        if (needs_lazy_sort(A)) sparse_sort_rows_real(A);
        uint64_t nc = cs.given;
        std::fill(out, out + rs.given * nc, 0.0);
        bool direct, mirrored;
        passes_of(A, &direct, &mirrored);
        visit_selection<sparseRowReal>(
            A, rs, cs, direct, mirrored,
            [&](const sparseRowReal* row, size_t e, uint64_t p, uint64_t q, bool) {
                double v = row->values[e];
                if (!is_zero(v)) out[p * nc + q] += v;
            },
            [&](uint64_t k, uint64_t p, uint64_t q) {
                double v = A->diag[k];
                if (!is_zero(v)) out[p * nc + q] += v;
            });
        return SPARSE_OK;
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
}

int sparse_dense_submat_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                                const uint64_t* cols, uint64_t ncols, double* out_re,
                                double* out_im) {
    if (!A) return SPARSE_ERR_NULL;
    if (!out_re || !out_im) return SPARSE_ERR_NULL_ARRAY;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    if (!readable_state(A)) return SPARSE_ERR_STATE;
    try {
        uint64_t b = extract_offset(base);
        Selection rs, cs;
        if (int s = make_selection(rows, nrows, A->rows, b, rs)) return s;
        if (int s = make_selection(cols, ncols, A->cols, b, cs)) return s;
        if (needs_lazy_sort(A)) sparse_sort_rows_complex(A);
        uint64_t nc = cs.given;
        std::fill(out_re, out_re + rs.given * nc, 0.0);
        std::fill(out_im, out_im + rs.given * nc, 0.0);
        bool direct, mirrored, herm = sparse_is_hermitian(A);
        passes_of(A, &direct, &mirrored);
        visit_selection<sparseRowComplex>(
            A, rs, cs, direct, mirrored,
            [&](const sparseRowComplex* row, size_t e, uint64_t p, uint64_t q, bool mirror) {
                double re = row->re[e], im = row->im[e];
                if (re == 0.0 && im == 0.0) return;
                out_re[p * nc + q] += re;
                out_im[p * nc + q] += (mirror && herm) ? -im : im;
            },
            [&](uint64_t k, uint64_t p, uint64_t q) {
                double re = A->diag[k], im = herm ? 0.0 : A->diag[k + A->diag_length];
                if (re == 0.0 && im == 0.0) return;
                out_re[p * nc + q] += re;
                out_im[p * nc + q] += im;
            });
        return SPARSE_OK;
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
}

namespace {

// Sorted selection without repeats; a repeated index is refused with 7, since
// one position of the target cannot stand for two of the selection.
int make_unique_selection(const uint64_t* idx, uint64_t n, uint64_t bound, uint64_t b,
                          Selection& s) {
    if (int st = make_selection(idx, n, bound, b, s)) return st;
    for (size_t k = 1; k < s.keys.size(); ++k)
        if (s.keys[k] == s.keys[k - 1]) return SPARSE_ERR_DIMENSIONS;
    return SPARSE_OK;
}

// Grows each row of the general target B once, in row order, to the nonzero
// entries the selection will store in it (the same visit as the stores), so
// that its rows are not grown append by append and lie in memory in order.
template <class Row, class Nonzero, class DiagNonzero>
void reserve_target(const sparseMatrix* A, const Selection& rs, const Selection& cs, bool direct,
                    bool mirrored, sparseMatrix* B, Nonzero nonzero, DiagNonzero diag_nonzero) {
    if (!B->table) return;
    std::vector<uint64_t> per_row(B->table->rows, 0);
    auto count = [&](uint64_t p) {
        if (p < per_row.size()) ++per_row[p];
    };
    visit_selection<Row>(
        A, rs, cs, direct, mirrored,
        [&](const Row* row, size_t e, uint64_t p, uint64_t, bool) {
            if (nonzero(row, e)) count(p);
        },
        [&](uint64_t k, uint64_t p, uint64_t) {
            if (diag_nonzero(k)) count(p);
        });
    if constexpr (std::is_same_v<Row, sparseRowComplex>)
        sparse_table_reserve_complex(B->table, per_row.data());
    else
        sparse_table_reserve_real(B->table, per_row.data());
}

// Sixteen entries of packed rows from v and c to out_v and out_c (the
// columns widened): the whole of a short row and what follows it, which
// the next rows written after it overwrite.
inline void copy_sixteen(const double* v, const uint32_t* c, double* out_v, uint64_t* out_c) {
    for (int e = 0; e < 16; e += 2) _mm_storeu_pd(out_v + e, _mm_loadu_pd(v + e));
    const __m128i zero = _mm_setzero_si128();
    for (int e = 0; e < 16; e += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + e));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_c + e), _mm_unpacklo_epi32(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_c + e + 2), _mm_unpackhi_epi32(x, zero));
    }
}

// The whole packed rows of the selection rs copied into the flat arrays
// values and columns, target row p from flat[p] to flat[p + 1]: the same
// entries in the same order as the row-by-row copy. A selection in
// ascending order writes its rows one after the other, a short row as
// sixteen entries whose excess the next row overwrites (never past the end
// of a run of rows, which another thread may write, nor past the end of
// either array). Whether every row copied is in strict column order.
// (The selection's k-th key and its target row are key(k) and pos(k), of
// picked in all.)
template <class Key, class Pos>
bool copy_packed_rows(const sparsePacked* pk, uint64_t picked, Key key_of, Pos pos_of,
                      const uint64_t* flat, bool ascending, double* values, uint64_t* columns) {
    const uint64_t* off = pk->offsets;
    std::atomic<bool> in_order{true};
    sparse_for_row_runs(picked, flat[picked], [&](uint64_t first, uint64_t end) {
        // Writes of sixteen stay below the run's last target entry.
        const uint64_t limit = ascending ? flat[end] : 0;
        bool ordered = true;
        for (uint64_t k = first; k < end; ++k) {
            const uint64_t key = key_of(k);
            // A row past the packed rows is empty, as its size says.
            if (key >= pk->rows) continue;
            const uint64_t o = off[key], m = off[key + 1] - o;
            const uint64_t at = flat[pos_of(k)];
            const double* v = pk->values + o;
            const uint32_t* c = pk->columns + o;
            if (m <= 16 && at + 16 <= limit && o + 16 <= pk->count) {
                copy_sixteen(v, c, values + at, columns + at);
            } else {
                for (uint64_t e = 0; e < m; ++e) {
                    values[at + e] = v[e];
                    columns[at + e] = c[e];
                }
            }
            if (!pk->ascending)
                for (uint64_t e = 1; e < m; ++e) ordered &= c[e - 1] < c[e];
        }
        if (!ordered) in_order = false;
    });
    return in_order;
}

// Each target row's first entry in the flat arrays of a copy of whole
// packed rows (sizes[p] entries for target row p): rows + 1 offsets, and
// whether the selection is in ascending order.
std::vector<uint64_t> flat_offsets(const Selection& rs, const std::vector<uint64_t>& sizes,
                                   bool* ascending) {
    const uint64_t rows = sizes.size();
    std::vector<uint64_t> flat(rows + 1);
    bool up = true;
    for (uint64_t p = 0; p < rows; ++p) {
        flat[p + 1] = flat[p] + sizes[p];
        up &= rs.pos[p] == p;
    }
    *ascending = up;
    return flat;
}

// The whole packed rows of the selection rs (sizes[p] entries for target
// row p, total in all) copied into the rows of B, which take their places
// flat in one chunk with their counts (sparse_table_take_flat_real), as
// copy_packed_rows writes them, without the row-by-row copy's pass over the
// target's records. False, with B as it was, when B's rows cannot be taken
// so.
bool copy_packed_rows_flat(const sparsePacked* pk, const Selection& rs, sparseMatrix* B,
                           std::vector<uint64_t>& sizes, uint64_t total) {
    const uint64_t rows = B->table->rows, picked = rs.keys.size();
    if (total == 0 || rows != picked) return false;
    bool ascending;
    const std::vector<uint64_t> flat = flat_offsets(rs, sizes, &ascending);
    double* values = nullptr;
    uint64_t* columns = nullptr;
    if (sparse_table_take_flat_real(B->table, flat.data(), rows, B->table->cols, &values, &columns))
        return false;
    const bool in_order = copy_packed_rows(
        pk, picked, [&](uint64_t k) { return rs.keys[k]; }, [&](uint64_t k) { return rs.pos[k]; },
        flat.data(), ascending, values, columns);
    B->table->count = total;
    if (B->state == SPARSE_STATE_NEW) sparse_open_real(B);
    if (in_order) B->flags |= spflag::ROWS_IN_ORDER;
    return true;
}

// Rows of a general real A taken whole (every column, in order) into a
// general target without entries: each selected row's nonzero entries are
// copied into its target row, made at its final size, as the stores of the
// selection's visit would append them; false (nothing done) when A, B or
// the selection is of another kind. asked: this operation asked for A's
// packed rows already (they are then only looked at, so that one operation
// counts as one request).
bool copy_whole_rows(const sparseMatrix* A, const Selection& rs, const Selection& cs,
                     sparseMatrix* B, bool asked) {
    const sparseRowTable* t = A->table;
    if (!cs.identity || sparse_is_structured(A) || A->diag || !B->table || B->diag ||
        B->table->count != 0 || B->table->rows != rs.keys.size() || B->table->cols != cs.given ||
        (B->flags & spflag::UNSORTED))
        return false;
    const uint64_t n = cs.given;
    for (uint64_t p = 0; p < B->table->rows; ++p)
        if (real_row(B->table, p)->length != n) return false;
    // Both passes run in runs of selected rows on the worker threads (each
    // target row is written by one thread), from about 2^16 entries on: the
    // first by the operand's mean row, the second by the entries counted.
    const uint64_t picked = rs.keys.size();
    const uint64_t expected =
        t->rows ? uint64_t(double(t->count) * double(picked) / double(t->rows)) : 0;
    std::vector<uint64_t> sizes(B->table->rows, 0);
    // The packed rows of a matrix without stored zeros, every column taken:
    // each selected row is copied whole.
    const sparsePacked* pk = asked ? sparse_packed_peek(A) : sparse_packed_real(A);
    if (pk && pk->zeros == 0 && n >= t->cols) {
        const uint64_t* off = pk->offsets;
        uint64_t total = 0;
        for (uint64_t k = 0; k < picked; ++k) {
            const uint64_t key = rs.keys[k];
            if (key >= t->rows) continue;
            sizes[rs.pos[k]] = off[key + 1] - off[key];
            total += off[key + 1] - off[key];
        }
        if (copy_packed_rows_flat(pk, rs, B, sizes, total)) return true;
        if (sparse_table_reserve_real(B->table, sizes.data())) return false;
        std::atomic<bool> in_order{true};
        sparse_for_row_runs(picked, total, [&](uint64_t first, uint64_t end) {
            bool ordered = true;
            for (uint64_t k = first; k < end; ++k) {
                const uint64_t key = rs.keys[k];
                if (key >= t->rows) continue;
                sparseRowReal* out = real_row(B->table, rs.pos[k]);
                const uint64_t o = off[key], m = off[key + 1] - o;
                if (m == 0) continue;
                // Rows of a few entries: a loop, not a call of memcpy.
                const double* v = pk->values + o;
                const uint32_t* c = pk->columns + o;
                double* ov = out->values;
                uint64_t* oc = out->columns;
                for (uint64_t e = 0; e < m; ++e) {
                    ov[e] = v[e];
                    oc[e] = c[e];
                }
                if (!pk->ascending)
                    for (uint64_t e = 1; e < m; ++e) ordered &= c[e - 1] < c[e];
                out->count = m;
            }
            if (!ordered) in_order = false;
        });
        B->table->count = total;
        if (total && B->state == SPARSE_STATE_NEW) sparse_open_real(B);
        if (in_order) B->flags |= spflag::ROWS_IN_ORDER;
        return true;
    }
    std::atomic<uint64_t> kept{0};
    sparse_for_row_runs(picked, expected, [&](uint64_t first, uint64_t end) {
        uint64_t run_kept = 0;
        for (uint64_t k = first; k < end; ++k) {
            if (rs.keys[k] >= t->rows) continue;
            const sparseRowReal* r = real_row(t, rs.keys[k]);
            uint64_t c = 0;
            for (uint64_t e = 0; e < r->count; ++e) c += r->values[e] != 0.0 && r->columns[e] < n;
            sizes[rs.pos[k]] = c;
            run_kept += c;
        }
        kept += run_kept;
    });
    if (sparse_table_reserve_real(B->table, sizes.data())) return false;
    const uint64_t total = kept;
    std::atomic<bool> in_order{true};
    sparse_for_row_runs(picked, total, [&](uint64_t first, uint64_t end) {
        bool ordered = true;
        for (uint64_t k = first; k < end; ++k) {
            if (rs.keys[k] >= t->rows) continue;
            const sparseRowReal* r = real_row(t, rs.keys[k]);
            sparseRowReal* out = real_row(B->table, rs.pos[k]);
            uint64_t m = 0;
            for (uint64_t e = 0; e < r->count; ++e) {
                const double v = r->values[e];
                const uint64_t j = r->columns[e];
                if (v == 0.0 || j >= n) continue;
                ordered = ordered && (m == 0 || out->columns[m - 1] < j);
                out->values[m] = v;
                out->columns[m++] = j;
            }
            out->count = m;
        }
        if (!ordered) in_order = false;
    });
    const bool ordered = in_order;
    B->table->count = total;
    if (total && B->state == SPARSE_STATE_NEW) sparse_open_real(B);
    if (ordered) B->flags |= spflag::ROWS_IN_ORDER;
    return true;
}

template <bool Complex>
int submat(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows, const uint64_t* cols,
           uint64_t ncols, sparseMatrix* B, bool asked = false) {
    if (!A || !B) return SPARSE_ERR_NULL;
    if (Complex && (!sparse_is_complex(A) || !sparse_is_complex(B))) return SPARSE_ERR_NOT_COMPLEX;
    if (!Complex && (sparse_is_complex(A) || sparse_is_complex(B))) return SPARSE_ERR_NOT_REAL;
    if (!readable_state(A)) return SPARSE_ERR_STATE;
    if (sparse_is_structured(B)) return Complex ? SPARSE_ERR_STRUCTURED : SPARSE_ERR_NOT_GENERAL;
    // Stores into a finished target would all be refused; say so instead of
    // reporting an empty success.
    if (B->state != SPARSE_STATE_NEW && B->state != SPARSE_STATE_OPEN) return SPARSE_ERR_STATE;
    try {
        uint64_t b = extract_offset(base);
        Selection rs, cs;
        if (int s = make_unique_selection(rows, nrows, A->rows, b, rs)) return s;
        bool direct, mirrored;
        passes_of(A, &direct, &mirrored);
        // Whole rows need no list of the columns: the copy reads only that
        // every one is taken.
        if (!Complex && !cols && direct && !mirrored && B->rows == rs.keys.size() &&
            B->cols == A->cols) {
            if (needs_lazy_sort(A)) sparse_sort_rows_real(A);
            Selection every;
            every.given = A->cols;
            every.identity = true;
            if (copy_whole_rows(A, rs, every, B, asked)) return SPARSE_OK;
        }
        if (int s = make_unique_selection(cols, ncols, A->cols, b, cs)) return s;
        if (B->rows != rs.keys.size() || B->cols != cs.keys.size()) return SPARSE_ERR_DIMENSIONS;
        if constexpr (Complex) {
            if (needs_lazy_sort(A)) sparse_sort_rows_complex(A);
            bool herm = sparse_is_hermitian(A);
            reserve_target<sparseRowComplex>(
                A, rs, cs, direct, mirrored, B,
                [](const sparseRowComplex* row, size_t e) {
                    return row->re[e] != 0.0 || row->im[e] != 0.0;
                },
                [&](uint64_t k) {
                    return A->diag[k] != 0.0 || (!herm && A->diag[k + A->diag_length] != 0.0);
                });
            visit_selection<sparseRowComplex>(
                A, rs, cs, direct, mirrored,
                [&](const sparseRowComplex* row, size_t e, uint64_t p, uint64_t q, bool mirror) {
                    double im = (mirror && herm) ? -row->im[e] : row->im[e];
                    sparse_store_entry_complex(B, p, q, row->re[e], im);
                },
                [&](uint64_t k, uint64_t p, uint64_t q) {
                    double im = herm ? 0.0 : A->diag[k + A->diag_length];
                    sparse_store_entry_complex(B, p, q, A->diag[k], im);
                });
        } else {
            if (needs_lazy_sort(A)) sparse_sort_rows_real(A);
            if (direct && !mirrored && copy_whole_rows(A, rs, cs, B, asked)) return SPARSE_OK;
            reserve_target<sparseRowReal>(
                A, rs, cs, direct, mirrored, B,
                [](const sparseRowReal* row, size_t e) { return row->values[e] != 0.0; },
                [&](uint64_t k) { return A->diag[k] != 0.0; });
            visit_selection<sparseRowReal>(
                A, rs, cs, direct, mirrored,
                [&](const sparseRowReal* row, size_t e, uint64_t p, uint64_t q, bool) {
                    sparse_store_entry_real(B, p, q, row->values[e]);
                },
                [&](uint64_t k, uint64_t p, uint64_t q) {
                    sparse_store_entry_real(B, p, q, A->diag[k]);
                });
        }
        return SPARSE_OK;
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
}

} // namespace

int sparse_submat_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                       const uint64_t* cols, uint64_t ncols, sparseMatrix* B) {
    return submat<false>(A, base, rows, nrows, cols, ncols, B);
}

int sparse_submat_new_real(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                           const uint64_t* cols, uint64_t ncols, uint64_t out_rows,
                           uint64_t out_cols, sparseMatrix** out) {
    *out = nullptr;
    bool asked = false;
    // Whole rows of a general real matrix's packed rows without stored
    // zeros: the result is made with its rows already flat and copied into.
    if (A && !cols && !sparse_is_complex(A) && readable_state(A) && A->table &&
        !sparse_is_structured(A) && !A->diag && out_cols == A->cols && A->cols >= A->table->cols &&
        out_rows == (rows ? nrows : A->rows) && out_rows) {
        try {
            if (needs_lazy_sort(A)) sparse_sort_rows_real(A);
            const sparsePacked* pk = sparse_packed_real(A);
            asked = true;
            if (pk && pk->zeros == 0 && pk->rows == A->rows) {
                const uint64_t* off = pk->offsets;
                const uint64_t b = extract_offset(base);
                // Each target row's first entry: straight from the indices
                // while they ascend strictly inside the matrix (the
                // selection is then its own order), from the sorted
                // selection otherwise.
                std::vector<uint64_t> flat(out_rows + 1);
                bool ascending = true;
                for (uint64_t k = 0; k < out_rows && ascending; ++k) {
                    const uint64_t key = rows ? rows[k] - b : k;
                    ascending = key < A->rows && (k == 0 || !rows || rows[k - 1] - b < key);
                    if (ascending) flat[k + 1] = flat[k] + off[key + 1] - off[key];
                }
                Selection rs;
                bool selected = ascending;
                if (!ascending && make_unique_selection(rows, nrows, A->rows, b, rs) == SPARSE_OK &&
                    rs.keys.size() == out_rows) {
                    std::vector<uint64_t> sizes(out_rows, 0);
                    for (uint64_t k = 0; k < out_rows; ++k)
                        sizes[rs.pos[k]] = off[rs.keys[k] + 1] - off[rs.keys[k]];
                    flat = flat_offsets(rs, sizes, &ascending);
                    selected = true;
                }
                const uint64_t total = selected ? flat[out_rows] : 0;
                if (total) {
                    double* values = nullptr;
                    uint64_t* columns = nullptr;
                    sparseMatrix* B =
                        sparse_begin_flat_real(out_rows, out_cols, flat.data(), &values, &columns);
                    if (!B) return SPARSE_ERR_MEMORY;
                    const bool in_order =
                        rs.keys.empty()
                            ? copy_packed_rows(
                                  pk, out_rows, [&](uint64_t k) { return rows ? rows[k] - b : k; },
                                  [](uint64_t k) { return k; }, flat.data(), true, values, columns)
                            : copy_packed_rows(
                                  pk, out_rows, [&](uint64_t k) { return rs.keys[k]; },
                                  [&](uint64_t k) { return rs.pos[k]; }, flat.data(), ascending,
                                  values, columns);
                    B->table->count = total;
                    sparse_open_real(B);
                    if (in_order) B->flags |= spflag::ROWS_IN_ORDER;
                    *out = B;
                    return SPARSE_OK;
                }
            }
        } catch (const std::bad_alloc&) {
            return SPARSE_ERR_MEMORY;
        }
    }
    sparseMatrix* B = sparse_begin_real(out_rows, out_cols);
    if (!B) return SPARSE_ERR_MEMORY;
    *out = B;
    return submat<false>(A, base, rows, nrows, cols, ncols, B, asked);
}

int sparse_submat_complex(sparseMatrix* A, int base, const uint64_t* rows, uint64_t nrows,
                          const uint64_t* cols, uint64_t ncols, sparseMatrix* B) {
    return submat<true>(A, base, rows, nrows, cols, ncols, B);
}

// ---- Nonzero lists ----

int sparse_get_nonzeros_real(const sparseMatrix* A, int base, double* values, uint64_t* rows,
                             uint64_t* cols) {
    if (!A) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (!A->table) return SPARSE_ERR_NULL;
    uint64_t b = extract_offset(base), n = 0;
    auto emit = [&](double v, uint64_t i, uint64_t j) {
        values[n] = v;
        rows[n] = i + b;
        cols[n] = j + b;
        ++n;
    };
    if (A->diag_nonzeros != 0 && A->diag)
        for (uint64_t k = 0; k < A->diag_length; ++k)
            if (A->diag[k] != 0.0) emit(A->diag[k], k, k);
    const sparseRowTable* t = A->table;
    bool direct, mirrored;
    passes_of(A, &direct, &mirrored);
    if (direct)
        for (uint64_t i = 0; i < t->rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) emit(r->values[e], i, r->columns[e]);
        }
    if (mirrored)
        for (uint64_t i = 0; i < t->rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) emit(r->values[e], r->columns[e], i);
        }
    return SPARSE_OK;
}

int sparse_get_nonzeros_complex(const sparseMatrix* A, int base, double* re, double* im,
                                uint64_t* rows, uint64_t* cols) {
    if (!A) return SPARSE_ERR_NULL;
    if (!re || !im || !rows || !cols) return SPARSE_ERR_NULL_ARRAY;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    if (!A->table) return SPARSE_ERR_NULL;
    uint64_t b = extract_offset(base), n = 0;
    bool herm = sparse_is_hermitian(A);
    auto emit = [&](double r, double m, uint64_t i, uint64_t j) {
        re[n] = r;
        im[n] = m;
        rows[n] = i + b;
        cols[n] = j + b;
        ++n;
    };
    if (A->diag_nonzeros != 0 && A->diag)
        for (uint64_t k = 0; k < A->diag_length; ++k) {
            double r = A->diag[k], m = herm ? 0.0 : A->diag[k + A->diag_length];
            if (r != 0.0 || m != 0.0) emit(r, m, k, k);
        }
    const sparseRowTable* t = A->table;
    bool direct, mirrored;
    passes_of(A, &direct, &mirrored);
    if (direct)
        for (uint64_t i = 0; i < t->rows; ++i) {
            const sparseRowComplex* r = complex_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) emit(r->re[e], r->im[e], i, r->columns[e]);
        }
    if (mirrored)
        for (uint64_t i = 0; i < t->rows; ++i) {
            const sparseRowComplex* r = complex_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e)
                emit(r->re[e], herm ? -r->im[e] : r->im[e], r->columns[e], i);
        }
    return SPARSE_OK;
}

// ---- Copies and transposition ----

int sparse_add_op_into_real(int op, const sparseMatrix* A, sparseMatrix* B, uint64_t r0,
                            uint64_t c0, double alpha) {
    if (!A || !B) return SPARSE_ERR_NULL;
    if (op != SPARSE_NO_TRANSPOSE && op != SPARSE_TRANSPOSE) return SPARSE_ERR_TRANSPOSE;
    // The row lists are read and written in their real form.
    if (sparse_is_complex(A) || sparse_is_complex(B)) return SPARSE_ERR_NOT_REAL;
    bool tr = op == SPARSE_TRANSPOSE;
    uint64_t h = tr ? A->cols : A->rows, w = tr ? A->rows : A->cols;
    if (h > B->rows || r0 > B->rows - h || w > B->cols || c0 > B->cols - w)
        return SPARSE_ERR_DIMENSIONS;
    if (A->diag && (sparse_is_symmetric(A) || sparse_is_lower(A) || sparse_is_upper(A))) {
        uint64_t n = std::min({A->rows, A->cols, A->diag_length});
        for (uint64_t k = 0; k < n; ++k)
            sparse_store_entry_real(B, r0 + k, c0 + k, alpha * A->diag[k]);
    }
    bool mirror = sparse_is_symmetric(A) && !sparse_is_symmetric(B);
    const sparseRowTable* t = A->table;
    // A general target's rows grow once each, in row order, to the entries
    // the loop below stores in them, instead of append by append.
    if (t && B->table && !sparse_is_structured(B) && t->count >= B->table->rows / 8) {
        std::vector<uint64_t> per_row;
        try {
            per_row.assign(B->table->rows, 0);
        } catch (const std::bad_alloc&) {
            per_row.clear();
        }
        if (!per_row.empty()) {
            auto count = [&](uint64_t row) {
                if (row < per_row.size()) ++per_row[row];
            };
            for (uint64_t i = 0; i < t->rows; ++i) {
                const sparseRowReal* r = real_row(t, i);
                for (uint64_t e = 0; e < r->count; ++e) {
                    if (alpha * r->values[e] == 0.0) continue;
                    const uint64_t j = r->columns[e];
                    count(r0 + (tr ? j : i));
                    if (mirror) count(r0 + (tr ? i : j));
                }
            }
            sparse_table_reserve_real(B->table, per_row.data());
        }
    }
    for (uint64_t i = 0; t && i < t->rows; ++i) {
        const sparseRowReal* r = real_row(t, i);
        for (uint64_t e = 0; e < r->count; ++e) {
            uint64_t j = r->columns[e];
            double v = alpha * r->values[e];
            if (tr)
                sparse_store_entry_real(B, r0 + j, c0 + i, v);
            else
                sparse_store_entry_real(B, r0 + i, c0 + j, v);
            if (mirror) {
                if (tr)
                    sparse_store_entry_real(B, r0 + i, c0 + j, v);
                else
                    sparse_store_entry_real(B, r0 + j, c0 + i, v);
            }
        }
    }
    return SPARSE_OK;
}

int sparse_copy_into_real(sparseMatrix* B, const sparseMatrix* A) {
    if (!A || !B) return SPARSE_ERR_NULL;
    if (B->state == SPARSE_STATE_NEW) {
        if (int s = sparse_open_checked_real(B)) return s;
    }
    if (B->state == SPARSE_STATE_OPEN && A->state == SPARSE_STATE_VALID)
        return sparse_add_op_into_real(SPARSE_NO_TRANSPOSE, A, B, 0, 0, 1.0);
    return SPARSE_ERR_STATE;
}

namespace {

// The next free places of a new row of a transpose, side by side in one
// cache line.
struct NewRowPlace {
    double* value;
    uint64_t* column;
};

// Stores old rows [first, end) of t into the new rows at their places.
void scatter_rows(const sparseRowTable* t, uint64_t first, uint64_t end, bool drop_zeros,
                  NewRowPlace* at) {
    for (uint64_t i = first; i < end; ++i) {
        sparse_rows_ahead(t, i, false);
        const sparseRowReal* r = real_row(t, i);
        for (uint64_t e = 0; e < r->count; ++e) {
            const uint64_t j = r->columns[e];
            if (j >= t->cols || (drop_zeros && r->values[e] == 0.0)) continue;
            NewRowPlace& c = at[j];
            *c.column++ = i;
            *c.value++ = r->values[e];
        }
    }
}

// scatter_rows over every old row in two steps, for tables whose new rows
// pass the caches: the entries of a slab of old rows (the whole table up to
// a few million entries) are first sorted, stably, by blocks of new rows
// into a buffer, a few hundred streams written in order, then stored block
// by block, each block's new rows lying in the cache while it is stored.
// Every new row takes its entries in the order of the old rows, as the
// one-step scatter gives them. False, with nothing stored, when the buffer
// cannot be had.
// Stores the sorted entries of blocks [first_block, blocks) of new rows
// (block b ends at start[b]) at their places. While one block's new rows
// are stored, the first lines of the next block's are asked for, for
// writing, so that the stores do not wait on memory at each new line (only
// within the blocks given: those after them may be another thread's).
template <class Entry>
void store_blocks(const Entry* buffer, const uint64_t* start, uint64_t blocks, int shift,
                  uint64_t cols, NewRowPlace* at, uint64_t first_block = 0) {
    uint64_t k = first_block ? start[first_block - 1] : 0;
    for (uint64_t b = first_block; b < blocks; ++b) {
        const uint64_t stop = start[b];
        const uint64_t next = std::min(cols, (b + 1) << shift);
        const uint64_t next_end = b + 1 < blocks ? std::min(cols, (b + 2) << shift) : next;
        const uint64_t span = stop - k;
        const uint64_t ask_every = std::max<uint64_t>(1, span / (next_end - next + 1));
        uint64_t ahead = next;
        for (uint64_t n = 0; k < stop; ++k, ++n) {
            const Entry& x = buffer[k];
            NewRowPlace& c = at[x.column];
            *c.column++ = x.row;
            *c.value++ = x.value;
            if (n % ask_every == 0 && ahead < next_end) {
                __builtin_prefetch(at[ahead].value, 1);
                __builtin_prefetch(at[ahead].column, 1);
                ++ahead;
            }
        }
    }
}

bool scatter_in_blocks(const sparseRowTable* t, bool drop_zeros, NewRowPlace* at) {
    struct Entry {
        uint64_t row, column;
        double value;
    };
    constexpr uint64_t MAX_BLOCKS = 256;
    constexpr uint64_t SLAB_ENTRIES = uint64_t(1) << 21;
    int shift = 8; // new rows per block: 2^shift
    while ((t->cols >> shift) >= MAX_BLOCKS) ++shift;
    if (t->cols <= (uint64_t(1) << shift)) return false; // one block: nothing to gain
    const uint64_t blocks = ((t->cols - 1) >> shift) + 1;
    uint64_t entries = 0;
    for (uint64_t i = 0; i < t->rows; ++i) entries += real_row(t, i)->count;
    const uint64_t slab = std::min(entries, SLAB_ENTRIES);
    const std::unique_ptr<Entry, void (*)(void*)> held_buffer(
        static_cast<Entry*>(sparse_block_take(slab * sizeof(Entry))), sparse_block_give);
    Entry* buffer = held_buffer.get();
    if (!buffer) return false;
    uint64_t start[MAX_BLOCKS + 1];
    for (uint64_t first = 0; first < t->rows;) {
        // A slab of whole old rows of at most slab entries (a longer row
        // goes alone, straight).
        uint64_t end = first, held = 0;
        while (end < t->rows && held + real_row(t, end)->count <= slab)
            held += real_row(t, end++)->count;
        if (end == first) {
            scatter_rows(t, first, first + 1, drop_zeros, at);
            ++first;
            continue;
        }
        std::fill(start, start + blocks + 1, uint64_t(0));
        for (uint64_t i = first; i < end; ++i) {
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) {
                const uint64_t j = r->columns[e];
                if (j >= t->cols || (drop_zeros && r->values[e] == 0.0)) continue;
                ++start[(j >> shift) + 1];
            }
        }
        for (uint64_t b = 1; b <= blocks; ++b) start[b] += start[b - 1];
        for (uint64_t i = first; i < end; ++i) {
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) {
                const uint64_t j = r->columns[e];
                if (j >= t->cols || (drop_zeros && r->values[e] == 0.0)) continue;
                buffer[start[j >> shift]++] = {i, j, r->values[e]};
            }
        }
        // start[b] is now the end of block b, which is where block b + 1 begins.
        store_blocks(buffer, start, blocks, shift, t->cols, at);
        first = end;
    }
    return true;
}

// The transposed row table of t; with drop_zeros the stored zeros stay
// behind, as they would if the entries were stored one by one.
// *in_order, when given, tells whether every new row is as a sort and merge
// would leave it.
sparseRowTable* transpose_table(const sparseRowTable* t, bool drop_zeros,
                                bool* in_order = nullptr) {
    if (in_order) *in_order = false;
    // Each new row is made at its final count first, so the fill never grows a row.
    std::vector<uint64_t> sizes;
    try {
        sizes.assign(t->cols, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Old rows in strict column order, with no zero kept, give new rows in
    // that order too: each new row takes the old rows' indices ascending.
    bool ordered = true;
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparse_rows_ahead(t, i, false);
        const sparseRowReal* r = real_row(t, i);
        for (uint64_t e = 0; e < r->count; ++e) {
            const uint64_t j = r->columns[e];
            const bool zero = r->values[e] == 0.0;
            ordered = ordered && (e == 0 || r->columns[e - 1] < j) && (drop_zeros || !zero);
            if (j < t->cols && !(drop_zeros && zero)) ++sizes[j];
        }
    }
    sparseRowTable* T = sparse_row_table_create_sized_real(t->cols, t->rows, sizes.data());
    if (!T) return nullptr;
    // A counting sort straight into the new rows, whose arrays the table cut
    // from its chunks one after the other: each entry goes to the next free
    // place of its new row, in the order of the old rows, as appends in that
    // order would put it.
    std::vector<NewRowPlace> at;
    try {
        at.resize(t->cols);
    } catch (const std::bad_alloc&) {
        for (uint64_t i = 0; i < t->rows; ++i) {
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e)
                if (!(drop_zeros && r->values[e] == 0.0))
                    sparse_table_append_real(T, r->columns[e], i, r->values[e]);
        }
        return T;
    }
    uint64_t total = 0;
    for (uint64_t j = 0; j < t->cols; ++j) {
        sparseRowReal* row = real_row(T, j);
        at[j] = {row->values, row->columns};
        row->count = sizes[j];
        total += sizes[j];
    }
    if (total < PARALLEL_MIN_ENTRIES || !scatter_in_blocks(t, drop_zeros, at.data()))
        scatter_rows(t, 0, t->rows, drop_zeros, at.data());
    T->count = total;
    if (in_order) *in_order = ordered;
    return T;
}

// transpose_table of a finished matrix's packed rows (pk, of a table of
// rows x cols): the same new rows, capacities, entries and order, read from
// the three flat arrays. The counting pass reads the columns alone; the
// blocked scatter sorts entries of 16 bytes (32-bit old row and column)
// and takes each block's counts from the new rows' sizes when one slab
// holds the whole table.
sparseRowTable* transpose_packed(const sparsePacked* pk, uint64_t rows, uint64_t cols,
                                 bool drop_zeros, bool* in_order) {
    *in_order = false;
    const uint64_t* off = pk->offsets;
    const uint32_t* col = pk->columns;
    const double* val = pk->values;
    const bool skip_zeros = drop_zeros && pk->zeros != 0;
    std::vector<uint64_t> sizes;
    std::vector<NewRowPlace> at;
    try {
        sizes.assign(cols, 0);
        at.resize(cols);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto count_into = [&](uint64_t* into, uint64_t first_entry, uint64_t end_entry) {
        if (skip_zeros)
            for (uint64_t e = first_entry; e < end_entry; ++e) into[col[e]] += val[e] != 0.0;
        else
            for (uint64_t e = first_entry; e < end_entry; ++e) ++into[col[e]];
    };
    const int threads = mkl::mkl_get_max_threads();
    // On several threads each part of the entries counts into sizes of its
    // own (a new row's count is a sum of integers: any order gives it).
    std::vector<uint64_t> part_sizes;
    const uint64_t parts = threads > 1 && pk->count >= PARALLEL_MIN_ENTRIES ? uint64_t(threads) : 1;
    if (parts > 1) {
        try {
            part_sizes.assign((parts - 1) * cols, 0);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        tbb::task_arena arena{int(parts)};
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<uint64_t>(0, parts, 1),
                              [&](const tbb::blocked_range<uint64_t>& r) {
                                  for (uint64_t q = r.begin(); q < r.end(); ++q)
                                      count_into(
                                          q ? part_sizes.data() + (q - 1) * cols : sizes.data(),
                                          pk->count * q / parts, pk->count * (q + 1) / parts);
                              });
            tbb::parallel_for(tbb::blocked_range<uint64_t>(0, cols, 4096),
                              [&](const tbb::blocked_range<uint64_t>& r) {
                                  for (uint64_t q = 1; q < parts; ++q) {
                                      const uint64_t* from = part_sizes.data() + (q - 1) * cols;
                                      for (uint64_t j = r.begin(); j < r.end(); ++j)
                                          sizes[j] += from[j];
                                  }
                              });
        });
    } else {
        count_into(sizes.data(), 0, pk->count);
    }
    // The new rows are made flat with the table, their counts set, each
    // record written once; every new row's places follow from its first
    // entry without reading the records again.
    std::vector<uint64_t> offsets;
    try {
        offsets.resize(cols + 1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    offsets[0] = 0;
    for (uint64_t j = 0; j < cols; ++j) offsets[j + 1] = offsets[j] + sizes[j];
    const uint64_t total = offsets[cols];
    double* new_values = nullptr;
    uint64_t* new_columns = nullptr;
    sparseRowTable* T = total ? sparse_row_table_create_flat_real(cols, rows, offsets.data(),
                                                                  &new_values, &new_columns)
                              : nullptr;
    if (T) {
        for (uint64_t j = 0; j < cols; ++j)
            at[j] = {new_values + offsets[j], new_columns + offsets[j]};
    } else {
        T = sparse_row_table_create_sized_real(cols, rows, sizes.data());
        if (!T) return nullptr;
        for (uint64_t j = 0; j < cols; ++j) {
            sparseRowReal* row = real_row(T, j);
            at[j] = {row->values, row->columns};
            row->count = sizes[j];
        }
    }
    T->count = total;
    *in_order = pk->ascending && (drop_zeros || pk->zeros == 0);
    auto store = [&](NewRowPlace& c, uint64_t i, double v) {
        *c.column++ = i;
        *c.value++ = v;
    };
    constexpr uint64_t MAX_BLOCKS = 256;
    constexpr uint64_t SLAB_ENTRIES = uint64_t(1) << 21;
    int shift = 8;
    while ((cols >> shift) >= MAX_BLOCKS) ++shift;
    struct Entry {
        uint32_t row, column;
        double value;
    };
    Entry* buffer = nullptr;
    const uint64_t slab = std::min(pk->count, SLAB_ENTRIES);
    if (total >= PARALLEL_MIN_ENTRIES && cols > (uint64_t(1) << shift) &&
        rows <= uint64_t(UINT32_MAX) + 1)
        buffer = static_cast<Entry*>(sparse_block_take(slab * sizeof(Entry)));
    if (!buffer) {
        for (uint64_t i = 0; i < rows; ++i)
            for (uint64_t e = off[i]; e < off[i + 1]; ++e)
                if (!(skip_zeros && val[e] == 0.0)) store(at[col[e]], i, val[e]);
        return T;
    }
    const uint64_t blocks = ((cols - 1) >> shift) + 1;
    uint64_t start[MAX_BLOCKS + 1];
    uint64_t first = 0, end = 0;
    // The slab [first, end) on the worker threads: the old rows split into
    // one part per thread by entries; each part counts its entries per
    // block, and writes them after those of the parts before it in each
    // block's run of the buffer, so that every block holds its entries in
    // old-row order, as the serial sort leaves them; then the blocks are
    // stored in runs of whole blocks, each new row by one thread.
    auto scatter_slab_threaded = [&](int parts) {
        std::vector<uint64_t> bounds(parts + 1), counts(uint64_t(parts) * (blocks + 1), 0);
        const uint64_t from = off[first], span = off[end] - off[first];
        bounds[0] = first;
        bounds[parts] = end;
        for (int q = 1; q < parts; ++q) {
            const uint64_t target = from + span * uint64_t(q) / uint64_t(parts);
            bounds[q] =
                std::max(bounds[q - 1],
                         uint64_t(std::upper_bound(off + first, off + end, target) - off) - 1);
        }
        tbb::task_arena arena(parts);
        auto each_part = [&](auto body) {
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<int>(0, parts, 1),
                                  [&](const tbb::blocked_range<int>& r) {
                                      for (int q = r.begin(); q < r.end(); ++q) body(q);
                                  });
            });
        };
        each_part([&](int q) {
            uint64_t* c = counts.data() + uint64_t(q) * (blocks + 1);
            for (uint64_t e = off[bounds[q]]; e < off[bounds[q + 1]]; ++e)
                if (!(skip_zeros && val[e] == 0.0)) ++c[col[e] >> shift];
        });
        // counts[q][b] becomes part q's first place in block b; start[b]
        // the end of block b.
        uint64_t at_place = 0;
        for (uint64_t b = 0; b < blocks; ++b) {
            for (int q = 0; q < parts; ++q) {
                uint64_t& c = counts[uint64_t(q) * (blocks + 1) + b];
                const uint64_t n = c;
                c = at_place;
                at_place += n;
            }
            start[b] = at_place;
        }
        each_part([&](int q) {
            uint64_t* place = counts.data() + uint64_t(q) * (blocks + 1);
            for (uint64_t i = bounds[q]; i < bounds[q + 1]; ++i)
                for (uint64_t e = off[i]; e < off[i + 1]; ++e) {
                    const uint32_t j = col[e];
                    if (skip_zeros && val[e] == 0.0) continue;
                    buffer[place[j >> shift]++] = {uint32_t(i), j, val[e]};
                }
        });
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<uint64_t>(0, blocks, 8),
                              [&](const tbb::blocked_range<uint64_t>& r) {
                                  store_blocks(buffer, start, r.end(), shift, cols, at.data(),
                                               r.begin());
                              });
        });
    };
    while (first < rows) {
        // Whole old rows of at most slab entries; a longer row goes alone,
        // straight.
        end = first;
        while (end < rows && off[end + 1] - off[first] <= slab) ++end;
        if (end == first) {
            for (uint64_t e = off[first]; e < off[first + 1]; ++e)
                if (!(skip_zeros && val[e] == 0.0)) store(at[col[e]], first, val[e]);
            ++first;
            continue;
        }
        if (threads > 1) {
            scatter_slab_threaded(threads);
            first = end;
            continue;
        }
        std::fill(start, start + blocks + 1, uint64_t(0));
        if (first == 0 && end == rows) {
            for (uint64_t j = 0; j < cols; ++j) start[(j >> shift) + 1] += sizes[j];
        } else {
            for (uint64_t e = off[first]; e < off[end]; ++e)
                if (!(skip_zeros && val[e] == 0.0)) ++start[(col[e] >> shift) + 1];
        }
        for (uint64_t b = 1; b <= blocks; ++b) start[b] += start[b - 1];
        for (uint64_t i = first; i < end; ++i)
            for (uint64_t e = off[i]; e < off[i + 1]; ++e) {
                const uint32_t j = col[e];
                if (skip_zeros && val[e] == 0.0) continue;
                buffer[start[j >> shift]++] = {uint32_t(i), j, val[e]};
            }
        store_blocks(buffer, start, blocks, shift, cols, at.data());
        first = end;
    }
    sparse_block_give(buffer);
    return T;
}

} // namespace

sparseRowTable* sparse_table_transpose_real(const sparseRowTable* t) {
    return transpose_table(t, false);
}

int sparse_transpose_copy_real(const sparseMatrix* A, sparseMatrix** out) {
    if (!A || !out) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (A->state != SPARSE_STATE_VALID || !A->table || sparse_is_structured(A) || A->diag)
        return SPARSE_ERR_NOT_GENERAL;
    // The record is made with a table of no rows, which the transposed table
    // replaces, rather than with a row list per row that would be freed unused.
    sparseMatrix* T = sparse_begin_real(0, A->rows);
    if (!T) return SPARSE_ERR_MEMORY;
    bool in_order = false;
    const sparsePacked* pk = sparse_packed_real(A);
    sparseRowTable* table =
        pk ? transpose_packed(pk, A->table->rows, A->table->cols, true, &in_order)
           : transpose_table(A->table, true, &in_order);
    if (!table) {
        sparse_destroy(T);
        return SPARSE_ERR_MEMORY;
    }
    if (in_order && !(T->flags & spflag::UNSORTED)) T->flags |= spflag::ROWS_IN_ORDER;
    sparse_row_table_free_real(T->table);
    T->table = table;
    T->rows = A->cols;
    T->diag_length = std::min(T->rows, T->cols);
    T->state = SPARSE_STATE_OPEN;
    *out = T;
    return SPARSE_OK;
}

int sparse_transpose_real(int op, sparseMatrix* A) {
    if (!A) return SPARSE_ERR_NULL;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    if (A->state == SPARSE_STATE_VALID) return SPARSE_ERR_STATE;
    if (op == SPARSE_NO_TRANSPOSE || sparse_is_symmetric(A)) return SPARSE_OK;
    uint32_t s = sparse_structure(A);
    if (s == SPARSE_UPPER || s == SPARSE_LOWER) {
        uint32_t to = s == SPARSE_UPPER ? SPARSE_LOWER : SPARSE_UPPER;
        A->flags = (A->flags & ~spflag::STRUCTURE_MASK) | (to << spflag::STRUCTURE_SHIFT);
        return SPARSE_OK;
    }
    sparseRowTable* T = sparse_table_transpose_real(A->table);
    if (!T) return SPARSE_ERR_MEMORY;
    sparse_row_table_free_real(A->table);
    A->table = T;
    std::swap(A->rows, A->cols);
    return SPARSE_OK;
}

int sparse_real_to_complex(const sparseMatrix* A, sparseMatrix** out) {
    if (!out) return sparse_status_to_error(SPARSE_ERR_NULL_ARRAY);
    uint64_t n = sparse_get_property(A, SPARSE_PROP_NONZEROS);
    auto* block = static_cast<uint64_t*>(malloc((4 * n + 1) * sizeof(uint64_t)));
    if (!block) return 30;
    auto* values = reinterpret_cast<double*>(block);
    double* imag = values + n;
    uint64_t* rows = block + 2 * n;
    uint64_t* cols = block + 3 * n;
    std::fill(imag, imag + n, 0.0);
    if (int s = sparse_get_nonzeros_real(A, SPARSE_ZERO_BASED, values, rows, cols)) {
        free(block);
        return sparse_status_to_error(s);
    }
    sparseMatrix* C = sparse_begin_complex(A->rows, A->cols);
    if (!C) {
        free(block);
        return 30;
    }
    int s = sparse_insert_entries_index_complex(C, n, values, imag, rows, cols, SPARSE_ZERO_BASED);
    if (s == SPARSE_OK) s = sparse_end_complex(C);
    free(block);
    if (s != SPARSE_OK) {
        sparse_destroy(C);
        return sparse_status_to_error(s);
    }
    *out = C;
    return 0;
}

double dense_dot(uint64_t n, const double* x, const double* y) {
    double sum = 0.0;
    uint64_t i = 0;
    for (; i + 1 < n; i += 2) sum += x[i] * y[i] + x[i + 1] * y[i + 1];
    if (i < n) sum += x[i] * y[i];
    return sum;
}
