// The terminal debugger's run control and breakpoint tables. The debugged
// program's code words are read here one at a time: GOTO is followed here,
// every other word goes to the stepping executer, and after each word the
// stepper of the command decides whether the run stops.
#include "debug_run.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "browse.h"
#include "call_stack.h"
#include "codeword.h"
#include "compiler.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"
#include "interrupt.h"
#include "library.h"
#include "name_tables.h"
#include "opcodes.h"
#include "print.h"
#include "source_files.h"

namespace {

// The words that open a line: the line and file markers, and the source
// markers of translated code, which name the line of the file it came from.
bool is_line_marker(uint32_t word) {
    return word == T_LINE || word == T_FILE || word == T_SRCLINE || word == T_SRCFILE;
}

struct LineBreakpoint {
    uint32_t file_id;
    int32_t line; // 0: every line of the file
    int32_t period;
    int32_t passes;
};

struct ProcBreakpoint {
    std::string name;
    uint64_t identity; // offset of the procedure's global record
    int32_t period;
    int32_t passes;
};

std::vector<LineBreakpoint> g_line_bps;
std::vector<ProcBreakpoint> g_proc_bps;

struct RunState {
    bool active = false;
    uint32_t stop_line = 0;
    uint32_t stop_file = 0;
    const CallFrame* stop_frame = nullptr;
    long lines = 0;
    DebugCallSites calls{}; // the calls not yet returned, and the last one that did
};
RunState g_run;

enum class Rule { Into, Over, Out, End, Line, FileLine, Proc, Count };

struct Target {
    Rule rule;
    bool stop_at_breakpoints;
    long count;             // lines to count, or the execution count
    int32_t line;           // 0: any line
    int32_t period;         // lines or calls still to pass
    uint32_t file_id;       // the file current when the command began
    std::string file;       // resolved name of a named file
    uint64_t proc;          // the target procedure's identity
    const CallFrame* frame; // the frame current when the command began
};

WorkspaceInfo* session_ws(const DebugSession& s) {
    return s.ctx->ws;
}

cpd* session_program(const DebugSession& s) {
    return reinterpret_cast<cpd*>(s.program->info->cpd);
}

const CallFrame* base_frame(const ExecContext* ctx) {
    return &ctx->frames[0];
}

// The global record offset of a procedure, function or keyword, or -1.
int64_t procedure_identity(WorkspaceInfo* ws, const char* name) {
    if (!name || !*name) return -1;
    const int64_t offset = global_symbol_lookup(ws, name, 0);
    if (offset < 0) return -1;
    const GlobalSymbolRecord* rec = global_symbol_record(ws, offset);
    if (!rec) return -1;
    const uint32_t kind = type_code(&rec->value);
    return kind == PROC || kind == FUN || kind == KEYWORD ? offset : -1;
}

std::string file_name_of(WorkspaceInfo* ws, uint32_t id) {
    char name[SOURCE_NAME_MAX] = "";
    source_file_name(ws ? ws->source_files : nullptr, int(id), name);
    return name;
}

// Counts the line breakpoints of the line just reached: true when one
// fired. A stopping run takes the first that fires and counts no further.
bool count_line_breakpoints(const ExecContext* ctx, bool stopping) {
    bool fired = false;
    for (LineBreakpoint& bp : g_line_bps) {
        if (bp.file_id != ctx->file_id || (bp.line != 0 && uint32_t(bp.line) != ctx->line))
            continue;
        if (++bp.passes >= bp.period) {
            bp.passes = 0;
            fired = true;
            if (stopping) break;
        }
    }
    return fired;
}

bool count_proc_breakpoints(const ExecContext* ctx) {
    bool fired = false;
    for (ProcBreakpoint& bp : g_proc_bps)
        if (bp.identity == ctx->frame->record && ++bp.passes >= bp.period) {
            bp.passes = 0;
            fired = true;
        }
    return fired;
}

bool line_counts(const ExecContext* ctx) {
    return ctx->line != g_run.stop_line || ctx->file_id != g_run.stop_file;
}

// The stepper's own rule at a line just reached.
bool own_rule_stops(const DebugSession& s, Target& t, long* counted, bool proc_reached,
                    bool resumed) {
    const ExecContext* ctx = s.ctx;
    const bool line_match = t.line == 0 || uint32_t(t.line) == ctx->line;
    switch (t.rule) {
    case Rule::Into:
        return line_counts(ctx) && ++*counted >= t.count;
    case Rule::Over:
        return line_counts(ctx) && ctx->frame <= g_run.stop_frame && ++*counted >= t.count;
    case Rule::Out:
        return ctx->frame < t.frame;
    case Rule::End:
        return false;
    case Rule::Line:
        return line_match && !resumed && ctx->file_id == t.file_id && --t.period <= 0;
    case Rule::FileLine:
        return line_match && !resumed &&
               strcasecmp(file_name_of(session_ws(s), ctx->file_id).c_str(), t.file.c_str()) == 0 &&
               --t.period <= 0;
    case Rule::Proc:
        return proc_reached;
    case Rule::Count:
        return g_run.lines == t.count;
    }
    return false;
}

// Runs one word (GOTO here, any other through the stepping executer): 0,
// or the run's end result.
int run_word(DebugSession& s, uint32_t* word_out) {
    const uint32_t word = code_read_u32(s.pc);
    *word_out = word;
    if (word == GOTO) {
        s.pc = code_goto_target(s.pc);
        return 0;
    }
    const DebugCallSite before = debug_call_site(s.ctx);
    if (exloop_debug(word, s.workspace, s.program->info, s.ctx, session_program(s), s.stack, s.hash,
                     &s.top, &s.pc) != 0) {
        s.top = s.top < 0 ? 0 : s.top;
        return s.ctx->run_status == 1 ? DEBUG_DONE : DEBUG_ABORT;
    }
    // The system statement ends the program: the workspace it leaves has
    // been reset (its globals and its list of source files are gone), so no
    // further word of the program may run over it.
    if (word == SYSTEM) return DEBUG_DONE;
    debug_call_sites_track(&g_run.calls, s.ctx, word, before);
    if (interrupt_pending(s.ctx)) {
        print_break_message(s.ctx);
        return DEBUG_QUIT;
    }
    return 0;
}

int step_loop(DebugSession& s, Target& t) {
    long counted = 0;
    bool proc_fired = false, proc_reached = false;
    for (;;) {
        uint32_t word;
        if (int r = run_word(s, &word)) return r;
        if (is_call_opcode(word)) {
            if (count_proc_breakpoints(s.ctx)) proc_fired = true;
            if (t.rule == Rule::Proc && s.ctx->frame->record == t.proc && --t.period <= 0)
                proc_reached = true;
            continue;
        }
        if (word != T_LINE && word != T_FILE) continue;
        // The markers of one line run together before the line counts.
        while (is_line_marker(code_peek_u32(s.pc)))
            if (int r = run_word(s, &word)) return r;
        ++g_run.lines;
        // Back on the calling line behind a call: its breakpoints counted it
        // when it was reached, and so did a run to it that began before the
        // call (one that began inside the call comes to the line here).
        const bool resumed = debug_call_sites_resumes(&g_run.calls, s.ctx);
        const bool line_fired = !resumed && count_line_breakpoints(s.ctx, t.stop_at_breakpoints);
        bool stop = t.stop_at_breakpoints && (line_fired || proc_fired);
        if (!stop)
            stop = own_rule_stops(s, t, &counted, proc_reached,
                                  resumed && g_run.calls.resumed.frame >= t.frame);
        proc_fired = false;
        if (stop) {
            g_run.stop_line = s.ctx->line;
            g_run.stop_file = s.ctx->file_id;
            g_run.stop_frame = s.ctx->frame;
            return DEBUG_STOPPED;
        }
    }
}

// Runs the command's stepper in the active run (started first when none
// is), finishing the run when it ends.
int run_command(DebugSession& s, Target t) {
    if (!g_run.active) {
        if (int r = debug_start_run(s)) return r;
    }
    t.file_id = s.ctx->file_id;
    t.frame = s.ctx->frame;
    const int r = step_loop(s, t);
    if (r != DEBUG_STOPPED) debug_end_run(s);
    return r;
}

Target target(Rule rule, bool stop = true) {
    Target t{};
    t.rule = rule;
    t.stop_at_breakpoints = stop;
    return t;
}

} // namespace

int debug_start_run(DebugSession& s) {
    WorkspaceInfo* ws = s.program->info->workspace->info;
    if (g_run.active) StackWhack(ws, s.stack, s.hash, s.top);
    g_run.active = true;
    clear_interrupt_records();
    ExecContext* ctx = s.ctx;
    release_loop_tables(ctx);
    s.interrupt_word = 0;
    exec_context_start(ctx, s.program, ws, &s.interrupt_word);
    cpd* cp = session_program(s);
    s.top = 0;
    s.pc = cp->base;
    ctx->frame_index = 0;
    ctx->frames[0] = CallFrame{};
    ctx->frame = &ctx->frames[0];
    ctx->block = cp->base;
    ctx->freed_holder = s.hash;
    ctx->run_depth = 1;
    sync_frame_bounds(ctx);
    output_state_load(ctx);
    ThreadRunState& keys = thread_run_state();
    keys.workspace = s.workspace;
    keys.program = s.program->info;
    keys.context = ctx;
    keys.program_record = cp;
    g_run.stop_line = 0;
    g_run.stop_file = 0;
    g_run.stop_frame = base_frame(ctx);
    g_run.lines = 0;
    debug_call_sites_clear(&g_run.calls);
    Target t = target(Rule::Into);
    t.count = 1;
    t.file_id = 0;
    t.frame = ctx->frame;
    const int r = step_loop(s, t);
    if (r != DEBUG_STOPPED) debug_end_run(s);
    return r;
}

int debug_end_run(DebugSession& s) {
    if (g_run.active) {
        StackWhack(s.ctx->ws, s.stack, s.hash, s.top);
        s.top = 0;
        g_run.active = false;
        output_state_store(s.ctx);
    }
    return DEBUG_QUIT;
}

bool debug_run_active() {
    return g_run.active;
}

long debug_lines_executed() {
    return g_run.lines;
}

int debug_cmd_step_into(DebugSession& s, int count) {
    Target t = target(Rule::Into);
    t.count = count < 1 ? 1 : count;
    return run_command(s, t);
}

int debug_cmd_step_over(DebugSession& s, int count) {
    Target t = target(Rule::Over);
    t.count = count < 1 ? 1 : count;
    return run_command(s, t);
}

int debug_cmd_step_out(DebugSession& s) {
    return run_command(s, target(Rule::Out));
}

int debug_cmd_run_to_end(DebugSession& s) {
    return run_command(s, target(Rule::End));
}

int debug_cmd_run_to_location(DebugSession& s, const char* file, int line, int period, bool stop) {
    if (line < 0) return DEBUG_STOPPED;
    Target t = target(file && *file ? Rule::FileLine : Rule::Line, stop);
    t.line = line;
    t.period = period < 1 ? 1 : period;
    if (t.rule == Rule::FileLine) {
        t.file = debug_resolve_file(s.program->info->workspace->info, file);
        if (t.file.empty()) return DEBUG_STOPPED;
    }
    return run_command(s, t);
}

int debug_cmd_run_to_proc(DebugSession& s, const char* name, int period, bool stop) {
    const int64_t id = procedure_identity(s.program->info->workspace->info, name);
    if (id < 0) return DEBUG_STOPPED;
    Target t = target(Rule::Proc, stop);
    t.proc = uint64_t(id);
    t.period = period < 1 ? 1 : period;
    return run_command(s, t);
}

int debug_cmd_run_to_count(DebugSession& s, long count, bool stop) {
    if (count <= g_run.lines) return DEBUG_STOPPED;
    Target t = target(Rule::Count, stop);
    t.count = count;
    return run_command(s, t);
}

uint32_t debug_current_line(const ExecContext* ctx) {
    return ctx->line;
}

std::string debug_current_file_name(const ExecContext* ctx) {
    return file_name_of(ctx->ws, ctx->file_id);
}

std::string debug_current_proc_name(const ExecContext* ctx) {
    if (ctx->frame == base_frame(ctx) || ctx->call_depth == 0) return "<mps>";
    char name[64] = "";
    global_name_by_record(ctx->ws, ctx->frame->record, name);
    return name;
}

bool debug_is_procedure(WorkspaceInfo* ws, const char* name) {
    return procedure_identity(ws, name) >= 0;
}

std::string debug_resolve_file(WorkspaceInfo* ws, const char* name) {
    std::string path;
    if (!ws || find_source_file(&path, name, ws) != 0) return "";
    return path;
}

int debug_line_bp_add(const char* file, int line, int period, const ExecContext* ctx) {
    if (line < 0) return -1;
    WorkspaceInfo* ws = ctx->ws;
    const std::string name = file && *file ? std::string(file) : debug_current_file_name(ctx);
    const std::string resolved = debug_resolve_file(ws, name.c_str());
    if (resolved.empty()) return -1;
    for (size_t i = 0; i < g_line_bps.size(); ++i) {
        LineBreakpoint& bp = g_line_bps[i];
        if (bp.line == line && file_name_of(ws, bp.file_id) == resolved) {
            bp.period = period < 1 ? 1 : period;
            bp.passes = 0;
            return int(i);
        }
    }
    const int id = source_file_id_lookup(ws->source_files, resolved.c_str());
    if (id == 0) {
        fputs("\nFile not used by current program\n", stdout);
        return -1;
    }
    g_line_bps.push_back({uint32_t(id), line, period < 1 ? 1 : period, 0});
    return int(g_line_bps.size());
}

int debug_line_bp_remove(const char* file, int line, const ExecContext* ctx) {
    if (line < 0) return -1;
    const std::string name = file && *file ? std::string(file) : debug_current_file_name(ctx);
    const std::string resolved = debug_resolve_file(ctx->ws, name.c_str());
    if (resolved.empty()) return -1;
    const int id = source_file_id_lookup(ctx->ws->source_files, resolved.c_str());
    for (auto it = g_line_bps.begin(); it != g_line_bps.end(); ++it)
        if (int(it->file_id) == id && it->line == line) {
            g_line_bps.erase(it);
            return 0;
        }
    return -1;
}

void debug_line_bp_clear() {
    g_line_bps.clear();
}

int debug_line_bp_count() {
    return int(g_line_bps.size());
}

int debug_proc_bp_add(const char* name, int period, WorkspaceInfo* ws) {
    const int64_t id = procedure_identity(ws, name);
    if (id < 0) return -1;
    for (size_t i = 0; i < g_proc_bps.size(); ++i)
        if (strcasecmp(g_proc_bps[i].name.c_str(), name) == 0) {
            g_proc_bps[i].identity = uint64_t(id);
            g_proc_bps[i].period = period < 1 ? 1 : period;
            g_proc_bps[i].passes = 0;
            return int(i);
        }
    g_proc_bps.push_back({name, uint64_t(id), period < 1 ? 1 : period, 0});
    return int(g_proc_bps.size());
}

int debug_proc_bp_remove(const char* name) {
    if (!name || !*name) return -1;
    for (auto it = g_proc_bps.begin(); it != g_proc_bps.end(); ++it)
        if (strcasecmp(it->name.c_str(), name) == 0) {
            g_proc_bps.erase(it);
            return 0;
        }
    return -1;
}

void debug_proc_bp_clear() {
    g_proc_bps.clear();
}

int debug_proc_bp_count() {
    return int(g_proc_bps.size());
}

void debug_list_breakpoints(const ExecContext* ctx) {
    if (g_proc_bps.empty() && g_line_bps.empty()) {
        puts("No breakpoints");
        return;
    }
    if (!g_proc_bps.empty()) {
        printf("%-32s  %6s  %6s\n", "Proc name", "Period", "Count");
        printf("%-32s  %6s  %6s\n", "--------------------------------", "------", "------");
        for (const ProcBreakpoint& bp : g_proc_bps)
            printf("%-32s %6d %6d\n", bp.name.c_str(), bp.period, bp.passes);
        puts("");
    }
    if (!g_line_bps.empty()) {
        printf("%-50s  %6s  %6s  %6s\n", "File name", "Line", "Period", "Count");
        printf("%-50s  %6s  %6s  %6s\n", "--------------------------------------------------",
               "------", "------", "------");
        for (const LineBreakpoint& bp : g_line_bps)
            printf("%-50s  %6d  %6d  %6d\n", file_name_of(ctx->ws, bp.file_id).c_str(), bp.line,
                   bp.period, bp.passes);
        puts("");
    }
}
