// Element-wise division "./": the element rule and the driver.
#include <cfloat>
#include <cmath>

#include "ops/ew_kernels.h"
#include "ops/ops_common.h"

namespace {

// A part of the unscaled forms that overflowed, or that underflowed into the
// subnormal range (or to a zero that its nonzero terms do not explain), and
// so no longer carries the quotient's digits.
bool part_lost(double x, bool terms_nonzero) {
    const double m = std::fabs(x);
    return !(m <= DBL_MAX) || (m < DBL_MIN && (m != 0.0 || terms_nonzero));
}

// The three forms of the quotient (a complex dividend by a real divisor, a
// real one by a complex divisor, complex by complex), each product, sum and
// quotient rounded on its own; b or d is 0 where its side is real.
enum class Form { ComplexByReal, RealByComplex, ComplexByComplex };

template <Form F>
inline void quotient_forms(double a, double b, double c, double d, double& den, double& nr,
                           double& ni, double& re, double& im) {
    if constexpr (F == Form::ComplexByReal) {
        den = c * c;
        nr = a * c;
        ni = b * c;
        re = nr / den;
        im = ni / den;
    } else if constexpr (F == Form::RealByComplex) {
        den = c * c + d * d;
        nr = a * c;
        ni = a * d;
        re = nr / den;
        im = -ni / den;
    } else {
        den = c * c + d * d;
        nr = a * c + b * d;
        ni = b * c - a * d;
        re = nr / den;
        im = ni / den;
    }
}

// The quotient of a + bi by c + di again, once the unscaled forms gave a
// denominator or numerator (den, nr, ni) outside the normal range: when one
// of them did lose the quotient's digits for finite operands, the same form
// runs on the divisor and the dividend each brought near 1 by a power of two
// (exact) and its parts are scaled back; where the unscaled forms stay in
// range, this gives the same bits, signs of zero included. Zero divisors and
// dividends, infinities and missing values keep the IEEE results of the
// unscaled forms.
template <Form F>
[[gnu::cold, gnu::noinline]] void rescaled_quotient(double a, double b, double c, double d,
                                                    double den, double nr, double ni,
                                                    double& re, double& im) {
    if (!part_lost(den, c != 0.0 || d != 0.0) &&
        !part_lost(nr, (a != 0.0 && c != 0.0) || (b != 0.0 && d != 0.0)) &&
        !part_lost(ni, (b != 0.0 && c != 0.0) || (a != 0.0 && d != 0.0)))
        return;
    if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d)) ||
        (a == 0.0 && b == 0.0) || (c == 0.0 && d == 0.0))
        return;
    const int e = std::ilogb(std::fmax(std::fabs(c), std::fabs(d)));
    const int f = std::ilogb(std::fmax(std::fabs(a), std::fabs(b)));
    double sden, snr, sni, sre, sim;
    quotient_forms<F>(std::scalbn(a, -f), std::scalbn(b, -f), std::scalbn(c, -e),
                      std::scalbn(d, -e), sden, snr, sni, sre, sim);
    re = std::scalbn(sre, f - e);
    im = std::scalbn(sim, f - e);
}

// Whether den, nr and ni all lie in the normal range or are zeros that
// their terms explain (the common cases, which need no second look).
inline bool all_normal(double a, double b, double c, double d, double den, double nr,
                       double ni) {
    const double r = std::fabs(nr), i = std::fabs(ni);
    return den >= DBL_MIN && den <= DBL_MAX &&
           ((r >= DBL_MIN && r <= DBL_MAX) ||
            (r == 0.0 && (a == 0.0 || c == 0.0) && (b == 0.0 || d == 0.0))) &&
           ((i >= DBL_MIN && i <= DBL_MAX) ||
            (i == 0.0 && (b == 0.0 || c == 0.0) && (a == 0.0 || d == 0.0)));
}

// The quotient forms, each product, sum and quotient rounded on its own:
// zero divisors, infinities and missing values follow IEEE arithmetic (a
// divisor 0 + 0i gives NaNs or infinities, as the forms make them). Only
// where a part of the forms leaves the double range for finite operands is
// the quotient computed again from exactly scaled parts. The denominator is
// loop-invariant for a one-element divisor and is then formed once per call.
struct DotdivRule {
    static double rr(double a, double c) { return a / c; }
    static void cr(double a, double b, double c, double& re, double& im) {
        double den, nr, ni;
        quotient_forms<Form::ComplexByReal>(a, b, c, 0.0, den, nr, ni, re, im);
        if (!all_normal(a, b, c, 0.0, den, nr, ni)) [[unlikely]]
            rescaled_quotient<Form::ComplexByReal>(a, b, c, 0.0, den, nr, ni, re, im);
    }
    static void rc(double a, double c, double d, double& re, double& im) {
        double den, nr, ni;
        quotient_forms<Form::RealByComplex>(a, 0.0, c, d, den, nr, ni, re, im);
        if (!all_normal(a, 0.0, c, d, den, nr, ni)) [[unlikely]]
            rescaled_quotient<Form::RealByComplex>(a, 0.0, c, d, den, nr, ni, re, im);
    }
    static void cc(double a, double b, double c, double d, double& re, double& im) {
        double den, nr, ni;
        quotient_forms<Form::ComplexByComplex>(a, b, c, d, den, nr, ni, re, im);
        if (!all_normal(a, b, c, d, den, nr, ni)) [[unlikely]]
            rescaled_quotient<Form::ComplexByComplex>(a, b, c, d, den, nr, ni, re, im);
    }
};

} // namespace

ORVIK_DEFINE_ELEMENTWISE_KERNELS(dotdiv, DotdivRule)

namespace {

const ops::ElementwiseFamily dotdiv_family = {
    DotdivRule::rr,
    dotdiv_kernel_scalar_matrix,
    dotdiv_kernel_matrix_scalar,
    dotdiv_kernel_matrix_vector,
    dotdiv_kernel_vector_matrix,
    dotdiv_kernel_same_shape,
    dotdiv_kernel_column_row,
    dotdiv_kernel_row_column,
    dotdiv_array,
    ops::sparse_product_route<dotdiv_sparse_sparse, dotdiv_sparse_scalar, dotdiv_scalar_sparse,
                              dotdiv_sparse_dense, dotdiv_dense_sparse>,
    /*strings_as_numbers=*/false,
    /*reuse_operand_blocks=*/true,
    /*drop_right_metadata_first=*/true,
};

} // namespace

int dotdiv_array(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::array_elementwise(dotdiv_family, ws, left, right);
}

int op_dotdiv(WorkspaceInfo* ws, ValueDescriptor* left, ValueDescriptor* right) {
    return ops::elementwise_driver(dotdiv_family, ws, left, right);
}
