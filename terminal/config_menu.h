// The configuration menus of the interactive command "config".
#pragma once

struct WorkspaceInfo_struct;

// The Configuration Menu with its Run and Compile sub-menus; returns when
// the user quits it.
void show_config_menu(WorkspaceInfo_struct* ws);
void show_run_menu(WorkspaceInfo_struct* ws);
void show_compile_menu(WorkspaceInfo_struct* ws);
// 0 quit, 1 on, 2 off.
int ask_on_off(const char* entry, const char* label);
// 0 quit, 1 off, 2 file, 3 line, 4 symbol.
int ask_trace_level(const char* entry, const char* label);
// 0 for quit (an empty answer, the end of input, Q), or 1 to highest.
int read_menu_selection(int highest);
