// Operand pushes: globals, procedure locals, the locals of the procedure that
// called a single-line function, their indexed-reference and target forms,
// the frame setup of a call and the extra arguments of a procedure.
//
// A pushed variable is a copy of its ValueDescriptor with the variable's own
// ownership marks, so whoever consumes the slot never frees the variable's
// data. No push allocates.
#include <cstdio>
#include <cstring>
#include <string>

#include "errors.h"
#include "executer.h"
#include "globals.h"
#include "executer/hot_words.h"
#include "executer/shared_stores.h"
#include "executer/struct_push.h"
#include "console.h"

namespace {

// The internal-error code of an operand word the loop does not know.
constexpr int INTERNAL_BAD_OPERAND = 144;

using hot::global_value;
using hot::stack_full;

// Copies src to slot top+1: a scalar by its inline word and type word (never
// "not initialised"); anything else whole, refused when its size word (rows,
// or cols for strings) is 0.
template <bool StringTest, bool ScalarStep>
inline int push_copy(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                     const ValueDescriptor* src, int top) {
    ValueDescriptor* dst = &stack[top + 1];
    if (ScalarStep && type_code(src) == SCALAR) {
        hot::put_scalar(dst, src);
        return top + 1;
    }
    *dst = *src;
    if ((StringTest ? src->cols : src->rows) == 0)
        return raise_error(ws, stack, hash, top, ERR_NOT_INITIALIZED);
    return top + 1;
}

int bad_record(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top) {
    raise_error(ws, stack, hash, top, 0);
    return internal_executer_error(ws, INTERNAL_BAD_OPERAND);
}

// A global pushed while thread tasks are outstanding: read in one piece, a
// copy of its own when a store replaced it meanwhile.
template <bool StringTest>
[[gnu::noinline]] int push_shared_global(WorkspaceInfo* ws, ValueDescriptor* stack,
                                         tbbAddressHash* hash, const ValueDescriptor* v, int top) {
    ValueDescriptor value;
    const auto* rec = reinterpret_cast<const GlobalSymbolRecord*>(
        reinterpret_cast<const char*>(v) - offsetof(GlobalSymbolRecord, value));
    if (!shared_stores::read_for_push(ws, rec, &value))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    return push_copy<StringTest, !StringTest>(ws, stack, hash, &value, top);
}

} // namespace

int op_push_global(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                   const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(*code));
    if (!v) return bad_record(ws, stack, hash, top);
    if (shared_stores::active()) [[unlikely]] {
        ValueDescriptor value;
        if (!shared_stores::read_unreplaced(v, &value))
            return push_shared_global<false>(ws, stack, hash, v, top);
        return push_copy<false, true>(ws, stack, hash, &value, top);
    }
    return push_copy<false, true>(ws, stack, hash, v, top);
}

int op_push_global_string(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                          const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(*code));
    if (!v) return bad_record(ws, stack, hash, top);
    if (shared_stores::active()) [[unlikely]] {
        ValueDescriptor value;
        if (!shared_stores::read_unreplaced(v, &value))
            return push_shared_global<true>(ws, stack, hash, v, top);
        return push_copy<true, false>(ws, stack, hash, &value, top);
    }
    return push_copy<true, false>(ws, stack, hash, v, top);
}

int op_push_local(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                  const CallFrame* frame, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const uint64_t k = code_read_aligned_u64(*code);
    return push_copy<false, true>(ws, stack, hash, &stack[frame->base + int64_t(k)], top);
}

int op_push_local_string(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                         const CallFrame* frame, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const uint64_t k = code_read_aligned_u64(*code);
    return push_copy<true, false>(ws, stack, hash, &stack[frame->base + int64_t(k)], top);
}

// The procedure whose locals the running single-line function reads: the
// record offset of the procedure it was defined in, 0 for a function compiled
// before functions kept it.
static uint64_t fn_definer_record(const ExecContext* ctx) {
    const CompiledProcedure* fn = ctx->procedure;
    return fn ? uint64_t(fn->fn_definer) * sizeof(GlobalSymbolRecord) : 0;
}

// The frame of the procedure whose locals the running single-line function
// reads, or null when there is none.
//
// A function defined in procedure P reads the locals of the latest call of P
// that is still running on this thread's chain of calls: P itself when P
// calls it, and also when it runs inside another function P called, or
// inside a procedure or keyword that P called and handed the function to (a
// function pointer argument). Called where no call of P is running (from the
// main program, from a procedure after P returned, from a task started
// outside P) it reads nothing: the slot number means P's local, never a
// local of whatever frame happens to be below.
//
// The caller's running frame is the one its call saved: the frame just below
// the function's in the frame array may be the frame of another call,
// reserved for its arguments and not yet entered (p(f(1))).
static const CallFrame* fn_definer_frame(WorkspaceInfo* ws, const ExecContext* ctx) {
    const uint64_t definer = fn_definer_record(ctx);
    if (definer != 0) {
        for (int d = ctx->call_depth; d >= 1; --d) {
            const CallFrame* caller = ctx->levels[d].caller_frame;
            if (!caller) return nullptr;
            if (caller->record == definer) return caller;
        }
        return nullptr;
    }
    // A function that does not say where it was defined: the procedure that
    // called it, past the single-line functions between them.
    const CallFrame* caller = nullptr;
    for (int d = ctx->call_depth; d >= 1; --d) {
        caller = ctx->levels[d].caller_frame;
        if (!caller || caller->record == 0) return nullptr;
        const GlobalSymbolRecord* rec = hot::global_record(ws, int64_t(caller->record));
        if (!rec || type_code(&rec->value) != FUN) break;
    }
    return caller && caller->record != 0 ? caller : nullptr;
}

// The operand-stack index of local k of that frame, or -1. The slot must be
// one of the frame's arguments or locals.
static int64_t fn_argument_slot(WorkspaceInfo* ws, const ExecContext* ctx, uint64_t k) {
    const CallFrame* caller = fn_definer_frame(ws, ctx);
    if (!caller) return -1;
    const int64_t locals = int64_t(caller->top) - caller->base;
    if (k < 1 || locals < 1 || k > uint64_t(locals)) return -1;
    return caller->base + int64_t(k);
}

// A function that reads a local of the procedure it is defined in, run where
// no call of that procedure is running: error 25 for the local, naming the
// procedure and the function, and the calls that were active reported as for
// any error.
static int fn_locals_missing(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top, uint64_t k) {
    char fn[GLOBAL_NAME_LENGTH + 1] = "";
    global_name_by_record(ws, ctx->frame->record, fn);
    const uint64_t definer = fn_definer_record(ctx);
    std::string detail;
    if (definer != 0) {
        char proc[GLOBAL_NAME_LENGTH + 1] = "";
        global_name_by_record(ws, definer, proc);
        // The local's name from the procedure's own table.
        std::string local;
        const GlobalSymbolRecord* rec = hot::global_record(ws, int64_t(definer));
        const bool code = rec && (type_code(&rec->value) == PROC ||
                                  type_code(&rec->value) == KEYWORD) &&
                          rec->value.count * 8 >= sizeof(CompiledProcedure);
        const auto* p = code ? static_cast<const CompiledProcedure*>(rec->value.data) : nullptr;
        const uint64_t bytes = code ? rec->value.count * 8 : 0;
        if (p && p->magic == COMPILED_PROCEDURE_MAGIC && k >= 1 && k <= p->table_entries &&
            p->table_offset <= bytes &&
            uint64_t(p->table_entries) * sizeof(ProcTableEntry) <= bytes - p->table_offset) {
            const ProcTableEntry& e = procedure_local_table(p)[k - 1];
            local.assign(e.name, strnlen(e.name, sizeof e.name));
        }
        detail = "'" + (local.empty() ? std::string("local ") + std::to_string(k) : local) +
                 "' (local of '" + proc + "' read by '" + fn + "'; '" + proc +
                 "' is not running)";
    } else if (fn[0]) {
        detail = std::string("'") + fn + "'";
    }
    raise_error(ws, stack, hash, top, 0);
    post_error_record(ctx, nullptr, ERR_UNDEFINED_SYMBOL, detail.empty() ? nullptr : detail.c_str(),
                      0, ctx->file_id, ctx->line, ctx->src_file, ctx->src_line,
                      &ctx->error_counter, ERROR_KIND_ERROR);
    return ERROR_ALREADY_POSTED;
}

int op_push_fn_argument(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const uint64_t k = code_read_aligned_u64(*code);
    const int64_t slot = fn_argument_slot(ws, ctx, k);
    if (slot < 0) return fn_locals_missing(ws, ctx, stack, hash, top, k);
    return push_copy<false, true>(ws, stack, hash, &stack[slot], top);
}

int op_push_fn_argument_reference(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                  tbbAddressHash* hash, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const uint64_t k = code_read_aligned_u64(*code);
    const int64_t slot = fn_argument_slot(ws, ctx, k);
    if (slot < 0) return fn_locals_missing(ws, ctx, stack, hash, top, k);
    // The reference names the caller's slot by its stack index: the bounds
    // the index handlers read are the function's own frame's.
    ValueDescriptor* dst = &stack[top + 1];
    dst->type = tw::NOT_OWNED | tw::REFERENCE | FARG;
    dst->rows = slot;
    return top + 1;
}

int op_push_operand_word(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                         const char** code, int top, uint32_t type_word) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    hot::put_operand_word(&stack[top + 1], *code, type_word);
    return top + 1;
}

int op_frame_setup(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, const char** code, int top) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    if (ctx->frame_index > MAX_FRAME_INDEX)
        return raise_error(ws, stack, hash, top, ERR_CALLS_TOO_DEEP);
    CallFrame* f = &ctx->frames[++ctx->frame_index];
    f->top = top;
    f->base = top;
    f->record = code_read_aligned_u64(*code);
    return top;
}

int op_push_extra_args(ExecContext* ctx, WorkspaceInfo* ws, ValueDescriptor* stack,
                       tbbAddressHash* hash, const CallFrame* frame, int top) {
    const CompiledProcedure* p = ctx->procedure;
    if (!p) return top;
    const int fixed = int(p->table_entries);
    const int n = frame->top - frame->base - fixed;
    for (int i = 1; i <= n; ++i) {
        if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
        top = push_copy<false, true>(ws, stack, hash, &stack[frame->base + fixed + i], top);
        if (top < 0) return top;
    }
    return top;
}

int push_statement_operand(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                           tbbAddressHash* hash, const char** code, int top, uint32_t operand) {
    if (stack_full(ws, top)) return raise_error(ws, stack, hash, top, ERR_STACK_FULL);
    const char* entry = *code;
    if (operand & (256 | 512)) {
        // Structure references and targets carry their member path after the
        // root operand, which only their own handler reads.
        if (is_struct_operand_word(operand))
            return op_struct_operand(ws, stack, hash, ctx->frame, code, top, operand);
        uint32_t word = (operand & tw::TYPE_MASK) | tw::NOT_OWNED;
        if (operand & 256) word |= tw::REFERENCE;
        if (operand & 512) word |= tw::TARGET;
        return op_push_operand_word(ws, stack, hash, code, top, word);
    }
    switch (operand) {
    case LSTRARRAY:
    case LMAT:
    case LSTR:
        return op_push_local(ws, stack, hash, ctx->frame, code, top);
    case SCAL:
        return op_push_real(ws, stack, hash, code, top);
    case INTSCAL:
        return op_push_integer(ws, stack, hash, code, top);
    case MAT:
    case STRING:
    case STRARRAY:
        return op_push_global(ws, stack, hash, code, top);
    case STRCON_ORVIK:
        return op_push_string_constant(ws, stack, hash, code, top);
    case 19 ... 26:
    case 28 ... 37:
        return op_struct_operand(ws, stack, hash, ctx->frame, code, top, operand);
    case PROC:
    case FUN: {
        int r = op_frame_setup(ws, ctx, stack, hash, code, top);
        if (r < 0) return r;
        const GlobalSymbolRecord* rec =
            global_symbol_record(ws, int64_t(ctx->frames[ctx->frame_index].record));
        if (!rec || (rec->kind != PROC && rec->kind != FUN && rec->kind != KEYWORD))
            return raise_error(ws, stack, hash, top, ERR_NOT_CALLABLE);
        return r;
    }
    default: {
        char text[48];
        std::snprintf(text, sizeof text, "OPC error = %i\n", int(operand));
        print_message(text);
        internal_executer_error(ws, INTERNAL_BAD_OPERAND);
        *code = entry;
        return -1;
    }
    }
}
