// The session's debugger: a debug run starts paused at the program's first
// statement and then runs and steps command by command. The program's code
// words are fed one at a time to the single-step executer; GOTO is followed
// here, statement boundaries are found by the line markers, and at each
// boundary the breakpoints and the command's own rule decide whether the run
// pauses. Between commands everything the run needs stays in the session.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "call_stack.h"
#include "engine_locale.h"
#include "codeword.h"
#include "compiler.h"
#include "engine_global.h"
#include "enorvik.h"
#include "enorvik_args.h"
#include "errors.h"
#include "executer.h"
#include "flow.h"
#include "globals.h"
#include "interrupt.h"
#include "library.h"
#include "name_tables.h"
#include "opcodes.h"
#include "paths.h"
#include "print.h"
#include "source_files.h"
#include "strucsup.h"
#include "uidebug/ide_internal.h"

namespace {

// Breakpoint arrays grow by this many entries at a time, so the capacity goes 0, 10, 20 and so on.
constexpr int32_t BREAKPOINT_GROWTH = 10;
constexpr int PROC_NAME_CHARS = 32;

// What ends a command besides a breakpoint: Run has no rule of its own, Into counts statements in
// every frame, Over leaves out those in deeper frames, and Out waits for a frame below the one the
// command began in.
enum class Rule { Run, Into, Over, Out };

bool active(const IdeSession_struct* s) {
    return s && s->debugger_active;
}

// All four words are swallowed while the markers of one statement are gathered, but step_machine
// lets only T_LINE and T_FILE open a statement.
bool is_line_marker(uint32_t word) {
    return word == T_LINE || word == T_FILE || word == T_SRCLINE || word == T_SRCFILE;
}

// The first frame, a missing frame and a call depth of zero all count as the main program and give
// "<mps>". Other names are cut to PROC_NAME_CHARS, so the buffer needs room for 33 bytes.
void current_procedure(const IdeDebugRun& run, char* buffer) {
    const ExecContext& ctx = run.ctx;
    if (!ctx.frame || ctx.frame == &ctx.frames[0] || ctx.call_depth == 0) {
        std::strcpy(buffer, "<mps>");
        return;
    }
    char name[GLOBAL_NAME_LENGTH + 1];
    global_name_by_record(ctx.ws, ctx.frame->record, name);
    ide_copy_text(buffer, name, PROC_NAME_CHARS + 1);
}

// Keeps where the run stopped on an error: the line, file, procedure and
// the error's text (empty when the executer posted it without its number).
int record_error(IdeDebugRun& run, int number, int result) {
    // The place is taken from the context now, because ide_session_debug_end zeroes the context
    // while these copies stay readable through ide_session_last_error.
    run.error_line = int32_t(run.ctx.line);
    run.error_file[0] = '\0';
    source_file_name(run.ctx.ws ? run.ctx.ws->source_files : nullptr, int(run.ctx.file_id),
                     run.error_file);
    run.error_text[0] = '\0';
    if (number > 0) {
        char text[120];
        ide_copy_text(run.error_text, copy_error_text(text, number), IDE_PATH_SIZE);
    }
    // The result is handed straight back so that execute_word can record the error and leave in
    // one statement.
    current_procedure(run, run.error_procedure);
    return result;
}

// Carries out one word already read: 0 to go on, or the command's result.
int execute_word(IdeDebugRun& run, uint32_t word) {
    // The executer works on a signed stack top, so the session's unsigned one goes through a local
    // copy; a negative value coming back is stored as 0.
    int32_t top = int32_t(run.top);
    const int r = exloop_debug(word, run.workspace, run.program->info, &run.ctx, run.record,
                               run.stack, run.freed, &top, &run.pc);
    run.top = uint32_t(top < 0 ? 0 : top);
    // A result of -1 together with run status 1 ends the run without recording an error. With any
    // other status it is an error whose number is not known, recorded as number 0 with an empty
    // text.
    if (r == -1) {
        if (run.ctx.run_status == 1) return -1;
        return record_error(run, 0, -ENOENT);
    }
    // Below -1 the result is the negated error number: -36 is recorded as error 36.
    if (r < -1) return record_error(run, -r, -ENOENT);
    // A system statement has ended the run and cleared the workspace: the
    // code after it would name globals that are gone, so it is not run.
    if (word == SYSTEM) return -1;
    // Interrupts are looked at after each word rather than at statement boundaries, so a break
    // also ends a run in the middle of a statement.
    if (interrupt_pending(&run.ctx)) {
        print_break_message(&run.ctx);
        return -ESRCH;
    }
    return 0;
}

// The line breakpoint that a run to a line has set for itself, and the
// frame the run began in.
struct RunTo {
    // Stays 0 until ide_session_run_to_line has set its breakpoint and copies the file id from it.
    uint32_t file_id;
    int32_t line;
    // Compared by address with other frames of the same context, where a caller's frame lies below
    // the frame it called.
    const CallFrame* begun_in;
};

// A line breakpoint of the statement just begun has come round: its counter
// restarts. Breakpoints after the one that fires are not counted. Back on
// the calling line behind a call, the breakpoints counted the line when it
// was reached; only a run to the line that began inside the call comes to
// it here.
bool line_breakpoint_fires(IdeDebugRun& run, bool resumed, const RunTo* to) {
    // True when the call being resumed was made from a frame below the starting one. A run begun
    // in frames[2] that returns to frames[1] counts the calling line; a run begun in frames[1] has
    // already had its chance to count it.
    const bool to_counts = to && run.calls.resumed.frame < to->begun_in;
    for (int32_t i = 0; i < run.line_bp_count; ++i) {
        LineBreakpoint_struct& bp = run.line_bps[i];
        if (bp.file_id != run.ctx.file_id || (bp.line != 0 && uint32_t(bp.line) != run.ctx.line))
            continue;
        // On a resumed line every breakpoint but the run's own target is passed over; otherwise
        // one line holding a call would be counted twice.
        if (resumed && !(to_counts && bp.file_id == to->file_id && bp.line == to->line)) continue;
        // With cycles 3 the first two passes leave the counter at 1 and 2, and the third resets it
        // to 0 and fires.
        if (++bp.passes >= bp.cycles) {
            bp.passes = 0;
            return true;
        }
    }
    return false;
}

// After a call: the breakpoints of the procedure entered count the call.
bool proc_breakpoint_fires(IdeDebugRun& run) {
    // There is no early return here, unlike in line_breakpoint_fires: every breakpoint on the
    // entered procedure gets its count even when another has fired.
    bool fired = false;
    for (int32_t i = 0; i < run.proc_bp_count; ++i) {
        ProcBreakpoint_struct& bp = run.proc_bps[i];
        // The counter is raised last in the condition, so a breakpoint on some other procedure is
        // not advanced by this call.
        if (run.ctx.frame && bp.record == run.ctx.frame->record && ++bp.passes >= bp.period) {
            bp.passes = 0;
            fired = true;
        }
    }
    return fired;
}

// Compares line and file but not the frame, so a recursive call that reaches the same line still
// counts as being on it.
bool on_stop_line(const IdeDebugRun& run) {
    return int32_t(run.ctx.line) == run.stop_line && run.ctx.file_id == run.stop_file;
}

bool counted_down(const IdeDebugRun& run, int32_t* count) {
    if (on_stop_line(run)) return false;
    return --*count == 0;
}

bool rule_stops(const IdeDebugRun& run, Rule rule, int32_t* count, const CallFrame* begun_in) {
    switch (rule) {
    case Rule::Run:
        return false;
    case Rule::Into:
        return counted_down(run, count);
    case Rule::Over:
        // Statements in called procedures are skipped without using up the count. A return to the
        // caller gives a lower frame, which does count, so stepping over the last statement of a
        // procedure can pause in its caller.
        if (run.ctx.frame > run.stop_frame) return false;
        return counted_down(run, count);
    case Rule::Out:
        // Nothing lies below the first frame, so from there this rule is never met and the run
        // goes on to a breakpoint or its end.
        return run.ctx.frame < begun_in;
    }
    return false;
}

// The loop behind all run and step commands. It returns 0 when the run has paused at a statement
// and can be continued; any other value means that there was no run to continue or that
// execute_word ended it.
int step_machine(IdeSession_struct* s, Rule rule, int32_t count, const RunTo* to = nullptr) {
    if (!s) return -ESRCH;
    if (!active(s)) return -1;
    IdeDebugRun& run = s->run;
    const CallFrame* begun_in = run.ctx.frame;
    bool proc_stop = false;
    for (;;) {
        const uint32_t word = code_read_u32(run.pc);
        // The jump only moves the code pointer and never reaches the executer, so interrupts are
        // not checked on it.
        if (word == GOTO) {
            run.pc = code_goto_target(run.pc);
            continue;
        }
        // Taken before the word runs, because a call or return changes the context that the
        // tracking must compare against.
        const DebugCallSite before = debug_call_site(&run.ctx);
        if (int r = execute_word(run, word)) return r;
        debug_call_sites_track(&run.calls, &run.ctx, word, before);
        if (is_call_opcode(word)) {
            // The stop is only remembered here. The pause waits for the next statement marker,
            // when the context holds the line and file of the statement to be shown.
            if (proc_breakpoint_fires(run)) proc_stop = true;
            continue;
        }
        if (word != T_LINE && word != T_FILE) continue;
        // The markers of one statement run together before it counts.
        while (is_line_marker(code_peek_u32(run.pc))) {
            // The word was only peeked at in the loop condition; reading it here moves the code
            // pointer past it.
            const uint32_t marker = code_read_u32(run.pc);
            if (int r = execute_word(run, marker)) return r;
        }
        ++run.statements;
        const bool resumed = debug_call_sites_resumes(&run.calls, &run.ctx);
        // The line breakpoints are asked first, so their counters advance even when a procedure
        // breakpoint already forces the stop.
        bool stop = line_breakpoint_fires(run, resumed, to) || proc_stop;
        if (!stop) stop = rule_stops(run, rule, &count, begun_in);
        if (stop) {
            // The next step command measures from this place: on_stop_line uses the line and file,
            // and Rule::Over uses the frame.
            run.stop_line = int32_t(run.ctx.line);
            run.stop_file = run.ctx.file_id;
            run.stop_frame = run.ctx.frame;
            return 0;
        }
    }
}

// The names are strdup copies owned by the entries and must be freed before the count drops. The
// array itself keeps its capacity for later breakpoints.
void clear_proc_breakpoints(IdeDebugRun& run) {
    for (int32_t i = 0; i < run.proc_bp_count; ++i) std::free(run.proc_bps[i].name);
    run.proc_bp_count = 0;
}

// The file's id in the workspace's source-file list, found by the name as
// given and by its normalised form along the source path; 0 when the
// workspace never compiled it, -1 when no such file exists.
int source_id_of(WorkspaceInfo_struct* ws, const char* path) {
    if (!ws || !path) return -1;
    // The path search gets a private copy to rewrite into the normalised name, which leaves the
    // caller's path intact for the second lookup.
    char name[KPATH_BUFFER];
    ide_copy_text(name, path, sizeof name);
    if (!find_file_on_path(ws->src_path_effective, name)) return -1;
    const int id = source_file_id_lookup(ws->source_files, name);
    return id ? id : source_file_id_lookup(ws->source_files, path);
}

// Makes sure one more entry fits. The entries are moved by realloc, so they must stay plain data
// without constructors; a null array with capacity 0 is a valid start.
template <class T> bool make_room(T** entries, int32_t count, int32_t* capacity) {
    if (count < *capacity) return true;
    void* grown = std::realloc(*entries, size_t(*capacity + BREAKPOINT_GROWTH) * sizeof(T));
    // After a failed realloc the old block is still valid, so array and capacity are left as they
    // were and the existing breakpoints survive.
    if (!grown) return false;
    *entries = static_cast<T*>(grown);
    *capacity += BREAKPOINT_GROWTH;
    return true;
}

// The index counts from 0, while the numbers handed to the host count from 1, hence the "at + 1"
// in the callers.
int line_breakpoint_index(const IdeDebugRun& run, int id, int32_t line) {
    for (int32_t i = 0; i < run.line_bp_count; ++i)
        if (int(run.line_bps[i].file_id) == id && run.line_bps[i].line == line) return i;
    return -1;
}

// Case is ignored, so "Foo" and "foo" share one breakpoint.
int proc_breakpoint_index(const IdeDebugRun& run, const char* name) {
    for (int32_t i = 0; i < run.proc_bp_count; ++i)
        if (strcasecmp(run.proc_bps[i].name, name) == 0) return i;
    return -1;
}

// The global record of a procedure, function or keyword, or -1.
int64_t procedure_record(WorkspaceInfo_struct* ws, const char* name) {
    // The offset found here is what a breakpoint keeps as its record and what
    // proc_breakpoint_fires compares with the entered frame's record.
    const int64_t offset = global_symbol_lookup(ws, name, 0);
    const GlobalSymbolRecord* rec = offset >= 0 ? global_symbol_record(ws, offset) : nullptr;
    if (!rec) return -1;
    const uint32_t kind = rec->kind;
    return kind == PROC || kind == FUN || kind == KEYWORD ? offset : -1;
}

} // namespace

extern "C" {

// Returns 0 with the run paused at its first statement, -1 when a run is already active, and 1
// when the program cannot be started. The host is expected to end the run with
// ide_session_debug_release_stack followed by ide_session_debug_end.
int ide_session_debug_start(IdeSession_struct* session, ProgramHandle_struct* program) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (session->debugger_active) return -1;
    if (!program || program->magic != PROGRAM_MAGIC || !program->info || !program->info->cpd)
        return 1;
    WorkspaceHandle_struct* wh = program->info->workspace;
    cpd* record = reinterpret_cast<cpd*>(program->info->cpd);
    if (!wh || wh->magic != WORKSPACE_MAGIC || !record->base || record->program_size == 0) return 1;
    WorkspaceInfo_struct* ws = wh->info;
    IdeDebugRun& run = session->run;
    // A negative slot limit counts as 0, and 12 descriptors are added: a limit of 100 gives 112.
    const size_t slots = size_t(ws->local_slot_limit > 0 ? ws->local_slot_limit : 0) + 12;
    auto* stack = static_cast<ValueDescriptor*>(std::calloc(slots, sizeof(ValueDescriptor)));
    // Nothing in the session has changed yet, so this failure needs no clean-up.
    if (!stack) return 1;

    run.session = session;
    run.workspace = wh;
    run.program = program;
    run.record = record;
    run.pc = record->base;
    run.stack = stack;
    // Must be set before the first step below, since step_machine refuses an inactive session.
    session->debugger_active = 1;
    // Line numbers are switched on for the length of the run; ide_session_debug_end puts the saved
    // setting back.
    run.saved_line_numbers = ws->line_numbers;
    ws->line_numbers = 1;
    clear_interrupt_flags();

    // A new run starts without breakpoints, counts or a last error.
    ide_session_clear_all_breakpoints(session);
    run.statements = 0;
    // No pause has happened yet. With line and file at 0 the first real statement is not taken for
    // the last stopping place, so the opening step counts it.
    run.stop_line = 0;
    run.stop_file = 0;
    run.top = 0;
    run.error_line = 0;
    run.error_file[0] = run.error_procedure[0] = run.error_text[0] = '\0';
    run.interrupt_word = 0;
    debug_call_sites_clear(&run.calls);
    exec_context_start(&run.ctx, program, ws, &run.interrupt_word);
    ExecContext& ctx = run.ctx;
    ctx.frame_index = 0;
    ctx.frame = &ctx.frames[0];
    ctx.block = record->base;
    ctx.run_depth = 1;
    sync_frame_bounds(&ctx);
    output_state_load(&ctx);
    run.stop_frame = ctx.frame;

    run.freed = nullptr;
    // From here on a failure goes through ide_session_debug_end, which frees the stack array and
    // restores the line number setting.
    if (create_address_hash(&run.freed) != 0) {
        ide_session_debug_end(session);
        return 1;
    }
    ctx.freed_holder = run.freed;
    // Code entered from outside the loop (foreign calls) finds the run here.
    ThreadRunState& keys = thread_run_state();
    keys.workspace = wh;
    keys.program = program->info;
    keys.context = &ctx;
    keys.program_record = record;

    // Any result but 0 means that the program ended or failed before it reached a first statement,
    // and the whole run is taken down again.
    if (ide_session_step_into(session, 1) == 0) return 0;
    ide_session_debug_release_stack(session);
    ide_session_debug_end(session);
    return 1;
}

// Releases the values on the run's stack but keeps the array. It needs the context and the
// freed-address table, so it has to come before ide_session_debug_end; with top set to 0
// afterwards, a second call has no entries left to release.
void ide_session_debug_release_stack(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session || !session->run.stack) return;
    IdeDebugRun& run = session->run;
    run.ctx.run_depth = 0;
    StackWhack(run.ctx.ws, run.stack, run.freed, int(run.top));
    run.top = 0;
}

// The stack pointer tells whether a run exists, so a second call does nothing. Breakpoints, the
// statement count and the last error are left alone and can still be queried.
void ide_session_debug_end(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session || !session->run.stack) return;
    IdeDebugRun& run = session->run;
    session->debugger_active = 0;
    WorkspaceInfo_struct* ws = run.ctx.ws;
    // The output state and loop tables are reached through the context, so both are dealt with
    // before it is zeroed below.
    output_state_store(&run.ctx);
    release_loop_tables(&run.ctx);
    // Structures the program defined become visible to the host.
    if (ws && ws->structs)
        if (StructDefList* defs = struct_defs_working(ws)) struct_defs_publish(ws, defs);
    std::memset(static_cast<void*>(&run.ctx), 0, sizeof run.ctx);
    if (ws) ws->line_numbers = run.saved_line_numbers;
    free_address_hash(&run.freed);
    std::free(run.stack);
    run.stack = nullptr;
    run.stop_frame = nullptr;
    ThreadRunState& keys = thread_run_state();
    // The thread's entry is cleared only if it still points at this run; one that belongs to
    // another context is left alone.
    if (keys.context == &run.ctx) keys = ThreadRunState{};
}

int ide_session_run(IdeSession_struct* session) {
    EngineLocaleScope locale;
    return step_machine(session, Rule::Run, 0);
}

// Sets a temporary line breakpoint, runs, and clears it again whatever the result, so the target
// does not stop later runs.
int ide_session_run_to_line(IdeSession_struct* session, const char* file, int32_t line,
                            int32_t cycles) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    const int number = ide_session_breakpoint_set(session, file, line, cycles);
    RunTo to{0, line, session->run.ctx.frame};
    // Breakpoint numbers count from 1, so number 1 is entry 0.
    if (number > 0) to.file_id = session->run.line_bps[number - 1].file_id;
    const int r = step_machine(session, Rule::Run, 0, number > 0 ? &to : nullptr);
    ide_session_breakpoint_clear(session, file, line);
    return r;
}

int ide_session_step_into(IdeSession_struct* session, int32_t count) {
    EngineLocaleScope locale;
    return step_machine(session, Rule::Into, count);
}

int ide_session_step_over(IdeSession_struct* session, int32_t count) {
    EngineLocaleScope locale;
    return step_machine(session, Rule::Over, count);
}

int ide_session_step_out(IdeSession_struct* session) {
    EngineLocaleScope locale;
    return step_machine(session, Rule::Out, 0);
}

int ide_session_current_line(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    return int(session->run.ctx.line);
}

int ide_session_current_file(IdeSession_struct* session, char* buffer) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!buffer) return -ENOENT;
    buffer[0] = '\0';
    WorkspaceInfo_struct* ws = ide_workspace(session);
    source_file_name(ws ? ws->source_files : nullptr, int(session->run.ctx.file_id), buffer);
    return 0;
}

int ide_session_current_procedure(IdeSession_struct* session, char* buffer) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!buffer) return -ENOENT;
    current_procedure(session->run, buffer);
    return 0;
}

int ide_session_lines_executed(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    return session->run.statements;
}

// Each output may be null. The size n applies to each of the three text buffers and is capped at
// IDE_PATH_SIZE; with n of 0 or less only the line is written.
int ide_session_last_error(IdeSession_struct* session, int32_t* line, char* text, char* file,
                           char* procedure, int32_t n) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    const IdeDebugRun& run = session->run;
    const size_t size = n <= 0 ? 0 : size_t(n > IDE_PATH_SIZE ? IDE_PATH_SIZE : n);
    if (line) *line = run.error_line;
    if (size) {
        if (text) ide_copy_text(text, run.error_text, size);
        if (file) ide_copy_text(file, run.error_file, size);
        if (procedure) ide_copy_text(procedure, run.error_procedure, size);
    }
    return 0;
}

// Returns the breakpoint's number, counted from 1, or -1. The file must exist on disk and be known
// to the workspace as compiled source.
int ide_session_breakpoint_set(IdeSession_struct* session, const char* path, int32_t line,
                               int32_t cycles) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!active(session) || line < 0 || !path) return -1;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const int id = source_id_of(ide_workspace(session), path);
    if (id <= 0) return -1;
    IdeDebugRun& run = session->run;
    if (cycles < 1) cycles = 1;
    const int at = line_breakpoint_index(run, id, line);
    // Setting a breakpoint again on the same line adds no second entry; it takes the new cycles
    // and starts counting afresh.
    if (at >= 0) {
        run.line_bps[at].cycles = cycles;
        run.line_bps[at].passes = 0;
        return at + 1;
    }
    if (!make_room(&run.line_bps, run.line_bp_count, &run.line_bp_capacity)) return -1;
    run.line_bps[run.line_bp_count++] = {uint32_t(id), line, cycles, 0};
    return run.line_bp_count;
}

int ide_session_breakpoint_clear(IdeSession_struct* session, const char* path, int32_t line) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!path) return -ENOENT;
    const int id = source_id_of(ide_workspace(session), path);
    IdeDebugRun& run = session->run;
    const int at = id > 0 ? line_breakpoint_index(run, id, line) : -1;
    if (at < 0) return -1;
    // Closes the gap: clearing entry 1 of 5 moves three entries down. Later breakpoints thereby
    // get a number one lower, so numbers the host has kept may no longer fit.
    std::memmove(&run.line_bps[at], &run.line_bps[at + 1],
                 size_t(run.line_bp_count - at - 1) * sizeof(LineBreakpoint_struct));
    --run.line_bp_count;
    return 0;
}

int ide_session_breakpoints_clear_all(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    // Line breakpoints own no memory of their own, so dropping the count is enough; the array
    // stays for reuse.
    session->run.line_bp_count = 0;
    return 0;
}

int ide_session_breakpoint_count(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    return session->run.line_bp_count;
}

int ide_session_breakpoint_get(IdeSession_struct* session, int32_t number, char* file,
                               int32_t* line, int32_t* cycles, int32_t* counter) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    const IdeDebugRun& run = session->run;
    if (number < 1 || number > run.line_bp_count) return -1;
    const LineBreakpoint_struct& bp = run.line_bps[number - 1];
    if (file) {
        file[0] = '\0';
        WorkspaceInfo_struct* ws = ide_workspace(session);
        source_file_name(ws ? ws->source_files : nullptr, int(bp.file_id), file);
    }
    if (line) *line = bp.line;
    if (cycles) *cycles = bp.cycles;
    // The counter holds the passes since the breakpoint last fired or was set, not a total.
    if (counter) *counter = bp.passes;
    return number;
}

int ide_session_breakpoint_find(IdeSession_struct* session, const char* path, int32_t line,
                                int32_t* cycles, int32_t* counter) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (line < 0) return -1;
    const int id = source_id_of(ide_workspace(session), path);
    // An unknown file gives -ENOENT, whereas a known file without a breakpoint on that line gives
    // -1.
    if (id <= 0) return -ENOENT;
    const IdeDebugRun& run = session->run;
    const int at = line_breakpoint_index(run, id, line);
    if (at < 0) return -1;
    if (cycles) *cycles = run.line_bps[at].cycles;
    if (counter) *counter = run.line_bps[at].passes;
    return at + 1;
}

int ide_session_proc_breakpoint_set(IdeSession_struct* session, const char* name, int32_t period) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!active(session) || !name || !*name) return -1;
    // The name is resolved when the breakpoint is set, so the procedure must already be in the
    // workspace.
    const int64_t record = procedure_record(ide_workspace(session), name);
    if (record < 0) return -1;
    IdeDebugRun& run = session->run;
    if (period < 1) period = 1;
    const int at = proc_breakpoint_index(run, name);
    if (at >= 0) {
        // The record is stored again as well, so setting the breakpoint anew points it at the
        // procedure the name stands for now.
        run.proc_bps[at].record = uint64_t(record);
        run.proc_bps[at].period = period;
        run.proc_bps[at].passes = 0;
        return at + 1;
    }
    // Room is made before the name is copied, so a failure here leaves no copy to free.
    if (!make_room(&run.proc_bps, run.proc_bp_count, &run.proc_bp_capacity)) return -1;
    char* copy = strdup(name);
    if (!copy) return -1;
    run.proc_bps[run.proc_bp_count++] = {copy, uint64_t(record), period, 0};
    return run.proc_bp_count;
}

int ide_session_proc_breakpoint_clear(IdeSession_struct* session, const char* name) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!name || !*name) return -1;
    IdeDebugRun& run = session->run;
    const int at = proc_breakpoint_index(run, name);
    if (at < 0) return -1;
    // The name must be freed before the move, which overwrites this entry and with it the pointer.
    std::free(run.proc_bps[at].name);
    std::memmove(&run.proc_bps[at], &run.proc_bps[at + 1],
                 size_t(run.proc_bp_count - at - 1) * sizeof(ProcBreakpoint_struct));
    --run.proc_bp_count;
    return 0;
}

int ide_session_proc_breakpoints_clear_all(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    clear_proc_breakpoints(session->run);
    return 0;
}

int ide_session_proc_breakpoint_count(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    return session->run.proc_bp_count;
}

int ide_session_proc_breakpoint_get(IdeSession_struct* session, int32_t number, char* name,
                                    int32_t* period, int32_t* counter) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    const IdeDebugRun& run = session->run;
    if (number < 1 || number > run.proc_bp_count) return -1;
    const ProcBreakpoint_struct& bp = run.proc_bps[number - 1];
    // The name buffer must hold IDE_PATH_SIZE bytes, as no size is passed in.
    if (name) ide_copy_text(name, bp.name, IDE_PATH_SIZE);
    if (period) *period = bp.period;
    if (counter) *counter = bp.passes;
    return number;
}

int ide_session_proc_breakpoint_find(IdeSession_struct* session, const char* name, int32_t* period,
                                     int32_t* counter) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    if (!name) return -1;
    const IdeDebugRun& run = session->run;
    const int at = proc_breakpoint_index(run, name);
    if (at < 0) return -1;
    if (period) *period = run.proc_bps[at].period;
    if (counter) *counter = run.proc_bps[at].passes;
    return at + 1;
}

// Needs no active run; ide_session_debug_start also uses it to give a new run an empty set.
int ide_session_clear_all_breakpoints(IdeSession_struct* session) {
    EngineLocaleScope locale;
    if (!session) return -ESRCH;
    ide_session_breakpoints_clear_all(session);
    ide_session_proc_breakpoints_clear_all(session);
    return 0;
}

} // extern "C"
