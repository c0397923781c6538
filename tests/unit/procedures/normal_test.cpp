// The normal tail procedures called through the built library. Expected
// values are log Phi, interval probabilities and bivariate orthants at 50
// digits (mpmath: ncdf, and for the orthant Phi(x)Phi(y) plus the integral of
// the density over the correlation from 0 to rho).
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

using liborvik::bits;
using liborvik::MISSING;

const double INF = std::numeric_limits<double>::infinity();

// Within rel of want, plus an absolute slack (the log of a probability near
// 1 is only as accurate as the probability's last bit).
void expect_close(double got, double want, double rel, const char* what, double at,
                  double slack = 0) {
    if (want == 0) {
        EXPECT_EQ(got, 0) << what << " at " << at;
        return;
    }
    EXPECT_LE(std::fabs(got - want), rel * std::fabs(want) + slack)
        << what << " at " << at << ": " << got << " against " << want;
}

// Calls lncdfndll or lncdfncdll on one column of values.
std::vector<double> tails(const char* name, std::vector<double> x) {
    auto f = liborvik::procedure<liborvik::P3>(name);
    EXPECT_NE(f, nullptr);
    double r = double(x.size()), c = 1;
    EXPECT_EQ(f(x.data(), &r, &c), 0);
    return x;
}

struct LogTail {
    double x, log_lower;
};
// Every branch of the log tail: the series above 3.15, log Phi, the scaled
// continued fraction below -35, and -x^2/2 beyond -1e10.
const LogTail LOG_TAILS[] = {{-1e12, -5e+23},
                             {-1e5, -5000000012.431864},
                             {-40, -804.6084420137538},
                             {-35.5, -634.6142631550883},
                             {-35, -616.9751012619225},
                             {-20, -203.91715537109727},
                             {-8.3, -37.49421742374825},
                             {-5, -15.064998393988725},
                             {-1.5, -2.7059444008238898},
                             {-1e-25, -0.6931471805599453},
                             {0, -0.6931471805599453},
                             {0.7, -0.2770239422771313},
                             {2.5, -0.006229025485860002},
                             {3.15, -0.0008166857098365208},
                             {3.2, -0.0006873741253904902},
                             {5, -2.866516129637636e-07},
                             {8.4, -2.2323931972880437e-17},
                             {12, -1.776482112077679e-33}};

TEST(NormalTails, LogLowerAndUpperAgainstFiftyDigits) {
    std::vector<double> x;
    for (const auto& t : LOG_TAILS) x.push_back(t.x);
    std::vector<double> minus;
    for (double v : x) minus.push_back(-v);
    const std::vector<double> lo = tails("lncdfndll", x);
    const std::vector<double> up = tails("lncdfncdll", minus);
    for (size_t i = 0; i < x.size(); ++i) {
        expect_close(lo[i], LOG_TAILS[i].log_lower, 1e-14, "lncdfndll", x[i], 0x1p-53);
        // The upper tail is the mirror image, bit for bit.
        EXPECT_EQ(bits(up[i]), bits(lo[i])) << "lncdfncdll at " << minus[i];
    }
}

// Two to four points in every region of the log tail and on either side of
// each cut (-35, -2.8 and -1.8 where the continued fraction and the centre
// series meet, 2.8, 3.15), the densities in the lanes' range and the ones
// beyond it (-x^2/2 below -700, from x = 37.5 on), at 60 digits (mpmath: log
// ncdf below 0, log1p(-ncdf(-x)) above). The list runs seven times in one
// call, so that the values cross a block's end and the continued fractions
// run eight to a group among neighbours of every kind.
const LogTail LOG_TAIL_REGIONS[] = {
    {-1000000000.0, -5e+17},          {-200000.0, -20000000013.12501},
    {-49.5, -1229.9463189088274},     {-44.0, -972.7036440307367},
    {-38.2, -734.1824581669495},      {-35.01, -617.3254364710184},
    {-34.99, -616.6248659715911},     {-30.3, -463.37617251337866},
    {-25.7, -334.41193786421877},     {-17.1, -149.96640809545153},
    {-12.9, -86.6870873882429},       {-9.6, -49.27127262473242},
    {-7.3, -29.56976992201126},       {-5.55, -18.064162219671957},
    {-4.1, -10.787431773744634},      {-3.3, -7.634616148071127},
    {-2.79, -5.938719517394394},      {-2.2, -4.275618447044144},
    {-1.81, -3.3481905890065096},     {-1.79, -3.304244305821986},
    {-1.1, -1.997558846986297},       {-0.4, -1.0654340491895766},
    {0.3, -0.4814101615884812},       {0.95, -0.18760282976788545},
    {1.6, -0.0563579843039837},       {2.2, -0.014001005759384578},
    {2.79, -0.0026388808633040993},   {2.81, -0.0024801480248536245},
    {3.0, -0.0013508099647481938},    {3.14, -0.000845096166652464},
    {3.16, -0.0007891569968641923},   {3.9, -4.8097500683844425e-05},
    {4.7, -1.3008082999680308e-06},   {6.2, -2.823158037441782e-10},
    {7.9, -1.3945171466592653e-15},   {9.5, -1.0494515075362608e-21},
    {14.0, -7.7935368191928e-45},     {22.0, -1.439892435145079e-107},
    {31.0, -2.6952500812005002e-211}, {36.5, -5.544725713074845e-292},
};

TEST(NormalTails, EveryRegionInBlocksAgainstSixtyDigits) {
    std::vector<double> x;
    for (int round = 0; round < 7; ++round)
        for (const auto& t : LOG_TAIL_REGIONS) x.push_back(t.x);
    std::vector<double> minus;
    for (double v : x) minus.push_back(-v);
    const std::vector<double> lo = tails("lncdfndll", x);
    const std::vector<double> up = tails("lncdfncdll", minus);
    const size_t n = std::size(LOG_TAIL_REGIONS);
    for (size_t i = 0; i < x.size(); ++i) {
        // The log of a probability near 1 is only as good as that
        // probability's last bit, hence the absolute slack.
        expect_close(lo[i], LOG_TAIL_REGIONS[i % n].log_lower, 1e-14, "lncdfndll", x[i], 4e-16);
        EXPECT_EQ(bits(up[i]), bits(lo[i])) << "lncdfncdll at " << minus[i];
    }
}

TEST(NormalTails, InfinitiesMissingValuesAndCounts) {
    const double missing = liborvik::from_bits(MISSING);
    const double other_nan = liborvik::from_bits(0xFFF8000000000123ULL);
    std::vector<double> lo = tails("lncdfndll", {INF, -INF, missing, other_nan, 40});
    EXPECT_EQ(bits(lo[0]), bits(-0.0));
    EXPECT_EQ(lo[1], -INF);
    EXPECT_EQ(bits(lo[2]), MISSING);
    EXPECT_EQ(bits(lo[3]), 0xFFF8000000000123ULL);
    EXPECT_EQ(lo[4], 0.0);
    std::vector<double> up = tails("lncdfncdll", {-INF, INF});
    EXPECT_EQ(bits(up[0]), bits(-0.0));
    EXPECT_EQ(up[1], -INF);

    // r x c counts truncate; a count below 1 leaves the data alone, and so do
    // two negative counts (their product must not become a length).
    auto f = liborvik::procedure<liborvik::P3>("lncdfndll");
    double data[3] = {0, 0, 0};
    double r = 2.9, c = 1;
    EXPECT_EQ(f(data, &r, &c), 0);
    EXPECT_EQ(data[0], std::log(0.5));
    EXPECT_EQ(data[1], std::log(0.5));
    EXPECT_EQ(data[2], 0);
    double zero = 0, minus = -3;
    data[0] = 1;
    EXPECT_EQ(f(data, &zero, &c), 0);
    EXPECT_EQ(f(data, &minus, &minus), 0);
    EXPECT_EQ(data[0], 1);
}

struct Interval {
    double x, dx, p, log_p; // log_p NaN: the missing value
};
const double NO_LOG = std::nan("");
// Short steps by the Taylor series, far and ordinary intervals by the tails,
// negative steps giving negative probabilities.
const Interval INTERVALS[] = {{0.3, 0.4, 0.14012492558797435, -1.9652209286302798},
                              {0.5, -1, -0.3829249225480262, NO_LOG},
                              {2.0, 0.4, 0.014552596023583077, -4.229985880414929},
                              {-3, 2, 0.15730535589982697, -1.8495664205476083},
                              {5, 3, 2.8665157125709787e-07, -15.064998396158943},
                              {-10, 20, 1.0, -1.523970604832105e-23},
                              {-6, 1.5, 3.396686537085023e-06, -12.592710149438897},
                              {12, 5, 1.776482112077679e-33, -75.4106730015688},
                              {-30, 0.02, 4.038063825617272e-198, -454.51608308681034},
                              {7, -0.1, -1.3203144217523378e-12, NO_LOG},
                              {-0.5, 0.9, 0.3468842028843373, -1.0587642639956454},
                              {0.2, 2.5, 0.4172733167578563, -0.8740138360174551}};

TEST(NormalIntervals, ProbabilityAndLogAgainstFiftyDigits) {
    auto p = liborvik::procedure<liborvik::P9>("cdfn2dll");
    auto lp = liborvik::procedure<liborvik::P9>("lncdfn2dll");
    ASSERT_TRUE(p && lp);
    const size_t n = std::size(INTERVALS);
    std::vector<double> x, dx, out(n), log_out(n);
    for (const auto& t : INTERVALS) {
        x.push_back(t.x);
        dx.push_back(t.dx);
    }
    double r = double(n), c = 1;
    EXPECT_EQ(p(out.data(), &r, &c, x.data(), &r, &c, dx.data(), &r, &c), 0);
    EXPECT_EQ(lp(log_out.data(), &r, &c, x.data(), &r, &c, dx.data(), &r, &c), 0);
    for (size_t i = 0; i < n; ++i) {
        expect_close(out[i], INTERVALS[i].p, 1e-13, "cdfn2dll", x[i]);
        if (std::isnan(INTERVALS[i].log_p))
            EXPECT_EQ(bits(log_out[i]), MISSING) << "lncdfn2dll at " << x[i];
        else
            expect_close(log_out[i], INTERVALS[i].log_p, 1e-13, "lncdfn2dll", x[i]);
    }
}

TEST(NormalIntervals, SpecialCasesAndMissingValues) {
    auto p = liborvik::procedure<liborvik::P9>("cdfn2dll");
    auto lp = liborvik::procedure<liborvik::P9>("lncdfn2dll");
    const double missing = liborvik::from_bits(MISSING);
    const double nan2 = liborvik::from_bits(0x7FF8000000000042ULL);
    // x, dx: a zero step, a far tail, both huge either side, NaNs (x first).
    double x[] = {1, 150, -150, 1e300, -1e300, missing, nan2, 0.5};
    double dx[] = {0, 1, -1, -1e300, 1e300, nan2, 1, missing};
    double out[8], log_out[8];
    double r = 8, c = 1;
    p(out, &r, &c, x, &r, &c, dx, &r, &c);
    lp(log_out, &r, &c, x, &r, &c, dx, &r, &c);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(log_out[0], -INF);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(log_out[1], -INF);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(log_out[2], -INF);
    EXPECT_EQ(out[3], -0.5);
    EXPECT_EQ(bits(log_out[3]), MISSING);
    EXPECT_EQ(out[4], 0.5);
    EXPECT_EQ(log_out[4], std::log(0.5));
    EXPECT_EQ(bits(out[5]), MISSING);
    EXPECT_EQ(bits(log_out[5]), MISSING);
    EXPECT_EQ(bits(out[6]), 0x7FF8000000000042ULL);
    EXPECT_EQ(bits(out[7]), MISSING);
}

TEST(NormalIntervals, OperandsConformByShape) {
    auto p = liborvik::procedure<liborvik::P9>("cdfn2dll");
    // A 2 x 3 result from a 2 x 1 column of x and a 1 x 3 row of steps.
    double x[] = {0, 1};
    double dx[] = {0.5, 1, 2};
    double out[6];
    double r = 2, c = 3, xr = 2, xc = 1, dr = 1, dc = 3;
    p(out, &r, &c, x, &xr, &xc, dx, &dr, &dc);
    double single[1];
    double one = 1;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            p(single, &one, &one, &x[i], &one, &one, &dx[j], &one, &one);
            EXPECT_EQ(out[i * 3 + j], single[0]) << i << "," << j;
        }
    // A one-column result is one run: a scalar step serves every row.
    double col[3], xs[] = {-1, 0, 1}, step = 1, three = 3;
    p(col, &three, &one, xs, &three, &one, &step, &one, &one);
    for (int i = 0; i < 3; ++i) {
        p(single, &one, &one, &xs[i], &one, &one, &step, &one, &one);
        EXPECT_EQ(col[i], single[0]);
    }
}

struct Orthant {
    double x, y, rho, log_p;
};
// The zero-limits rules of 6, 12 and 20 points and of high correlation,
// Owen's T with both signs, through the a > 1 identity and with an infinite
// argument (x = 0), the complement above 0.99999, rho of -1 and 1, and the
// floor at 1e-15.
const Orthant ORTHANTS[] = {
    {0, 0, 0, -1.3862943611198906},      {0, 0, 0.5, -1.0986122886681098},
    {0, 0, -0.2, -1.5234763332349632},   {0, 0, 0.95, -0.7997113359729605},
    {0, 0, -0.99, -3.793053703787737},   {0, 1, 0.3, -0.7993541276902421},
    {1, -2, 0.4, -3.8009155460706796},   {-1, 0.5, -0.6, -3.0030898500566514},
    {2, 3, 0.9, -0.02304454889386607},   {-3, -4, 0.2, -14.62827101040644},
    {-5, -5, 0.99, -15.403063901714559}, {4, 4, 0.5, -6.285740438920776e-05},
    {6, 7, -0.3, -9.87867458069525e-10}, {0.3, -0.2, 0.999, -0.8657395226815953},
    {-1, 0.5, -1, -34.538776394910684},  {1, 0.5, -1, -0.6295956325528635},
    {0.7, 1.2, 1, -0.2770239422771313},  {-2, 1.5, -0.8, -5.076101853669216},
    {-10, 3, 0.1, -34.538776394910684}};

TEST(BivariateNormal, LogOrthantAgainstFiftyDigits) {
    auto f = liborvik::procedure<liborvik::P12>("lncdfbvndll");
    ASSERT_NE(f, nullptr);
    const size_t n = std::size(ORTHANTS);
    std::vector<double> x, y, rho, out(n);
    for (const auto& t : ORTHANTS) {
        x.push_back(t.x);
        y.push_back(t.y);
        rho.push_back(t.rho);
    }
    double r = double(n), c = 1;
    EXPECT_EQ(f(out.data(), &r, &c, x.data(), &r, &c, y.data(), &r, &c, rho.data(), &r, &c), 0);
    // Owen's T by Simpson's rule of at most 28 steps holds the probability to
    // about 1e-9; above 0.99999 the complement is kept to relative accuracy.
    for (size_t i = 0; i < n; ++i) {
        const double want = ORTHANTS[i].log_p;
        if (want > std::log(0.99999))
            expect_close(out[i], want, 1e-7, "lncdfbvndll complement", double(i));
        else
            EXPECT_LE(std::fabs(std::exp(out[i]) - std::exp(want)), 2e-9) << "lncdfbvndll " << i;
    }
    EXPECT_EQ(out[0], std::log(0.25));
    EXPECT_EQ(out[14], std::log(1e-15));
}

TEST(BivariateNormal, MissingValuesAndCorrelationOutOfRange) {
    auto f = liborvik::procedure<liborvik::P12>("lncdfbvndll");
    const double m = liborvik::from_bits(MISSING);
    const double n1 = liborvik::from_bits(0x7FF8000000000001ULL);
    const double n2 = liborvik::from_bits(0x7FF8000000000002ULL);
    double x[] = {0, 0, n1, 0, 0, 0};
    double y[] = {0, 0, n2, n2, 0, 0};
    double rho[] = {1.5, -1.0000001, m, m, m, -INF};
    double out[6];
    double r = 6, c = 1;
    f(out, &r, &c, x, &r, &c, y, &r, &c, rho, &r, &c);
    EXPECT_EQ(bits(out[0]), MISSING);
    EXPECT_EQ(bits(out[1]), MISSING);
    EXPECT_EQ(bits(out[2]), bits(n1));
    EXPECT_EQ(bits(out[3]), bits(n2));
    EXPECT_EQ(bits(out[4]), MISSING);
    EXPECT_EQ(bits(out[5]), MISSING);
}

} // namespace
