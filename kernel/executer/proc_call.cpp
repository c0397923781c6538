// The call protocol: entering and leaving procedures, keywords and
// single-line functions on the operand stack, with the argument checks, the
// layout of arguments and locals above the frame's base, and the hand-over
// of data ownership between call levels.
//
// Ownership marks (bits 15-16 of the type word): 0 the slot owns its data,
// 0x8000 the data belongs to a global, a member or the host, 0x10000 with the
// call depth in bits 18-29 it belongs to an argument or local of that depth.
#include <cstdio>
#include <cstdlib>

#include "console.h"
#include "df_metadata.h"
#include "errors.h"
#include "executer.h"
#include "globals.h"
#include "executer/hot_words.h"
#include "sparse_value.h"
#include "strucsup.h"

// Frees the data of a slot that the returning call level owns.
void release_level_slot(WorkspaceInfo* ws, ValueDescriptor* v, bool owned) {
    // Structures and sparse matrices go to their own release functions; other kinds hold one plain
    // block, freed here with its metadata count.
    const uint32_t t = type_code(v);
    if (t == GSTRUCT) {
        struct_value_free(ws, v);
    } else if (t == SPARSEMAT || t == LSPARSEMAT) {
        sparse_value_free(v);
    } else {
        free(v->data);
        if (owned)
            value_drop_metadata(ws, v);
        else
            value_release_metadata(ws, v);
    }
    // A null pointer together with the not-owned marks makes a second release of the slot do
    // nothing: the sweeps in op_procret skip slots without data.
    v->data = nullptr;
    v->type |= tw::NOT_OWNED;
}

namespace {

using hot::mark_for_depth;
using hot::MAX_CALL_DEPTH;
using hot::owned_by_depth;
using hot::OWNERSHIP_AND_LEVEL;

inline bool is_sparse_code(uint32_t t) {
    return t == SPARSEMAT || t == LSPARSEMAT;
}

// Posts number with its detail at the current position, then releases the
// operand stack's temporaries: the handler's result -1.
int post_and_fail(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                  int top, int number, const char* detail) {
    // The error is posted first with its detail; raise_error then gets number 0, as elsewhere
    // after an error is already posted, and its result is passed on.
    post_runtime_error(ctx, nullptr, number, detail, ctx->file_id, ctx->line, ctx->src_file,
                       ctx->src_line, &ctx->error_counter);
    return raise_error(ws, stack, hash, top, 0);
}

// Back to the caller: its frame and block become current and the code goes
// on behind the call.
void leave_level(ExecContext* ctx, const char** code) {
    const int d = ctx->call_depth;
    // The returning frame is kept in a local because ctx->frame is replaced before return_offset
    // is read. That offset counts from the caller's block, so ctx->block must be restored before
    // the code pointer is computed: an offset of 0x200 resumes at the caller's block + 0x200.
    CallFrame* returning = ctx->frame;
    CallLevelSave& save = ctx->levels[d];
    ctx->frame = save.caller_frame;
    ctx->block = save.caller_block;
    ctx->procedure = save.caller_procedure;
    ctx->call_depth = d - 1;
    // Gives back the frame that op_frame_setup reserved for this call.
    ctx->frame_index -= 1;
    *code = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(ctx->block) +
                                          returning->return_offset);
    // Comes last, once the caller's frame is current again, so that the bounds follow that frame.
    hot::sync_bounds(ctx);
}

void write_trace(WorkspaceInfo* ws, ExecContext* ctx, const char* text) {
    const uint32_t flags = ctx->trace_flags;
    // The two outputs are independent, and both can be on. The text goes through "%s" so that a
    // percent sign in it is not taken as a format.
    if (flags & 0x40) intrinsic_errorf(ws, "%s", text);
    if (flags & 0x08) print_message(text);
}

} // namespace

// Gives a descriptor data of its own and clears its ownership marks and depth. The former block is
// not freed, since it belongs to another holder. Returns 0 or ERR_NO_MEMORY. Metadata counts are
// left alone; callers that need a count take it themselves.
int value_take_own_copy(WorkspaceInfo* ws, ValueDescriptor* v) {
    const uint32_t t = type_code(v);
    if (t == GSTRUCT) {
        if (struct_value_copy(ws, v)) return ERR_NO_MEMORY;
    } else if (is_sparse_code(t)) {
        if (sparse_value_copy(v)) return ERR_NO_MEMORY;
    } else if (v->data) {
        const size_t bytes = size_t(v->count) * 8;
        // An empty value still asks for 8 bytes, because malloc(0) may return null, which would be
        // taken for lack of memory. A count of 3 copies 24 bytes.
        void* copy = malloc(bytes ? bytes : 8);
        if (!copy) return ERR_NO_MEMORY;
        std::memcpy(copy, v->data, bytes);
        v->data = copy;
    }
    // Clearing the marks only after the copy has succeeded keeps a failed plain value marked as
    // borrowed, so nobody frees the variable's block through it.
    v->type &= ~OWNERSHIP_AND_LEVEL;
    return 0;
}

// Covers first to last inclusive; a range with last below first is empty and succeeds. On failure
// the slots already handled keep their copies and the rest still borrow.
bool own_pending_operands(WorkspaceInfo* ws, ValueDescriptor* first, ValueDescriptor* last) {
    for (ValueDescriptor* v = first; v <= last; ++v) {
        if (!borrows_variable_data(v)) continue;
        if (value_take_own_copy(ws, v)) return false;
        // The copy holds the column metadata as any value made from a
        // dataframe does, so that the variable's release leaves it.
        if (value_has_metadata(v)) metainfo_retain(ws, value_metainfo_key(v));
    }
    return true;
}

void sync_frame_bounds(ExecContext* ctx) {
    hot::sync_bounds(ctx);
}

// Searches the name table from entry 1 for the record offset. The buffer needs GLOBAL_NAME_LENGTH
// + 1 bytes. It comes back as an empty string when the offset is 0, there is no table or no entry
// matches, so callers can test name[0].
char* global_name_by_record(WorkspaceInfo* ws, uint64_t offset, char* buffer) {
    buffer[0] = '\0';
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    if (!g || offset == 0) return buffer;
    for (uint32_t i = 1; i < g->count; ++i) {
        if (g->names[i].record_offset == offset) {
            std::memcpy(buffer, g->names[i].name, GLOBAL_NAME_LENGTH);
            // A name that fills its whole field has no terminator of its own, so one is added
            // here.
            buffer[GLOBAL_NAME_LENGTH] = '\0';
            break;
        }
    }
    return buffer;
}

char* local_type_name(char* buffer, uint32_t type_code) {
    const char* name = nullptr;
    switch (type_code) {
    case 1:
        name = "(untyped)";
        break;
    case KEYWORD:
        name = "KEYWORD  ";
        break;
    case MAT:
        name = "MATRIX   ";
        break;
    case PROC:
        name = "PROC     ";
        break;
    case FUN:
        name = "FN       ";
        break;
    case STRING:
        name = "STRING   ";
        break;
    case GSTRUCT:
        name = "STRUCT   ";
        break;
    case PGSTRUCT:
        name = "STRUCT*  ";
        break;
    default:
        break;
    }
    if (name)
        std::snprintf(buffer, 10, "%s", name);
    else
        std::snprintf(buffer, 10, "??? (%d)", int(type_code));
    return buffer;
}

void trace_procedure_line(WorkspaceInfo* ws, ExecContext* ctx, int entering) {
    // Leaving lowers the level before printing and entering raises it after, so both lines of a
    // call get the same indent. The test for 0 covers a return whose entry was not traced.
    if (!entering && ctx->trace_level > 0) --ctx->trace_level;
    char name[GLOBAL_NAME_LENGTH + 1];
    global_name_by_record(ws, ctx->frame->record, name);
    char text[160];
    // At most 64 tabs are written, which leaves 96 of the 160 bytes for the line; the longest,
    // with a 32-character name, needs 37 with its terminator.
    const uint32_t tabs = ctx->trace_level < 64 ? ctx->trace_level : 64;
    for (uint32_t i = 0; i < tabs; ++i) text[i] = '\t';
    std::snprintf(text + tabs, sizeof text - tabs, entering ? "(+%.32s)\n" : "(-%.32s)\n", name);
    if (entering) ++ctx->trace_level;
    write_trace(ws, ctx, text);
}

int op_callproc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                const char** code, int top) {
    // A negative result means the quick entry did not take the call, and the full path below
    // handles it or reports why it cannot.
    const int fast = hot::enter_procedure(ws, ctx, stack, *code, top);
    if (fast >= 0) return fast;
    // Everything else, in the order the checks and their messages come.
    const int sp = top;
    if (ctx->call_depth >= MAX_CALL_DEPTH)
        return raise_error(ws, stack, hash, top, ERR_CALLS_TOO_DEEP);
    // What the caller's expression holds below the arguments stops borrowing
    // from variables that the callee may change; the arguments stay borrowed
    // (hand_block_to_borrower keeps their blocks alive).
    if (!keep_pending_operands(ws, stack + ctx->frame->top + 1,
                               stack + ctx->frames[ctx->frame_index].base))
        return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    // From here on call_depth and the level's save describe the callee. The caller's state is
    // saved before ctx->frame changes, because leave_level restores frame, block and procedure
    // from this level. Error returns below do not undo the step.
    const int d = ++ctx->call_depth;
    hot::save_caller_level(ctx, d);
    CallFrame* f = &ctx->frames[ctx->frame_index];
    ctx->frame = f;
    if (ctx->trace_flags & 1) trace_procedure_line(ws, ctx, 1);

    char name[GLOBAL_NAME_LENGTH + 1];
    const GlobalSymbolRecord* rec = hot::global_record(ws, int64_t(f->record));
    const auto* block = rec ? static_cast<const CompiledProcedure*>(rec->value.data) : nullptr;
    if (!block) {
        global_name_by_record(ws, f->record, name);
        post_runtime_error(ctx, nullptr, ERR_NO_DEFINITION, name[0] ? name : nullptr, ctx->file_id,
                           ctx->line, ctx->src_file, ctx->src_line, &ctx->error_counter);
        if (ws->autoload == 1) purge_undefined_symbols(ws, 0);
        return raise_error(ws, stack, hash, top, 0);
    }

    // The record's type word carries the declared argument count. Arguments lie at base + 1 to sp,
    // so with base 10 and n 2, sp must be 12; a procedure that takes extra arguments also accepts
    // more, and sp 15 then means three extras.
    const uint32_t word = rec->value.type;
    const int n = int((word >> proctw::ARGS_SHIFT) & proctw::COUNT_MASK);
    const int base = f->base;
    const bool extra_ok = (word & proctw::EXTRA_ARGS) != 0;
    if (!(sp == base + n || (extra_ok && sp > base + n))) {
        global_name_by_record(ws, f->record, name);
        char detail[112];
        std::snprintf(detail, sizeof detail, "'%s' expected %d argument%s, received %d", name, n,
                      n == 1 ? "" : "s", sp - base);
        return post_and_fail(ws, ctx, stack, hash, top, ERR_WRONG_PARAMETER_COUNT, detail);
    }
    // A record that holds no code has no block to read (its data is a
    // value's): it fails as a block of another kind would.
    const bool holds_code = hot::holds_code(rec);
    const uint32_t locals = holds_code ? block->other_locals : 0;
    // The table must have an entry for each declared argument and local, since the argument loop
    // and init_locals index it without further checks.
    if (!holds_code || block->magic != COMPILED_PROCEDURE_MAGIC ||
        block->table_entries < uint32_t(n) + locals) {
        global_name_by_record(ws, f->record, name);
        return post_and_fail(ws, ctx, stack, hash, top, ERR_RECOMPILE, name);
    }

    // Must be computed while ctx->block is still the caller's; leave_level adds it to that same
    // block.
    f->return_offset =
        uint64_t(reinterpret_cast<uintptr_t>(*code) - reinterpret_cast<uintptr_t>(ctx->block));
    ctx->block = reinterpret_cast<const char*>(block);
    ctx->procedure = block;

    const ProcTableEntry* table = procedure_local_table(block);
    if (lends_global_block(stack + base + 1, stack + sp))
        lend_argument_globals(ws, ctx, stack + base + 1, stack + sp);
    for (int i = 0; i < n; ++i) {
        ValueDescriptor* arg = &stack[base + 1 + i];
        // A temporary passed as argument becomes the property of this call: at depth 3 its marks
        // are 0x10000 plus 3 in bits 18-29, together 0xD0000. op_procret finds it by that depth,
        // while borrowed arguments keep their marks and are not freed there.
        if (value_owns_data(arg)) {
            mark_for_depth(arg, d);
            if (value_has_metadata(arg)) metainfo_retain(ws, value_metainfo_key(arg));
        }
        const ProcTableEntry& e = table[i];
        // An argument without a declared type accepts a value of whatever kind.
        if (!e.type_declared) continue;
        const uint32_t found = type_code(arg);
        char detail[112];
        if (found != e.kind) {
            char a[16], b[16];
            std::snprintf(detail, sizeof detail, "Argument %d, found %s, expected %s", i + 1,
                          local_type_name(a, found), local_type_name(b, e.kind));
            return post_and_fail(ws, ctx, stack, hash, top, ERR_TYPE_OR_ARGS, detail);
        }
        // Two structures have the same type code, so their definitions are compared as well.
        if (found == GSTRUCT && arg->inl.st.def_id != uint32_t(e.struct_def)) {
            std::snprintf(detail, sizeof detail, "Expecting struct %s, got struct %s",
                          struct_def_name(ws, uint32_t(e.struct_def)),
                          struct_def_name(ws, arg->inl.st.def_id));
            return post_and_fail(ws, ctx, stack, hash, top, ERR_STRUCT_ARGUMENT, detail);
        }
    }

    const int extras = sp - n - base;
    // The message is a warning; the call goes on.
    if (block->version_major < 15) {
        global_name_by_record(ws, f->record, name);
        intrinsic_errorf(ws, "Warning: %s was compiled under version %d.%d.%d\n", name,
                         int(block->version_major), int(block->version_minor),
                         int(block->version_revision));
    }
    // Extra arguments change owner like declared ones but have no table entry, so no type is
    // checked.
    for (int i = 1; i <= extras; ++i) {
        ValueDescriptor* arg = &stack[base + n + i];
        if (value_owns_data(arg)) {
            mark_for_depth(arg, d);
            if (value_has_metadata(arg)) metainfo_retain(ws, value_metainfo_key(arg));
        }
    }

    // Without locals the arguments and extras already lie where the callee expects them.
    if (locals == 0) {
        f->top = sp;
        *code = ctx->block + COMPILED_PROCEDURE_CODE;
        hot::sync_bounds(ctx);
        return sp;
    }
    // Checked before slots are moved or initialised; the sum is taken in 64 bits so that a large
    // local count cannot wrap it.
    if (int64_t(sp) + locals >= ws->local_slot_limit)
        return raise_error(ws, stack, hash, top, ERR_TOO_MANY_ACTIVE_LOCALS);
    // Locals go between the declared arguments and the extras. With base 10, n 2, three extras and
    // four locals, the extras move from slots 13-15 to 17-19, the locals take 13-16 and the
    // frame's top becomes 19. The ranges overlap when there are more extras than locals, hence
    // memmove.
    ValueDescriptor* first_local = &stack[base + n + 1];
    if (extras > 0)
        std::memmove(first_local + locals, first_local, size_t(extras) * sizeof(ValueDescriptor));
    // The locals' table entries follow those of the arguments, so the table is passed from entry
    // n.
    hot::init_locals(first_local, table + n, locals, d);
    f->top = sp + int(locals);
    *code = ctx->block + COMPILED_PROCEDURE_CODE;
    hot::sync_bounds(ctx);
    return f->top;
}

int op_procret(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
               const char** code, int top) {
    const int fast = hot::leave_procedure(ws, ctx, stack, *code, top);
    if (fast >= 0) return fast;
    const int sp = top;
    const int d = ctx->call_depth;
    // A return with no call active has no saved level to go back to.
    if (d <= 0 || ctx->frame_index <= 0) {
        raise_error(ws, stack, hash, top, 0);
        return internal_executer_error(ws, PROCRET);
    }
    CallFrame* f = ctx->frame;
    CallLevelSave& save = ctx->levels[d];
    ctx->gosub_depth = save.gosub_depth;
    // The callee's loop table stays with the level and the caller's becomes current. The first
    // assignment must come before for_table is overwritten; clearing the save leaves the caller's
    // table with one holder.
    save.depth_table = ctx->for_table;
    ctx->for_table = save.for_table;
    ctx->for_level = save.for_level;
    save.for_table = nullptr;
    if (ctx->trace_flags & 1) trace_procedure_line(ws, ctx, 0);

    const GlobalSymbolRecord* rec = hot::global_record(ws, int64_t(f->record));
    const int r = rec ? int((rec->value.type >> proctw::RETURNS_SHIFT) & proctw::COUNT_MASK) : 0;
    // Results lie above the frame's top: with top 19 and two declared results, sp must be 21. A
    // missing record counts as no results.
    if (sp - f->top != r) return raise_error(ws, stack, hash, top, ERR_WRONG_RETURN_COUNT);
    const int base = f->base;

    if (r == 0) {
        // With no results the whole level can go: temporaries and data marked with this depth are
        // freed, and borrowed data is left to its owner.
        for (int i = sp; i > base; --i) {
            ValueDescriptor* v = &stack[i];
            const bool owned = value_owns_data(v);
            if ((owned || owned_by_depth(v, d)) && v->data) release_level_slot(ws, v, owned);
        }
        leave_level(ctx, code);
        return base;
    }

    // A call without arguments or locals has its results at base + 1 already. Borrowed ones need a
    // copy, because the variable behind them may change once the caller runs on.
    if (f->top == base) {
        for (int i = base + 1; i <= sp; ++i) {
            ValueDescriptor* v = &stack[i];
            if ((v->type & tw::NOT_OWNED) == tw::BORROWED && value_take_own_copy(ws, v))
                return raise_error(ws, stack, hash, sp, ERR_NO_MEMORY);
        }
        leave_level(ctx, code);
        return sp;
    }

    // Scalar results, and arguments and locals that hold no data of this
    // level: the usual return of a small procedure, with nothing to hand
    // over, free or count (scalars carry no metadata).
    if (hot::plain_return(stack, f, sp, d)) {
        // Copying upwards works even when the ranges overlap, since each target slot lies below
        // its source.
        for (int j = 0; j < r; ++j) stack[base + 1 + j] = stack[f->top + 1 + j];
        leave_level(ctx, code);
        return base + r;
    }

    // Locals and arguments whose data a result carries hand it over; the
    // rest of the level's data goes.
    for (int i = base + 1; i <= f->top; ++i) {
        ValueDescriptor* local = &stack[i];
        if (!owned_by_depth(local, d) || !local->data) continue;
        const uint32_t t = type_code(local);
        // A scalar result carries its value inline, so it cannot depend on this block and no heir
        // is looked for.
        if (t == SCALAR) {
            free(local->data);
            local->data = nullptr;
            value_release_metadata(ws, local);
            continue;
        }
        // A result that was pushed from a local shares its data pointer. The first such result
        // takes the block without a copy. If the same local is returned twice, the second result
        // keeps its marks and gets a copy in the next loop, while the heir holds the block alive.
        ValueDescriptor* heir = nullptr;
        for (int j = f->top + 1; j <= sp; ++j) {
            ValueDescriptor* res = &stack[j];
            if (type_code(res) != SCALAR && res->data == local->data) {
                heir = res;
                break;
            }
        }
        if (heir) {
            heir->type &= ~OWNERSHIP_AND_LEVEL;
            value_metainfo_decrement(ws, heir);
            if (t == GSTRUCT || is_sparse_code(t)) local->type &= ~OWNERSHIP_AND_LEVEL;
            local->data = nullptr;
            continue;
        }
        // Kinds above LARRAY are passed over here; structures and sparse matrices without an heir
        // wait for the sweep after the results are copied.
        if (t > LARRAY) continue;
        free(local->data);
        local->data = nullptr;
        // If a result carries the same metadata key, the local gives up just its count; the
        // release is for keys that no result carries.
        bool shared_metadata = false;
        if (value_has_metadata(local)) {
            const uint32_t key = value_metainfo_key(local);
            for (int j = f->top + 1; j <= sp && !shared_metadata; ++j)
                shared_metadata =
                    value_has_metadata(&stack[j]) && value_metainfo_key(&stack[j]) == key;
        }
        if (shared_metadata)
            value_metainfo_decrement(ws, local);
        else
            value_release_metadata(ws, local);
    }
    // Results still marked as borrowed or frame-owned are copied before the structures are
    // released, because a result may point at a member's data inside one of them. The extra
    // metadata count taken here holds the entry during that release and is taken back afterwards.
    for (int j = f->top + 1; j <= sp; ++j) {
        ValueDescriptor* res = &stack[j];
        if (value_has_metadata(res)) metainfo_retain(ws, value_metainfo_key(res));
        const uint32_t marks = res->type & tw::NOT_OWNED;
        if (type_code(res) != SCALAR && (marks == tw::BORROWED || marks == tw::FRAME_OWNED) &&
            value_take_own_copy(ws, res))
            return raise_error(ws, stack, hash, sp, ERR_NO_MEMORY);
    }
    for (int i = base + 1; i <= f->top; ++i) {
        ValueDescriptor* local = &stack[i];
        const uint32_t t = type_code(local);
        if ((t == GSTRUCT || is_sparse_code(t)) && owned_by_depth(local, d) && local->data)
            release_level_slot(ws, local, false);
    }
    for (int j = f->top + 1; j <= sp; ++j) value_metainfo_decrement(ws, &stack[j]);
    // With base 10, top 19 and two results, slots 20 and 21 move to 11 and 12, and 12 is the
    // caller's new top.
    std::memmove(&stack[base + 1], &stack[f->top + 1], size_t(r) * sizeof(ValueDescriptor));
    leave_level(ctx, code);
    return base + r;
}

// Replaces the argument marker, and the optional level argument above it, with a string naming a
// running procedure. Level 0 or below means the current one, 1 its caller, and so on. The string
// is empty in the main program and for a level at or beyond the call depth.
int intrinsic_currentprocname(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                              tbbAddressHash* hash, int top, int opcode) {
    const int floor = ctx->frame->top;
    const int nargs = count_marked_args(0, 1, uint32_t(opcode), floor, stack, top);
    if (nargs < 0) {
        report_arg_count_error(0, 1, uint32_t(opcode), ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    ValueDescriptor* marker = &stack[top - nargs];
    if ((marker->type & tw::TARGET) || (nargs == 1 && (stack[top].type & tw::TARGET)))
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    int64_t level = 0;
    if (nargs == 1) {
        int err = 0;
        const double x = value_get_scalar(&stack[top], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        // Rounds to the nearest integer, halves away from zero: 1.5 becomes 2.
        level = int64_t(x < 0 ? x - 0.5 : x + 0.5);
    }
    const int depth = ctx->call_depth;
    char name[GLOBAL_NAME_LENGTH + 1] = "";
    if (depth > 0) {
        if (level < 1)
            global_name_by_record(ws, ctx->frame->record, name);
        else if (level < depth)
            global_name_by_record(ws, ctx->levels[depth - level + 1].caller_frame->record, name);
    }
    ValueDescriptor result{};
    // The size counts the terminator: eight characters make 9 bytes and so two words. An empty
    // name still has cols 1, which keeps it from looking uninitialised to a string push.
    const size_t size = std::strlen(name) + 1;
    const uint64_t words = (size + 7) / 8;
    auto* d = static_cast<uint64_t*>(calloc(words, 8));
    if (!d) return raise_error(ws, stack, hash, top, ERR_NO_MEMORY);
    std::memcpy(d, name, size);
    // The type word has no ownership marks, so the stack slot owns the new block.
    result.type = STRING;
    result.data = d;
    result.count = words;
    result.rows = 1;
    result.cols = int64_t(size);
    // The argument is released only after the allocation has succeeded; on failure it is still on
    // the stack for raise_error.
    if (nargs == 1) value_release_typed(ws, &stack[top]);
    *marker = result;
    return top - nargs;
}
