// The compiler, the executer and the compiled-file layer are not part of the
// engine yet: their seams refuse. Compilation reports 511 through the caller's
// failure path, a run ends as a failed run (493), file operations report
// 85 "Invalid file type".
#include "enorvik_seams.h"

int seam_compile_program(ProgramHandle_struct*, int, const char*, const char*, int, int,
                         int* interrupted) {
    *interrupted = 0;
    return 1;
}

int seam_undefined_symbols_left(ProgramHandle_struct*) {
    return 0;
}

int seam_program_record_create(ProgramHandle_struct*) {
    return 0;
}

void seam_program_record_free(ProgramHandle_struct*) {}

void seam_library_index_clear(WorkspaceInfo_struct*) {}

int seam_run_program(ProgramHandle_struct*, ValueDescriptor*, tbbAddressHash*, uint32_t*, FILE*) {
    return 1;
}

int* run_termination_word(ExecContext_struct*) {
    return nullptr;
}

int seam_load_compiled_file(ProgramHandle_struct*, const char*) {
    return 85;
}

int seam_load_program_image(ProgramHandle_struct*, const void*) {
    return 85;
}

int seam_save_compiled_file(WorkspaceInfo_struct*, ProgramHandle_struct*, const char*) {
    return 85;
}

int seam_compiled_file_workspace_name(const char*, char* name) {
    name[0] = '\0';
    return 85;
}

// The graphics library is not linked into the engine yet: the palette
// directory has no reader.
void seam_set_palette_path(const char*) {}
