// The hull and the Delaunay triangulation: the Part's fixtures, and on 1000
// random points the empty-circumcircle property of every triangle, Euler's
// formula and one winding for all triangles. The tests run in the build
// tree's folder of this area, where the triangulation leaves its OBJ files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "numeric/delaunay.h"
#include "numeric/hull3d.h"

namespace {

struct Result {
    std::vector<double> tri;
    uint32_t ntri = 0, nunique = 0;
    int status = 0;
    bool ok = false;
};

Result triangulate(std::vector<double> x, std::vector<double> y) {
    Result r;
    double* t = delaunay_triangulate(uint32_t(x.size()), x.data(), y.data(), &r.ntri, &r.nunique,
                                     &r.status);
    if (t) {
        r.ok = true;
        r.tri.assign(t, t + 3 * r.ntri);
        std::free(t);
    }
    return r;
}

double orient(const double* a, const double* b, const double* c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

TEST(Hull, TetrahedronOfFourPoints) {
    double pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    int status = -1;
    Hull* h = hull_build(4, pts, &status);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(h->facets.count, 4u);
    EXPECT_EQ(h->edges.count, 6u);
    EXPECT_EQ(h->vertices.count, 4u);
    const uint32_t first_facet = h->facets.head->id;
    hull_free(h);
    // A point inside and a duplicate change nothing; ids keep growing.
    double more[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1, 0.1, 0.1, 1, 0, 0};
    h = hull_build(6, more, &status);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->facets.count, 4u);
    EXPECT_EQ(h->vertices.count, 4u);
    EXPECT_GT(h->facets.head->id, first_facet);
    hull_free(h);
}

TEST(Hull, CoplanarPointsGiveNoHull) {
    double pts[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 3, 0};
    int status = 0;
    EXPECT_EQ(hull_build(5, pts, &status), nullptr);
    EXPECT_EQ(status, 169);
    EXPECT_EQ(hull_build(3, pts, &status), nullptr);
    EXPECT_EQ(status, 117);
}

TEST(Delaunay, SquareWithCentre) {
    Result r = triangulate({0, 1, 0, 1, 0.5}, {0, 0, 1, 1, 0.5});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.ntri, 4u);
    EXPECT_EQ(r.nunique, 5u);
    // Sorted by x then y, the centre is point 2; every triangle holds it.
    for (uint32_t i = 0; i < r.ntri; ++i)
        EXPECT_TRUE(r.tri[3 * i] == 2 || r.tri[3 * i + 1] == 2 || r.tri[3 * i + 2] == 2);
}

TEST(Delaunay, FixturesOfTheEdgeCases) {
    // Three collinear points: one triangle.
    Result r = triangulate({0, 1, 2}, {0, 0, 0});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.ntri, 1u);
    EXPECT_EQ(std::set<double>(r.tri.begin(), r.tri.end()), (std::set<double>{0, 1, 2}));
    // Duplicates count once; the tail beyond the distinct points keeps its
    // old values.
    std::vector<double> x = {2, 0, 1, 0, 0, 2}, y = {2, 0, 0, 1, 0, 2};
    uint32_t ntri = 0, nunique = 0;
    int status = 0;
    double* t = delaunay_triangulate(6, x.data(), y.data(), &ntri, &nunique, &status);
    ASSERT_NE(t, nullptr);
    std::free(t);
    EXPECT_EQ(nunique, 4u);
    EXPECT_EQ(ntri, 2u);
    EXPECT_EQ(x, (std::vector<double>{0, 0, 1, 2, 0, 2}));
    EXPECT_EQ(y, (std::vector<double>{0, 1, 0, 2, 0, 2}));
    // Four cocircular corners and points on a line: no result.
    r = triangulate({0, 1, 0, 1}, {0, 0, 1, 1});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 169);
    std::vector<double> lx, ly;
    for (int i = 0; i < 500; ++i) {
        lx.push_back(i);
        ly.push_back(2.0 * i + 1);
    }
    r = triangulate(lx, ly);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 169);
    r = triangulate({0, 1}, {0, 1});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 117);
    r = triangulate({0, 1, NAN, 3}, {0, 1, 2, 5});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 117);
}

TEST(Delaunay, RandomPointsAreDelaunay) {
    std::mt19937_64 gen(16216);
    std::uniform_real_distribution<double> u(-100, 100);
    const int n = 1000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = u(gen);
        y[i] = u(gen);
    }
    std::vector<double> sx = x, sy = y;
    uint32_t ntri = 0, nunique = 0;
    int status = 0;
    testing::internal::CaptureStdout();
    double* t = delaunay_triangulate(n, sx.data(), sy.data(), &ntri, &nunique, &status);
    // No survey or "!!" diagnostics for a consistent triangulation.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(nunique, uint32_t(n));
    std::vector<double> pts(2 * n);
    for (int i = 0; i < n; ++i) {
        pts[2 * i] = sx[i];
        pts[2 * i + 1] = sy[i];
    }
    // Edges used once are the hull's: t = 2n - 2 - h.
    std::map<std::pair<int, int>, int> uses;
    int positive = 0, negative = 0;
    for (uint32_t i = 0; i < ntri; ++i) {
        const int v[3] = {int(t[3 * i]), int(t[3 * i + 1]), int(t[3 * i + 2])};
        for (int k = 0; k < 3; ++k) {
            ASSERT_GE(v[k], 0);
            ASSERT_LT(v[k], n);
            const int a = std::min(v[k], v[(k + 1) % 3]), b = std::max(v[k], v[(k + 1) % 3]);
            ++uses[{a, b}];
        }
        const double o = orient(&pts[2 * v[0]], &pts[2 * v[1]], &pts[2 * v[2]]);
        (o > 0 ? positive : negative) += 1;
        double cx, cy, radius;
        ASSERT_EQ(circumcircle(&pts[2 * v[0]], &pts[2 * v[1]], &pts[2 * v[2]], &cx, &cy, &radius),
                  0);
        for (int j = 0; j < n; ++j) {
            if (j == v[0] || j == v[1] || j == v[2]) continue;
            const double d = std::hypot(pts[2 * j] - cx, pts[2 * j + 1] - cy);
            ASSERT_GE(d, radius * (1 - 1e-9)) << "point " << j << " inside triangle " << i;
        }
    }
    int hull_edges = 0;
    for (const auto& [edge, count] : uses) {
        ASSERT_LE(count, 2);
        hull_edges += count == 1;
    }
    EXPECT_EQ(int(ntri), 2 * n - 2 - hull_edges);
    EXPECT_TRUE(positive == 0 || negative == 0) << positive << " / " << negative;
    std::free(t);
}

} // namespace
