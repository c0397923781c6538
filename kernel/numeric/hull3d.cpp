// The incremental convex hull: a first tetrahedron, then every point in a
// random order; a point outside the hull removes the facets it sees and
// closes the hole with a cone of new facets from the horizon to the point.
// Facet normals are turned away from a reference point inside the region
// being rebuilt, so that they point outward whatever the winding.
#include "numeric/hull3d.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Process-wide, as the ids keep growing from one build to the next; the
// triangulation lock serialises every use.
uint32_t vertex_ids = 0, edge_ids = 0, facet_ids = 0;
double ref_point[3] = {0, 0, 0};

struct Vec {
    double x, y, z;
};

inline Vec sub(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec normalise(Vec a) {
    const double len = std::sqrt(dot(a, a));
    if (len == 0) return {0, 0, 0};
    const double s = 1.0 / len;
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec pos(const HullVertex* v) {
    return {v->x, v->y, v->z};
}

void facet_normal(HullFacet* f) {
    const Vec a = pos(f->first->origin), b = pos(f->first->dest), e = pos(f->first->next->dest);
    Vec n = normalise(cross(sub(b, a), sub(e, b)));
    const Vec r{ref_point[0], ref_point[1], ref_point[2]};
    if (dot(n, normalise(sub(b, r))) < 0) n = {-n.x, -n.y, -n.z};
    f->nx = n.x;
    f->ny = n.y;
    f->nz = n.z;
}

inline bool sees(const HullFacet* f, const double* p) {
    const HullVertex* b = f->first->dest;
    return f->nx * (p[0] - b->x) + f->ny * (p[1] - b->y) + f->nz * (p[2] - b->z) > 0;
}

template <class T> T* fresh() {
    return static_cast<T*>(std::calloc(1, sizeof(T)));
}

HullVertex* new_vertex(Hull* h, const double* p) {
    auto* v = fresh<HullVertex>();
    if (!v) return nullptr;
    v->id = ++vertex_ids;
    v->x = p[0];
    v->y = p[1];
    v->z = p[2];
    h->vertices.append(v);
    return v;
}

HullEdge* new_edge(Hull* h, HullHalfEdge* half) {
    auto* e = fresh<HullEdge>();
    if (!e) return nullptr;
    e->id = ++edge_ids;
    e->half = half;
    half->edge = e;
    if (half->twin) half->twin->edge = e;
    h->edges.append(e);
    return e;
}

// A facet over three fresh half-edges a -> b -> c -> a; the first is the
// one given by first_index (0, 1 or 2). Null without memory.
HullFacet* new_facet(HullVertex* a, HullVertex* b, HullVertex* c, int first_index) {
    auto* f = fresh<HullFacet>();
    HullHalfEdge* e[3] = {fresh<HullHalfEdge>(), fresh<HullHalfEdge>(), fresh<HullHalfEdge>()};
    if (!f || !e[0] || !e[1] || !e[2]) {
        std::free(f);
        for (HullHalfEdge* x : e) std::free(x);
        return nullptr;
    }
    HullVertex* from[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        e[i]->origin = from[i];
        e[i]->dest = from[(i + 1) % 3];
        e[i]->next = e[(i + 1) % 3];
        e[i]->prev = e[(i + 2) % 3];
        e[i]->facet = f;
        from[i]->out = e[i];
    }
    f->id = ++facet_ids;
    f->first = e[first_index];
    return f;
}

void free_facet(HullFacet* f) {
    HullHalfEdge* e = f->first;
    for (int i = 0; i < 3 && e; ++i) {
        HullHalfEdge* next = e->next;
        std::free(e);
        e = next;
    }
    std::free(f);
}

inline void make_twins(HullHalfEdge* a, HullHalfEdge* b) {
    a->twin = b;
    b->twin = a;
}

// The half-edge of facet f from u to v.
HullHalfEdge* half_from(HullFacet* f, HullVertex* u, HullVertex* v) {
    HullHalfEdge* e = f->first;
    for (int i = 0; i < 3; ++i, e = e->next)
        if (e->origin == u && e->dest == v) return e;
    return nullptr;
}

// The tetrahedron a, b, c, d with facets abc, acd, adb and bdc; 0 or 169.
int tetrahedron(Hull* h, const double* pa, const double* pb, const double* pc, const double* pd) {
    HullVertex* a = new_vertex(h, pa);
    HullVertex* b = a ? new_vertex(h, pb) : nullptr;
    HullVertex* c = b ? new_vertex(h, pc) : nullptr;
    HullVertex* d = c ? new_vertex(h, pd) : nullptr;
    if (!d) return 169;
    HullFacet* f[4] = {new_facet(a, b, c, 0), new_facet(a, c, d, 0), new_facet(a, d, b, 0),
                       new_facet(b, d, c, 0)};
    for (HullFacet* x : f)
        if (x) h->facets.append(x);
    for (HullFacet* x : f)
        if (!x) return 169;
    make_twins(half_from(f[0], a, b), half_from(f[2], b, a));
    make_twins(half_from(f[0], b, c), half_from(f[3], c, b));
    make_twins(half_from(f[0], c, a), half_from(f[1], a, c));
    make_twins(half_from(f[1], c, d), half_from(f[3], d, c));
    make_twins(half_from(f[1], d, a), half_from(f[2], a, d));
    make_twins(half_from(f[2], d, b), half_from(f[3], b, d));
    HullHalfEdge* pairs[6] = {half_from(f[0], a, b), half_from(f[1], a, c), half_from(f[2], a, d),
                              half_from(f[0], b, c), half_from(f[3], b, d), half_from(f[1], c, d)};
    for (HullHalfEdge* e : pairs)
        if (!new_edge(h, e)) return 169;
    for (int i = 0; i < 3; ++i) ref_point[i] = (pa[i] + pb[i] + pc[i] + pd[i]) / 4;
    for (HullFacet* x : f) facet_normal(x);
    return 0;
}

// Prints "list = X->1->2X"-style dumps of a facet list, both directions.
void dump_list(const HullList<HullFacet>& l) {
    const char* hm = l.head && l.head->prev ? "?" : "X";
    const char* tm = l.tail && l.tail->next ? "?" : "X";
    std::printf("list = %s", hm);
    for (HullFacet* f = l.head; f; f = f->next) std::printf("->%u", f->id);
    std::printf("%s\n", tm);
    std::printf("list = %s", hm);
    for (HullFacet* f = l.tail; f; f = f->prev) std::printf("<-%u", f->id);
    std::printf("%s\n", tm);
}

bool in_removed(const HullHalfEdge* e) {
    return e && e->facet && e->facet->visible;
}

} // namespace

bool facet_is_lower(const HullFacet* f) {
    return -f->nz > 0;
}

int hull_insert_point(Hull* h, const double* p) {
    for (HullVertex* v = h->vertices.head; v; v = v->next)
        if (v->x == p[0] && v->y == p[1] && v->z == p[2]) return 0;
    HullList<HullFacet> V, N;
    for (HullFacet* f = h->facets.head; f;) {
        HullFacet* next = f->next;
        if (sees(f, p)) {
            h->facets.remove(f);
            f->visible = true;
            V.append(f);
        }
        f = next;
    }
    if (!V.head) return 0;
    double r[3] = {0, 0, 0};
    for (HullFacet* f = V.head; f; f = f->next) {
        HullHalfEdge* e = f->first;
        for (int i = 0; i < 3; ++i, e = e->next) {
            r[0] += e->dest->x;
            r[1] += e->dest->y;
            r[2] += e->dest->z;
        }
    }
    for (double& c : r) c /= 3.0 * V.count;
    ref_point[0] = r[0];
    ref_point[1] = r[1];
    ref_point[2] = r[2];
    HullVertex* pv = new_vertex(h, p);
    int status = pv ? 0 : 169;
    for (HullFacet* f = V.head; f && !status; f = f->next) {
        if (!sees(f, p)) {
            status = 333;
            break;
        }
        HullHalfEdge* e = f->first;
        for (int i = 0; i < 3; ++i, e = e->next) {
            if (!e->twin || !e->twin->facet) {
                status = 117;
                break;
            }
            if (!e->twin->facet->visible) {
                HullFacet* cone = new_facet(pv, e->origin, e->dest, 1);
                if (!cone) {
                    status = 169;
                    break;
                }
                HullHalfEdge* mid = cone->first;
                make_twins(mid, e->twin);
                mid->edge = e->edge;
                if (e->edge && e->edge->half == e) e->edge->half = mid;
                e->twin = nullptr;
                e->edge = nullptr;
                facet_normal(cone);
                N.append(cone);
            } else if (e->edge) {
                h->edges.remove(e->edge);
                std::free(e->edge);
                e->edge = nullptr;
                e->twin->edge = nullptr;
            }
        }
    }
    if (!status && !pv->out) status = 169;
    // Stitch the cone: each facet's half-edge into the point meets the next
    // facet's half-edge out of it.
    if (!status && N.head && N.head->prev) status = 117;
    for (HullFacet* f = N.head; !status && f;) {
        HullFacet* g = nullptr;
        for (HullFacet* c = N.tail; c; c = c->prev)
            if (c != f && c->first->origin == f->first->dest && !c->first->prev->twin) {
                g = c;
                break;
            }
        if (g) {
            make_twins(f->first->next, g->first->prev);
            if (!new_edge(h, f->first->next)) status = 169;
        }
        if (f->first->next->twin && f->first->prev->twin) {
            N.remove(f);
            h->facets.append(f);
        }
        if (!g) break;
        f = g;
    }
    if (!status && N.head) {
        std::printf("Dangling facets:\n");
        dump_list(N);
        status = 333;
    }
    // The region the point sees goes: vertices whose latest half-edge lies
    // in it are no longer on the hull.
    for (HullFacet* f = V.head; f; f = f->next) {
        HullHalfEdge* e = f->first;
        for (int i = 0; i < 3; ++i, e = e->next) {
            HullVertex* v = e->origin;
            if (v && in_removed(v->out)) {
                h->vertices.remove(v);
                v->out = nullptr;
                std::free(v);
                // The vertex is gone: the other half-edges of the region
                // that name it must not reach it again.
                for (HullFacet* g = V.head; g; g = g->next) {
                    HullHalfEdge* x = g->first;
                    for (int j = 0; j < 3; ++j, x = x->next) {
                        if (x->origin == v) x->origin = nullptr;
                        if (x->dest == v) x->dest = nullptr;
                    }
                }
            }
        }
    }
    while (HullFacet* f = V.head) {
        V.remove(f);
        free_facet(f);
    }
    while (HullFacet* f = N.head) {
        N.remove(f);
        h->facets.append(f);
    }
    return status;
}

void hull_free(Hull* h) {
    if (!h) return;
    while (HullFacet* f = h->facets.head) {
        h->facets.remove(f);
        free_facet(f);
    }
    while (HullVertex* v = h->vertices.head) {
        h->vertices.remove(v);
        std::free(v);
    }
    while (HullEdge* e = h->edges.head) {
        h->edges.remove(e);
        std::free(e);
    }
    std::free(h);
}

Hull* hull_build(uint32_t n, double* points, int* status) {
    if (status) *status = 0;
    if (n < 4 || !points) {
        if (status) *status = 117;
        return nullptr;
    }
    for (int attempt = 0; attempt <= HULL_MAX_RESTARTS; ++attempt) {
        // A Fisher-Yates pass over the platform's generator.
        for (uint32_t i = n - 1; i > 0; --i) {
            const uint32_t j = uint32_t(uint64_t(random()) % (uint64_t(i) + 1));
            for (int c = 0; c < 3; ++c) std::swap(points[3 * i + c], points[3 * j + c]);
        }
        // The first tetrahedron: a = the first point, b the first other
        // point, c the first point off the line ab, d the first off the
        // plane abc. This finds one in a single pass where a scan over all
        // quadruples could take n^4 steps on nearly degenerate input.
        const auto P = [&](uint32_t i) {
            return Vec{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
        };
        const Vec a = P(0);
        uint32_t ib = 1, ic = 0, id = 0;
        while (ib < n && dot(sub(P(ib), a), sub(P(ib), a)) == 0) ++ib;
        Vec nrm{0, 0, 0};
        for (ic = ib + 1; ib < n && ic < n; ++ic) {
            nrm = cross(sub(P(ib), a), sub(P(ic), a));
            if (nrm.x != 0 || nrm.y != 0 || nrm.z != 0) break;
        }
        for (id = ic + 1; ic < n && id < n; ++id)
            if (dot(sub(P(ic), a), cross(sub(P(ib), a), sub(P(id), P(ic)))) != 0) break;
        if (ib >= n || ic >= n || id >= n) {
            if (status) *status = 169;
            return nullptr;
        }
        auto* h = static_cast<Hull*>(std::calloc(1, sizeof(Hull)));
        if (!h) {
            if (status) *status = 169;
            return nullptr;
        }
        int st = tetrahedron(h, &points[0], &points[3 * ib], &points[3 * ic], &points[3 * id]);
        for (uint32_t i = 0; i < n && !st; ++i) st = hull_insert_point(h, &points[3 * i]);
        if (!st) return h;
        hull_free(h);
    }
    if (status) *status = 333;
    return nullptr;
}

void hull_number_vertices(Hull* h) {
    uint32_t id = 0;
    for (HullVertex* v = h->vertices.head; v; v = v->next) v->id = ++id;
}

void hull_write_obj(std::FILE* out, Hull* h) {
    hull_number_vertices(h);
    for (HullVertex* v = h->vertices.head; v; v = v->next)
        std::fprintf(out, "v %lf %lf %lf\n", v->x, v->y, v->z);
    for (HullFacet* f = h->facets.head; f; f = f->next)
        std::fprintf(out, "f %u %u %u\n", f->first->dest->id, f->first->next->dest->id,
                     f->first->next->next->dest->id);
    std::fprintf(out, "\n");
}
