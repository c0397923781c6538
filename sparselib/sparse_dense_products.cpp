// Sparse times dense vectors and matrices, and triangular solves. Three
// kernels over the row table combine by structure and transpose code: N (each
// row dotted with x, large tables on the worker threads), T (each row
// scattered, scaled by one element of x) and D (the diagonal block of a
// structured matrix).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/mman.h>
#include <type_traits>

#include "huge_pages.h"
#include "sparse_packed.h"
#include "sparse_parallel.h"
#include "sparse_products.h"
#include "sparse_vector.h"

namespace {

template <class Rows> void for_row_runs(const sparseRowTable* t, const Rows& rows) {
    sparse_for_row_runs(t->rows, t->count, rows);
}

enum Kernels : unsigned { K_N = 1, K_T = 2, K_D = 4 };

// Lower triangular matrices keep their rows transposed, so they take the
// kernels of the other code.
unsigned real_plan(const sparseMatrix* A, bool transposed) {
    if (sparse_is_symmetric(A)) return K_N | K_T | K_D;
    if (sparse_is_upper(A)) return (transposed ? K_T : K_N) | K_D;
    if (sparse_is_lower(A)) return (transposed ? K_N : K_T) | K_D;
    return transposed ? K_T : K_N;
}

// ---- Real kernels: x and y strided ----

constexpr uint64_t GATHER_AHEAD = 24;
// How far past a row's end the packed product asks for the stream of its
// values and columns (96 values, 192 columns).
constexpr uintptr_t STREAM_AHEAD_BYTES = 768;

// The address bytes past p, which may lie past the end of p's array: taken
// as a number, as only a prefetch reads it.
[[gnu::always_inline]] inline const void* past(const void* p, uintptr_t bytes) {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + bytes);
}

// The bytes of the level-3 cache that the first processor shares, as the
// system's cache description gives them ("32768K"), or 32 MiB where it
// gives none. (The C library's figure comes from the processor's own
// report, which in a virtual machine can be the whole host's.)
uint64_t last_level_cache_bytes() {
    static const uint64_t bytes = [] {
        uint64_t found = uint64_t(32) << 20;
        if (FILE* f = fopen("/sys/devices/system/cpu/cpu0/cache/index3/size", "r")) {
            unsigned long long n = 0;
            char unit = 0;
            const int got = fscanf(f, "%llu%c", &n, &unit);
            fclose(f);
            const uint64_t scale = unit == 'K' ? 1024 : unit == 'M' ? 1024 * 1024 : 1;
            if (got >= 1 && n > 0 && n < (uint64_t(1) << 40) / scale) found = n * scale;
        }
        return found;
    }();
    return bytes;
}

// A row's value into y: added, or stored over y as the sum into a zero.
template <bool store> [[gnu::always_inline]] inline void put(double* to, double v) {
    if constexpr (store)
        *to = 0.0 + v;
    else
        *to += v;
}

// Each row's sum runs over its entries in order, from the packed rows or
// the row lists alike, so both give the same bits.
//
// With store set, y is written rather than added to, as if it held zeros
// (0.0 + the row's value, which is what the sum into a zeroed y gives, bit
// for bit, -0.0 sums included): a fresh product need not clear y first.
template <bool store>
void kernel_n_packed(const sparsePacked* p, const double* x, int64_t incx, double* y, int64_t incy,
                     const double* alpha) {
    // A matrix whose entries outgrow the last-level cache has the values and
    // columns a few rows on asked for with the non-temporal hint: read once,
    // they then leave that cache to x, which the stream would otherwise push
    // out (10^7 entries: 120 MB through a cache of a few times x), and x's
    // elements miss it less. A matrix that fits keeps the plain reads, whose
    // lines stay in that cache for the next product.
    const bool streamed = p->count * (sizeof(double) + sizeof(uint32_t)) +
                              p->rows * sizeof(uint64_t) >
                          last_level_cache_bytes();
    sparse_for_row_runs(p->rows, p->count, [&, p](uint64_t first, uint64_t end) {
        // The arrays in registers for the run (stores to y may alias a
        // captured pointer, so the compiler would load them at every entry).
        const uint64_t* const off = p->offsets;
        const uint32_t* const col = p->columns;
        const double* const val = p->values;
        const double* const a = alpha;
        if (incx == 1) {
            // The elements of x that the entries a little ahead read are
            // asked for early: they lie anywhere in x, and each would
            // otherwise wait on memory in turn. Up to ahead_end the entry
            // GATHER_AHEAD on lies inside the run.
            const uint64_t last = off[end];
            const uint64_t ahead_end = last > GATHER_AHEAD ? last - GATHER_AHEAD : 0;
            auto rows = [&](auto hinted) {
                for (uint64_t i = first; i < end; ++i) {
                    double s = 0.0;
                    uint64_t e = off[i];
                    const uint64_t stop = off[i + 1];
                    const uint64_t ahead = std::min(stop, ahead_end);
                    for (; e < ahead; ++e) {
                        __builtin_prefetch(x + col[e + GATHER_AHEAD]);
                        s += val[e] * x[col[e]];
                    }
                    for (; e < stop; ++e) s += val[e] * x[col[e]];
                    if constexpr (decltype(hinted)::value) {
                        __builtin_prefetch(past(val + stop, STREAM_AHEAD_BYTES), 0, 0);
                        __builtin_prefetch(past(val + stop, STREAM_AHEAD_BYTES + 64), 0, 0);
                        __builtin_prefetch(past(col + stop, STREAM_AHEAD_BYTES), 0, 0);
                    }
                    put<store>(y + int64_t(i) * incy, a ? *a * s : s);
                }
            };
            if (streamed)
                rows(std::true_type{});
            else
                rows(std::false_type{});
            return;
        }
        for (uint64_t i = first; i < end; ++i) {
            double s = 0.0;
            for (uint64_t e = off[i]; e < off[i + 1]; ++e) s += val[e] * x[int64_t(col[e]) * incx];
            put<store>(y + int64_t(i) * incy, a ? *a * s : s);
        }
    });
}

template <bool store>
void kernel_n(const sparseRowTable* t, const double* x, int64_t incx, double* y, int64_t incy,
              const double* alpha) {
    for_row_runs(t, [&](uint64_t first, uint64_t end) {
        for (uint64_t i = first; i < end; ++i) {
            sparse_prefetch_rows_real(t, i);
            const sparseRowReal* r = real_row(t, i);
            double s = 0.0;
            for (uint64_t e = 0; e < r->count; ++e)
                s += r->values[e] * x[int64_t(r->columns[e]) * incx];
            put<store>(y + int64_t(i) * incy, alpha ? *alpha * s : s);
        }
    });
}

void kernel_t(const sparseRowTable* t, const double* x, int64_t incx, double* y, int64_t incy,
              const double* alpha) {
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparse_prefetch_rows_real(t, i);
        const sparseRowReal* r = real_row(t, i);
        double s = alpha ? *alpha * x[int64_t(i) * incx] : x[int64_t(i) * incx];
        for (uint64_t e = 0; e < r->count; ++e)
            y[int64_t(r->columns[e]) * incy] += r->values[e] * s;
    }
}

void kernel_d(const sparseMatrix* A, const double* x, int64_t incx, double* y, int64_t incy,
              const double* alpha) {
    if (!A->diag) return;
    const double* d = A->diag;
    for (uint64_t i = 0; i < A->diag_length; ++i) {
        double v = d[i] * x[int64_t(i) * incx];
        y[int64_t(i) * incy] += alpha ? *alpha * v : v;
    }
}

// The N kernel's reads of x land anywhere in it: an x of several MiB in
// 4 KiB pages costs a walk of the page tables at nearly every entry, which
// took more of a product than the rows themselves. A product whose x is that
// large, and read at least once an element on average, gathers from a copy
// of x in 2 MiB pages, a block that each calling thread keeps for its next
// products (the same elements, so the same sums). Only where transparent huge
// pages are given on advice: where they are always given, a block that large
// has them already, and where never, a copy gains nothing. An x of more than
// 64 MiB is read where it is, as a copy kept that large would weigh on the
// memory of the thread's whole life.
constexpr uint64_t GATHER_COPY_MIN = uint64_t(1) << 19;
constexpr uint64_t GATHER_COPY_MAX = uint64_t(1) << 23;
constexpr size_t HUGE_PAGE = size_t(1) << 21;

class GatherBlock {
  public:
    GatherBlock() = default;
    GatherBlock(const GatherBlock&) = delete;
    GatherBlock& operator=(const GatherBlock&) = delete;
    ~GatherBlock() { release(); }
    // A copy of x[0 .. n), or null when no block can be had (x is read then).
    const double* copy_of(const double* x, uint64_t n) {
        if (n > capacity_ && !grow(n)) return nullptr;
        memcpy(data_, x, n * sizeof(double));
        return data_;
    }

  private:
    bool grow(uint64_t n) {
        release();
        if (n > (SIZE_MAX - 2 * HUGE_PAGE) / sizeof(double)) return false;
        const size_t bytes = (n * sizeof(double) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        // One huge page more, so that the copy can start on a boundary of one.
        const size_t length = bytes + HUGE_PAGE;
        void* map =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) return false;
        const uintptr_t at = (reinterpret_cast<uintptr_t>(map) + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
        madvise(reinterpret_cast<void*>(at), bytes, MADV_HUGEPAGE);
        map_ = map;
        length_ = length;
        data_ = reinterpret_cast<double*>(at);
        capacity_ = bytes / sizeof(double);
        return true;
    }
    void release() {
        if (map_) munmap(map_, length_);
        map_ = nullptr;
        length_ = 0;
        data_ = nullptr;
        capacity_ = 0;
    }
    void* map_ = nullptr;
    size_t length_ = 0;
    double* data_ = nullptr;
    uint64_t capacity_ = 0;
};

const double* gather_source(const sparseMatrix* A, const double* x, int64_t incx) {
    if (incx != 1 || A->cols < GATHER_COPY_MIN || A->cols > GATHER_COPY_MAX ||
        A->table->count < A->cols || !huge_pages_on_advice())
        return x;
    thread_local GatherBlock block;
    const double* copy = block.copy_of(x, A->cols);
    return copy ? copy : x;
}

template <bool store>
void apply_n(const sparseMatrix* A, const double* x, int64_t incx, double* y, int64_t incy,
             const double* alpha) {
    const double* gx = gather_source(A, x, incx);
    // The packed rows from a matrix's second product on (or whenever
    // another kernel had them made): 12 bytes an entry and 8 a row
    // against the row lists' 16 and 48, which a product reads at
    // memory's speed; the copy costs about a product once.
    if (const sparsePacked* p = sparse_packed_real(A))
        kernel_n_packed<store>(p, gx, incx, y, incy, alpha);
    else
        kernel_n<store>(A->table, gx, incx, y, incy, alpha);
}

void apply_real(unsigned plan, const sparseMatrix* A, const double* x, int64_t incx, double* y,
                int64_t incy, const double* alpha) {
    if (plan & K_N) apply_n<false>(A, x, incx, y, incy, alpha);
    if (plan & K_T) kernel_t(A->table, x, incx, y, incy, alpha);
    if (plan & K_D) kernel_d(A, x, incx, y, incy, alpha);
}

int check_real_times(int op, const sparseMatrix* A, const void* x, const void* y) {
    if (!A) return SPARSE_ERR_NULL;
    if (op != SPARSE_NO_TRANSPOSE && op != SPARSE_TRANSPOSE) return SPARSE_ERR_TRANSPOSE;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_NOT_VALID;
    if (!x || !y) return SPARSE_ERR_NULL_ARRAY;
    // The row lists are read in their real form.
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    return SPARSE_OK;
}

void times_matrix_real(int op, uint64_t n, const sparseMatrix* A, const double* B, double* C,
                       const double* alpha) {
    unsigned plan = real_plan(A, op == SPARSE_TRANSPOSE);
    for (uint64_t k = 0; k < n; ++k)
        apply_real(plan, A, B + k, int64_t(n), C + k, int64_t(n), alpha);
}

// ---- Complex kernels ----

struct CVec {
    const double* re;
    const double* im;
    int64_t inc;
};
struct CVecOut {
    double* re;
    double* im;
    int64_t inc;
};

inline double sign_of(int conj) {
    return conj == SPARSE_CONJ ? -1.0 : 1.0;
}

void kernel_n_complex(const sparseRowTable* t, int conj, CVec x, CVecOut y, double are,
                      double aim) {
    double sg = sign_of(conj);
    for_row_runs(t, [&](uint64_t first, uint64_t end) {
        for (uint64_t i = first; i < end; ++i) {
            sparse_prefetch_rows_complex(t, i);
            const sparseRowComplex* r = complex_row(t, i);
            double sre = 0.0, sim = 0.0;
            for (uint64_t e = 0; e < r->count; ++e) {
                int64_t p = int64_t(r->columns[e]) * x.inc;
                double pre, pim;
                sparse_complex_mul(&pre, &pim, r->re[e], sg * r->im[e], x.re[p], x.im[p]);
                sparse_complex_add_into(&sre, &sim, pre, pim);
            }
            sparse_complex_mul(&sre, &sim, are, aim, sre, sim);
            int64_t q = int64_t(i) * y.inc;
            sparse_complex_add_into(&y.re[q], &y.im[q], sre, sim);
        }
    });
}

void kernel_t_complex(const sparseRowTable* t, int conj, CVec x, CVecOut y, double are,
                      double aim) {
    double sg = sign_of(conj);
    for (uint64_t i = 0; i < t->rows; ++i) {
        sparse_prefetch_rows_complex(t, i);
        const sparseRowComplex* r = complex_row(t, i);
        int64_t p = int64_t(i) * x.inc;
        double sre, sim;
        sparse_complex_mul(&sre, &sim, are, aim, x.re[p], x.im[p]);
        for (uint64_t e = 0; e < r->count; ++e) {
            int64_t q = int64_t(r->columns[e]) * y.inc;
            double pre, pim;
            sparse_complex_mul(&pre, &pim, r->re[e], sg * r->im[e], sre, sim);
            sparse_complex_add_into(&y.re[q], &y.im[q], pre, pim);
        }
    }
}

// The hermitian diagonal holds real parts only.
void kernel_d_complex(const sparseMatrix* A, int conj, bool hermitian, CVec x, CVecOut y,
                      double are, double aim) {
    if (!A->diag) return;
    double sg = sign_of(conj);
    for (uint64_t i = 0; i < A->diag_length; ++i) {
        double dre = A->diag[i], dim = hermitian ? 0.0 : sg * A->diag[i + A->diag_length];
        int64_t p = int64_t(i) * x.inc, q = int64_t(i) * y.inc;
        double pre, pim;
        sparse_complex_mul(&pre, &pim, dre, dim, x.re[p], x.im[p]);
        sparse_complex_mul(&pre, &pim, are, aim, pre, pim);
        sparse_complex_add_into(&y.re[q], &y.im[q], pre, pim);
    }
}

void apply_complex(int op, const sparseMatrix* A, CVec x, CVecOut y, double are, double aim) {
    if (sparse_is_hermitian(A)) {
        bool t = op == SPARSE_TRANSPOSE;
        kernel_n_complex(A->table, t ? SPARSE_CONJ : SPARSE_NO_CONJ, x, y, are, aim);
        kernel_t_complex(A->table, t ? SPARSE_NO_CONJ : SPARSE_CONJ, x, y, are, aim);
        kernel_d_complex(A, SPARSE_NO_CONJ, true, x, y, are, aim);
        return;
    }
    int conj = op == SPARSE_CONJ_TRANSPOSE ? SPARSE_CONJ : SPARSE_NO_CONJ;
    unsigned plan = real_plan(A, op != SPARSE_NO_TRANSPOSE);
    if (plan & K_N) kernel_n_complex(A->table, conj, x, y, are, aim);
    if (plan & K_T) kernel_t_complex(A->table, conj, x, y, are, aim);
    if (plan & K_D) kernel_d_complex(A, conj, false, x, y, are, aim);
}

bool complex_code(int op) {
    return op == SPARSE_NO_TRANSPOSE || op == SPARSE_TRANSPOSE || op == SPARSE_CONJ_TRANSPOSE;
}

} // namespace

// ---- Real products with dense operands ----

int sparse_times_vector_real(int op, sparseMatrix* A, const double* x, double* y) {
    if (int s = check_real_times(op, A, x, y)) return s;
    apply_real(real_plan(A, op == SPARSE_TRANSPOSE), A, x, 1, y, 1, nullptr);
    return SPARSE_OK;
}

int sparse_times_vector_alpha_real(int op, sparseMatrix* A, const double* x, int64_t incx,
                                   double* y, int64_t incy, double alpha) {
    if (!A) return SPARSE_ERR_NULL;
    if (op != SPARSE_NO_TRANSPOSE && op != SPARSE_TRANSPOSE) return SPARSE_ERR_TRANSPOSE;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_NOT_VALID;
    if (!x) return SPARSE_ERR_NULL_ARRAY;
    if (incx == 0) return SPARSE_ERR_ARGUMENT;
    if (!y) return SPARSE_ERR_NULL_ARRAY;
    if (incy == 0) return SPARSE_ERR_ARGUMENT;
    if (sparse_is_complex(A)) return SPARSE_ERR_NOT_REAL;
    apply_real(real_plan(A, op == SPARSE_TRANSPOSE), A, x, incx, y, incy, &alpha);
    return SPARSE_OK;
}

int sparse_times_matrix_real(int op, uint64_t n, sparseMatrix* A, const double* B, double* C) {
    if (int s = check_real_times(op, A, B, C)) return s;
    times_matrix_real(op, n, A, B, C, nullptr);
    return SPARSE_OK;
}

int sparse_times_matrix_alpha_real(int op, uint64_t n, sparseMatrix* A, const double* B, double* C,
                                   double alpha) {
    if (int s = check_real_times(op, A, B, C)) return s;
    times_matrix_real(op, n, A, B, C, &alpha);
    return SPARSE_OK;
}

// ---- Complex products with dense operands ----

int sparse_times_vector_complex(int op, sparseMatrix* A, const double* x_re, const double* x_im,
                                int64_t incx, double* y_re, double* y_im, int64_t incy,
                                double alpha_re, double alpha_im) {
    if (!A) return SPARSE_ERR_NULL;
    if (!complex_code(op)) return SPARSE_ERR_TRANSPOSE;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_NOT_VALID;
    if (!x_re || !x_im) return SPARSE_ERR_NULL_ARRAY;
    if (incx == 0) return SPARSE_ERR_ARGUMENT;
    if (!y_re || !y_im) return SPARSE_ERR_NULL_ARRAY;
    if (incy == 0) return SPARSE_ERR_ARGUMENT;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    apply_complex(op, A, {x_re, x_im, incx}, {y_re, y_im, incy}, alpha_re, alpha_im);
    return SPARSE_OK;
}

int sparse_times_matrix_complex(int op, uint64_t n, sparseMatrix* A, const double* B_re,
                                const double* B_im, uint64_t ldb, double* C_re, double* C_im,
                                uint64_t ldc, double alpha_re, double alpha_im) {
    if (!A) return SPARSE_ERR_NULL;
    if (!complex_code(op)) return SPARSE_ERR_TRANSPOSE;
    if (A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_NOT_VALID;
    if (!B_re || !B_im) return SPARSE_ERR_NULL_ARRAY;
    if (n == 0 || ldb == 0) return SPARSE_ERR_ARGUMENT;
    if (!C_re || !C_im) return SPARSE_ERR_NULL_ARRAY;
    if (ldc == 0) return SPARSE_ERR_ARGUMENT;
    if (!sparse_is_complex(A)) return SPARSE_ERR_NOT_COMPLEX;
    int64_t s = int64_t(n);
    for (uint64_t k = 0; k < n; ++k)
        apply_complex(op, A, {B_re + k, B_im + k, s}, {C_re + k, C_im + k, s}, alpha_re, alpha_im);
    return SPARSE_OK;
}

// ---- Engine entries of the products ----

// y = A x. A general matrix whose row table gives every row of y has each
// element of y written once by the row kernel, with the bits of the sum
// into a cleared y, instead of a pass that clears y first (a sixth of the
// memory traffic of a product of ten entries a row).
int sp_times_vector_real(sparseMatrix* A, const double* x, double* y) {
    if (!A) return SPARSE_ERR_NULL;
    const int s = check_real_times(SPARSE_NO_TRANSPOSE, A, x, y);
    const unsigned plan = s == SPARSE_OK ? real_plan(A, false) : 0;
    if (plan == K_N && A->table->rows == A->rows) {
        apply_n<true>(A, x, 1, y, 1, nullptr);
        return SPARSE_OK;
    }
    if (y) std::fill(y, y + A->rows, 0.0);
    if (s) return s;
    apply_real(plan, A, x, 1, y, 1, nullptr);
    return SPARSE_OK;
}

int sp_times_vector_complex(sparseMatrix* A, const double* x_re, const double* x_im, double* y_re,
                            double* y_im) {
    if (!A) return SPARSE_ERR_NULL;
    if (y_re) std::fill(y_re, y_re + A->rows, 0.0);
    if (y_im) std::fill(y_im, y_im + A->rows, 0.0);
    return sparse_times_vector_complex(SPARSE_NO_TRANSPOSE, A, x_re, x_im, 1, y_re, y_im, 1, 1.0,
                                       0.0);
}

int sp_times_vector_op_real(int op, sparseMatrix* A, const double* x, double* y) {
    return sparse_times_vector_real(op, A, x, y);
}

int sp_times_vector_op_complex(int op, sparseMatrix* A, const double* x_re, const double* x_im,
                               double* y_re, double* y_im, double alpha_re, double alpha_im) {
    return sparse_times_vector_complex(op, A, x_re, x_im, 1, y_re, y_im, 1, alpha_re, alpha_im);
}

int sp_times_matrix_real(sparseMatrix* A, const double* B, uint64_t n, double* C) {
    if (!A) return SPARSE_ERR_NULL;
    if (C) std::fill(C, C + A->rows * n, 0.0);
    return sparse_times_matrix_real(SPARSE_NO_TRANSPOSE, n, A, B, C);
}

int sp_times_matrix_complex(sparseMatrix* A, const double* B_re, const double* B_im, uint64_t ldb,
                            uint64_t n, double* C_re, double* C_im) {
    if (!A) return SPARSE_ERR_NULL;
    if (C_re) std::fill(C_re, C_re + A->rows * n, 0.0);
    if (C_im) std::fill(C_im, C_im + A->rows * n, 0.0);
    return sparse_times_matrix_complex(SPARSE_NO_TRANSPOSE, n, A, B_re, B_im, ldb, C_re, C_im, n,
                                       1.0, 0.0);
}

namespace {

// The dense operands must fit op(A): B has op(A)'s columns as rows, C
// op(A)'s rows and B's columns, or the kernels would reach past them.
int check_dense_shapes(int op, const sparseMatrix* A, const sparseDenseOperand* B,
                       const sparseDenseOperand* C) {
    if (!A) return SPARSE_ERR_NULL;
    if (!B || !C || !B->data || !C->data) return SPARSE_ERR_NULL_ARRAY;
    bool tr = op != SPARSE_NO_TRANSPOSE;
    uint64_t r = tr ? A->cols : A->rows, c = tr ? A->rows : A->cols;
    if (B->rows != c || C->rows != r || C->cols != B->cols) return SPARSE_ERR_DIMENSIONS;
    return SPARSE_OK;
}

} // namespace

int sp_times_dense_real(int op, sparseMatrix* A, const sparseDenseOperand* B,
                        sparseDenseOperand* C) {
    if (B && C && (B->field != SPARSE_PROP_REAL || C->field != SPARSE_PROP_REAL))
        return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_dense_shapes(op, A, B, C)) return s;
    return sparse_times_matrix_real(op, B->cols, A, B->data, C->data);
}

int sp_times_dense_alpha_real(int op, sparseMatrix* A, const sparseDenseOperand* B,
                              sparseDenseOperand* C, double alpha) {
    if (B && C && (B->field != SPARSE_PROP_REAL || C->field != SPARSE_PROP_REAL))
        return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_dense_shapes(op, A, B, C)) return s;
    return sparse_times_matrix_alpha_real(op, B->cols, A, B->data, C->data, alpha);
}

int sp_times_dense_complex(int op, sparseMatrix* A, const sparseDenseOperand* B,
                           sparseDenseOperand* C, double alpha_re, double alpha_im) {
    if (B && C && (B->field != SPARSE_PROP_COMPLEX || C->field != SPARSE_PROP_COMPLEX))
        return SPARSE_ERR_NOT_COMPLEX;
    if (int s = check_dense_shapes(op, A, B, C)) return s;
    uint64_t bn = B->rows * B->cols, cn = C->rows * C->cols;
    return sparse_times_matrix_complex(op, B->cols, A, B->data, B->data + bn, B->rows, C->data,
                                       C->data + cn, C->cols, alpha_re, alpha_im);
}

// ---- Triangular solves ----

namespace {

int check_solve(int op, const sparseMatrix* A, bool complex) {
    if (complex ? !complex_code(op) : op != SPARSE_NO_TRANSPOSE && op != SPARSE_TRANSPOSE)
        return SPARSE_ERR_TRANSPOSE;
    if (!A || A->state != SPARSE_STATE_VALID || !A->table) return SPARSE_ERR_NOT_VALID;
    if (!sparse_is_lower(A) && !sparse_is_upper(A)) return SPARSE_ERR_NOT_TRIANGULAR;
    return SPARSE_OK;
}

// The substitutions read one diagonal value per column: a matrix that is not
// square has no such diagonal.
int check_square(const sparseMatrix* A, bool complex) {
    if (sparse_is_complex(A) != complex)
        return complex ? SPARSE_ERR_NOT_COMPLEX : SPARSE_ERR_NOT_REAL;
    if (A->rows != A->cols || !A->diag || A->diag_length < A->cols) return SPARSE_ERR_DIMENSIONS;
    return SPARSE_OK;
}

bool backward(const sparseMatrix* A, int op) {
    return sparse_is_upper(A) ? op == SPARSE_NO_TRANSPOSE : op != SPARSE_NO_TRANSPOSE;
}

int solve_real(int op, const sparseMatrix* A, double* x, int64_t inc, double alpha) {
    if (alpha == 0.0) return SPARSE_ERR_ARGUMENT;
    if (int s = check_square(A, false)) return s;
    uint64_t n = A->cols;
    const double* d = A->diag;
    for (uint64_t i = 0; i < n; ++i)
        if (d[i] == 0.0) return SPARSE_ERR_DIAG_ZERO;
    const sparseRowTable* t = A->table;
    if (backward(A, op)) {
        for (uint64_t i = n; i-- > 0;) {
            const sparseRowReal* r = real_row(t, i);
            double s = 0.0;
            for (uint64_t e = 0; e < r->count; ++e)
                s += r->values[e] * x[int64_t(r->columns[e]) * inc];
            x[int64_t(i) * inc] = (x[int64_t(i) * inc] - s) / d[i];
        }
    } else {
        for (uint64_t i = 0; i < n; ++i) {
            double xi = x[int64_t(i) * inc] /= d[i];
            const sparseRowReal* r = real_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e)
                x[int64_t(r->columns[e]) * inc] -= r->values[e] * xi;
        }
    }
    if (alpha != 1.0) {
        double inv = 1.0 / alpha;
        for (uint64_t i = 0; i < n; ++i) x[int64_t(i) * inc] *= inv;
    }
    return SPARSE_OK;
}

int solve_complex(int op, const sparseMatrix* A, double* xre, double* xim, int64_t inc, double are,
                  double aim) {
    if (are == 0.0 && aim == 0.0) return SPARSE_ERR_ARGUMENT;
    if (int s = check_square(A, true)) return s;
    uint64_t n = A->cols;
    const double* dre = A->diag;
    const double* dim = A->diag + A->diag_length;
    for (uint64_t i = 0; i < n; ++i)
        if (dre[i] == 0.0 && dim[i] == 0.0) return SPARSE_ERR_DIAG_ZERO;
    double sg = op == SPARSE_CONJ_TRANSPOSE ? -1.0 : 1.0;
    const sparseRowTable* t = A->table;
    if (backward(A, op)) {
        for (uint64_t i = n; i-- > 0;) {
            const sparseRowComplex* r = complex_row(t, i);
            double sre = 0.0, sim = 0.0;
            for (uint64_t e = 0; e < r->count; ++e) {
                int64_t p = int64_t(r->columns[e]) * inc;
                double pre, pim;
                sparse_complex_mul(&pre, &pim, r->re[e], sg * r->im[e], xre[p], xim[p]);
                sparse_complex_add_into(&sre, &sim, pre, pim);
            }
            int64_t q = int64_t(i) * inc;
            sparse_complex_div(&xre[q], &xim[q], xre[q] - sre, xim[q] - sim, dre[i], sg * dim[i]);
        }
    } else {
        for (uint64_t i = 0; i < n; ++i) {
            int64_t q = int64_t(i) * inc;
            sparse_complex_div_into(&xre[q], &xim[q], dre[i], sg * dim[i]);
            const sparseRowComplex* r = complex_row(t, i);
            for (uint64_t e = 0; e < r->count; ++e) {
                int64_t p = int64_t(r->columns[e]) * inc;
                double pre, pim;
                sparse_complex_mul(&pre, &pim, r->re[e], sg * r->im[e], xre[q], xim[q]);
                xre[p] -= pre;
                xim[p] -= pim;
            }
        }
    }
    if (!(are == 1.0 && aim == 0.0))
        for (uint64_t i = 0; i < n; ++i) {
            int64_t q = int64_t(i) * inc;
            sparse_complex_div_into(&xre[q], &xim[q], are, aim);
        }
    return SPARSE_OK;
}

} // namespace

int sparse_solve_triangular_real(int op, sparseMatrix* A, double* x, int64_t incx, double alpha) {
    if (int s = check_solve(op, A, false)) return s;
    if (!x) return SPARSE_ERR_NULL_ARRAY;
    if (incx == 0) return SPARSE_ERR_ARGUMENT;
    return solve_real(op, A, x, incx, alpha);
}

int sparse_solve_triangular_dense_real(int op, uint64_t rows, sparseMatrix* A, double* X,
                                       uint64_t cols, double alpha) {
    if (int s = check_solve(op, A, false)) return s;
    if (!X) return SPARSE_ERR_NULL_ARRAY;
    if (cols == 0 || rows == 0) return SPARSE_ERR_ARGUMENT;
    if (rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t k = 0; k < cols; ++k)
        if (int s = solve_real(op, A, X + k, int64_t(cols), alpha)) return s;
    return SPARSE_OK;
}

int sparse_solve_triangular_complex(int op, sparseMatrix* A, double* x_re, double* x_im,
                                    int64_t incx, double alpha_re, double alpha_im) {
    if (int s = check_solve(op, A, true)) return s;
    if (!x_re || !x_im) return SPARSE_ERR_NULL_ARRAY;
    if (incx == 0) return SPARSE_ERR_ARGUMENT;
    return solve_complex(op, A, x_re, x_im, incx, alpha_re, alpha_im);
}

int sparse_solve_triangular_dense_complex(int op, uint64_t rows, sparseMatrix* A, double* X_re,
                                          double* X_im, uint64_t cols, double alpha_re,
                                          double alpha_im) {
    if (int s = check_solve(op, A, true)) return s;
    if (!X_re || !X_im) return SPARSE_ERR_NULL_ARRAY;
    if (cols == 0 || rows == 0) return SPARSE_ERR_ARGUMENT;
    if (rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    for (uint64_t k = 0; k < cols; ++k)
        if (int s = solve_complex(op, A, X_re + k, X_im + k, int64_t(cols), alpha_re, alpha_im))
            return s;
    return SPARSE_OK;
}

int sp_solve_triangular_real(int op, sparseMatrix* A, double* x, double alpha) {
    return sparse_solve_triangular_real(op, A, x, 1, alpha);
}

int sp_solve_triangular_dense_real(int op, sparseMatrix* A, sparseDenseOperand* X, double alpha) {
    if (!X) return SPARSE_ERR_NULL_ARRAY;
    return sparse_solve_triangular_dense_real(op, X->rows, A, X->data, X->cols, alpha);
}

int sp_solve_triangular_complex(int op, sparseMatrix* A, double* x, double alpha_re,
                                double alpha_im) {
    if (!A) return SPARSE_ERR_NOT_VALID;
    uint64_t n = op == SPARSE_NO_TRANSPOSE ? A->cols : A->rows;
    return sparse_solve_triangular_complex(op, A, x, x ? x + n : nullptr, 1, alpha_re, alpha_im);
}

int sp_solve_triangular_dense_complex(int op, sparseMatrix* A, sparseDenseOperand* X,
                                      double alpha_re, double alpha_im) {
    if (!X) return SPARSE_ERR_NULL_ARRAY;
    if (X->field != SPARSE_PROP_COMPLEX) return SPARSE_ERR_NOT_COMPLEX;
    uint64_t n = X->rows * X->cols;
    return sparse_solve_triangular_dense_complex(
        op, X->rows, A, X->data, X->data ? X->data + n : nullptr, X->cols, alpha_re, alpha_im);
}
