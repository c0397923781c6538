// ln, log and sqrt: real results while every element is non-negative; a
// negative element is refused with 104 while the workspace's complex_numbers
// setting is off, and makes the whole value complex while it is on. Complex
// arguments always give complex results.
#include <cmath>
#include <cstdlib>

#include "df_metadata.h"
#include "errors.h"
#include "mathfns/mathfns.h"
#include "mathfns/unary_frame.h"
#include "mkl_vml.h"

namespace {

using mathfns::Elements;

constexpr double PI = 3.141592653589793;
constexpr double LN10 = 2.302585092994046;

bool sign_bit(double x) {
    return std::signbit(x);
}

// Negative for ln and log: the sign bit set, not a NaN (-0.0 and -inf count).
bool log_negative(double x) {
    return sign_bit(x) && !mathfns::high_word_nan(x);
}

// Negative for sqrt: as for ln, but -0.0 is not negative.
bool sqrt_negative(double x) {
    return sign_bit(x) && x != 0.0 && !mathfns::high_word_nan(x);
}

// The scalar x becomes the owned 1 x 1 complex matrix re + im i: 0, or
// ERR_NO_MEMORY with the slot unchanged.
int scalar_to_complex(ValueDescriptor* v, double re, double im) {
    double* block = mathfns::new_block(2);
    if (!block) return ERR_NO_MEMORY;
    block[0] = re;
    block[1] = im;
    v->data = block;
    v->type = MAT | tw::COMPLEX;
    v->count = 2;
    v->rows = 1;
    v->cols = 1;
    return 0;
}

// The base of a logarithm member: its real function, its vector function
// and the divisor of its complex parts (1 for ln, ln 10 for log).
struct LogBase {
    double (*real)(double);
    void (*vector)(mkl::MKL_INT, const double*, double*);
    double divisor;
};

double natural_log(double x) {
    return std::log(x);
}
double decimal_log(double x) {
    return std::log10(x);
}

// a^2 + b^2 - 1 to about the last place of the result: the squares taken
// exactly as pairs of doubles and the five terms summed with the error of
// each addition kept (compensated summation), so the cancellation against 1
// loses nothing.
double squares_less_one(double a, double b) {
    const double pa = a * a, pb = b * b;
    const double terms[] = {-1.0, pa, pb, std::fma(a, a, -pa), std::fma(b, b, -pb)};
    double sum = 0.0, lost = 0.0;
    for (const double t : terms) {
        const double next = sum + t;
        lost += std::fabs(sum) >= std::fabs(t) ? (sum - next) + t : (t - next) + sum;
        sum = next;
    }
    return sum + lost;
}

// ln |a + bi|. Near the unit circle, ln of the rounded modulus keeps only the
// modulus's rounding (ln(1 + 1e-10i) has the real part 5e-21, not 0): there
// it is half of log1p(a^2 + b^2 - 1).
double log_modulus(double a, double b) {
    const double r = mathfns::modulus(a, b);
    if (r > 0.5 && r < 2.0) return 0.5 * std::log1p(squares_less_one(a, b));
    return std::log(r);
}

constexpr LogBase LN_BASE{natural_log, mkl::vdLn, 1.0};
constexpr LogBase LOG_BASE{decimal_log, mkl::vdLog10, LN10};

void real_log_block(const LogBase& base, const double* in, double* out, uint64_t n) {
    if (n >= mathfns::VECTOR_PATH_MIN)
        base.vector(static_cast<mkl::MKL_INT>(n), in, out);
    else
        for (uint64_t k = 0; k < n; ++k) out[k] = base.real(in[k]);
}

int run_log(const LogBase& base, WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
            const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        const double x = v->inl.d;
        if (!log_negative(x)) {
            v->inl.d = base.real(x);
            return top;
        }
        if (!ws->complex_numbers) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
        if (int rc = scalar_to_complex(v, base.real(-x), PI / base.divisor))
            return raise_error(ws, stack, holder, top, rc);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_OR_ARGS);
    const Elements e = mathfns::elements_of(v);

    if (value_is_complex(v)) {
        if (int rc = mathfns::own_data(v)) return raise_error(ws, stack, holder, top, rc);
        double* x = mathfns::element_data(v, e);
        for (uint64_t k = 0; k < e.n; ++k) {
            const double a = x[k], b = x[e.n + k];
            x[k] = log_modulus(a, b) / base.divisor;
            x[e.n + k] = std::atan2(b, a) / base.divisor;
        }
        return top;
    }

    const double* in = static_cast<const double*>(v->data) + e.dims;
    bool negative = false;
    for (uint64_t k = 0; k < e.n && !negative; ++k) negative = log_negative(in[k]);

    if (!negative) {
        if (value_owns_data(v)) {
            double* x = mathfns::element_data(v, e);
            real_log_block(base, x, x, e.n);
            return top;
        }
        double* out = mathfns::new_block(v->count);
        if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (e.dims) copy_doubles(out, v->data, e.dims);
        real_log_block(base, in, out + e.dims, e.n);
        v->data = out;
        v->type &= ~tw::NOT_OWNED;
        return top;
    }

    if (!ws->complex_numbers) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
    double* out = mathfns::new_block(e.dims + 2 * e.n);
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (e.dims) copy_doubles(out, v->data, e.dims);
    double* re = out + e.dims;
    for (uint64_t k = 0; k < e.n; ++k) {
        re[k] = base.real(std::fabs(in[k]));
        re[e.n + k] = sign_bit(in[k]) ? PI / base.divisor : 0.0;
    }
    mathfns::take_complex_block(ws, v, out, e);
    return top;
}

} // namespace

int intrinsic_ln(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                 const uint32_t* stack_floor, int top) {
    return run_log(LN_BASE, ws, stack, holder, stack_floor, top);
}

int intrinsic_log(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                  const uint32_t* stack_floor, int top) {
    return run_log(LOG_BASE, ws, stack, holder, stack_floor, top);
}

// The principal square roots of n complex elements; out may be in.
void complex_sqrt_block(double* out, const double* in, uint64_t n) {
    for (uint64_t k = 0; k < n; ++k) {
        const double a = in[k], b = in[n + k];
        double re, im;
        if (std::isfinite(a) && std::isfinite(b)) {
            // The larger part from the root of (r + |a|)/2, the smaller as
            // |b| over twice it: no difference of nearly equal numbers, and a
            // scaled modulus for parts whose squares leave the double range.
            const double r = mathfns::modulus(a, b);
            double h = (r + std::fabs(a)) / 2;
            if (std::isinf(h)) h = r / 2 + std::fabs(a) / 2;
            const double big = std::sqrt(h);
            const double small = big > 0 ? std::fabs(b) / (2 * big) : 0.0;
            re = a >= 0 ? big : small;
            im = a >= 0 ? small : big;
        } else {
            const double r = std::sqrt(a * a + b * b);
            im = std::sqrt((r - a) / 2);
            re = std::sqrt((a + r) / 2);
        }
        out[k] = re;
        out[n + k] = b < 0 ? -im : im;
    }
}

// Elements k0 .. n-1 of in as complex square roots into out (2n words; in may
// be out): a negative one gives 0 + sqrt|x| i, any other sqrt x + 0i.
void real_sqrt_to_complex(double* out, const double* in, uint64_t n, uint64_t k0) {
    for (uint64_t j = k0; j < n; ++j) {
        const double x = in[j];
        if (sign_bit(x)) {
            out[j] = 0.0;
            out[n + j] = std::sqrt(std::fabs(x));
        } else {
            out[j] = std::sqrt(x);
            out[n + j] = 0.0;
        }
    }
}

int intrinsic_sqrt(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder,
                   const uint32_t* stack_floor, int top) {
    if (int rc = mathfns::operand_above_floor(stack_floor, top))
        return raise_error(ws, stack, holder, top, rc);
    ValueDescriptor* v = &stack[top];
    if (type_code(v) == SCALAR) {
        const double x = v->inl.d;
        if (mathfns::high_word_nan(x)) return top;
        if (!sqrt_negative(x)) {
            v->inl.d = std::sqrt(x);
            return top;
        }
        if (!ws->complex_numbers) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
        if (int rc = scalar_to_complex(v, 0.0, std::sqrt(std::fabs(x))))
            return raise_error(ws, stack, holder, top, rc);
        return top;
    }
    if (v->type & tw::TARGET) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if ((type_code(v) != MAT && type_code(v) != ARRAY) || !v->data)
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    const Elements e = mathfns::elements_of(v);
    const bool complex = value_is_complex(v);
    const double* in = static_cast<const double*>(v->data);
    double* out = static_cast<double*>(v->data);
    // Borrowed data is read where it is; the results go to a new block.
    if (!value_owns_data(v)) {
        if (!(out = mathfns::new_block(e.dims + (complex ? 2 : 1) * e.n)))
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        if (e.dims) copy_doubles(out, in, e.dims);
        v->data = out;
        v->count = e.dims + (complex ? 2 : 1) * e.n;
        v->type &= ~tw::NOT_OWNED;
    }
    if (complex) {
        complex_sqrt_block(out + e.dims, in + e.dims, e.n);
        return top;
    }
    // The elements before the first negative one are real square roots; the
    // vector function computes them (sqrt is correctly rounded, so the bits
    // are those of the element loop).
    uint64_t k = 0;
    while (k < e.n && !sqrt_negative(in[e.dims + k])) ++k;
    mkl::vdSqrt(static_cast<mkl::MKL_INT>(k), in + e.dims, out + e.dims);
    if (k == e.n) return top;
    if (!ws->complex_numbers) return raise_error(ws, stack, holder, top, ERR_NOT_POSITIVE);
    // The block grows to hold the imaginary parts. When it is the input
    // itself, realloc moves the input with it.
    const bool in_place = in == out;
    double* grown = static_cast<double*>(realloc(out, (e.dims + 2 * e.n) * sizeof(double)));
    if (!grown) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    if (in_place) in = grown;
    v->data = grown;
    for (uint64_t j = 0; j < k; ++j) grown[e.dims + e.n + j] = 0.0;
    real_sqrt_to_complex(grown + e.dims, in + e.dims, e.n, k);
    v->type |= tw::COMPLEX;
    v->count = e.dims + 2 * e.n;
    if (type_code(v) == MAT) value_drop_metadata(ws, v);
    return top;
}
