// The handlers of the words that run most often in loops, inline so that the
// executer loop runs them without a call: the push of a constant, of a
// scalar global and of an assignment target, and the steps of a counted
// loop. The out-of-line handlers of executer.h and flow.h are built on the
// same functions.
#pragma once

#include <array>
#include <cstring>

#include "executer.h"
#include "globals.h"
#include "interrupt.h"
#include "opcodes.h"

namespace hot {

inline bool stack_full(const WorkspaceInfo* ws, int top) {
    return ws->local_slot_limit <= top;
}

// The value of the global whose record lies at offset, or null when the
// offset names no record of the table.
inline ValueDescriptor* global_value(WorkspaceInfo* ws, uint64_t offset) {
    const GlobalSymbolTable* g = ws->globals;
    if (!g || (offset & 63) || offset >= uint64_t(g->count) * sizeof(GlobalSymbolRecord))
        return nullptr;
    return &reinterpret_cast<GlobalSymbolRecord*>(reinterpret_cast<char*>(g->records) + offset)
                ->value;
}

// The global symbol record at offset, or null: global_symbol_record's
// lookup, inline for the calls and returns of procedures.
inline GlobalSymbolRecord* global_record(WorkspaceInfo* ws, int64_t offset) {
    GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    constexpr int64_t size = int64_t(sizeof(GlobalSymbolRecord));
    if (!g || offset < 0 || offset % size) return nullptr;
    const uint64_t index = uint64_t(offset / size);
    return index < g->count ? &g->records[index] : nullptr;
}

// The bounds that the indexing handlers read, from the running frame.
inline void sync_bounds(ExecContext* ctx) {
    const CallFrame* f = ctx->frame;
    ctx->frame_bounds.floor = uint32_t(f->top);
    ctx->frame_bounds.local_base = uint32_t(f->base);
    ctx->frame_bounds.arg_base = uint32_t(f->base);
    ctx->bounds = &ctx->frame_bounds;
}

// A real constant; the caller has checked the capacity.
inline int push_real(ValueDescriptor* stack, const char** code, int top) {
    ValueDescriptor* v = &stack[top + 1];
    v->type = tw::SCALAR_WORD;
    v->inl.u = code_read_aligned_u64(*code);
    return top + 1;
}

// A global that holds a scalar: true with the scalar pushed and the code
// read past its operand; false with nothing done (the general push then
// takes the word).
inline bool push_global_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const char** code,
                               int top) {
    if (stack_full(ws, top)) return false;
    const char* pc = *code;
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(pc));
    if (!v || type_code(v) != SCALAR) return false;
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl = v->inl;
    dst->type = v->type;
    *code = pc;
    return true;
}

// A procedure local that holds a scalar, as push_global_scalar.
inline bool push_local_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const CallFrame* frame,
                              const char** code, int top) {
    if (stack_full(ws, top)) return false;
    const char* pc = *code;
    const ValueDescriptor* v = &stack[frame->base + int64_t(code_read_aligned_u64(pc))];
    if (type_code(v) != SCALAR) return false;
    ValueDescriptor* dst = &stack[top + 1];
    dst->inl = v->inl;
    dst->type = v->type;
    *code = pc;
    return true;
}

inline int push_target(ValueDescriptor* stack, const char** code, int top, uint32_t type_word) {
    ValueDescriptor* dst = &stack[top + 1];
    dst->type = type_word;
    dst->rows = int64_t(code_read_aligned_u64(*code));
    return top + 1;
}

inline int64_t loop_distance_at(const char* slot) {
    int64_t d;
    std::memcpy(&d, slot, 8);
    return d;
}

inline bool loop_ended(const ForLoopEntry& e) {
    return e.step > 0 ? e.counter > e.stop : e.stop > e.counter;
}

// The step at the head of a counted loop's body: the counter moves on, and
// the body runs again or the loop is left.
inline const char* iterate(ExecContext* ctx, const char* code) {
    ForLoopEntry& e = ctx->for_table[ctx->for_level];
    e.counter += e.step;
    const char* slot = code_align8(code);
    if (loop_ended(e)) {
        --ctx->for_level;
        return slot + 8;
    }
    return code_align8(slot + loop_distance_at(slot) + 8);
}

// The loop variable of the given nesting level as a scalar.
inline int iterval(ExecContext* ctx, ValueDescriptor* stack, const char** code, int top) {
    const uint32_t level = code_read_u32(*code);
    ValueDescriptor& v = stack[top + 1];
    v.type = tw::SCALAR_WORD;
    v.inl.d = ctx->for_table && level < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                  ? ctx->for_table[level].counter
                  : -1.0;
    return top + 1;
}

// A scalar stored into a variable that holds a scalar, the commonest
// statement of a loop: op_assign's own first case (same conditions, same
// result), so that it runs without a call. False with nothing done when the
// case does not apply.
inline bool assign_scalar(WorkspaceInfo* ws, ValueDescriptor* stack, const FrameBounds* fb,
                          const ValueDescriptor* sp) {
    const ValueDescriptor* value = sp;
    const ValueDescriptor* target = sp - 1;
    if (type_code(value) != SCALAR || sp <= stack + int64_t(fb->floor) + 1) return false;
    GlobalSymbolRecord* rec = nullptr;
    ValueDescriptor* v;
    if (target->type == (tw::NOT_OWNED | tw::TARGET | MAT)) {
        rec = global_record(ws, target->rows);
        if (!rec) return false;
        v = &rec->value;
    } else if (target->type == (tw::NOT_OWNED | tw::TARGET | LMAT)) {
        v = &stack[fb->local_base + target->rows];
    } else {
        return false;
    }
    if (type_code(v) != SCALAR) return false;
    v->inl.d = value->inl.d;
    v->type = tw::SCALAR_WORD;
    v->count = 0;
    v->data = nullptr;
    v->rows = 1;
    v->cols = 1;
    if (rec) rec->kind = SCALAR;
    return true;
}

// The words that run_scalar_words takes, numbered densely so that its
// dispatch is one indexed jump (the opcodes themselves spread over 3 to
// 1546); its handler table lists them in this order.
enum ScalarWord : uint8_t {
    COLD_WORD,
    LINE_WORD,
    REAL_WORD,
    GLOBAL_WORD,
    LOCAL_WORD,
    GLOBAL_TARGET_WORD,
    LOCAL_TARGET_WORD,
    ITERVAL_WORD,
    ITERATE_WORD,
    GOTO_WORD,
    PLUS_WORD,
    MINUS_WORD,
    DOTMULT_WORD,
    MULT_WORD,
    ASSIGN_WORD,
};

constexpr uint32_t SCALAR_WORD_TABLE_SIZE = 2048;
constexpr std::array<uint8_t, SCALAR_WORD_TABLE_SIZE> SCALAR_WORDS = [] {
    std::array<uint8_t, SCALAR_WORD_TABLE_SIZE> t{};
    t[T_LINE] = LINE_WORD;
    t[SCAL] = REAL_WORD;
    t[MAT] = GLOBAL_WORD;
    t[LMAT] = LOCAL_WORD;
    for (int code : {MAT, STRING, STRARRAY, ARRAY}) t[code + OP_TARGET] = GLOBAL_TARGET_WORD;
    for (int code : {LMAT, LSTR, LSTRARRAY, LARRAY}) t[code + OP_TARGET] = LOCAL_TARGET_WORD;
    t[ITERVAL] = ITERVAL_WORD;
    t[ITERATE] = ITERATE_WORD;
    t[GOTO] = GOTO_WORD;
    t[PLUS] = PLUS_WORD;
    t[MINUS] = MINUS_WORD;
    t[DOTMULT] = DOTMULT_WORD;
    t[MULT] = MULT_WORD;
    t[ASSIGN] = ASSIGN_WORD;
    return t;
}();

inline ScalarWord scalar_word(uint32_t word) {
    return word < SCALAR_WORD_TABLE_SIZE ? ScalarWord(SCALAR_WORDS[word]) : COLD_WORD;
}

// Runs the words of a scalar loop body (line markers, scalar pushes and
// targets, the loop variable, scalar arithmetic, scalar stores, loop steps
// and jumps) from pc, with the cursor and the top slot in registers, and
// returns at the first word it does not take whole, unread, for the
// executer loop's general dispatch. Every word does exactly what its general
// handler does; a store polls for interrupts before it runs and leaves a
// pending one to the general path, which stops the run at that store.
inline const char* run_scalar_words(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                    const char* pc, int& top_io) {
    ValueDescriptor* sp = stack + top_io;
    ValueDescriptor* const full = stack + ws->local_slot_limit;
    const char* at = pc;
    // The left operand of a two-operand word, when both operands are scalars
    // above the statement's floor (the frame's top: only words that this
    // loop does not take change the frame); else null.
    const ValueDescriptor* const operand_floor = stack + ctx->frame->top + 1;
    auto scalar_operands = [&]() -> ValueDescriptor* {
        if (sp <= operand_floor || type_code(sp) != SCALAR || type_code(sp - 1) != SCALAR)
            return nullptr;
        return sp - 1;
    };
    // Threaded dispatch: every word jumps to the next one's handler itself,
    // so that each handler's jump is predicted from its own history.
    static const void* const handlers[] = {
        &&cold,    &&line,  &&real, &&global, &&local,   &&global_target, &&local_target, &&iterval,
        &&iterate, &&go_to, &&plus, &&minus,  &&dotmult, &&mult,          &&assign,
    };
    static_assert(std::size(handlers) == ASSIGN_WORD + 1);
    ValueDescriptor* left;
#define ORVIK_NEXT_WORD()                                                                          \
    do {                                                                                           \
        at = pc;                                                                                   \
        goto* handlers[scalar_word(code_read_u32(pc))];                                            \
    } while (0)
    ORVIK_NEXT_WORD();
line:
    ctx->line = code_read_u32(pc);
    ORVIK_NEXT_WORD();
real:
    if (sp >= full) goto cold;
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.u = code_read_aligned_u64(pc);
    ORVIK_NEXT_WORD();
global : {
    if (sp >= full) goto cold;
    const char* operand = pc;
    const ValueDescriptor* v = global_value(ws, code_read_aligned_u64(operand));
    if (!v || type_code(v) != SCALAR) goto cold;
    ++sp;
    sp->inl = v->inl;
    sp->type = v->type;
    pc = operand;
    ORVIK_NEXT_WORD();
}
local : {
    if (sp >= full) goto cold;
    const char* operand = pc;
    const ValueDescriptor* v = &stack[ctx->frame->base + int64_t(code_read_aligned_u64(operand))];
    if (type_code(v) != SCALAR) goto cold;
    ++sp;
    sp->inl = v->inl;
    sp->type = v->type;
    pc = operand;
    ORVIK_NEXT_WORD();
}
global_target:
    ++sp;
    sp->type = tw::NOT_OWNED | tw::TARGET | MAT;
    sp->rows = int64_t(code_read_aligned_u64(pc));
    ORVIK_NEXT_WORD();
local_target:
    ++sp;
    sp->type = tw::NOT_OWNED | tw::TARGET | LMAT;
    sp->rows = int64_t(code_read_aligned_u64(pc));
    ORVIK_NEXT_WORD();
iterval : {
    const uint32_t level = code_read_u32(pc);
    ++sp;
    sp->type = tw::SCALAR_WORD;
    sp->inl.d = ctx->for_table && level < uint32_t(FOR_LOOP_TABLE_ENTRIES)
                    ? ctx->for_table[level].counter
                    : -1.0;
    ORVIK_NEXT_WORD();
}
iterate:
    pc = hot::iterate(ctx, pc);
    ORVIK_NEXT_WORD();
go_to:
    pc = code_align8(pc);
    pc += loop_distance_at(pc);
    ORVIK_NEXT_WORD();
plus:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d += sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
minus:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d -= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
dotmult:
    if (!(left = scalar_operands())) goto cold;
    left->inl.d *= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
mult:
    // The product also keeps its left operand above the unwinding floor
    // that the executer holds in slot 0.
    if (sp - 1 <= stack + int32_t(uint32_t(stack[0].count)) || !(left = scalar_operands()))
        goto cold;
    left->inl.d *= sp->inl.d;
    --sp;
    ORVIK_NEXT_WORD();
assign:
    if (interrupt_pending(ctx) || !assign_scalar(ws, stack, ctx->bounds, sp)) goto cold;
    sp -= 2;
    ORVIK_NEXT_WORD();
#undef ORVIK_NEXT_WORD
cold:
    top_io = int(sp - stack);
    return at;
}

} // namespace hot
