// The hull and the Delaunay triangulation: the fixtures of the edge cases,
// on 1000 random points the empty-circumcircle property of every triangle,
// Euler's formula and one winding for all triangles, and the text and
// PostScript diagnostics. The tests run in the build tree's folder of this
// area, where the triangulation leaves its OBJ files; the diagnostics write
// their pages into the test's scratch folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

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

// The text of a file, empty when it cannot be read.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string scratch_path(const char* name) {
    return ::testing::TempDir() + "delaunay_" + std::to_string(::getpid()) + "_" + name;
}

// Three points give one triangle without a hull (no OBJ files): its text
// listing and its PostScript page, every number from the formats and the
// page geometry (x spans 2 -> 500 points, y spans 1 -> 600 points, both
// offset by 30; the circumcircle has centre (1, 0.5) and radius sqrt(5)/2).
TEST(TriangulationDiagnostics, ListingAndPageOfOneTriangle) {
    const double pts[6] = {0, 0, 0, 1, 2, 0};
    int status = 0;
    Triangulation* t = delaunay_build(3, pts, &status);
    ASSERT_NE(t, nullptr);
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    ASSERT_NE(out, nullptr);
    triangulation_write_text(out, t);
    std::fclose(out);
    EXPECT_STREQ(text, "sides 0 1 2, points (0.000000, 0.000000) (0.000000, 1.000000) (2.000000, "
                       "0.000000)\n");
    std::free(text);

    const std::string path = scratch_path("one.ps");
    std::remove(path.c_str());
    ASSERT_EQ(triangulation_write_postscript(path.c_str(), t), 0);
    const std::string page = file_text(path);
    const std::string head = "%!PS-Adobe-1.0\n";
    ASSERT_EQ(page.compare(0, head.size(), head), 0) << page;
    const size_t body = page.find("0.6 setgray\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_NE(page.find("/ellipse {"), std::string::npos);
    EXPECT_LT(page.find("/ellipse {"), body);
    EXPECT_EQ(page.substr(body), "0.6 setgray\n"
                                 "newpath\n"
                                 "280.000000 330.000000 279.508497 670.820393 0 360 ellipse\n"
                                 "closepath\n"
                                 "stroke\n"
                                 "0.0 setgray\n"
                                 "30.000000 30.000000 moveto\n"
                                 "30.000000 630.000000 lineto\n"
                                 "stroke\n"
                                 "30.000000 30.000000 moveto\n"
                                 "530.000000 30.000000 lineto\n"
                                 "stroke\n"
                                 "30.000000 630.000000 moveto\n"
                                 "530.000000 30.000000 lineto\n"
                                 "stroke\n"
                                 "showpage\n");
    std::remove(path.c_str());
    triangulation_free(t);
}

// The square with its centre: four triangles listed, each a line whose
// corners are points of the set; the page holds four circles and the eight
// edges.
TEST(TriangulationDiagnostics, SquareWithCentre) {
    const double pts[10] = {0, 0, 0, 1, 0.5, 0.5, 1, 0, 1, 1};
    int status = 0;
    Triangulation* t = delaunay_build(5, pts, &status);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->ntri, 4u);
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    triangulation_write_text(out, t);
    std::fclose(out);
    std::stringstream lines(text);
    std::free(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        unsigned a, b, c;
        double p[6];
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "sides %u %u %u, points (%lf, %lf) (%lf, %lf) (%lf, %lf)", &a, &b, &c,
                              &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]),
                  9)
            << line;
        EXPECT_TRUE(a < t->nedges && b < t->nedges && c < t->nedges);
        EXPECT_TRUE(std::set<unsigned>({a, b, c}).size() == 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(p[2 * k] == 0.5, p[2 * k + 1] == 0.5) << line;
        ++count;
    }
    EXPECT_EQ(count, 4);
    const std::string path = scratch_path("square.ps");
    ASSERT_EQ(triangulation_write_postscript(path.c_str(), t), 0);
    const std::string page = file_text(path);
    auto occurrences = [&](const std::string& word) {
        int k = 0;
        for (size_t at = page.find(word); at != std::string::npos; at = page.find(word, at + 1))
            ++k;
        return k;
    };
    EXPECT_EQ(occurrences(" 0 360 ellipse\n"), 4);
    EXPECT_EQ(occurrences(" moveto\n"), 8);
    EXPECT_EQ(occurrences(" lineto\n"), 8);
    // The corners land on the page's frame: x from 30 to 530, y to 630.
    EXPECT_NE(page.find("530.000000 630.000000"), std::string::npos);
    std::remove(path.c_str());
    triangulation_free(t);
}

// Collinear corners are 48 and leave no file; an unwritable path and a
// symbolic link as the file are 87 and the link's target is untouched;
// a triangulation without edges writes nothing.
TEST(TriangulationDiagnostics, Failures) {
    const double line[6] = {0, 0, 1, 1, 2, 2};
    int status = 0;
    Triangulation* t = delaunay_build(3, line, &status);
    ASSERT_NE(t, nullptr);
    const std::string path = scratch_path("line.ps");
    std::remove(path.c_str());
    EXPECT_EQ(triangulation_write_postscript(path.c_str(), t), 48);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    triangulation_free(t);

    const double pts[6] = {0, 0, 0, 1, 2, 0};
    t = delaunay_build(3, pts, &status);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(triangulation_write_postscript("/nonexistent-folder/page.ps", t), 87);
    const std::string target = scratch_path("target.txt"), link = scratch_path("link.ps");
    std::remove(target.c_str());
    std::remove(link.c_str());
    { std::ofstream(target) << "keep\n"; }
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(triangulation_write_postscript(link.c_str(), t), 87);
    EXPECT_EQ(file_text(target), "keep\n");
    std::remove(link.c_str());
    std::remove(target.c_str());

    const uint32_t edges = t->nedges;
    t->nedges = 0;
    EXPECT_EQ(triangulation_write_postscript(path.c_str(), t), 0);
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
    t->nedges = edges;
    triangulation_free(t);
}

} // namespace
