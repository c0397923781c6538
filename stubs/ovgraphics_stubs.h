// The graphics interface as libovgraphics_stubs exports it: every function
// returns -726 (the program is linked to the graphics stub library and no
// action is possible) and touches none of its arguments.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { GUI_STUB_RESULT = -726 };

int GUI_InitApplication(int* argc, char** argv);
int GUI_QuitApplication(void);
int GUI_AddGraph(void* graph);
int GUI_AddCurveToLastGraph(void* graph);
int GUI_AddGraphAnnotation(void* annotation);
int GUI_SaveLastGraph(const char* file, int unit, double resolution, double width, double height);
int GUI_ExistingCurveCount(void* graph);
int GUI_ClearGraphList(void);
int GUI_ApplyGraphPreferences(void* graph, const char* profile, int option);
int GUI_CloseAllGraphs(void);
int GUI_SetColorPalettePath(const char* path);
int GUI_ListColorPaletteCategories(void** list, int* count, char* message);
int GUI_ListColorPalettes(const char* category, void** list, int* count, char* message);
int GUI_GetColorPalette(const char* name, int wanted, void** list, int* count, char* message);
int GUI_BlendColorPalette(const void* colours, int count, int wanted, void** list, int* out_count,
                          char* message);

#ifdef __cplusplus
}
#endif
