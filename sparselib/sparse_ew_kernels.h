// The kernels of the sparse-with-sparse element-wise families, written once
// over the field: a Field gives the row list type, the value type, how a
// value is read, summed and tested for zero, and how the callback is called.
// Private to the element-wise sources of the library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "sparse_ew.h"
#include "sparse_ops.h"
#include "sparse_packed.h"
#include "sparse_parallel.h"
#include "sparse_products.h"

namespace sparse_ew {

struct RealField {
    using Row = sparseRowReal;
    using Value = double;
    using Fn = EwRealFn;
    static const Row* row(const sparseRowTable* t, uint64_t i) { return real_row(t, i); }
    static Value at(const Row* r, uint64_t k) { return r->values[k]; }
    static Value zero() { return 0.0; }
    static Value add(Value a, Value b) { return a + b; }
    static bool is_zero(Value v) { return v == 0.0; }
    static double real_part(Value v) { return v; }
    static double imag_part(Value) { return 0.0; }
    static Value diag0(const sparseMatrix* A) { return A->diag[0]; }
    static bool call(Fn f, Value a, Value b, Value* r) {
        *r = f(a, b);
        return true;
    }
    static void sort(sparseMatrix* A) { sparse_sort_rows_real(A); }
    static Value dense(const double* re, const double*, uint64_t k) { return re[k]; }
};

struct Complex {
    double re, im;
};

struct ComplexField {
    using Row = sparseRowComplex;
    using Value = Complex;
    using Fn = EwComplexFn;
    static const Row* row(const sparseRowTable* t, uint64_t i) { return complex_row(t, i); }
    static Value at(const Row* r, uint64_t k) { return {r->re[k], r->im[k]}; }
    static Value zero() { return {0.0, 0.0}; }
    static Value add(Value a, Value b) { return {a.re + b.re, a.im + b.im}; }
    static bool is_zero(Value v) { return v.re == 0.0 && v.im == 0.0; }
    static double real_part(Value v) { return v.re; }
    static double imag_part(Value v) { return v.im; }
    static Value diag0(const sparseMatrix* A) {
        return {A->diag[0], sparse_is_hermitian(A) ? 0.0 : A->diag[A->diag_length]};
    }
    // The imaginary output starts at 0 so that a callback giving a real
    // result (a comparison) leaves a defined pair.
    static bool call(Fn f, Value a, Value b, Value* r) {
        r->im = 0.0;
        return f(&r->re, &r->im, a.re, a.im, b.re, b.im) == 0;
    }
    static void sort(sparseMatrix* A) { sparse_sort_rows_complex(A); }
    static Value dense(const double* re, const double* im, uint64_t k) { return {re[k], im[k]}; }
};

// Where a kernel's results go, by output mode; counts the visited positions
// so that a whole-matrix test can account for the rest.
template <class F> struct Sink {
    using Value = typename F::Value;
    int mode;
    void* out;
    double* out2;
    uint64_t n;
    uint64_t visits = 0;
    bool stopped = false;
    int status = SPARSE_OK;

    // False when the walk must end (a zero in the all-test, a failed insert).
    bool put(uint64_t i, uint64_t j, Value r) {
        ++visits;
        switch (mode) {
        case EW_ALL_TEST:
            if (F::real_part(r) == 0.0) {
                *static_cast<double*>(out) = 0.0;
                stopped = true;
                return false;
            }
            return true;
        case EW_SPARSE:
            if constexpr (std::is_same_v<F, ComplexField>)
                status =
                    sparse_store_entry_complex(static_cast<sparseMatrix*>(out), i, j, r.re, r.im);
            else
                status = sparse_store_entry_real(static_cast<sparseMatrix*>(out), i, j, r);
            return stored();
        case EW_SPARSE_REAL:
            status =
                sparse_store_entry_real(static_cast<sparseMatrix*>(out), i, j, F::real_part(r));
            return stored();
        case EW_DENSE:
            static_cast<double*>(out)[i * n + j] = F::real_part(r);
            if (out2) out2[i * n + j] = F::imag_part(r);
            return true;
        default:
            static_cast<double*>(out)[i * n + j] = F::real_part(r);
            return true;
        }
    }
    // The result exists, so a store that reports a missing row list ran out
    // of memory growing it.
    bool stored() {
        if (status == SPARSE_ERR_NULL) status = SPARSE_ERR_MEMORY;
        return status == SPARSE_OK;
    }
    bool sparse_target_general() const {
        return (mode != EW_SPARSE && mode != EW_SPARSE_REAL) ||
               !sparse_is_structured(static_cast<sparseMatrix*>(out));
    }
};

template <class F> struct Walk {
    using Value = typename F::Value;
    typename F::Fn f;
    bool swap;
    Sink<F>& sink;
    uint64_t m, n;

    // p belongs to the kernel's first operand; the callback gets the
    // operation's left operand first.
    bool eval(Value p, Value q, Value* r) {
        if (F::call(f, swap ? q : p, swap ? p : q, r)) return true;
        sink.status = SPARSE_ERR_OPERATION;
        return false;
    }
    bool put(uint64_t i, uint64_t j, Value p, Value q) {
        Value r;
        return eval(p, q, &r) && sink.put(i, j, r);
    }
    // One result for every position of row i (column j).
    bool fill_row(uint64_t i, Value p, Value q) {
        Value r;
        if (!eval(p, q, &r)) return false;
        for (uint64_t j = 0; j < n; ++j)
            if (!sink.put(i, j, r)) return false;
        return true;
    }
    bool fill_column(uint64_t j, Value p, Value q) {
        Value r;
        if (!eval(p, q, &r)) return false;
        for (uint64_t i = 0; i < m; ++i)
            if (!sink.put(i, j, r)) return false;
        return true;
    }
    bool running() const { return !sink.stopped && sink.status == SPARSE_OK; }
};

inline bool is_empty(const sparseMatrix* A) {
    return A->table->count == 0;
}

template <class F> typename F::Value scalar_value(const sparseMatrix* A) {
    if (A->diag_nonzeros != 0 && A->diag) return F::diag0(A);
    typename F::Value s = F::zero();
    if (A->table->rows == 0) return s;
    const typename F::Row* r = F::row(A->table, 0);
    for (uint64_t e = 0; e < r->count; ++e) s = F::add(s, F::at(r, e));
    return s;
}

// The value of a column operand at row i: the sum of its row list, every
// entry of which must lie in column 0.
template <class F> int column_value(const sparseMatrix* A, uint64_t i, typename F::Value* v) {
    const typename F::Row* r = F::row(A->table, i);
    typename F::Value s = F::zero();
    for (uint64_t e = 0; e < r->count; ++e) {
        if (r->columns[e] != 0) return SPARSE_ERR_DIMENSIONS;
        s = F::add(s, F::at(r, e));
    }
    *v = s;
    return SPARSE_OK;
}

// A row list read by ascending column with a forward cursor.
template <class F> struct Cursor {
    const typename F::Row* r;
    uint64_t k = 0;
    typename F::Value at(uint64_t j) {
        while (k < r->count && r->columns[k] < j) ++k;
        return k < r->count && r->columns[k] == j ? F::at(r, k) : F::zero();
    }
};

// One operand's stored entries of row i, the other operand reading zero.
template <class F>
bool entries_of_row(Walk<F>& w, const typename F::Row* r, uint64_t i, bool own_first) {
    for (uint64_t e = 0; e < r->count; ++e) {
        typename F::Value v = F::at(r, e);
        if (!(own_first ? w.put(i, r->columns[e], v, F::zero())
                        : w.put(i, r->columns[e], F::zero(), v)))
            return false;
    }
    return true;
}

template <class F> bool entries_of(Walk<F>& w, const sparseMatrix* A, bool own_first) {
    for (uint64_t i = 0; i < A->table->rows; ++i)
        if (!entries_of_row(w, F::row(A->table, i), i, own_first)) return false;
    return true;
}

// The merge of row list p (first operand) and row list q by ascending column.
template <class F>
bool merge_rows(Walk<F>& w, const typename F::Row* p, const typename F::Row* q, uint64_t i) {
    uint64_t a = 0, b = 0;
    while (a < p->count || b < q->count) {
        uint64_t ca = a < p->count ? p->columns[a] : UINT64_MAX;
        uint64_t cb = b < q->count ? q->columns[b] : UINT64_MAX;
        bool ok;
        if (ca < cb)
            ok = w.put(i, ca, F::at(p, a++), F::zero());
        else if (cb < ca)
            ok = w.put(i, cb, F::zero(), F::at(q, b++));
        else
            ok = w.put(i, ca, F::at(p, a++), F::at(q, b++));
        if (!ok) return false;
    }
    return true;
}

// ---- Results written straight into the row lists ----
//
// A real sparse result that is a general matrix, new or open, with a row
// list per result row takes its results row by row without a checked store
// per entry: the same results in the same order, a zero result not stored,
// a column beyond the row an index error, as the stores would have them.

template <class F> sparseMatrix* direct_target(const Walk<F>& w) {
    if constexpr (!std::is_same_v<F, RealField>) {
        return nullptr;
    } else {
        if (w.sink.mode != EW_SPARSE) return nullptr;
        auto* T = static_cast<sparseMatrix*>(w.sink.out);
        if (!T || !T->table || T->table->rows != w.m || sparse_is_complex(T) ||
            sparse_is_structured(T) ||
            (T->state != SPARSE_STATE_NEW && T->state != SPARSE_STATE_OPEN))
            return nullptr;
        return T;
    }
}

// Room in out for need more entries; false (the sink's status set) when the
// row cannot grow.
inline bool direct_room(sparseRowReal* out, uint64_t need, Sink<RealField>& sink) {
    if (out->count + need <= out->capacity ||
        sparse_row_resize_real(out, out->length, out->count + need) == SPARSE_OK)
        return true;
    sink.status = SPARSE_ERR_MEMORY;
    return false;
}

// The k results written past out's count become its entries, and the
// table's; a new target opens with its first entry, as a store opens it.
inline void direct_close(sparseMatrix* T, sparseRowReal* out, uint64_t k) {
    out->count += k;
    T->table->count += k;
    if (k && T->state == SPARSE_STATE_NEW) sparse_open_real(T);
}

// Whether every row a direct pass writes into a target without entries is
// as the end of construction's sort and merge would leave it (rows merged
// from rows in column order are, unless an operand's rows were not): the
// row just written is read while it is in the cache, and a target found in
// order is marked so that its end does not read every row again.
struct Order {
    sparseMatrix* T;
    bool known;
    explicit Order(sparseMatrix* target)
        : T(target), known(target->table->count == 0 && !(target->flags & spflag::UNSORTED)) {}
    // Every entry a direct pass keeps is nonzero: the columns alone tell.
    void row(const sparseRowReal* r) {
        if (!known) return;
        const uint64_t* c = r->columns;
        bool ascending = true;
        for (uint64_t k = 1; k < r->count; ++k) ascending &= c[k - 1] < c[k];
        known = ascending;
    }
    void close(int status) {
        if (known && status == SPARSE_OK) T->flags |= spflag::ROWS_IN_ORDER;
    }
};

// n packed 32-bit columns written out as a row list's 64-bit ones, four at a
// time.
inline void widen_columns(const uint32_t* from, uint64_t* to, uint64_t n) {
    const __m128i zero = _mm_setzero_si128();
    uint64_t e = 0;
    for (; e + 4 <= n; e += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + e));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + e), _mm_unpacklo_epi32(x, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + e + 2), _mm_unpackhi_epi32(x, zero));
    }
    for (; e < n; ++e) to[e] = from[e];
}

// Whether a row's last (largest) column lies inside the result's rows; a row
// that does not takes the checked stores, which tell an index error from a
// zero result there.
inline bool columns_inside(const sparseRowReal* r, uint64_t length) {
    return r->count == 0 || r->columns[r->count - 1] < length;
}

// a + b and a * b computed with a as the instruction's first operand, whose
// NaN the result keeps when both are NaN (two missing values of different
// codes), as the compiled operation functions compute them: an inlined sum
// or product could otherwise have its operands exchanged by the compiler.
inline double ordered_add(double a, double b) {
    asm("addsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}
inline double ordered_mul(double a, double b) {
    asm("mulsd %1, %0" : "+x"(a) : "x"(b));
    return a;
}

// x > y as 1.0 or 0.0 (false for a NaN), from the comparison's mask rather
// than a branch, which random operands would mispredict half the time.
inline double greater(double x, double y) {
    const __m128d mask = _mm_cmpgt_sd(_mm_set_sd(x), _mm_set_sd(y));
    return _mm_cvtsd_f64(_mm_and_pd(mask, _mm_set_sd(1.0)));
}

// The entries of a matrix times the scalar d (d times them when d_first):
// out_v[e] the product of v[e] and d, each the one mulsd gives with the same
// first operand (whose NaN the result keeps), and out_c[e] the column c[e]
// widened, four entries at a time in one pass; the number of products that
// are zero.
template <bool d_first, class Col>
uint64_t scale_entries_mul(const double* v, const uint32_t* c, double d, double* out_v, Col* out_c,
                           uint64_t n) {
    const __m128d dd = _mm_set1_pd(d), zero = _mm_setzero_pd();
    const __m128i zc = _mm_setzero_si128();
    __m128i zeros = _mm_setzero_si128();
    const auto product = [&](const double* at) {
        __m128d r;
        if constexpr (d_first) {
            r = dd;
            asm("mulpd %1, %0" : "+x"(r) : "x"(_mm_loadu_pd(at)));
        } else {
            r = _mm_loadu_pd(at);
            asm("mulpd %1, %0" : "+x"(r) : "x"(dd));
        }
        return r;
    };
    uint64_t e = 0;
    for (; e + 4 <= n; e += 4) {
        const __m128d r0 = product(v + e), r1 = product(v + e + 2);
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + e));
        _mm_storeu_pd(out_v + e, r0);
        _mm_storeu_pd(out_v + e + 2, r1);
        if constexpr (std::is_same_v<Col, uint32_t>) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out_c + e), x);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out_c + e), _mm_unpacklo_epi32(x, zc));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out_c + e + 2), _mm_unpackhi_epi32(x, zc));
        }
        zeros = _mm_sub_epi64(zeros, _mm_castpd_si128(_mm_cmpeq_pd(r0, zero)));
        zeros = _mm_sub_epi64(zeros, _mm_castpd_si128(_mm_cmpeq_pd(r1, zero)));
    }
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), zeros);
    uint64_t count = lanes[0] + lanes[1];
    for (; e < n; ++e) {
        const double r = d_first ? ordered_mul(d, v[e]) : ordered_mul(v[e], d);
        out_v[e] = r;
        out_c[e] = c[e];
        count += r == 0.0;
    }
    return count;
}

// Calls body with the operation as an inline function of (first operand's
// element, second's) in the operation's order, for the operations whose
// function is known (the sum, difference, product and the comparison of
// sparse_ops.cpp, the same arithmetic); any other through its pointer.
template <class Body> int with_operation(EwRealFn f, bool swap, Body body) {
    if (f == sp_op_add) {
        if (swap) return body([](double x, double y) { return ordered_add(y, x); });
        return body([](double x, double y) { return ordered_add(x, y); });
    }
    if (f == sp_op_sub) {
        if (swap) return body([](double x, double y) { return y - x; });
        return body([](double x, double y) { return x - y; });
    }
    if (f == sp_op_mul) {
        if (swap) return body([](double x, double y) { return ordered_mul(y, x); });
        return body([](double x, double y) { return ordered_mul(x, y); });
    }
    if (f == sp_op_gt) {
        if (swap) return body([](double x, double y) { return greater(y, x); });
        return body([](double x, double y) { return greater(x, y); });
    }
    if (swap) return body([f](double x, double y) { return f(y, x); });
    return body([f](double x, double y) { return f(x, y); });
}

// One row of an operand as the direct writers read it: from its row list
// (64-bit columns) or from the matrix's packed rows (32-bit columns).
template <class Col> struct RowSpan {
    const double* values;
    const Col* columns;
    uint64_t count;
    bool inside(uint64_t length) const { return count == 0 || columns[count - 1] < length; }
};
inline RowSpan<uint64_t> span_of(const sparseRowReal* r) {
    return {r->values, r->columns, r->count};
}
inline RowSpan<uint32_t> span_of(const sparsePacked* p, uint64_t i) {
    const uint64_t o = p->offsets[i];
    return {p->values + o, p->columns + o, p->offsets[i + 1] - o};
}

// v when keep, else +0.0, without a branch.
inline double masked(double v, bool keep) {
    uint64_t u;
    memcpy(&u, &v, sizeof u);
    u &= uint64_t(0) - uint64_t(keep);
    memcpy(&v, &u, sizeof v);
    return v;
}

// The merge of merge_rows into row i of a direct target, both rows' columns
// inside it. Every result is written; only a nonzero one advances the row.
template <class G, class CP, class CQ>
bool merge_spans_direct(G g, Sink<RealField>& sink, sparseMatrix* T, RowSpan<CP> p, RowSpan<CQ> q,
                        uint64_t i) {
    sparseRowReal* out = real_row(T->table, i);
    const uint64_t na = p.count, nb = q.count;
    if (!direct_room(out, na + nb, sink)) return false;
    double* ov = out->values + out->count;
    uint64_t* oc = out->columns + out->count;
    const double *pv = p.values, *qv = q.values;
    const CP* pc = p.columns;
    const CQ* qc = q.columns;
    uint64_t a = 0, b = 0, k = 0, steps = 0;
    // Without branches on the order of the two rows' columns, which random
    // columns would mispredict half the time: the row whose column comes
    // first (both at a common column) gives its value and advances.
    // Both values are read and the one not taken is masked to +0.0, so
    // that the compiler has no load to branch around.
    for (; a < na && b < nb; ++steps) {
        const uint64_t ca = pc[a], cb = qc[b];
        const bool take_a = ca <= cb, take_b = cb <= ca;
        const double x = masked(pv[a], take_a), y = masked(qv[b], take_b);
        const double r = g(x, y);
        ov[k] = r;
        oc[k] = take_a ? ca : cb;
        k += r != 0.0;
        a += take_a;
        b += take_b;
    }
    for (; a < na; ++a, ++steps) {
        const double r = g(pv[a], 0.0);
        ov[k] = r;
        oc[k] = pc[a];
        k += r != 0.0;
    }
    for (; b < nb; ++b, ++steps) {
        const double r = g(0.0, qv[b]);
        ov[k] = r;
        oc[k] = qc[b];
        k += r != 0.0;
    }
    sink.visits += steps;
    direct_close(T, out, k);
    return true;
}

template <class G>
bool merge_rows_direct(G g, Sink<RealField>& sink, sparseMatrix* T, const sparseRowReal* p,
                       const sparseRowReal* q, uint64_t i) {
    return merge_spans_direct(g, sink, T, span_of(p), span_of(q), i);
}

// ---- The ten kernels ----

template <class F> int scalar_scalar(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    w.put(0, 0, scalar_value<F>(P), scalar_value<F>(Q));
    return w.sink.status;
}

template <class F> int scalar_row(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (sparse_is_structured(Q) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    auto p = scalar_value<F>(P);
    const typename F::Row* q = F::row(Q->table, 0);
    if (F::is_zero(p)) {
        entries_of_row(w, q, 0, false);
    } else if (is_empty(Q)) {
        w.fill_row(0, p, F::zero());
    } else {
        Cursor<F> c{q};
        for (uint64_t j = 0; j < w.n; ++j)
            if (!w.put(0, j, p, c.at(j))) break;
    }
    return w.sink.status;
}

template <class F> int scalar_column(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (sparse_is_structured(Q) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    auto p = scalar_value<F>(P);
    if (is_empty(Q)) {
        if (!F::is_zero(p)) w.fill_column(0, p, F::zero());
        return w.sink.status;
    }
    for (uint64_t i = 0; i < w.m; ++i) {
        typename F::Value q;
        if (int s = column_value<F>(Q, i, &q)) return s;
        if (!w.put(i, 0, p, q)) break;
    }
    return w.sink.status;
}

template <class F> int scalar_full(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (!w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURE_MIX;
    auto p = scalar_value<F>(P);
    if (F::is_zero(p)) {
        entries_of(w, Q, false);
    } else if (is_empty(Q)) {
        typename F::Value r;
        if (w.eval(p, F::zero(), &r))
            for (uint64_t i = 0; i < w.m && w.running(); ++i)
                for (uint64_t j = 0; j < w.n; ++j)
                    if (!w.sink.put(i, j, r)) break;
    } else {
        for (uint64_t i = 0; i < w.m && w.running(); ++i) {
            Cursor<F> c{F::row(Q->table, i)};
            for (uint64_t j = 0; j < w.n; ++j)
                if (!w.put(i, j, p, c.at(j))) break;
        }
    }
    return w.sink.status;
}

template <class F>
bool general_pair(const sparseMatrix* P, const sparseMatrix* Q, const Walk<F>& w) {
    return !sparse_is_structured(P) && !sparse_is_structured(Q) && w.sink.sparse_target_general();
}

template <class F> int row_row(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    merge_rows(w, F::row(P->table, 0), F::row(Q->table, 0), 0);
    return w.sink.status;
}

template <class F> int row_column(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    const typename F::Row* p = F::row(P->table, 0);
    if (is_empty(P)) {
        for (uint64_t i = 0; i < w.m; ++i) {
            typename F::Value q;
            if (int s = column_value<F>(Q, i, &q)) return s;
            if (!F::is_zero(q) && !w.fill_row(i, F::zero(), q)) break;
        }
    } else if (is_empty(Q)) {
        for (uint64_t e = 0; e < p->count; ++e)
            if (!F::is_zero(F::at(p, e)) && !w.fill_column(p->columns[e], F::at(p, e), F::zero()))
                break;
    } else {
        std::vector<typename F::Value> q(w.m);
        for (uint64_t i = 0; i < w.m; ++i)
            if (int s = column_value<F>(Q, i, &q[i])) return s;
        Cursor<F> c{p};
        for (uint64_t j = 0; j < w.n && w.running(); ++j) {
            auto pj = c.at(j);
            for (uint64_t i = 0; i < w.m; ++i)
                if (!w.put(i, j, pj, q[i])) break;
        }
    }
    return w.sink.status;
}

template <class F> int row_full(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (sparse_is_structured(P) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    const typename F::Row* p = F::row(P->table, 0);
    if (is_empty(P)) {
        entries_of(w, Q, false);
    } else if (is_empty(Q)) {
        for (uint64_t e = 0; e < p->count; ++e)
            if (!F::is_zero(F::at(p, e)) && !w.fill_column(p->columns[e], F::at(p, e), F::zero()))
                break;
    } else {
        for (uint64_t i = 0; i < w.m; ++i)
            if (!merge_rows(w, p, F::row(Q->table, i), i)) break;
    }
    return w.sink.status;
}

template <class F> int column_column(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (!general_pair(P, Q, w)) return SPARSE_ERR_STRUCTURED;
    bool pe = is_empty(P), qe = is_empty(Q);
    for (uint64_t i = 0; i < w.m; ++i) {
        bool p_has = F::row(P->table, i)->count != 0, q_has = F::row(Q->table, i)->count != 0;
        if ((pe && !q_has) || (qe && !p_has)) continue;
        typename F::Value p, q;
        if (int s = column_value<F>(P, i, &p)) return s;
        if (int s = column_value<F>(Q, i, &q)) return s;
        if (!w.put(i, 0, p, q)) break;
    }
    return w.sink.status;
}

template <class F> int column_full(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (sparse_is_structured(P) || !w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURED;
    if (is_empty(P)) {
        entries_of(w, Q, false);
        return w.sink.status;
    }
    for (uint64_t i = 0; i < w.m && w.running(); ++i) {
        typename F::Value p;
        if (int s = column_value<F>(P, i, &p)) return s;
        if (is_empty(Q)) {
            if (!F::is_zero(p)) w.fill_row(i, p, F::zero());
            continue;
        }
        Cursor<F> c{F::row(Q->table, i)};
        for (uint64_t j = 0; j < w.n; ++j)
            if (!w.put(i, j, p, c.at(j))) break;
    }
    return w.sink.status;
}

// A sparse result of two full operands holds at most the entries of both
// rows in each row: every row of it grows to that once, in row order, before
// the walk, instead of append by append (its end of construction trims what
// is left over). Without the room the appends grow the rows themselves.
template <class F>
void reserve_full_rows(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (w.sink.mode != EW_SPARSE && w.sink.mode != EW_SPARSE_REAL) return;
    auto* T = static_cast<sparseMatrix*>(w.sink.out);
    if (!T->table || T->table->rows != w.m || P->table->rows < w.m || Q->table->rows < w.m) return;
    std::vector<uint64_t> room;
    try {
        room.resize(w.m);
    } catch (const std::bad_alloc&) {
        return;
    }
    const sparsePacked* pp = nullptr;
    const sparsePacked* qp = nullptr;
    if constexpr (std::is_same_v<F, RealField>) {
        pp = sparse_packed_peek(P);
        qp = sparse_packed_peek(Q);
    }
    for (uint64_t i = 0; i < w.m; ++i)
        room[i] = (pp ? pp->offsets[i + 1] - pp->offsets[i] : F::row(P->table, i)->count) +
                  (qp ? qp->offsets[i + 1] - qp->offsets[i] : F::row(Q->table, i)->count);
    if (sparse_is_complex(T))
        sparse_table_reserve_complex(T->table, room.data());
    else
        sparse_table_reserve_real(T->table, room.data());
}

// A sparse result that takes at most the entries of S in each row: its rows
// grow to those counts once, in row order, before the walk.
template <class F> void reserve_rows_like(const sparseMatrix* S, Walk<F>& w) {
    if (w.sink.mode != EW_SPARSE && w.sink.mode != EW_SPARSE_REAL) return;
    auto* T = static_cast<sparseMatrix*>(w.sink.out);
    if (!T->table || !S->table || T->table->rows != S->table->rows) return;
    std::vector<uint64_t> room;
    try {
        room.resize(S->table->rows);
    } catch (const std::bad_alloc&) {
        return;
    }
    const sparsePacked* sp = nullptr;
    if constexpr (std::is_same_v<F, RealField>) sp = sparse_packed_peek(S);
    for (uint64_t i = 0; i < S->table->rows; ++i)
        room[i] = sp ? sp->offsets[i + 1] - sp->offsets[i] : F::row(S->table, i)->count;
    if (sparse_is_complex(T))
        sparse_table_reserve_complex(T->table, room.data());
    else
        sparse_table_reserve_real(T->table, room.data());
}

template <class F> int full_full(const sparseMatrix* P, const sparseMatrix* Q, Walk<F>& w) {
    if (!w.sink.sparse_target_general()) return SPARSE_ERR_STRUCTURE_MIX;
    reserve_full_rows(P, Q, w);
    if constexpr (std::is_same_v<F, RealField>) {
        if (sparseMatrix* T = direct_target(w);
            T && P->table->rows >= w.m && Q->table->rows >= w.m) {
            // Operands with packed rows are read from them (the same
            // entries in the same order).
            const sparsePacked* pp = sparse_packed_real(P);
            const sparsePacked* qp = Q == P ? pp : sparse_packed_real(Q);
            if (pp || qp)
                return with_operation(w.f, w.swap, [&](auto g) {
                    Order order(T);
                    const bool ascending = pp && qp && pp->ascending && qp->ascending;
                    for (uint64_t i = 0; i < w.m; ++i) {
                        if (!pp) sparse_rows_ahead(P->table, i, false);
                        if (!qp) sparse_rows_ahead(Q->table, i, false);
                        sparse_rows_ahead(T->table, i, true);
                        bool ok, inside;
                        const sparseRowReal* out = real_row(T->table, i);
                        auto merge = [&](auto p, auto q) {
                            inside = p.inside(out->length) && q.inside(out->length);
                            if (inside) ok = merge_spans_direct(g, w.sink, T, p, q, i);
                        };
                        if (pp && qp)
                            merge(span_of(pp, i), span_of(qp, i));
                        else if (pp)
                            merge(span_of(pp, i), span_of(real_row(Q->table, i)));
                        else
                            merge(span_of(real_row(P->table, i)), span_of(qp, i));
                        if (inside) {
                            // The merge of two rows in strict column order
                            // is in order.
                            if (!ascending) order.row(out);
                        } else {
                            ok = merge_rows(w, real_row(P->table, i), real_row(Q->table, i), i);
                            order.known = false;
                        }
                        if (!ok) break;
                    }
                    order.close(w.sink.status);
                    return w.sink.status;
                });
            return with_operation(w.f, w.swap, [&](auto g) {
                Order order(T);
                for (uint64_t i = 0; i < w.m; ++i) {
                    sparse_rows_ahead(P->table, i, false);
                    sparse_rows_ahead(Q->table, i, false);
                    sparse_rows_ahead(T->table, i, true);
                    const sparseRowReal *p = real_row(P->table, i), *q = real_row(Q->table, i);
                    const uint64_t length = real_row(T->table, i)->length;
                    bool ok;
                    if (columns_inside(p, length) && columns_inside(q, length)) {
                        ok = merge_rows_direct(g, w.sink, T, p, q, i);
                        order.row(real_row(T->table, i));
                    } else {
                        ok = merge_rows(w, p, q, i);
                        order.known = false;
                    }
                    if (!ok) break;
                }
                order.close(w.sink.status);
                return w.sink.status;
            });
        }
    }
    if (is_empty(P))
        entries_of(w, Q, false);
    else if (is_empty(Q))
        entries_of(w, P, true);
    else
        for (uint64_t i = 0; i < w.m; ++i)
            if (!merge_rows(w, F::row(P->table, i), F::row(Q->table, i), i)) break;
    return w.sink.status;
}

// The kernels walk row lists by ascending column; a full operand that is
// structured is walked through a general copy of its logical elements.
template <class F> struct Prepared {
    sparseMatrix* copy = nullptr;
    Prepared() = default;
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    ~Prepared() {
        if (copy) sparse_destroy(copy);
    }
    int prepare(sparseMatrix*& A, EwShapeClass c) {
        if (A->flags & spflag::UNSORTED) F::sort(A);
        if (c != EW_FULL || !sparse_is_structured(A)) return SPARSE_OK;
        if (int s = sparse_general_copy(A, &copy)) return s;
        A = copy;
        return SPARSE_OK;
    }
};

// Classes both operands, runs the kernel of the pair (the mirrored pair with
// the operands exchanged and the swap flag set); *visits, when given,
// receives the number of visited positions (UINT64_MAX once an all-test
// stopped).
template <class F>
int run_ss(sparseMatrix* A, sparseMatrix* B, void* out, double* out2, uint64_t m, uint64_t n,
           typename F::Fn f, int mode, uint64_t* visits) {
    using Kernel = int (*)(const sparseMatrix*, const sparseMatrix*, Walk<F>&);
    static constexpr Kernel KERNELS[4][4] = {
        {scalar_scalar<F>, scalar_row<F>, scalar_column<F>, scalar_full<F>},
        {nullptr, row_row<F>, row_column<F>, row_full<F>},
        {nullptr, nullptr, column_column<F>, column_full<F>},
        {nullptr, nullptr, nullptr, full_full<F>},
    };
    EwShapeClass ca = sparse_ew_shape_class(A->rows, A->cols, m, n);
    EwShapeClass cb = sparse_ew_shape_class(B->rows, B->cols, m, n);
    if (ca == EW_NONE || cb == EW_NONE) return SPARSE_ERR_DIMENSIONS;
    // A matrix of zero rows or columns has no row table: the result of that
    // shape has no position.
    if (!A->table || !B->table) return m == 0 || n == 0 ? SPARSE_OK : SPARSE_ERR_DIMENSIONS;
    Prepared<F> pa, pb;
    if (int s = pa.prepare(A, ca)) return s;
    if (int s = pb.prepare(B, cb)) return s;
    Sink<F> sink{mode, out, out2, n};
    const bool swap = ca > cb;
    Walk<F> w{f, swap, sink, m, n};
    int s = swap ? KERNELS[cb][ca](B, A, w) : KERNELS[ca][cb](A, B, w);
    if (visits) *visits = sink.stopped ? UINT64_MAX : sink.visits;
    return s;
}

// ---- Sparse with dense ----
//
// One walk serves the sixteen pairs of a sparse class and a dense class: it
// visits every position of the result except where the pair lets it skip
// uncovered positions (a zero dense scalar against a row or full S visits
// S's stored entries only; an empty column S with a zero dense scalar visits
// nothing; an empty row S skips the rows whose dense column value is zero).
// S is always the walk's first operand; swap makes the dense operand the
// operation's left one.
template <class F> struct DenseWalk {
    using Value = typename F::Value;
    const sparseMatrix* S;
    const double* re;
    const double* im;
    EwShapeClass cs, cd;
    Walk<F>& w;

    Value d_at(uint64_t i, uint64_t j) const {
        switch (cd) {
        case EW_SCALAR:
            return F::dense(re, im, 0);
        case EW_ROW:
            return F::dense(re, im, j);
        case EW_COLUMN:
            return F::dense(re, im, i);
        default:
            return F::dense(re, im, i * w.n + j);
        }
    }

    // S's stored entries only, each with the dense value at its position;
    // a sparse result's rows first grow to hold those of S.
    int stored_entries() {
        if constexpr (std::is_same_v<F, RealField>) {
            if (sparseMatrix* T = direct_target(w); T && S->table->rows <= w.m) {
                // The operation's one request for S's packed rows.
                const sparsePacked* sp = sparse_packed_real(S);
                int status;
                if (sp && scale_taken(T, sp, &status)) return status;
                reserve_rows_like(S, w);
                return stored_entries_direct(T, sp);
            }
        }
        reserve_rows_like(S, w);
        for (uint64_t i = 0; i < S->table->rows; ++i) {
            const typename F::Row* row = F::row(S->table, i);
            for (uint64_t e = 0; e < row->count; ++e) {
                uint64_t j = row->columns[e];
                if (!w.put(i, j, F::at(row, e), d_at(i, j))) return w.sink.status;
            }
        }
        return w.sink.status;
    }

    // stored_entries into a direct target: each row's results written, a
    // nonzero one kept; a row with a column beyond the result's row takes
    // the checked stores.
    int stored_entries_direct(sparseMatrix* T, const sparsePacked* sp) {
        return with_operation(w.f, w.swap, [&](auto g) {
            if (S->table->count >= PARALLEL_MIN_ENTRIES && mkl::mkl_get_max_threads() > 1)
                return stored_entries_split(T, g, sp);
            Order order(T);
            if (sp) {
                // The table's count and the opening of the target are
                // settled once, after the rows (or before a row that takes
                // the checked stores).
                uint64_t kept = 0, visits = 0;
                auto settle = [&] {
                    T->table->count += kept;
                    if (kept && T->state == SPARSE_STATE_NEW) sparse_open_real(T);
                    w.sink.visits += visits;
                    kept = visits = 0;
                };
                // Entries taken in order from a row in order are.
                const bool check_order = !sp->ascending;
                for (uint64_t i = 0; i < S->table->rows; ++i) {
                    sparse_rows_ahead(T->table, i, true);
                    const RowSpan<uint32_t> row = span_of(sp, i);
                    sparseRowReal* out = real_row(T->table, i);
                    if (!row.inside(out->length) || out->count + row.count > out->capacity) {
                        settle();
                        if (!direct_row(T, g, order, i)) return w.sink.status;
                        continue;
                    }
                    const uint64_t k = scale_span(g, row, out, i);
                    out->count += k;
                    kept += k;
                    visits += row.count;
                    if (check_order) order.row(out);
                }
                settle();
                order.close(w.sink.status);
                return w.sink.status;
            }
            for (uint64_t i = 0; i < S->table->rows; ++i) {
                sparse_rows_ahead(S->table, i, false);
                sparse_rows_ahead(T->table, i, true);
                if (!direct_row(T, g, order, i)) return w.sink.status;
            }
            order.close(w.sink.status);
            return w.sink.status;
        });
    }

    // Row i of the direct pass; false when a store or the row's growth fails.
    template <class G> bool direct_row(sparseMatrix* T, G g, Order& order, uint64_t i) {
        const sparseRowReal* row = real_row(S->table, i);
        sparseRowReal* out = real_row(T->table, i);
        const uint64_t n = row->count;
        if (!columns_inside(row, out->length)) {
            order.known = false;
            for (uint64_t e = 0; e < n; ++e)
                if (!w.put(i, row->columns[e], row->values[e], d_at(i, row->columns[e])))
                    return false;
            return true;
        }
        if (!direct_room(out, n, w.sink)) return false;
        direct_close(T, out, scale_row(g, row, out, i));
        w.sink.visits += n;
        order.row(out);
        return true;
    }

    // Writes g of each entry of row i of S past out's count, the nonzero
    // results kept; the number kept.
    template <class G>
    uint64_t scale_row(G g, const sparseRowReal* row, sparseRowReal* out, uint64_t i) const {
        return scale_span(g, span_of(row), out, i);
    }
    template <class G, class Col>
    uint64_t scale_span(G g, RowSpan<Col> row, sparseRowReal* out, uint64_t i) const {
        double* ov = out->values + out->count;
        uint64_t* oc = out->columns + out->count;
        uint64_t k = 0;
        if (cd == EW_SCALAR) {
            // One dense value for every entry.
            const double d = d_at(0, 0);
            for (uint64_t e = 0; e < row.count; ++e) {
                const double r = g(row.values[e], d);
                ov[k] = r;
                oc[k] = row.columns[e];
                k += r != 0.0;
            }
            return k;
        }
        for (uint64_t e = 0; e < row.count; ++e) {
            const uint64_t j = row.columns[e];
            const double r = g(row.values[e], d_at(i, j));
            ov[k] = r;
            oc[k] = j;
            k += r != 0.0;
        }
        return k;
    }

    // S's packed rows, each in order, times the dense scalar into a target
    // whose rows hold nothing yet: the rows take their places in one flat
    // chunk (sparse_table_take_flat_real) in one pass over their records,
    // and the entries are written in one pass over them (in runs of rows on
    // the worker threads), as scale_span would write them row by row; a
    // result that is zero (a zero scalar, a product that underflows) is
    // left out of its row afterwards. False, with nothing done, when the
    // target's rows cannot be taken so; *status is the walk's status.
    bool scale_taken(sparseMatrix* T, const sparsePacked* sp, int* status) {
        if (cd != EW_SCALAR || !sp->ascending || sp->rows != S->table->rows || sp->count == 0 ||
            T->table->count != 0 || (T->flags & spflag::UNSORTED))
            return false;
        double* values = nullptr;
        uint64_t* columns = nullptr;
        if (sparse_table_take_flat_real(T->table, sp->offsets, sp->rows, S->table->cols, &values,
                                        &columns))
            return false;
        *status = scale_flat(T, sp, values, columns);
        return true;
    }

    // The matrix times the dense scalar as scale_taken makes it, into a new
    // matrix of the walk's shape made with its rows flat at once
    // (sparse_begin_flat_real), so that each row's record is written once
    // rather than when the target is begun and again when its rows are
    // taken. Only from packed rows that exist (a kernel that found none asks
    // for them itself), of an unstructured matrix whose table covers the
    // result's rows and whose rows are in order, for a scalar that leaves
    // every unstored position zero. Null, with nothing done, when that form
    // does not apply or memory runs out; *status is the walk's status.
    sparseMatrix* scale_new(int* status) {
        *status = SPARSE_OK;
        if constexpr (!std::is_same_v<F, RealField>) {
            return nullptr;
        } else {
            if (cd != EW_SCALAR || (cs != EW_ROW && cs != EW_FULL) || !S->table ||
                sparse_is_complex(S) || sparse_is_structured(S) || (S->flags & spflag::UNSORTED) ||
                S->table->rows != w.m || S->table->cols > w.n)
                return nullptr;
            if (!F::is_zero(d_at(0, 0)) && !uncovered_store_nothing()) return nullptr;
            const sparsePacked* sp = sparse_packed_peek(S);
            if (!sp || !sp->ascending || sp->rows != w.m || sp->count == 0) return nullptr;
            if (sparseMatrix* T = scale_pending(sp)) return T;
            double* values = nullptr;
            uint64_t* columns = nullptr;
            sparseMatrix* T = sparse_begin_flat_real(w.m, w.n, sp->offsets, &values, &columns);
            if (!T) return nullptr;
            *status = scale_flat(T, sp, values, columns);
            return T;
        }
    }

    // Entries from .. to of sp's packed rows, each operated on with the
    // scalar d (g), into values and columns at the same places: 32-bit
    // columns copied as they are, 64-bit ones widened; the number of
    // results that are zero.
    template <class G, class Col>
    uint64_t scale_run(G g, const sparsePacked* sp, double d, double* values, Col* columns,
                       uint64_t from, uint64_t to) {
        const double* v = sp->values;
        if (w.f == sp_op_mul) {
            // The product, the commonest, two entries an instruction.
            return w.swap ? scale_entries_mul<true>(v + from, sp->columns + from, d, values + from,
                                                    columns + from, to - from)
                          : scale_entries_mul<false>(v + from, sp->columns + from, d,
                                                     values + from, columns + from, to - from);
        }
        uint64_t zeros = 0;
        for (uint64_t e = from; e < to; ++e) {
            const double r = g(v[e], d);
            values[e] = r;
            zeros += r == 0.0;
        }
        if constexpr (std::is_same_v<Col, uint32_t>)
            memcpy(columns + from, sp->columns + from, (to - from) * sizeof(uint32_t));
        else
            widen_columns(sp->columns + from, columns + from, to - from);
        return zeros;
    }

    // The matrix times the dense scalar as scale_new makes it, into a new
    // matrix whose entries lie in its packed rows alone until its row lists
    // are read (sparse_begin_pending_real): 12 bytes written an entry rather
    // than 16 and a record a row. Only for a nonzero scalar, source rows
    // without stored zeros and a result whose columns fit 32 bits; null,
    // with nothing left, when a product is zero (the caller's form drops
    // it) or memory runs out.
    sparseMatrix* scale_pending(const sparsePacked* sp) {
        const double d = d_at(0, 0);
        if (d == 0.0 || sp->zeros != 0 || w.n > uint64_t(UINT32_MAX) + 1) return nullptr;
        const uint64_t rows = sp->rows, count = sp->count;
        uint64_t* offsets = nullptr;
        double* values = nullptr;
        uint32_t* columns = nullptr;
        sparseMatrix* T = sparse_begin_pending_real(w.m, w.n, count, &offsets, &values, &columns);
        if (!T) return nullptr;
        memcpy(offsets, sp->offsets, (rows + 1) * sizeof(uint64_t));
        std::atomic<uint64_t> zeros{0};
        with_operation(w.f, w.swap, [&](auto g) {
            sparse_for_row_runs(rows, count, [&](uint64_t first, uint64_t end) {
                const uint64_t from = sp->offsets[first], to = sp->offsets[end];
                if (const uint64_t run_zeros = scale_run(g, sp, d, values, columns, from, to))
                    zeros += run_zeros;
            });
            return SPARSE_OK;
        });
        if (zeros) {
            sparse_destroy(T);
            return nullptr;
        }
        // Entries taken in order from rows in order are in order; the
        // matrix is opened without the open's drop of packed rows, which
        // here are its entries.
        T->table->count = count;
        T->state = SPARSE_STATE_OPEN;
        T->flags |= spflag::ROWS_IN_ORDER;
        w.sink.visits += count;
        return T;
    }

    // Writes the results of S's packed rows sp into T's rows, each taken
    // flat with its count at values and columns (row i at offsets[i]), and
    // settles T's count, opening and order mark; the walk's status.
    int scale_flat(sparseMatrix* T, const sparsePacked* sp, double* values, uint64_t* columns) {
        const uint64_t rows = sp->rows;
        const uint64_t* off = sp->offsets;
        return with_operation(w.f, w.swap, [&](auto g) {
            const double d = d_at(0, 0);
            std::atomic<uint64_t> zeros{0};
            sparse_for_row_runs(rows, sp->count, [&](uint64_t first, uint64_t end) {
                const uint64_t from = off[first], to = off[end];
                uint64_t run_zeros = scale_run(g, sp, d, values, columns, from, to);
                if (run_zeros == 0) return;
                zeros += run_zeros;
                for (uint64_t i = first; i < end && run_zeros; ++i) {
                    sparseRowReal* out = real_row(T->table, i);
                    uint64_t n = 0;
                    for (uint64_t e = 0; e < out->count; ++e) {
                        const double r = out->values[e];
                        out->values[n] = r;
                        out->columns[n] = out->columns[e];
                        n += r != 0.0;
                    }
                    run_zeros -= out->count - n;
                    out->count = n;
                }
            });
            // Entries taken in order from rows in order are in order.
            Order order(T);
            const uint64_t kept = sp->count - zeros;
            T->table->count += kept;
            if (kept && T->state == SPARSE_STATE_NEW) sparse_open_real(T);
            w.sink.visits += sp->count;
            order.close(w.sink.status);
            return w.sink.status;
        });
    }

    // The direct pass in runs of whole rows on the worker threads, each row
    // written by one thread as the serial pass writes it. A row that would
    // grow or take the checked stores is left to the calling thread after
    // the runs, in row order; the counts, the opening of the target and the
    // order mark are settled once.
    template <class G> int stored_entries_split(sparseMatrix* T, G g, const sparsePacked* sp) {
        Order order(T);
        const bool check_order = order.known;
        std::atomic<uint64_t> kept{0}, visits{0};
        std::atomic<bool> ascending{true};
        std::mutex held;
        std::vector<uint64_t> later;
        sparse_for_row_runs(S->table->rows, S->table->count, [&](uint64_t first, uint64_t end) {
            uint64_t run_kept = 0, run_visits = 0;
            bool run_ascending = true;
            for (uint64_t i = first; i < end; ++i) {
                if (!sp) sparse_rows_ahead(S->table, i, false);
                sparse_rows_ahead(T->table, i, true);
                sparseRowReal* out = real_row(T->table, i);
                const uint64_t n =
                    sp ? sp->offsets[i + 1] - sp->offsets[i] : real_row(S->table, i)->count;
                const bool inside = sp ? span_of(sp, i).inside(out->length)
                                       : columns_inside(real_row(S->table, i), out->length);
                if (!inside || out->count + n > out->capacity) {
                    const std::lock_guard<std::mutex> lock(held);
                    later.push_back(i);
                    continue;
                }
                const uint64_t k = sp ? scale_span(g, span_of(sp, i), out, i)
                                      : scale_row(g, real_row(S->table, i), out, i);
                out->count += k;
                run_kept += k;
                run_visits += n;
                if (check_order && !(sp && sp->ascending))
                    for (uint64_t c = 1; c < out->count; ++c)
                        run_ascending &= out->columns[c - 1] < out->columns[c];
            }
            kept += run_kept;
            visits += run_visits;
            if (!run_ascending) ascending = false;
        });
        w.sink.visits += visits;
        T->table->count += kept;
        if (kept && T->state == SPARSE_STATE_NEW) sparse_open_real(T);
        if (!ascending) order.known = false;
        std::sort(later.begin(), later.end());
        for (uint64_t i : later)
            if (!direct_row(T, g, order, i)) return w.sink.status;
        order.close(w.sink.status);
        return w.sink.status;
    }

    // Into a sparse result, a dense scalar whose result at an unstored
    // position (S reading zero) is zero stores nothing there: S's stored
    // entries are the whole walk, whatever the scalar (a sparse matrix times
    // 2.5 visits its entries, not all of its positions). A scalar that gives
    // a nonzero there (0 times an infinity) or whose call fails visits all.
    bool uncovered_store_nothing() const {
        if (cd != EW_SCALAR || (w.sink.mode != EW_SPARSE && w.sink.mode != EW_SPARSE_REAL))
            return false;
        const Value d = d_at(0, 0), z = F::zero();
        Value r;
        if (!F::call(w.f, w.swap ? d : z, w.swap ? z : d, &r)) return false;
        return w.sink.mode == EW_SPARSE ? F::is_zero(r) : F::real_part(r) == 0.0;
    }

    int walk() {
        const bool empty = is_empty(S);
        const bool zero_scalar = cd == EW_SCALAR && F::is_zero(d_at(0, 0));
        if ((zero_scalar || uncovered_store_nothing()) && (cs == EW_ROW || cs == EW_FULL))
            return stored_entries();
        if (zero_scalar && cs == EW_COLUMN && empty) return SPARSE_OK;
        const Value scalar = cs == EW_SCALAR ? scalar_value<F>(S) : F::zero();
        for (uint64_t i = 0; i < w.m; ++i) {
            if (cs == EW_ROW && cd == EW_COLUMN && empty && F::is_zero(d_at(i, 0))) continue;
            Value column = F::zero();
            if (cs == EW_COLUMN) {
                if (int s = column_value<F>(S, i, &column)) return s;
            }
            Cursor<F> c{cs == EW_ROW    ? F::row(S->table, 0)
                        : cs == EW_FULL ? F::row(S->table, i)
                                        : nullptr};
            for (uint64_t j = 0; j < w.n; ++j) {
                Value s = cs == EW_SCALAR ? scalar : cs == EW_COLUMN ? column : c.at(j);
                if (!w.put(i, j, s, d_at(i, j))) return w.sink.status;
            }
        }
        return SPARSE_OK;
    }
};

template <class F>
int structure_rule_sd(const sparseMatrix* S, EwShapeClass cs, EwShapeClass cd,
                      const Sink<F>& sink) {
    if ((cs == EW_ROW || cs == EW_COLUMN) && sparse_is_structured(S)) return SPARSE_ERR_STRUCTURED;
    if (sink.sparse_target_general()) return SPARSE_OK;
    if (cs == EW_SCALAR && (cd == EW_SCALAR || cd == EW_FULL)) return SPARSE_OK;
    return cs == EW_FULL && cd == EW_SCALAR ? SPARSE_ERR_STRUCTURE_MIX : SPARSE_ERR_STRUCTURED;
}

// The dense operand: re (and im) of drows x dcols; *visits as for run_ss.
template <class F>
int run_sd(sparseMatrix* S, const double* re, const double* im, uint64_t drows, uint64_t dcols,
           void* out, double* out2, uint64_t m, uint64_t n, typename F::Fn f, int swap, int mode,
           uint64_t* visits) {
    EwShapeClass cs = sparse_ew_shape_class(S->rows, S->cols, m, n);
    EwShapeClass cd = sparse_ew_shape_class(drows, dcols, m, n);
    if (cs == EW_NONE || cd == EW_NONE) return SPARSE_ERR_DIMENSIONS;
    if (!S->table) return m == 0 || n == 0 ? SPARSE_OK : SPARSE_ERR_DIMENSIONS;
    Sink<F> sink{mode, out, out2, n};
    if (int s = structure_rule_sd(S, cs, cd, sink)) return s;
    Prepared<F> p;
    if (int s = p.prepare(S, cs)) return s;
    Walk<F> w{f, swap != 0, sink, m, n};
    DenseWalk<F> dw{S, re, im, cs, cd, w};
    int s = dw.walk();
    if (visits) *visits = sink.stopped ? UINT64_MAX : sink.visits;
    return s;
}

} // namespace sparse_ew
