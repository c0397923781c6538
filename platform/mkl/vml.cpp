// The vector-math functions of the mkl layer: loops over glibc's scalar
// functions (Boost.Math for the inverse error functions), a vectorised exp
// on processors with AVX2 and FMA, the inverse normal several lanes at a
// time with the bits of Boost's, split over oneTBB workers for long
// blocks. The split only decides which thread computes an element, never how,
// so results do not depend on the thread count.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/tools/rational.hpp>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "mkl_vml.h"
#include "vsl/log_lanes.h"

namespace mkl {

namespace {

// Boost's errors become values (+-inf at the poles, NaN outside the domain)
// instead of exceptions, and doubles are computed as doubles.
using ValuePolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::underflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>,
    boost::math::policies::promote_double<false>>;

template <class F> void for_each_element(MKL_INT n, const double* a, double* r, F f) {
    if (n <= 0) return;
    // A short block runs on the calling thread without asking for workers.
    const int threads = n < VML_PARALLEL_THRESHOLD ? 1 : mkl_get_max_threads();
    if (threads <= 1) {
        for (MKL_INT i = 0; i < n; ++i) r[i] = f(a[i]);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<MKL_INT>(0, n, VML_PARALLEL_THRESHOLD / 4),
                          [&](const tbb::blocked_range<MKL_INT>& part) {
                              for (MKL_INT i = part.begin(); i != part.end(); ++i) r[i] = f(a[i]);
                          });
    });
}

// The same split for a kernel that takes whole runs: block(a, r, count).
template <class B> void for_each_block(MKL_INT n, const double* a, double* r, B block) {
    if (n <= 0) return;
    const int threads = n < VML_PARALLEL_THRESHOLD ? 1 : mkl_get_max_threads();
    if (threads <= 1) {
        block(a, r, n);
        return;
    }
    tbb::task_arena arena(threads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<MKL_INT>(0, n, VML_PARALLEL_THRESHOLD / 4),
                          [&](const tbb::blocked_range<MKL_INT>& part) {
                              block(a + part.begin(), r + part.begin(), part.size());
                          });
    });
}

// exp(x) = 2^(k/128) exp(r): k = round(128 x / ln 2), r = x - k ln 2 / 128
// (|r| <= ln 2 / 256), 2^(j/128) from a table of the doubles nearest to it
// and their relative errors, exp(r) - 1 from its Taylor polynomial of degree
// 5 (the truncation is below 2^-60 relative). The error stays within 0.52
// units in the last place. Lanes of |x| >= 512, infinities and NaNs take the
// scalar exp, whose overflow, underflow and subnormal results need no further
// care here. Every lane is computed by itself, so an element's bits do not
// depend on its neighbours or on where a block starts.
struct ExpTable {
    double tail[128];
    uint64_t bits[128];
    ExpTable() {
        for (int j = 0; j < 128; ++j) {
            const long double exact = exp2l(static_cast<long double>(j) / 128.0L);
            const double nearest = static_cast<double>(exact);
            tail[j] = static_cast<double>((exact - nearest) / nearest);
            uint64_t u;
            memcpy(&u, &nearest, 8);
            // The shifted k adds its low seven bits at bit 45; take them back.
            bits[j] = u - (uint64_t(j) << 45);
        }
    }
};

const ExpTable& exp_table() {
    static const ExpTable table;
    return table;
}

__attribute__((target("avx2,fma"), always_inline)) inline __m256d exp4(__m256d x,
                                                                       const ExpTable& t) {
    const __m256d inv_ln2_n = _mm256_set1_pd(0x1.71547652b82fep0 * 128);
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    // ln 2 / 128 as a head of 36 bits, so that k times it is exact for every
    // |k| < 2^17, and the rest.
    const __m256d neg_ln2_hi = _mm256_set1_pd(-0x1.62e42fefa0000p-8);
    const __m256d neg_ln2_lo = _mm256_set1_pd(-0x1.cf79abc9e3b3ap-47);
    __m256d kd = _mm256_add_pd(_mm256_mul_pd(x, inv_ln2_n), shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    kd = _mm256_sub_pd(kd, shift);
    __m256d r = _mm256_fmadd_pd(kd, neg_ln2_hi, x);
    r = _mm256_fmadd_pd(kd, neg_ln2_lo, r);
    const __m256i idx = _mm256_and_si256(ki, _mm256_set1_epi64x(127));
    const __m256i top = _mm256_slli_epi64(ki, 45);
    const __m256d tail = _mm256_i64gather_pd(t.tail, idx, 8);
    const __m256i sbits = _mm256_add_epi64(
        _mm256_i64gather_epi64(reinterpret_cast<const long long*>(t.bits), idx, 8), top);
    const __m256d r2 = _mm256_mul_pd(r, r);
    const __m256d p23 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 6.0), _mm256_set1_pd(0.5));
    const __m256d p45 = _mm256_fmadd_pd(r, _mm256_set1_pd(1.0 / 120.0), _mm256_set1_pd(1.0 / 24.0));
    __m256d tmp = _mm256_fmadd_pd(_mm256_mul_pd(r2, r2), p45, _mm256_fmadd_pd(r2, p23, r));
    tmp = _mm256_add_pd(tmp, tail);
    const __m256d scale = _mm256_castsi256_pd(sbits);
    return _mm256_fmadd_pd(scale, tmp, scale);
}

// Four elements from in to out (which may be in itself: the lanes outside
// the table's range take the scalar exp of the arguments kept aside, never of
// what the store left there).
__attribute__((target("avx2,fma"))) void exp_run4(const double* in, double* out,
                                                  const ExpTable& t) {
    const __m256d x = _mm256_loadu_pd(in);
    const __m256d y = exp4(x, t);
    // Not (|x| < 512): out of the table's range, infinite or NaN.
    const __m256d abs_x = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
    const int outside =
        _mm256_movemask_pd(_mm256_cmp_pd(abs_x, _mm256_set1_pd(512.0), _CMP_NLT_UQ));
    double args[4];
    _mm256_storeu_pd(args, x);
    _mm256_storeu_pd(out, y);
    if (outside)
        for (int l = 0; l < 4; ++l)
            if (outside & (1 << l)) out[l] = std::exp(args[l]);
}

void exp_avx2(const double* a, double* r, MKL_INT n) {
    const ExpTable& t = exp_table();
    MKL_INT i = 0;
    for (; i + 4 <= n; i += 4) exp_run4(a + i, r + i, t);
    if (i < n) {
        double in[4] = {0.0, 0.0, 0.0, 0.0}, out[4];
        memcpy(in, a + i, size_t(n - i) * sizeof(double));
        exp_run4(in, out, t);
        memcpy(r + i, out, size_t(n - i) * sizeof(double));
    }
}

// The square root is correctly rounded in every form, so four at a time give
// the bits of std::sqrt (a negative argument the same default NaN), without
// its call for errno on each negative element that keeps the plain loop from
// vectorising.
__attribute__((target("avx"))) void sqrt_avx(const double* a, double* r, MKL_INT n) {
    MKL_INT i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(r + i, _mm256_sqrt_pd(_mm256_loadu_pd(a + i)));
    for (; i < n; ++i) r[i] = std::sqrt(a[i]);
}

bool has_avx2_fma() {
    static const bool yes = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return yes;
}

double erf_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 1.0) return HUGE_VAL;
    if (x == -1.0) return -HUGE_VAL;
    if (!(std::fabs(x) < 1.0)) return std::nan("");
    return boost::math::erf_inv(x, ValuePolicy());
}

double erfc_inverse(double x) {
    if (std::isnan(x)) return x;
    if (x == 0.0) return HUGE_VAL;
    if (x == 2.0) return -HUGE_VAL;
    if (!(x > 0.0 && x < 2.0)) return std::nan("");
    return boost::math::erfc_inv(x, ValuePolicy());
}

// The inverse normal of a block, several lanes at a time, with the bits of
// -sqrt(2) erfc_inverse(2p) element by element: the same reduction of p, the
// same branch for each element, Boost's own polynomial evaluators run on a
// vector type, the same coefficients (long double literals rounded to
// double, as Boost's constants are), the C library's logarithm (in lanes
// with its bits, where they run) and the correctly rounded square root. No
// multiply-add is fused, as none is in the scalar code. Elements outside
// (0, 1) and the far tail (q < e^-36, beyond any 32-bit uniform) take the
// scalar function.
// The lane type passes by value between functions of this file only, which
// the block functions inline (an unoptimised build keeps the calls): the
// warning that its passing differs from AVX code's concerns other files.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
namespace normal_inverse {

typedef double Lanes __attribute__((vector_size(32)));

// Eight lanes, two groups of four: each operation is two independent
// vector operations, so that the polynomials of two groups run side by side
// instead of each waiting on its own chain of multiplies and adds.
constexpr int kLanes = 8;
struct V {
    Lanes v, w;
    V() = default;
    V(double x) : v{x, x, x, x}, w{x, x, x, x} {}
    V(Lanes x, Lanes y) : v(x), w(y) {}
};
inline V operator+(V a, V b) {
    return V(a.v + b.v, a.w + b.w);
}
inline V operator-(V a, V b) {
    return V(a.v - b.v, a.w - b.w);
}
inline V operator*(V a, V b) {
    return V(a.v * b.v, a.w * b.w);
}
inline V operator/(V a, V b) {
    return V(a.v / b.v, a.w / b.w);
}
inline V& operator+=(V& a, V b) {
    a.v += b.v;
    a.w += b.w;
    return a;
}
inline V& operator*=(V& a, V b) {
    a.v *= b.v;
    a.w *= b.w;
    return a;
}

// p <= 0.5: x = p (p + 10) (Y + R(p)).
const double kCentreY = double(0.0891314744949340820313f);
const double kCentreP[] = {
    double(-0.000508781949658280665617L), double(-0.00836874819741736770379L),
    double(0.0334806625409744615033L),    double(-0.0126926147662974029034L),
    double(-0.0365637971411762664006L),   double(0.0219878681111168899165L),
    double(0.00822687874676915743155L),   double(-0.00538772965071242932965L)};
const double kCentreQ[] = {double(1.0L),
                           double(-0.970005043303290640362L),
                           double(-1.56574558234175846809L),
                           double(1.56221558398423026363L),
                           double(0.662328840472002992063L),
                           double(-0.71228902341542847553L),
                           double(-0.0527396382340099713954L),
                           double(0.0795283687341571680018L),
                           double(-0.00233393759374190016776L),
                           double(0.000886216390456424707504L)};
// 0.25 <= q < 0.5: x = sqrt(-2 ln q) / (Y + R(q - 0.25)).
const double kMiddleY = double(2.249481201171875f);
const double kMiddleP[] = {double(-0.202433508355938759655L), double(0.105264680699391713268L),
                           double(8.37050328343119927838L),   double(17.6447298408374015486L),
                           double(-18.8510648058714251895L),  double(-44.6382324441786960818L),
                           double(17.445385985570866523L),    double(21.1294655448340526258L),
                           double(-3.67192254707729348546L)};
const double kMiddleQ[] = {double(1.0L),
                           double(6.24264124854247537712L),
                           double(3.9713437953343869095L),
                           double(-28.6608180499800029974L),
                           double(-20.1432634680485188801L),
                           double(48.5609213108739935468L),
                           double(10.8268667355460159008L),
                           double(-22.6436933413139721736L),
                           double(1.72114765761200282724L)};
// q < 0.25, t = sqrt(-ln q) < 3: x = Y t + R(t - 1.125) t.
const double kTail3Y = double(0.807220458984375f);
const double kTail3P[] = {double(-0.131102781679951906451L),    double(-0.163794047193317060787L),
                          double(0.117030156341995252019L),     double(0.387079738972604337464L),
                          double(0.337785538912035898924L),     double(0.142869534408157156766L),
                          double(0.0290157910005329060432L),    double(0.00214558995388805277169L),
                          double(-0.679465575181126350155e-6L), double(0.285225331782217055858e-7L),
                          double(-0.681149956853776992068e-9L)};
const double kTail3Q[] = {double(1.0L),
                          double(3.46625407242567245975L),
                          double(5.38168345707006855425L),
                          double(4.77846592945843778382L),
                          double(2.59301921623620271374L),
                          double(0.848854343457902036425L),
                          double(0.152264338295331783612L),
                          double(0.01105924229346489121L)};
// 3 <= t < 6: x = Y t + R(t - 3) t.
const double kTail6Y = double(0.93995571136474609375f);
const double kTail6P[] = {double(-0.0350353787183177984712L),  double(-0.00222426529213447927281L),
                          double(0.0185573306514231072324L),   double(0.00950804701325919603619L),
                          double(0.00187123492819559223345L),  double(0.000157544617424960554631L),
                          double(0.460469890584317994083e-5L), double(-0.230404776911882601748e-9L),
                          double(0.266339227425782031962e-11L)};
const double kTail6Q[] = {double(1.0L),
                          double(1.3653349817554063097L),
                          double(0.762059164553623404043L),
                          double(0.220091105764131249824L),
                          double(0.0341589143670947727934L),
                          double(0.00263861676657015992959L),
                          double(0.764675292302794483503e-4L)};

using boost::math::tools::evaluate_polynomial;

// The coefficients as lanes, so that each polynomial step reads its
// coefficient from memory instead of broadcasting it again: the same values
// in every lane, so the same operations.
template <size_t N> struct Coefficients { V c[N]; };
template <size_t N> Coefficients<N> lanes_of(const double (&a)[N]) {
    Coefficients<N> r;
    for (size_t i = 0; i < N; ++i) r.c[i] = V(a[i]);
    return r;
}
const auto kCentrePV = lanes_of(kCentreP);
const auto kCentreQV = lanes_of(kCentreQ);
const auto kMiddlePV = lanes_of(kMiddleP);
const auto kMiddleQV = lanes_of(kMiddleQ);
const auto kTail3PV = lanes_of(kTail3P);
const auto kTail3QV = lanes_of(kTail3Q);
const auto kTail6PV = lanes_of(kTail6P);
const auto kTail6QV = lanes_of(kTail6Q);

// The square roots of the tails' -2 ln q and -ln q, four at a time where
// AVX is there (each correctly rounded, so the bits of std::sqrt), else
// two.
__attribute__((target("avx"))) void roots4(const double* lq, double* root2, double* root1, int n) {
    for (int k = 0; k < n; k += 4) {
        const __m256d l = _mm256_loadu_pd(lq + k);
        _mm256_storeu_pd(root2 + k, _mm256_sqrt_pd(_mm256_mul_pd(_mm256_set1_pd(-2.0), l)));
        _mm256_storeu_pd(root1 + k, _mm256_sqrt_pd(_mm256_xor_pd(l, _mm256_set1_pd(-0.0))));
    }
}
inline void roots2(const double* lq, double* root2, double* root1, int n) {
    for (int k = 0; k < n; k += 2) {
        const __m128d l = _mm_loadu_pd(lq + k);
        _mm_storeu_pd(root2 + k, _mm_sqrt_pd(_mm_mul_pd(_mm_set1_pd(-2.0), l)));
        _mm_storeu_pd(root1 + k, _mm_sqrt_pd(_mm_xor_pd(l, _mm_set1_pd(-0.0))));
    }
}

inline V load(const double* x) {
    V v;
    __builtin_memcpy(&v.v, x, sizeof v.v);
    __builtin_memcpy(&v.w, x + 4, sizeof v.w);
    return v;
}
inline void store(double* x, V v) {
    __builtin_memcpy(x, &v.v, sizeof v.v);
    __builtin_memcpy(x + 4, &v.w, sizeof v.w);
}

constexpr int kRun = 256;

// The lanes of one branch: their inputs, where each goes and its sign.
struct Branch {
    double in[kRun + kLanes];
    double extra[kRun + kLanes];
    double out[kRun + kLanes];
    int at[kRun];
    int n = 0;
    void pad(double benign) {
        for (int k = n; k < n + kLanes; ++k) in[k] = extra[k] = benign;
    }
};

// Lanes are sorted into their branches without a jump on the data, which
// is as random as the uniforms it comes from: each element is written to
// the end of every list it may go to, and the list it belongs to counts it.
template <bool kAvx> inline void run(const double* a, double* r, int n) {
    Branch centre, middle, tail3, tail6;
    double in[kRun + kLanes], q[kRun + kLanes], pp[kRun + kLanes], sign[kRun + kLanes];
    int64_t central[kRun + kLanes];
    int rest[kRun];
    __builtin_memcpy(in, a, sizeof(double) * size_t(n));
    for (int i = n; i < n + kLanes; ++i) in[i] = 0.5;
    typedef int64_t Mask __attribute__((vector_size(32)));
    const Lanes one = {1.0, 1.0, 1.0, 1.0}, two = one + one;
    for (int i = 0; i < n; i += 4) {
        Lanes p;
        __builtin_memcpy(&p, in + i, sizeof p);
        const Lanes z = two * p;
        const Mask upper = z > one;
        const Lanes reflected = two - z;
        const Lanes qv = upper ? reflected : z;
        const Lanes ppv = upper ? one - reflected : one - z;
        const Lanes sv = upper ? -one : one;
        __builtin_memcpy(q + i, &qv, sizeof qv);
        __builtin_memcpy(pp + i, &ppv, sizeof ppv);
        __builtin_memcpy(sign + i, &sv, sizeof sv);
        const Mask inside = (p > 0.0) & (p < 1.0) & (ppv <= 0.5);
        __builtin_memcpy(central + i, &inside, sizeof inside);
    }
    int others = 0;
    for (int i = 0; i < n; ++i) {
        const int c = int(central[i] & 1);
        centre.in[centre.n] = pp[i];
        centre.at[centre.n] = i;
        centre.n += c;
        rest[others] = i;
        others += 1 - c;
    }
    // The logarithms first, then their square roots two at a time (each is
    // correctly rounded, so the bits of std::sqrt), then the branches: no
    // element waits on its own logarithm and roots before the next starts.
    double lq[kRun + 4], root2[kRun + 4], root1[kRun + 4];
    int inside = 0;
    for (int k = 0; k < others; ++k) {
        const int i = rest[k];
        if (!(a[i] > 0.0 && a[i] < 1.0)) {
            r[i] = -M_SQRT2 * erfc_inverse(2.0 * a[i]);
            continue;
        }
        rest[inside] = i;
        lq[inside++] = q[i];
    }
    vsl::log_of(lq, lq, inside);
    for (int k = inside; k < inside + 4; ++k) lq[k] = -1.0;
    if constexpr (kAvx)
        roots4(lq, root2, root1, inside);
    else
        roots2(lq, root2, root1, inside);
    for (int k = 0; k < inside; ++k) {
        const int i = rest[k];
        const bool in_middle = q[i] >= 0.25;
        middle.in[middle.n] = q[i];
        middle.extra[middle.n] = root2[k];
        middle.at[middle.n] = i;
        middle.n += in_middle;
        const double t = root1[k];
        tail3.in[tail3.n] = t;
        tail3.at[tail3.n] = i;
        tail3.n += !in_middle && t < 3;
        tail6.in[tail6.n] = t;
        tail6.at[tail6.n] = i;
        tail6.n += !in_middle && t >= 3 && t < 6;
        if (!in_middle && !(t < 6)) r[i] = -M_SQRT2 * erfc_inverse(2.0 * a[i]);
    }
    centre.pad(0.25);
    for (int k = 0; k < centre.n; k += kLanes) {
        const V p = load(centre.in + k);
        const V g = p * (p + 10);
        const V rr = evaluate_polynomial(kCentrePV.c, p) / evaluate_polynomial(kCentreQV.c, p);
        store(centre.out + k, g * kCentreY + g * rr);
    }
    middle.pad(0.3);
    for (int k = 0; k < middle.n; k += kLanes) {
        const V xs = load(middle.in + k) - 0.25;
        const V rr = evaluate_polynomial(kMiddlePV.c, xs) / evaluate_polynomial(kMiddleQV.c, xs);
        store(middle.out + k, load(middle.extra + k) / (kMiddleY + rr));
    }
    tail3.pad(2.0);
    for (int k = 0; k < tail3.n; k += kLanes) {
        const V t = load(tail3.in + k);
        const V xs = t - 1.125;
        const V rr = evaluate_polynomial(kTail3PV.c, xs) / evaluate_polynomial(kTail3QV.c, xs);
        store(tail3.out + k, kTail3Y * t + rr * t);
    }
    tail6.pad(4.0);
    for (int k = 0; k < tail6.n; k += kLanes) {
        const V t = load(tail6.in + k);
        const V xs = t - 3;
        const V rr = evaluate_polynomial(kTail6PV.c, xs) / evaluate_polynomial(kTail6QV.c, xs);
        store(tail6.out + k, kTail6Y * t + rr * t);
    }
    for (const Branch* b : {&centre, &middle, &tail3, &tail6})
        for (int k = 0; k < b->n; ++k) {
            const int i = b->at[k];
            r[i] = -M_SQRT2 * (sign[i] * b->out[k]);
        }
}

__attribute__((target("avx"), flatten)) void blocks_avx(const double* a, double* r, MKL_INT n) {
    for (MKL_INT i = 0; i < n; i += kRun) run<true>(a + i, r + i, int(n - i < kRun ? n - i : kRun));
}

__attribute__((flatten)) void blocks_sse2(const double* a, double* r, MKL_INT n) {
    for (MKL_INT i = 0; i < n; i += kRun)
        run<false>(a + i, r + i, int(n - i < kRun ? n - i : kRun));
}

void blocks(const double* a, double* r, MKL_INT n) {
    // A few elements are not worth the sorting.
    if (n < 8) {
        for (MKL_INT i = 0; i < n; ++i) r[i] = -M_SQRT2 * erfc_inverse(2.0 * a[i]);
        return;
    }
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        blocks_avx(a, r, n);
    else
        blocks_sse2(a, r, n);
}

} // namespace normal_inverse
#pragma GCC diagnostic pop

} // namespace

void vdExp(MKL_INT n, const double* a, double* r) {
    if (has_avx2_fma())
        for_each_block(n, a, r, exp_avx2);
    else
        for_each_element(n, a, r, [](double x) { return std::exp(x); });
}

void vdLn(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log(x); });
}

void vdLog10(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::log10(x); });
}

void vdSqrt(MKL_INT n, const double* a, double* r) {
    if (has_avx2_fma())
        for_each_block(n, a, r, sqrt_avx);
    else
        for_each_element(n, a, r, [](double x) { return std::sqrt(x); });
}

void vdPowx(MKL_INT n, const double* a, double b, double* r) {
    for_each_element(n, a, r, [b](double x) { return std::pow(x, b); });
}

void vdErf(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erf(x); });
}

void vdErfc(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return std::erfc(x); });
}

void vdCdfNorm(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, [](double x) { return 0.5 * std::erfc(-x * M_SQRT1_2); });
}

void vdErfInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erf_inverse);
}

void vdErfcInv(MKL_INT n, const double* a, double* r) {
    for_each_element(n, a, r, erfc_inverse);
}

void vdCdfNormInv(MKL_INT n, const double* a, double* r) {
    // Phi^-1(p) = -sqrt(2) erfcinv(2p): accurate in the lower tail, where
    // 2p keeps all its digits.
    for_each_block(n, a, r, normal_inverse::blocks);
}

} // namespace mkl
