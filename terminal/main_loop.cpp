// The interactive prompt: reads lines with the line editor, joins continued
// lines, recognises the terminal commands and runs everything else as Orvik
// code in workspace "main".
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dataloop.h"
#include "enorvik.h"
#include "error_text.h"
#include "hooks.h"
#include "interrupt.h"
#include "paths.h"
#include "prompt.h"
#include "services.h"
#include "browse.h"
#include "config_menu.h"
#include "debugger.h"
#include "terminal.h"

namespace {
constexpr size_t COMMAND_MAX = 2047;
constexpr size_t FILE_NAME_MAX = 1023;
constexpr size_t HISTORY_PATH_MAX = 2055;

PromptContext* g_prompt = nullptr;
std::string g_history_path;

// Saves the history, releases the editor and ends the process.
[[noreturn]] void leave(int status) {
    read_prompt(&g_prompt, nullptr, g_history_path.c_str(), 1 | 4);
    terminal_exit(status);
}

// Callers run this last: leave does not return, so output must be flushed and temporary files
// removed before it.
void exit_if_requested() {
    WorkspaceInfo_struct* ws = terminal_state().workspace->info;
    if (ws->exit_requested) leave(ws->exit_code);
}

// A string shorter than the prefix fails, since its ending NUL differs: "run" does not match "run
// " and is therefore run as code.
bool starts_with_nocase(const std::string& s, const char* prefix) {
    return strncasecmp(s.c_str(), prefix, strlen(prefix)) == 0;
}

// The old program is dropped before the new one is compiled, and terminal_set_program gets the
// result even when it is null. After a compile error nothing has run, so the exit check is
// skipped.
void run_code(const std::string& command) {
    TerminalState& st = terminal_state();
    terminal_drop_program();
    ProgramHandle_struct* program = ORVIK_CompileString(st.workspace, command.c_str(), 0, 0);
    terminal_set_program(program);
    if (!program) {
        printf("Compile error for command: \"%s\"\n", command.c_str());
        fflush(stdout);
        return;
    }
    int r = terminal_run(program);
    if (r == 530)
        printf("Command interrupted: \"%s\"\n", command.c_str());
    else if (r == 493)
        printf("Execute error for command: \"%s\"\n", command.c_str());
    else if (r != 0)
        printf("%s\n", error_text(r));
    fflush(stdout);
    exit_if_requested();
}

void run_file(const std::string& command) {
    TerminalState& st = terminal_state();
    WorkspaceInfo_struct* ws = st.workspace->info;
    size_t p = 4;
    while (p < command.size() && isspace(static_cast<unsigned char>(command[p]))) ++p;
    std::string file = command.substr(p);
    if (file.size() > FILE_NAME_MAX) {
        call_error_hook("File name too long\n");
        return;
    }
    // terminal_find_file writes the path it found back into name, hence the buffer of KPATH_BUFFER
    // bytes; file keeps the typed name for the message.
    char name[KPATH_BUFFER];
    snprintf(name, sizeof name, "%s", file.c_str());
    if (!terminal_find_file(ws->src_path_effective, name)) {
        std::string msg = "File not found: " + file + "\n";
        call_error_hook(msg.c_str());
        return;
    }
    // The test looks at the found path and ignores case: "/p/a.OCG" yields ".OCG" and is loaded,
    // "/p/a.x" is compiled. Without a dot the whole path is compared.
    const char* dot = strrchr(name, '.');
    if (strcasecmp(dot ? dot : name, ".ocg") == 0) {
        terminal_drop_program();
        ProgramHandle_struct* program = ORVIK_LoadCompiledFile(st.workspace, name);
        terminal_set_program(program);
        if (program) {
            int r = terminal_run(program);
            if (r != 0) printf("%s\n", error_text(r));
            fflush(stdout);
        }
        // The history is saved here as well: leaving through a compiled file
        // should not lose what was typed.
        exit_if_requested();
        return;
    }

    terminal_drop_program();
    std::string compiled = name;
    char* temp = nullptr;
    // With a translator set, the translated source goes to a temporary file that is compiled in
    // place of name. Otherwise temp stays null, which tells the cleanup below that there is
    // nothing to remove.
    if (ws->translator) {
        temp = make_temp_file(ws->tmp_path, "trans");
        if (!temp) {
            call_error_hook("Cannot create translator tmp file\n");
            terminal_set_program(nullptr);
            return;
        }
        if (translate_dataloop_file(temp, name) != 0) {
            std::string msg = "File translation error: " + std::string(name) + "\n";
            call_error_hook(msg.c_str());
            unlink(temp);
            free(temp);
            terminal_set_program(nullptr);
            return;
        }
        compiled = temp;
    }
    ProgramHandle_struct* program = ORVIK_CompileFile(st.workspace, compiled.c_str(), 0, 0);
    terminal_set_program(program);
    if (program) terminal_run(program);
    // The cleanup comes before exit_if_requested, which may end the process and would leave the
    // temporary file behind. unlink needs the name, so free comes second.
    if (temp) {
        unlink(temp);
        free(temp);
    }
    exit_if_requested();
}

// Command words must match the whole line or be followed by a blank, whatever their case, so
// "quit" leaves while "quit now" goes to run_code. An empty command does nothing.
void dispatch(const std::string& command) {
    if (strcasecmp(command.c_str(), "config") == 0) {
        show_config_menu(terminal_state().workspace->info);
    } else if (starts_with_nocase(command, "run ")) {
        run_file(command);
    } else if (strcasecmp(command.c_str(), "quit") == 0) {
        leave(0);
    } else if (starts_with_nocase(command, "debug ")) {
        std::string file = trim_copy(command.substr(6));
        terminal_debugger(file.data());
    } else if (strcasecmp(command.c_str(), "browse") == 0 ||
               starts_with_nocase(command, "browse ")) {
        // For plain "browse" substr(6) starts right at the end of the string, which is allowed and
        // gives an empty argument.
        browse_symbols(trim_copy(command.substr(6)).c_str(), terminal_state().current_program);
    } else if (command == "?") {
        show_interactive_help();
        show_usage();
    } else if (!command.empty()) {
        run_code(command);
    }
}
} // namespace

void terminal_main_loop() {
    TerminalState& st = terminal_state();
    terminal_set_empty_program();
    const char* home = getenv("HOME");
    g_history_path = std::string(home ? home : "") + "/.orvik_prompt_history";
    // A HOME too long for the path keeps no history file.
    if (g_history_path.size() > HISTORY_PATH_MAX) g_history_path.clear();

    std::string command;
    for (;;) {
        // The interrupt state is cleared before the prompt goes out: a Ctrl-C
        // typed as soon as the prompt shows must discard the line being typed,
        // and one typed at the prompt must not stop the next command.
        settle_interrupts();
        st.interrupted.store(0);
        clear_interrupt_records();
        clear_interrupt_flags();
        const char* prompt = command.empty() ? "(orvik) " : "> ";
        call_output_hook(prompt);
        fflush(stdout);

        char* line = nullptr;
        // A nonzero result repeats the prompt and the read. The line is freed and reset first, so
        // that the free after the loop cannot release it twice.
        while (read_prompt(&g_prompt, &line, g_history_path.c_str(), 0) != 0) {
            free(line);
            line = nullptr;
            call_output_hook(prompt);
        }
        std::string text = line ? line : "";
        free(line);
        if (st.interrupted.load()) {
            call_output_hook("\n");
            continue;
        }
        // An entered line carries its line end, so a text without any character is taken as the
        // end of input. With no command pending, dispatch then gets "quit" and leaves.
        if (text.empty()) {
            text = "quit";
            call_output_hook("\n");
        } else if (text.back() == '\n') {
            text.pop_back();
        }
        // Enter on an empty line hands out its own line end: nothing to run.
        if (text == "\r" || text == "\n") text.clear();
        char last = text.empty() ? '\0' : text.back();
        // A backslash only joins lines and is removed; a semicolon or comma belongs to the code
        // and stays. "a = 1 + \" and then "2" give "a = 1 + 2". A lone ";" is too short to
        // continue.
        bool continued = text.size() >= 2 && (last == '\\' || last == ';' || last == ',');
        if (continued && last == '\\') text.pop_back();
        // Checked before joining: 2000 pending characters accept 47 more, while 48 discard the
        // pending part as well as the new line.
        if (command.size() + text.size() > COMMAND_MAX) {
            call_error_hook("Command too long: at most 2047 characters, discarded\n");
            command.clear();
            continue;
        }
        command += text;
        if (continued) continue;
        std::string complete;
        // The swap leaves command empty, so the next round shows the first prompt and starts a
        // fresh command.
        complete.swap(command);
        dispatch(complete);
    }
}
