// The discrete generator functions: binomial counts by BTPE (Kachitvichyanukul
// and Schmeiser's triangle, parallelogram and exponential hat) with inversion
// below n min(p, 1 - p) = 30, Poisson counts by the same hat in its Poisson
// form (PTPE) with inversion below a mean of 10, the negative binomial as a
// gamma-Poisson mixture, geometric and Bernoulli counts by inversion,
// hypergeometric counts by H2PE (the same authors' rectangle and exponential
// hat) with inversion for modes below 10, and integers uniform on [a, b)
// without bias.
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "draw_one.h"
#include "exp_lanes.h"
#include "gamma_shapes.h"
#include "mkl_vsl_variates.h"
#include "parallel.h"
#include "poisson_lanes.h"

namespace mkl {

namespace {

using vsl::OneAtATime;

int check(const VslStream* stream, int n, const void* r) {
    if (!stream || (n > 0 && !r)) return VSL_ERROR_NULL_PTR;
    if (n < 0) return VSL_RNG_ERROR_BAD_N;
    return VSL_STATUS_OK;
}

double log_factorial(double k) {
    int sign;
    return lgamma_r(k + 1.0, &sign);
}

// Inversion of the binomial cdf from 0 for the small means; p <= 1/2, qn =
// (1 - p)^n.
int binomial_inversion(OneAtATime& src, int n, double p, double qn) {
    const double q = 1.0 - p;
    const double ratio = p / q;
    for (;;) {
        double u = src.closed_open();
        double px = qn;
        int x = 0;
        // Rounding can leave u above the summed mass; such u draws again.
        while (u > px) {
            u -= px;
            ++x;
            if (x > n) break;
            px *= double(n - x + 1) * ratio / double(x);
        }
        if (x <= n || src.status) return x > n ? 0 : x;
    }
}

// The triangle-parallelogram-exponential hat around the mode m of a
// discrete law; outside the triangle accept(y, v) decides whether the point
// (y, v) lies under the law: ln v <= ln f(y) - ln f(m).
struct Hat {
    double m, xm, xl, xr, c, laml, lamr, p1, p2, p3, p4;
};

template <class Accept>
long long hat_draw(OneAtATime& src, const Hat& h, long long lo, long long hi, Accept accept) {
    while (src.status == VSL_STATUS_OK) {
        const double u = src.open() * h.p4;
        double v = src.open();
        long long y;
        if (u <= h.p1) return (long long)std::floor(h.xm - h.p1 * v + u);
        if (u <= h.p2) {
            const double x = h.xl + (u - h.p1) / h.c;
            v = v * h.c + 1.0 - std::fabs(h.m - x + 0.5) / h.p1;
            if (v > 1.0) continue;
            y = (long long)std::floor(x);
        } else if (u <= h.p3) {
            y = (long long)std::floor(h.xl + std::log(v) / h.laml);
            if (y < lo) continue;
            v = v * (u - h.p2) * h.laml;
        } else {
            y = (long long)std::floor(h.xr - std::log(v) / h.lamr);
            if (y > hi) continue;
            v = v * (u - h.p3) * h.lamr;
        }
        if (accept(y, v)) return y;
    }
    return 0;
}

// BTPE's hat for n trials of probability r <= 1/2 (mean and npq at least 30).
Hat binomial_hat(int n, double r) {
    const double q = 1.0 - r;
    const double fm = n * r + r;
    const double npq = n * r * q;
    Hat h;
    h.m = std::floor(fm);
    h.p1 = std::floor(2.195 * std::sqrt(npq) - 4.6 * q) + 0.5;
    h.xm = h.m + 0.5;
    h.xl = h.xm - h.p1;
    h.xr = h.xm + h.p1;
    h.c = 0.134 + 20.5 / (15.3 + h.m);
    double a = (fm - h.xl) / (fm - h.xl * r);
    h.laml = a * (1.0 + a / 2.0);
    a = (h.xr - fm) / (h.xr * q);
    h.lamr = a * (1.0 + a / 2.0);
    h.p2 = h.p1 * (1.0 + 2.0 * h.c);
    h.p3 = h.p2 + h.c / h.laml;
    h.p4 = h.p3 + h.c / h.lamr;
    return h;
}

// The most counts to either side of the mode whose acceptance bounds a
// binomial call keeps.
constexpr long long kBinomialReach = 4096;

// Everything of a binomial draw that depends on the parameters alone, made
// once a call: the reduction to r = min(p, 1 - p), the inversion's first
// mass or the hat with its log ratios, and, for a long call, the acceptance
// test's squeeze for the counts near the mode.
class BinomialPlan {
  public:
    BinomialPlan(int n, double p, int count) : n_(n) {
        if (n == 0 || p == 0.0 || p == 1.0) {
            constant_ = n == 0 || p == 0.0 ? 0 : n;
            return;
        }
        flip_ = p > 0.5;
        r_ = flip_ ? 1.0 - p : p;
        inversion_ = n * r_ < 30.0;
        if (inversion_) {
            qn_ = std::exp(n * std::log1p(-r_));
            return;
        }
        h_ = binomial_hat(n, r_);
        lr_ = std::log(r_ / (1.0 - r_));
        base_ = log_factorial(h_.m) + log_factorial(n - h_.m);
        if (count >= 64)
            squeeze(
                std::min((long long)(10.0 * std::sqrt(n * r_ * (1.0 - r_))) + 16, kBinomialReach));
    }

    int draw(OneAtATime& src) const {
        if (constant_ >= 0) return constant_;
        const int y = inversion_ ? binomial_inversion(src, n_, r_, qn_)
                                 : int(hat_draw(src, h_, 0, n_, [&](long long k, double v) {
                                       return accept(k, v);
                                   }));
        return flip_ ? n_ - y : y;
    }

  private:
    // ln f(k) - ln f(m).
    double log_ratio(long long k) const {
        return base_ - log_factorial(double(k)) - log_factorial(double(n_ - k)) +
               double(k - (long long)h_.m) * lr_;
    }

    // ln v <= log_ratio(k), decided without a logarithm where v lies clearly
    // below or above exp(log_ratio(k)): the bounds stand 1e-10 apart from it
    // in relative terms, far beyond the rounding of log and exp (a few
    // units in the last place of numbers of magnitude at most 745), so each
    // decides as the logarithm would; between them, and for counts without
    // bounds, the logarithm itself decides.
    bool accept(long long k, double v) const {
        const unsigned long long at = (unsigned long long)(k - lo_);
        if (at < below_.size()) {
            if (v <= below_[at]) return true;
            if (v > above_[at]) return false;
            return std::log(v) <= ratio_[at];
        }
        return std::log(v) <= log_ratio(k);
    }

    void squeeze(long long reach) {
        const long long m = (long long)h_.m;
        lo_ = std::max(0LL, m - reach);
        const long long hi = std::min((long long)n_, m + reach);
        try {
            for (long long k = lo_; k <= hi; ++k) {
                const double t = log_ratio(k);
                ratio_.push_back(t);
                // Below e^-700 the relative bounds would lose their meaning
                // in subnormal numbers: no v is accepted by the bound there,
                // and those above e^-699 are rejected by it.
                below_.push_back(t < -700.0 ? 0.0 : std::exp(t) * (1.0 - 1e-10));
                above_.push_back(t < -700.0 ? std::exp(-699.0) : std::exp(t) * (1.0 + 1e-10));
            }
        } catch (const std::bad_alloc&) {
            ratio_.clear();
            below_.clear();
            above_.clear();
        }
    }

    int n_;
    int constant_ = -1;
    bool flip_ = false, inversion_ = false;
    double r_ = 0.0, qn_ = 0.0, lr_ = 0.0, base_ = 0.0;
    Hat h_{};
    long long lo_ = 0;
    std::vector<double> ratio_, below_, above_;
};

// Inversion of the Poisson cdf from 0, for means below 10.
// p0 = exp(-lambda), made once a call where the mean stays the same.
long long poisson_inversion(OneAtATime& src, double lambda, double p0) {
    for (;;) {
        const int x = vsl::poisson_inversion_count(src.closed_open(), lambda, p0);
        if (x < vsl::kPoissonInversionCap || src.status) return x;
    }
}

// PTPE: the binomial hat in its limit of many trials of a small probability.
struct PoissonHat {
    Hat h;
    double ll, base;
};

PoissonHat poisson_hat(double lambda) {
    PoissonHat p;
    Hat& h = p.h;
    h.m = std::floor(lambda);
    h.p1 = std::floor(2.195 * std::sqrt(lambda) - 4.6) + 0.5;
    h.xm = h.m + 0.5;
    h.xl = h.xm - h.p1;
    h.xr = h.xm + h.p1;
    h.c = 0.134 + 20.5 / (15.3 + h.m);
    double a = (lambda - h.xl) / lambda;
    h.laml = a * (1.0 + a / 2.0);
    a = (h.xr - lambda) / h.xr;
    h.lamr = a * (1.0 + a / 2.0);
    h.p2 = h.p1 * (1.0 + 2.0 * h.c);
    h.p3 = h.p2 + h.c / h.laml;
    h.p4 = h.p3 + h.c / h.lamr;
    p.ll = std::log(lambda);
    p.base = log_factorial(h.m);
    return p;
}

// The most counts to either side of the mode whose ln k! a call keeps.
constexpr long long kLogFactorialReach = 4096;

// ln k! for the counts near a fixed mean, each computed once per call and
// then looked up (the same values as computing them again).
class LogFactorials {
  public:
    LogFactorials() = default;
    LogFactorials(long long lo, long long hi) : lo_(lo) {
        try {
            values_.assign(size_t(hi - lo + 1), NAN);
        } catch (const std::bad_alloc&) {
            values_.clear();
        }
    }
    double operator()(long long k) {
        const unsigned long long at = (unsigned long long)(k - lo_);
        if (at >= values_.size()) return log_factorial(double(k));
        double& v = values_[size_t(at)];
        if (std::isnan(v)) v = log_factorial(double(k));
        return v;
    }

  private:
    long long lo_ = 0;
    std::vector<double> values_;
};

long long poisson_ptpe(OneAtATime& src, const PoissonHat& p, LogFactorials& lf) {
    const Hat& h = p.h;
    return hat_draw(src, h, 0, LLONG_MAX / 4, [&](long long k, double v) {
        return std::log(v) <= p.base - lf(k) + double(k - (long long)h.m) * p.ll;
    });
}

// Means whose counts may leave the 32-bit range are refused.
constexpr double kMaxMean = 2.0e9;

long long poisson_one(OneAtATime& src, double lambda) {
    if (lambda < 10.0) return poisson_inversion(src, lambda, std::exp(-lambda));
    LogFactorials none;
    return poisson_ptpe(src, poisson_hat(lambda), none);
}

// The Poisson inverse cdf at the normal cdf of one normal number z: the cdf
// at a start near the answer (its mass summed downward, about six standard
// deviations of terms), then steps by the mass recursion.
long long poisson_from_normal(double z, double lambda) {
    const double target = 0.5 * std::erfc(-z / std::sqrt(2.0));
    long long x =
        (long long)std::floor(std::max(0.0, lambda + z * std::sqrt(lambda) + (z * z - 1.0) / 6.0));
    const double fx = std::exp(-lambda + double(x) * std::log(lambda) - log_factorial(double(x)));
    double term = 1.0, sum = 1.0;
    for (long long j = x; j > 0 && term > 1e-17 * sum; --j) {
        term *= double(j) / lambda;
        sum += term;
    }
    double cdf = fx * sum, f = fx;
    while (cdf < target) {
        ++x;
        f *= lambda / double(x);
        cdf += f;
        if (f == 0.0) break;
    }
    while (x > 0 && cdf - f >= target) {
        cdf -= f;
        f *= double(x) / lambda;
        --x;
    }
    return x;
}

// Hypergeometric counts of a sample of k from a lot of N with m1 marked and
// m2 = N - m1 unmarked items, reduced so that m1 <= N/2 and k <= N/2 (the
// callers undo the reductions). f(y) is the mass at y.
struct Hypergeo {
    long long m1, m2, k;
    // f(y) / f(y - 1).
    double up(double y) const {
        return (double(m1) - y + 1.0) * (double(k) - y + 1.0) / (y * (double(m2 - k) + y));
    }
    // ln f(y) apart from a constant that does not depend on y.
    double log_mass(double y) const {
        return -(log_factorial(y) + log_factorial(double(m1) - y) + log_factorial(double(k) - y) +
                 log_factorial(double(m2 - k) + y));
    }
};

// HIN: inversion of the cdf from the lower end of the support, lo = 0 after
// the reductions, for laws whose mode lies near it. The masses f(0), f(1),
// ... are the same products at every draw: a call keeps them in a table
// (masses[x], built as the search would build them) as far as it holds.
double hypergeometric_first_mass(const Hypergeo& h) {
    return std::exp(h.log_mass(0.0) + log_factorial(double(h.m1)) + log_factorial(double(h.m2)) +
                    log_factorial(double(h.k)) + log_factorial(double(h.m1 + h.m2 - h.k)) -
                    log_factorial(double(h.m1 + h.m2)));
}

long long hypergeometric_inversion(OneAtATime& src, const Hypergeo& h, long long hi, double f0,
                                   const std::vector<double>& masses) {
    // A first mass that underflows would search for ever: the call fails.
    if (!(f0 > 0.0)) {
        src.status = VSL_ERROR_BADARGS;
        return 0;
    }
    const long long tabled = (long long)masses.size() - 1;
    while (src.status == VSL_STATUS_OK) {
        double u = src.closed_open();
        double p = f0;
        long long x = 0;
        while (u > p && x < hi) {
            u -= p;
            ++x;
            p = x <= tabled ? masses[size_t(x)] : p * h.up(double(x));
        }
        // Rounding can leave u above the summed mass; such u draws again.
        if (u <= p) return x;
    }
    return 0;
}

// H2PE (Kachitvichyanukul and Schmeiser): a hat of a rectangle of height
// f(M) over [xl, xr) around the mode M, reaching about one and a half
// standard deviations to either side, and exponential tails fitted at its
// ends, whose rates are the log ratios of neighbouring masses there (by
// log-concavity the tails stay above the law). A point under the hat is
// accepted when it lies under f: near the mode the ratio f(y) / f(M) is a
// product of the neighbour ratios, far from it a difference of
// log-factorials (which decides what the published squeeze would, without
// its bounds).
struct H2pe {
    double m, a, xl, xr, laml, lamr, p1, p2, p3;
};

bool h2pe_setup(const Hypergeo& h, long long hi, H2pe& e) {
    const double N = double(h.m1 + h.m2), k = double(h.k), m1 = double(h.m1), m2 = double(h.m2);
    e.m = std::floor((k + 1.0) * (m1 + 1.0) / (N + 2.0));
    e.a = -h.log_mass(e.m);
    const double d = std::floor(1.5 * std::sqrt((N - k) * k * m1 * m2 / ((N - 1.0) * N * N))) + 0.5;
    e.xl = e.m - d + 0.5;
    e.xr = e.m + d + 0.5;
    if (e.xl < 1.0 || e.xr > double(hi)) return false;
    const double kl = std::exp(h.log_mass(e.xl) + e.a);
    const double kr = std::exp(h.log_mass(e.xr - 1.0) + e.a);
    e.laml = std::log(h.up(e.xl));
    e.lamr = -std::log(h.up(e.xr));
    e.p1 = 2.0 * d;
    e.p2 = e.p1 + kl / e.laml;
    e.p3 = e.p2 + kr / e.lamr;
    return e.laml > 0.0 && e.lamr > 0.0 && std::isfinite(e.p3);
}

long long h2pe_draw(OneAtATime& src, const Hypergeo& h, const H2pe& e, long long hi) {
    while (src.status == VSL_STATUS_OK) {
        const double u = src.open() * e.p3;
        double v = src.open();
        double y;
        if (u <= e.p1) {
            y = std::floor(e.xl + u);
        } else if (u <= e.p2) {
            y = std::floor(e.xl + std::log(v) / e.laml);
            if (y < 0.0) continue;
            v *= (u - e.p1) * e.laml;
        } else {
            y = std::floor(e.xr - std::log(v) / e.lamr);
            if (y > double(hi)) continue;
            v *= (u - e.p2) * e.lamr;
        }
        if (y > double(hi)) continue;
        if (e.m < 100.0 || y <= 50.0) {
            double f = 1.0;
            if (y > e.m)
                for (double i = e.m + 1.0; i <= y; ++i) f *= h.up(i);
            else
                for (double i = y + 1.0; i <= e.m; ++i) f /= h.up(i);
            if (v <= f) return (long long)y;
        } else if (std::log(v) <= h.log_mass(y) + e.a) {
            return (long long)y;
        }
    }
    return 0;
}

// A sample of `sample` from a lot of `lot` holding `marked` marked items:
// the number of marked items in it. The law is reduced to m1 <= N/2 marked
// and k <= N/2 drawn by the symmetries x -> sample - x (marked and unmarked
// exchanged) and x -> m1 - x (the sample and the rest exchanged); H2PE
// takes it when the mode lies at least 10 above the lower end, HIN below.
// Everything that depends on the parameters alone is made once per call.
struct HypergeoPlan {
    int sample;
    bool swap_marked, swap_sample, h2pe;
    long long m1, hi;
    Hypergeo h;
    H2pe e;
    double f0 = 0.0;
    std::vector<double> masses; // masses[x] = f(x) of the search, x <= hi
};

// The longest table of masses a call makes; longer searches go on by the
// products themselves.
constexpr long long kMassTable = 4096;

HypergeoPlan hypergeometric_plan(int lot, int sample, int marked) {
    HypergeoPlan p{};
    const long long N = lot;
    p.sample = sample;
    p.swap_marked = 2LL * marked > N;
    p.m1 = p.swap_marked ? N - marked : marked;
    p.swap_sample = 2LL * sample > N;
    const long long k = p.swap_sample ? N - sample : sample;
    p.h = Hypergeo{p.m1, N - p.m1, k};
    p.hi = std::min(p.m1, k);
    if (p.hi <= 0) return p;
    const double mode = std::floor((double(k) + 1.0) * (double(p.m1) + 1.0) / (double(N) + 2.0));
    p.h2pe = mode >= 10.0 && h2pe_setup(p.h, p.hi, p.e);
    if (p.h2pe) return p;
    p.f0 = hypergeometric_first_mass(p.h);
    const long long last = std::min(p.hi, kMassTable);
    p.masses.reserve(size_t(last) + 1);
    double f = p.f0;
    p.masses.push_back(f);
    for (long long x = 1; x <= last; ++x) {
        f *= p.h.up(double(x));
        p.masses.push_back(f);
    }
    return p;
}

long long hypergeometric_one(OneAtATime& src, const HypergeoPlan& p) {
    long long x = 0;
    if (p.hi > 0)
        x = p.h2pe ? h2pe_draw(src, p.h, p.e, p.hi)
                   : hypergeometric_inversion(src, p.h, p.hi, p.f0, p.masses);
    if (p.swap_sample) x = p.m1 - x;
    if (p.swap_marked) x = p.sample - x;
    return x;
}

// Runs one(src) for every element and stores its value; counts outside the
// 32-bit range end the call with a failing status.
template <class One>
int fill(VslStream* stream, int n, int* r, One one,
         OneAtATime::Normals normals = OneAtATime::Normals::None) {
    OneAtATime src{stream, n, normals};
    for (int i = 0; i < n; ++i) {
        const long long x = one(src);
        if (src.status) return src.status;
        if (x < INT_MIN || x > INT_MAX) return VSL_ERROR_BADARGS;
        r[i] = int(x);
    }
    return VSL_STATUS_OK;
}

bool probability(double p) {
    return p >= 0.0 && p <= 1.0;
}

// The methods that invert one uniform per variate and cannot fail on an
// element: with a generator whose uniforms are its words, the words of the
// whole call in one run of the generator (in the result's own memory), then
// each word turned into its count on the library's threads, as the one at a
// time loop would. kNoWords: the generator is of another kind.
constexpr int kNoWords = 1;
template <class F> int invert_words(VslStream* stream, int n, int* r, F f) {
    if (!stream->gen->uniforms_from_words()) return kNoWords;
    auto* words = reinterpret_cast<uint32_t*>(r);
    if (int st = stream->gen->words(words, n)) return st;
    vsl::in_parallel(n, [&](int lo, int hi) {
        for (int i = lo; i < hi; ++i) r[i] = f(words[i]);
    });
    return VSL_STATUS_OK;
}

} // namespace

int viRngBinomial(int method, VslStream* stream, int n, int* r, int ntrial, double p) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_BINOMIAL_BTPE || ntrial < 0 || !probability(p))
        return VSL_ERROR_BADARGS;
    const BinomialPlan plan(ntrial, p, n);
    return fill(stream, n, r, [&](OneAtATime& src) { return plan.draw(src); });
}

int viRngPoisson(int method, VslStream* stream, int n, int* r, double lambda) {
    if (int st = check(stream, n, r)) return st;
    if (!(lambda > 0.0 && lambda <= kMaxMean)) return VSL_ERROR_BADARGS;
    if (method == VSL_RNG_METHOD_POISSON_PTPE) {
        if (lambda < 10.0) {
            const double p0 = std::exp(-lambda);
            return fill(stream, n, r,
                        [&](OneAtATime& src) { return poisson_inversion(src, lambda, p0); });
        }
        // One hat for the call, and for a long call the log-factorials of
        // the counts within about ten standard deviations of the mean kept
        // (at most 4096 to either side).
        const PoissonHat hat = poisson_hat(lambda);
        const long long reach =
            std::min((long long)(10.0 * std::sqrt(lambda)) + 16, kLogFactorialReach);
        const long long m = (long long)hat.h.m;
        LogFactorials lf;
        if (n >= 64) lf = LogFactorials(std::max(0LL, m - reach), m + reach);
        return fill(stream, n, r, [&](OneAtATime& src) { return poisson_ptpe(src, hat, lf); });
    }
    if (method == VSL_RNG_METHOD_POISSON_POISNORM)
        return fill(
            stream, n, r,
            [&](OneAtATime& src) { return poisson_from_normal(src.normal(), lambda); },
            OneAtATime::Normals::Every);
    return VSL_ERROR_BADARGS;
}

// The Poisson count of a mean drawn by the gamma method; LLONG_MAX for a
// mean too large.
long long negbinomial_count(OneAtATime& src, double lambda) {
    if (!(lambda <= kMaxMean)) return LLONG_MAX;
    return lambda > 0.0 ? poisson_one(src, lambda) : 0;
}

long long negbinomial_one(OneAtATime& src, const vsl::GammaShape& shape, double scale) {
    const double lambda = vsl::standard_gamma(src, shape) * scale;
    if (src.status) return 0;
    return negbinomial_count(src, lambda);
}

// The most variates whose words a run of negbinomial_runs looks at.
constexpr int kNegBinomialRun = 32;

// n negative binomial counts for a gamma shape of at least 1, as
// negbinomial_one draws them one after another, made a run at a time from
// the words of the block. Most variates take three words: the gamma
// candidate's normal number and uniform, accepted, and the one uniform of
// the Poisson inversion of a mean below 10. A run supposes that of up to
// kNegBinomialRun variates: the normal numbers of their first words by one
// call of the inverse normal, then the squeeze in order up to the first
// variate that leaves the rhythm, then for the variates before it the
// means' exp(-lambda) in one block (the bits of exp) and their inversions
// side by side (the counts of the element loop). Only the words of those
// variates, and of the one that left the rhythm as far as it went, are
// taken. A candidate rejected leaves its variate to the next run, which
// starts with its next candidate (the squeeze's tries do not depend on
// each other); a mean of 10 or more, or an inversion that ran out, goes on
// by the element path from the Poisson draw. A run that the block's end
// would cut, and a generator read number by number, go by negbinomial_one.
int negbinomial_runs(OneAtATime& src, const vsl::GammaShape& shape, double scale, int n, int* r) {
    const double d = shape.d, c = shape.c;
    double zs[kNegBinomialRun], lambdas[kNegBinomialRun], p0s[kNegBinomialRun], us[kNegBinomialRun];
    int counts[kNegBinomialRun];
    const auto store = [&](int i, long long x) {
        if (x < INT_MIN || x > INT_MAX) return false;
        r[i] = int(x);
        return true;
    };
    int done = 0;
    while (done < n) {
        const uint32_t* w = nullptr;
        int m = src.peek(&w, 3 * kNegBinomialRun) / 3;
        if (m > n - done) m = n - done;
        if (m == 0) {
            const long long x = negbinomial_one(src, shape, scale);
            if (src.status) return src.status;
            if (!store(done++, x)) return VSL_ERROR_BADARGS;
            continue;
        }
        for (int j = 0; j < m; ++j) zs[j] = OneAtATime::open_of(w[3 * j]);
        vdCdfNormInv(m, zs, zs);
        // good: the variates of the run; taken: their words and those the
        // variate after them used; count_from: the mean of an accepted
        // candidate whose count goes by the element path.
        int good = m, taken = 3 * m;
        bool by_element = false;
        double count_from = 0.0;
        for (int j = 0; j < m; ++j) {
            const double z = zs[j];
            double v = 1.0 + c * z;
            if (v <= 0.0) {
                good = j;
                taken = 3 * j + 1;
                break;
            }
            v = v * v * v;
            const double u = OneAtATime::open_of(w[3 * j + 1]);
            const double z2 = z * z;
            if (!(u < 1.0 - 0.0331 * z2 * z2 ||
                  std::log(u) < 0.5 * z2 + d * (1.0 - v + std::log(v)))) {
                good = j;
                taken = 3 * j + 2;
                break;
            }
            const double lambda = d * v * scale;
            if (!(lambda > 0.0 && lambda < 10.0)) {
                good = j;
                taken = 3 * j + 2;
                by_element = true;
                count_from = lambda;
                break;
            }
            lambdas[j] = lambda;
            p0s[j] = -lambda;
            us[j] = double(w[3 * j + 2]) * 0x1p-32;
        }
        vsl::exp_of(p0s, p0s, good);
        vsl::poisson_inversions(us, lambdas, p0s, counts, good);
        for (int j = 0; j < good; ++j)
            if (counts[j] == vsl::kPoissonInversionCap) {
                // Rounding left the uniform above the summed mass: the
                // element path draws again from this variate's uniform.
                good = j;
                taken = 3 * j + 2;
                by_element = true;
                count_from = lambdas[j];
                break;
            }
        for (int j = 0; j < good; ++j) r[done + j] = counts[j];
        done += good;
        src.take(taken);
        if (by_element) {
            const long long x = negbinomial_count(src, count_from);
            if (src.status) return src.status;
            if (!store(done++, x)) return VSL_ERROR_BADARGS;
        }
    }
    return VSL_STATUS_OK;
}

int viRngNegBinomial(int method, VslStream* stream, int n, int* r, double a, double p) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_NEGBINOMIAL_NBAR || !(a > 0.0 && a < 1e300) ||
        !(p > 0.0 && p < 1.0))
        return VSL_ERROR_BADARGS;
    const double scale = (1.0 - p) / p;
    const vsl::GammaShape shape(a);
    // On one thread, from shape 1 on, the variates are made in runs.
    if (!shape.below_one && mkl_get_max_threads() <= 1) {
        OneAtATime src{stream, n, OneAtATime::Normals::Every};
        return negbinomial_runs(src, shape, scale, n, r);
    }
    return fill(
        stream, n, r,
        [&](OneAtATime& src) -> long long { return negbinomial_one(src, shape, scale); },
        OneAtATime::Normals::Every);
}

int viRngGeometric(int method, VslStream* stream, int n, int* r, double p) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_GEOMETRIC_ICDF || !(p > 0.0 && p <= 1.0)) return VSL_ERROR_BADARGS;
    const double lq = std::log1p(-p);
    const auto one = [p, lq](double u) -> long long {
        if (p == 1.0) return 0;
        const double x = std::floor(std::log(u) / lq);
        return x < 4e18 ? (long long)x : LLONG_MAX;
    };
    // From p = 1e-7 up the count of the smallest uniform, ln(2^-33) / ln(1 -
    // p), stays below 2^31, so no element can fail.
    if (p >= 1e-7)
        if (const int st = invert_words(
                stream, n, r, [&](uint32_t w) { return int(one((double(w) + 0.5) * 0x1p-32)); });
            st != kNoWords)
            return st;
    return fill(stream, n, r, [&](OneAtATime& src) -> long long { return one(src.open()); });
}

int viRngBernoulli(int method, VslStream* stream, int n, int* r, double p) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_BERNOULLI_ICDF || !probability(p)) return VSL_ERROR_BADARGS;
    if (const int st =
            invert_words(stream, n, r, [p](uint32_t w) { return double(w) * 0x1p-32 < p ? 1 : 0; });
        st != kNoWords)
        return st;
    return fill(stream, n, r,
                [&](OneAtATime& src) -> long long { return src.closed_open() < p ? 1 : 0; });
}

int viRngHypergeometric(int method, VslStream* stream, int n, int* r, int l, int s, int m) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_HYPERGEOMETRIC_H2PE || l < 0 || s < 0 || m < 0 || s > l || m > l)
        return VSL_ERROR_BADARGS;
    HypergeoPlan plan;
    try {
        plan = hypergeometric_plan(l, s, m);
    } catch (const std::bad_alloc&) {
        return VSL_ERROR_MEM_FAILURE;
    }
    return fill(stream, n, r,
                [&](OneAtATime& src) -> long long { return hypergeometric_one(src, plan); });
}

int vdRngGamma(int method, VslStream* stream, int n, double* r, double alpha, double a,
               double beta) {
    if (int st = check(stream, n, r)) return st;
    if ((method & ~VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE) != VSL_RNG_METHOD_GAMMA_GNORM ||
        !(alpha > 0.0 && alpha < 1e300) || !(beta > 0.0 && beta < 1e300) || !std::isfinite(a))
        return VSL_ERROR_BADARGS;
    const bool accurate = method & VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;
    // The squeeze takes a normal number and a uniform in turn, but for a
    // normal number below -sqrt(9 alpha - 3) (no variate) and, below shape
    // 1, a third uniform per variate. From shape 2.4 on that normal number
    // comes about once in 10^5 draws (less than once in four blocks), and
    // every second word's normal number is enough; below, every word's.
    OneAtATime src{stream, n,
                   alpha >= 2.4 ? OneAtATime::Normals::Alternate : OneAtATime::Normals::Every};
    const vsl::GammaShape shape(alpha);
    // On one thread, from shape 1 on, the candidates are made in runs.
    if (!shape.below_one && mkl_get_max_threads() <= 1) {
        int i = 0;
        vsl::standard_gamma_runs(src, shape, n, [&](double g) {
            double x = a + beta * g;
            if (accurate && x < a) x = a;
            r[i++] = x;
        });
        return src.status;
    }
    for (int i = 0; i < n; ++i) {
        double x = a + beta * vsl::standard_gamma(src, shape);
        if (src.status) return src.status;
        // The support starts at a: rounding of a + beta g must not leave it.
        if (accurate && x < a) x = a;
        r[i] = x;
    }
    return VSL_STATUS_OK;
}

namespace vsl {

int gamma_of_shapes(int method, VslStream* stream, int n, double* r, const double* alpha, double a,
                    double beta) {
    if (int st = check(stream, n, r)) return st;
    if (n > 0 && !alpha) return VSL_ERROR_NULL_PTR;
    if ((method & ~VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE) != VSL_RNG_METHOD_GAMMA_GNORM ||
        !(beta > 0.0 && beta < 1e300) || !std::isfinite(a))
        return VSL_ERROR_BADARGS;
    for (int i = 0; i < n; ++i)
        if (!(alpha[i] > 0.0 && alpha[i] < 1e300)) return VSL_ERROR_BADARGS;
    const bool accurate = method & VSL_RNG_METHOD_GAMMA_GNORM_ACCURATE;
    // One reader of the stream for the whole call: each number takes the
    // words its own call would take, in turn.
    OneAtATime src{stream, n, OneAtATime::Normals::Every};
    for (int i = 0; i < n; ++i) {
        double x = a + beta * standard_gamma(src, GammaShape(alpha[i]));
        if (src.status) return src.status;
        if (accurate && x < a) x = a;
        r[i] = x;
    }
    return VSL_STATUS_OK;
}

} // namespace vsl

} // namespace mkl

namespace mkl {

int viRngUniform(int method, VslStream* stream, int n, int* r, int a, int b) {
    if (int st = check(stream, n, r)) return st;
    if (method != VSL_RNG_METHOD_UNIFORM_STD || a >= b) return VSL_ERROR_BADARGS;
    // The width in 64 bits (up to 2^32 - 1); words at or above the largest
    // multiple of it are drawn again, so every value is equally likely.
    const uint64_t width = uint64_t(int64_t(b) - int64_t(a));
    const uint64_t limit = (uint64_t(1) << 32) - (uint64_t(1) << 32) % width;
    for (int i = 0; i < n; ++i) {
        uint32_t w;
        do {
            if (int st = stream->gen->words(&w, 1)) return st;
        } while (w >= limit);
        r[i] = int(int64_t(a) + int64_t(w % width));
    }
    return VSL_STATUS_OK;
}

} // namespace mkl
