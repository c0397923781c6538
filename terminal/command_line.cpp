// The command line of the terminal program: options, "-e" expressions and
// program files, each program run at once; exit codes with "-x".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "dataloop.h"
#include "enorvik.h"
#include "error_text.h"
#include "hooks.h"
#include "interrupt.h"
#include "library.h"
#include "paths.h"
#include "services.h"
#include "system_services.h"
#include "terminal.h"

namespace {
constexpr size_t FILE_NAME_MAX = 1023;
constexpr size_t EXPRESSION_MAX = 65535;
// These three values are the ones show_usage prints for "-x", so a change here needs the same
// change in that text.
constexpr int EXIT_TRANSLATION = 3;
constexpr int EXIT_COMPILE = 7;
constexpr int EXIT_RUN = 15;

// The options gathered so far on one pass over the command line. Files and expressions run as soon
// as they are met, so an option counts only for the arguments after it: in "a -x b" a failure of a
// requests no exit code.
struct Pass {
    WorkspaceInfo_struct* ws;
    int interactive = 1;
    int exit_codes = 0;
    int job_info = 1;
};

// Only records the wish to leave. The caller acts on it through exit_check once its own cleanup is
// done, and a later request replaces the code of an earlier one.
void request_exit(WorkspaceInfo_struct* ws, int code) {
    ws->exit_requested = 1;
    ws->exit_code = code;
}

void exit_check(WorkspaceInfo_struct* ws) {
    if (ws->exit_requested) terminal_exit(ws->exit_code);
}

void usage_error() {
    show_interactive_help();
    show_usage();
    terminal_exit(1);
}

// Runs the program just made current: its result is reported on standard
// output and, with exit codes, becomes the exit request 15.
void run_current(Pass& p) {
    // Runs the program held by the terminal state, so terminal_set_program must have come first. A
    // nonzero result does not end the process here, because program_file may still have a
    // temporary file to remove.
    int r = terminal_run(terminal_state().current_program);
    if (r != 0) {
        printf("%s\n", error_text(r));
        fflush(stdout);
        if (p.exit_codes) request_exit(p.ws, EXIT_RUN);
    }
}

// Takes over the handle. Null means that the compile or load failed: the empty program then
// becomes current and is not run, and with "-x" code 7 is requested.
void compiled_or_failed(Pass& p, ProgramHandle_struct* program) {
    terminal_set_program(program);
    if (program)
        run_current(p);
    else if (p.exit_codes)
        request_exit(p.ws, EXIT_COMPILE);
}

// Compares what follows the last dot, ignoring case: "a.b.OCG" counts as compiled, "a.ocg.txt"
// does not.
bool has_ocg_extension(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot && strcasecmp(dot, ".ocg") == 0;
}

// Runs one file by one of two routes: a compiled file is searched for and loaded, any other file
// is compiled, after a translation into a temporary file when the translator is on. A compiled
// program stays current afterwards, while one made from source is freed.
void program_file(Pass& p, const char* arg) {
    TerminalState& st = terminal_state();
    if (!p.interactive && p.job_info) write_job_banner(p.ws, arg, 0);
    if (strlen(arg) > FILE_NAME_MAX) {
        std::string msg = "File name too long: " + std::string(arg, 64) + "...\n";
        call_error_hook(msg.c_str());
        if (p.exit_codes) request_exit(p.ws, EXIT_COMPILE);
        exit_check(p.ws);
        return;
    }
    char name[KPATH_BUFFER];
    // The search and the load work on this buffer, while arg keeps the name as typed for the
    // messages.
    snprintf(name, sizeof name, "%s", arg);
    if (has_ocg_extension(arg)) {
        if (!terminal_find_file(p.ws->src_path_effective, name)) {
            std::string msg = "File not found: " + std::string(arg) + "\n";
            call_error_hook(msg.c_str());
            // A compiled file that is not there fails as one that does not
            // load, and as a source file that is not there.
            if (p.exit_codes) request_exit(p.ws, EXIT_COMPILE);
            exit_check(p.ws);
            return;
        }
        // The old program goes before the new one is made, and the handle becomes null, so the
        // free inside terminal_set_program does not meet the old handle a second time.
        terminal_drop_program();
        compiled_or_failed(p, ORVIK_LoadCompiledFile(st.workspace, name));
        exit_check(p.ws);
        return;
    }

    // The name given to the compiler: the argument itself, or the temporary file once a
    // translation has succeeded.
    std::string compiled = arg;
    char* temp = nullptr;
    if (p.ws->translator) {
        temp = make_temp_file(p.ws->tmp_path, "trans");
        terminal_find_file(p.ws->src_path_effective, name);
        // A null temp skips the translation and selects the other message. Either failure returns
        // before terminal_drop_program, so the program that was current stays current.
        if (!temp || translate_dataloop_file(temp, name) != 0) {
            std::string msg = std::string(temp ? "File translation error: "
                                               : "Cannot create translator tmp file\n");
            if (temp) msg += std::string(name) + "\n";
            call_error_hook(msg.c_str());
            // The name and the file are separate things to clean up: unlink removes the file, free
            // releases the string. Both must happen on this path and after the run.
            if (temp) unlink(temp);
            free(temp);
            if (p.exit_codes) {
                request_exit(p.ws, EXIT_TRANSLATION);
                exit_check(p.ws);
            }
            return;
        }
        compiled = temp;
    }
    terminal_drop_program();
    compiled_or_failed(p, ORVIK_CompileFile(st.workspace, compiled.c_str(), 0, 0));
    // The file is needed until the compile is over, and it must be gone before exit_check, which
    // may end the process.
    if (temp) {
        unlink(temp);
        free(temp);
    }
    exit_check(p.ws);
    ORVIK_FreeProgram(st.current_program);
    st.current_program = nullptr;
}

// Compiles and runs the text of "-e". Unlike a program from a source file, the result stays
// current until another program replaces it.
void expression(Pass& p, const char* arg) {
    if (strlen(arg) > EXPRESSION_MAX) {
        call_error_hook("Expression too long: at most 65535 characters\n");
        if (p.exit_codes) request_exit(p.ws, EXIT_COMPILE);
        exit_check(p.ws);
        return;
    }
    std::string text = arg;
    terminal_drop_program();
    compiled_or_failed(p, ORVIK_CompileString(terminal_state().workspace, text.c_str(), 0, 0));
    exit_check(p.ws);
}

// Sets the log name for "-l" and "-L"; the latter also deletes an existing file of that name. A
// name that does not fit with its terminating null is refused whole, leaving the earlier path in
// place.
void log_file(const char* name, bool remove) {
    TerminalState& st = terminal_state();
    if (strlen(name) >= sizeof st.batch_log_path) {
        call_error_hook("Log file name too long, ignored\n");
        return;
    }
    snprintf(st.batch_log_path, sizeof st.batch_log_path, "%s", name);
    if (remove) unlink(name);
}
} // namespace

void terminal_drop_program() {
    TerminalState& st = terminal_state();
    ORVIK_FreeProgram(st.current_program);
    st.current_program = nullptr;
}

void terminal_set_empty_program() {
    TerminalState& st = terminal_state();
    ORVIK_FreeProgram(st.current_program);
    st.current_program = ORVIK_CompileEmpty(st.workspace, 0);
}

// The terminal state owns the handle from here on. It must not be the handle that is already
// current, since that one is freed before the new one is stored.
void terminal_set_program(ProgramHandle_struct* program) {
    if (!program) {
        // After a compile or load that failed: the empty program reads the
        // active libraries again, and an index that could not be read has
        // been reported by the compile before it.
        LibraryIndexQuiet quiet;
        terminal_set_empty_program();
        return;
    }
    TerminalState& st = terminal_state();
    ORVIK_FreeProgram(st.current_program);
    st.current_program = program;
}

// Runs a program and returns the result of the run alone; a failure to write profile data does not
// alter it.
int terminal_run(ProgramHandle_struct* program) {
    TerminalState& st = terminal_state();
    int r;
    if (st.profrun) {
        // The session must be open before the run and closed before its stream. The stream may be
        // null when no collector file could be made; both closing calls accept that.
        FILE* stream = collector_open(st.workspace->info);
        r = ORVIK_ExecuteProfiled(program, stream, 1);
        collector_close(st.workspace->info);
        collector_close_stream(stream);
    } else {
        r = ORVIK_Execute(program);
    }
    // A Ctrl-C that arrived during the run is raised before the flags are
    // cleared, so that it cannot stop whatever runs next.
    settle_interrupts();
    clear_interrupt_flags();
    return r;
}

// Handles the arguments from left to right, running programs on the way, and returns 0 if "-b" was
// seen, otherwise 1.
int terminal_command_line(int argc, char** argv, WorkspaceInfo_struct* ws) {
    TerminalState& st = terminal_state();
    Pass p{ws};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "-") == 0) {
            show_usage();
            terminal_exit(1);
        }
        if (arg[0] != '-') {
            program_file(p, arg);
            continue;
        }
        // Must be tested before the letter scan, which would stop at the "p" as an unknown option.
        // The path is the next argument; without one the option has no effect.
        if (st.profrun && strcmp(arg, "-profile-json") == 0) {
            if (i + 1 < argc) collector_set_json_path(argv[++i]);
            continue;
        }
        // Letters may be joined, and each that needs a value takes the next unused argument: "-el
        // x y" runs x as the expression and then sets y as the log name. Moving i does not disturb
        // the scan, because c still points into the old argument.
        for (const char* c = arg + 1; *c; ++c) {
            switch (*c) {
            case 'l':
            case 'L':
                if (i + 1 < argc) log_file(argv[++i], *c == 'L');
                break;
            case 'e':
                if (i + 1 < argc) expression(p, argv[++i]);
                break;
            case 'b':
            case 'B':
                p.interactive = 0;
                break;
            case 'x':
                p.exit_codes = 1;
                break;
            // Kept in the workspace rather than in the pass, so the setting outlasts the command
            // line.
            case 'T':
                ws->translator = 1;
                break;
            case 't':
                ws->translator = 0;
                break;
            // The one option of two letters. The extra step skips the second, so "-njx" suppresses
            // the job info and then goes on to read "x".
            case 'n':
                if (c[1] == 'j')
                    p.job_info = 0;
                else if (c[1] != 'b')
                    usage_error();
                ++c;
                break;
            case 'o':
            case 'v':
                break;
            default:
                usage_error();
            }
        }
    }
    return p.interactive;
}

void show_usage() {
    static const char* const lines[] = {
        "",
        "Command line syntax:",
        "",
        "   torvik flags program...",
        "",
        "   -b                 # Execute in batch mode and exit.",
        "",
        "   -x                 # If -b or -e is set, return exit code if",
        "                      # translator, compiler or executer fail.",
        "                      #    (3)        (7)         (15)",
        "",
        "   -l logfile         # Set name of command log file.",
        "                      # Default is tmp/orvik.log.### where ### is the processID.",
        "                      # This file is only created in batch mode.",
        "",
        "   -e expression      # Execute expression, not logged if in batch mode.",
        "",
        "   -nb                # Suppress sign-on banner, must be first argument.",
        "",
        "   -nj                # Suppress batch mode job info.",
        "",
        "   -T                 # Dataloop translator on.",
        "",
        "   -t                 # Dataloop translator off.",
        "",
        "   -o                 # Deprecated, same as -nb.",
        "",
    };
    // Since puts adds the line end, an empty string in the table gives a blank line.
    for (const char* l : lines) puts(l);
    fflush(stdout);
}

void show_interactive_help() {
    static const char* const lines[] = {
        "",
        "Interactive commands:",
        "",
        "   config             # Display configuration menu.",
        "",
        "   run program        # Execute program in file.",
        "",
        "   compile program    # Compile program to .ocg file.",
        "",
        "   debug program      # Execute program under debugger.",
        "",
        "   browse symbol      # Locate symbol in source and load file into editor.",
        "                      # Wildcards are supported for symbol name.",
        "",
        "   quit               # Exit ORVIK.",
        "",
    };
    for (const char* l : lines) puts(l);
    fflush(stdout);
}
