/*
 * Gives each new Colormap its own record, shared by later copies until one is changed.
 */
#include "palettes/colormap.h"

namespace ovgraphics {

Colormap::Colormap() : d(new ColormapData) {}

} // namespace ovgraphics
