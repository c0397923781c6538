// The reverse-communication root finder driven as its callers drive it: the
// requests it makes, the roots it returns, its failures with their side
// flags, and the one line it prints for a start outside its range.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "distributions/root_finder.h"
#include "hooks.h"

namespace {

// Drives a search that never calls the function itself: each step returns status 1 with an x to
// evaluate, and the caller stores the value in fx and steps again. run_search wraps that loop for
// the range search and returns its final state, which the RootSearch tests check for root, request
// count and side flags. The last test runs the same exchange by hand on the bracketing finder.
// Setup must come before the first step, and the same state objects must go to every step.
struct Search {
    int32_t status = 0;
    double x = 0;
    // Starting at -1 keeps a flag that was not written distinct from a reported 0 or 1.
    int64_t qleft = -1, qhi = -1;
    int requests = 0;
};

Search run_search(const std::function<double(double)>& f, double start, double small, double big,
                  double abstol = 1e-50, double reltol = 1e-15) {
    ZeroFinderState zero{};
    RootSearchState state{};
    int32_t resume = 0;
    const double absstp = 0.5, relstp = 0.5, stpmul = 5;
    root_search_setup(&zero, &state, &resume, &small, &big, &absstp, &relstp, &stpmul, &abstol,
                      &reltol);
    Search s;
    s.x = start;
    double fx = 0;
    // Status 0 opens the search; fx is only a placeholder here, since no x has been requested yet.
    root_search_step(&zero, &state, &resume, &s.status, &s.x, &fx, &s.qleft, &s.qhi);
    // If the cap ends the loop, status is still 1, so a search that does not converge fails the
    // status checks instead of hanging.
    while (s.status == 1 && s.requests < 1000) {
        ++s.requests;
        fx = f(s.x);
        root_search_step(&zero, &state, &resume, &s.status, &s.x, &fx, &s.qleft, &s.qhi);
    }
    return s;
}

// The hook receives only the text, so the result needs storage outside the test; appending makes
// extra output break the exact comparison.
std::string captured;
void capture(const char* text) {
    captured += text;
}

TEST(RootSearch, FindsTheRootOfAnIncreasingAndADecreasingFunction) {
    const Search up = run_search([](double v) { return v * v * v - 10; }, 1, 0, 100);
    EXPECT_EQ(up.status, 0);
    EXPECT_NEAR(up.x, std::cbrt(10.0), 1e-14);
    const Search down = run_search([](double v) { return std::exp(-v) - 0.25; }, 20, 0, 1e3);
    EXPECT_EQ(down.status, 0);
    EXPECT_NEAR(down.x, std::log(4.0), 1e-14);
}

TEST(RootSearch, AStartOnTheRootEndsAfterThreeRequests) {
    const Search s = run_search([](double v) { return v - 2; }, 2, 0, 10);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.x, 2.0);
    EXPECT_EQ(s.requests, 3);
}

TEST(RootSearch, ReportsWhereTheTargetLiesWithoutABracket) {
    // Increasing and above the target everywhere: the target lies to the left.
    Search s = run_search([](double v) { return v + 1; }, 2, 0, 10);
    EXPECT_EQ(s.status, -1);
    // On 0 to 10 the values run from 1 to 11: qhi 1 says they lie above zero, and with a rising
    // function the crossing is to the left.
    EXPECT_EQ(s.qleft, 1);
    EXPECT_EQ(s.qhi, 1);
    EXPECT_EQ(s.x, 10.0);
    s = run_search([](double v) { return v - 20; }, 2, 0, 10);
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.qleft, 0);
    EXPECT_EQ(s.qhi, 0);
    // Decreasing and below the target everywhere.
    s = run_search([](double v) { return -v - 1; }, 2, 0, 10);
    EXPECT_EQ(s.status, -1);
    EXPECT_EQ(s.qleft, 1);
    EXPECT_EQ(s.qhi, 0);
}

TEST(RootSearch, ARootAtTheRangeEndIsReachedThroughTheClampedStep) {
    // The root is the upper limit itself, so f is negative at every smaller x and reaches 0 only
    // at 3.
    const Search s = run_search([](double v) { return v - 3; }, 1, 0, 3);
    EXPECT_EQ(s.status, 0);
    EXPECT_NEAR(s.x, 3.0, 1e-14);
}

TEST(RootSearch, AStartOutsideTheRangePrintsOneLineAndGoesOn) {
    const OutputHookFn before = get_output_hook();
    captured.clear();
    set_output_hook(capture);
    const Search s = run_search([](double v) { return v - 1.5; }, 5, 0, 3);
    set_output_hook(before);
    EXPECT_EQ(captured, "ERROR 47938: Incorrect Inputs\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_NEAR(s.x, 1.5, 1e-14);
}

TEST(ZeroFinder, NarrowsToTheToleranceAndRefusesASameSignInterval) {
    ZeroFinderState z{};
    const double lo = 0, hi = 2, abstol = 1e-50, reltol = 1e-15;
    zero_finder_setup(&z, &lo, &hi, &abstol, &reltol);
    int32_t status = 0;
    double x = 0, fx = 0, xlo = 0, xhi = 0;
    int64_t qleft = -1, qhi = -1;
    zero_finder_step(&z, &status, &x, &fx, &xlo, &xhi, &qleft, &qhi);
    int requests = 0;
    while (status == 1 && ++requests < 200) {
        fx = std::cos(x);
        zero_finder_step(&z, &status, &x, &fx, &xlo, &xhi, &qleft, &qhi);
    }
    EXPECT_EQ(status, 0);
    EXPECT_NEAR(xlo, M_PI / 2, 1e-15);
    // Near 1.5708 this allows about 2.6e-15; the 1e-50 absolute tolerance adds nothing noticeable.
    EXPECT_LE(std::fabs(xhi - xlo), 2 * 0.5 * 1e-15 * xlo + 1e-15);

    ZeroFinderState same{};
    zero_finder_setup(&same, &lo, &hi, &abstol, &reltol);
    // The first search left its final status here, so it returns to 0 to open a new one.
    status = 0;
    zero_finder_step(&same, &status, &x, &fx, &xlo, &xhi, &qleft, &qhi);
    while (status == 1) {
        fx = x + 1;
        zero_finder_step(&same, &status, &x, &fx, &xlo, &xhi, &qleft, &qhi);
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(qhi, 1);
    EXPECT_EQ(qleft, 1); // above zero and rising: the root lies to the left
}

} // namespace
