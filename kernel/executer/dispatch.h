// The argument classes of the executer's handlers: one adapter per handler
// shape, which calls a handler with what the executer loop holds (the
// workspace, the context, the operand stack, the freed-address table, the
// code cursor and the top slot) and returns the handler's result (the new
// top, or negative after an error). The areas' handler lists name each
// handler with its class; the executer loop's dispatch is generated from
// them, one case per row, each adapter inlined into its case.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "codeword.h"
#include "errors.h"
#include "exec_context.h"
#include "executer.h"
#include "executer/hot_words.h"
#include "executer/thread_ops.h"
#include "interrupt.h"

namespace dispatch {

// What the loop holds while a handler runs.
struct Loop {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    const char* pc;
    int top;
    uint32_t word;
    ProgramInfo_struct* info;
    cpd* program;
    uint32_t code_length;
    WorkspaceHandle_struct* workspace;
    const char* code_base;
    ThreadRun* threads; // the run's tasks and pool
};

// The running statement's base as the matrix intrinsics read it: the first
// word of the frame record (its top, the last slot below the operands).
inline const uint32_t* statement_base(const CallFrame* frame) {
    return reinterpret_cast<const uint32_t*>(&frame->top);
}

// The floor that the product checks its operands against: the executer
// keeps it in the count field of slot 0.
inline int unwinding_floor(const ValueDescriptor* stack) {
    return static_cast<int32_t>(static_cast<uint32_t>(stack[0].count));
}

inline bool both_scalar(const ValueDescriptor* stack, int top) {
    return type_code(&stack[top - 1]) == SCALAR && type_code(&stack[top]) == SCALAR;
}

// A word that the vocabulary defines but whose handler its area has not
// written yet: the operand stack is released and the run ends with error 20
// naming the intrinsic or statement. A word the vocabulary does not know is
// logged as undefined. Returns the handlers' already-reported result.
int word_not_built(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top, uint32_t word);

inline int not_available(Loop& L) {
    return word_not_built(L.ws, L.ctx, L.stack, L.hash, L.top, L.word);
}

// The indexing and chain handlers walk the code as 32-bit words; the loop's
// cursor is a byte pointer to the same 4-byte aligned position.
template <class Handler> [[gnu::always_inline]] inline int on_words(Loop& L, Handler&& handler) {
    const CodeWord* words = reinterpret_cast<const CodeWord*>(L.pc);
    const int r = handler(&words);
    L.pc = reinterpret_cast<const char*>(words);
    return r;
}

#define ORVIK_ADAPTER template <auto H> [[gnu::always_inline]] static int run(Loop& L)

// ---- The matrix intrinsic frame's classes.

// standard: (ws, stack, freed table, statement base, top).
struct Standard {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, statement_base(L.ctx->frame), L.top); }
};
// standard, with the frame record itself in place of its first word.
struct WithFrame {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, L.ctx->frame, L.top); }
};
// standard with code position: (ws, stack, freed table, statement base,
// &cursor, top), over 32-bit code words.
struct StandardWords {
    ORVIK_ADAPTER {
        return on_words(L, [&](const CodeWord** w) {
            return H(L.ws, L.stack, L.hash, statement_base(L.ctx->frame), w, L.top);
        });
    }
};
// standard with context and code position: (ws, ctx, stack, freed table,
// statement base, &cursor, top), over 32-bit code words.
struct StandardWordsContext {
    ORVIK_ADAPTER {
        return on_words(L, [&](const CodeWord** w) {
            return H(L.ws, L.ctx, L.stack, L.hash, statement_base(L.ctx->frame), w, L.top);
        });
    }
};
// with context: (ws, ctx, stack, freed table, top).
struct WithContext {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.hash, L.top); }
};
// with context and the trailing opcode.
struct WithContextOpcode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.hash, L.top, int(L.word)); }
};
// statement: (ws, ctx, stack, top).
struct Statement {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.top); }
};
// statement that reads its operands from the code after it.
struct StatementCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.top, &L.pc); }
};
// short: (ws, stack, freed table, top).
struct Short {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, L.top); }
};
// short, with at least one operand above the statement's base.
struct ShortChecked {
    ORVIK_ADAPTER {
        if (L.top <= L.ctx->frame->top)
            return raise_error(L.ws, L.stack, L.hash, L.top, ERR_BAD_EXPRESSION);
        return H(L.ws, L.stack, L.hash, L.top);
    }
};

// ---- Operators.

// The element-wise two-operand drivers (ws, left, right): the left operand
// (slot top-1) receives the result. A null driver is a word without its
// handler yet.
struct Elementwise {
    ORVIK_ADAPTER {
        if (L.top <= L.ctx->frame->top + 1)
            return raise_error(L.ws, L.stack, L.hash, L.top, ERR_BAD_EXPRESSION);
        if constexpr (std::is_same_v<decltype(H), std::nullptr_t>) {
            return not_available(L);
        } else {
            const int err = H(L.ws, &L.stack[L.top - 1], &L.stack[L.top]);
            if (err) return raise_error(L.ws, L.stack, L.hash, L.top, err);
            return L.top - 1;
        }
    }
};
// An element-wise driver whose scalar-by-scalar case is Rule, taken before
// the driver: the result replaces the left operand's inline word, as the
// driver does it.
template <class Rule> struct ElementwiseScalar {
    ORVIK_ADAPTER {
        if (L.top > L.ctx->frame->top + 1 && both_scalar(L.stack, L.top)) {
            L.stack[L.top - 1].inl.d = Rule{}(L.stack[L.top - 1].inl.d, L.stack[L.top].inl.d);
            return L.top - 1;
        }
        return Elementwise::run<H>(L);
    }
};
// The stack handlers (ws, ctx, stack, freed table, top) that see only the
// unwinding floor of slot 0: their operand count is checked against the
// running statement's base first.
template <int Operands> struct Checked {
    ORVIK_ADAPTER {
        if (L.top - L.ctx->frame->top < Operands)
            return raise_error(L.ws, L.stack, L.hash, L.top, ERR_BAD_EXPRESSION);
        return H(L.ws, L.ctx, L.stack, L.hash, L.top);
    }
};
// A checked two-operand stack handler that is also told whether the
// statement's store is the next word (ASSIGN): an operator whose result is
// stored into the variable of its left operand may then grow that
// variable's block in place.
struct BeforeStore {
    ORVIK_ADAPTER {
        if (L.top - L.ctx->frame->top < 2)
            return raise_error(L.ws, L.stack, L.hash, L.top, ERR_BAD_EXPRESSION);
        uint32_t next;
        std::memcpy(&next, L.pc, sizeof next);
        return H(L.ws, L.ctx, L.stack, L.hash, L.top, next == ASSIGN);
    }
};
// A checked two-operand stack handler whose scalar-by-scalar case is Rule,
// taken when the left operand also stands above the unwinding floor.
template <class Rule> struct CheckedScalar {
    ORVIK_ADAPTER {
        if (L.top - L.ctx->frame->top >= 2 && L.top - 1 > unwinding_floor(L.stack) &&
            both_scalar(L.stack, L.top)) {
            L.stack[L.top - 1].inl.d = Rule{}(L.stack[L.top - 1].inl.d, L.stack[L.top].inl.d);
            return L.top - 1;
        }
        return Checked<2>::run<H>(L);
    }
};

// ---- Operands.

// (ws, stack, freed table, &cursor, top): operands that follow the word.
struct Code {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, &L.pc, L.top); }
};
// (ws, stack, freed table, frame, &cursor, top).
struct FrameCode {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, L.ctx->frame, &L.pc, L.top); }
};
// (ws, stack, freed table, frame, &cursor, top, word): one handler for a
// family of operand words.
struct FrameCodeOpcode {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, L.ctx->frame, &L.pc, L.top, L.word); }
};
// (ws, ctx, stack, freed table, &cursor, top).
struct ContextCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.hash, &L.pc, L.top); }
};
// (ws, ctx, stack, freed table, top, &cursor).
struct ContextTopCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.hash, L.top, &L.pc); }
};
// (ws, ctx, stack, freed table, frame, &cursor, top).
struct ContextFrameCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.hash, L.ctx->frame, &L.pc, L.top); }
};
// (ctx, ws, stack, freed table, frame, top).
struct StatementFrame {
    ORVIK_ADAPTER { return H(L.ctx, L.ws, L.stack, L.hash, L.ctx->frame, L.top); }
};
// The reference or target form of a variable, whose slot type word is
// TypeWord: pushed inline; a full stack goes to the general handler H, which
// reports it.
template <uint32_t TypeWord> struct OperandWord {
    ORVIK_ADAPTER {
        if (hot::stack_full(L.ws, L.top)) return H(L.ws, L.stack, L.hash, &L.pc, L.top, TypeWord);
        hot::put_operand_word(&L.stack[L.top + 1], L.pc, TypeWord);
        return L.top + 1;
    }
};

// ---- Indexing and assignment.

// (ws, stack, freed table, &cursor, top) over 32-bit code words.
struct CodeWords {
    ORVIK_ADAPTER {
        return on_words(L, [&](const CodeWord** w) { return H(L.ws, L.stack, L.hash, w, L.top); });
    }
};
// (ws, stack, freed table, frame bounds, top).
struct Bounds {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.hash, L.ctx->bounds, L.top); }
};
// (ws, stack, freed table, frame bounds, &cursor, top) over code words.
struct BoundsWords {
    ORVIK_ADAPTER {
        return on_words(L, [&](const CodeWord** w) {
            return H(L.ws, L.stack, L.hash, L.ctx->bounds, w, L.top);
        });
    }
};
// (ctx, ws, stack, freed table, frame bounds, top).
struct StatementBounds {
    ORVIK_ADAPTER { return H(L.ctx, L.ws, L.stack, L.hash, L.ctx->bounds, L.top); }
};
// (ctx, ws, stack, freed table, frame bounds, &cursor, top) over code words.
struct StatementBoundsWords {
    ORVIK_ADAPTER {
        return on_words(L, [&](const CodeWord** w) {
            return H(L.ctx, L.ws, L.stack, L.hash, L.ctx->bounds, w, L.top);
        });
    }
};
// A word of class Class after which the loop polls for interrupts, whatever
// the handler returned: an interrupt wins.
template <class Class> struct Polled {
    ORVIK_ADAPTER {
        int r = Class::template run<H>(L);
        if (interrupt_pending(L.ctx) &&
            check_interrupt(L.ws, L.info, L.ctx, current_thread_id()) != 0)
            r = raise_error(L.ws, L.stack, L.hash, r >= 0 ? r : L.top, 0);
        return r;
    }
};
// A word whose handler its area has not written yet (the row's handler is
// null).
struct NotAvailable {
    ORVIK_ADAPTER { return not_available(L); }
};

// ---- Calls, flow and statements.

// (ws, stack, frame, top).
struct StackFrame {
    ORVIK_ADAPTER { return H(L.ws, L.stack, L.ctx->frame, L.top); }
};
// (ws, ctx, stack, frame base, &cursor, top).
struct ContextBaseCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.stack, L.ctx->frame->base, &L.pc, L.top); }
};
// (ctx, cursor) -> the cursor the run goes on at.
struct Jump {
    ORVIK_ADAPTER {
        L.pc = H(L.ctx, L.pc);
        return L.top;
    }
};
// (ws, ctx, &cursor) -> non-zero when the run ends as failed (the handler
// has posted its message).
struct FlowCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, &L.pc) ? -1 : L.top; }
};
// (ws, &cursor): a statement that uses no operand and cannot fail.
struct CodeOnly {
    ORVIK_ADAPTER {
        H(L.ws, &L.pc);
        return L.top;
    }
};
// (ws, ctx): a statement that uses no operand and cannot fail.
struct ContextOnly {
    ORVIK_ADAPTER {
        H(L.ws, L.ctx);
        return L.top;
    }
};
// (ws, ctx, program bytes, &cursor, top).
struct ProgramBytesCode {
    ORVIK_ADAPTER { return H(L.ws, L.ctx, L.code_length, &L.pc, L.top); }
};
// (ws, program, ctx, stack, freed table, top, &cursor).
struct ProgramCode {
    ORVIK_ADAPTER { return H(L.ws, L.program, L.ctx, L.stack, L.hash, L.top, &L.pc); }
};

// The thread words: (workspace handle, program information, ctx, code base,
// code length, &cursor, stack, freed table, top, the run's tasks).
struct Threads {
    ORVIK_ADAPTER {
        return H(L.workspace, L.info, L.ctx, L.code_base, L.code_length, &L.pc, L.stack, L.hash,
                 L.top, L.threads);
    }
};

#undef ORVIK_ADAPTER

} // namespace dispatch
