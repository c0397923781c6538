// spsol and spsolpd over the direct sparse solver: the right-hand side in
// column-major order (interleaved pairs for complex systems), the
// compressed rows of A, the symbolic, numeric and solve phases, and the
// solution back in row-major order.
#include "sparse/sparse_solve_intrinsics.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "error_numbers.h"
#include "errors.h"
#include "linalg.h"
#include "mkl_pardiso.h"
#include "opcodes.h"
#include "sparse_factor.h"
#include "sparse_value.h"

namespace {

// Solves by direct factorization, converting the right-hand side between layouts on the way. The
// handler checks both operands, picks real or complex arithmetic, has rhs_values spread B into a
// dense row-major array, reorders that by columns and builds compressed rows from A. run_solver
// then takes PARDISO through its phases, and the solution is reordered back into a malloc block
// that replaces B. The operands are released only after the last step that can fail, so an error
// finds both still in their slots.
constexpr int64_t TYPE_GENERAL = 11;
constexpr int64_t TYPE_COMPLEX = 13;
// This is PARDISO's real symmetric indefinite type, so a spsolpd solve does not rely on A being
// positive definite.
constexpr int64_t TYPE_SYMMETRIC = -2;

// -2 is PARDISO's code for too little memory and -4 its code for a zero pivot; the remaining codes
// share one internal error.
int solver_error(int64_t e) {
    if (e == -2) return ERR_NO_MEMORY;
    if (e == -4) return ERR_SINGULAR;
    return ERR_INTERNAL_SUPPORT;
}

// Runs the phases 11, 22 and 33, and always the release.
int64_t run_solver(int64_t mtype, int64_t n, const sparseCsr& csr, int64_t nrhs, double* b,
                   double* x) {
    // PARDISO keeps its own pointers in pt: they must be zero before the first call and left alone
    // up to the release. With iparm[0] at 0 it fills in its default settings, which expect
    // one-based ia and ja and write the solution to x, not over b.
    void* pt[64] = {};
    int64_t iparm[64] = {};
    const int64_t one = 1, zero = 0;
    int64_t perm = 0, error = 0;
    for (int64_t phase : {11, 22, 33}) {
        mkl::PARDISO(pt, &one, &one, &mtype, &phase, &n, csr.a, csr.ia, csr.ja, &perm, &nrhs, iparm,
                     &zero, b, x, &error);
        if (error != 0) break;
    }
    // Phase -1 frees the solver's internal memory, also after a failed phase. It reports into its
    // own variable so that the error of the failed phase survives.
    int64_t release = -1, ignored = 0;
    mkl::PARDISO(pt, &one, &one, &mtype, &release, &n, csr.a, csr.ia, csr.ja, &perm, &nrhs, iparm,
                 &zero, b, x, &ignored);
    return error;
}

// B's values as n x m row-major: real parts, then imaginary parts when
// complex (zeros for a real B). A scalar B is its own 1 x 1 matrix.
int rhs_values(ValueDescriptor* B, int64_t n, int64_t m, bool complex, std::vector<double>* out) {
    const size_t nm = size_t(n) * size_t(m);
    // The zeros matter for a real B in a complex system: a real 2 x 2 B fills 4 of the 8 values,
    // and the other half stays zero as the imaginary part. A failed allocation throws and is
    // caught by the caller.
    out->assign(complex ? 2 * nm : nm, 0.0);
    switch (type_code(B)) {
    case SCALAR:
        (*out)[0] = B->inl.d;
        return 0;
    case MAT: {
        const auto* d = static_cast<const double*>(B->data);
        const size_t take = value_is_complex(B) && complex ? 2 * nm : nm;
        std::memcpy(out->data(), d, take * sizeof(double));
        return 0;
    }
    case SPARSEMAT: {
        auto* S = static_cast<sparseMatrix*>(B->data);
        const int st = sparse_is_complex(S)
                           ? sp_dense_submat_index_complex(S, SPARSE_ONE_BASED, nullptr, 0, nullptr,
                                                           0, out->data())
                           : sp_dense_submat_index_real(S, SPARSE_ONE_BASED, nullptr, 0, nullptr, 0,
                                                        out->data());
        return sparse_status_to_error(st);
    }
    default:
        return ERR_RHS_WRONG_TYPE;
    }
}

void release_operand(WorkspaceInfo* ws, ValueDescriptor* v) {
    if (type_code(v) == SPARSEMAT) {
        if (!(v->type & tw::NOT_OWNED)) sparse_value_free(v);
        // data still points at the freed matrix, so the slot must stop counting as its owner.
        v->type |= tw::NOT_OWNED;
    } else if (type_code(v) != SCALAR) {
        value_release(ws, v);
    }
}

} // namespace

int intrinsic_spsol(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top, int opcode) {
    if (top - 1 <= ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    ValueDescriptor* B = &stack[top - 1];
    ValueDescriptor* Av = &stack[top];
    if ((Av->type & tw::TARGET) || (type_code(B) != SCALAR && (B->type & tw::TARGET)))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (type_code(Av) != SPARSEMAT) return raise_error(ws, stack, holder, top, ERR_NOT_SPARSE);
    if ((Av->type & tw::EMPTY) || !Av->data)
        return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    const auto* A = static_cast<const sparseMatrix*>(Av->data);
    const bool scalar = type_code(B) == SCALAR;
    // A scalar acts as 1 x 1, so it fits only a 1 x 1 A.
    const int64_t brows = scalar ? 1 : B->rows, bcols = scalar ? 1 : B->cols;
    if (A->rows != A->cols || int64_t(A->rows) != brows)
        return raise_error(ws, stack, holder, top, ERR_INCOMPATIBLE_DIMENSIONS);
    const int64_t n = int64_t(A->rows), m = bcols;
    const uint32_t bt = type_code(B);
    if (bt != SCALAR && bt != MAT && bt != SPARSEMAT)
        return raise_error(ws, stack, holder, top, ERR_RHS_WRONG_TYPE);
    if (bt == SPARSEMAT && ((B->type & tw::EMPTY) || !B->data))
        return raise_error(ws, stack, holder, top, ERR_NOT_INITIALIZED);
    const bool complex = sparse_is_complex(A) ||
                         (bt == SPARSEMAT ? sparse_is_complex(static_cast<sparseMatrix*>(B->data))
                                          : value_is_complex(B));
    const int64_t mtype = complex             ? TYPE_COMPLEX
                          : opcode == SPSOLPD ? TYPE_SYMMETRIC
                                              : TYPE_GENERAL;
    const size_t nm = size_t(n) * size_t(m);
    const size_t w = complex ? 2 : 1;
    std::vector<double> rows, b, x;
    sparseCsr csr;
    int err = 0;
    try {
        err = rhs_values(B, n, m, complex, &rows);
        if (!err) {
            // Column-major, interleaved pairs for a complex system.
            b.resize(w * nm);
            x.assign(w * nm, 0.0);
            for (int64_t i = 0; i < n; ++i)
                for (int64_t c = 0; c < m; ++c) {
                    const size_t src = size_t(i) * size_t(m) + size_t(c);
                    const size_t dst = size_t(c) * size_t(n) + size_t(i);
                    // For n = m = 2, row 1 column 0 has src 2 and dst 1: a complex value goes from
                    // rows[2] and rows[6] to b[2] and b[3].
                    if (complex) {
                        b[2 * dst] = rows[src];
                        b[2 * dst + 1] = rows[nm + src];
                    } else {
                        b[dst] = rows[src];
                    }
                }
        }
    } catch (const std::bad_alloc&) {
        err = ERR_NO_MEMORY;
    }
    if (!err)
        err = sparse_status_to_error(csr_from_sparse(A, mtype == TYPE_SYMMETRIC, complex, &csr));
    if (err) return raise_error(ws, stack, holder, top, err);
    const int64_t e = n == 0 ? 0 : run_solver(mtype, n, csr, m, b.data(), x.data());
    sparse_csr_free(&csr);
    if (e != 0) return raise_error(ws, stack, holder, top, solver_error(e));
    // At least one double is requested, so null can only mean a failed allocation.
    auto* out = static_cast<double*>(malloc((nm > 0 ? w * nm : 1) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t c = 0; c < m; ++c) {
            const size_t src = size_t(c) * size_t(n) + size_t(i);
            const size_t dst = size_t(i) * size_t(m) + size_t(c);
            if (complex) {
                out[dst] = x[2 * src];
                out[nm + dst] = x[2 * src + 1];
            } else {
                out[dst] = x[src];
            }
        }
    release_operand(ws, Av);
    release_operand(ws, B);
    value_set_matrix(B, out, n, m);
    // out holds nm real parts followed by nm imaginary parts. The slot was set up from n and m
    // alone, so the flag and the doubled count are added here.
    if (complex) {
        B->type |= tw::COMPLEX;
        B->count *= 2;
    }
    return top - 1;
}
