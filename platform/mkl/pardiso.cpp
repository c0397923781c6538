// The direct sparse solver over SuiteSparse. A one-based CSR matrix read as
// zero-based compressed columns is its transpose, so the unsymmetric solves
// ask UMFPACK for the transposed system (without conjugation for complex
// values). A symmetric matrix is mirrored from its upper triangle into the
// full pattern, factored by CHOLMOD, and by UMFPACK with the symmetric
// strategy when it is not positive definite.
#include <cholmod.h>
#include <umfpack.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "mkl_pardiso.h"

namespace mkl {
namespace {

using Long = SuiteSparse_long;

// The state kept between calls of PARDISO, owned through pt[0]. Phase 11 fills the arrays, phase
// 22 adds either a CHOLMOD factor or an UMFPACK one, and phase 33 reads them.
struct Solver {
    int64_t mtype = 0;
    Long n = 0;
    // These stay needed after factoring: umfpack_*_solve reads the matrix again for its iterative
    // refinement.
    std::vector<Long> ap, ai; // zero-based compressed columns
    std::vector<double> ax;   // values (interleaved pairs when complex)
    void* symbolic = nullptr;
    void* numeric = nullptr;
    bool complex = false;
    // Set only after CHOLMOD has fully succeeded; while it is false, solve goes to UMFPACK and
    // numeric.
    bool use_cholmod = false;
    bool transposed = true; // the arrays hold A' (CSR read as CSC)
    cholmod_common cc{};
    bool cc_started = false;
    cholmod_factor* L = nullptr;
    double control[UMFPACK_CONTROL];
    double info[UMFPACK_INFO];

    // Works at any stage of construction, since the free routines accept handles that are still
    // null. The complex flag must match the routines that made the handles, and L has to be freed
    // before cholmod_l_finish closes the workspace it belongs to.
    ~Solver() {
        if (complex) {
            umfpack_zl_free_symbolic(&symbolic);
            umfpack_zl_free_numeric(&numeric);
        } else {
            umfpack_dl_free_symbolic(&symbolic);
            umfpack_dl_free_numeric(&numeric);
        }
        if (cc_started) {
            cholmod_l_free_factor(&L, &cc);
            cholmod_l_finish(&cc);
        }
    }
};

// Maps UMFPACK's status to the error codes of PARDISO here: -2 out of memory, -4 singular, -3 for
// the rest.
int64_t umfpack_error(Long status) {
    if (status == UMFPACK_ERROR_out_of_memory) return -2;
    if (status == UMFPACK_WARNING_singular_matrix) return -4;
    return status == UMFPACK_OK ? 0 : -3;
}

// Copies the one-based rows to zero-based arrays; a symmetric matrix's upper
// triangle is mirrored into the full pattern (the result is symmetric, so it
// is its own transpose).
void load(Solver* s, const void* a, const int64_t* ia, const int64_t* ja) {
    const Long n = s->n;
    // The last row pointer is one past the end, counted from one: for n = 2 and ia = {1, 3, 4}
    // there are 3 entries and ap becomes {0, 2, 3}.
    const Long nnz = ia[n] - 1;
    const auto* v = static_cast<const double*>(a);
    const int w = s->complex ? 2 : 1;
    // The unsymmetric arrays are copied in the order given. UMFPACK refuses unsorted or repeated
    // indices within a column, so ja must ascend within each row.
    if (s->mtype != -2) {
        s->ap.resize(size_t(n) + 1);
        s->ai.resize(size_t(nnz));
        for (Long i = 0; i <= n; ++i) s->ap[size_t(i)] = ia[i] - 1;
        for (Long k = 0; k < nnz; ++k) s->ai[size_t(k)] = ja[k] - 1;
        // Complex values take two doubles each, so 3 entries copy 6.
        s->ax.assign(v, v + size_t(w) * size_t(nnz));
        return;
    }
    s->transposed = false;
    // Entry (i, j) of the upper triangle goes to column j as row i and,
    // mirrored, to column i as row j.
    std::vector<std::vector<std::pair<Long, double>>> cols(static_cast<size_t>(n));
    for (Long i = 0; i < n; ++i)
        for (Long k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const Long j = ja[k] - 1;
            cols[size_t(j)].push_back({i, v[k]});
            // A diagonal entry is stored once, while an entry (0, 2) of 5.0 gives row 0 in column
            // 2 and row 2 in column 0.
            if (j != i) cols[size_t(i)].push_back({j, v[k]});
        }
    // A running sum of the column lengths: lengths 2, 1, 2 give ap = {0, 2, 3, 5}.
    s->ap.assign(size_t(n) + 1, 0);
    for (Long j = 0; j < n; ++j)
        s->ap[size_t(j) + 1] = s->ap[size_t(j)] + Long(cols[size_t(j)].size());
    s->ai.resize(size_t(s->ap[size_t(n)]));
    s->ax.resize(size_t(s->ap[size_t(n)]));
    for (Long j = 0; j < n; ++j) {
        auto& c = cols[size_t(j)];
        // Ascending rows are what UMFPACK demands and what A.sorted promises CHOLMOD, whatever
        // order ja had.
        std::sort(c.begin(), c.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        Long p = s->ap[size_t(j)];
        for (const auto& [r, val] : c) {
            s->ai[size_t(p)] = r;
            s->ax[size_t(p++)] = val;
        }
    }
}

int64_t umfpack_factor(Solver* s, bool symmetric) {
    if (s->complex) {
        umfpack_zl_defaults(s->control);
    } else {
        umfpack_dl_defaults(s->control);
    }
    s->control[UMFPACK_SCALE] = UMFPACK_SCALE_SUM;
    // Allows at most two steps of iterative refinement in each solve.
    s->control[UMFPACK_IRSTEP] = 2;
    if (symmetric) s->control[UMFPACK_STRATEGY] = UMFPACK_STRATEGY_SYMMETRIC;
    const Long* ap = s->ap.data();
    const Long* ai = s->ai.data();
    const double* ax = s->ax.data();
    // The null pointer in the complex calls stands for the separate imaginary array and tells
    // UMFPACK that ax holds interleaved pairs.
    Long st = s->complex
                  ? umfpack_zl_symbolic(s->n, s->n, ap, ai, ax, nullptr, &s->symbolic, s->control,
                                        s->info)
                  : umfpack_dl_symbolic(s->n, s->n, ap, ai, ax, &s->symbolic, s->control, s->info);
    if (st != UMFPACK_OK) return umfpack_error(st);
    st = s->complex ? umfpack_zl_numeric(ap, ai, ax, nullptr, s->symbolic, &s->numeric, s->control,
                                         s->info)
                    : umfpack_dl_numeric(ap, ai, ax, s->symbolic, &s->numeric, s->control, s->info);
    // A singular matrix still yields a numeric object, but the -4 returned here makes PARDISO
    // discard the solver.
    return umfpack_error(st);
}

int64_t cholmod_factor_or_fallback(Solver* s) {
    cholmod_l_start(&s->cc);
    // Set at once, so that the destructor closes the workspace even when a later step fails.
    s->cc_started = true;
    // The supernodal method computes LL', which breaks down on a matrix that is not positive
    // definite. That breakdown is what selects the fallback, so it is also kept from printing
    // messages.
    s->cc.supernodal = CHOLMOD_SUPERNODAL;
    s->cc.print = 0;
    s->cc.error_handler = nullptr;
    // Only a header over the solver's own vectors: nothing is copied, and CHOLMOD must not be
    // asked to free it.
    cholmod_sparse A{};
    A.nrow = A.ncol = size_t(s->n);
    A.nzmax = s->ai.size();
    A.p = s->ap.data();
    A.i = s->ai.data();
    A.x = s->ax.data();
    // A positive stype makes CHOLMOD read the upper triangle alone and ignore the mirrored
    // entries, which are there for UMFPACK.
    A.stype = 1;
    A.itype = CHOLMOD_LONG;
    A.xtype = CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = 1;
    A.packed = 1;
    s->L = cholmod_l_analyze(&A, &s->cc);
    if (!s->L) return s->cc.status == CHOLMOD_OUT_OF_MEMORY ? -2 : -3;
    cholmod_l_factorize(&A, s->L, &s->cc);
    if (s->cc.status == CHOLMOD_OUT_OF_MEMORY) return -2;
    // minor equals n only when every column was factored. For the matrix {1, 2; 2, 1} the second
    // pivot is 1 - 4 = -3, so the factorization stops and UMFPACK takes over.
    if (s->cc.status == CHOLMOD_OK && s->L->minor == size_t(s->n)) {
        s->use_cholmod = true;
        return 0;
    }
    cholmod_l_free_factor(&s->L, &s->cc);
    return umfpack_factor(s, true);
}

int64_t solve(Solver* s, int64_t nrhs, const double* b, double* x) {
    const Long n = s->n;
    if (s->use_cholmod) {
        cholmod_dense B{};
        B.nrow = size_t(n);
        B.ncol = size_t(nrhs);
        B.nzmax = size_t(n * nrhs);
        B.d = size_t(n);
        B.x = const_cast<double*>(b);
        B.xtype = CHOLMOD_REAL;
        B.dtype = CHOLMOD_DOUBLE;
        cholmod_dense* X = cholmod_l_solve(CHOLMOD_A, s->L, &B, &s->cc);
        if (!X) return s->cc.status == CHOLMOD_OUT_OF_MEMORY ? -2 : -3;
        // X is a new matrix owned by CHOLMOD, so it is copied out in one block of n * nrhs values
        // and then freed.
        std::memcpy(x, X->x, sizeof(double) * size_t(n * nrhs));
        cholmod_l_free_dense(&X, &s->cc);
        return 0;
    }
    const int w = s->complex ? 2 : 1;
    // For complex data UMFPACK_At would mean the conjugate transpose; UMFPACK_Aat is the plain
    // one.
    const int sys = !s->transposed ? UMFPACK_A : s->complex ? UMFPACK_Aat : UMFPACK_At;
    for (int64_t c = 0; c < nrhs; ++c) {
        // The right-hand sides lie one after another: with n = 3 and complex values, the second
        // starts 6 doubles in.
        const double* bc = b + size_t(w) * size_t(n) * size_t(c);
        double* xc = x + size_t(w) * size_t(n) * size_t(c);
        const Long st =
            s->complex ? umfpack_zl_solve(sys, s->ap.data(), s->ai.data(), s->ax.data(), nullptr,
                                          xc, nullptr, bc, nullptr, s->numeric, s->control, s->info)
                       : umfpack_dl_solve(sys, s->ap.data(), s->ai.data(), s->ax.data(), xc, bc,
                                          s->numeric, s->control, s->info);
        // Stops at the first failure, leaving the later columns of x unwritten.
        if (st != UMFPACK_OK) return umfpack_error(st);
    }
    return 0;
}

} // namespace

// Phases run in the order 11 (load), 22 (factor), 33 (solve, as often as wanted) and -1 (release).
// The unnamed parameters are ignored.
void PARDISO(void** pt, const int64_t*, const int64_t*, const int64_t* mtype, const int64_t* phase,
             const int64_t* n, const void* a, const int64_t* ia, const int64_t* ja, int64_t*,
             const int64_t* nrhs, int64_t*, const int64_t*, void* b, void* x, int64_t* error) {
    *error = 0;
    auto* s = static_cast<Solver*>(pt[0]);
    auto release = [&] {
        delete s;
        pt[0] = nullptr;
    };
    try {
        switch (*phase) {
        case 11:
            // Tested before the old solver is deleted, so an unsupported type leaves an existing
            // one usable.
            if (*mtype != 11 && *mtype != 13 && *mtype != -2) {
                *error = -3;
                return;
            }
            delete s;
            s = new Solver;
            pt[0] = s;
            // mtype, n and complex must be set before load, which reads all three.
            s->mtype = *mtype;
            s->n = Long(*n);
            s->complex = *mtype == 13;
            // load copies the matrix, so the later phases do not read a, ia or ja.
            load(s, a, ia, ja);
            return;
        case 22:
            if (!s) {
                *error = -3;
                return;
            }
            *error = s->mtype == -2 ? cholmod_factor_or_fallback(s) : umfpack_factor(s, false);
            break;
        case 33:
            if (!s || (!s->numeric && !s->use_cholmod)) {
                *error = -3;
                return;
            }
            *error = solve(s, *nrhs, static_cast<const double*>(b), static_cast<double*>(x));
            break;
        case -1:
            release();
            return;
        default:
            *error = -3;
            return;
        }
    } catch (const std::bad_alloc&) {
        *error = -2;
    }
    // A failed factorization or solve, or memory running out in load, ends the solver, and the
    // caller must begin again at phase 11. The early returns with -3 skip this and keep pt[0].
    if (*error != 0) release();
}

} // namespace mkl
