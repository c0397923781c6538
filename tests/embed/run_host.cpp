// A small host of the engine: it starts the engine as an embedding program
// does, creates a workspace, compiles one program file with ORVIK_CompileFile
// and runs it with ORVIK_Execute. The output hook writes to standard output,
// the error hook to standard error, and line input comes from standard input.
// The exit status is the terminal's in batch mode: 0, or the code of a
// `system` statement that ended the run; a failed run prints the text of its
// result on standard output as the terminal does.
//
//   run_host [-nb] [-b] [-t] [-m once|new|fresh|again|text] PROGRAM
//
// -t runs the engine on a thread of its own, as the IDE does.
// ORVIK_HOST_LOCALE=NAME sets the process's locale before the engine starts.
//
// once  : one run (the default);
// new   : a run, the statement `new` in the same workspace, and a second run
//         of the program compiled again there;
// fresh : a run, the workspace freed, and a second run in a new workspace;
// again : one compile, its program handle run twice;
// text  : the file's text compiled as a string (ORVIK_CompileStringWithPath).
// Both runs of new and fresh print their output one after the other.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataloop.h"
#include "enorvik.h"
#include "error_text.h"
#include "errors.h"
#include "hooks.h"
#include "workspace.h"

namespace {

// The host's own streams: copies of standard output and standard error made
// at start. Descriptors 1 and 2 themselves then lead to a capture file, as a
// windowed host has no console: text the engine writes there instead of
// through the hooks would be lost to such a host, and this one reports it
// and ends with status 71.
FILE* g_out = stdout;
FILE* g_err = stderr;
FILE* g_around = nullptr;

bool capture_around_hooks() {
    // ORVIK_HOST_CONSOLE=1: a host with a console, whose descriptors stay
    // as they are (for programs that write to them by design: child
    // processes, the standard-stream file handles).
    if (const char* console = getenv("ORVIK_HOST_CONSOLE"); console && strcmp(console, "1") == 0)
        return true;
    const int out = dup(1), err = dup(2);
    g_around = tmpfile();
    if (out < 0 || err < 0 || !g_around) return false;
    g_out = fdopen(out, "w");
    g_err = fdopen(err, "w");
    if (!g_out || !g_err) return false;
    fflush(stdout);
    fflush(stderr);
    return dup2(fileno(g_around), 1) >= 0 && dup2(fileno(g_around), 2) >= 0;
}

// What reached descriptors 1 and 2 around the hooks: reported on the host's
// standard error. True when there was any.
bool report_around_hooks() {
    fflush(stdout);
    fflush(stderr);
    if (!g_around) return false;
    std::string text;
    rewind(g_around);
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, g_around)) > 0;) text.append(buffer, n);
    if (text.empty()) return false;
    fprintf(g_err, "run_host: written around the hooks:\n%s", text.c_str());
    fflush(g_err);
    return true;
}

// Each numbered error reaches a host twice: as its text through the error
// hook and as a formatted record (the IDE's error list). The two counts must
// agree at the end. Worker threads of a run call the hooks too.
std::atomic<int> g_error_texts{0};
std::atomic<int> g_error_records{0};

void count_error_texts(const char* text) {
    for (const char* p = text; p && *p; p = strchr(p, '\n') ? strchr(p, '\n') + 1 : nullptr)
        if (strncmp(p, "error G", 7) == 0) ++g_error_texts;
}

void host_fmt_error(const formatted_error* r) {
    if (r->kind == 0 && r->number != 0) ++g_error_records;
}

void host_output(const char* text) {
    fputs(text, g_out);
    fflush(g_out);
}

void host_error(const char* text) {
    // Output and error text reach a host in the order the program made them.
    fflush(g_out);
    count_error_texts(text);
    fputs(text, g_err);
    fflush(g_err);
}

void host_flush() {
    fflush(g_out);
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

// A result of the interface that disagrees with its own error number: said
// on standard error, and the host ends with status 70.
bool g_interface_fault = false;
void interface_fault(const char* what) {
    fprintf(g_err, "run_host: %s\n", what);
    g_interface_fault = true;
}

// Compiles and runs the file once in wh. Returns true when the run asked
// the process to end (a `system` statement); its code is in *code.
bool run_file(WorkspaceHandle_struct* wh, const char* path, int* code, const std::string& mode) {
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
    ProgramHandle_struct* ph = nullptr;
    if (mode == "text") {
        // The file's text compiled as a string, with the file's folder as the
        // folder its relative names resolve against.
        FILE* f = fopen(compiled.c_str(), "rb");
        std::string text;
        if (f) {
            char buffer[65536];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
            fclose(f);
        }
        std::string dir = path;
        dir.erase(dir.find_last_of('/') + 1);
        ph = ORVIK_CompileStringWithPath(wh, text.c_str(), 0, 0, dir.c_str());
    } else {
        set_thread_error(0);
        ph = ORVIK_CompileFile(wh, compiled.c_str(), 0, 0);
    }
    if (!temp.empty()) unlink(temp.c_str());
    // A failed compile leaves its number for the thread.
    if (!ph && get_thread_error() == 0) interface_fault("a failed compile left no error number");
    if (ph) {
        for (int k = 0; k < (mode == "again" ? 2 : 1) && !ws->exit_requested; ++k) {
            set_thread_error(0);
            int r = ORVIK_Execute(ph);
            if (r != 0) {
                fprintf(g_out, "%s\n", error_text(r));
                fflush(g_out);
            }
            // The results the interface maps are stored for the thread too.
            if ((r == 493 || r == 530 || r == 539 || r == 540) && get_thread_error() != r)
                interface_fault(("run result " + std::to_string(r) + " with thread error " +
                                 std::to_string(get_thread_error()))
                                    .c_str());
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
    fputs("usage: run_host [-t] [-m once|new|fresh|again|text] PROGRAM\n", stderr);
    return 2;
}

} // namespace

// The engine's part of the run, on the thread that calls it: hooks,
// engine start, the workspace and the runs. The exit status, or -1 to go on
// with the code in *code.
int engine_session(const char* path, const std::string& mode, int* code) {
    set_output_hook(host_output);
    set_error_hook(host_error);
    set_fmt_error_hook(host_fmt_error);
    set_flush_hook(host_flush);
    set_line_input_hook(host_line_input);
    set_wait_key_hook(host_wait_key);
    set_key_hook(host_key);
    if (engine_initialize() != 0) return 1;

    WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("main");
    if (!wh) {
        fputs("Insufficient memory to allocate a workspace\n", g_err);
        return 1;
    }
    bool ended = run_file(wh, path, code, mode);
    if (!ended && mode == "new") {
        run_text(wh, "new;");
        ended = run_file(wh, path, code, mode);
    } else if (!ended && mode == "fresh") {
        ORVIK_FreeWorkspace(wh);
        wh = ORVIK_NewWorkspace("main");
        if (!wh) {
            fputs("Insufficient memory to allocate a workspace\n", g_err);
            return 1;
        }
        ended = run_file(wh, path, code, mode);
    }
    ORVIK_FreeWorkspace(wh);
    engine_shutdown();
    return -1;
}

int main(int argc, char** argv) {
    // The terminal's batch flags (-nb, -b, -nj) are taken and ignored, so
    // that the runners of the language tests can start this host in its place.
    std::string mode = "once";
    const char* path = nullptr;
    // ORVIK_HOST_THREAD=1 as -t, for the runners that start this host.
    const char* thread_env = getenv("ORVIK_HOST_THREAD");
    bool on_thread = thread_env && strcmp(thread_env, "1") == 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-m") == 0 && i + 1 < argc)
            mode = argv[++i];
        else if (strcmp(argv[i], "-t") == 0)
            on_thread = true;
        else if (strcmp(argv[i], "-nb") == 0 || strcmp(argv[i], "-b") == 0 ||
                 strcmp(argv[i], "-nj") == 0)
            continue;
        else if (argv[i][0] == '-' || path)
            return usage();
        else
            path = argv[i];
    }
    if (!path ||
        (mode != "once" && mode != "new" && mode != "fresh" && mode != "again" && mode != "text"))
        return usage();

    // ORVIK_HOST_LOCALE=NAME: the host sets the process's locale to NAME
    // first (the environment's locale when NAME is empty), as a windowed
    // host takes the user's. A locale this machine lacks ends the host.
    if (const char* locale = getenv("ORVIK_HOST_LOCALE"); locale && !setlocale(LC_ALL, locale)) {
        fprintf(stderr, "run_host: no locale \"%s\" here\n", locale);
        return 2;
    }
    if (!capture_around_hooks()) {
        fputs("run_host: cannot capture standard output\n", stderr);
        return 1;
    }
    engine_global_init();
    if (!set_home()) {
        fputs("Cannot determine home directory\n", g_err);
        return 1;
    }
    int code = 0;
    int status = -1;
    if (on_thread) {
        // As the IDE does: the engine on a thread of its own with an 8 MiB
        // stack, the process's start and end on the main thread.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, size_t{8} << 20);
        struct Args {
            const char* path;
            const std::string* mode;
            int* code;
            int status;
        } args{path, &mode, &code, -1};
        pthread_t t;
        if (pthread_create(
                &t, &attr,
                [](void* p) -> void* {
                    auto* a = static_cast<Args*>(p);
                    a->status = engine_session(a->path, *a->mode, a->code);
                    return nullptr;
                },
                &args) != 0) {
            fputs("run_host: cannot start the engine thread\n", g_err);
            return 1;
        }
        pthread_join(t, nullptr);
        pthread_attr_destroy(&attr);
        status = args.status;
    } else {
        status = engine_session(path, mode, &code);
    }
    if (status >= 0) return status;
    engine_global_teardown();
    if (g_error_texts != g_error_records)
        interface_fault((std::to_string(g_error_texts) + " error texts but " +
                         std::to_string(g_error_records) + " error records")
                            .c_str());
    if (report_around_hooks()) return 71;
    fflush(g_out);
    return g_interface_fault ? 70 : code;
}
