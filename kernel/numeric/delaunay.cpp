// The planar Delaunay triangulation by lifting, over the incremental hull;
// each build also dumps the hull as OBJ text and checks the local Delaunay
// property of every lower facet against its lower neighbours, printing any
// violation.
#include "numeric/delaunay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

// One triangulation at a time: the hull's id counters and reference point
// are process-wide, and threadfor workers may call delaunay together.
std::mutex delaunay_triangulation_mutex;

// Determinant of the 3x3 matrix with rows (a, b, c), (d, e, f), (g, h, i), expanded along the
// first row.
inline double det3(double a, double b, double c, double d, double e, double f, double g, double h,
                   double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The Pythagorean sum by the Moler-Morrison iteration, without square roots.
double moler_morrison(double a, double b) {
    // Each round keeps p*p + q*q the same up to rounding while q shrinks towards zero, so p grows
    // into the root of the sum. For 3 and 4: p = 4, q = 3 gives r = 0.5625, s = 0.1233, then p =
    // 4.9863 and q = 0.3699; the second round already brings p to about 5.0000.
    double p = std::fabs(a), q = std::fabs(b);
    // Returning here also covers two zero arguments, which would otherwise divide 0 by 0 in the
    // loop.
    if (p == 0) return q;
    if (q == 0) return p;
    if (p == q) return p * 1.4142135623730951;
    // With the larger value in p the ratio q / p stays below 1, so its square cannot overflow and
    // four rounds are enough.
    if (p < q) std::swap(p, q);
    for (int i = 0; i < 4; ++i) {
        const double r = (q / p) * (q / p), s = r / (4 + r);
        p = p + 2 * s * p;
        q = s * q;
    }
    return p;
}

// Strict order by x, then y. The sort and the binary search in delaunay_triangulate both rely on
// it, so a change here must suit both.
inline bool point_less(const double* a, const double* b) {
    return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]);
}

} // namespace

// Solves the circle equation K(x^2 + y^2) - Bx*x + By*y - G = 0 through the three points, each
// coefficient being a determinant. For (0,0), (2,0), (0,2): K = 4, Bx = 8, By = -8, G = 0, so the
// centre is (1, 1) and the radius sqrt(128) / 8 = 1.414.
int circumcircle(const double* a, const double* b, const double* e, double* cx, double* cy,
                 double* radius) {
    const double s1 = a[0] * a[0] + a[1] * a[1], s2 = b[0] * b[0] + b[1] * b[1],
                 s3 = e[0] * e[0] + e[1] * e[1];
    // Twice the signed area of the triangle: negative for clockwise corners, which is why the
    // radius below divides by the absolute value.
    const double K = det3(a[0], a[1], 1, b[0], b[1], 1, e[0], e[1], 1);
    // Only a determinant of exactly zero counts as collinear; a very thin triangle passes and can
    // have a huge radius.
    if (K == 0) {
        *cx = *cy = *radius = 0;
        return 48;
    }
    const double Bx = det3(s1, a[1], 1, s2, b[1], 1, s3, e[1], 1);
    const double By = det3(s1, a[0], 1, s2, b[0], 1, s3, e[0], 1);
    const double G = det3(s1, a[0], a[1], s2, b[0], b[1], s3, e[0], e[1]);
    *cx = Bx / (2 * K);
    *cy = -By / (2 * K);
    *radius = std::sqrt(Bx * Bx + By * By + 4 * K * G) / (2 * std::fabs(K));
    return 0;
}

// Compares each lower facet's circumcircle with the far corner of each lower neighbour. A
// violation is only printed to standard output and the walk goes on; the return value is nonzero
// just for missing links (169) or a facet whose corners are collinear in the plane (48).
int delaunay_check_local(Hull* h) {
    for (HullFacet* f = h->facets.head; f; f = f->next) {
        if (!facet_is_lower(f)) continue;
        HullHalfEdge* first = f->first;
        if (!first || !first->origin || !first->dest || !first->next || !first->next->dest)
            return 169;
        const HullVertex *A = first->origin, *B = first->dest, *E = first->next->dest;
        const double pa[2] = {A->x, A->y}, pb[2] = {B->x, B->y}, pe[2] = {E->x, E->y};
        double cx, cy, radius;
        if (circumcircle(pa, pb, pe, &cx, &cy, &radius)) return 48;
        HullHalfEdge* e = first;
        // Facets are taken to be triangles, so three steps along next visit every side.
        for (int i = 0; i < 3; ++i, e = e->next) {
            if (!e->twin || !e->twin->facet) return 169;
            // A side shared with an upper facet lies on the border of the triangulation, so there
            // is no neighbouring triangle to test.
            if (!facet_is_lower(e->twin->facet)) continue;
            if (!e->twin->next || !e->twin->next->dest) return 169;
            // The twin runs along the shared side within the neighbour, so the end of its next
            // half-edge is the neighbour's third corner.
            const HullVertex* D = e->twin->next->dest;
            // The comparison is strict: a fourth point whose computed distance equals the radius,
            // as can happen with the corners of a square, is not reported.
            if (radius > moler_morrison(D->x - cx, D->y - cy)) {
                std::printf(
                    "!! Vertex %u at (%lf, %lf) lies in facet %u, defined as (%u, %u, %u).\n",
                    D->id, D->x, D->y, f->id, A->id, B->id, E->id);
                std::printf("!! That is, the circumcircle of (%lf, %lf), (%lf, %lf), (%lf, %lf)\n",
                            A->x, A->y, B->x, B->y, E->x, E->y);
            }
        }
    }
    return 0;
}

// Accepts null and half-built objects: the structure comes from calloc, so an array not yet
// allocated is a null pointer, which free ignores.
void triangulation_free(Triangulation* t) {
    if (!t) return;
    std::free(t->triangles);
    std::free(t->edges);
    std::free(t);
}

int triangulation_write_postscript(const char* path, const Triangulation* t) {
    // Besides skipping the file, this protects the read of edges[0] that starts the bounds below.
    if (!t || t->nedges == 0) return 0;
    // All circles are tried before the file is opened, because opening truncates it; a 48 thus
    // leaves an existing file as it was. The drawing loop can then ignore the return value.
    for (uint32_t i = 0; i < t->ntri; ++i) {
        const auto& c = t->triangles[i].corners;
        double cx, cy, radius;
        if (circumcircle(c[0], c[1], c[2], &cx, &cy, &radius)) return 48;
    }
    // The bounds come from the edges alone, so circumcircles may reach past the margin.
    double xmin = t->edges[0].x1, xmax = xmin, ymin = t->edges[0].y1, ymax = ymin;
    for (uint32_t i = 0; i < t->nedges; ++i) {
        const TriangulationEdge& e = t->edges[i];
        xmin = std::min({xmin, e.x1, e.x2});
        xmax = std::max({xmax, e.x1, e.x2});
        ymin = std::min({ymin, e.y1, e.y2});
        ymax = std::max({ymax, e.y1, e.y2});
    }
    // An axis without extent keeps unit scale rather than dividing by zero.
    const double sx = xmax > xmin ? 500.0 / (xmax - xmin) : 1.0;
    const double sy = ymax > ymin ? 600.0 / (ymax - ymin) : 1.0;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return 87;
    std::FILE* out = ::fdopen(fd, "w");
    // A failed fdopen does not take over the descriptor, so it has to be closed directly.
    if (!out) {
        ::close(fd);
        return 87;
    }
    std::fprintf(out, "%%!PS-Adobe-1.0\n");
    std::fprintf(out, "%% Delaunay triangulation: %u triangles, %u edges\n", t->ntri, t->nedges);
    // The operands are popped in reverse order of pushing. The saved matrix is restored before the
    // caller strokes, so the unequal axis scales shape the ellipse but not the line width.
    std::fprintf(out, "/ellipse {\n"
                      "  /endangle exch def\n"
                      "  /startangle exch def\n"
                      "  /yradius exch def\n"
                      "  /xradius exch def\n"
                      "  /ycentre exch def\n"
                      "  /xcentre exch def\n"
                      "  /savematrix matrix currentmatrix def\n"
                      "  xcentre ycentre translate\n"
                      "  xradius yradius scale\n"
                      "  0 0 1 startangle endangle arc\n"
                      "  savematrix setmatrix\n"
                      "} def\n");
    std::fprintf(out, "0.6 setgray\n");
    for (uint32_t i = 0; i < t->ntri; ++i) {
        const auto& c = t->triangles[i].corners;
        double cx, cy, radius;
        circumcircle(c[0], c[1], c[2], &cx, &cy, &radius);
        std::fprintf(out, "newpath\n%lf %lf %lf %lf 0 360 ellipse\nclosepath\nstroke\n",
                     30.0 + (cx - xmin) * sx, 30.0 + (cy - ymin) * sy, radius * sx, radius * sy);
    }
    std::fprintf(out, "0.0 setgray\n");
    // Drawn after the circles so that the black edges lie on top. With x running from 0 to 10, sx
    // is 50 and x = 4 lands at 30 + 4 * 50 = 230.
    for (uint32_t i = 0; i < t->nedges; ++i) {
        const TriangulationEdge& e = t->edges[i];
        std::fprintf(out, "%lf %lf moveto\n%lf %lf lineto\nstroke\n", 30.0 + (e.x1 - xmin) * sx,
                     30.0 + (e.y1 - ymin) * sy, 30.0 + (e.x2 - xmin) * sx,
                     30.0 + (e.y2 - ymin) * sy);
    }
    std::fprintf(out, "showpage\n");
    // The error flag must be read while the stream still exists. fclose is evaluated first in the
    // return, so it runs in either case and its final flush can also report a failure.
    const bool failed = std::ferror(out) != 0;
    return std::fclose(out) != 0 || failed ? 87 : 0;
}

void triangulation_write_text(std::FILE* out, const Triangulation* t) {
    for (uint32_t i = 0; i < t->ntri; ++i) {
        const TriangulationTriangle& tr = t->triangles[i];
        std::fprintf(out, "sides %u %u %u, points (%lf, %lf) (%lf, %lf) (%lf, %lf)\n", tr.sides[0],
                     tr.sides[1], tr.sides[2], tr.corners[0][0], tr.corners[0][1], tr.corners[1][0],
                     tr.corners[1][1], tr.corners[2][0], tr.corners[2][1]);
    }
}

// Flattens the lower part of the hull into two arrays. Edges must go first, since that pass stores
// each edge's array index in its id and the facet pass copies those ids into sides. The caller
// frees the result and still owns the hull, whose edge ids have changed; status is written only on
// failure.
Triangulation* delaunay_extract(Hull* h, int* status) {
    auto fail = [&](Triangulation* t) -> Triangulation* {
        triangulation_free(t);
        if (status) *status = 169;
        return nullptr;
    };
    auto* t = static_cast<Triangulation*>(std::calloc(1, sizeof(Triangulation)));
    if (!t) return fail(nullptr);
    // Sized for the entire hull, an upper bound on what is kept. The extra element avoids a
    // zero-size request, whose null result would look like lack of memory.
    t->edges = static_cast<TriangulationEdge*>(
        std::calloc(size_t(h->edges.count) + 1, sizeof(TriangulationEdge)));
    t->triangles = static_cast<TriangulationTriangle*>(
        std::calloc(size_t(h->facets.count) + 1, sizeof(TriangulationTriangle)));
    std::vector<char> marked;
    try {
        // Indexed by vertex id, which runs from 1 to the vertex count, so the vertices must have
        // been numbered beforehand.
        marked.assign(size_t(h->vertices.count) + 2, 0);
    } catch (const std::bad_alloc&) {
        return fail(t);
    }
    if (!t->edges || !t->triangles) return fail(t);
    for (HullEdge* r = h->edges.head; r; r = r->next) {
        HullHalfEdge* e = r->half;
        if (!e || !e->facet || !e->twin || !e->twin->facet || !e->origin || !e->dest)
            return fail(t);
        // One lower side is enough: border edges have an upper facet on the other side and still
        // belong to the triangulation.
        if (!facet_is_lower(e->facet) && !facet_is_lower(e->twin->facet)) continue;
        t->edges[t->nedges] = {e->origin->x, e->origin->y, e->dest->x, e->dest->y};
        for (const HullVertex* v : {e->origin, e->dest})
            if (v->id < marked.size()) marked[v->id] = 1;
        r->id = t->nedges++;
    }
    // A vertex on no kept edge is only reported; extraction continues.
    for (uint32_t id = 1; id <= h->vertices.count; ++id)
        if (!marked[id])
            std::printf("buildTriangulation: not finding point[%d] in initial edge survey\n",
                        int(id));
    for (HullFacet* f = h->facets.head; f; f = f->next) {
        if (!facet_is_lower(f)) continue;
        TriangulationTriangle& tr = t->triangles[t->ntri++];
        HullHalfEdge* e = f->first;
        for (int i = 0; i < 3; ++i, e = e->next) {
            if (!e->edge) return fail(t);
            tr.sides[i] = e->edge->id;
        }
        tr.corners[0][0] = f->first->origin->x;
        tr.corners[0][1] = f->first->origin->y;
        tr.corners[1][0] = f->first->dest->x;
        tr.corners[1][1] = f->first->dest->y;
        tr.corners[2][0] = f->first->next->dest->x;
        tr.corners[2][1] = f->first->next->dest->y;
    }
    return t;
}

// Expects distinct points, as delaunay_triangulate supplies them. It does not clear status, so the
// caller must set it to 0 first.
Triangulation* delaunay_build(uint32_t n, const double* pts, int* status) {
    if (n < 3) {
        if (status) *status = 117;
        return nullptr;
    }
    // Three lifted points span no volume for a hull, so the single triangle is written out
    // directly.
    if (n == 3) {
        auto* t = static_cast<Triangulation*>(std::calloc(1, sizeof(Triangulation)));
        if (t) {
            t->triangles =
                static_cast<TriangulationTriangle*>(std::calloc(1, sizeof(TriangulationTriangle)));
            t->edges = static_cast<TriangulationEdge*>(std::calloc(3, sizeof(TriangulationEdge)));
        }
        if (!t || !t->triangles || !t->edges) {
            triangulation_free(t);
            if (status) *status = 169;
            return nullptr;
        }
        t->ntri = 1;
        t->nedges = 3;
        for (int i = 0; i < 3; ++i) {
            t->triangles[0].sides[i] = uint32_t(i);
            t->triangles[0].corners[i][0] = pts[2 * i];
            t->triangles[0].corners[i][1] = pts[2 * i + 1];
        }
        const int ends[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (int i = 0; i < 3; ++i)
            t->edges[i] = {pts[2 * ends[i][0]], pts[2 * ends[i][0] + 1], pts[2 * ends[i][1]],
                           pts[2 * ends[i][1] + 1]};
        return t;
    }
    // Dividing by the largest absolute coordinate keeps the lifted height between 0 and 2: with m
    // = 10, (6, -10) gets 0.36 + 1 = 1.36. At least four distinct points reach this line, so m is
    // not zero.
    double m = 0;
    for (uint32_t i = 0; i < 2 * n; ++i) m = std::max(m, std::fabs(pts[i]));
    auto* lifted = static_cast<double*>(std::malloc(size_t(3) * n * sizeof(double)));
    if (!lifted) {
        if (status) *status = 169;
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const double x = pts[2 * i], y = pts[2 * i + 1];
        lifted[3 * i] = x;
        lifted[3 * i + 1] = y;
        lifted[3 * i + 2] = (x / m) * (x / m) + (y / m) * (y / m);
    }
    Hull* h = hull_build(n, lifted, status);
    std::free(lifted);
    if (!h) return nullptr;
    // The hull's OBJ dump (hull_write_obj) is a debugging aid for a caller
    // that asks for it: a triangulation writes no file of its own, and only
    // numbers the vertices as the dump would.
    hull_number_vertices(h);
    delaunay_check_local(h);
    // The extracted arrays hold copies of the coordinates, so the hull can be freed straight away.
    Triangulation* t = delaunay_extract(h, status);
    hull_free(h);
    return t;
}

// Works on a sorted copy and changes x and y only once everything has succeeded; entries from
// *nunique onwards keep their input values. *nunique is set even if the triangulation then fails,
// *ntri only later. The caller releases the result with free.
double* delaunay_triangulate(uint32_t n, double* x, double* y, uint32_t* ntri, uint32_t* nunique,
                             int* status) {
    std::lock_guard<std::mutex> lock(delaunay_triangulation_mutex);
    if (status) *status = 0;
    // Coordinates that are not finite numbers have no place in the plane
    // (and would leave the sort without a consistent order).
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            if (status) *status = 117;
            return nullptr;
        }
    auto* pts = static_cast<double*>(std::malloc(size_t(2) * (n ? n : 1) * sizeof(double)));
    if (!pts) {
        if (status) *status = 169;
        return nullptr;
    }
    for (uint32_t i = 0; i < n; ++i) {
        pts[2 * i] = x[i];
        pts[2 * i + 1] = y[i];
    }
    // Sorted by x, then y; pairs that compare unordered count as equal.
    std::vector<uint32_t> order;
    std::vector<double> sorted;
    try {
        order.resize(n);
        for (uint32_t i = 0; i < n; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return point_less(&pts[2 * a], &pts[2 * b]);
        });
        sorted.reserve(2 * size_t(n));
        for (uint32_t i : order) {
            const double* p = &pts[2 * i];
            const size_t k = sorted.size();
            // Sorting puts equal points side by side, so comparing with the last kept pair finds
            // every duplicate: (1,2), (0,0), (1,2) becomes (0,0), (1,2).
            if (k >= 2 && sorted[k - 2] == p[0] && sorted[k - 1] == p[1]) continue;
            sorted.push_back(p[0]);
            sorted.push_back(p[1]);
        }
    } catch (const std::bad_alloc&) {
        std::free(pts);
        if (status) *status = 169;
        return nullptr;
    }
    std::free(pts);
    const uint32_t unique = uint32_t(sorted.size() / 2);
    *nunique = unique;
    Triangulation* t = delaunay_build(unique, sorted.data(), status);
    // A nonzero status counts as failure even when a triangulation came back, which is why status
    // is cleared on entry.
    if (!t || (status && *status)) {
        triangulation_free(t);
        return nullptr;
    }
    auto* out = static_cast<double*>(std::malloc(size_t(3) * (t->ntri ? t->ntri : 1) * 8));
    if (!out) {
        triangulation_free(t);
        if (status) *status = 169;
        return nullptr;
    }
    *ntri = t->ntri;
    for (uint32_t i = 0; i < t->ntri; ++i)
        for (int k = 0; k < 3; ++k) {
            const double* c = t->triangles[i].corners[k];
            uint32_t lo = 0, hi = unique;
            // Lower-bound search for the corner. Among (0,0), (0,1), (1,0), (1,1), the corner
            // (1,0) gives mid = 2, hi = 2, then mid = 1, lo = 2, hence index 2.
            while (lo < hi) {
                const uint32_t mid = lo + (hi - lo) / 2;
                if (point_less(&sorted[2 * mid], c))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            // Exact equality requires the hull to hand back x and y unchanged. A corner that is
            // not found gets the value unique, one past the last valid position.
            const bool found = lo < unique && sorted[2 * lo] == c[0] && sorted[2 * lo + 1] == c[1];
            out[3 * i + k] = double(found ? lo : unique);
        }
    for (uint32_t j = 0; j < unique; ++j) {
        x[j] = sorted[2 * j];
        y[j] = sorted[2 * j + 1];
    }
    triangulation_free(t);
    return out;
}
