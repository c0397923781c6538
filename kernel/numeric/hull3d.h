// The incremental 3-D convex hull over a half-edge structure, built by
// randomised insertion; its one client is the planar Delaunay triangulation,
// which keeps the downward facets of the hull of the lifted points. Status
// codes are engine error numbers: 0, 117 invalid argument or inconsistent
// structure, 169 missing link or allocation failure (or coplanar points),
// 333 failed insertion, 87 a file that failed to open.
#pragma once

#include <cstdint>
#include <cstdio>

struct HullHalfEdge;

struct HullVertex {
    uint32_t id;
    double x, y, z;
    HullVertex *next, *prev;
    HullHalfEdge* out; // the latest half-edge that starts here
};

struct HullEdge;
struct HullFacet;

struct HullHalfEdge {
    HullVertex *dest, *origin;
    HullHalfEdge *next, *prev, *twin;
    HullEdge* edge;
    HullFacet* facet;
};

struct HullEdge {
    uint32_t id;
    HullHalfEdge* half;
    HullEdge *next, *prev;
};

struct HullFacet {
    uint32_t id;
    HullHalfEdge* first;
    double nx, ny, nz; // unit outward normal
    HullFacet *next, *prev;
    bool visible; // marked while an insertion removes the region it sees
};

template <class T> struct HullList {
    T* head = nullptr;
    T* tail = nullptr;
    uint32_t count = 0;
    void append(T* r) {
        r->prev = tail;
        r->next = nullptr;
        if (tail)
            tail->next = r;
        else
            head = r;
        tail = r;
        ++count;
    }
    void remove(T* r) {
        if (r->prev)
            r->prev->next = r->next;
        else
            head = r->next;
        if (r->next)
            r->next->prev = r->prev;
        else
            tail = r->prev;
        r->next = r->prev = nullptr;
        --count;
    }
};

struct Hull {
    HullList<HullVertex> vertices;
    HullList<HullEdge> edges;
    HullList<HullFacet> facets;
};

// How many times a build starts over with a new random order after failed
// insertions before it gives up with status 333.
constexpr int HULL_MAX_RESTARTS = 8;

// The hull of n points (triples x, y, z, put into a random order in place);
// null with status 117 (n < 4), 169 (all points coplanar or no memory) or
// 333 (insertions kept failing). The caller holds the triangulation lock:
// the id counters and the reference point are process-wide.
Hull* hull_build(uint32_t n, double* points, int* status);
int hull_insert_point(Hull* hull, const double* p);
// Numbers the vertices 1 .. in list order (their ids), as the extraction
// of the triangles reads them.
void hull_number_vertices(Hull* hull);
// "v x y z" lines (renumbering the vertex ids 1 ..), "f a b c" lines, and
// an empty line.
void hull_write_obj(std::FILE* out, Hull* hull);
bool facet_is_lower(const HullFacet* f);
void hull_free(Hull* hull);
