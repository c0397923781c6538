// The palette functions of the flat interface: one store for the process.
// They need no application object.
#include "ovgraphics.h"
#include "palettes/colorpalettestore.h"

using ovgraphics::ColorPaletteStore;

extern "C" {

int GUI_SetColorPalettePath(const char* path) {
    return ColorPaletteStore::instance().setPath(path);
}

int GUI_ListColorPaletteCategories(void** list, int* count, char* /*message*/) {
    return ColorPaletteStore::instance().listCategories(list, count);
}

int GUI_ListColorPalettes(const char* category, void** list, int* count, char* message) {
    return ColorPaletteStore::instance().listPalettes(category, list, count, message);
}

int GUI_GetColorPalette(const char* name, int wanted, void** list, int* count, char* message) {
    return ColorPaletteStore::instance().getPalette(name, wanted, list, count, message);
}

int GUI_BlendColorPalette(const void* colours, int count, int wanted, void** list, int* out_count,
                          char* message) {
    return ColorPaletteStore::instance().blend(colours, count, wanted, list, out_count, message);
}

} // extern "C"
