#include "epswriter.h"

#include "viewerstate.h"

#include "canvas/cwqmmeta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {
constexpr int PICTURE_HEIGHT = 3120;

// The renderer's conversion text of the loaded picture, in memory; every
// segment in it ends with one "lineto".
struct Body {
    char* text = nullptr;
    size_t size = 0;
    ~Body() { free(text); }
};

bool renderBody(Body& body, double scale, Rect zoom, Rect full) {
    FILE* out = open_memstream(&body.text, &body.size);
    if (!out) return false;
    CWqmMeta meta(gpWqmmembuf, gdwFilesize, nullptr, nullptr, scale, 3);
    meta.setEpsOutput(out); // the renderer closes it at the end of the drawing
    meta.DrawWqm(&zoom, &full);
    return body.text != nullptr;
}

long countLinetos(const Body& body) {
    long n = 0;
    std::string_view rest(body.text ? body.text : "", body.size);
    for (size_t at = rest.find("lineto"); at != std::string_view::npos;
         at = rest.find("lineto", at + 6))
        ++n;
    return n;
}
} // namespace

long CountSegments() {
    Rect full, zoom = {};
    SetRect(&full, 0, 0, 4096, PICTURE_HEIGHT);
    Body body;
    if (!gpWqmmembuf || !renderBody(body, 1.0, zoom, full)) return 0;
    return countLinetos(body);
}

bool WriteEps(const char* path, double scale, const Rect& zoom, const Rect& full) {
    const bool zoomed = zoom.width > 0;
    const Rect& r = zoomed ? zoom : full;
    const double s = gdEpsCvtScale;
    Body body;
    if (!renderBody(body, scale, zoom, full)) return false;
    gdwVectorCnt = countLinetos(body);
    FILE* f = fopen(path, "w");
    if (!f) return false;
    fputs("%!PS-Adobe-3.0 EPSF-3.0\n", f);
    fputs("%%Creator: WQM Viewer (wqmview)\n", f);
    fputs("%%Title:   ORVIK-generated file\n", f);
    if (zoomed)
        fprintf(f, "%%%%BoundingBox: %d %d %d %d\n", int(double(r.left) * s),
                int(double(PICTURE_HEIGHT - r.bottom) * s), int(double(r.right) * s),
                int(double(PICTURE_HEIGHT - r.top) * s));
    else
        fprintf(f, "%%%%BoundingBox: %d %d %d %d\n", int(double(r.left) * s), 0,
                int(double(r.right) * s), int(double(r.bottom) * s));
    fputs("/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit\n", f);
    fprintf(f, "%d setlinewidth\n", giEpsMinLineWidth);
    fprintf(f, "%3.2lf %3.2lf scale\n", s, s);
    fprintf(f, "%3.2f %3.2f %3.2f setcolor\n", EpsRgbColors[0][0], EpsRgbColors[0][1],
            EpsRgbColors[0][2]);
    if (gfEpsUseBkClr) {
        const int top = int(PICTURE_HEIGHT - r.top), bottom = int(PICTURE_HEIGHT - r.bottom);
        fprintf(f, "%d %d moveto %d %d lineto %d %d lineto %d %d lineto %d %d lineto fill\n",
                int(r.left), top, int(r.right), top, int(r.right), bottom, int(r.left), bottom,
                int(r.left), top);
    }
    const bool wrote = fwrite(body.text, 1, body.size, f) == body.size;
    return fclose(f) == 0 && wrote;
}
