// Where the embedding interface calls the compiler, the executer and the
// compiled-file reader and writer.
#include "runtime/enorvik_seams.h"

#include <atomic>
#include <cstdint>

#include "compiled_file.h"
#include "compiler.h"
#include "enorvik.h"
#include "error_numbers.h"
#include "library.h"
#include "rwlock.h"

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
    if (!ph || !ph->info) return ERR_NO_MEMORY;
    cpd* cp = cpd_create();
    if (!cp) return ERR_NO_MEMORY;
    ph->info->cpd = reinterpret_cast<CompiledProgram*>(cp);
    return 0;
}

void seam_program_record_free(ProgramHandle_struct* ph) {
    if (!ph || !ph->info) return;
    cpd_free(record_of(ph));
    ph->info->cpd = nullptr;
}

// Freeing a program drops its workspace's loaded library index; the next
// compilation reads the index files again.
void seam_library_index_clear(WorkspaceInfo_struct* ws) {
    pLibd* d = ws ? ws->libraries : nullptr;
    if (!d) return;
    rwlock_write_lock(&d->lock);
    library_index_clear(d);
    rwlock_unlock(&d->lock);
}

// With a profile stream the run takes the executer's collector form.
int seam_run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                     uint32_t* top, FILE* profile) {
    return run_program(ph, stack, holder, top, profile);
}

// The program's record with its workspace, for the compiled-file layer.
static cpd* loading_record(ProgramHandle_struct* ph) {
    cpd* cp = record_of(ph);
    if (cp && !cp->ws && ph->info->workspace) cp->ws = ph->info->workspace->info;
    return cp;
}

int seam_load_compiled_file(ProgramHandle_struct* ph, const char* path) {
    cpd* cp = loading_record(ph);
    return cp ? load_compiled_file(cp, nullptr, path, 0, 0) : 85;
}

int seam_load_program_image(ProgramHandle_struct* ph, const void* image, size_t length) {
    cpd* cp = loading_record(ph);
    return cp ? load_compiled_image(cp, image, length) : 85;
}

// A program is saved with its code, a workspace alone without; both keep the
// workspace's name, which ORVIK_OpenCompiledFile gives the new workspace.
int seam_save_compiled_file(WorkspaceInfo_struct* ws, ProgramHandle_struct* ph, const char* path) {
    if (!ws) return ERR_INVALID_FILE_TYPE;
    cpd* cp = ph ? record_of(ph) : nullptr;
    const char* code = cp ? cp->base : nullptr;
    uint32_t size = cp && cp->base ? cp->program_size : 0;
    return write_compiled_file(ws, nullptr, code, size, path, nullptr, ws->name);
}

int seam_compiled_file_workspace_name(const char* path, char* name) {
    return compiled_file_workspace_name(path, name);
}

namespace {
// Set once by the program at start-up; read by every configuration reading,
// which workspaces on other threads may do.
std::atomic<PalettePathSetter> palette_path_setter{nullptr};
} // namespace

void seam_install_palette_path_setter(PalettePathSetter setter) {
    palette_path_setter.store(setter, std::memory_order_release);
}

// The library keeps only the first directory it accepts and reports its own
// errors on use, so the result is not the configuration's concern.
void seam_set_palette_path(const char* path) {
    if (PalettePathSetter setter = palette_path_setter.load(std::memory_order_acquire))
        setter(path);
}
