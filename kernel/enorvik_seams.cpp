// Where the embedding interface calls the compiler and the executer. The
// compiled-file layer and the library index are not part of the engine yet:
// their seams refuse (file operations report 85 "Invalid file type") or do
// nothing.
#include "enorvik_seams.h"

#include "compiler.h"
#include "enorvik.h"

namespace {
// The program information keeps the compiled-program record under an opaque
// name; it is the compiler's record.
cpd* record_of(ProgramHandle_struct* ph) {
    return ph && ph->info ? reinterpret_cast<cpd*>(ph->info->cpd) : nullptr;
}
} // namespace

int seam_compile_program(ProgramHandle_struct* ph, int mode, const char* text, const char* path,
                         int readonly_compile, int readonly_exec, int* interrupted) {
    return compile_program(ph, mode, text, path, uint32_t(readonly_compile),
                           uint32_t(readonly_exec), interrupted);
}

// Whether the compilation reported names that no file defined.
int seam_undefined_symbols_left(ProgramHandle_struct* ph) {
    cpd* cp = record_of(ph);
    return cp && cp->unresolved_count > 0 ? 1 : 0;
}

int seam_program_record_create(ProgramHandle_struct* ph) {
    if (!ph || !ph->info) return 30;
    cpd* cp = cpd_create();
    if (!cp) return 30;
    ph->info->cpd = reinterpret_cast<CompiledProgram*>(cp);
    return 0;
}

void seam_program_record_free(ProgramHandle_struct* ph) {
    if (!ph || !ph->info) return;
    cpd_free(record_of(ph));
    ph->info->cpd = nullptr;
}

void seam_library_index_clear(WorkspaceInfo_struct*) {}

// profile belongs to the profiling build, which this engine is not: runs
// write no profile.
int seam_run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                     uint32_t* top, FILE*) {
    return run_program(ph, stack, holder, top);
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
