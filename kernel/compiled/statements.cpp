// The run, compile and saveall statements: their compilers and the handlers
// of RUN, COMPILE and SAVEALL, which connect a running program to compiled
// program files and to other source files.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "codeword.h"
#include "compiled_file.h"
#include "compiler.h"
#include "dataloop.h"
#include "errors.h"
#include "engine_global.h"
#include "enorvik.h"
#include "profiler.h"
#include "executer.h"
#include "executer/decoded.h"
#include "paths.h"
#include "print.h"
#include "text_util.h"
#include "library.h"
#include "opcodes.h"
#include "value.h"

namespace {

bool ends_with_nocase(const char* text, const char* tail) {
    size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && strcasecmp(text + n - m, tail) == 0;
}

// ---- Compiling.

// A string argument: a quoted text with its escapes decoded, "^" and an
// expression giving the text, or a bare word up to a blank, ',' or '='
// (with run, up to ',' or '=' only). 1, 0 after a posted error, -1 when the
// code could not be emitted.
int string_argument(cpd* cp, char** cursor, char** pos, bool run_target, uint32_t file_id,
                    uint32_t line) {
    char* p = *cursor;
    std::string text;
    if (*p == '^') {
        char* expr = skip_blanks(p + 1);
        if (!*expr) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
        cp->assign_state = 2;
        int r = compile_expression(cp, &expr, pos, EXPR_LIST_ITEM, cp->proc_open, file_id, line);
        if (r != 1) {
            if (r == 0 && cp->stmt_errors == 0) ++cp->errors;
            return r;
        }
        *cursor = expr;
        return 1;
    }
    if (*p == '"') {
        const char* q = decode_quoted_text(p, &text);
        if (!q) return compiler_post_error(cp, ERR_STRING_NOT_CLOSED, *cursor, file_id, line);
        p = const_cast<char*>(q) + 1;
    } else {
        while (*p && *p != ',' && *p != '=' && (run_target || *p != ' ')) text += *p++;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        if (text.empty()) return compiler_post_error(cp, ERR_SYNTAX, *cursor, file_id, line);
    }
    if (!emit_string_operand(cp, pos, STRCON_ORVIK, 0, text.c_str(), file_id, line)) return -1;
    *cursor = p;
    return 1;
}

// An option of compile: "-xo", "-roc" or "-roe" (exact case) followed by a
// blank or the end; its index, or -1.
int compile_option(const char* p) {
    static const char* const OPTIONS[] = {"-xo", "-roc", "-roe"};
    for (int i = 0; i < 3; ++i) {
        size_t n = std::strlen(OPTIONS[i]);
        if (std::strncmp(p, OPTIONS[i], n) == 0 && (p[n] == ' ' || p[n] == '\0')) return i;
    }
    return -1;
}

// ---- Running.

WorkspaceHandle_struct* workspace_of(ExecContext_struct* ctx) {
    auto* ph = static_cast<ProgramHandle_struct*>(ctx ? ctx->program : nullptr);
    return ph && ph->info ? ph->info->workspace : nullptr;
}

const char* effective_source_path(const WorkspaceInfo_struct* ws) {
    return ws->src_path_effective ? ws->src_path_effective : ws->src_path;
}

// Unwinds the operand stack, posts number with the name and ends the run as
// failed.
int fail(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
         tbbAddressHash* hash, int top, int number, const char* name) {
    raise_error(ws, stack, hash, top, 0);
    post_runtime_error(ctx, nullptr, number, name, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return -1;
}

// The text of argument slot i into buffer (KPATH_BUFFER bytes; at most 1023
// characters kept): false when the text is longer, for a file name cut
// short would be another file's.
bool argument_text(WorkspaceInfo_struct* ws, const ValueDescriptor* v, char* buffer) {
    const char* t = value_text_first(ws, v);
    return std::snprintf(buffer, 1024, "%s", t ? t : "") < 1024;
}

void release_arguments(WorkspaceInfo_struct* ws, ValueDescriptor* stack, int top, int n) {
    for (int i = 0; i < n; ++i) value_release(ws, &stack[top - i]);
}

// Runs another program on its own and frees it. The caller's output state,
// its print formats and the executer's thread keys are kept across the run;
// a program that ends with stop returns to its caller. The new stack top, or
// a raised error.
int nested_run(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
               tbbAddressHash* hash, int top, ProgramHandle_struct* other) {
    // The other program starts from the output state as this one has it now
    // (a run takes over the stored state), the waiting line included.
    output_state_store(ctx);
    const uint32_t handle = ctx->output_handle;
    const int32_t width = ctx->output_width;
    std::string name(ctx->output_name, sizeof ctx->output_name);
    // The print formats belong to the caller's run as well: what the nested
    // program sets with format lasts only until it ends.
    const uint32_t matrix_format = ws->matrix_format;
    const uint32_t string_format = ws->string_format;
    const uint32_t string_array_format = ws->string_array_format;
    const ThreadRunState keys = thread_run_state();

    // A profiled run's nested program writes its records to the same
    // collector stream, after the whole file table, with the same clock.
    int r;
    if (FILE* profile = ctx->profile_stream) {
        collector_write_file_table(profile, ws->source_files);
        r = ORVIK_ExecuteProfiled(other, profile, 0);
    } else {
        r = ORVIK_Execute(other);
    }
    const int error = r ? get_thread_error() : 0;

    thread_run_state() = keys;
    ctx->output_handle = handle;
    ctx->output_width = width;
    std::memcpy(ctx->output_name, name.data(), sizeof ctx->output_name);
    // What the other program left waiting on the same file's line goes on
    // here, as from one run to the next.
    output_state_take_line(ctx);
    ws->matrix_format = matrix_format;
    ws->string_format = string_format;
    ws->string_array_format = string_array_format;
    ORVIK_FreeProgram(other);
    if (r == ERR_STOP) {
        if (ctx->interrupt_flag && *ctx->interrupt_flag == 7) *ctx->interrupt_flag = 0;
        r = 0;
    }
    if (r) return raise_error(ws, stack, hash, top, error ? error : r);
    // A system statement in the other program has reset the workspace (the
    // caller's globals are gone with it) and asked the host to end: the
    // caller ends there too, as at a system statement of its own.
    if (ws->exit_requested) {
        ctx->run_status = 1;
        return -1;
    }
    return top;
}

// Replaces the running program's code by a copy of other's code; 0 or 30.
int adopt_code(cpd* program, const cpd* other) {
    const size_t capacity = size_t(other->capacity);
    auto* code = static_cast<char*>(std::calloc(1, capacity));
    if (!code) return ERR_NO_MEMORY;
    std::memcpy(code, other->base, other->program_size);
    // The running code goes: its decoded form is dropped for every thread
    // (freed once no run uses it), for other code may come into its memory.
    decoded::forget_all();
    std::free(program->base);
    program->base = code;
    program->capacity = other->capacity;
    program->end_mark = code + capacity - PROGRAM_BUFFER_MARGIN;
    program->program_size = other->program_size;
    program->workspace_only = 0;
    return 0;
}

} // namespace

int compile_run_statement(cpd* cp, char** cursor, char** pos, int opcode, uint32_t file_id,
                          uint32_t line) {
    char* p = skip_blanks(*cursor);
    uint32_t options[3] = {0, 0, 0};
    if (opcode == RUN) {
        if (p[0] == '-' && (p[1] == 'r' || p[1] == 'R') && (p[2] == ' ' || p[2] == '\0')) {
            options[0] = 1;
            p = skip_blanks(p + 2);
        }
    } else if (opcode == COMPILE) {
        while (*p == '-') {
            int i = compile_option(p);
            if (i < 0) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
            options[i] = 1;
            p = skip_blanks(p + (i == 0 ? 3 : 4));
        }
    }
    if (!*p) return compiler_post_error(cp, ERR_SYNTAX, nullptr, file_id, line);
    int r = string_argument(cp, &p, pos, opcode == RUN, file_id, line);
    if (r != 1) return r;
    if (opcode == COMPILE) {
        p = skip_blanks_and_commas(p);
        if (*p) {
            r = string_argument(cp, &p, pos, false, file_id, line);
            if (r != 1) return r;
        }
    }
    p = skip_blanks(p);
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    *cursor = p;
    if (emit_code_word(cp, pos, uint32_t(opcode))) return -1;
    // debug has no option word.
    const int words = opcode == RUN ? 1 : opcode == COMPILE ? 3 : 0;
    for (int i = 0; i < words; ++i)
        if (emit_code_word(cp, pos, options[i])) return -1;
    return 1;
}

int compile_saveall_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (!*p) return compiler_post_error(cp, ERR_SYNTAX, nullptr, file_id, line);
    int r = string_argument(cp, &p, pos, false, file_id, line);
    if (r != 1) return r;
    p = skip_blanks(p);
    if (*p) return compiler_post_error(cp, ERR_SYNTAX, p, file_id, line);
    *cursor = p;
    return emit_code_word(cp, pos, SAVEALL) ? -1 : 1;
}

namespace {

// The runs of this thread that a run statement has left to compile or run
// another program, innermost last.
thread_local std::vector<const ExecContext_struct*> t_waiting_runs;

// Keeps ctx among the waiting runs for as long as it lives.
struct WaitingRun {
    explicit WaitingRun(const ExecContext_struct* ctx) { t_waiting_runs.push_back(ctx); }
    ~WaitingRun() { t_waiting_runs.pop_back(); }
    WaitingRun(const WaitingRun&) = delete;
    WaitingRun& operator=(const WaitingRun&) = delete;
};

// The innermost procedure call of ctx, or else of the runs that wait for it:
// none at the main level of them all.
const CallFrame* innermost_waiting_call(const ExecContext_struct* ctx) {
    if (ctx->frame_index > 0) return &ctx->frames[ctx->frame_index];
    for (auto it = t_waiting_runs.rbegin(); it != t_waiting_runs.rend(); ++it)
        if ((*it)->frame_index > 0) return &(*it)->frames[(*it)->frame_index];
    return nullptr;
}

} // namespace

int compiled_load_refused(WorkspaceInfo_struct* ws, const char* path, char* name) {
    name[0] = '\0';
    if (t_waiting_runs.empty()) return 0;
    // Loading replaces every global, so the code of the procedures that the
    // waiting run statements stand in would be gone when they go on.
    if (const CallFrame* f = innermost_waiting_call(t_waiting_runs.back())) {
        char own[40];
        global_name_by_record(ws, f->record, own);
        std::snprintf(name, COMPILED_MOVED_NAME, "%s", own);
        return ERR_REDEFINITION;
    }
    // At a main level the code goes on reading the globals at their
    // records: the file must keep each one there under its name.
    return compiled_file_moves_globals(ws, path, name) ? ERR_REDEFINITION : 0;
}

bool run_waiting_on_thread() {
    return !t_waiting_runs.empty();
}

bool procedure_running_under_run(uint64_t record) {
    for (const ExecContext_struct* ctx : t_waiting_runs)
        for (int32_t i = 1; i <= ctx->frame_index; ++i)
            if (ctx->frames[i].record == record) return true;
    return false;
}

namespace {
// With the translator on, the source's data loops are translated into a
// scratch file, which is compiled in its place: *translated is then that
// file's name (the caller removes the file and frees the name), else null.
// False when the scratch file cannot be made or written.
bool translate_source(WorkspaceInfo_struct* ws, const char* path, char** translated) {
    *translated = nullptr;
    if (!ws->translator) return true;
    char* temp = make_temp_file(ws->tmp_path, "trans");
    if (!temp || translate_dataloop_file(temp, path) != 0) {
        if (temp) unlink(temp);
        std::free(temp);
        return false;
    }
    *translated = temp;
    return true;
}
} // namespace

int op_run(WorkspaceInfo_struct* ws, cpd* program, ExecContext_struct* ctx, ValueDescriptor* stack,
           tbbAddressHash* hash, int top, const char** pc) {
    // A thread's run has no program record to run another program from, and
    // a thread block that the debugger steps through is a thread body all
    // the same.
    if (!program || in_thread_body(ctx)) {
        raise_error(ws, stack, hash, top, 0);
        post_runtime_error(ctx, nullptr, ERR_RUN_IN_THREAD, nullptr, ctx->file_id, ctx->line,
                           ctx->src_file, ctx->src_line, &ctx->error_counter);
        return -1;
    }
    if (top - ctx->frame->top != 1)
        return raise_error(ws, stack, hash, top, ERR_WRONG_PARAMETER_COUNT);
    const uint32_t nested = code_read_u32(*pc);
    char path[KPATH_BUFFER];
    const bool fits = argument_text(ws, &stack[top], path);
    backslash_to_slash_inplace(path);
    release_arguments(ws, stack, top, 1);
    --top;
    if (!fits) return fail(ws, ctx, stack, hash, top, ERR_PATH_TOO_LONG, path);
    char normal[KPATH_BUFFER];
    std::memcpy(normal, path, sizeof normal);
    if (normalize_path(normal)) return fail(ws, ctx, stack, hash, top, ERR_INVALID_FILENAME, path);
    if (has_slash(path)) {
        FILE* f = std::fopen(path, "r");
        if (!f) return fail(ws, ctx, stack, hash, top, ERR_FILE_NOT_FOUND, path);
        std::fclose(f);
    } else if (!find_file_on_path(effective_source_path(ws), path)) {
        return fail(ws, ctx, stack, hash, top, ERR_FILE_NOT_FOUND, path);
    }
    WorkspaceHandle_struct* wh = workspace_of(ctx);
    auto* self = static_cast<ProgramHandle_struct*>(ctx->program);
    if (!wh || !self || !program) return raise_error(ws, stack, hash, top, 0);
    // A nested run goes on in the procedures that it was called in once the
    // other program has compiled and run: a definition of one of them there
    // is refused.
    std::optional<WaitingRun> waiting;
    if (nested) waiting.emplace(ctx);

    if (ends_with_nocase(path, ".ocg")) {
        // A nested run goes on after the statement, as do the runs that wait
        // for this program: loading must leave them the globals they read.
        char moved[COMPILED_MOVED_NAME];
        if (int e = compiled_load_refused(ws, path, moved))
            return fail(ws, ctx, stack, hash, top, e, moved);
        if (nested) {
            ProgramHandle_struct* other = ORVIK_LoadCompiledFile(wh, path);
            if (!other) return raise_error(ws, stack, hash, top, get_thread_error());
            return nested_run(ws, ctx, stack, hash, top, other);
        }
        if (load_compiled_file(program, ctx, path, 0, 0))
            return raise_error(ws, stack, hash, top, 0);
        if (program->program_size == 0) {
            ctx->run_status = 1;
            return -1;
        }
        ctx->block = program->base;
        *pc = program->base;
        return top;
    }

    char* translated = nullptr;
    if (!translate_source(ws, path, &translated))
        return raise_error(ws, stack, hash, top, ERR_TRANSLATOR_TEMP_FILE);
    ProgramHandle_struct* other =
        ORVIK_CompileFileWithPath(wh, translated ? translated : path, self->info->readonly_compile,
                                  self->info->readonly_exec, nullptr);
    if (translated) {
        unlink(translated);
        std::free(translated);
    }
    if (!other) return raise_error(ws, stack, hash, top, get_thread_error());
    if (nested) return nested_run(ws, ctx, stack, hash, top, other);
    const cpd* compiled = reinterpret_cast<const cpd*>(other->info->cpd);
    int e = compiled && compiled->base ? adopt_code(program, compiled) : 30;
    ORVIK_FreeProgram(other);
    if (e) return raise_error(ws, stack, hash, top, e);
    if (ctx->profile_stream) collector_write_file_table(ctx->profile_stream, ws->source_files);
    ctx->block = program->base;
    *pc = program->base;
    return top;
}

int op_compile(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
               tbbAddressHash* hash, int top, const char** pc) {
    const uint32_t no_write = code_read_u32(*pc);
    const uint32_t readonly_compile = code_read_u32(*pc);
    const uint32_t readonly_exec = code_read_u32(*pc);
    // A compilation changes the workspace's tables, which the thread that
    // started the task holds while it waits for the join and which the other
    // tasks read as they run: a thread's compile is refused (it would wait
    // for that hold for ever).
    if (in_thread_body(ctx)) return fail(ws, ctx, stack, hash, top, ERR_THREADING, "compile");
    const int nargs = top - ctx->frame->top;
    if (nargs < 1 || nargs > 2) {
        raise_error(ws, stack, hash, top, 0);
        return -1;
    }
    char source[KPATH_BUFFER];
    char output[KPATH_BUFFER + 4];
    const bool source_fits = argument_text(ws, &stack[top - nargs + 1], source);
    const bool output_fits = nargs == 1 || argument_text(ws, &stack[top], output);
    release_arguments(ws, stack, top, nargs);
    top -= nargs;
    if (!source_fits || !output_fits)
        return fail(ws, ctx, stack, hash, top, ERR_PATH_TOO_LONG, source_fits ? output : source);
    if (!find_file_on_path(effective_source_path(ws), source))
        return fail(ws, ctx, stack, hash, top, ERR_FILE_NOT_FOUND, source);
    if (ends_with_nocase(source, ".ocg"))
        return fail(ws, ctx, stack, hash, top, ERR_ALREADY_COMPILED, source);
    if (nargs == 1) {
        std::snprintf(output, sizeof output, "%s", source);
        if (ends_with_nocase(output, ".orv")) output[std::strlen(output) - 4] = '\0';
        std::strcat(output, ".ocg");
    } else {
        char normal[KPATH_BUFFER];
        std::memcpy(normal, output, sizeof normal);
        if (normalize_path(normal))
            return fail(ws, ctx, stack, hash, top, ERR_INVALID_FILENAME, output);
        if (!ends_with_nocase(output, ".ocg")) std::strcat(output, ".ocg");
    }
    WorkspaceHandle_struct* wh = workspace_of(ctx);
    if (!wh) return raise_error(ws, stack, hash, top, 0);
    // The file written holds the program as it runs from its source: with
    // the translator on, its data loops translated as `run` translates them.
    char* translated = nullptr;
    if (!translate_source(ws, source, &translated))
        return raise_error(ws, stack, hash, top, ERR_TRANSLATOR_TEMP_FILE);
    const ThreadRunState keys = thread_run_state();
    ProgramHandle_struct* other = ORVIK_CompileFile(wh, translated ? translated : source,
                                                    int(readonly_compile), int(readonly_exec));
    thread_run_state() = keys;
    if (translated) {
        unlink(translated);
        std::free(translated);
    }
    if (other) {
        const cpd* compiled = reinterpret_cast<const cpd*>(other->info->cpd);
        if (!no_write && compiled)
            write_compiled_file(ws, ctx, compiled->base, compiled->program_size, output, source,
                                ws->name);
        ORVIK_FreeProgram(other);
    }
    ctx->run_status = 1;
    return -1;
}

int op_saveall(WorkspaceInfo_struct* ws, ExecContext_struct* ctx, ValueDescriptor* stack,
               tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top != 1)
        return fail(ws, ctx, stack, hash, top, ERR_BAD_EXPRESSION, nullptr);
    char path[KPATH_BUFFER + 4];
    const bool fits = argument_text(ws, &stack[top], path);
    release_arguments(ws, stack, top, 1);
    --top;
    if (!fits) return fail(ws, ctx, stack, hash, top, ERR_PATH_TOO_LONG, path);
    char normal[KPATH_BUFFER];
    std::memcpy(normal, path, sizeof normal);
    const bool normalised = normalize_path(normal) == 0;
    if (!ends_with_nocase(normalised ? normal : path, ".ocg")) std::strcat(path, ".ocg");
    write_compiled_file(ws, ctx, nullptr, 0, path, nullptr, nullptr);
    return top;
}
