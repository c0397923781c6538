// The Schur orderings and their LAPACK callers (schur_ordering.h).
#include "schur_ordering.h"

#include <cctype>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>

#include "linalg/la_frame.h"
#include "negligible_imag.h"

namespace {

using mkl::MKL_Complex16;
using mkl::MKL_INT;

// The predicates from here on are called by LAPACK once an eigenvalue is known, and a nonzero
// answer moves it to the leading part of the Schur form. The comparisons are strict: an eigenvalue
// of modulus exactly 1 is chosen neither here nor by real_udo.
MKL_INT real_udi(const double* wr, const double* wi) {
    return std::hypot(*wr, *wi) < 1.0;
}
MKL_INT real_udo(const double* wr, const double* wi) {
    return std::hypot(*wr, *wi) > 1.0;
}
MKL_INT real_lhp(const double* wr, const double*) {
    return *wr < 0.0;
}
MKL_INT real_rhp(const double* wr, const double*) {
    return *wr > 0.0;
}
// Judges the imaginary part against the shared tolerance rather than against zero, so rounding
// noise does not make an eigenvalue complex. One exactly at the tolerance fits neither this test
// nor real_cef.
MKL_INT real_ref(const double*, const double* wi) {
    return eigen_select_tolerance() > std::fabs(*wi);
}
MKL_INT real_cef(const double*, const double* wi) {
    return std::fabs(*wi) > eigen_select_tolerance();
}

// The complex forms get one interleaved number instead of two separate parts, but apply the same
// tests as the real ones.
MKL_INT complex_udi(const MKL_Complex16* w) {
    return std::hypot(w->real, w->imag) < 1.0;
}
MKL_INT complex_udo(const MKL_Complex16* w) {
    return std::hypot(w->real, w->imag) > 1.0;
}
MKL_INT complex_lhp(const MKL_Complex16* w) {
    return w->real < 0.0;
}
MKL_INT complex_rhp(const MKL_Complex16* w) {
    return w->real > 0.0;
}
MKL_INT complex_ref(const MKL_Complex16* w) {
    return eigen_select_tolerance() > std::fabs(w->imag);
}
MKL_INT complex_cef(const MKL_Complex16* w) {
    return std::fabs(w->imag) > eigen_select_tolerance();
}

// Generalised pencils.
MKL_INT pair_real_udi(const double* ar, const double* ai, const double* b) {
    // The test for 0 comes first so that the division is never reached with a zero beta; such an
    // infinite eigenvalue is selected neither here nor by pair_real_udo. For alpha = 3 + 4i and
    // beta = 10 the modulus is 0.5, which selects it.
    return *b != 0.0 && std::hypot(*ar, *ai) / std::fabs(*b) < 1.0;
}
MKL_INT pair_real_udo(const double* ar, const double* ai, const double* b) {
    return *b != 0.0 && std::hypot(*ar, *ai) / std::fabs(*b) > 1.0;
}
MKL_INT pair_real_lhp(const double* ar, const double*, const double*) {
    return *ar < 0.0;
}
MKL_INT pair_real_rhp(const double* ar, const double*, const double*) {
    return *ar > 0.0;
}
MKL_INT pair_real_ref(const double*, const double* ai, const double* b) {
    // Without a usable quotient the choice rests on alpha alone: an imaginary part of exactly 0
    // counts as real here, and any other value is left to pair_real_cef.
    if (*b == 0.0) return *ai == 0.0;
    return std::fabs(*ai / *b) < eigen_select_tolerance();
}
MKL_INT pair_real_cef(const double*, const double* ai, const double* b) {
    if (*b == 0.0) return *ai != 0.0;
    return std::fabs(*ai / *b) > eigen_select_tolerance();
}

// lambda = alpha / beta, false when beta is 0.
bool pair_lambda(const MKL_Complex16* a, const MKL_Complex16* b, std::complex<double>* l) {
    // Only an exact zero is caught; a tiny beta is still divided by and may give a very large
    // lambda. On false *l is not written, so callers must test the result before they use it, as
    // the && in the predicates does.
    if (std::hypot(b->real, b->imag) == 0.0) return false;
    *l = std::complex<double>(a->real, a->imag) / std::complex<double>(b->real, b->imag);
    return true;
}
MKL_INT pair_complex_udi(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && std::hypot(l.real(), l.imag()) < 1.0;
}
MKL_INT pair_complex_udo(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && std::hypot(l.real(), l.imag()) > 1.0;
}
MKL_INT pair_complex_lhp(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && l.real() < eigen_select_tolerance();
}
MKL_INT pair_complex_rhp(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && l.real() > eigen_select_tolerance();
}
// For a zero beta pair_lambda gives false, so neither this test nor pair_complex_cef selects the
// eigenvalue, unlike the real pair, where one of the two accepts it.
MKL_INT pair_complex_ref(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && std::fabs(l.imag()) < eigen_select_tolerance();
}
MKL_INT pair_complex_cef(const MKL_Complex16* a, const MKL_Complex16* b) {
    std::complex<double> l;
    return pair_lambda(a, b, &l) && std::fabs(l.imag()) > eigen_select_tolerance();
}

using la::alloc_doubles;

// The end of schur_dgees and schur_zgees: on success *vs takes the Schur
// vectors v; otherwise v is freed and LAPACK's info (-1 for a failure of the
// layer) is the result.
int64_t schur_outcome(int st, MKL_INT info, double* v, double** vs) {
    if (st != mkl::BLAS_OK) info = -1;
    // With sorting on, LAPACK also reports n + 1 when eigenvalues could not be reordered and n + 2
    // when rounding during the reordering changed some of them. Both count as failures here, and
    // the vectors are dropped.
    if (info) {
        std::free(v);
        return info;
    }
    *vs = v;
    return 0;
}

} // namespace

// Gives 1 to 6 by position in the keyword list and 0 for no match. Only the first three characters
// count, in either case, so "LHP" and "lhpx" both give 3. The predicate tables below must keep
// this same order.
int schur_ordering_code(const char* text) {
    static const char* const keywords[] = {"udi", "udo", "lhp", "rhp", "ref", "cef"};
    // The length test keeps the comparison below from reading past the end of a short string.
    if (!text || std::strlen(text) < 3) return 0;
    for (int k = 0; k < 6; ++k) {
        bool same = true;
        for (int i = 0; i < 3; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != keywords[k][i]) same = false;
        if (same) return k + 1;
    }
    return 0;
}

// Code 1 maps to the first entry, hence the subtraction. Any code outside 1 to 6 gives null, which
// schur_dgees takes as a request for no sorting.
mkl::DgeesSelect schur_real_predicate(int ordering) {
    static const mkl::DgeesSelect table[] = {real_udi, real_udo, real_lhp,
                                             real_rhp, real_ref, real_cef};
    return ordering >= 1 && ordering <= 6 ? table[ordering - 1] : nullptr;
}

mkl::ZgeesSelect schur_complex_predicate(int ordering) {
    static const mkl::ZgeesSelect table[] = {complex_udi, complex_udo, complex_lhp,
                                             complex_rhp, complex_ref, complex_cef};
    return ordering >= 1 && ordering <= 6 ? table[ordering - 1] : nullptr;
}

// Same codes as for the single matrix, but the functions take alpha and beta separately, since a
// pencil's eigenvalue may be infinite.
mkl::DggesSelect gschur_real_predicate(int ordering) {
    static const mkl::DggesSelect table[] = {pair_real_udi, pair_real_udo, pair_real_lhp,
                                             pair_real_rhp, pair_real_ref, pair_real_cef};
    return ordering >= 1 && ordering <= 6 ? table[ordering - 1] : nullptr;
}

mkl::ZggesSelect gschur_complex_predicate(int ordering) {
    static const mkl::ZggesSelect table[] = {pair_complex_udi, pair_complex_udo, pair_complex_lhp,
                                             pair_complex_rhp, pair_complex_ref, pair_complex_cef};
    return ordering >= 1 && ordering <= 6 ? table[ordering - 1] : nullptr;
}

// Overwrites a, taken in column order, with its Schur form and returns the vectors through *vs,
// which the caller must free. *vs is null after any failure. The eigenvalues themselves are
// computed only for LAPACK's use and are discarded.
int64_t schur_dgees(int64_t n, double* a, double** vs, int ordering) {
    *vs = nullptr;
    const mkl::DgeesSelect select = schur_real_predicate(ordering);
    const char* sort = select ? "S" : "N";
    double* wr = alloc_doubles(2 * uint64_t(n));
    // At least one element is requested because malloc of 0 bytes may return null, which the check
    // below would take for lack of memory.
    auto* bwork = static_cast<MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(MKL_INT)));
    double* v = alloc_doubles(uint64_t(n) * uint64_t(n));
    // The vectors v are left out on purpose: they outlive the scratch arrays and pass to
    // schur_outcome, so each early return has to free them itself.
    auto release = [&] {
        std::free(wr);
        std::free(bwork);
    };
    if (!wr || !bwork || !v) {
        release();
        std::free(v);
        return SCHUR_NO_MEMORY;
    }
    // LAPACK demands a leading dimension of at least 1 even for an empty matrix, so ld can differ
    // from the order.
    const MKL_INT order = n, ld = n > 0 ? n : 1;
    MKL_INT sdim = 0, lwork = -1, info = 0;
    double query = 0.0;
    int st = mkl::dgees("V", sort, select, &order, a, &ld, &sdim, wr, wr + n, v, &ld, &query,
                        &lwork, bwork, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        // The query returns the best size as a floating-point number. It is cut to an integer, and
        // the allocation is kept to at least one element.
        lwork = MKL_INT(query);
        double* work = alloc_doubles(uint64_t(lwork > 0 ? lwork : 1));
        if (!work) {
            release();
            std::free(v);
            return SCHUR_NO_MEMORY;
        }
        st = mkl::dgees("V", sort, select, &order, a, &ld, &sdim, wr, wr + n, v, &ld, work, &lwork,
                        bwork, &info);
        std::free(work);
    }
    release();
    return schur_outcome(st, info, v, vs);
}

// The complex version of schur_dgees, with a and the vectors as interleaved pairs, hence 2 * n * n
// doubles for v. It needs an additional real workspace of n, and the eigenvalues fill one complex
// array.
int64_t schur_zgees(int64_t n, double* a, double** vs, int ordering) {
    *vs = nullptr;
    if (ordering < 0 || ordering > 6) return SCHUR_NO_MEMORY;
    const mkl::ZgeesSelect select = schur_complex_predicate(ordering);
    const char* sort = select ? "S" : "N";
    double* w = alloc_doubles(2 * uint64_t(n));
    double* rwork = alloc_doubles(uint64_t(n));
    auto* bwork = static_cast<MKL_INT*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(MKL_INT)));
    double* v = alloc_doubles(2 * uint64_t(n) * uint64_t(n));
    auto release = [&] {
        std::free(w);
        std::free(rwork);
        std::free(bwork);
    };
    if (!w || !rwork || !bwork || !v) {
        release();
        std::free(v);
        return SCHUR_NO_MEMORY;
    }
    auto* za = reinterpret_cast<MKL_Complex16*>(a);
    auto* zw = reinterpret_cast<MKL_Complex16*>(w);
    auto* zv = reinterpret_cast<MKL_Complex16*>(v);
    const MKL_INT order = n, ld = n > 0 ? n : 1;
    MKL_INT sdim = 0, lwork = -1, info = 0;
    MKL_Complex16 query{0.0, 0.0};
    int st = mkl::zgees("V", sort, select, &order, za, &ld, &sdim, zw, zv, &ld, &query, &lwork,
                        rwork, bwork, &info);
    if (st == mkl::BLAS_OK && info == 0) {
        // For the complex routine the size arrives in the real part of query and counts complex
        // elements, so the byte count uses sizeof(MKL_Complex16).
        lwork = MKL_INT(query.real);
        auto* work = static_cast<MKL_Complex16*>(
            std::malloc(size_t(lwork > 0 ? lwork : 1) * sizeof(MKL_Complex16)));
        if (!work) {
            release();
            std::free(v);
            return SCHUR_NO_MEMORY;
        }
        st = mkl::zgees("V", sort, select, &order, za, &ld, &sdim, zw, zv, &ld, work, &lwork, rwork,
                        bwork, &info);
        std::free(work);
    }
    release();
    return schur_outcome(st, info, v, vs);
}
