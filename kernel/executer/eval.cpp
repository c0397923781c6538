// Running source text inside a run (`eval`): the text compiles into a
// throw-away program record, in the running procedure's scope when asked,
// and its code runs with a nested executer loop in the caller's context on
// the caller's operand stack.
#include "run_text.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "codeword.h"
#include "compiler.h"
#include "engine_global.h"
#include "enorvik.h"
#include "error_text.h"
#include "errors.h"
#include "executer.h"
#include "executer/decoded.h"
#include "executer/hot_words.h"
#include "globals.h"
#include "interrupt.h"
#include "opcodes.h"

namespace {

// Statements that would leave the code of the text for the caller's code
// (retp, return), leave a return address behind in the caller's gosub
// stack (gosub), replace code that may be running (procedure definitions)
// or free the workspace under the running program (new). The nested run
// cannot give control back after them, so a text that holds one of these
// words outside its quoted strings (after a label or a comment too) is
// refused before it compiles. 0, or the error number to post with the word.
int refused_statement(const char* text, char* word, size_t size) {
    static const struct {
        const char* word;
        int error;
    } refused[] = {{"retp", ERR_RETP_OUTSIDE_PROC},
                   {"return", ERR_RETP_OUTSIDE_PROC},
                   {"proc", ERR_PROC_DEFINITION_NOT_ALLOWED},
                   {"keyword", ERR_PROC_DEFINITION_NOT_ALLOWED},
                   {"fn", ERR_PROC_DEFINITION_NOT_ALLOWED},
                   {"endp", ERR_PROC_DEFINITION_NOT_ALLOWED},
                   {"gosub", ERR_RESERVED_WORD},
                   {"new", ERR_RESERVED_WORD}};
    const auto name_char = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (const char* p = text; *p;) {
        if (*p == '"') {
            for (++p; *p && *p != '"'; ++p)
                if (*p == '\\' && p[1]) ++p;
            if (*p) ++p;
            continue;
        }
        if (!name_char(*p)) {
            ++p;
            continue;
        }
        size_t n = 0;
        while (name_char(p[n])) {
            if (n + 1 < size) word[n] = p[n];
            ++n;
        }
        word[n + 1 < size ? n : size - 1] = '\0';
        p += n;
        for (const auto& r : refused)
            if (strcasecmp(word, r.word) == 0) return r.error;
    }
    return 0;
}

// Gives the record the running procedure's local table, so that names in
// the text resolve to its locals first. The table cannot grow: the frame
// has no slots for new locals.
bool enter_procedure_scope(cpd* cp, WorkspaceInfo* ws, const ExecContext* ctx) {
    if (ctx->call_depth <= 0 || !ctx->frame || ctx->frame->record == 0) return true;
    const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(ctx->frame->record));
    if (!rec || !rec->value.data) return true;
    // A record given a data value while the procedure runs (varput over its
    // name) holds no local table: the text then sees the globals alone.
    if (!hot::holds_code(rec)) return true;
    const auto* block = static_cast<const CompiledProcedure*>(rec->value.data);
    if (block->magic != COMPILED_PROCEDURE_MAGIC) return true;
    const uint32_t entries = block->table_entries;
    auto* table =
        static_cast<ProcTableEntry*>(calloc(entries ? entries : 1, sizeof(ProcTableEntry)));
    if (!table) return false;
    std::memcpy(table, procedure_local_table(block), entries * sizeof(ProcTableEntry));
    cp->locals = table;
    cp->proc_open = 1;
    cp->proc_type_word = rec->value.type;
    cp->other_locals = block->other_locals;
    cp->max_proc_locals = entries ? entries : 1;
    global_name_by_record(ws, ctx->frame->record, cp->proc_name);
    return true;
}

int store(int number) {
    set_thread_error(number);
    return number;
}

// Every nested run of a text stands on the C stack of the runs around it (a
// compilation and an executer loop each), whatever procedure calls lie in
// between: a text that calls a procedure that evaluates a text again, and so
// on, ends with a full stack once the nesting passes this depth, well before
// the thread's stack would overflow.
constexpr int MAX_NESTED_TEXT_RUNS = 64;
std::mutex g_text_compile;
thread_local int t_nested_text_runs = 0;

struct NestedTextRun {
    NestedTextRun() { ++t_nested_text_runs; }
    ~NestedTextRun() { --t_nested_text_runs; }
    NestedTextRun(const NestedTextRun&) = delete;
    NestedTextRun& operator=(const NestedTextRun&) = delete;
};

} // namespace

int run_text(const char* text, WorkspaceHandle_struct* wh, ProgramInfo_struct* program,
             ExecContext* ctx, cpd* record, ValueDescriptor* stack, int* status, int global_scope) {
    if (std::strlen(text) > RUN_TEXT_MAX) {
        engine_log(ERR_STATEMENT_TOO_LONG, text);
        return store(ERR_STATEMENT_TOO_LONG);
    }
    WorkspaceInfo* ws = wh ? wh->info : ctx->ws;
    if (t_nested_text_runs >= MAX_NESTED_TEXT_RUNS) return store(ERR_STACK_FULL);
    const NestedTextRun nested;
    char word[40];
    if (const int refused = refused_statement(text, word, sizeof word)) {
        compile_error_message(ws ? ws->error_log_path : "", error_text(refused), word, "", 0, 0,
                              refused);
        return store(ERR_COMPILE_FAILED);
    }
    cpd* cp = cpd_create();
    if (!cp) return store(ERR_NO_MEMORY);
    cp->ws = ws;
    if (!global_scope && !enter_procedure_scope(cp, ws, ctx)) {
        cpd_free(cp);
        return store(ERR_NO_MEMORY);
    }
    const uint32_t locals_before = cp->other_locals;
    int interrupted = 0;
    int failed;
    {
        // Texts that tasks evaluate at once compile one at a time: a
        // compilation enters new names in the workspace's tables and loads
        // the library procedures the text calls, and a second compilation
        // meeting a name half entered would call a procedure that has no
        // definition yet.
        const std::lock_guard<std::mutex> one_at_a_time(g_text_compile);
        failed = compile_program(cp, 1, text, nullptr, 0, 0, &interrupted);
    }
    const bool grew = cp->proc_open && cp->other_locals != locals_before;
    free(cp->locals);
    cp->locals = nullptr;
    const uint64_t tid = current_thread_id();
    if (interrupted || check_interrupt(ws, nullptr, nullptr, tid) != 0) {
        remove_thread_interrupt(tid);
        cpd_free(cp);
        return store(ERR_USER_INTERRUPT);
    }
    if (failed || grew || cp->program_size == 0 || !cp->base) {
        cpd_free(cp);
        return store(ERR_COMPILE_FAILED);
    }
    tbbAddressHash* holder = nullptr;
    if (const int e = create_address_hash(&holder)) {
        cpd_free(cp);
        return store(e);
    }
    // The text's statements stand on the caller's operands: the unwinding
    // floor and the running frame's top move up to the stack top for the
    // nested run, so that neither a failure nor a call statement of the text
    // frees what lies below. The caller's position is put back afterwards.
    const uint64_t saved_floor = stack[0].count;
    const int32_t saved_frame_top = ctx->frame ? ctx->frame->top : 0;
    const uint32_t saved_line = ctx->line, saved_file = ctx->file_id;
    const char* const saved_block = ctx->block;
    stack[0].count = uint32_t(*status);
    if (ctx->frame) ctx->frame->top = *status;
    ctx->block = cp->base;
    const int result = exloop(wh, program, ctx, record, cp->base, cp->program_size, cp->base, stack,
                              holder, status);
    stack[0].count = saved_floor;
    if (ctx->frame) ctx->frame->top = saved_frame_top;
    sync_frame_bounds(ctx);
    ctx->line = saved_line;
    ctx->file_id = saved_file;
    ctx->block = saved_block;
    free_address_hash(&holder);
    // The text's code goes now, and a later text may be compiled into the
    // same memory: its decoded form must not be taken for the new code's.
    decoded::forget_block(cp->base);
    cpd_free(cp);
    switch (result) {
    case EXLOOP_FINISHED:
        return 0;
    case EXLOOP_FAILED:
        return store(ERR_EXECUTE_FAILED);
    case EXLOOP_INTERRUPTED:
        return store(ERR_USER_INTERRUPT);
    case EXLOOP_END:
        return store(ERR_END);
    case EXLOOP_STOP:
        return store(ERR_STOP);
    default:
        return -*status;
    }
}

int run_text_in_current_context(const char* text, int global_scope) {
    ThreadRunState& keys = thread_run_state();
    auto* status = static_cast<int*>(keys.status_word);
    if (!text || !keys.context || !keys.operand_stack || !status) return ERR_EXECUTE_FAILED;
    return run_text(text, keys.workspace, keys.program, keys.context,
                    static_cast<cpd*>(keys.program_record), keys.operand_stack, status,
                    global_scope);
}

int run_text_in_procedure_scope(const char* text) {
    return run_text_in_current_context(text, 0);
}

int run_text_at_global_scope(const char* text) {
    return run_text_in_current_context(text, 1);
}

int op_eval(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
            int top) {
    const int nargs = count_marked_args(1, 3, EVAL, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 3, EVAL, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int first = top - nargs + 1;
    int32_t flags[2] = {1, 0}; // trap, global
    for (int i = 1; i < nargs; ++i)
        if (value_get_int(&stack[first + i], &flags[i - 1]) != 0)
            return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    ValueDescriptor* arg = &stack[first];
    const char* text = nullptr;
    if (type_code(arg) == STRING) {
        if (arg->cols < 2 || !arg->data)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        text = static_cast<const char*>(arg->data);
    } else if (type_code(arg) == STRARRAY) {
        text = value_string_ptr_at(arg, 0);
    }
    if (!text) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    char* copy = strndup(text, type_code(arg) == STRING ? size_t(arg->cols) : std::strlen(text));
    if (!copy) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    ThreadRunState& keys = thread_run_state();
    int status = top;
    const int r = run_text(copy, keys.workspace, keys.program, ctx,
                           static_cast<cpd*>(keys.program_record), stack, &status, flags[1]);
    free(copy);
    // A system statement in the text (in a procedure it called) has reset
    // the workspace and asked the host to end: the run ends there, as at a
    // system statement of its own, before anything reads the cleared globals.
    if (r == 0 && ws->exit_requested) {
        // What this run still holds on its stack (the text among it) goes
        // with the workspace, as at the run's own system statement.
        StackWhack(ws, stack, hash, top);
        ctx->run_status = 1;
        return -1;
    }
    if (r == 0 && status != top)
        return raise_error(ws, stack, hash, status > top ? status : top, ERR_WRONG_RETURN_COUNT);
    if (r != 0) {
        if (flags[0] != 0 || status < 0) return raise_error(ws, stack, hash, top, r > 0 ? r : -r);
        set_thread_error(0);
    }
    for (int i = top; i >= first; --i) value_release_typed(ws, &stack[i]);
    value_release_typed(ws, &stack[first - 1]);
    value_set_scalar(&stack[first - 1], r);
    return first - 1;
}
