// The terminal interpreter: one source, two programs. `torvik` runs Orvik
// programs and commands; `profrun` does the same with every run wrapped in a
// profiling session. They differ only in the banner title, the option
// "-profile-json" and the way a run is executed (TerminalState::profrun).
#pragma once

#include <atomic>
#include <cstdint>

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
struct WorkspaceInfo_struct;

struct TerminalState {
    const char* program_name;
    WorkspaceHandle_struct* workspace; // workspace "main", the only one
    ProgramHandle_struct* current_program;
    char batch_log_path[1024];        // the error log; empty until -l/-L or the first error
    char error_log_dir[1024];         // `err_path` of the configuration
    std::atomic<int32_t> interrupted; // set by the SIGINT handler
    bool profrun;
};
TerminalState& terminal_state();

// The program's entry: the process exit status.
int terminal_main(int argc, char** argv, bool profrun);

// The shutdown sequence of every orderly end: engine shutdown, then the
// engine's global teardown.
void terminal_shutdown();
// Frees the current program and the workspace, runs the shutdown sequence
// and ends the process with status.
[[noreturn]] void terminal_exit(int status);

// The command line: 1 when the interactive loop follows, 0 in batch mode.
// Ends the process itself for usage errors and exit requests.
int terminal_command_line(int argc, char** argv, WorkspaceInfo_struct* ws);
void show_usage();
void show_interactive_help();

// Runs a compiled or loaded program (profiled in profrun) and clears the
// interrupt flags afterwards: 0 or the engine error number.
int terminal_run(ProgramHandle_struct* program);
// Replaces the current program by program (freeing the old one); with a null
// program, the result of a failed compile or load, the current program
// becomes an empty program, made without reporting the library index again.
void terminal_set_program(ProgramHandle_struct* program);
// Makes the current program an empty one (freeing the old), as the session
// starts: its compile reports a library index it cannot read.
void terminal_set_empty_program();
// Frees the current program ahead of compiling or loading its successor.
// Freeing a program drops the workspace's library index, which the
// successor's compilation loads and browse reads afterwards, so the old
// program has to go first.
void terminal_drop_program();

// The interactive prompt; ends the process through quit, end of input or an
// exit that a program requests.
[[noreturn]] void terminal_main_loop();

// Hooks, signals and the error log.
void install_signal_handlers();
void install_terminal_hooks();
// Waits until every SIGINT received so far has reached the engine's
// interrupt flags, so that clearing them afterwards cannot be overtaken.
void settle_interrupts();
void terminal_output_hook(const char* text);
void terminal_flush_hook();
void terminal_error_writer(const char* text);
int terminal_key_hook();
int terminal_wait_key_hook();
int terminal_line_input_hook(char* buffer, int size);
// Empties the pending input line of the wait-key and line-input hooks.
void reset_pending_input();
// One byte from the descriptor when one waits, else 0; the descriptor's
// flags and terminal attributes are as before afterwards.
int read_key_nonblocking(int fd);

// Start-up helpers. find_program_on_path: 0 with the path of the program in
// out (at least 1024 bytes), 1 (out empty) when it is not found.
int find_program_on_path(const char* name, char* out);
