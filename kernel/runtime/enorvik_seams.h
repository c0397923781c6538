// Where the embedding interface meets the other areas: the compiler, the
// executer, the compiled-file reader and writer and the library index. Each
// function below stands for one call of that area and makes it
// (enorvik_seams.cpp), so that the interface around it (handles, locks,
// error mapping) reaches the areas in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "conc.h"

struct ProgramHandle_struct;
struct WorkspaceInfo_struct;
struct ValueDescriptor;

// The compiler's compile_program: mode 1 compiles text, 2 the file at path.
// 0 on success, nonzero on failure; *interrupted set when an interrupt
// stopped the compilation.
int seam_compile_program(ProgramHandle_struct* ph, int mode, const char* text, const char* path,
                         int readonly_compile, int readonly_exec, int* interrupted);
// Nonzero when the failed compilation left symbols declared but never defined.
int seam_undefined_symbols_left(ProgramHandle_struct* ph);
// Makes the program's zero-filled compiled program record: 0, or 30.
int seam_program_record_create(ProgramHandle_struct* ph);
// Frees the compiled program record and its buffers.
void seam_program_record_free(ProgramHandle_struct* ph);
// Empties the library index of the workspace, so that the next compilation
// reads the libraries again.
void seam_library_index_clear(WorkspaceInfo_struct* ws);

// The compiler's run_program: the executer's end code (0 ran to its end, 1
// failed, 2 interrupted, 6 end, 7 stop). profile is the profile stream of the
// profiling build, null otherwise; holder the holder of the run's
// freed-address table (null when none could be made).
int seam_run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                     uint32_t* top, FILE* profile);

// Compiled program files: 0 or an engine error number.
int seam_load_compiled_file(ProgramHandle_struct* ph, const char* path);
int seam_load_program_image(ProgramHandle_struct* ph, const void* image, size_t length);
int seam_save_compiled_file(WorkspaceInfo_struct* ws, ProgramHandle_struct* ph, const char* path);
int seam_compiled_file_workspace_name(const char* path, char* name);

// The directory of colour palette files (configuration key `palette_path`)
// goes to the graphics library's GUI_SetColorPalettePath. The engine does
// not link the library: a program that does installs the setter, and
// without one the setting has no reader.
using PalettePathSetter = int (*)(const char* path);
void seam_install_palette_path_setter(PalettePathSetter setter);
void seam_set_palette_path(const char* path);
