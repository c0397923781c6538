// The terminal build's console and graph callbacks and the old-format graph
// viewer.
#pragma once

#include <string>
#include <vector>

#include "gui_graph_host.h"

struct ExecContext_struct;

// Installs the screen functions that cls and csrtype call.
void install_console_callbacks();
// cls: clears the terminal with the "clear" program.
void clear_terminal_screen();
// csrtype: the terminal has no cursor shapes; every request gives 1.
int terminal_cursor_type(int mode);
// Installs the graph host table: the forwards below and map_graph_result.
void install_graph_host();
// A graphics library result as an engine result: 0 stays 0; the two
// warnings (no screen, the stub library in place) are posted as warnings at
// the context's line and give 0, so the command carries on; any other
// result r is the engine error -r.
int map_graph_result(ExecContext_struct* ctx, int result);
// The program and options that show an old-format graph file for a viewer
// command, split into words at blanks: a trailing " s" or " m" is dropped;
// fewer than 2 characters mean "wqmview" from programs (the folder of the
// running program); a command without "/" names a program in home. Both
// folders end in "/".
std::vector<std::string> old_graphic_arguments(std::string command, const std::string& home,
                                               const std::string& programs);
// Starts the viewer of an old-format graph file (old_graphic_arguments). The
// viewer gets its options and then the file as one argument, without a shell
// between. 0 when the viewer started (it is waited for), 1 with a message
// when it could not be, or the command is longer than 2046 characters.
int show_old_graphic(const char* file, const char* viewer);

// The host callbacks that the engine's graph and console commands call by
// name. The terminal's forward each graph request (gui_graph_host.h) to the
// graphics library's flat interface and return its result unchanged; the
// console ones are the terminal's own.
extern "C" {
void gui_clearScreen(void);
int gui_setCursorType(int type);
}
