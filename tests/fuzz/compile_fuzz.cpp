// libFuzzer target: any text given to the compiler compiles or fails with
// compile errors; it never crashes, hangs or leaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compiler.h"
#include "globals.h"
#include "hooks.h"
#include "library.h"
#include "source_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool hooks_set = [] {
        set_fmt_error_hook([](const formatted_error*) {});
        set_error_hook([](const char*) {});
        set_output_hook([](const char*) {});
        return true;
    }();
    (void)hooks_set;
    WorkspaceInfo ws;
    std::memset(&ws, 0, sizeof(ws));
    ws.maxglobals = 1501;
    if (global_symbol_table_init(&ws) != 0) return 0;
    ws.source_files = source_file_list_new();
    std::strcpy(ws.error_log_path, "/dev/null");
    // A few globals of the code kinds, so that calls and keywords are reached.
    for (const char* name : {"f", "g", "k"}) {
        char buffer[33] = {};
        std::strcpy(buffer, name);
        int64_t off = global_symbol_lookup(&ws, buffer, 1);
        if (off >= 0) {
            GlobalSymbolRecord* rec = global_symbol_record(&ws, off);
            rec->kind = name[0] == 'f' ? PROC : name[0] == 'g' ? FUN : KEYWORD;
        }
    }
    // The first byte picks the settings that change what the compiler writes.
    if (size > 0) {
        uint8_t flags = data[0];
        ws.chained_plus_minus = flags & 1;
        ws.atomic_elem_single_numeric_index = (flags >> 1) & 1;
        ws.policy_word = (flags & 4) ? 16 : 0;
        ws.line_numbers = (flags >> 3) & 1;
        ++data;
        --size;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    cpd cp{};
    cp.ws = &ws;
    int interrupted = 0;
    compile_program(&cp, 1, text.c_str(), nullptr, 0, 0, &interrupted);
    if (cp.program_size) list_program(&cp, cp.base, cp.base + cp.program_size);
    cpd_release(&cp);
    // Declarations store their values at compile time, and library statements
    // load index files: both belong to the workspace.
    workspace_new(&ws);
    workspace_libraries_free(&ws);
    // #includedir extends the source path lists, which the workspace owns.
    std::free(ws.src_path);
    std::free(ws.src_path_effective);
    std::free(ws.includedir_paths);
    source_file_list_free(ws.source_files);
    global_symbol_table_free(&ws);
    return 0;
}
