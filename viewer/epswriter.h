// The viewer's EPS conversion: the header for the picture rectangle, then
// the segments the canvas renderer writes in conversion mode 3.
#pragma once

#include "canvas/wqmfile.h"

// Writes the loaded picture to `path`; the zoom rectangle applies when its
// width is above 0. Sets gdwVectorCnt. False when the file cannot be written.
bool WriteEps(const char* path, double scale, const Rect& zoom, const Rect& full);
// The number of line segments of the loaded picture.
long CountSegments();
