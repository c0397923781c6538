// Start-up and shutdown of the terminal program around the engine: home
// directory, configuration, hooks, the workspace "main", then the command
// line and either the interactive loop or the end of a batch run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config.h"
#include "enorvik.h"
#include "error_text.h"
#include "graphics_bridge.h"
#include "ovgraphics.h"
#include "paths.h"
#include "services.h"
#include "system_services.h"
#include "terminal.h"
#include "value.h"

// The views of the value slot (matrix, string, string array, structure,
// function) are one record here, so their column and data fields agree by
// construction; the layout itself is fixed at compile time.
static_assert(sizeof(ValueDescriptor) == 56 && offsetof(ValueDescriptor, data) == 24 &&
                  offsetof(ValueDescriptor, cols) == 40,
              "value slot views disagree");

namespace {
constexpr int VERSION_MAJOR = 26, VERSION_MINOR = 1, VERSION_PATCH = 4;
constexpr const char* BUILD_DATE = "Aug 21 2026";
constexpr int BUILD_NUMBER = 5614;

bool banner_wanted(int argc, char** argv) {
    if (argc < 2 || argv[1][0] != '-') return true;
    return !(strchr(argv[1], 'o') || strcmp(argv[1], "-nb") == 0);
}

void banner(bool profrun) {
    fprintf(stderr, "\n%s%d.%d.%d (%s, %d) 64-bit\n",
            profrun ? "ORVIK Profiler Collector " : "ORVIK ", VERSION_MAJOR, VERSION_MINOR,
            VERSION_PATCH, BUILD_DATE, BUILD_NUMBER);
    fputs("Matrix programming language, terminal interpreter.\n", stderr);
    fputs("Type \"?\" for the interactive commands, \"quit\" to leave.\n\n", stderr);
}

void free_record_texts(WorkspaceInfo_struct* ws) {
    free(ws->src_path);
    free(ws->src_path_effective);
    free(ws->extra_lib_path);
    free(ws->extra_lib_path_effective);
    free(ws->package_dir);
}

// Steps 6-9 of start-up: home directory and configuration. 0, or the exit
// status of a start-up that cannot go on.
int home_and_configuration() {
    TerminalState& st = terminal_state();
    if (const char* env = getenv("ORVIKHOME26")) {
        set_home_dir(env);
    } else {
        char found[1024];
        if (find_program_on_path(st.program_name, found) != 0) {
            fputs("Cannot determine home directory\n", stderr);
            return 1;
        }
        if (char* slash = strrchr(found, '/')) slash[1] = '\0';
        set_home_dir(found);
    }

    auto* scratch = static_cast<WorkspaceInfo_struct*>(calloc(1, sizeof(WorkspaceInfo_struct)));
    if (!scratch) return 1;
    std::string path = config_file_path();
    set_thread_error(0);
    if (read_config_file(path.c_str(), scratch) != 0 && get_thread_error() != 0) {
        fprintf(stderr, "Error reading configuration file %s: %s\n", path.c_str(),
                error_text(get_thread_error()));
        free_record_texts(scratch);
        free(scratch);
        return 1;
    }
    if (process_settings().no_dlclose)
        fputs("********** dlclose() suppressed **********\n\n", stderr);
    if (scratch->engine_dir[0]) set_home_dir(scratch->engine_dir);
    snprintf(st.error_log_dir, sizeof st.error_log_dir, "%s", scratch->err_path);
    free_record_texts(scratch);
    free(scratch);
    return 0;
}
} // namespace

TerminalState& terminal_state() {
    static TerminalState state{};
    return state;
}

int find_program_on_path(const char* name, char* out) {
    out[0] = '\0';
    std::vector<std::string> candidates;
    if ((name[0] && name[1] == ':') || strchr(name, '/')) {
        candidates.push_back(name);
    } else if (const char* path = getenv("PATH")) {
        std::string list(path, strnlen(path, 8190));
        size_t start = 0;
        for (;;) {
            size_t end = list.find(':', start);
            std::string entry = list.substr(start, end == std::string::npos ? end : end - start);
            if (entry.empty()) break;
            if (entry.back() != '/') entry += '/';
            candidates.push_back(entry + name);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const std::string& c : candidates) {
        char p[KPATH_BUFFER];
        if (c.size() >= sizeof p) continue;
        strcpy(p, c.c_str());
        if (normalize_path(p) != 0) continue;
        struct stat sb;
        if (stat(p, &sb) == 0 && S_ISREG(sb.st_mode) && (sb.st_mode & (S_IRUSR | S_IXUSR))) {
            if (strlen(p) >= 1024) continue;
            memcpy(out, p, strlen(p) + 1);
            return 0;
        }
    }
    return 1;
}

void terminal_shutdown() {
    engine_shutdown();
    GUI_QuitApplication();
    engine_global_teardown();
}

// What the runs printed is the program's result: when standard output could
// not take it all (a full disk, a closed descriptor), the process says so on
// standard error and does not end as a success.
static int standard_output_status(int status) {
    errno = 0;
    const bool failed = fflush(stdout) != 0 || ferror(stdout);
    if (!failed) return status;
    const int error = errno;
    fprintf(stderr, "%s: write error on standard output%s%s\n", terminal_state().profrun ? "profrun" : "torvik",
            error ? ": " : "", error ? strerror(error) : "");
    return status ? status : 1;
}

void terminal_exit(int status) {
    TerminalState& st = terminal_state();
    ORVIK_FreeProgram(st.current_program);
    st.current_program = nullptr;
    if (st.workspace) ORVIK_FreeWorkspace(st.workspace);
    st.workspace = nullptr;
    terminal_shutdown();
    exit(standard_output_status(status));
}

// The engine's hand-over of the configuration's palette folder, declared
// with the engine's internal seams rather than its public headers.
using PalettePathSetter = int (*)(const char* path);
void seam_install_palette_path_setter(PalettePathSetter setter);

// A standard descriptor that the process was started without would be the
// number of the next file or pipe it opens: the interrupt watcher's pipe
// would stand in for standard input (a console read waiting on it for ever)
// and an output file for standard output. Each closed one is opened on a
// device instead: standard input at its end, standard output taking nothing
// (a program that prints ends with the write error), standard error
// discarded.
static void open_closed_standard_descriptors() {
    const struct {
        int fd;
        const char* device;
        int flags;
    } standard[] = {{STDIN_FILENO, "/dev/null", O_RDONLY},
                    {STDOUT_FILENO, "/dev/full", O_WRONLY},
                    {STDERR_FILENO, "/dev/null", O_WRONLY}};
    for (const auto& s : standard) {
        if (fcntl(s.fd, F_GETFD) != -1 || errno != EBADF) continue;
        int fd = open(s.device, s.flags);
        if (fd < 0) fd = open("/dev/null", s.flags);
        if (fd >= 0 && fd != s.fd) {
            dup2(fd, s.fd);
            close(fd);
        }
    }
}

int terminal_main(int argc, char** argv, bool profrun) {
    open_closed_standard_descriptors();
    TerminalState& st = terminal_state();
    st.program_name = argv[0];
    st.profrun = profrun;
    // The prompt reads its bytes from descriptor 0 itself, the answers to
    // browse, the configuration menu and the console input through stdin: a
    // buffered stdin on a pipe or a file would take the lines after an
    // answer away from the prompt.
    if (!isatty(STDIN_FILENO)) setvbuf(stdin, nullptr, _IONBF, 0);
    // Graphs need an application object of the graphics library; without a
    // screen the library stays uninitialised and each graph command warns.
    GUI_InitApplication(&argc, argv);
    // The configuration's palette folder goes to the graphics library.
    seam_install_palette_path_setter(GUI_SetColorPalettePath);
    engine_global_init();
    install_signal_handlers();
    if (banner_wanted(argc, argv)) banner(profrun);
    if (int status = home_and_configuration()) return status;

    install_terminal_hooks();
    install_console_callbacks();
    install_graph_host();
    if (engine_initialize() != 0) return 1;
    st.workspace = ORVIK_NewWorkspace("main");
    if (!st.workspace) {
        fputs("Insufficient memory to allocate a workspace\n", stderr);
        terminal_shutdown();
        // Nothing ran: a failed start-up, like the others before it.
        return 1;
    }
    if (terminal_command_line(argc, argv, st.workspace->info)) {
        write_session_banner(st.workspace->info);
        terminal_main_loop();
    }
    ORVIK_FreeProgram(st.current_program);
    st.current_program = nullptr;
    ORVIK_FreeWorkspace(st.workspace);
    st.workspace = nullptr;
    terminal_shutdown();
    return standard_output_status(0);
}
