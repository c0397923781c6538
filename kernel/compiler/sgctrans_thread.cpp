// Thread statements: threadbegin ... threadend blocks, threadstat and the
// close of a threadfor loop, with the pass that turns the globals a threadfor
// body assigns as a whole into temporaries of the loop.
//
// A thread block is THREADBEGIN, an aligned u64 distance from that slot to
// the code behind the block, the body and THREADEND. A threadfor body ends
// with THREADEND, one 12-byte entry {local type, flag, structure definition}
// per localised global, their count and THREADJOIN, to which the loop head's
// slot leads.
#include "compiler/sgctrans_thread.h"

#include <cstdlib>
#include <cstring>

#include "compiler.h"
#include "compiler/sgcompil.h"
#include "compiler/sgctran2.h"
#include "compiler/sgctrans.h"
#include "errors.h"
#include "globals.h"
#include "opcodes.h"
#include "value.h"

namespace {

void patch(char* slot, const char* target) {
    const int64_t d = target - slot;
    std::memcpy(slot, &d, 8);
}

int count_error(cpd* cp, int number, const char* near, uint32_t file_id, uint32_t line) {
    compiler_post_error(cp, number, near, file_id, line);
    return 0;
}

int mismatch(cpd* cp, int found, uint32_t file_id, uint32_t line) {
    report_block_mismatch(cp, found, 1, file_id, line, nullptr);
    ++cp->errors;
    return 0;
}

// THREADBEGIN and its slot, with the block's entry on the control stack.
int open_block(cpd* cp, char** pos, const char* text, uint32_t file_id, uint32_t line) {
    cp->assign_state = 0;
    if (emit_code_word(cp, pos, THREADBEGIN) || emit_aligned_word(cp, pos, 0)) return -1;
    char* slot = *pos - 8;
    if (control_stack_push(cp, THREADBEGIN, slot, file_id, line))
        return count_error(cp, ERR_COMPILER_STACK_OVERFLOW, text, file_id, line);
    return 1;
}

// THREADEND; the slot leads behind it, and the next statement must start or
// join thread blocks.
int close_block(cpd* cp, char** pos) {
    if (emit_code_word(cp, pos, THREADEND)) return -1;
    patch(cp->ctl[cp->mstp].position, *pos);
    --cp->mstp;
    cp->thread_block_open = 1;
    cp->expect_thread_statement = 1;
    return 1;
}

// The local form of a recorded operand type; 0 when it has none. Element
// and indexed-structure forms are local only for references after the
// first assignment.
uint32_t local_type(uint32_t type, bool later_reference) {
    switch (type) {
    case LSTRARRAY:
    case STRARRAY:
        return LSTRARRAY;
    case MAT:
    case LMAT:
        return LMAT;
    case LSTR:
    case STRING:
        return LSTR;
    case ARRAY:
    case LARRAY:
        return LARRAY;
    case GSTRUCT:
    case LGSTRUCT:
        return LGSTRUCT;
    case SPARSEMAT:
    case LSPARSEMAT:
        return LSPARSEMAT;
    case GSTRUCTELEM:
    case LGSTRUCTELEM:
        return later_reference ? uint32_t(LGSTRUCTELEM) : 0;
    case DRIXGSTRUCT:
    case LDRIXGSTRUCT:
        return later_reference ? uint32_t(LDRIXGSTRUCT) : 0;
    default:
        return 0;
    }
}

int fail(cpd* cp, const SymbolReference& r, int number, const char* name) {
    compiler_post_error(cp, number, name, r.file_id, r.line, false);
    cp->xref_error = uint32_t(number);
    if (number == ERR_INTERNAL) cp->status = 2;
    return number;
}

// Writes the local operand word and slot over a recorded reference.
void rewrite(cpd* cp, const SymbolReference& r, uint32_t code, uint64_t slot) {
    std::memcpy(cp->base + r.code_position, &code, 4);
    std::memcpy(cp->base + r.offset_position, &slot, 8);
}

bool code_unchanged(const cpd* cp, const SymbolReference& r) {
    uint32_t word;
    std::memcpy(&word, cp->base + r.code_position, 4);
    return word == r.code_word;
}

// Local slots the procedure being compiled already uses (its parameters
// and locals); the loop's temporaries come after them.
uint64_t procedure_slots(const cpd* cp) {
    if (!cp->proc_open) return 0;
    return ((cp->proc_type_word & tw::PROC_ARGS_MASK) >> tw::PROC_ARGS_SHIFT) + cp->other_locals;
}

ThreadforLocalEntry* append_local(cpd* cp) {
    if (cp->threadfor_local_count + 1 >= cp->threadfor_local_capacity) {
        const int32_t cap = cp->threadfor_local_capacity + cp->threadfor_local_capacity / 5 + 10;
        auto* n = static_cast<ThreadforLocalEntry*>(
            std::realloc(cp->threadfor_locals, size_t(cap) * sizeof(ThreadforLocalEntry)));
        if (!n) return nullptr;
        cp->threadfor_locals = n;
        cp->threadfor_local_capacity = cap;
    }
    return &cp->threadfor_locals[cp->threadfor_local_count++];
}

} // namespace

int compile_threadbegin_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                                  uint32_t line) {
    char* p = skip_blanks(*cursor);
    if (*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    return open_block(cp, pos, p, file_id, line);
}

int compile_threadend_statement(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                                uint32_t line) {
    if (!control_stack_top_is(cp, {THREADBEGIN})) return mismatch(cp, THREADEND, file_id, line);
    char* p = skip_blanks(*cursor);
    if (*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    return close_block(cp, pos);
}

int compile_threadstat_statement(void* context, cpd* cp, char** cursor, char** pos,
                                 uint32_t file_id, uint32_t line, int origin) {
    char* p = skip_blanks(*cursor);
    if (!*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    const int opened = open_block(cp, pos, p, file_id, line);
    if (opened != 1) return opened;
    const int depth = cp->mstp;
    const uint32_t messages = cp->stmt_errors;
    const int r = compile_statement(context, cp, p, file_id, line, pos, origin);
    // The statement compiled without a message of its own: an earlier failed
    // statement makes the result 0 too, and the block is closed all the same.
    const bool compiled = r == 1 || (r == 0 && cp->stmt_errors == messages && cp->errors > 0);
    if (!compiled) return r;
    if (cp->mstp != depth || !control_stack_top_is(cp, {THREADBEGIN}))
        return mismatch(cp, THREADEND, file_id, line);
    const int closed = close_block(cp, pos);
    return closed == 1 ? r : closed;
}

void threadfor_recording_start(cpd* cp) {
    threadfor_state_clear(cp);
    cp->xref_on = 1;
}

void free_reference_lists(cpd* cp) {
    std::free(cp->xrefs);
    cp->xrefs = nullptr;
    cp->xref_count = cp->xref_capacity = 0;
    std::free(cp->threadfor_locals);
    cp->threadfor_locals = nullptr;
    cp->threadfor_local_count = cp->threadfor_local_capacity = 0;
}

void threadfor_state_clear(cpd* cp) {
    free_reference_lists(cp);
    cp->xref_on = 0;
    cp->xref_error = 0;
    cp->xref_counter = 0;
}

void threadfor_body_free(cpd* cp) {
    threadfor_state_clear(cp);
}

int localise_threadfor_variables(cpd* cp) {
    if (!cp->xref_on) return 0;
    if (cp->xref_error) return int(cp->xref_error);
    const uint64_t first_slot = procedure_slots(cp);
    for (int32_t i = 0; i < cp->xref_count; ++i) {
        const SymbolReference& r = cp->xrefs[i];
        const uint32_t type = r.code_word & 0xFF;
        const uint32_t flags = r.code_word & (OP_TARGET | OP_INDEXED);
        ThreadforLocalEntry* e = nullptr;
        for (int32_t j = 0; j < cp->threadfor_local_count; ++j)
            if (cp->threadfor_locals[j].offset == r.offset) e = &cp->threadfor_locals[j];
        if (e) {
            if ((r.code_word & OP_TARGET) && r.counter == e->statement)
                return fail(cp, r, ERR_TWICE_IN_ASSIGNMENT, r.name);
            if (r.counter > e->statement) {
                if (!code_unchanged(cp, r)) return fail(cp, r, ERR_INTERNAL, "var type mismatch");
                const uint32_t local = local_type(type, true);
                if (!local) return fail(cp, r, ERR_INTERNAL, "var ref type not allowed");
                rewrite(cp, r, local | flags, e->slot);
            }
            continue;
        }
        // Only a plain assignment of the whole variable makes a temporary; an
        // indexed target or one written in part (setarray) needs the values
        // the variable holds, so it stays the shared variable.
        if (!(r.code_word & OP_TARGET) || (r.code_word & OP_INDEXED) ||
            r.extra == XREF_PARTIAL_TARGET)
            continue;
        ThreadforLocalEntry* n = append_local(cp);
        if (!n) {
            compiler_post_error(cp, ERR_NO_MEMORY, nullptr, r.file_id, r.line, false);
            cp->xref_error = ERR_NO_MEMORY;
            cp->status = 1;
            return ERR_NO_MEMORY;
        }
        *n = {
            &r, r.offset, r.counter, uint32_t(i), first_slot + uint64_t(cp->threadfor_local_count),
            0};
        if (!code_unchanged(cp, r)) return fail(cp, r, ERR_INTERNAL, "var type mismatch");
        const uint32_t local = local_type(type, false);
        if (!local) return fail(cp, r, ERR_THREADFOR_TEMPORARY, nullptr);
        n->code = local | flags;
        rewrite(cp, r, n->code, n->slot);
    }
    return 0;
}

int threadfor_analyse(cpd* cp) {
    return localise_threadfor_variables(cp);
}

int compile_threadendfor_close(cpd* cp, char** cursor, char** pos, uint32_t file_id,
                               uint32_t line) {
    if (emit_code_word(cp, pos, THREADEND)) {
        threadfor_state_clear(cp);
        return -1;
    }
    if (const int e = threadfor_analyse(cp)) {
        if (e != ERR_NO_MEMORY) ++cp->errors;
        if (!cp->status) cp->status = 2;
        threadfor_state_clear(cp);
        return 0;
    }
    for (int32_t i = 0; i < cp->threadfor_local_count; ++i) {
        const ThreadforLocalEntry& e = cp->threadfor_locals[i];
        const uint32_t type = e.code & 0xFF;
        int32_t definition = -1;
        if (type == LGSTRUCT) {
            const GlobalSymbolRecord* rec = global_symbol_record(cp->ws, int64_t(e.offset));
            if (rec) definition = int32_t(rec->value.inl.st.def_id);
        }
        const uint32_t flag = type == LGSTRUCT || type == LSPARSEMAT ? 1 : 0;
        if (emit_code_word(cp, pos, type) || emit_code_word(cp, pos, flag) ||
            emit_code_word(cp, pos, uint32_t(definition))) {
            threadfor_state_clear(cp);
            return -1;
        }
    }
    if (emit_code_word(cp, pos, uint32_t(cp->threadfor_local_count))) {
        threadfor_state_clear(cp);
        return -1;
    }
    patch(cp->ctl[cp->mstp].position, *pos);
    --cp->mstp;
    threadfor_state_clear(cp);
    if (emit_code_word(cp, pos, THREADJOIN)) return -1;
    char* p = skip_blanks(*cursor);
    if (*p) return count_error(cp, ERR_SYNTAX, p, file_id, line);
    return 1;
}
