// The palette path setter also under its C++ name, as the stub library has
// it, for callers bound to that symbol. It is kept in a file of its own
// because the unmangled one in paletteinterface.cpp takes the same arguments.
#include "palettes/colorpalettestore.h"

int GUI_SetColorPalettePath(char const* path);

int GUI_SetColorPalettePath(char const* path) {
    return ovgraphics::ColorPaletteStore::instance().setPath(path);
}
