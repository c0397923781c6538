// The planar Delaunay triangulation by lifting: the points go onto the
// paraboloid z = (x/m)^2 + (y/m)^2, and the downward facets of the convex
// hull of the lifted points are the Delaunay triangles.
#pragma once

#include <cstdint>
#include <cstdio>

#include "numeric/hull3d.h"

struct TriangulationTriangle {
    uint32_t sides[3];    // indices into the edges of the edges of its three half-edges
    double corners[3][2]; // first half-edge's origin and destination, second's destination
};

struct TriangulationEdge {
    double x1, y1, x2, y2;
};

struct Triangulation {
    uint32_t ntri;
    TriangulationTriangle* triangles;
    uint32_t nedges;
    TriangulationEdge* edges;
};

// Sorts the n points (x, y) by x then y, drops exact duplicates and
// triangulates the rest. Returns 3 * ntri doubles, the 0-based positions of
// each triangle's corners in the sorted distinct points, which are written
// back into the first *nunique entries of x and y; null on failure (status
// 117 fewer than three points, 169 points on one line or circle or no
// memory, 333 insertions kept failing). Holds the triangulation lock
// throughout, as the hull's counters and reference point are process-wide.
// Writes no file.
double* delaunay_triangulate(uint32_t n, double* x, double* y, uint32_t* ntri, uint32_t* nunique,
                             int* status);
Triangulation* delaunay_build(uint32_t n, const double* points, int* status);
Triangulation* delaunay_extract(Hull* hull, int* status);
int delaunay_check_local(Hull* hull);
// Centre and radius of the circle through three points; 48 (centre 0, 0,
// radius 0) when they are collinear.
int circumcircle(const double* a, const double* b, const double* e, double* cx, double* cy,
                 double* radius);
void triangulation_free(Triangulation* t);

// Diagnostics of a triangulation (not used by the delaunay intrinsic).
// One PostScript page at path: every triangle's circumcircle in grey, then
// every edge in black, each axis scaled so that the edges fill 500 x 600
// points inside a 30-point margin (the circles become ellipses). Returns 0;
// 48 when a triangle's corners are collinear (nothing written); 87 when the
// file cannot be opened or written (a symbolic link as the last part of the
// path is refused). Without edges nothing is written.
int triangulation_write_postscript(const char* path, const Triangulation* t);
// One line per triangle: "sides a b c, points (x, y) (x, y) (x, y)".
void triangulation_write_text(std::FILE* out, const Triangulation* t);
