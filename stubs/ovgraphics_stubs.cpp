// libovgraphics_stubs: the graphics interface with bodies that do nothing
// and report that the program is linked to the graphics stub library.
#include "ovgraphics.h"

extern "C" {

// argc and argv stay as they were, so no option is taken out of the command line. Start-up code
// that tests the result learns here that no graphics will follow.
int GUI_InitApplication(int*, char**) {
    return GUI_STUB_RESULT;
}
int GUI_QuitApplication(void) {
    return GUI_STUB_RESULT;
}
int GUI_AddGraph(void*) {
    return GUI_STUB_RESULT;
}
int GUI_AddCurveToLastGraph(void*) {
    return GUI_STUB_RESULT;
}
int GUI_AddGraphAnnotation(void*) {
    return GUI_STUB_RESULT;
}
int GUI_SaveLastGraph(const char*, int, int, double, double) {
    return GUI_STUB_RESULT;
}
// The count shares its return value with the error code: -726 is not a number of curves, so the
// sign has to be checked before the value is used.
int GUI_ExistingCurveCount(void*) {
    return GUI_STUB_RESULT;
}
int GUI_ClearGraphList(void) {
    return GUI_STUB_RESULT;
}
int GUI_ApplyGraphPreferences(void*, const char*, int) {
    return GUI_STUB_RESULT;
}
int GUI_CloseAllGraphs(void) {
    return GUI_STUB_RESULT;
}
int GUI_SetColorPalettePath(const char*) {
    return GUI_STUB_RESULT;
}
int GUI_ListColorPaletteCategories(void**, int*, char*) {
    return GUI_STUB_RESULT;
}
int GUI_ListColorPalettes(const char*, void**, int*, char*) {
    return GUI_STUB_RESULT;
}
int GUI_GetColorPalette(const char*, int, void**, int*, char*) {
    return GUI_STUB_RESULT;
}
// The list, the count and the message are not written and keep the caller's values.
int GUI_BlendColorPalette(const void*, int, int, void**, int*, char*) {
    return GUI_STUB_RESULT;
}

} // extern "C"
