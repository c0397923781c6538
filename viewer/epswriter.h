// The viewer's EPS conversion of the loaded picture.
#pragma once

#include "canvas/wqmfile.h"

// Writes the loaded picture to `path` with the viewer's renderer in
// conversion mode 3; the zoom rectangle applies when its width is above 0.
// Sets gdwVectorCnt. False when nothing is loaded or the file cannot be created.
bool WriteEps(const char* path, double scale, const Rect& zoom, const Rect& full);
