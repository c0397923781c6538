// A small host of the engine: it starts the engine as an embedding program
// does, creates a workspace, compiles one program file with ORVIK_CompileFile
// and runs it with ORVIK_Execute. The output hook writes to standard output,
// the error hook to standard error, and line input comes from standard input.
// The exit status is the terminal's in batch mode: 0, or the code of a
// `system` statement that ended the run; a failed run prints the text of its
// result on standard output as the terminal does.
//
//   run_host [-nb] [-b] [-m once|new|fresh] PROGRAM
//
// once  : one run (the default);
// new   : a run, the statement `new` in the same workspace, and a second run
//         of the program compiled again there;
// fresh : a run, the workspace freed, and a second run in a new workspace.
// Both runs of new and fresh print their output one after the other.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataloop.h"
#include "enorvik.h"
#include "error_text.h"
#include "hooks.h"
#include "workspace.h"

namespace {

void host_output(const char* text) {
    fputs(text, stdout);
    fflush(stdout);
}

void host_error(const char* text) {
    // Output and error text reach a host in the order the program made them.
    fflush(stdout);
    fputs(text, stderr);
    fflush(stderr);
}

void host_flush() {
    fflush(stdout);
}

int host_line_input(char* buffer, int size) {
    if (size <= 0) return 0;
    if (!fgets(buffer, size, stdin)) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') buffer[--n] = '\0';
    return static_cast<int>(n);
}

int host_wait_key() {
    int c = getc(stdin);
    return c == EOF ? 0 : c;
}

int host_key() {
    return 0;
}

// The engine's home: ORVIKHOME26, else the folder of this program (where the
// build keeps liborvik.so).
bool set_home() {
    if (const char* env = getenv("ORVIKHOME26")) return set_home_dir(env) == 0;
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    if (char* slash = strrchr(self, '/')) slash[1] = '\0';
    return set_home_dir(self) == 0;
}

// Compiles and runs the file once in wh. Returns true when the run asked
// the process to end (a `system` statement); its code is in *code.
bool run_file(WorkspaceHandle_struct* wh, const char* path, int* code) {
    WorkspaceInfo_struct* ws = wh->info;
    // With the translator on, a host compiles the data-loop translation of
    // the file, as the terminal and the IDE do.
    std::string compiled = path;
    std::string temp;
    if (ws->translator) {
        std::string pattern = std::string(ws->tmp_path) + "hosttransXXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            call_error_hook("Cannot create translator tmp file\n");
            return false;
        }
        close(fd);
        temp = pattern;
        if (translate_dataloop_file(temp.c_str(), path) != 0) {
            call_error_hook(("File translation error: " + std::string(path) + "\n").c_str());
            unlink(temp.c_str());
            return false;
        }
        compiled = temp;
    }
    ProgramHandle_struct* ph = ORVIK_CompileFile(wh, compiled.c_str(), 0, 0);
    if (!temp.empty()) unlink(temp.c_str());
    if (ph) {
        int r = ORVIK_Execute(ph);
        if (r != 0) {
            printf("%s\n", error_text(r));
            fflush(stdout);
        }
        ORVIK_FreeProgram(ph);
    }
    if (ws->exit_requested) {
        *code = ws->exit_code;
        return true;
    }
    return false;
}

void run_text(WorkspaceHandle_struct* wh, const char* text) {
    ProgramHandle_struct* ph = ORVIK_CompileString(wh, text, 0, 0);
    if (!ph) return;
    ORVIK_Execute(ph);
    ORVIK_FreeProgram(ph);
}

int usage() {
    fputs("usage: run_host [-m once|new|fresh] PROGRAM\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // The terminal's batch flags (-nb, -b, -nj) are taken and ignored, so
    // that the runners of the language tests can start this host in its place.
    std::string mode = "once";
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-m") == 0 && i + 1 < argc)
            mode = argv[++i];
        else if (strcmp(argv[i], "-nb") == 0 || strcmp(argv[i], "-b") == 0 ||
                 strcmp(argv[i], "-nj") == 0)
            continue;
        else if (argv[i][0] == '-' || path)
            return usage();
        else
            path = argv[i];
    }
    if (!path || (mode != "once" && mode != "new" && mode != "fresh")) return usage();

    engine_global_init();
    if (!set_home()) {
        fputs("Cannot determine home directory\n", stderr);
        return 1;
    }
    set_output_hook(host_output);
    set_error_hook(host_error);
    set_flush_hook(host_flush);
    set_line_input_hook(host_line_input);
    set_wait_key_hook(host_wait_key);
    set_key_hook(host_key);
    if (engine_initialize() != 0) return 1;

    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("main");
    if (!wh) {
        fputs("Insufficient memory to allocate a workspace\n", stderr);
        return 1;
    }
    int code = 0;
    bool ended = run_file(wh, path, &code);
    if (!ended && mode == "new") {
        run_text(wh, "new;");
        ended = run_file(wh, path, &code);
    } else if (!ended && mode == "fresh") {
        ORVIK_FreeWorkspace(wh);
        wh = ORVIK_NewWorkspace("main");
        if (!wh) {
            fputs("Insufficient memory to allocate a workspace\n", stderr);
            return 1;
        }
        ended = run_file(wh, path, &code);
    }
    ORVIK_FreeWorkspace(wh);
    engine_shutdown();
    engine_global_teardown();
    fflush(stdout);
    return code;
}
