// The flat graphics interface of libovgraphics: unmangled functions through
// which a host without widgets of its own (torvik, profrun) hands graph
// records to the graphics library. libovgraphics_stubs exports the same
// names with the same signatures; its bodies return GUI_STUB_RESULT.
//
// Results are 0 when done, or the negated number of an engine error:
// -721 the library is not initialised (no screen), -723 no graph exists,
// -724 the action does not fit the graph, -726 the stub library.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    GUI_NOT_INITIALISED = -721,
    GUI_UNKNOWN_PROFILE = -722,
    GUI_NO_ACTIVE_GRAPH = -723,
    GUI_INCOMPATIBLE_GRAPH = -724,
    GUI_STUB_RESULT = -726
};

// Once per process: makes an application object when the host has none and
// a screen (a display, or a platform named by QT_QPA_PLATFORM) is there.
// Without one the library stays uninitialised. Always 0; argc and argv may
// be null, and the host's vector is never changed.
int GUI_InitApplication(int* argc, char** argv);
// Deletes the graphs and the application object this library made. Always 0;
// the last call of the interface in a process.
int GUI_QuitApplication(void);
int GUI_AddGraph(void* graph);
int GUI_AddCurveToLastGraph(void* graph);
int GUI_AddGraphAnnotation(void* annotation);
// units: 0 cm, 1 mm, 2 in, 3 pixels; dpi <= 0 is the screen's resolution;
// a width or height of 0 is the canvas's own.
int GUI_SaveLastGraph(const char* file, int units, int dpi, double width, double height);
int GUI_ExistingCurveCount(void* graph);
int GUI_ClearGraphList(void);
int GUI_ApplyGraphPreferences(void* graph, const char* profile, int option);
int GUI_CloseAllGraphs(void);
// The colour palettes: they need no application object. The list and colour
// functions return malloc'ed blocks of texts (n entries of a u64 offset and a
// u64 size with the NUL, then the texts), which the caller frees; messages go
// into a buffer of 1024 bytes, which may be null.
int GUI_SetColorPalettePath(const char* path);
int GUI_ListColorPaletteCategories(void** list, int* count, char* message);
int GUI_ListColorPalettes(const char* category, void** list, int* count, char* message);
int GUI_GetColorPalette(const char* name, int wanted, void** list, int* count, char* message);
int GUI_BlendColorPalette(const void* colours, int count, int wanted, void** list, int* out_count,
                          char* message);

#ifdef __cplusplus
}
#endif
