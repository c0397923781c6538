// europeanbscall/put (S0, K, r, div, tau, sigma): Black-Scholes prices with
// a continuous dividend yield, element by element over arguments that
// broadcast (scalars and 1x1 matrices apply to every element); and the
// internal _scall_/_sput_ (S0, K, r, div, tau, sigma, X), the critical-price
// functions of the early-exercise approximation. The normal distribution
// function is one vector call over all d1 and d2.
#include <cmath>
#include <cstdlib>

#include "error_numbers.h"
#include "errors.h"
#include "mkl_vml.h"
#include "numeric/numeric.h"

namespace {

// The running shape: one element takes the shape r x c, an equal shape
// stays. 0, or 1 for a mismatch.
int option_shape_merge(int64_t* rows, int64_t* cols, int64_t r, int64_t c) {
    // After a 3x1 argument has set the shape, a 1x3 argument is a mismatch although it also has
    // three elements.
    if (*rows * *cols == 1) {
        *rows = r;
        *cols = c;
        return 0;
    }
    return *rows == r && *cols == c ? 0 : 1;
}

// One argument: its data and step (0 for one element). 0, 36 for a shape
// mismatch, -1 for another type.
int option_operand_view(const ValueDescriptor* v, int64_t* rows, int64_t* cols, int64_t* step,
                        const double** data) {
    // The pointer leads into the descriptor, so the slot must not be released while the view is in
    // use.
    if (type_code(v) == SCALAR) {
        *data = &v->inl.d;
        *step = 0;
        return 0;
    }
    // Not an error number: the caller turns it into the wrong-type error of the argument in
    // question.
    if (type_code(v) != MAT) return -1;
    // A one-element matrix leaves the running shape alone and is reread for every element through
    // step 0.
    if (v->rows * v->cols == 1) {
        *data = static_cast<const double*>(v->data);
        *step = 0;
        return 0;
    }
    if (option_shape_merge(rows, cols, v->rows, v->cols)) return ERR_INCOMPATIBLE;
    *data = static_cast<const double*>(v->data);
    *step = 1;
    return 0;
}

inline void d1_d2(double s0, double k, double r, double div, double tau, double sigma, double* d1,
                  double* d2) {
    // The volatility over the whole remaining life. For s0 = k = 100, r = 0.05, div = 0, tau = 1
    // and sigma = 0.2 it is 0.2, so d1 = 0.05 / 0.2 + 0.1 = 0.35 and d2 = 0.15.
    const double v = sigma * std::sqrt(tau);
    *d1 = (std::log(s0 / k) + (r - div) * tau) / v + 0.5 * v;
    *d2 = *d1 - v;
}

bool first_element(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    // Of a larger matrix just the first element counts; the others are ignored without an error.
    if (type_code(v) != MAT) return false;
    *out = static_cast<const double*>(v->data)[0];
    return true;
}

bool target_among(const ValueDescriptor* stack, int lo, int hi) {
    // Inline scalars are skipped, so their TARGET bit is not looked at.
    for (int i = lo; i <= hi; ++i)
        if (type_code(&stack[i]) != SCALAR && (stack[i].type & tw::TARGET)) return true;
    return false;
}

void store_column(WorkspaceInfo* ws, ValueDescriptor* slot, double* out, int64_t n) {
    // The old contents go first, while the type word still tells what the slot owns. Clearing the
    // ownership bits afterwards hands out to the slot, so the caller must not free it.
    value_release(ws, slot);
    slot->type =
        (slot->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME | tw::TYPE_MASK)) |
        MAT;
    slot->data = out;
    slot->count = uint64_t(n);
    slot->rows = n;
    slot->cols = 1;
}

int black_scholes_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* holder, int top, bool call) {
    if (top - 6 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (target_among(stack, top - 5, top - 3))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // The last argument is viewed first and gives the running shape its starting value; the other
    // five are then merged into it.
    const ValueDescriptor* sigma = &stack[top];
    int64_t rows = 1, cols = 1, step[6];
    const double* data[6];
    if (type_code(sigma) == SCALAR) {
        data[0] = &sigma->inl.d;
        step[0] = 0;
    } else if (type_code(sigma) == MAT) {
        rows = sigma->rows;
        cols = sigma->cols;
        data[0] = static_cast<const double*>(sigma->data);
        step[0] = rows * cols > 1 ? 1 : 0;
    } else {
        intrinsic_errorf(ws, "Final input 'sigma' must be of type matrix\n");
        return raise_error(ws, stack, holder, top, ERR_TYPE_MISMATCH);
    }
    // tau, div, r, K, S0, each with the error of its own wrong type.
    const int wrong_type[6] = {0,
                               ERR_INPUT5_TYPE,
                               ERR_INPUT4_TYPE,
                               ERR_INPUT3_TYPE,
                               ERR_INPUT2_TYPE,
                               ERR_INPUT1_WRONG_TYPE};
    for (int i = 1; i < 6; ++i) {
        const int err = option_operand_view(&stack[top - i], &rows, &cols, &step[i], &data[i]);
        // A negative result stands for a wrong type and is replaced by that argument's own error;
        // a shape mismatch is passed on as it is.
        if (err) return raise_error(ws, stack, holder, top, err < 0 ? wrong_type[i] : err);
    }
    const int64_t n = rows * cols;
    auto* out = static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double)));
    // The first 2n values hold d1 and d2 in alternation, the last 2n their distribution values.
    // For n = 3, d1 and d2 fill 0 .. 5 and the results 6 .. 11.
    auto* work = static_cast<double*>(std::calloc(size_t(4 * (n > 0 ? n : 1)), sizeof(double)));
    // Either allocation may have failed alone; free accepts null, so both can be freed without
    // asking which.
    if (!out || !work) {
        std::free(out);
        std::free(work);
        return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    }
    // data[] order: sigma, tau, div, r, K, S0.
    for (int64_t e = 0; e < n; ++e)
        d1_d2(data[5][e * step[5]], data[4][e * step[4]], data[3][e * step[3]],
              data[2][e * step[2]], data[1][e * step[1]], data[0][e * step[0]], &work[2 * e],
              &work[2 * e + 1]);
    // A put needs the distribution at -d1 and -d2. Changing the signs beforehand lets the same
    // vector call serve both kinds.
    if (!call)
        for (int64_t i = 0; i < 2 * n; ++i) work[i] = -work[i];
    mkl::vdCdfNorm(2 * n, work, work + 2 * n);
    const double* cdf = work + 2 * n;
    for (int64_t e = 0; e < n; ++e) {
        const double s0 = data[5][e * step[5]], k = data[4][e * step[4]];
        const double r = data[3][e * step[3]], div = data[2][e * step[2]];
        const double tau = data[1][e * step[1]];
        // Stock and strike are discounted to today. In the example of d1 = 0.35 and d2 = 0.15,
        // bond is 95.12, the call costs 100 * 0.6368 - 95.12 * 0.5596 = 10.45 and the put 95.12 *
        // 0.4404 - 100 * 0.3632 = 5.57.
        const double stock = s0 * std::exp(-div * tau), bond = k * std::exp(-r * tau);
        out[e] = call ? stock * cdf[2 * e] - bond * cdf[2 * e + 1]
                      : bond * cdf[2 * e + 1] - stock * cdf[2 * e];
    }
    std::free(work);
    // Not before this point, since data[] refers to the arguments during pricing. The loop leaves
    // out the S0 slot, which store_column releases itself.
    for (int i = 0; i < 5; ++i) value_release(ws, &stack[top - i]);
    // The prices come back as one column whatever shape the arguments had: 1x3 arguments give a
    // 3x1 result.
    store_column(ws, &stack[top - 5], out, n);
    return top - 5;
}

int critical_price_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* holder, int top, bool call) {
    if (top - 7 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    if (target_among(stack, top - 6, top - 4))
        return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    // X, sigma, tau, div, r, K, S0 from the top down.
    double a[7];
    for (int i = 0; i < 7; ++i) {
        if (!first_element(&stack[top - i], &a[i]))
            return raise_error(ws, stack, holder, top, ERR_RNDMTU_COUNTS);
        // The number has been copied into a[], so the slot can be let go at once.
        value_release(ws, &stack[top - i]);
    }
    const double X = a[0], sigma = a[1], tau = a[2], div = a[3], r = a[4], K = a[5], S0 = a[6];
    double d[2], cdf[2];
    d1_d2(S0, K, r, div, tau, sigma, &d[0], &d[1]);
    // As in the pricing of puts, cdf then holds the values at -d1 and -d2.
    if (!call) {
        d[0] = -d[0];
        d[1] = -d[1];
    }
    mkl::vdCdfNorm(2, d, cdf);
    const double carry = std::exp(-div * tau), bond = K * std::exp(-r * tau);
    double value;
    if (call) {
        const double c = S0 * carry * cdf[0] - bond * cdf[1];
        // Not a price but a difference: the European value c less the gain S0 - K from exercise,
        // plus a term scaled by 1 / X. Without a dividend yield carry is 1 and that term vanishes.
        value = c + K - S0 + cdf[0] * (1.0 - carry) * S0 / X;
    } else {
        const double p = bond * cdf[1] - S0 * carry * cdf[0];
        // The put's counterpart, where the gain from exercise is K - S0. The subtraction is split
        // over the last two terms.
        value = p - (1.0 - carry * cdf[0]) * S0 / X - K + S0;
    }
    // Even a single number gets a heap block, because store_column builds a matrix that owns its
    // data, here 1x1.
    auto* out = static_cast<double*>(std::malloc(sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    *out = value;
    store_column(ws, &stack[top - 6], out, 1);
    return top - 6;
}

} // namespace

int intrinsic_europeanbscall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top) {
    return black_scholes_handler(ws, ctx, stack, holder, top, true);
}

int intrinsic_europeanbsput(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top) {
    return black_scholes_handler(ws, ctx, stack, holder, top, false);
}

// Expects seven arguments with X on top and works on one element of each, whereas europeanbscall
// prices every element.
int intrinsic_internal_scall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* holder, int top) {
    return critical_price_handler(ws, ctx, stack, holder, top, true);
}

int intrinsic_internal_sput(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* holder, int top) {
    return critical_price_handler(ws, ctx, stack, holder, top, false);
}
