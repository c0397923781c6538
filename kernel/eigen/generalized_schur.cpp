// qz(A, B [, sort]) and lapgschur(A, B [, sort]): the generalised Schur form
// A = Q AA Z', B = Q BB Z' with AA (quasi-)triangular and BB triangular. qz
// always works in complex arithmetic (zgges); lapgschur uses dgges for a real
// pair and returns real results. sort (a keyword or a code 0..6) moves one
// class of eigenvalues alpha / beta to the front. The results take the
// marker's slot, A's, B's and the next one up.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "eigen_drivers.h"
#include "error_numbers.h"
#include "linalg.h"
#include "opcodes.h"
#include "schur_ordering.h"

namespace {

using mkl::MKL_Complex16;
using mkl::MKL_INT;

using la::alloc_zeroed;

// Holds AA, BB, Q and Z in that order and owns them until they are placed on the stack. The driver
// nulls each pointer as it hands the buffer over, so the destructor frees just what an early
// return left behind. It is passed by reference, since a copy would free the same buffers again.
struct Four {
    double* m[4] = {nullptr, nullptr, nullptr, nullptr};
    ~Four() {
        for (double* p : m) std::free(p);
    }
};

// Posts text verbatim, then fails with number.
int post_verbatim(const eigen::Call& c, const char* text, int number) {
    // The text can carry the user's sort keyword, so it goes through "%s": a percent sign in it
    // would otherwise be read as a conversion.
    intrinsic_errorf(c.ws, "%s", text);
    return c.fail(number);
}

// The failure of a positive or negative info, with its message.
int lapack_failure(const eigen::Call& c, const char* name, const char* routine, MKL_INT info,
                   int64_t n) {
    char text[160];
    // -info is the position of the rejected argument, so info -5 reports input 5. The -1 that
    // stands for a refused call also comes here and reads as input 1.
    if (info < 0) {
        std::snprintf(text, sizeof text, "Error in '%s': Input %d to '%s' had an illegal input\n",
                      name, int(-info), routine);
        return post_verbatim(c, text, ERR_INTERNAL_SUPPORT);
    }
    // With n = 4, info 3 gives the QZ message and info 6 the reordering one.
    std::snprintf(text, sizeof text, "Error in '%s': %s\n", name,
                  info > n ? "eigenvalue reordering failed" : "QZ Iteration failed");
    return post_verbatim(c, text, ERR_INTERNAL);
}

// The complex form of the pair into out (AA, BB, Q, Z in split row order);
// info as zgges leaves it, or -1 for a refused call; 30 as the result when
// memory runs out.
int gschur_complex(const ValueDescriptor* A, const ValueDescriptor* B, int64_t n, int ordering,
                   Four& out, MKL_INT* info) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    // The factorisation overwrites copies: buf[0] and buf[1] go in as A and B and come out as AA
    // and BB, while buf[2] and buf[3] receive Q and Z. Each holds nn complex numbers, so n = 3
    // takes 18 doubles.
    double* buf[4];
    for (double*& p : buf) p = alloc_zeroed(2 * nn);
    double* alpha = alloc_zeroed(2 * uint64_t(n));
    double* beta = alloc_zeroed(2 * uint64_t(n));
    double* rwork = alloc_zeroed(8 * uint64_t(n));
    auto* bwork = static_cast<MKL_INT*>(std::calloc(size_t(n), 8));
    auto release = [&] {
        for (double* p : buf) std::free(p);
        for (void* p : {static_cast<void*>(alpha), static_cast<void*>(beta),
                        static_cast<void*>(rwork), static_cast<void*>(bwork)})
            std::free(p);
    };
    if (!buf[0] || !buf[1] || !buf[2] || !buf[3] || !alpha || !beta || !rwork || !bwork) {
        release();
        return ERR_NO_MEMORY;
    }
    const auto* ad = static_cast<const double*>(A->data);
    const auto* bd = static_cast<const double*>(B->data);
    // LAPACK reads column-major, interleaved complex numbers, whereas the operands are row-major
    // with the imaginary block nn doubles after the real one. A real operand has no such block,
    // hence the null.
    complex_split_to_interleaved('T', ad, value_is_complex(A) ? ad + nn : nullptr, buf[0], n, n);
    complex_split_to_interleaved('T', bd, value_is_complex(B) ? bd + nn : nullptr, buf[1], n, n);
    auto z = [](double* p) { return reinterpret_cast<MKL_Complex16*>(p); };
    const mkl::ZggesSelect select = gschur_complex_predicate(ordering);
    const char* sort = select ? "S" : "N";
    const MKL_INT order = n;
    MKL_INT sdim = 0, lwork = -1;
    MKL_Complex16 query{0.0, 0.0};
    *info = 0;
    // With lwork at -1 this call only reports the workspace size in query and factors nothing, so
    // the same buffers serve the second call.
    int st = mkl::zgges("V", "V", sort, select, &order, z(buf[0]), &order, z(buf[1]), &order, &sdim,
                        z(alpha), z(beta), z(buf[2]), &order, z(buf[3]), &order, &query, &lwork,
                        rwork, bwork, info);
    if (st == mkl::BLAS_OK && *info == 0) {
        auto* work = eigen::query_work<MKL_Complex16>(query.real, 4 * n, &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::zgges("V", "V", sort, select, &order, z(buf[0]), &order, z(buf[1]), &order, &sdim,
                        z(alpha), z(beta), z(buf[2]), &order, z(buf[3]), &order, work, &lwork,
                        rwork, bwork, info);
        std::free(work);
    }
    if (st != mkl::BLAS_OK) *info = -1;
    int result = 0;
    // out is filled only after a successful factorisation. When an allocation fails, the copying
    // is skipped and the matrices already in out are left for its destructor to free.
    if (!*info) {
        for (int k = 0; k < 4 && !result; ++k)
            if (!(out.m[k] = alloc_zeroed(2 * nn))) result = ERR_NO_MEMORY;
        for (int k = 0; k < 4 && !result; ++k)
            complex_interleaved_to_split('T', out.m[k], buf[k], n, n);
    }
    release();
    return result;
}

// The real counterpart, with the same contract for out, info and the result. Each matrix has nn
// doubles and no imaginary block, and a complex conjugate pair of eigenvalues stays as a 2 x 2
// block on the diagonal of AA.
int gschur_real(const ValueDescriptor* A, const ValueDescriptor* B, int64_t n, int ordering,
                Four& out, MKL_INT* info) {
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* buf[4];
    for (double*& p : buf) p = alloc_zeroed(nn);
    // One block serves three arrays of n: the real parts of alpha, their imaginary parts and beta.
    // dgges needs them as outputs, but they are not returned to the caller.
    double* ab = alloc_zeroed(3 * uint64_t(n));
    auto* bwork = static_cast<MKL_INT*>(std::calloc(size_t(n), 8));
    auto release = [&] {
        for (double* p : buf) std::free(p);
        std::free(ab);
        std::free(bwork);
    };
    if (!buf[0] || !buf[1] || !buf[2] || !buf[3] || !ab || !bwork) {
        release();
        return ERR_NO_MEMORY;
    }
    transpose_real(static_cast<const double*>(A->data), n, n, buf[0]);
    transpose_real(static_cast<const double*>(B->data), n, n, buf[1]);
    const mkl::DggesSelect select = gschur_real_predicate(ordering);
    const char* sort = select ? "S" : "N";
    const MKL_INT order = n;
    MKL_INT sdim = 0, lwork = -1;
    double query = 0.0;
    *info = 0;
    int st =
        mkl::dgges("V", "V", sort, select, &order, buf[0], &order, buf[1], &order, &sdim, ab,
                   ab + n, ab + 2 * n, buf[2], &order, buf[3], &order, &query, &lwork, bwork, info);
    if (st == mkl::BLAS_OK && *info == 0) {
        // 8 (n + 2) covers both lower limits that dgges sets for lwork, 8 n and 6 n + 16: n = 1
        // gives 24 against 22.
        auto* work = eigen::query_work<double>(query, 8 * (n + 2), &lwork);
        if (!work) {
            release();
            return ERR_NO_MEMORY;
        }
        st = mkl::dgges("V", "V", sort, select, &order, buf[0], &order, buf[1], &order, &sdim, ab,
                        ab + n, ab + 2 * n, buf[2], &order, buf[3], &order, work, &lwork, bwork,
                        info);
        std::free(work);
    }
    if (st != mkl::BLAS_OK) *info = -1;
    int result = 0;
    if (!*info)
        for (int k = 0; k < 4 && !result; ++k) {
            if (!(out.m[k] = alloc_zeroed(nn)))
                result = ERR_NO_MEMORY;
            else
                transpose_real(buf[k], n, n, out.m[k]);
        }
    release();
    return result;
}

// The sort type: a keyword or a code 0..6; false after posting its error.
bool sort_code(const eigen::Call& c, const char* name, ValueDescriptor* v, int* code, int* ret) {
    char text[200];
    if (type_code(v) == STRING) {
        const char* s = value_string_ptr(v);
        // A zero from the lookup means an unknown keyword, so code 0 can be given only as a
        // number.
        if ((*code = schur_ordering_code(s))) return true;
        std::snprintf(text, sizeof text, "'%s': third input, '%.32s', is not a valid sort type",
                      name, s ? s : "");
        *ret = post_verbatim(c, text, ERR_INCORRECT_INPUT);
        return false;
    }
    int32_t k = -1;
    // A value that does not convert, or one outside the range such as 7, falls through to the
    // error.
    if (value_get_int(v, &k) == 0 && k >= 0 && k <= 6) {
        *code = k;
        return true;
    }
    std::snprintf(text, sizeof text,
                  "'%s': third input, 'sort type', must be a string or integer between 0 and 6",
                  name);
    *ret = post_verbatim(c, text, ERR_INCORRECT_INPUT);
    return false;
}

} // namespace

// Returns the new top of the stack on success. With the marker in slot 10, A in 11 and B in 12,
// the results fill slots 10 to 13 and 13 is returned, whether or not a sort argument was in slot
// 13.
int generalized_schur_driver(const eigen::Call& c, bool always_complex) {
    const int opcode = always_complex ? QZ : LAPGSCHUR;
    const char* name = always_complex ? "qz" : "lapgschur";
    const int count = count_marked_args(2, 3, uint32_t(opcode), c.ctx->frame->top, c.stack, c.top);
    if (count < 0) {
        report_arg_count_error(2, 3, uint32_t(opcode), c.ws, c.stack, c.top);
        return c.fail(ERR_BAD_EXPRESSION);
    }
    const int base = c.top - count;
    int ordering = SCHUR_UNORDERED, ret = 0;
    // The sort argument is read first, so a bad one is reported before any fault in A or B.
    if (count == 3 && !sort_code(c, name, &c.stack[base + 3], &ordering, &ret)) return ret;
    ValueDescriptor* A = &c.stack[base + 1];
    ValueDescriptor* B = &c.stack[base + 2];
    if (type_code(A) != MAT || type_code(B) != MAT) return c.fail(ERR_DENSE_EQUAL_DIMS);
    // The empty matrix holds one placeholder element, no pencil to factor.
    if ((A->type | B->type) & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    if (A->rows != A->cols) return c.fail(ERR_INPUT1_SQUARE);
    if (B->rows != B->cols) return c.fail(ERR_INPUT2_SQUARE);
    // Both are known to be square here, so comparing the row counts is enough.
    if (A->rows != B->rows) return c.fail(ERR_DENSE_EQUAL_DIMS);
    // Without a sort argument the fourth result lands one slot above the current top, so room for
    // it is checked before the costly work.
    if (base + 3 >= int(c.ws->local_slot_limit)) return c.fail(ERR_EXEC_STACK_TOO_DEEP);
    const int64_t n = A->rows;
    const bool complex = always_complex || value_is_complex(A) || value_is_complex(B);
    Four out;
    MKL_INT info = 0;
    const int st = complex ? gschur_complex(A, B, n, ordering, out, &info)
                           : gschur_real(A, B, n, ordering, out, &info);
    // This test comes before the one on info, because info can be 0 when memory ran out and out is
    // then incomplete.
    if (st) return c.fail(st);
    if (info) return lapack_failure(c, name, complex ? "zgges" : "dgges", info, n);
    // The operands are needed until the factorisation has succeeded, and must be released before
    // the results overwrite their descriptors. The loop covers the sort argument too.
    for (int i = base + 1; i <= c.top; ++i) value_release(c.ws, &c.stack[i]);
    for (int k = 0; k < 4; ++k) {
        eigen::place_matrix(&c.stack[base + k], out.m[k], n, n, complex);
        out.m[k] = nullptr;
    }
    return base + 3;
}
