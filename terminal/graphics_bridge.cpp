// The terminal build's callbacks of the console commands (cls, csrtype), its
// forwards of the graph commands to the graphics library, and the old-format
// graph viewer. Programs are started with an argument vector,
// never through a shell line, so that no name can change the command.
#include "graphics_bridge.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "enorvik.h"
#include "error_numbers.h"
#include "errors.h"
#include "exec_context.h"
#include "graph_host.h"
#include "hooks.h"
#include "ovgraphics.h"
#include "system_services.h"

extern char** environ;

namespace {
constexpr size_t VIEWER_COMMAND_MAX = 2046;

// Runs program with its arguments and waits for it: 0, or the errno of the
// failed start.
int run_program_waiting(const char* program, const char* const* args, bool search_path) {
    pid_t pid;
    auto* argv = const_cast<char* const*>(args);
    const int rc = search_path ? posix_spawnp(&pid, program, nullptr, nullptr, argv, environ)
                               : posix_spawn(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) return rc;
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}
// The folder of the running program, ending in "/": the viewer is built and
// installed beside torvik and profrun, whatever the home directory says.
std::string programs_directory() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string dir(path, size_t(n));
    const size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "" : dir.substr(0, slash + 1);
}
} // namespace

void clear_terminal_screen() {
    call_flush_hook();
    const char* args[] = {"clear", nullptr};
    run_program_waiting("clear", args, true);
}

int terminal_cursor_type(int) {
    return 1;
}

void install_console_callbacks() {
    set_console_screen_functions(clear_terminal_screen, terminal_cursor_type);
}

void install_graph_host() {
    GraphHostTable table = gui_graph_host_table();
    table.map_result = map_graph_result;
    graph_host_install(&table);
}

int map_graph_result(ExecContext_struct* ctx, int result) {
    if (result == 0) return 0;
    if (result == -ERR_GRAPH_NO_SCREEN || result == -ERR_GRAPH_STUB_LIBRARY) {
        post_runtime_error_kind2(ctx, nullptr, -result, nullptr, ctx->file_id, ctx->line,
                                 ctx->src_file, ctx->src_line, &ctx->error_counter);
        return 0;
    }
    return -result;
}

std::vector<std::string> old_graphic_arguments(std::string command, const std::string& home,
                                               const std::string& programs) {
    if (command.size() < 2) return {programs + "wqmview"};
    const size_t n = command.size();
    if (command[n - 2] == ' ' && (command[n - 1] == 's' || command[n - 1] == 'm'))
        command.erase(n - 2);
    const bool path_given = command.find('/') != std::string::npos;
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string w; split >> w;) words.push_back(w);
    if (words.empty()) words.emplace_back();
    if (!path_given) words[0] = home + words[0];
    return words;
}

int show_old_graphic(const char* file, const char* viewer) {
    std::string command = viewer ? viewer : "";
    if (command.size() > VIEWER_COMMAND_MAX) return 1;
    char buffer[1024] = "";
    std::string home = get_home_dir(buffer);
    if (!home.empty() && home.back() != '/') home += '/';
    const std::vector<std::string> words =
        old_graphic_arguments(command, home, programs_directory());
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());
    args.push_back(file ? file : "");
    args.push_back(nullptr);
    // A bare program name, as a command with a path among its options has,
    // is looked up on the PATH.
    const std::string& program = words[0];
    const bool search = program.find('/') == std::string::npos;
    if (int e = run_program_waiting(program.c_str(), args.data(), search)) {
        std::string text = "Cannot start graph viewer " + program + ": " + strerror(e) + "\n";
        call_error_hook(text.c_str());
        return 1;
    }
    return 0;
}

void gui_clearScreen(void) {
    clear_terminal_screen();
}

int gui_dosWinOpen(void) {
    return 1;
}

void gui_dosWinCloseAll(void) {}

int gui_setCursorType(int type) {
    return terminal_cursor_type(type);
}

int gui_getPlotDefaults(void* graph, const char* profile, int option) {
    return GUI_ApplyGraphPreferences(graph, profile, option);
}

int gui_requestNewGraphTab(void) {
    return GUI_ClearGraphList();
}

int gui_requestCloseAllGraphs(void) {
    return GUI_CloseAllGraphs();
}

int gui_requestAddCurves(void* graph) {
    return GUI_AddCurveToLastGraph(graph);
}

int gui_requestGraph(void* graph) {
    return GUI_AddGraph(graph);
}

int gui_similarGraphCount(void* graph) {
    return GUI_ExistingCurveCount(graph);
}

int gui_requestAddAnnotation(void* annotation) {
    return GUI_AddGraphAnnotation(annotation);
}

int gui_requestSaveGraph(const char* file, int unit, int dpi, double second, double first) {
    return GUI_SaveLastGraph(file, unit, dpi, first, second);
}

int gui_showOldGraphic(const char* file, const char* viewer) {
    return show_old_graphic(file, viewer);
}
