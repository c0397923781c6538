#include "epswriter.h"

#include "viewermeta.h"
#include "viewerstate.h"

#include <cstdio>

bool WriteEps(const char* path, double scale, const Rect& zoom, const Rect& full) {
    if (!gpWqmmembuf) return false;
    FILE* f = fopen(path, "w");
    if (!f) return false;
    // The renderer closes the file once the drawing is done.
    Rect z = zoom, r = full;
    ViewerWqmMeta meta(gpWqmmembuf, gdwFilesize, nullptr, nullptr, scale, 3);
    meta.setEpsOutput(f);
    meta.DrawWqm(&z, &r);
    return true;
}
