// sylvester(A, B, C): X of A X + X B = C (A m x m, B n x n, C m x n) by the
// Bartels-Stewart method: both coefficients reduced to Schur form, the
// right-hand side transformed with the Schur vectors, the triangular
// equation solved by dtrsyl or ztrsyl and the solution transformed back and
// divided by the solver's scale. B stays in row order, which LAPACK reads as
// B'; the last product is formed transposed, so that it is X in row order.
// The complex path solves the conjugated equation.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "schur_ordering.h"

namespace {

using eigen::Call;
constexpr const char* NAME = "sylvester";

using la::alloc_zeroed;

// The interleaved column order of the split rows x cols value, conjugated.
void interleave_conjugate(const ValueDescriptor* v, double* out) {
    const uint64_t count = uint64_t(v->rows) * uint64_t(v->cols);
    const auto* d = static_cast<const double*>(v->data);
    // A complex value holds all its real parts and then all its imaginary parts; a real one passes
    // null for the second half.
    complex_split_to_interleaved('T', d, value_is_complex(v) ? d + count : nullptr, out, v->rows,
                                 v->cols);
    for (uint64_t i = 0; i < count; ++i) out[2 * i + 1] = -out[2 * i + 1];
}

// The engine error of a failed Schur reduction of input k (order n), with
// its message.
int schur_failure(const Call& c, int64_t r, int k, int64_t order, bool real) {
    // The memory code is singled out before the sign of r is read as a LAPACK info value: negative
    // for a bad argument, positive for a failed iteration.
    if (r == SCHUR_NO_MEMORY) return ERR_NO_MEMORY;
    if (r < 0) {
        if (real)
            intrinsic_errorf(c.ws, "'%s' internal input '%d' to 'dgees' incorrect\n", NAME,
                             int(-r));
        return ERR_INTERNAL_SUPPORT;
    }
    // A value of r above the order returns the same error without this message.
    if (r <= order)
        intrinsic_errorf(c.ws, "'%s' only first %d eigenvalues could be computed for input %d\n",
                         NAME, int(r), k);
    return ERR_EIGENVALUES_FAILED;
}

// Serves any failure of the triangular solve. With A = 2 and B = -2 the equation becomes 0 * X =
// C, which has no single answer.
int no_unique_solution(const Call& c) {
    intrinsic_errorf(c.ws,
                     "'%s' input matrices 'A' and '-B' have similar or identical eigenvalues, no "
                     "unique solution exists\n",
                     NAME);
    return ERR_FUNCTION_EVAL_FAILED;
}

// Buffers freed at the end of a call, whatever path it takes.
struct Owned {
    // Unused slots stay null, which free ignores. A buffer that must outlive the call is handed
    // over by setting its slot to null.
    double* p[7] = {};
    ~Owned() {
        for (double* q : p) std::free(q);
    }
};

int solve_real(const Call& c, ValueDescriptor* A, ValueDescriptor* B, ValueDescriptor* C,
               double** x) {
    const int64_t m = A->rows, n = B->rows;
    const uint64_t mm = uint64_t(m) * uint64_t(m), nn = uint64_t(n) * uint64_t(n);
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    // The names below are references into o.p, so the Schur vectors that the reductions store
    // through &u and &v are freed on every return as well.
    Owned o;
    double*& t = o.p[0];
    double*& s = o.p[1];
    double*& u = o.p[2];
    double*& v = o.p[3];
    double*& f = o.p[4];
    double*& w = o.p[5];
    t = alloc_zeroed(mm);
    s = alloc_zeroed(nn);
    f = alloc_zeroed(mn);
    w = alloc_zeroed(mn);
    if (!t || !s || !f || !w) return ERR_NO_MEMORY;
    transpose_real(static_cast<const double*>(A->data), m, m, t);
    // With s read as B' = V S V', B itself is V S' V'. That is why the solver is later told to
    // transpose its second coefficient.
    std::memcpy(s, B->data, nn * sizeof(double));
    int64_t r = schur_dgees(m, t, &u, 0);
    if (r) return schur_failure(c, r, 1, m, true);
    r = schur_dgees(n, s, &v, 0);
    if (r) return schur_failure(c, r, 2, n, true);
    // f and w take turns as source and target: C in column order goes to f, U' C to w and U' C V
    // back to f.
    transpose_real(static_cast<const double*>(C->data), m, n, f);
    dgemm_tn(u, f, m, m, n, w);
    dgemm_nn(w, v, m, n, n, f);
    const mkl::MKL_INT mi = m, ni = n, sign = 1;
    mkl::MKL_INT info = 0;
    double scale = 1.0;
    // Solves T Y + Y S' = scale * F, with Y replacing F in f. The solver may pick a scale below 1
    // to avoid overflow. For the 1 x 1 inputs A = 2, B = 3, C = 10 it finds Y = 10 / (2 + 3) = 2.
    if (mkl::dtrsyl("N", "T", &sign, &mi, &ni, t, &mi, s, &ni, f, &mi, &scale, &info) || info != 0)
        return no_unique_solution(c);
    dgemm_nn(u, f, m, m, n, w);
    // X is U Y V' / scale. Forming V (U Y)' instead gives the n x m transpose in column order,
    // which is the same memory layout as X in row order.
    dgemm_nt_scaled(v, w, n, n, m, f, 1.0 / scale);
    *x = f;
    // The result now belongs to the caller, so the destructor must not free it.
    f = nullptr;
    return 0;
}

int solve_complex(const Call& c, ValueDescriptor* A, ValueDescriptor* B, ValueDescriptor* C,
                  double** x) {
    const int64_t m = A->rows, n = B->rows;
    const uint64_t mm = uint64_t(m) * uint64_t(m), nn = uint64_t(n) * uint64_t(n);
    const uint64_t mn = uint64_t(m) * uint64_t(n);
    Owned o;
    double*& t = o.p[0];
    double*& s = o.p[1];
    double*& u = o.p[2];
    double*& v = o.p[3];
    double*& f = o.p[4];
    double*& w = o.p[5];
    double*& out = o.p[6];
    // Each complex element takes two doubles, hence the doubled counts.
    t = alloc_zeroed(2 * mm);
    s = alloc_zeroed(2 * nn);
    f = alloc_zeroed(2 * mn);
    w = alloc_zeroed(2 * mn);
    out = alloc_zeroed(2 * mn);
    if (!t || !s || !f || !w || !out) return ERR_NO_MEMORY;
    interleave_conjugate(A, t);
    const auto* bd = static_cast<const double*>(B->data);
    // B is not conjugated here: read in column order it is B transposed, which equals the
    // conjugate transpose of conj(B). So conj(B) = V S^H V^H, and the solver gets "C" where the
    // real path has "T".
    complex_split_to_interleaved('N', bd, value_is_complex(B) ? bd + nn : nullptr, s, n, n);
    int64_t r = schur_zgees(m, t, &u, 0);
    if (r) return schur_failure(c, r, 1, m, false);
    r = schur_zgees(n, s, &v, 0);
    if (r) return schur_failure(c, r, 2, n, false);
    interleave_conjugate(C, f);
    zgemm_cn(u, f, m, m, n, w);
    zgemm_nn(w, v, m, n, n, f);
    const mkl::MKL_INT mi = m, ni = n, sign = 1;
    mkl::MKL_INT info = 0;
    double scale = 1.0;
    auto z = [](double* p) { return reinterpret_cast<mkl::MKL_Complex16*>(p); };
    if (mkl::ztrsyl("N", "C", &sign, &mi, &ni, z(t), &mi, z(s), &ni, z(f), &mi, &scale, &info) ||
        info != 0)
        return no_unique_solution(c);
    zgemm_nn(u, f, m, m, n, w);
    // The product before scaling is V (U Y)^H, the conjugate transpose of conj(X). The two
    // conjugations cancel, leaving X transposed in column order, so no separate sign flip is
    // needed at the end.
    zgemm_nc_scaled(v, w, n, n, m, f, 1.0 / scale, 0.0);
    // f is interleaved while the engine's values are split, so the result is written to a buffer
    // of its own.
    complex_interleaved_to_split('N', out, f, n, m);
    *x = out;
    out = nullptr;
    return 0;
}

} // namespace

int intrinsic_sylvester(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    if (la::operands_missing(ctx, top, 3)) return c.fail(ERR_BAD_EXPRESSION);
    ValueDescriptor* A = &stack[top - 2];
    ValueDescriptor* B = &stack[top - 1];
    ValueDescriptor* C = &stack[top];
    for (ValueDescriptor* v : {A, B, C})
        if (v->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    // Scalars are promoted first so that the matrix checks below hold for them too: sylvester(2,
    // 3, 10) runs as a 1 x 1 system and gives 2.
    for (ValueDescriptor* v : {A, B, C})
        if (type_code(v) == SCALAR && la::promote_operand(v)) return c.fail(ERR_NO_MEMORY);
    for (ValueDescriptor* v : {A, B, C})
        if (v->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    if (type_code(A) != MAT) return c.fail(ERR_INPUT1_WRONG_TYPE);
    if (type_code(B) != MAT) return c.fail(ERR_INPUT2_TYPE);
    if (type_code(C) != MAT) return c.fail(ERR_INPUT3_TYPE);
    if (A->rows != A->cols || B->rows != B->cols) {
        intrinsic_errorf(ws,
                         "'%s' inputs 1 and 2 must be square, passed in %dx%d and %dx%d matrices\n",
                         NAME, int(A->rows), int(A->cols), int(B->rows), int(B->cols));
        return c.fail(ERR_INCORRECT_INPUT);
    }
    // X has the shape of C, so C needs the rows of A and the columns of B.
    if (C->rows != A->rows || C->cols != B->cols) {
        intrinsic_errorf(ws,
                         "'%s' input 3 must be of dimension rows(A)xcols(B), passed in 'A' %dx%d, "
                         "'B' %dx%d and 'C' %dx%d matrices\n",
                         NAME, int(A->rows), int(A->cols), int(B->rows), int(B->cols), int(C->rows),
                         int(C->cols));
        return c.fail(ERR_INCORRECT_INPUT);
    }
    for (ValueDescriptor* v : {A, B, C}) value_drop_metadata(ws, v);
    // One complex input sends all three down the complex path, where real ones take part without
    // an imaginary half.
    const bool complex = value_is_complex(A) || value_is_complex(B) || value_is_complex(C);
    double* x = nullptr;
    // x is set only on success, so the error return has nothing to free.
    const int st = complex ? solve_complex(c, A, B, C, &x) : solve_real(c, A, B, C, &x);
    if (st) return c.fail(st);
    const int64_t m = A->rows, n = B->cols;
    // The solvers worked on copies and x is a separate buffer, so the inputs can go now. X takes
    // the slot of A, which becomes the new top.
    value_release(ws, B);
    value_release(ws, C);
    eigen::install_matrix(ws, A, x, m, n, complex);
    return top - 2;
}
