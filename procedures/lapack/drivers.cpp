// LAPACK drivers that the engine's intrinsics do not cover: singular value
// decompositions, selected eigenvalues of symmetric and Hermitian matrices,
// symmetric-definite and general generalized eigenproblems, generalized
// Schur forms and generalized singular value decompositions, real and
// complex. Each converts the engine's layouts (row-major, complex split into
// real and imaginary blocks) into LAPACK's (column-major, interleaved), calls
// the routine, converts back what it produced and returns INFO as a double.
//
// The process's LAPACK takes 32-bit integers: every size, leading dimension
// and work length is checked to fit first, and one that does not gives
// INFO -1 with nothing converted. A work array that cannot be allocated gives
// INFO -1000, a value LAPACK never returns, with nothing converted either.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "common/procedures.h"

// The library's own storage conversions (fft/fft.cpp), 64-bit counts.
extern "C" {
// These convert in place, using scratch the caller supplies, and take every size through a pointer
// to a 64-bit integer. The address of a fint must not be passed here, because twice its width
// would be read.
int32_t otof(void* data, void* work, void* n);
int32_t ftoo(void* data, void* work, void* n);
int32_t trans(void* a, void* m, void* n, void* mn, void* move, void* iwrk, void* status);
int32_t ctrans(void* a, void* m, void* n, void* mn, void* move, void* iwrk, void* status);

using fint = int32_t;
using flen = size_t; // the hidden lengths of character arguments
// These follow the Fortran calling convention: each scalar goes by address, and complex arrays are
// plain double pointers to interleaved pairs. The length of every character argument follows by
// value after the last visible argument, so each call below ends in one 1 per flag.
void dgesvd_(const char*, const char*, const fint*, const fint*, double*, const fint*, double*,
             double*, const fint*, double*, const fint*, double*, const fint*, fint*, flen, flen);
void zgesvd_(const char*, const char*, const fint*, const fint*, double*, const fint*, double*,
             double*, const fint*, double*, const fint*, double*, const fint*, double*, fint*, flen,
             flen);
void dsyevx_(const char*, const char*, const char*, const fint*, double*, const fint*,
             const double*, const double*, const fint*, const fint*, const double*, fint*, double*,
             double*, const fint*, double*, const fint*, fint*, fint*, fint*, flen, flen, flen);
void zheevx_(const char*, const char*, const char*, const fint*, double*, const fint*,
             const double*, const double*, const fint*, const fint*, const double*, fint*, double*,
             double*, const fint*, double*, const fint*, double*, fint*, fint*, fint*, flen, flen,
             flen);
void dsygv_(const fint*, const char*, const char*, const fint*, double*, const fint*, double*,
            const fint*, double*, double*, const fint*, fint*, flen, flen);
void zhegv_(const fint*, const char*, const char*, const fint*, double*, const fint*, double*,
            const fint*, double*, double*, const fint*, double*, fint*, flen, flen);
void dgegv_(const char*, const char*, const fint*, double*, const fint*, double*, const fint*,
            double*, double*, double*, double*, const fint*, double*, const fint*, double*,
            const fint*, fint*, flen, flen);
void zgegv_(const char*, const char*, const fint*, double*, const fint*, double*, const fint*,
            double*, double*, double*, const fint*, double*, const fint*, double*, const fint*,
            double*, fint*, flen, flen);
void dgegs_(const char*, const char*, const fint*, double*, const fint*, double*, const fint*,
            double*, double*, double*, double*, const fint*, double*, const fint*, double*,
            const fint*, fint*, flen, flen);
void zgegs_(const char*, const char*, const fint*, double*, const fint*, double*, const fint*,
            double*, double*, double*, const fint*, double*, const fint*, double*, const fint*,
            double*, fint*, flen, flen);
void dggsvd_(const char*, const char*, const char*, const fint*, const fint*, const fint*, fint*,
             fint*, double*, const fint*, double*, const fint*, double*, double*, double*,
             const fint*, double*, const fint*, double*, const fint*, double*, fint*, fint*, flen,
             flen, flen);
void zggsvd_(const char*, const char*, const char*, const fint*, const fint*, const fint*, fint*,
             fint*, double*, const fint*, double*, const fint*, double*, double*, double*,
             const fint*, double*, const fint*, double*, const fint*, double*, double*, fint*,
             fint*, flen, flen, flen);
}

namespace {

constexpr double NO_MEMORY = -1000;

// A size taken to the nearest integer: 0.5 added, then truncated.
int64_t nearest(const void* p) {
    // A size that arrives as 2.9999999 through rounding gives 3, where plain truncation would give
    // 2.
    return procs::to_count(*static_cast<const double*>(p) + 0.5);
}
double value(const void* p) {
    return *static_cast<const double*>(p);
}
double* dbl(void* p) {
    return static_cast<double*>(p);
}
// The result is a static one-letter string. It goes to LAPACK unchanged, and the drivers test it
// again after the call to decide whether there are vectors to convert. A NaN compares false and so
// selects "N".
const char* flag(const void* p) {
    return value(p) >= 0.5 ? "V" : "N";
}

// Checks that 64-bit values fit LAPACK's 32-bit integers.
bool fits(std::initializer_list<int64_t> values) {
    // Sums and products reach this check already computed in 64 bits, so an oversized one is seen
    // before it can wrap. After it passes, casting the listed values to fint loses nothing.
    for (int64_t v : values)
        if (v < INT32_MIN || v > INT32_MAX) return false;
    return true;
}

// The work arrays of one call, freed on every return.
struct Work {
    // There is one slot per get call and no bounds check, so a driver may request at most four
    // arrays; _zheevx uses all four. The struct owns its blocks and must not be copied, since both
    // copies would free them.
    void* blocks[4] = {};
    int used = 0;
    bool ok = true;

    // A failed request clears ok and nothing sets it again, so a driver can ask for all its arrays
    // and test once. The count is raised to at least 1 because malloc(0) may return null, which
    // would look like exhausted memory for an empty problem.
    template <class T> T* get(int64_t count) {
        void* p = std::malloc(size_t(std::max<int64_t>(count, 1)) * sizeof(T));
        if (!p) ok = false;
        blocks[used++] = p;
        return static_cast<T*>(p);
    }
    // Slots of failed requests hold null, which free ignores, so the early NO_MEMORY return needs
    // no special handling.
    ~Work() {
        for (int i = 0; i < used; ++i) std::free(blocks[i]);
    }
};

// A column-major m x n real matrix into row-major order (or, with the sizes
// exchanged, row-major into column-major), with move as the mark array.
void to_row_major(double* a, int64_t m, int64_t n, double* move, int64_t len) {
    // A row-major m x n matrix has the same memory layout as a column-major n x m one, which is
    // why the drivers exchange the sizes on the way in. A 2 x 3 matrix stored as 1 2 3 4 5 6,
    // passed with m = 3 and n = 2, becomes 1 4 2 5 3 6, its column-major form.
    int64_t mn = m * n, st = 0;
    trans(a, &m, &n, &mn, move, &len, &st);
}
// The same transposition, but each real and imaginary pair moves as one element. The data must
// therefore be interleaved already, and must not yet have been split again.
void to_row_major_complex(double* a, int64_t m, int64_t n, double* move, int64_t len) {
    int64_t mn = m * n, st = 0;
    ctrans(a, &m, &n, &mn, move, &len, &st);
}
// The count is in complex elements, so a spans 2 * count doubles. Two elements stored as r0 r1 i0
// i1 become r0 i0 r1 i1.
void interleave(double* a, int64_t count, double* work) {
    otof(a, work, &count);
}
void split(double* a, int64_t count, double* work) {
    ftoo(a, work, &count);
}
// A row-major complex rows x cols matrix in split storage into LAPACK's
// column-major interleaved form, and back.
void complex_in(double* a, int64_t rows, int64_t cols, double* work, int64_t len) {
    // Interleaving has to come first, because the transposition that follows moves adjacent pairs.
    // The sizes are exchanged in the second call for the same reason as in the real drivers.
    interleave(a, rows * cols, work);
    to_row_major_complex(a, cols, rows, work, len);
}
void complex_out(double* a, int64_t rows, int64_t cols, double* work, int64_t len) {
    // The steps of complex_in in reverse: transpose while the pairs are still adjacent, then
    // separate the parts. Here the sizes are in their natural order, since the input is
    // column-major rows x cols.
    to_row_major_complex(a, rows, cols, work, len);
    split(a, rows * cols, work);
}

} // namespace

ORVIK_PROCEDURE void _dgesvd(void* pm, void* pn, void* a, void* s, void* u, void* vt, void* info,
                             void* pjobu, void* pjobvt) {
    const int64_t m = nearest(pm), n = nearest(pn), mn = std::min(m, n), mx = std::max(m, n);
    // Picks LAPACK's letter and the leading dimension from a numeric code: 1 is all vectors, 2 the
    // first min(m, n), 3 overwrites a, and anything else gives none. The limits are not symmetric:
    // 1.5 still counts as 1, while 2.5 and 3.5 match no case and give "N". "O" and "N" leave the
    // separate array unreferenced, so a leading dimension of 1 is enough.
    auto job = [&](double code, int64_t full, int64_t thin, const char** j, int64_t* ld) {
        if (code > 0.5 && code <= 1.5) {
            *j = "A";
            *ld = full;
        } else if (code > 1.5 && code < 2.5) {
            *j = "S";
            *ld = thin;
        } else if (code > 2.5 && code < 3.5) {
            *j = "O";
            *ld = 1;
        } else {
            *j = "N";
            *ld = 1;
        }
    };
    const char *jobu, *jobvt;
    int64_t ldu, ldvt;
    // u of "S" is m x min(m, n): its leading dimension is its row count m,
    // which LAPACK requires; vt of "S" is min(m, n) x n.
    job(value(pjobu), m, m, &jobu, &ldu);
    // With m = 5 and n = 3, vt of "S" has 3 rows and so a leading dimension of 3, while u of "S"
    // has 5. Both are raised to 1 afterwards, because LAPACK rejects a leading dimension of 0 even
    // for an empty matrix.
    job(value(pjobvt), n, mn, &jobvt, &ldvt);
    ldu = std::max<int64_t>(ldu, 1);
    ldvt = std::max<int64_t>(ldvt, 1);
    // The documented minimum of Debian's LAPACK is 5 min(m, n).
    const int64_t lwork = std::max<int64_t>({3 * mn + mx, 5 * mn - 4, 5 * mn, 1});
    // The first test and the allocation both come before a is touched, so a return from either
    // leaves the caller's matrix as it was.
    if (!fits({m, n, ldu, ldvt, lwork, std::max<int64_t>(m, 1)}))
        return procs::set_double(info, -1);
    Work w;
    double* work = w.get<double>(lwork);
    if (!w.ok) return procs::set_double(info, NO_MEMORY);
    // The work array serves as the mark array here, as LAPACK's workspace in the call, and as the
    // mark array again afterwards. Nothing in it has to survive from one use to the next.
    to_row_major(dbl(a), n, m, work, lwork);
    const fint fm = fint(m), fn = fint(n), lda = fint(std::max<int64_t>(m, 1)), fu = fint(ldu),
               fvt = fint(ldvt), lw = fint(lwork);
    // LAPACK writes a 32-bit integer, while the caller's info is a double, so the result goes
    // through a local variable and is widened at the end.
    fint inf = 0;
    dgesvd_(jobu, jobvt, &fm, &fn, dbl(a), &lda, dbl(s), dbl(u), &fu, dbl(vt), &fvt, work, &lw,
            &inf, 1, 1);
    // For code 3, LAPACK has put the singular vectors in a, and this returns them to row-major
    // order. For the other codes a holds no result, but it is converted all the same.
    to_row_major(dbl(a), m, n, work, lwork);
    if (*jobu == 'A') to_row_major(dbl(u), m, m, work, lwork);
    if (*jobu == 'S') to_row_major(dbl(u), m, mn, work, lwork);
    // vt gets no conversion: its column-major V^T, read row by row, is V itself. The caller
    // therefore receives the right singular vectors as the columns of a row-major matrix.
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zgesvd(void* pm, void* pn, void* a, void* s, void* u, void* vt, void* info,
                             void* pjobu, void* pjobvt) {
    const int64_t m = nearest(pm), n = nearest(pn), mn = std::min(m, n), mx = std::max(m, n);
    // The full argument tells the two uses apart: it equals m for u, which then keeps m rows for
    // "S", and n for vt, which gets min(m, n). For a square matrix all three values coincide, so
    // the test cannot pick a wrong one. Code 3 has no case here and gives "N".
    auto job = [&](double code, int64_t full, const char** j, int64_t* ld) {
        if (code > 0.5 && code <= 1.5) {
            *j = "A";
            *ld = full;
        } else if (code > 1.5 && code < 2.5) {
            *j = "S";
            *ld = full == m ? m : mn;
        } else {
            *j = "N";
            *ld = 1;
        }
    };
    const char *jobu, *jobvt;
    int64_t ldu, ldvt;
    job(value(pjobu), m, &jobu, &ldu);
    job(value(pjobvt), n, &jobvt, &ldvt);
    ldu = std::max<int64_t>(ldu, 1);
    ldvt = std::max<int64_t>(ldvt, 1);
    const int64_t lwork = std::max<int64_t>({m * n, 2 * mn + mx, 1});
    // lwork counts complex elements, but the array is allocated in doubles, hence the check of 2 *
    // lwork. LAPACK is still told lwork, not twice that.
    if (!fits({m, n, ldu, ldvt, lwork, 2 * lwork})) return procs::set_double(info, -1);
    Work w;
    double* work = w.get<double>(2 * lwork);
    double* rwork = w.get<double>(5 * mn);
    if (!w.ok) return procs::set_double(info, NO_MEMORY);
    complex_in(dbl(a), m, n, work, 2 * lwork);
    const fint fm = fint(m), fn = fint(n), lda = fint(std::max<int64_t>(m, 1)), fu = fint(ldu),
               fvt = fint(ldvt), lw = fint(lwork);
    fint inf = 0;
    zgesvd_(jobu, jobvt, &fm, &fn, dbl(a), &lda, dbl(s), dbl(u), &fu, dbl(vt), &fvt, work, &lw,
            rwork, &inf, 1, 1);
    to_row_major_complex(dbl(a), m, n, work, 2 * lwork);
    if (*jobu == 'A') complex_out(dbl(u), m, m, work, 2 * lwork);
    if (*jobu == 'S') complex_out(dbl(u), m, mn, work, 2 * lwork);
    // vt is separated into its two parts but not transposed. Read row by row, LAPACK's
    // column-major V^H is its transpose, the conjugate of V.
    if (*jobvt == 'A') split(dbl(vt), n * n, work);
    if (*jobvt == 'S') split(dbl(vt), mn * n, work);
    procs::set_double(info, inf);
}

namespace {

// "A" asks for all eigenvalues, "V" for those in the interval from vl to vu, and "I" for those
// numbered il to iu in ascending order. Exactly 1.5 gives "I", and so does a NaN, since both
// comparisons are false.
const char* range_of(double code) {
    return code <= 0.5 ? "A" : code < 1.5 ? "V" : "I";
}

} // namespace

ORVIK_PROCEDURE void _dsyevx(void* pn, void* a, void* w, void* z, void* prange, void* vl, void* vu,
                             void* pil, void* piu, void* abstol, void* found, void* info,
                             void* pjobz) {
    const int64_t n = nearest(pn), il = nearest(pil), iu = nearest(piu);
    const char* jobz = flag(pjobz);
    const int64_t lwork = std::max<int64_t>(8 * n, 1), ld = std::max<int64_t>(n, 1);
    // The work length sets the largest order: 8 n fits up to n = 268435455, and one more gives
    // INFO -1. On this return, and on the one for memory, found is not written, so the caller must
    // look at info first.
    if (!fits({n, il, iu, lwork, 5 * n})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(lwork);
    fint* iwork = wk.get<fint>(5 * n);
    // LAPACK lists the eigenvectors that did not converge in ifail. The list is dropped on return,
    // and their number reaches the caller as a positive info.
    fint* ifail = wk.get<fint>(n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    const fint fn = fint(n), lda = fint(ld), fil = fint(il), fiu = fint(iu), lw = fint(lwork);
    fint m = 0, inf = 0;
    // The matrix needs no transposition because it is symmetric. LAPACK's lower triangle in
    // column-major order is the upper triangle of the row-major matrix, so those are the elements
    // read, and they are destroyed. The interval limits and the tolerance are doubles on both
    // sides and pass straight through.
    dsyevx_(jobz, range_of(value(prange)), "L", &fn, dbl(a), &lda, dbl(vl), dbl(vu), &fil, &fiu,
            dbl(abstol), &m, dbl(w), dbl(z), &lda, work, &lw, iwork, ifail, &inf, 1, 1, 1);
    // All n columns are transposed however many eigenvalues were found, so z must have room for n
    // x n. If 2 of 3 were found, their vectors are the first two columns of the row-major result,
    // and the third column has no meaning.
    if (*jobz == 'V') to_row_major(dbl(z), n, n, work, lwork);
    procs::set_double(found, m);
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zheevx(void* pn, void* a, void* w, void* z, void* prange, void* vl, void* vu,
                             void* pil, void* piu, void* abstol, void* found, void* info,
                             void* pjobz) {
    const int64_t n = nearest(pn), il = nearest(pil), iu = nearest(piu);
    const char* jobz = flag(pjobz);
    // n^2, but never below the documented minimum 2n.
    const int64_t lwork = std::max<int64_t>({n * n, 2 * n, 1}), ld = std::max<int64_t>(n, 1);
    // The bound on 2 * lwork is the tight one: n = 32767 gives 2147352578 and fits, while n =
    // 32768 gives 2147483648 and returns INFO -1.
    if (!fits({n, il, iu, lwork, 2 * lwork, 7 * n})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(2 * lwork);
    double* rwork = wk.get<double>(7 * n);
    fint* iwork = wk.get<fint>(5 * n);
    fint* ifail = wk.get<fint>(n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    // LAPACK uses a as workspace, and it is not split again after the call, so the caller must
    // treat its contents as lost.
    interleave(dbl(a), n * n, work);
    const fint fn = fint(n), lda = fint(ld), fil = fint(il), fiu = fint(iu), lw = fint(lwork);
    fint m = 0, inf = 0;
    zheevx_(jobz, range_of(value(prange)), "L", &fn, dbl(a), &lda, dbl(vl), dbl(vu), &fil, &fiu,
            dbl(abstol), &m, dbl(w), dbl(z), &lda, work, &lw, rwork, iwork, ifail, &inf, 1, 1, 1);
    if (*jobz == 'V') complex_out(dbl(z), n, n, work, 2 * lwork);
    procs::set_double(found, m);
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _dsygv(void* pn, void* a, void* b, void* w, void* info, void* pjobz) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>(3 * n - 1, 1),
                  ld = std::max<int64_t>(n, 1);
    const char* jobz = flag(pjobz);
    if (!fits({n, lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(lwork);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    const fint one = 1, fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    // The leading 1 selects the problem A x = lambda B x. An info above n means that B is not
    // positive definite: n = 4 and info = 6 point to its leading minor of order 2. A positive info
    // up to n means the eigenvalue iteration did not converge.
    dsygv_(&one, jobz, "L", &fn, dbl(a), &lda, dbl(b), &lda, dbl(w), work, &lw, &inf, 1, 1);
    // The eigenvectors replace a. b is left holding the Cholesky factor; LAPACK's column-major L
    // reads as an upper triangular U in row-major order, with B = U^T U.
    if (*jobz == 'V') to_row_major(dbl(a), n, n, work, lwork);
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zhegv(void* pn, void* a, void* b, void* w, void* info, void* pjobz) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>({n * n, 2 * n - 1, 1}),
                  ld = std::max<int64_t>(n, 1);
    const char* jobz = flag(pjobz);
    if (!fits({n, lwork, 2 * lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(2 * lwork);
    double* rwork = wk.get<double>(std::max<int64_t>(3 * n - 2, 1));
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    // Both matrices change layout in place. a is converted back when it holds eigenvectors, and b
    // stays interleaved with its Cholesky factor, so a caller that needs b again must keep a copy.
    interleave(dbl(a), n * n, work);
    interleave(dbl(b), n * n, work);
    const fint one = 1, fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    zhegv_(&one, jobz, "L", &fn, dbl(a), &lda, dbl(b), &lda, dbl(w), work, &lw, rwork, &inf, 1, 1);
    if (*jobz == 'V') complex_out(dbl(a), n, n, work, 2 * lwork);
    procs::set_double(info, inf);
}

// vr comes before vl in this parameter list, the reverse of _zgegv and of LAPACK's own order, so
// the call below passes them exchanged.
ORVIK_PROCEDURE void _dgegv(void* pn, void* a, void* b, void* alphar, void* alphai, void* beta,
                            void* vr, void* vl, void* info, void* pjob) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>(8 * n, 1),
                  ld = std::max<int64_t>(n, 1);
    const char* job = flag(pjob);
    if (!fits({n, lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(lwork);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    to_row_major(dbl(a), n, n, work, lwork);
    to_row_major(dbl(b), n, n, work, lwork);
    const fint fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    // Each eigenvalue is returned as a quotient, (alphar + i alphai) / beta. The division is left
    // to the caller because beta can be zero, which stands for an infinite eigenvalue.
    dgegv_(job, job, &fn, dbl(a), &lda, dbl(b), &lda, dbl(alphar), dbl(alphai), dbl(beta), dbl(vl),
           &lda, dbl(vr), &lda, work, &lw, &inf, 1, 1);
    // A complex conjugate pair takes two neighbouring columns, the real part of the vector and
    // then its imaginary part, and the transposition keeps them as columns. a and b are
    // overwritten by LAPACK and are not converted back.
    if (*job == 'V') {
        to_row_major(dbl(vl), n, n, work, lwork);
        to_row_major(dbl(vr), n, n, work, lwork);
    }
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zgegv(void* pn, void* a, void* b, void* alpha, void* beta, void* vl, void* vr,
                            void* info, void* pjob) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>({n * n, 2 * n, 1}),
                  ld = std::max<int64_t>(n, 1);
    const char* job = flag(pjob);
    if (!fits({n, lwork, 2 * lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(2 * lwork);
    double* rwork = wk.get<double>(8 * n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    complex_in(dbl(a), n, n, work, 2 * lwork);
    complex_in(dbl(b), n, n, work, 2 * lwork);
    const fint fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    zgegv_(job, job, &fn, dbl(a), &lda, dbl(b), &lda, dbl(alpha), dbl(beta), dbl(vl), &lda, dbl(vr),
           &lda, work, &lw, rwork, &inf, 1, 1);
    if (*job == 'V') {
        complex_out(dbl(vl), n, n, work, 2 * lwork);
        complex_out(dbl(vr), n, n, work, 2 * lwork);
    }
    // alpha and beta are vectors, so separating their parts is enough and no transposition is
    // needed. This happens whatever the job, since the eigenvalues are produced in either case.
    split(dbl(alpha), n, work);
    split(dbl(beta), n, work);
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _dgegs(void* pn, void* a, void* b, void* alphar, void* alphai, void* beta,
                            void* vsl, void* vsr, void* info, void* pjob) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>(8 * n, 1),
                  ld = std::max<int64_t>(n, 1);
    const char* job = flag(pjob);
    if (!fits({n, lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(lwork);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    to_row_major(dbl(a), n, n, work, lwork);
    to_row_major(dbl(b), n, n, work, lwork);
    const fint fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    dgegs_(job, job, &fn, dbl(a), &lda, dbl(b), &lda, dbl(alphar), dbl(alphai), dbl(beta), dbl(vsl),
           &lda, dbl(vsr), &lda, work, &lw, &inf, 1, 1);
    // Unlike in _dgegv, a and b are results here: they hold the generalized Schur form,
    // quasi-triangular and triangular, and go back to row-major order even when no Schur vectors
    // are asked for.
    to_row_major(dbl(a), n, n, work, lwork);
    to_row_major(dbl(b), n, n, work, lwork);
    if (*job == 'V') {
        to_row_major(dbl(vsl), n, n, work, lwork);
        to_row_major(dbl(vsr), n, n, work, lwork);
    }
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zgegs(void* pn, void* a, void* b, void* alpha, void* beta, void* vsl,
                            void* vsr, void* info, void* pjob) {
    const int64_t n = nearest(pn), lwork = std::max<int64_t>({n * n, 2 * n, 1}),
                  ld = std::max<int64_t>(n, 1);
    const char* job = flag(pjob);
    if (!fits({n, lwork, 2 * lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(2 * lwork);
    double* rwork = wk.get<double>(8 * n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    complex_in(dbl(a), n, n, work, 2 * lwork);
    complex_in(dbl(b), n, n, work, 2 * lwork);
    const fint fn = fint(n), lda = fint(ld), lw = fint(lwork);
    fint inf = 0;
    zgegs_(job, job, &fn, dbl(a), &lda, dbl(b), &lda, dbl(alpha), dbl(beta), dbl(vsl), &lda,
           dbl(vsr), &lda, work, &lw, rwork, &inf, 1, 1);
    // The Schur form overwrites a and b, so both make the whole way back, whether or not vsl and
    // vsr were computed.
    complex_out(dbl(a), n, n, work, 2 * lwork);
    complex_out(dbl(b), n, n, work, 2 * lwork);
    split(dbl(alpha), n, work);
    split(dbl(beta), n, work);
    if (*job == 'V') {
        complex_out(dbl(vsl), n, n, work, 2 * lwork);
        complex_out(dbl(vsr), n, n, work, 2 * lwork);
    }
    procs::set_double(info, inf);
}

namespace {

struct GsvdJobs {
    const char *u, *v, *q;
};
// The three matrices are computed together or not at all, so the drivers test u alone to decide
// about all of them.
GsvdJobs gsvd_jobs(const void* p) {
    return value(p) >= 0.5 ? GsvdJobs{"U", "V", "Q"} : GsvdJobs{"N", "N", "N"};
}

} // namespace

ORVIK_PROCEDURE void _dggsvd(void* pm, void* pn, void* pp, void* pk, void* pl, void* a, void* b,
                             void* alpha, void* beta, void* u, void* v, void* q, void* info,
                             void* pjob) {
    const int64_t m = nearest(pm), n = nearest(pn), p = nearest(pp);
    const GsvdJobs jobs = gsvd_jobs(pjob);
    // dggsvd takes no work length and cannot check one, so the array must be large enough by this
    // formula. The term with n added is LAPACK's requirement, and the products cover the element
    // counts of a, b, u, v and q. With m = 4, n = 3 and p = 2, the largest term is m * m = 16.
    const int64_t lwork =
        std::max<int64_t>({n * n, n * p, p * p, m * n, m * m, std::max({p, 3 * n, m}) + n, 1});
    const int64_t ldm = std::max<int64_t>(m, 1), ldp = std::max<int64_t>(p, 1),
                  ldn = std::max<int64_t>(n, 1);
    if (!fits({m, n, p, lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(lwork);
    fint* iwork = wk.get<fint>(n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    to_row_major(dbl(a), n, m, work, lwork);
    to_row_major(dbl(b), n, p, work, lwork);
    const fint fm = fint(m), fn = fint(n), fp = fint(p), lda = fint(ldm), ldb = fint(ldp),
               ldq = fint(ldn);
    fint k = 0, l = 0, inf = 0;
    // u has m rows like a, and v has p rows like b, so each pair shares a leading dimension.
    dggsvd_(jobs.u, jobs.v, jobs.q, &fm, &fn, &fp, &k, &l, dbl(a), &lda, dbl(b), &ldb, dbl(alpha),
            dbl(beta), dbl(u), &lda, dbl(v), &ldb, dbl(q), &ldq, work, iwork, &inf, 1, 1, 1);
    // The triangular factor R is returned in a, and part of it in b when m < k + l, so both are
    // converted back whatever the job.
    to_row_major(dbl(a), m, n, work, lwork);
    to_row_major(dbl(b), p, n, work, lwork);
    if (*jobs.u == 'U') {
        to_row_major(dbl(u), m, m, work, lwork);
        to_row_major(dbl(v), p, p, work, lwork);
        to_row_major(dbl(q), n, n, work, lwork);
    }
    // k and l give the block structure of the result, and their sum is the effective rank of a
    // stacked on b. The caller needs both to find R in a and b and to read alpha and beta.
    procs::set_double(pk, k);
    procs::set_double(pl, l);
    procs::set_double(info, inf);
}

ORVIK_PROCEDURE void _zggsvd(void* pm, void* pn, void* pp, void* pk, void* pl, void* a, void* b,
                             void* alpha, void* beta, void* u, void* v, void* q, void* info,
                             void* pjob) {
    const int64_t m = nearest(pm), n = nearest(pn), p = nearest(pp);
    const GsvdJobs jobs = gsvd_jobs(pjob);
    const int64_t lwork = std::max<int64_t>(
        {n * n, n * p, p * p, 3 * n, m * n, m * m, std::max({3 * n, m, p}) + n, 1});
    const int64_t ldm = std::max<int64_t>(m, 1), ldp = std::max<int64_t>(p, 1),
                  ldn = std::max<int64_t>(n, 1);
    // Only the doubled length can fail when lwork itself fits, because each complex element takes
    // two doubles in the array allocated below.
    if (!fits({m, n, p, lwork, 2 * lwork})) return procs::set_double(info, -1);
    Work wk;
    double* work = wk.get<double>(2 * lwork);
    double* rwork = wk.get<double>(2 * n);
    fint* iwork = wk.get<fint>(n);
    if (!wk.ok) return procs::set_double(info, NO_MEMORY);
    complex_in(dbl(a), m, n, work, 2 * lwork);
    complex_in(dbl(b), p, n, work, 2 * lwork);
    const fint fm = fint(m), fn = fint(n), fp = fint(p), lda = fint(ldm), ldb = fint(ldp),
               ldq = fint(ldn);
    fint k = 0, l = 0, inf = 0;
    zggsvd_(jobs.u, jobs.v, jobs.q, &fm, &fn, &fp, &k, &l, dbl(a), &lda, dbl(b), &ldb, dbl(alpha),
            dbl(beta), dbl(u), &lda, dbl(v), &ldb, dbl(q), &ldq, work, rwork, iwork, &inf, 1, 1, 1);
    complex_out(dbl(a), m, n, work, 2 * lwork);
    complex_out(dbl(b), p, n, work, 2 * lwork);
    // As in the real driver, one flag stands for all three matrices. Each is square, of order m, p
    // and n in turn.
    if (*jobs.u == 'U') {
        complex_out(dbl(u), m, m, work, 2 * lwork);
        complex_out(dbl(v), p, p, work, 2 * lwork);
        complex_out(dbl(q), n, n, work, 2 * lwork);
    }
    procs::set_double(pk, k);
    procs::set_double(pl, l);
    procs::set_double(info, inf);
}
