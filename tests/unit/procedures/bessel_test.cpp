// ribesldll through the built library against I_nu(x) at 40 digits (mpmath
// besseli, times exp(-x) for the scaled form), and its missing rows.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

using liborvik::bits;
using liborvik::MISSING;
using Ribesl = int32_t (*)(void*, void*, void*, void*, void*, void*);

std::vector<double> ribesl(std::vector<double> x, double nb, double alpha, double ize) {
    auto f = liborvik::procedure<Ribesl>("ribesldll");
    EXPECT_NE(f, nullptr);
    std::vector<double> out(x.size() * size_t(nb > 0 ? nb : 1), -7.0);
    double n = double(x.size());
    EXPECT_EQ(f(x.data(), &n, out.data(), &nb, &alpha, &ize), 0);
    return out;
}

struct Case {
    double x, alpha;
    int ize;
    double values[3];
};
// The two-term series, the backward recurrence with and without the
// fractional order, both overflow limits and arguments far beyond 1500,
// where the recurrence's values pass the largest double on their way down.
const Case CASES[] = {
    {1e-07, 0, 1, {1.0000000000000024, 5.000000000000006e-08, 1.250000000000001e-15}},
    {3e-06, 0.3, 2, {0.01994370298247491, 2.301196497976141e-08, 1.5007803247666086e-14}},
    {0.1, 0.75, 1, {0.11521332332031092, 0.003290100508780919, 5.980551297876376e-05}},
    {1, 0, 1, {1.2660658777520084, 0.565159103992485, 0.13574766976703828}},
    {2.5, 0.3, 2, {0.26217204524001747, 0.1750124038358345, 0.08015914525074959}},
    {7, 0.75, 1, {161.40396230225667, 133.19188107277924, 94.80802176586704}},
    {20, 0, 2, {0.08978031188482602, 0.08750622218328867, 0.08102968966649715}},
    {50.5, 0.3, 1, {4.8065189492076026e+20, 4.73022221614538e+20, 4.562982755901108e+20}},
    {300, 0.75, 2, {0.023020930050057814, 0.022925049608933427, 0.02275347113795359}},
    {709, 0, 1, {1.231547706701654e+306, 1.2306788896524786e+306, 1.228076116039729e+306}},
    {710, 0.3, 2, {0.014973725266635372, 0.014956851083853542, 0.01491895369928605}},
    {5000, 0.3, 2, {0.005641986115562129, 0.005641083379725672, 0.005639052752204671}},
    {9999, 0, 2, {0.00398967216818832, 0.003989472659640968, 0.003988874193858958}}};

TEST(Bessel, AgainstFortyDigits) {
    for (const Case& c : CASES) {
        const std::vector<double> got = ribesl({c.x}, 3, c.alpha, c.ize);
        // Thousands of recurrence steps above x = 1000 leave about twelve
        // digits; below, fourteen.
        const double tol = c.x > 1000 ? 1e-11 : 1e-13;
        for (int j = 0; j < 3; ++j)
            EXPECT_LE(std::fabs(got[j] - c.values[j]), tol * c.values[j])
                << "x " << c.x << " alpha " << c.alpha << " order " << j << ": " << got[j];
    }
}

TEST(Bessel, ZeroArgumentsAndMissingRows) {
    // x = 0: 1 then zeros for alpha 0, all zeros for alpha > 0.
    std::vector<double> z = ribesl({0}, 3, 0, 1);
    EXPECT_EQ(z, (std::vector<double>{1, 0, 0}));
    z = ribesl({0}, 3, 0.5, 2);
    EXPECT_EQ(z, (std::vector<double>{0, 0, 0}));
    // A negative x and x = 710 unscaled are missing; the rows beside them
    // are computed. The scaled form takes 710.
    std::vector<double> r = ribesl({1, -1, 710, 2}, 2, 0, 1);
    EXPECT_EQ(r[0], ribesl({1}, 2, 0, 1)[0]);
    for (int k = 2; k < 6; ++k) EXPECT_EQ(bits(r[k]), MISSING) << k;
    EXPECT_EQ(r[6], ribesl({2}, 2, 0, 1)[0]);
    EXPECT_FALSE(std::isnan(ribesl({710}, 2, 0, 2)[0]));
    EXPECT_EQ(bits(ribesl({10001}, 2, 0, 2)[0]), MISSING);
    // Orders outside [0, 1), a scale other than 1 or 2, NaN arguments.
    for (double alpha : {1.0, -0.1, double(NAN)})
        for (double v : ribesl({0.5, 3}, 2, alpha, 1)) EXPECT_EQ(bits(v), MISSING) << alpha;
    for (double v : ribesl({0.5}, 2, 0, 3)) EXPECT_EQ(bits(v), MISSING);
    EXPECT_EQ(bits(ribesl({NAN}, 1, 0, 1)[0]), MISSING);
    // Precision lost for the high orders of a small argument: the whole row.
    for (double v : ribesl({1}, 200, 0.3, 1)) EXPECT_EQ(bits(v), MISSING);
    // nb = 0 writes nothing; a count of 0 neither.
    EXPECT_EQ(ribesl({1}, 0, 0, 1)[0], -7.0);
    auto f = liborvik::procedure<Ribesl>("ribesldll");
    double x = 1, n = 0, out = -7, nb = 1, alpha = 0, ize = 1;
    f(&x, &n, &out, &nb, &alpha, &ize);
    EXPECT_EQ(out, -7);
}

} // namespace
