// The terminal debugger's command loop: the interactive command "debug"
// compiles a program file, runs it to its first line, lists the source
// around the current line and takes commands (steps, runs to a location,
// breakpoints, listings, variable views) until the program ends or the user
// quits.
#include "debugger.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "browse.h"
#include "dataloop.h"
#include "debug_run.h"
#include "enorvik.h"
#include "errors.h"
#include "flow.h"
#include "hooks.h"
#include "interrupt.h"
#include "paths.h"
#include "prompt.h"
#include "terminal.h"
#include "viewers.h"
#include "workspace.h"

namespace {

// Longest step command, in characters, that is kept for repetition; longer text is cut to this
// length when it is stored.
constexpr size_t LAST_COMMAND_MAX = 95;

// Outlives a single debugging: the page size, the repeat switch and the last file carry over to
// the next one, while terminal_debugger resets the listing fields each time it starts.
struct DebuggerState {
    std::string last_file;
    int lines_to_list = 30;
    int repeat = 1;
    // One-shot request: l-type commands set it and print_listing clears it, so the next prompt
    // goes back to listing around the current line.
    int listing_mode = 0;
    // First line of the page to list; -1 means no page has been chosen yet, and print_listing then
    // derives one from the current line.
    int listing_start = -1;
    // Set once a requested page has been printed, so that a following bare "ll" moves on by one
    // page instead of showing the same one.
    int paging = 0;
    std::string listing_file;
};
DebuggerState g_dbg;

const char* const HELP[] = {
    "   ",
    "   --------------------------------------------------------------------",
    "                          Debugger commands",
    "   --------------------------------------------------------------------",
    "   ",
    "   +/-        enable/disable last command repeat",
    "   lb         list breakpoints",
    "   l          list source code at current file/current line",
    "   ",
    "   lc             list source code starting at current file/current line",
    "   ll file line   list source code starting at file/line",
    "   ll file        list source code starting at first line of file",
    "   ll line        list source code starting at line, file does not change",
    "   ll             list next page of source code",
    "   lp             list previous page of source code",
    "   ",
    "   g          run to end of program",
    "   o          step out of current proc",
    "   q/<Esc>    quit",
    "   ",
    "   l #        set # of lines of source to list",
    "   n #        execute next # lines of code (# is optional)",
    "   s #        execute # lines of code, stepping into procs (# is optional)",
    "   x #        run to execution count #, stopping if breakpoint hit",
    "   jx #       run to execution count #, not stopping at breakpoints",
    "   ",
    "   v [vars]   view variables. Looks for local, then global var.",
    "   v$ [vars]  view character matrices.",
    "   ",
    "   ca         clear all breakpoints",
    "   ",
    "   The b, d, g, and j commands all use similar syntax:",
    "   ",
    "   b [args]   set breakpoint",
    "   ",
    "                 b  file  line  period",
    "                 b  file  line",
    "                 b  file  ,,    period",
    "                 b        line  period       sets bp in current file",
    "                 b  file                     sets bp on entire file",
    "                 b        line               sets bp in current file",
    "                 b  proc        period",
    "                 b  proc",
    "   ",
    "   d [args]   delete breakpoint",
    "   ",
    "   g [args]   run to location, stopping if breakpoint hit",
    "   ",
    "   j [args]   run to location, not stopping at breakpoints",
    "   ",
    "   --------------------------------------------------------------------",
    "   ",
};

// Compares no more than the prefix's length, so "ll 5" also matches "l". Callers must test the
// longer command words before the shorter ones.
bool starts_with_nocase(const std::string& text, const char* prefix) {
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

bool is_procedure(const std::string& name) {
    return debug_is_procedure(terminal_state().workspace->info, name.c_str());
}

// The three words of b, g and j: split at the two commas when there are
// two, else at blanks; a leading number moves them one place on (no file).
void location_words(const std::string& rest, bool digits_only, std::string words[3]) {
    // The comma form lets the line be left out: "foo.e ,, 5" gives "foo.e", "" and "    5", whose
    // leading blanks atoi skips later. With a single comma the text is split at blanks and the
    // comma stays in its word.
    const size_t first = rest.find(',');
    const size_t second = first == std::string::npos ? first : rest.find(',', first + 1);
    if (second != std::string::npos) {
        words[0] = rest.substr(0, first);
        while (!words[0].empty() && words[0].back() == ' ') words[0].pop_back();
        words[1] = rest.substr(first + 1, second - first - 1);
        words[2] = rest.substr(second + 1);
        while (!words[1].empty() && words[1][0] == ' ') words[1].erase(0, 1);
    } else {
        // "foo.e 12 3" gives "foo.e", "12" and "3". Runs of blanks count as one separator, missing
        // words come out empty, and the third word takes everything that is left.
        size_t at = 0;
        for (int i = 0; i < 2; ++i) {
            const size_t blank = rest.find(' ', at);
            words[i] = rest.substr(at, blank == std::string::npos ? blank : blank - at);
            at = blank == std::string::npos ? rest.size() : rest.find_first_not_of(' ', blank);
            if (at == std::string::npos) at = rest.size();
        }
        words[2] = rest.substr(at);
    }
    const std::string& w = words[0];
    // With digits_only (command b) the whole word must be digits, so "3d.e" stays a file name; g
    // and j take a leading digit as enough.
    const bool number =
        !w.empty() && (digits_only ? w.find_first_not_of("0123456789") == std::string::npos
                                   : std::isdigit(static_cast<unsigned char>(w[0])) != 0);
    if (number) {
        // "12 3" becomes "", "12", "3", and the empty file name stands for the current file. The
        // order matters: word 1 must be copied on before word 0 overwrites it.
        words[2] = words[1];
        words[1] = words[0];
        words[0].clear();
    }
}

// The text behind an n-character command word, without leading blanks: after("b  foo", 1) is
// "foo". The start is clamped to the length because substr throws when it lies beyond the end.
std::string after(const std::string& line, size_t n) {
    std::string rest = line.substr(n < line.size() ? n : line.size());
    const size_t start = rest.find_first_not_of(' ');
    return start == std::string::npos ? "" : rest.substr(start);
}

// Differs from plain atoi in that a sign is not accepted: "-5" gives 0, as do an empty word and a
// name.
int leading_number(const std::string& w) {
    return !w.empty() && std::isdigit(static_cast<unsigned char>(w[0])) ? atoi(w.c_str()) : 0;
}

// "b": 1 when a line breakpoint could not be set (no listing follows).
bool set_breakpoint(DebugSession& s, const std::string& rest) {
    // A bare "b" marks the line the run is stopped at, firing on every pass.
    if (rest.empty()) return debug_line_bp_add(nullptr, int(s.ctx->line), 1, s.ctx) < 0;
    std::string w[3];
    location_words(rest, true, w);
    const int line = leading_number(w[1]);
    const int period = atoi(w[2].c_str());
    // A procedure has no line, so its second word is the period: "b proc 5" arrives with 5 in
    // line. A missing period gives 0, which debug_proc_bp_add raises to 1.
    if (is_procedure(w[0])) {
        debug_proc_bp_add(w[0].c_str(), line, s.ctx->ws);
        return false;
    }
    // An empty first word selects the current file, and a missing line gives 0, which sets the
    // breakpoint on every line of the file.
    return debug_line_bp_add(w[0].c_str(), line, period, s.ctx) < 0;
}

void delete_breakpoint(DebugSession& s, const std::string& rest) {
    const size_t blank = rest.find(' ');
    std::string first = rest.substr(0, blank);
    std::string second = blank == std::string::npos ? "" : after(rest, blank);
    if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
        second = first;
        first.clear();
    }
    if (is_procedure(first))
        debug_proc_bp_remove(first.c_str());
    else
        debug_line_bp_remove(first.c_str(), leading_number(second), s.ctx);
}

int run_to(DebugSession& s, const std::string& rest, bool stop) {
    std::string w[3];
    location_words(rest, false, w);
    const int line = atoi(w[1].c_str()), period = atoi(w[2].c_str());
    if (is_procedure(w[0])) return debug_cmd_run_to_proc(s, w[0].c_str(), line, stop);
    return debug_cmd_run_to_location(s, w[0].c_str(), line, period, stop);
}

void list_arguments(const std::string& rest) {
    size_t at = 0;
    while (at < rest.size()) {
        const size_t start = rest.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const size_t end = rest.find(' ', start);
        const std::string word = rest.substr(start, end == std::string::npos ? end : end - start);
        // Done inside the loop so that a bare "ll" keeps paging as it was and advances to the next
        // page.
        g_dbg.paging = 0;
        if (std::isdigit(static_cast<unsigned char>(word[0]))) {
            g_dbg.listing_start = atoi(word.c_str());
        } else {
            g_dbg.listing_file = word;
            g_dbg.listing_start = 1;
        }
        at = end == std::string::npos ? rest.size() : end;
    }
    g_dbg.listing_mode = 1;
}

void print_listing(const DebugSession& s) {
    const ExecContext* ctx = s.ctx;
    const int h = g_dbg.lines_to_list / 2;
    const std::string current = debug_current_file_name(ctx);
    std::string file = current;
    int centre = int(ctx->line);
    if (g_dbg.listing_mode) {
        if (g_dbg.listing_start == -1) {
            g_dbg.listing_start = centre - h < 1 ? 1 : centre - h;
        } else {
            if (g_dbg.paging) g_dbg.listing_start += g_dbg.lines_to_list;
            // Placing the centre h lines below the start makes the skip below equal listing_start
            // - 1, so the page begins exactly at the chosen line.
            centre = g_dbg.listing_start + h;
        }
        if (!g_dbg.listing_file.empty()) {
            const std::string resolved = debug_resolve_file(ctx->ws, g_dbg.listing_file.c_str());
            // A name that does not resolve is kept as typed and left to fopen below, which reports
            // it if it cannot be opened.
            if (!resolved.empty()) g_dbg.listing_file = resolved;
        } else {
            g_dbg.listing_file = current;
        }
        file = g_dbg.listing_file;
        g_dbg.listing_mode = 0;
        g_dbg.paging = 1;
    } else {
        // A listing around the current line interrupts the paging: the next bare "ll" shows the
        // last requested page again before it moves on.
        g_dbg.paging = 0;
    }
    // Checked after the listing state is updated, so a request made while there is no current line
    // is used up without printing a page.
    if (ctx->line == 0) {
        puts("Can't determine current execution point, may be end of program");
        return;
    }
    // The procedure name belongs to the point of execution, so it is shown just for the current
    // file. The number in parentheses is the centre of the page, which equals the current line
    // unless another page was asked for.
    if (file == current)
        printf("%s(%d)::%s\n", debug_current_proc_name(ctx).c_str(), centre, file.c_str());
    else
        printf("%s\n", file.c_str());
    FILE* f = fopen(file.c_str(), "r");
    if (!f) {
        printf("File not found: %s\n", file.c_str());
        return;
    }
    char text[1024];
    int n = 0;
    const int skip = centre > h ? centre - h - 1 : 0;
    while (n < skip && fgets(text, sizeof text, f)) ++n;
    for (int i = 0; i < g_dbg.lines_to_list && fgets(text, sizeof text, f); ++i) {
        ++n;
        // The arrow needs both the file and the line to match, since another file may well have a
        // line of the same number.
        const bool here = file == current && n == int(ctx->line);
        printf(here ? "->%5d. %s" : "  %5d. %s", n, text);
    }
    fclose(f);
}

// The run commands (rows 14 to 23 of the table): true when the line was one.
bool run_command(DebugSession& s, const std::string& line, int* result, bool* step) {
    *step = false;
    // The exact "g" must come before the prefix test, which would otherwise turn "run to the end"
    // into a run to an empty location. For the same reason "jx " is tested before "j".
    if (strcasecmp(line.c_str(), "g") == 0) {
        *result = debug_cmd_run_to_end(s);
    } else if (starts_with_nocase(line, "g")) {
        *result = run_to(s, after(line, 1), true);
    } else if (starts_with_nocase(line, "x")) {
        *result = debug_cmd_run_to_count(s, atol(after(line, 1).c_str()), true);
    } else if (starts_with_nocase(line, "jx ")) {
        *result = debug_cmd_run_to_count(s, atol(after(line, 3).c_str()), false);
    } else if (starts_with_nocase(line, "j")) {
        *result = run_to(s, after(line, 1), false);
    } else if (strcasecmp(line.c_str(), "o") == 0) {
        *result = debug_cmd_step_out(s);
    } else if (starts_with_nocase(line, "n")) {
        *result = debug_cmd_step_over(s, atoi(line.c_str() + 1));
        *step = true;
    } else if (starts_with_nocase(line, "s")) {
        *result = debug_cmd_step_into(s, atoi(line.c_str() + 1));
        *step = true;
    } else {
        // Tells the command loop that the line is unknown; it then prompts again without touching
        // the result.
        return false;
    }
    return true;
}

} // namespace

// Replaces the terminal's current program with the one compiled from file, and leaves that program
// in place when the debugging ends. The context, operand stack and freed-address table are created
// here, lent to the run through the session, and released here after the run has ended.
void terminal_debugger(char* file) {
    TerminalState& st = terminal_state();
    WorkspaceInfo_struct* ws = st.workspace->info;
    std::string name = file;
    const size_t dot = name.rfind('.');
    // The name of a compiled file is turned back into its source name: "test.e.ocg" debugs
    // "test.e".
    if (dot != std::string::npos && strcasecmp(name.c_str() + dot, ".ocg") == 0) {
        name.erase(dot);
        printf("Debugging source file: %s\n", name.c_str());
    }
    g_dbg.listing_mode = 0;
    g_dbg.listing_start = -1;
    g_dbg.paging = 0;
    g_dbg.listing_file.clear();
    ORVIK_FreeProgram(st.current_program);
    // Both early returns below put an empty program here, so the terminal is not left with a
    // pointer to the freed one.
    st.current_program = nullptr;

    std::string compiled = name;
    char* temp = nullptr;
    // With a translator set, the file is first translated into a temporary file, and that file is
    // what gets compiled. From here on each way out has to delete the file and free its name.
    if (ws->translator) {
        temp = make_temp_file(ws->tmp_path, "trans");
        std::string resolved = debug_resolve_file(ws, name.c_str());
        if (resolved.empty()) resolved = name;
        if (!temp || translate_dataloop_file(temp, resolved.c_str()) != 0) {
            std::string msg = "File translation error: " + resolved + "\n";
            call_error_hook(msg.c_str());
            if (temp) {
                unlink(temp);
                free(temp);
            }
            st.current_program = ORVIK_CompileEmpty(st.workspace, 0);
            return;
        }
        compiled = temp;
    }
    st.current_program = ORVIK_CompileFile(st.workspace, compiled.c_str(), 0, 0);
    // Captures temp by reference and nulls it, so a second call does nothing.
    auto remove_temp = [&] {
        if (temp) {
            unlink(temp);
            free(temp);
            temp = nullptr;
        }
    };
    if (!st.current_program) {
        st.current_program = ORVIK_CompileEmpty(st.workspace, 0);
        printf("%s compile error\n", name.c_str());
        remove_temp();
        return;
    }
    std::string resolved = debug_resolve_file(ws, compiled.c_str());
    if (resolved.empty()) resolved = compiled;
    // Breakpoints must not carry over to a different file. When the same file is debugged again,
    // the procedure breakpoints are still there; the line breakpoints were already dropped at the
    // end of the previous debugging.
    if (!g_dbg.last_file.empty() && g_dbg.last_file != resolved) {
        debug_line_bp_clear();
        debug_proc_bp_clear();
    }
    g_dbg.last_file = resolved;

    std::unique_ptr<ExecContext> ctx(new (std::nothrow) ExecContext);
    // A negative slot limit counts as 0 before the conversion to size_t, which would otherwise
    // make it a huge number.
    const size_t slots = size_t(ws->local_slot_limit > 0 ? ws->local_slot_limit : 0) + 12;
    auto* stack = static_cast<ValueDescriptor*>(calloc(slots, sizeof(ValueDescriptor)));
    tbbAddressHash* hash = nullptr;
    if (int e = create_address_hash(&hash))
        printf("What me boyo, sgflr = %d, Aye, we canna 'ave that, can we now?\n", e);
    // debug_start_run passes the context to release_loop_tables before it initialises it, so the
    // fields must hold zeros by then, not indeterminate values.
    if (ctx) std::memset(static_cast<void*>(ctx.get()), 0, sizeof(ExecContext));
    // The code position stays null until debug_start_run points it at the program's first word.
    DebugSession s{st.workspace, st.current_program, ctx.get(), stack, hash, 0, 0, nullptr};

    // A system statement in the debugged program ends the debugged run, not
    // the terminal: its exit request is put back as it was once the
    // debugging is over.
    const int32_t exit_requested = ws->exit_requested;
    const int32_t exit_code = ws->exit_code;
    // Without a context or a stack no run is started. The test below also takes in a program that
    // ends before it reaches a first line.
    int result = ctx && stack ? debug_start_run(s) : DEBUG_ABORT;
    if (result != DEBUG_STOPPED) {
        printf("%s debug error\n", name.c_str());
    } else {
        const char* home = getenv("HOME");
        const std::string history = std::string(home ? home : ".") + "/.orvik_debug_prompt_history";
        PromptContext* prompt = nullptr;
        std::string last_command;
        bool show_listing = true;
        for (;;) {
            if (show_listing) print_listing(s);
            // Suppression lasts for one prompt: a command whose output should stay in view clears
            // the flag, and it is set again here.
            show_listing = true;
            printf("(DEBUG [%ld] <%s>) ", debug_lines_executed(),
                   g_dbg.repeat ? last_command.c_str() : "");
            fflush(stdout);
            // Cleared just before reading, so that the check after the read sees an interrupt
            // raised at this prompt and not one left over from the last run.
            st.interrupted.store(0);
            clear_interrupt_records();
            char* text = nullptr;
            while (read_prompt(&prompt, &text, history.c_str(), 0) != 0) {
                free(text);
                text = nullptr;
                printf("(DEBUG [%ld] <%s>) ", debug_lines_executed(),
                       g_dbg.repeat ? last_command.c_str() : "");
                fflush(stdout);
            }
            std::string line = text ? text : "";
            free(text);
            // An interrupt at the prompt discards the typed text and prompts again; the debugged
            // run stays where it is.
            if (st.interrupted.load()) {
                call_output_hook("\n");
                continue;
            }
            // No text at all, not even a line end, means the input is over; the run is then ended
            // as if the user had quit.
            if (line.empty()) {
                result = debug_end_run(s);
                break;
            }
            // If nothing but the newline was there, the line is now empty; line[0] is then the
            // terminating null, no command matches, and the listing is shown again.
            if (line.back() == '\n') line.pop_back();
            if (line == "+") {
                g_dbg.repeat = 1;
            } else if (line == "-") {
                g_dbg.repeat = 0;
            } else if (line == "?") {
                for (const char* l : HELP) puts(l);
                fputs("               ======= Press <Enter> to resume ======= ", stdout);
                fflush(stdout);
                char* drop = nullptr;
                read_prompt(&prompt, &drop, history.c_str(), 0);
                free(drop);
            } else if (strcasecmp(line.c_str(), "lb") == 0) {
                debug_list_breakpoints(s.ctx);
                show_listing = false;
            } else if (starts_with_nocase(line, "ll")) {
                list_arguments(line.substr(2));
            } else if (starts_with_nocase(line, "lc")) {
                g_dbg.listing_mode = 1;
                // Back to the state at the start of a debugging: the page is derived from the
                // current line and file, and later "ll" commands go on from there.
                g_dbg.listing_start = -1;
                g_dbg.paging = 0;
                g_dbg.listing_file.clear();
            } else if (starts_with_nocase(line, "lp")) {
                g_dbg.listing_mode = 1;
                // Without this, print_listing would add a page again and cancel the step back.
                // From a page starting at 115 with 30 lines, "lp" goes to 85; a start that turns
                // negative becomes 1.
                g_dbg.paging = 0;
                g_dbg.listing_start -= g_dbg.lines_to_list;
                if (g_dbg.listing_start < 0) g_dbg.listing_start = 1;
            } else if (starts_with_nocase(line, "l")) {
                // Reached after the two-letter l commands have been ruled out. "l 20" sets the
                // page size, while a bare "l" just lists around the current line.
                if (line.size() > 1) g_dbg.lines_to_list = atoi(line.c_str() + 1);
            } else if (starts_with_nocase(line, "ca")) {
                debug_line_bp_clear();
                debug_proc_bp_clear();
            } else if (starts_with_nocase(line, "b")) {
                // After a failure the listing is held back so that any message stays visible.
                if (set_breakpoint(s, after(line, 1))) show_listing = false;
            } else if (starts_with_nocase(line, "d")) {
                delete_breakpoint(s, after(line, 1));
            } else if (starts_with_nocase(line, "v ")) {
                view_variables(ws, s.ctx, s.stack, line.c_str() + 2, 1);
                show_listing = false;
            } else if (starts_with_nocase(line, "v$ ")) {
                view_variables(ws, s.ctx, s.stack, line.c_str() + 3, 0);
                show_listing = false;
            } else if (strcasecmp(line.c_str(), "q") == 0 || line[0] == '\x1b') {
                // Returns DEBUG_QUIT, which takes the default branch of the closing switch, the
                // same one as an interrupted run.
                result = debug_end_run(s);
                break;
            } else {
                if (line[0] == '\r') {
                    // With repetition off, or before the first step command, Enter merely shows
                    // the listing again.
                    if (!g_dbg.repeat || last_command.empty()) continue;
                    line = last_command;
                }
                bool step = false;
                if (!run_command(s, line, &result, &step)) continue;
                // Remembers n and s commands but not runs to a location: after "s 3", each Enter
                // executes three more lines.
                if (step) last_command = line.substr(0, LAST_COMMAND_MAX);
                // DEBUG_STOPPED also covers a command that ran nothing. Any other result means the
                // run control has already ended the run and unwound its stack, so the loop must
                // not continue it.
                if (result != DEBUG_STOPPED) break;
            }
        }
        switch (result) {
        case DEBUG_DONE:
            // The line count is still valid here because ending a run leaves it alone; it is reset
            // when the next run starts.
            printf("Program done after %ld lines of execution\n", debug_lines_executed());
            break;
        case DEBUG_ABORT:
            printf("Program abort during line of execution %ld\n", debug_lines_executed());
            break;
        default:
            printf("User interrupt during line of execution %ld\n", debug_lines_executed());
            break;
        }
        read_prompt(&prompt, nullptr, history.c_str(), 1 | 4);
    }
    fflush(stdout);
    // Must happen while the context still exists, as it holds the loop tables; the context itself
    // is freed when the function returns.
    if (ctx) release_loop_tables(ctx.get());
    remove_temp();
    // Line breakpoints refer to files by their id and last for one debugging; procedure
    // breakpoints are left for a repeat on the same file.
    debug_line_bp_clear();
    clear_interrupt_flags();
    // The table and the stack may go only now: ending the run still unwinds the operand stack
    // through both of them.
    free_address_hash(&hash);
    free(stack);
    ws->exit_requested = exit_requested;
    ws->exit_code = exit_code;
}
