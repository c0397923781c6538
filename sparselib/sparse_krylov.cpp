// Complex CG and BiCG, power iteration with deflation and the Lanczos and
// Arnoldi processes. Each routine allocates its vectors once and reuses them
// in every step; the matrix enters only through products y := op(A) x formed
// from a zeroed y.
#include "sparse_krylov.h"

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dense_vec_kernels.h"

namespace {

using cplx = std::complex<double>;

// A complex vector inside one block of 2n doubles.
struct CVec {
    // Both pointers borrow storage from a std::vector that must outlive the pair and not be
    // resized; swapping two CVecs exchanges pointers and moves no numbers.
    double* re;
    // Vectors made by split have im == re + n, so one memcpy of 2n doubles from re covers both
    // parts. The complex Arnoldi process keeps the parts m n doubles apart, so helpers taking a
    // CVec must not assume adjacency.
    double* im;
};
// v must already hold 2n doubles; nothing here checks it.
CVec split(std::vector<double>& v, uint64_t n) {
    return {v.data(), v.data() + n};
}

int real_product(sparseMatrix* A, const double* x, double* y) {
    std::memset(y, 0, A->rows * sizeof(double));
    return sparse_times_vector_alpha_real(SPARSE_NO_TRANSPOSE, A, x, 1, y, 1, 1.0);
}

int complex_product(int op, sparseMatrix* A, CVec x, CVec y) {
    // The result has as many elements as op(A) has rows: A->rows untransposed, A->cols for the
    // transposed product of BiCG.
    const uint64_t m = op == SPARSE_NO_TRANSPOSE ? A->rows : A->cols;
    // Each part is cleared by its own call because the two blocks need not be adjacent.
    std::memset(y.re, 0, m * sizeof(double));
    std::memset(y.im, 0, m * sizeof(double));
    return sp_times_vector_op_complex(op, A, x.re, x.im, y.re, y.im, 1.0, 0.0);
}

cplx dot(uint64_t n, CVec x, CVec y) {
    double re, im;
    cvec_dot(n, x.re, x.im, y.re, y.im, &re, &im);
    return {re, im};
}

void axpy(uint64_t n, cplx a, CVec x, CVec y) {
    cvec_axpy(n, a.real(), a.imag(), x.re, x.im, y.re, y.im);
}

void xpby(uint64_t n, CVec x, cplx b, CVec y) {
    cvec_xpby(n, x.re, x.im, b.real(), b.imag(), y.re, y.im);
}

// Each part is tested on its own, not the modulus: with eps = 1, z = 0.9 + 0.9i passes although
// |z| is about 1.27. A NaN part fails the comparison, so it does not count as converged.
bool within(cplx z, double eps) {
    return std::fabs(z.real()) <= eps && std::fabs(z.imag()) <= eps;
}

cplx csqrt(cplx z) {
    double re, im;
    cplx_sqrt(z.real(), z.imag(), &re, &im);
    return {re, im};
}

// x := x / s element by element.
void divide(uint64_t n, CVec x, cplx s) {
    for (uint64_t i = 0; i < n; ++i) {
        const cplx q = cplx(x.re[i], x.im[i]) / s;
        x.re[i] = q.real();
        x.im[i] = q.imag();
    }
}

// Scales a complex start vector to v.v = 1. The projections of the complex
// processes are bilinear, so they hold only for vectors of bilinear length 1;
// a start of unit 2-norm alone would make the first column of T or H wrong.
// The 2-norm scaling first keeps v.v away from overflow and underflow.
void unit_start(uint64_t n, CVec v) {
    cvec_normalize2(n, v.re, v.im, nullptr);
    // Example with n = 1 and start 3i: the 2-norm scaling gives i, v.v is then i * i = -1, its
    // principal root is i, and i / i = 1, whose bilinear square is 1 as required.
    divide(n, v, csqrt(dot(n, v, v)));
}

// Vectors of n doubles each, zero-filled; false when storage is exhausted.
template <size_t K> bool allocate(std::vector<double> (&v)[K], uint64_t n) {
    try {
        for (auto& x : v) x.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The checks the four Krylov processes share; the result's shape and field.
int check_process(sparseMatrix* A, uint64_t m, sparseDenseOperand* out, bool complex) {
    if (!A) return SPARSE_ERR_NULL;
    if (!out || !out->data) return SPARSE_ERR_NULL_ARRAY;
    // A passing m lies in 1 .. n, so the processes may index row m - 1 and need no case for an
    // empty matrix.
    if (m == 0 || m > A->cols || A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    out->rows = m;
    out->cols = m;
    out->field = complex ? SPARSE_PROP_COMPLEX : SPARSE_PROP_REAL;
    // The processes write only the positions they compute, so this clearing supplies the zeros
    // elsewhere in T and H. The caller's buffer must hold m * m doubles, or 2 * m * m for a
    // complex result: 18 for m = 3.
    std::memset(out->data, 0, (complex ? 2 : 1) * m * m * sizeof(double));
    return SPARSE_OK;
}

struct MatrixDeleter {
    void operator()(sparseMatrix* A) const { sparse_destroy(A); }
};
using MatrixPtr = std::unique_ptr<sparseMatrix, MatrixDeleter>;

// Power iteration on A and on each deflated matrix after it; store(k, v) gets
// the k-th eigenvector (unit 2-norm) and returns a status of its own.
template <class Store>
int deflation(sparseMatrix* A, int32_t maxit, double* values, double tol, Store store) {
    if (!A) return SPARSE_ERR_NULL;
    if (A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    if (!values) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t n = A->rows;
    std::vector<double> x;
    try {
        // At least one element is kept so that x.data() is not null for n = 0; sp_deflate_real
        // rejects a null vector before it looks at lambda.
        x.assign(n ? n : 1, 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // The first deflated copy with lambda 0 is A itself in general storage,
    // so that every power iteration runs on a matrix of the same form.
    sparseMatrix* first = nullptr;
    if (int st = sp_deflate_real(A, x.data(), 0.0, tol, &first)) return st;
    // Owning the working copy here lets each early return below release it; the caller's A is not
    // in this pointer and is not freed.
    MatrixPtr current(first);
    int status = SPARSE_OK;
    for (uint64_t k = 0; k < n; ++k) {
        double lambda = 0;
        // A failure ends the whole run, but eigenvalues and vectors stored for smaller k stay in
        // the caller's arrays.
        if (int st = sp_power_iteration(current.get(), maxit, x.data(), &lambda, tol)) return st;
        // The update A - lambda v v' removes the eigenvalue only when v'v = 1. For A = [2 1; 1 2]
        // with lambda 3 and v = (1, 1) / sqrt(2), the result [0.5 -0.5; -0.5 0.5] has eigenvalues
        // 0 and 1; with v = (1, 1) unscaled, the 3 would turn into -3 and be found again.
        vec_normalize2(n, x.data(), nullptr);
        values[k] = lambda;
        if (lambda == 0) {
            status = SPARSE_ERR_ZERO_EIGENVALUE;
            continue;
        }
        if (int st = store(k, x.data())) return st;
        // No eigenvalue is left to find after the last one, so the final deflated matrix is not
        // built.
        if (k + 1 == n) break;
        sparseMatrix* next = nullptr;
        if (int st = sp_deflate_real(current.get(), x.data(), lambda, tol, &next)) return st;
        // The old matrix is destroyed only now, since the new one was built by copying from it.
        current.reset(next);
    }
    return status;
}

} // namespace

void sp_random_start_vector(uint64_t n, double* x) {
    // rand() draws on state shared by the whole process, so start vectors, and with them the
    // rounding of results, depend on srand and on earlier calls.
    for (uint64_t i = 0; i < n; ++i) x[i] = double(int32_t(std::rand() - 0x3fffffff));
    vec_scale_maxabs(n, x, nullptr);
}

int sp_conjgrad_complex(sparseMatrix* A, double* b, int32_t maxit, double eps) {
    if (!A) return SPARSE_ERR_NULL;
    if (!b) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t n = A->cols;
    std::vector<double> v[4];
    if (!allocate(v, 2 * n)) return SPARSE_ERR_MEMORY;
    const CVec r = split(v[0], n), p = split(v[1], n), Ap = split(v[2], n), x = split(v[3], n);
    // b and r share the layout of real block then imaginary block, so one copy fills both parts.
    std::memcpy(r.re, b, 2 * n * sizeof(double));
    cplx rr = dot(n, r, r);
    // A right side that already passes skips the loop, and the zero-filled x is returned as the
    // solution.
    if (!within(rr, eps)) {
        std::memcpy(p.re, b, 2 * n * sizeof(double));
        for (int64_t k = 0;; ++k) {
            if (int st = complex_product(SPARSE_NO_TRANSPOSE, A, p, Ap)) return st;
            const cplx pAp = dot(n, p, Ap);
            // Tested before pAp is used as a divisor in alpha.
            if (within(pAp, eps)) break;
            const cplx alpha = rr / pAp;
            axpy(n, alpha, p, x);
            axpy(n, -alpha, Ap, r);
            const cplx rr_new = dot(n, r, r);
            if (within(rr_new, eps)) break;
            // Placed after the convergence test, so the last permitted iteration may still
            // succeed: maxit = 0 allows one iteration, maxit = 2 allows three (k = 0, 1, 2). b has
            // not been written at this point.
            if (k >= maxit) return SPARSE_ERR_NO_CONVERGENCE;
            // The new direction is r + beta p with beta = new r.r / old r.r, so rr must keep the
            // old value until this line is done.
            xpby(n, r, rr_new / rr, p);
            rr = rr_new;
        }
    }
    std::memcpy(b, x.re, 2 * n * sizeof(double));
    return SPARSE_OK;
}

int sp_biconjgrad_complex(sparseMatrix* A, double* b, int32_t maxit, double eps) {
    if (!A) return SPARSE_ERR_NULL;
    if (!b) return SPARSE_ERR_NULL_ARRAY;
    const uint64_t n = A->cols;
    std::vector<double> v[9];
    if (!allocate(v, 2 * n)) return SPARSE_ERR_MEMORY;
    const CVec r = split(v[0], n), rt = split(v[1], n), p = split(v[2], n), pt = split(v[3], n),
               Ap = split(v[4], n), Atp = split(v[5], n), r_old = split(v[6], n),
               rt_old = split(v[7], n), x = split(v[8], n);
    const size_t bytes = 2 * n * sizeof(double);
    // r_old and rt_old start as b because the first step changes r and rt, and the first beta
    // needs their values from before it. Ap, Atp and x are left at zero.
    for (double* d : {r.re, rt.re, p.re, pt.re, r_old.re, rt_old.re}) std::memcpy(d, b, bytes);
    // One step: the products, then x, r and r~ moved along p and p~.
    auto step = [&]() -> int {
        if (int st = complex_product(SPARSE_NO_TRANSPOSE, A, p, Ap)) return st;
        if (int st = complex_product(SPARSE_TRANSPOSE, A, pt, Atp)) return st;
        // alpha must come from the residuals before the updates below change them.
        const cplx alpha = dot(n, rt, r) / dot(n, pt, Ap);
        axpy(n, alpha, p, x);
        axpy(n, -alpha, Ap, r);
        axpy(n, -alpha, Atp, rt);
        return SPARSE_OK;
    };
    if (!vec_within_tol(2 * n, r.re, eps)) {
        // The first step runs outside the loop since p and pt are already the starting directions
        // and need no beta.
        if (int st = step()) return st;
        for (int64_t k = 0; !vec_within_tol(2 * n, r.re, eps); ++k) {
            // Counts the steps after the first: maxit = 0 fails after one step, maxit = 2 after
            // three. A NaN in r keeps the loop going until this limit ends it.
            if (k >= maxit) return SPARSE_ERR_NO_CONVERGENCE;
            // beta compares the current residual pair with the one before the last step, so it is
            // formed before the copies below overwrite r_old and rt_old.
            const cplx beta = dot(n, rt, r) / dot(n, rt_old, r_old);
            std::memcpy(r_old.re, r.re, bytes);
            std::memcpy(rt_old.re, rt.re, bytes);
            xpby(n, r, beta, p);
            xpby(n, rt, beta, pt);
            if (int st = step()) return st;
        }
    }
    std::memcpy(b, x.re, bytes);
    return SPARSE_OK;
}

int sp_eigen_ratio_test(double* lambda, const double* y, const double* x, uint64_t n, double tol) {
    double l = 0;
    // The test i-- > 0 lets an unsigned index run down to 0 and skips the loop for n = 0.
    for (uint64_t i = n; i-- > 0;)
        if (x[i] != 0 && y[i] != 0) {
            l = y[i] / x[i];
            break;
        }
    // Still zero when no index has both elements nonzero, as for a zero y; no eigenvalue is
    // reported then.
    if (l == 0) return 0;
    // With x = (0, 2, 1) and y = (0, 6, 3), l = 3 and all differences are 0. With y = (0, 6, 3.5),
    // l = 3.5 and element 1 differs by 1, which fails for a smaller tol. The negated comparison
    // also rejects NaN.
    for (uint64_t i = 0; i < n; ++i)
        if (!(std::fabs(x[i] * l - y[i]) <= tol)) return 0;
    *lambda = l;
    return 1;
}

int sp_power_iteration(sparseMatrix* A, int32_t maxit, double* x_out, double* lambda, double tol) {
    if (!A) return SPARSE_ERR_NULL;
    if (!x_out || !lambda) return SPARSE_ERR_NULL_ARRAY;
    if (A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t n = A->cols;
    std::vector<double> v[2];
    if (!allocate(v, n)) return SPARSE_ERR_MEMORY;
    std::vector<double>&x = v[0], &y = v[1];
    sp_random_start_vector(n, x.data());
    // One product precedes the loop, so maxit steps cost up to maxit + 1 products.
    if (int st = real_product(A, x.data(), y.data())) return st;
    for (int32_t k = 0; k < maxit; ++k) {
        // The vectors trade buffers without copying: the last image becomes x, and the old x is
        // overwritten by the next product.
        std::swap(x, y);
        if (int st = real_product(A, x.data(), y.data())) return st;
        double l;
        // y must still be the unscaled A x here, because the ratio y_i / x_i is the eigenvalue
        // estimate; hence the scaling comes after the test.
        if (sp_eigen_ratio_test(&l, y.data(), x.data(), n, tol)) {
            std::memcpy(x_out, x.data(), n * sizeof(double));
            *lambda = l;
            return SPARSE_OK;
        }
        // Keeps the iterate from growing or shrinking by about |lambda| per step until it
        // overflows or vanishes.
        vec_scale_maxabs(n, y.data(), nullptr);
    }
    // Besides slow convergence, a tie such as dominant eigenvalues 2 and -2 generally ends here,
    // since the iterate keeps alternating between two directions.
    return SPARSE_ERR_NO_CONVERGENCE;
}

int sp_deflate_real(const sparseMatrix* A, const double* v, double lambda, double tol,
                    sparseMatrix** out) {
    if (!out) return SPARSE_ERR_NULL_ARRAY;
    *out = nullptr;
    if (!A) return SPARSE_ERR_NULL;
    if (!v) return SPARSE_ERR_NULL_ARRAY;
    if (A->rows != A->cols) return SPARSE_ERR_DIMENSIONS;
    const uint64_t n = A->rows;
    std::vector<uint64_t> support;
    std::vector<double> row;
    try {
        // With lambda 0 the support stays empty and the result is a plain copy of A in general
        // storage.
        if (lambda != 0)
            for (uint64_t i = 0; i < n; ++i)
                if (v[i] != 0 && std::fabs(v[i]) >= tol) support.push_back(i);
        row.resize(support.size());
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // Held by a MatrixPtr so that a failing copy, insertion or end destroys the partial matrix on
    // return.
    MatrixPtr B(sparse_begin_real(n, n));
    if (!B) return SPARSE_ERR_MEMORY;
    int st = sparse_copy_into_real(B.get(), A);
    // Row i of the update, -lambda (v_i v_j) over the support: the product
    // v_i v_j rounds alike in both triangles, so a symmetric A gives an
    // exactly symmetric result. Ending the construction merges each
    // position's two entries into one sum.
    const uint64_t m = support.size();
    for (uint64_t a = 0; st == SPARSE_OK && a < m; ++a) {
        const double vi = v[support[a]];
        // For v = (0.6, 0, 0.8) and lambda = 10 the support is {0, 2}: row 0 receives -3.6 and
        // -4.8 in columns 0 and 2, row 2 receives -4.8 and -6.4, and row 1 is left alone.
        for (uint64_t b = 0; b < m; ++b) row[b] = -lambda * (vi * v[support[b]]);
        st = sparse_insert_row_real(B.get(), support[a], m, row.data(), support.data(),
                                    SPARSE_ZERO_BASED);
    }
    if (st == SPARSE_OK) st = sparse_end_real(B.get());
    // Ownership passes to the caller only once construction has ended without error.
    if (st == SPARSE_OK) *out = B.release();
    return st;
}

int sp_eigen_deflation_dense(sparseMatrix* A, int32_t maxit, double* vectors, double* values,
                             double tol) {
    return deflation(A, maxit, values, tol, [&](uint64_t k, const double* x) {
        const uint64_t n = A->rows;
        if (vectors)
            for (uint64_t i = 0; i < n; ++i) vectors[i * n + k] = x[i];
        return SPARSE_OK;
    });
}

int sp_eigen_deflation_list(sparseMatrix* A, int32_t maxit, double** vectors, double* values,
                            double tol) {
    // Cleared before any work, so that after a failure at any k the caller can tell stored arrays
    // from unused slots and free each one.
    if (vectors && A && A->rows == A->cols)
        for (uint64_t k = 0; k < A->rows; ++k) vectors[k] = nullptr;
    return deflation(A, maxit, values, tol, [&](uint64_t k, const double* x) {
        if (!vectors) return int(SPARSE_OK);
        const uint64_t n = A->rows;
        // Allocated with malloc because the caller owns the array and releases it with free;
        // arrays stored before a later failure remain the caller's too.
        auto* copy = static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
        if (!copy) return int(SPARSE_ERR_MEMORY);
        std::memcpy(copy, x, n * sizeof(double));
        vectors[k] = copy;
        return int(SPARSE_OK);
    });
}

int sp_lanczos_real(sparseMatrix* A, uint64_t m, sparseDenseOperand* T) {
    // A null A skips this test and gets its status from check_process.
    if (A && !sparse_is_symmetric(A)) return SPARSE_ERR_NOT_SYMMETRIC;
    if (int st = check_process(A, m, T, false)) return st;
    const uint64_t n = A->cols;
    std::vector<double> v[3];
    if (!allocate(v, n)) return SPARSE_ERR_MEMORY;
    std::vector<double>&q_prev = v[0], &q = v[1], &w = v[2];
    sp_random_start_vector(n, q.data());
    vec_normalize2(n, q.data(), nullptr);
    double* t = T->data;
    // Zero for the first step, where q_prev is still the zero vector and there is no earlier
    // direction to remove.
    double beta = 0;
    for (uint64_t j = 0; j + 1 < m; ++j) {
        if (int st = real_product(A, q.data(), w.data())) return st;
        const double alpha = vec_dot(n, w.data(), q.data());
        vec_axpy(n, -alpha, q.data(), w.data());
        // beta is still the previous step's norm here; the normalization below replaces it with
        // the norm of this step's w.
        vec_axpy(n, -beta, q_prev.data(), w.data());
        vec_normalize2(n, w.data(), &beta);
        t[j * m + j] = alpha;
        // Both neighbours of the diagonal get the same beta, keeping T symmetric: for m = 3, step
        // j = 0 writes alpha to t[0] and beta to t[1] and t[3].
        t[j * m + j + 1] = t[(j + 1) * m + j] = beta;
        // The two swaps rotate the buffers: q becomes q_prev, w becomes q, and the oldest vector's
        // storage is reused for the next product.
        std::swap(q_prev, q);
        std::swap(q, w);
    }
    // The last diagonal element needs one more product but no new vector, so it stands outside the
    // loop; for m = 1 it is the only work.
    if (int st = real_product(A, q.data(), w.data())) return st;
    t[(m - 1) * m + m - 1] = vec_dot(n, w.data(), q.data());
    return SPARSE_OK;
}

int sp_arnoldi_real(sparseMatrix* A, uint64_t m, sparseDenseOperand* H) {
    if (int st = check_process(A, m, H, false)) return st;
    const uint64_t n = A->cols;
    std::vector<double> V;
    try {
        // Unlike Lanczos, which keeps three vectors, each new vector here is orthogonalized
        // against all earlier ones, so all m are stored.
        V.assign(m * n, 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    sp_random_start_vector(n, V.data());
    vec_normalize2(n, V.data(), nullptr);
    double* h = H->data;
    for (uint64_t j = 1; j < m; ++j) {
        double* w = &V[j * n];
        if (int st = real_product(A, &V[(j - 1) * n], w)) return st;
        for (uint64_t i = 0; i < j; ++i) {
            // c is taken from w as already reduced by the earlier vectors, not from the original
            // product; this is the modified form of Gram-Schmidt, which loses less orthogonality
            // to rounding.
            const double c = vec_dot(n, &V[i * n], w);
            vec_axpy(n, -c, &V[i * n], w);
            h[i * m + j] = c;
        }
        // The norm lands on the diagonal since column j describes A times vector j - 1. For m = 3,
        // j = 1 fills h[1] and h[4], and j = 2 fills h[2], h[5] and h[8].
        vec_normalize2(n, w, &h[j * m + j]);
    }
    return SPARSE_OK;
}

int sp_lanczos_complex(sparseMatrix* A, uint64_t m, sparseDenseOperand* T) {
    if (A && !sparse_is_symmetric(A)) return SPARSE_ERR_NOT_SYMMETRIC;
    if (int st = check_process(A, m, T, true)) return st;
    const uint64_t n = A->cols;
    std::vector<double> v[3];
    if (!allocate(v, 2 * n)) return SPARSE_ERR_MEMORY;
    CVec q_prev = split(v[0], n), q = split(v[1], n), w = split(v[2], n);
    // The adjacent parts are filled as one run of 2n doubles, so they share one scale factor.
    sp_random_start_vector(2 * n, q.re);
    unit_start(n, q);
    double *t_re = T->data, *t_im = T->data + m * m;
    auto store = [&](uint64_t k, cplx z) {
        t_re[k] = z.real();
        t_im[k] = z.imag();
    };
    cplx beta = 0;
    for (uint64_t j = 0; j + 1 < m; ++j) {
        if (int st = complex_product(SPARSE_NO_TRANSPOSE, A, q, w)) return st;
        const cplx alpha = dot(n, w, q);
        axpy(n, -alpha, q, w);
        axpy(n, -beta, q_prev, w);
        // The root of the bilinear w.w may be complex: w.w = -4 gives beta = 2i, and dividing w by
        // 2i makes its product with itself -4 / -4 = 1.
        beta = csqrt(dot(n, w, w));
        divide(n, w, beta);
        store(j * m + j, alpha);
        store(j * m + j + 1, beta);
        store((j + 1) * m + j, beta);
        std::swap(q_prev, q);
        std::swap(q, w);
    }
    if (int st = complex_product(SPARSE_NO_TRANSPOSE, A, q, w)) return st;
    store((m - 1) * m + m - 1, dot(n, w, q));
    return SPARSE_OK;
}

int sp_arnoldi_complex(sparseMatrix* A, uint64_t m, sparseDenseOperand* H) {
    if (int st = check_process(A, m, H, true)) return st;
    const uint64_t n = A->cols;
    std::vector<double> V;
    try {
        V.assign(2 * m * n, 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    // Vector k: its real parts at V[k n], its imaginary parts m n further on.
    auto vec = [&](uint64_t k) { return CVec{&V[k * n], &V[(m + k) * n]}; };
    sp_random_start_vector(n, vec(0).re);
    // The parts are not adjacent, so each is drawn and scaled separately; unit_start then rescales
    // the vector as a whole.
    sp_random_start_vector(n, vec(0).im);
    unit_start(n, vec(0));
    double *h_re = H->data, *h_im = H->data + m * m;
    for (uint64_t j = 1; j < m; ++j) {
        const CVec w = vec(j);
        if (int st = complex_product(SPARSE_NO_TRANSPOSE, A, vec(j - 1), w)) return st;
        for (uint64_t i = 0; i < j; ++i) {
            // The product takes no conjugate, matching the bilinear length 1 that unit_start and
            // the division below give each vector; a conjugated product would not remove the
            // component under that scaling.
            const cplx c = dot(n, vec(i), w);
            axpy(n, -c, vec(i), w);
            h_re[i * m + j] = c.real();
            h_im[i * m + j] = c.imag();
        }
        const cplx s = csqrt(dot(n, w, w));
        divide(n, w, s);
        h_re[j * m + j] = s.real();
        h_im[j * m + j] = s.imag();
    }
    return SPARSE_OK;
}
