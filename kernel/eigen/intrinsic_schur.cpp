// schur(x [, flag [, select]]): the Schur decomposition x = Z S Z', S real
// quasi-triangular (or complex triangular with flag "complex") and Z
// orthogonal (unitary). select moves one class of eigenvalues to the front.
// Real matrices of up to 34 rows without an ordering run on the own kernels
// (Householder reduction, then the double-shift QR iteration kept as the
// Schur form); everything else goes to dgees or zgees. S takes the slot of
// the argument-list marker, Z the slot of x.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "df_metadata.h"
#include "eigen_frame.h"
#include "eigen_handlers.h"
#include "eigen_kernels.h"
#include "error_numbers.h"
#include "linalg.h"
#include "linalg/la_frame.h"
#include "name_tables.h"
#include "negligible_imag.h"
#include "opcodes.h"
#include "schur_ordering.h"

namespace {

using eigen::Call;

constexpr int64_t OWN_KERNEL_MAX_ROWS = 34;

using la::alloc_doubles;

void clear_below_subdiagonal(double* a, int64_t n) {
    for (int64_t i = 2; i < n; ++i)
        for (int64_t j = 0; j < i - 1; ++j) a[i * n + j] = 0.0;
}

int lapack_error(int64_t r) {
    if (r == SCHUR_NO_MEMORY) return ERR_NO_MEMORY;
    return r > 0 ? ERR_EIGENVALUES_FAILED : ERR_INTERNAL_SUPPORT;
}

// The own path: S (owned) becomes the Schur form, *z the transformations.
int schur_own(ValueDescriptor* s, double** z) {
    if (la::make_operand_owned(s)) return ERR_NO_MEMORY;
    const int64_t n = s->rows;
    *z = alloc_doubles(uint64_t(n) * uint64_t(n));
    double* work = alloc_doubles(2 * uint64_t(n));
    if (!*z || !work) {
        std::free(work);
        return ERR_NO_MEMORY;
    }
    auto* a = static_cast<double*>(s->data);
    hessenberg_reduce_real(n, 1, n, a, work);
    hessenberg_accumulate_real(n, 1, n, a, work, *z);
    int64_t ierr = 0;
    hessenberg_qr_schur(n, n, 1, n, a, work, work + n, *z, &ierr);
    std::free(work);
    if (ierr) return ERR_EIGENVALUES_FAILED;
    clear_below_subdiagonal(a, n);
    return 0;
}

int schur_real_lapack(ValueDescriptor* s, double** z, int ordering) {
    const int64_t n = s->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(nn);
    if (!a) return ERR_NO_MEMORY;
    transpose_real(static_cast<const double*>(s->data), n, n, a);
    double* vs = nullptr;
    const int64_t r = schur_dgees(n, a, &vs, ordering);
    if (r || la::make_operand_owned(s)) {
        std::free(a);
        std::free(vs);
        return r ? lapack_error(r) : ERR_NO_MEMORY;
    }
    transpose_real(a, n, n, static_cast<double*>(s->data));
    transpose_real(vs, n, n, a);
    std::free(vs);
    *z = a;
    return 0;
}

int schur_complex_lapack(WorkspaceInfo* ws, ValueDescriptor* s, double** z, int ordering) {
    const int64_t n = s->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* a = alloc_doubles(2 * nn);
    if (!a) return ERR_NO_MEMORY;
    const auto* sd = static_cast<const double*>(s->data);
    complex_split_to_interleaved('T', sd, value_is_complex(s) ? sd + nn : nullptr, a, n, n);
    double* vs = nullptr;
    const int64_t r = schur_zgees(n, a, &vs, ordering);
    double* form = r ? nullptr : alloc_doubles(2 * nn);
    *z = r ? nullptr : alloc_doubles(2 * nn);
    if (r || !form || !*z) {
        std::free(a);
        std::free(vs);
        std::free(form);
        return r ? lapack_error(r) : ERR_NO_MEMORY;
    }
    complex_interleaved_to_split('T', form, a, n, n);
    complex_interleaved_to_split('T', *z, vs, n, n);
    std::free(a);
    std::free(vs);
    eigen::install_matrix(ws, s, form, n, n, true);
    return 0;
}

// The message of a bad flag or select, then its error.
int bad_argument(const Call& c, const char* format, int number) {
    char name[64] = {0};
    intrinsic_name_copy(SCHUR, name);
    intrinsic_errorf(c.ws, format, name);
    return c.fail(number);
}

} // namespace

int intrinsic_schur(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* holder, int top) {
    const Call c{ws, ctx, stack, holder, top};
    const int count = count_marked_args(1, 3, SCHUR, ctx->frame->top, stack, top);
    if (count < 0) {
        report_arg_count_error(1, 3, SCHUR, ws, stack, top);
        return c.fail(ERR_BAD_EXPRESSION);
    }
    const int base = top - count;
    int ordering = SCHUR_UNORDERED;
    bool want_complex = false;
    if (count == 3) {
        ValueDescriptor* sel = &stack[base + 3];
        char* text = nullptr;
        if (value_get_string_ptr(sel, &text) != 0 || !(ordering = schur_ordering_code(text)))
            return bad_argument(c,
                                "Error in '%s': third input must be a string containing 'udi', "
                                "'udo', 'lhp', 'rhp', 'ref', or 'cef'\n",
                                ERR_THIRD_INPUT_TYPE);
    }
    if (count >= 2) {
        for (int i = base + 2; i <= top; ++i) {
            if (stack[i].type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
            if (stack[i].type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
        }
        char* text = nullptr;
        const bool is_text = value_get_string_ptr(&stack[base + 2], &text) == 0 && text;
        if (is_text && strcasecmp(text, "complex") == 0)
            want_complex = true;
        else if (!is_text || strcasecmp(text, "real") != 0)
            return bad_argument(c,
                                "Error in '%s': second input must be a string containing 'real', "
                                "or 'complex'\n",
                                ERR_INPUT2_INVALID);
        for (int i = base + 2; i <= top; ++i) value_release(ws, &stack[i]);
    }
    ValueDescriptor* x = &stack[base + 1];
    ValueDescriptor* s = &stack[base];
    if (x->type & tw::TARGET) return c.fail(ERR_BAD_EXPRESSION);
    if (type_code(x) == SCALAR && la::promote_operand(x)) return c.fail(ERR_NO_MEMORY);
    if (type_code(x) != MAT) return c.fail(ERR_TYPE_OR_ARGS);
    if (x->type & tw::EMPTY) return c.fail(ERR_EMPTY_MATRIX);
    if (x->rows != x->cols) return c.fail(ERR_NOT_SQUARE);
    // Neither the own QR iteration nor LAPACK gives a Schur form of a matrix
    // holding NaNs, infinities or missing values (the own kernel would hand
    // the input back as its form), so such a matrix is refused as eig refuses
    // it; with trapping on both results are missing values.
    const uint64_t words = uint64_t(x->rows) * uint64_t(x->cols) * (value_is_complex(x) ? 2 : 1);
    if (eigen::any_nonfinite(static_cast<const double*>(x->data), words)) {
        if (!trap_enabled(ctx)) return c.fail(ERR_NAN_INF_MISSING);
        value_release(ws, x);
        store_missing_result(&stack[base], eigen::CODE_NONFINITE);
        store_missing_result(x, eigen::CODE_NONFINITE);
        return base + 1;
    }
    value_drop_metadata(ws, x);
    // S takes x's value; x's slot only shares it until Z replaces it.
    *s = *x;
    x->type |= tw::NOT_OWNED;
    const int64_t n = s->rows;
    bool complex_path = want_complex || (value_is_complex(s) && !drop_negligible_imag(ctx, s));
    double* z = nullptr;
    int st;
    if (complex_path)
        st = schur_complex_lapack(ws, s, &z, ordering);
    else if (n <= OWN_KERNEL_MAX_ROWS && ordering == SCHUR_UNORDERED)
        st = schur_own(s, &z);
    else
        st = schur_real_lapack(s, &z, ordering);
    if (st) {
        std::free(z);
        return c.fail(st);
    }
    *x = *s;
    eigen::place_matrix(x, z, n, n, complex_path);
    return base + 1;
}
