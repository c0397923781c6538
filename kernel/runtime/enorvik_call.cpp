// Procedure calls from hosts and expression results: a call sequence written
// over the start of a carrier program's code runs the procedure with the
// entries of an argument list, and the values the run leaves on the operand
// stack come back as a new argument list.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codeword.h"
#include "engine_global.h"
#include "engine_locale.h"
#include "enorvik.h"
#include "enorvik_args.h"
#include "error_numbers.h"
#include "errors.h"
#include "exec_context.h"
#include "executer.h"
#include "globals.h"
#include "runtime/enorvik_seams.h"
#include "runtime/enorvik_values.h"

namespace {

cpd* record_of(ProgramHandle_struct* ph) {
    return reinterpret_cast<cpd*>(ph->info->cpd);
}

void put_word(char* code, size_t at, uint32_t word) {
    memcpy(code + at, &word, 4);
}
void put_u64(char* code, size_t at, uint64_t word) {
    memcpy(code + at, &word, 8);
}

// Whether an entry's block can hold what its fields say, so that the run
// never reads past a host's block or through a null one. Entries of types
// without a push form are left to the run, which refuses them.
bool entry_sound(const ArgEntry_s& e) {
    uint64_t words = 0;
    switch (e.type) {
    case MAT:
        return e.rows == 0 || (e.data && matrix_word_count(e.rows, e.cols, e.complex & 1, &words) &&
                               words == e.words);
    case STRING:
        return e.length > 0 && e.data && e.words == words_for_bytes(e.length);
    case STRARRAY:
        return e.data && checked_mul(e.rows, e.cols, &words) && checked_mul(words, 2, &words) &&
               e.words >= words;
    case ARRAY:
        return e.rows == 0 || (e.data && e.words > e.rows);
    default:
        return true;
    }
}

// Writes PROC offset, one argument push per entry, CALLPROC and AUTOSTOP at
// the start of the program's code; false when the code buffer cannot hold it.
bool write_call_sequence(cpd* cp, int64_t offset, ArgList_s* args, bool free_args) {
    const size_t n = args ? size_t(args->count) : 0;
    const size_t length = 16 + 16 * n + 8;
    if (!cp || !cp->base || cp->capacity < 0 || size_t(cp->capacity) < length) return false;
    char* code = cp->base;
    put_word(code, 0, PROC);
    put_u64(code, 8, uint64_t(offset));
    size_t at = 16;
    for (size_t i = 0; i < n; ++i, at += 16) {
        ArgEntry_s* e = &args->entries[i];
        put_word(code, at, free_args && e->owns ? PUSHFREEABLEARGUMENT : PUSHARGUMENT);
        put_u64(code, at + 8, uint64_t(reinterpret_cast<uintptr_t>(e)));
    }
    put_word(code, at, CALLPROC);
    put_word(code, at + 4, AUTOSTOP);
    if (cp->program_size < length) cp->program_size = uint32_t(length);
    return true;
}

// The engine error of a run's end code, 0 when it ran to its end.
int run_error(int r) {
    switch (r) {
    case 1:
        return ERR_EXECUTE_FAILED;
    case 2:
        return ERR_USER_INTERRUPT;
    case 6:
        return ERR_END;
    case 7:
        return ERR_STOP;
    default:
        return 0;
    }
}

// The list of the values in stack slots 1 .. top; every slot is released
// afterwards (the values the list took over no longer own their blocks).
ArgList_s* results(WorkspaceInfo* ws, ValueDescriptor* stack, uint32_t top, const char* where) {
    ArgList_s* list = ORVIK_CreateArgList();
    if (!list) {
        char text[96];
        snprintf(text, sizeof text, "Cannot malloc blank return ArgList in %s()", where);
        embed_fail(ERR_NO_MEMORY, true, text);
    } else if (top > 0 && GetReturns(list, stack + 1, top) != 0) {
        ORVIK_FreeArgList(list);
        list = nullptr;
        set_thread_error(ERR_NO_MEMORY);
    }
    for (uint32_t i = 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
    return list;
}

// The result list of a run that ended with code r, or null with its error
// stored; a failed run's leftover values are released too.
ArgList_s* finish_run(WorkspaceInfo* ws, ValueDescriptor* stack, uint32_t top, int r,
                      const char* where) {
    if (int e = run_error(r)) {
        for (uint32_t i = 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
        embed_fail(e);
        return nullptr;
    }
    return results(ws, stack, top, where);
}

ArgList_s* call_proc(ProgramHandle_struct* ph, const char* name, ArgList_s* args, bool free_args,
                     const char* where) {
    EngineLocaleScope c_locale;
    HandleLock program_lock(lock_of(ph), true);
    if (!program_live(ph)) return embed_fail(ERR_PROGRAM_INACTIVE, true), nullptr;
    WorkspaceHandle_struct* wh = ph->info->workspace;
    // The procedure may store globals, so the workspace is locked for writing
    // as a run of the program would lock it: under a read lock, two calls or a
    // call and a host's read could touch one global at once.
    HandleLock workspace_lock(lock_of(wh), !ph->info->readonly_exec);
    if (!workspace_live(wh)) return embed_fail(ERR_WORKSPACE_INACTIVE, true), nullptr;
    if (!name) return embed_fail(ERR_NULL_PROCEDURE_NAME), nullptr;
    WorkspaceInfo* ws = wh->info;
    const int64_t offset = strlen(name) <= size_t(GLOBAL_NAME_LENGTH) && name[0]
                               ? global_symbol_lookup(ws, name, 0)
                               : -1;
    if (offset <= 0) return embed_fail(ERR_SYMBOL_NOT_FOUND), nullptr;
    for (int i = 0; args && i < args->count; ++i)
        if (!entry_sound(args->entries[i])) return embed_fail(ERR_BAD_ARGLIST), nullptr;
    cpd* cp = record_of(ph);
    if (!write_call_sequence(cp, offset, args, free_args))
        return embed_fail(ERR_NO_MEMORY), nullptr;

    uint32_t top = 0;
    ValueDescriptor* stack = nullptr;
    const int r = run_on_new_stack(ph, &stack, &top, nullptr);
    put_word(cp->base, 0, AUTOSTOP);
    if (free_args) ORVIK_FreeArgList(args);
    if (!stack) return nullptr;
    ArgList_s* list = finish_run(ws, stack, top, r, where);
    free(stack);
    return list;
}

// The bytes of a value's block as the messages print them.
double block_bytes(const ValueDescriptor* v) {
    return double(v->count) * 8.0;
}

// Fills e from v; false when a block could not be had (the message logged).
bool fill_entry(ArgEntry_s* e, ValueDescriptor* v) {
    const bool owned = value_owns_data(v);
    const char* what = nullptr;
    switch (type_code(v)) {
    case MAT:
        *e = {MAT,
              uint64_t(v->rows),
              uint64_t(v->cols),
              value_is_complex(v) ? 1u : 0u,
              0,
              nullptr,
              0,
              v->count,
              0,
              1};
        if (value_is_dataframe(v)) {
            e->dataframe = 1;
            e->value = v->inl.d;
        }
        what = "matrix";
        break;
    case STRING:
        *e = {STRING, 0, 0, 0, uint64_t(v->cols), nullptr, 0, v->count, 0, 1};
        what = "string";
        break;
    case STRARRAY:
        *e = {STRARRAY, uint64_t(v->rows), uint64_t(v->cols), 0, 0, nullptr, 0, v->count, 0, 1};
        what = "string array";
        break;
    case ARRAY:
        *e = {
            ARRAY, uint64_t(v->rows), 0, value_is_complex(v) ? 1u : 0u, 0, nullptr, 0, v->count, 0,
            1};
        what = "array";
        break;
    case SCALAR: {
        auto* d = static_cast<double*>(malloc(8));
        if (!d) {
            engine_log(ERR_NO_MEMORY, "Cannot malloc scalar in GetReturns()");
            return false;
        }
        *d = v->inl.d;
        *e = {MAT, 1, 1, 0, 0, d, 0, 1, 0, 1};
        return true;
    }
    default:
        return true; // structures, sparse matrices and the rest stay empty entries
    }
    if (owned) {
        e->data = v->data;
        v->type |= tw::NOT_OWNED;
        return true;
    }
    if (v->count) {
        e->data = alloc_words(v->count);
        if (!e->data) {
            *e = ArgEntry_s{};
            char text[96];
            snprintf(text, sizeof text, "Cannot malloc %1.0f bytes for %s in GetReturns()",
                     block_bytes(v), what);
            engine_log(ERR_NO_MEMORY, text);
            return false;
        }
        if (type_code(v) == STRING) {
            memset(e->data, 0, size_t(v->count) * 8);
            memcpy(e->data, v->data, size_t(v->cols));
        } else
            memcpy(e->data, v->data, size_t(v->count) * 8);
    }
    return true;
}

// The extra arguments of the running procedure's frame, which "..."
// forwards; 0 in the main program.
int extra_argument_count(const ExecContext* ctx) {
    if (!ctx->procedure || !ctx->frame) return 0;
    const int n = ctx->frame->top - ctx->frame->base - int(ctx->procedure->table_entries);
    return n > 0 ? n : 0;
}

// The call sequence of CallProc in a buffer of its own: PROC offset, one push
// per entry, "..." when forwarding, CALLPROC and AUTOSTOP; null when out of
// memory.
char* own_call_sequence(int64_t offset, const ArgList_s* args, bool forward, size_t* length) {
    const size_t n = args ? size_t(args->count) : 0;
    *length = 8 * (2 * n + 5 + (forward ? 1 : 0));
    auto* code = static_cast<char*>(calloc(1, *length));
    if (!code) return nullptr;
    put_word(code, 0, PROC);
    put_u64(code, 8, uint64_t(offset));
    size_t at = 16;
    for (size_t i = 0; i < n; ++i, at += 16) {
        const ArgEntry_s* e = &args->entries[i];
        put_word(code, at, e->owns ? PUSHFREEABLEARGUMENT : PUSHARGUMENT);
        put_u64(code, at + 8, uint64_t(reinterpret_cast<uintptr_t>(e)));
    }
    if (forward) put_word(code, at, DOTS), at += 4;
    put_word(code, at, CALLPROC);
    put_word(code, at + 4, AUTOSTOP);
    return code;
}

} // namespace

// Runs the program from an empty operand stack of the workspace's size;
// *stack is null when none could be made (30 stored). The caller holds the
// handles' locks and frees the stack.
int run_on_new_stack(ProgramHandle_struct* ph, ValueDescriptor** stack, uint32_t* top,
                     FILE* profile) {
    WorkspaceInfo_struct* ws = ph->info->workspace->info;
    const size_t slots = size_t(ws->local_slot_limit > 0 ? ws->local_slot_limit : 0) + 12;
    *stack = static_cast<ValueDescriptor*>(calloc(slots, sizeof(ValueDescriptor)));
    if (!*stack) return embed_fail(ERR_NO_MEMORY);
    // A run without its freed-address table still runs: the unwinding then
    // makes a table of its own.
    tbbAddressHash* holder = nullptr;
    if (int e = create_address_hash(&holder))
        printf("What me boyo, sgflr = %d, Aye, we canna 'ave that, can we now?\n", e);
    *top = 0;
    const int r = seam_run_program(ph, *stack, holder, top, profile);
    free_address_hash(&holder);
    return r;
}

extern "C" {
int GetReturns(ArgList_s* list, ValueDescriptor* values, uint32_t n) {
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].type && list->entries[i].owns) free(list->entries[i].data);
    free(list->entries);
    list->entries = nullptr;
    list->count = 0;
    auto* entries = static_cast<ArgEntry_s*>(calloc(n ? n : 1, sizeof(ArgEntry_s)));
    if (!entries) {
        char text[96];
        snprintf(text, sizeof text,
                 "Cannot malloc %u bytes for argument descriptors in GetReturns()",
                 unsigned(n * sizeof(ArgEntry_s)));
        engine_log(ERR_NO_MEMORY, text);
        return ERR_NO_MEMORY;
    }
    list->entries = entries;
    list->count = int32_t(n);
    for (uint32_t i = 0; i < n; ++i)
        if (!fill_entry(&entries[i], &values[i])) return ERR_NO_MEMORY;
    return 0;
}

ArgList_s* ORVIK_CallProc(ProgramHandle_struct* ph, const char* name, ArgList_s* args) {
    return call_proc(ph, name, args, false, "CallProc");
}

ArgList_s* ORVIK_CallProcFreeArgs(ProgramHandle_struct* ph, const char* name, ArgList_s* args) {
    return call_proc(ph, name, args, true, "CallProcFreeArgs");
}

ArgList_s* CallProc(uint64_t offset, ArgList_s* args, int32_t forward) {
    ThreadRunState& keys = thread_run_state();
    auto* ctx = static_cast<ExecContext*>(keys.context);
    auto* status = static_cast<int*>(keys.status_word);
    ValueDescriptor* stack = keys.operand_stack;
    if (!ctx || !stack || !status || !ctx->frame) return embed_fail(ERR_EXECUTE_FAILED), nullptr;
    WorkspaceInfo* ws = keys.workspace ? keys.workspace->info : ctx->ws;
    const GlobalSymbolTable* globals = ws ? ws->globals : nullptr;
    if (!globals || offset < sizeof(GlobalSymbolRecord) ||
        offset / sizeof(GlobalSymbolRecord) >= globals->count)
        return embed_fail(ERR_UNDEFINED_SYMBOL), nullptr;
    const GlobalSymbolRecord* rec = global_symbol_record(ws, int64_t(offset));
    if (!rec || rec->kind != PROC) return embed_fail(ERR_NOT_CALLABLE), nullptr;
    for (int i = 0; args && i < args->count; ++i)
        if (!entry_sound(args->entries[i])) return embed_fail(ERR_BAD_ARGLIST), nullptr;
    const bool forwarding = forward && extra_argument_count(ctx) > 0;
    size_t length = 0;
    char* code = own_call_sequence(int64_t(offset), args, forwarding, &length);
    if (!code) return embed_fail(ERR_NO_MEMORY), nullptr;
    tbbAddressHash* holder = nullptr;
    if (const int e = create_address_hash(&holder)) {
        free(code);
        return embed_fail(e), nullptr;
    }
    // The call stands on the interrupted run's operands, as a text run by
    // eval does: the unwinding floor and the running frame's top move up to
    // the stack top, so that nothing the call does (a failure included)
    // writes or frees the slots below; the run's position is put back after.
    const int depth = *status;
    const uint64_t saved_floor = stack[0].count;
    const int32_t saved_frame_top = ctx->frame->top;
    const uint32_t saved_line = ctx->line, saved_file = ctx->file_id;
    const char* const saved_block = ctx->block;
    const int32_t saved_status = ctx->run_status;
    stack[0].count = uint64_t(depth);
    ctx->frame->top = depth;
    ctx->block = code;
    int32_t top = depth;
    const int r = exloop(keys.workspace, keys.program, ctx, static_cast<cpd*>(keys.program_record),
                         code, uint32_t(length), code, stack, holder, &top);
    stack[0].count = saved_floor;
    ctx->frame->top = saved_frame_top;
    sync_frame_bounds(ctx);
    ctx->line = saved_line;
    ctx->file_id = saved_file;
    ctx->block = saved_block;
    // The call's own end is not the interrupted run's.
    ctx->run_status = saved_status;
    free(code);
    free_address_hash(&holder);
    ORVIK_FreeArgList(args);
    if (top < depth && !run_error(r)) return nullptr;
    // The returns lie above the run's operands; the slots are left empty.
    return finish_run(ws, stack + depth, uint32_t(top > depth ? top - depth : 0), r,
                      "CallProcFreeArgs");
}

ArgList_s* ORVIK_ExecuteExpression(ProgramHandle_struct* ph) {
    HandleLock program_lock(lock_of(ph), false);
    if (!program_live(ph)) return embed_fail(ERR_PROGRAM_INACTIVE, true), nullptr;
    WorkspaceHandle_struct* wh = ph->info->workspace;
    HandleLock workspace_lock(lock_of(wh), !ph->info->readonly_exec);
    if (!workspace_live(wh)) return embed_fail(ERR_WORKSPACE_INACTIVE, true), nullptr;
    uint32_t top = 0;
    ValueDescriptor* stack = nullptr;
    const int r = run_on_new_stack(ph, &stack, &top, nullptr);
    if (!stack) return nullptr;
    ArgList_s* list = finish_run(wh->info, stack, top, r, "ExecuteExpression");
    free(stack);
    return list;
}
}
