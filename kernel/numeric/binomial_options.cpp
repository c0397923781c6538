// europeanbinomcall/put and americanbinomcall/put (S0, K, r, div, tau,
// sigma, N): option prices on a Cox-Ross-Rubinstein tree of N steps for a
// stock with a continuous dividend yield, one price per strike of the
// column K, the values of all strikes updated together at every node.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "error_numbers.h"
#include "errors.h"
#include "numeric/numeric.h"

namespace {

struct TreeArgs {
    double s0, r, div, tau, sigma, steps;
    const double* strikes;
    int64_t count;
};

// The first element of a scalar or a matrix; false for another type.
bool first_element(const ValueDescriptor* v, double* out) {
    if (type_code(v) == SCALAR) {
        *out = v->inl.d;
        return true;
    }
    if (type_code(v) != MAT) return false;
    *out = static_cast<const double*>(v->data)[0];
    return true;
}

inline double payoff(double s, double k, bool call) {
    return call ? double(s > k) * (s - k) : double(k > s) * (k - s);
}

// a * b when it fits in size_t bytes of doubles, else false.
bool checked_product(uint64_t a, uint64_t b, uint64_t* out) {
    if (b != 0 && a > (SIZE_MAX / sizeof(double)) / b) return false;
    *out = a * b;
    return true;
}

// Prices for every strike into out; 0 or 30.
int price_tree(const TreeArgs& t, bool call, bool american, double* out) {
    const uint64_t n = uint64_t(t.steps), k = uint64_t(t.count);
    const double dt = t.tau / double(n);
    const double u = std::exp(t.sigma * std::sqrt(dt)), d = 1.0 / u;
    const double a = std::exp((t.r - t.div) * dt), p = (a - d) / (u - d);
    const double delta = std::exp(-t.r * dt), w_up = delta * p, w_down = delta * (1.0 - p);
    uint64_t values = 0, nodes = 0;
    if (n == UINT64_MAX || !checked_product(n + 1, k, &values)) return ERR_NO_MEMORY;
    if (american && (!checked_product((n + 1) % 2 ? n + 1 : (n + 1) / 2,
                                      (n + 1) % 2 ? (n + 2) / 2 : n + 2, &nodes)))
        return ERR_NO_MEMORY;
    auto* v = static_cast<double*>(std::malloc(size_t(values) * sizeof(double)));
    auto* price =
        static_cast<double*>(std::malloc(size_t(american ? nodes : n + 1) * sizeof(double)));
    if (!v || !price) {
        std::free(v);
        std::free(price);
        return ERR_NO_MEMORY;
    }
    const double* K = t.strikes;
    if (!american) {
        for (uint64_t j = 0; j <= n; ++j)
            price[j] = t.s0 * std::pow(d, double(j)) * std::pow(u, double(n - j));
        for (uint64_t j = 0; j <= n; ++j)
            for (uint64_t s = 0; s < k; ++s) v[j * k + s] = payoff(price[j], K[s], call);
        for (uint64_t round = 1; round <= n; ++round)
            for (uint64_t j = 0; j <= n - round; ++j)
                for (uint64_t s = 0; s < k; ++s)
                    v[j * k + s] = w_up * v[j * k + s] + w_down * v[(j + 1) * k + s];
    } else {
        // Level i starts at i (i + 1) / 2; its prices are S0 times a factor
        // row that gains one factor u per level and a new d^(i+1) at its end.
        double* f = v; // the factor row borrows the value array until level N
        f[0] = 1.0;
        for (uint64_t i = 0; i <= n; ++i) {
            const uint64_t start = i * (i + 1) / 2;
            for (uint64_t j = 0; j <= i; ++j) price[start + j] = t.s0 * f[j];
            if (i == n) break;
            for (uint64_t j = 0; j <= i; ++j) f[j] *= u;
            f[i + 1] = std::pow(d, double(i + 1));
        }
        const uint64_t last = n * (n + 1) / 2;
        for (uint64_t j = 0; j <= n; ++j)
            for (uint64_t s = 0; s < k; ++s) v[j * k + s] = payoff(price[last + j], K[s], call);
        for (uint64_t i = n; i-- > 0;) {
            const uint64_t start = i * (i + 1) / 2;
            for (uint64_t j = 0; j <= i; ++j)
                for (uint64_t s = 0; s < k; ++s) {
                    const double h = w_up * v[j * k + s] + w_down * v[(j + 1) * k + s];
                    const double e = payoff(price[start + j], K[s], call);
                    v[j * k + s] = e > h ? e : h;
                }
        }
    }
    std::memcpy(out, v, size_t(k) * sizeof(double));
    std::free(v);
    std::free(price);
    return 0;
}

int binomial_handler(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* holder, int top, bool call, bool american) {
    if (top - 7 < ctx->frame->top) return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    for (int i = top - 6; i <= top - 4; ++i)
        if (type_code(&stack[i]) != SCALAR && (stack[i].type & tw::TARGET))
            return raise_error(ws, stack, holder, top, ERR_BAD_EXPRESSION);
    TreeArgs t{};
    double* const fields[] = {&t.steps, &t.sigma, &t.tau, &t.div, &t.r};
    for (int i = 0; i < 5; ++i) {
        if (!first_element(&stack[top - i], fields[i]))
            return raise_error(ws, stack, holder, top, ERR_RNDMTU_COUNTS);
        value_release(ws, &stack[top - i]);
    }
    ValueDescriptor* K = &stack[top - 5];
    ValueDescriptor* S0 = &stack[top - 6];
    if (type_code(K) == SCALAR) {
        t.strikes = &K->inl.d;
        t.count = 1;
    } else if (type_code(K) == MAT) {
        t.strikes = static_cast<const double*>(K->data);
        t.count = K->rows;
    } else {
        return raise_error(ws, stack, holder, top, ERR_RNDMTU_COUNTS);
    }
    if (!first_element(S0, &t.s0)) return raise_error(ws, stack, holder, top, ERR_RNDMTU_COUNTS);
    auto* out = static_cast<double*>(std::malloc(size_t(t.count) * sizeof(double)));
    if (!out) return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
    // The tree is not defined for fewer than one step (or a step count that
    // is not a finite number), for a volatility of 0 (u = d) or for a time
    // to expiry of 0 or less: every strike is priced as missing then.
    if (!(t.steps >= 1.0) || std::isinf(t.steps) || t.sigma == 0.0 || t.tau <= 0.0) {
        const double missing = [] {
            double m;
            std::memcpy(&m, &MISSING_DOT_BITS, sizeof m);
            return m;
        }();
        for (int64_t s = 0; s < t.count; ++s) out[s] = missing;
    } else {
        t.steps = std::trunc(t.steps);
        if (t.steps >= 18446744073709551615.0 || price_tree(t, call, american, out)) {
            std::free(out);
            return raise_error(ws, stack, holder, top, ERR_NO_MEMORY);
        }
    }
    const int64_t count = t.count;
    value_release(ws, K);
    value_release(ws, S0);
    S0->type =
        (S0->type & ~(tw::NOT_OWNED | tw::COMPLEX | tw::EMPTY | tw::DATAFRAME | tw::TYPE_MASK)) |
        MAT;
    S0->data = out;
    S0->count = uint64_t(count);
    S0->rows = count;
    S0->cols = 1;
    return top - 6;
}

} // namespace

int intrinsic_europeanbinomcall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* holder, int top) {
    return binomial_handler(ws, ctx, stack, holder, top, true, false);
}

int intrinsic_europeanbinomput(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top) {
    return binomial_handler(ws, ctx, stack, holder, top, false, false);
}

int intrinsic_americanbinomcall(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                tbbAddressHash* holder, int top) {
    return binomial_handler(ws, ctx, stack, holder, top, true, true);
}

int intrinsic_americanbinomput(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                               tbbAddressHash* holder, int top) {
    return binomial_handler(ws, ctx, stack, holder, top, false, true);
}
