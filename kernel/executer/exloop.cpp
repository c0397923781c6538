// The executer loop: walks the code words of a compiled program, pushes
// operands, hands every other word to its handler and ends the run with its
// result code.
//
// Per word the loop does a fetch and one switch; runs of line markers and
// the plain operand words (locals, globals, constants) take paths of their
// own before it. Interrupts are polled only by the opcodes that the language
// gives that duty (assignments, sleep, checkinterrupt) and at the end of the
// run.
#include <cstdio>

#include "codeword.h"
#include "compiled_file.h"
#include "console.h"
#include "errors.h"
#include "engine_global.h"
#include "enorvik.h"
#include "executer.h"
#include "arrays/loopnextindex.h"
#include "executer/hot_words.h"
#include "executer/struct_push.h"
#include "flow.h"
#include "globals.h"
#include "indexing.h"
#include "library.h"
#include "interrupt.h"
#include "linalg.h"
#include "matrix_intrinsics.h"
#include "ndarray.h"
#include "opcodes.h"
#include "operators.h"
#include "print.h"
#include "reset_services.h"
#include "source_files.h"
#include "executer/system_stmt.h"

namespace {

constexpr int ERR_BAD_EXPRESSION = 105;
constexpr int ERR_RUN_IN_THREAD = 579;

// Opcodes above the named range, known by their name-table entries.
constexpr uint32_t REGISTERCLEANUPHANDLER = 2091;
constexpr uint32_t COLONVEC = 2096;
constexpr uint32_t COLONSTEPVEC = 2097;
constexpr uint32_t COLONSTEPOP = 2098;
constexpr uint32_t VCAT_CHAIN = 1997;
constexpr uint32_t HCAT_CHAIN = 1998;

using BinaryDriver = int (*)(WorkspaceInfo*, ValueDescriptor*, ValueDescriptor*);
using StackHandler = int (*)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, int);
using PlainHandler = int (*)(WorkspaceInfo*, ValueDescriptor*, tbbAddressHash*, int);

// The handler of a word that the vocabulary defines but whose area has not
// given the executer its handler yet: the run ends as failed, with the word
// named, and the operand stack released.
int handler_not_available(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash, int top,
                          uint32_t word) {
    raise_error(ws, stack, hash, top, 0);
    return internal_executer_error(ws, int(word));
}

// The protocol of the element-wise two-operand operators: the left operand
// (slot top-1) receives the result.
int two_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                const CallFrame* frame, int top, uint32_t word, BinaryDriver driver) {
    if (top <= frame->top + 1) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (!driver) return handler_not_available(ws, stack, hash, top, word);
    const int err = driver(ws, &stack[top - 1], &stack[top]);
    if (err) return raise_error(ws, stack, hash, top, err);
    return top - 1;
}

// The operators' scalar-by-scalar case, taken before their drivers: the
// result replaces the left operand's inline word, as the drivers do it.
inline bool both_scalar(const ValueDescriptor* stack, int top) {
    return type_code(&stack[top - 1]) == SCALAR && type_code(&stack[top]) == SCALAR;
}
template <class Rule>
inline int scalar_two_operand(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* hash,
                              const CallFrame* frame, int top, uint32_t word, BinaryDriver driver,
                              Rule rule) {
    if (top > frame->top + 1 && both_scalar(stack, top)) {
        stack[top - 1].inl.d = rule(stack[top - 1].inl.d, stack[top].inl.d);
        return top - 1;
    }
    return two_operand(ws, stack, hash, frame, top, word, driver);
}

// The floor that the product checks its operands against: the executer
// keeps it in the count field of slot 0.
inline int unwinding_floor(const ValueDescriptor* stack) {
    return static_cast<int32_t>(static_cast<uint32_t>(stack[0].count));
}

// The indexing handlers walk the code as 32-bit words; the loop's cursor is
// a byte pointer to the same 4-byte aligned position.
template <class Handler> inline int on_words(const char** pc, Handler&& handler) {
    const CodeWord* words = reinterpret_cast<const CodeWord*>(*pc);
    const int r = handler(&words);
    *pc = reinterpret_cast<const char*>(words);
    return r;
}

// Handlers that see only the unwinding floor of slot 0 (the operators and
// the intrinsics of one operand) get their operand count checked against
// the running statement's base here.
inline int with_operands(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top, int operands, StackHandler handler) {
    if (top - ctx->frame->top < operands)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    return handler(ws, ctx, stack, hash, top);
}
inline int with_operand(WorkspaceInfo* ws, const ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top, PlainHandler handler) {
    if (top <= ctx->frame->top) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    return handler(ws, stack, hash, top);
}

// The matrix intrinsics find the running statement's base as the first
// word of the frame record (its top: the last slot below the operands).
inline const uint32_t* statement_base(const CallFrame* frame) {
    return reinterpret_cast<const uint32_t*>(&frame->top);
}

// x'y, which the compiler fuses into one word: the left operand is
// transposed in its slot (the right kept out of the transpose's reach), then
// multiplied by the right.
int transpose_then_multiply(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top) {
    if (top - ctx->frame->top < 2) return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const ValueDescriptor right = stack[top];
    stack[top] = ValueDescriptor{};
    const int r = intrinsic_transpose(ws, stack, hash, statement_base(ctx->frame), top - 1);
    stack[top] = right;
    if (r < 0) {
        // The transpose released the left and everything below it.
        raise_error(ws, stack, hash, top, 0);
        return r;
    }
    return op_mult(ws, ctx, stack, hash, top);
}

// No code-word descriptions exist yet, so the short form of the message is
// the one that applies.
void log_undefined_word(uint32_t word) {
    char text[64];
    std::snprintf(text, sizeof text, "[ %d ] Opcode Not Defined!\n", int(word));
    engine_log(0, text);
}

void log_termination(ExecContext* ctx, WorkspaceInfo* ws, int top, int result, uint32_t word) {
    char file[1024] = "";
    source_file_name(ws ? ws->source_files : nullptr, int(ctx->file_id), file);
    char text[1400];
    std::snprintf(text, sizeof text,
                  "Executer terminated with s = %d, r = %d, c = %d, line = %d, file = '%s'\n", top,
                  result, int(word), int(ctx->line), file);
    engine_log(0, text);
}

// 1 after an interrupt was found (the caller ends the run through -1).
inline bool interrupted(WorkspaceInfo* ws, ProgramInfo_struct* info, ExecContext* ctx) {
    return interrupt_pending(ctx) && check_interrupt(ws, info, ctx, current_thread_id()) != 0;
}

} // namespace

int exloop(WorkspaceHandle_struct* workspace, ProgramInfo_struct* info, ExecContext* ctx,
           cpd* program, const char* code_base, uint32_t code_length, const char* start,
           ValueDescriptor* stack, tbbAddressHash* hash, int32_t* top_io) {
    (void)code_length;
    WorkspaceInfo* ws = workspace ? workspace->info : ctx->ws;
    int top = *top_io;

    ThreadRunState& keys = thread_run_state();
    keys.workspace = workspace;
    keys.program = info;
    keys.context = ctx;
    keys.program_record = program;

    // A zeroed context starts in the main program's frame.
    if (!ctx->frame) {
        ctx->frame_index = 0;
        ctx->frames[0].top = top;
        ctx->frames[0].base = top;
        ctx->frame = &ctx->frames[0];
    }
    if (!ctx->block) ctx->block = code_base;
    if (!ctx->ws) ctx->ws = ws;
    sync_frame_bounds(ctx);
    // What the handlers of other areas read: the interrupt word that error
    // and end statements set, the table that unwinding shares, and the output
    // file state (carried over between runs, not between nested runs).
    if (!ctx->interrupt_flag) ctx->interrupt_flag = &ctx->own_interrupt;
    tbbAddressHash* const outer_holder = ctx->freed_holder;
    ctx->freed_holder = hash;
    if (ctx->run_depth++ == 0) output_state_load(ctx);
    const FrameBounds* const& bounds = ctx->bounds;

    const char* pc = start;
    uint32_t word = 0;
    int r = 0;
    // Also kept here, so that a failure never reads as success whatever the
    // run's interrupt word holds.
    bool failed = false;
    for (;;) {
        word = code_read_u32(pc);
        while (word == T_LINE) {
            ctx->line = code_read_u32(pc);
            word = code_read_u32(pc);
        }
        // The operand words that every expression is made of (codes 2 to 7)
        // take one table jump; what their fast forms leave goes on to the
        // general handlers below.
        if (word <= LMAT) {
            switch (word) {
            case LMAT:
                if (hot::push_local_scalar(ws, stack, ctx->frame, &pc, top)) {
                    ++top;
                    continue;
                }
                r = op_push_local(ws, stack, hash, ctx->frame, &pc, top);
                if (r < 0) goto failed;
                top = r;
                continue;
            case INTSCAL:
                r = op_push_integer(ws, stack, hash, &pc, top);
                if (r < 0) goto failed;
                top = r;
                continue;
            case MAT:
                if (hot::push_global_scalar(ws, stack, &pc, top)) {
                    ++top;
                    continue;
                }
                break;
            case SCAL:
                if (!hot::stack_full(ws, top)) {
                    top = hot::push_real(stack, &pc, top);
                    continue;
                }
                break;
            default:
                break;
            }
        }

        switch (word) {
        // ---- Operands: variables, their references and targets, frames.
        case MAT:
        case STRARRAY:
        case ARRAY:
        case SPARSEMAT:
            r = op_push_global(ws, stack, hash, &pc, top);
            break;
        case STRING:
            r = op_push_global_string(ws, stack, hash, &pc, top);
            break;
        case LSTRARRAY:
        case LSPARSEMAT:
            r = op_push_local(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case LSTR:
            r = op_push_local_string(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case FARG:
            r = op_push_fn_argument(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case PROC:
        case FUN:
            r = op_frame_setup(ws, ctx, stack, hash, &pc, top);
            break;
        case SCAL:
            r = op_push_real(ws, stack, hash, &pc, top);
            break;
        case STRCON_ORVIK:
            r = op_push_string_constant(ws, stack, hash, &pc, top);
            break;
        case MAT + OP_INDEXED:
        case STRING + OP_INDEXED:
        case STRARRAY + OP_INDEXED:
        case ARRAY + OP_INDEXED:
            r = op_push_reference(ws, stack, hash, &pc, top, 0x18806);
            break;
        case LSTRARRAY + OP_INDEXED:
        case LMAT + OP_INDEXED:
        case LSTR + OP_INDEXED:
        case LARRAY + OP_INDEXED:
            r = op_push_reference(ws, stack, hash, &pc, top, 0x18807);
            break;
        case FARG + OP_INDEXED:
            r = op_push_reference(ws, stack, hash, &pc, top, 0x1880E);
            break;
        case SPARSEMAT + OP_INDEXED:
            r = op_push_reference(ws, stack, hash, &pc, top, 0x18826);
            break;
        case LSPARSEMAT + OP_INDEXED:
            r = op_push_reference(ws, stack, hash, &pc, top, 0x18827);
            break;
        case MAT + OP_TARGET:
        case STRING + OP_TARGET:
        case STRARRAY + OP_TARGET:
        case ARRAY + OP_TARGET:
            top = hot::push_target(stack, &pc, top, 0x19006);
            continue;
            break;
        case LSTRARRAY + OP_TARGET:
        case LMAT + OP_TARGET:
        case LSTR + OP_TARGET:
        case LARRAY + OP_TARGET:
            top = hot::push_target(stack, &pc, top, 0x19007);
            continue;
            break;
        case PROC + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19008);
            break;
        case SPARSEMAT + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19026);
            break;
        case LSPARSEMAT + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19027);
            break;
        case MAT + OP_INDEXED + OP_TARGET:
        case STRING + OP_INDEXED + OP_TARGET:
        case STRARRAY + OP_INDEXED + OP_TARGET:
        case ARRAY + OP_INDEXED + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19806);
            break;
        case LSTRARRAY + OP_INDEXED + OP_TARGET:
        case LMAT + OP_INDEXED + OP_TARGET:
        case LSTR + OP_INDEXED + OP_TARGET:
        case LARRAY + OP_INDEXED + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19807);
            break;
        case SPARSEMAT + OP_INDEXED + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19826);
            break;
        case LSPARSEMAT + OP_INDEXED + OP_TARGET:
            r = op_push_target(ws, stack, hash, &pc, top, 0x19827);
            break;

        // Structure operands, their references and targets: 19-26, 28-37 and
        // their indexed, target and indexed-target forms.
        case 19 ... 26:
        case 28 ... 37:
        case 275 ... 278:
        case 281:
        case 282:
        case 284 ... 293:
        case 531 ... 549:
        case 787 ... 790:
        case 793:
        case 794:
        case 796 ... 805:
            r = op_struct_operand(ws, stack, hash, ctx->frame, &pc, top, word);
            break;
        case AMP_LGSTRUCT:
            r = op_amp_lgstruct(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case AMP_GSTRUCT:
            r = op_amp_gstruct(ws, stack, hash, &pc, top);
            break;
        case STAR_LGSTRUCT:
            r = op_star_lgstruct(ws, stack, hash, ctx->frame, &pc, top);
            break;

        // ---- Constants and host arguments.
        case HSEC:
            r = op_hsec(ws, stack, hash, top);
            break;
        case PUSHARGUMENT:
            r = op_pushargument(ws, stack, hash, &pc, top);
            break;
        case PUSHFREEABLEARGUMENT:
            r = op_pushfreeableargument(ws, stack, hash, &pc, top);
            break;
        case MARKER:
            r = op_marker(ws, stack, hash, &pc, top);
            break;
        case CONSTINDEX:
            r = op_push_constant_index(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case 2099:
            r = op_push_matrix_literal(ws, stack, hash, &pc, top);
            break;
        case 2100:
            r = op_push_value_literal(ws, stack, hash, &pc, top);
            break;
        case 1952:
            r = op_push_extra_args(ctx, ws, stack, hash, ctx->frame, top);
            break;

        // ---- Procedure calls.
        case CALLPROC:
        case CALLUDF:
        case CALLKEY:
            r = op_callproc(ws, ctx, stack, hash, &pc, top);
            break;
        case PROCRET:
        case FRET:
            r = op_procret(ws, ctx, stack, hash, &pc, top);
            break;
        case 2075:
            r = intrinsic_currentprocname(ws, ctx, stack, hash, top, 2075);
            break;

        // ---- Branches, loops, gosub and stop.
        case IF:
            r = branch_if(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case WHILE:
            r = branch_while(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case UNTIL:
            r = branch_until(ws, stack, hash, ctx->frame, &pc, top);
            break;
        case ITERINIT:
            r = op_iterinit(ws, ctx, stack, hash, top, &pc);
            break;
        case ITERATE:
            // The step, and the loop body after it for as long as it holds
            // only scalar words, run in the threaded loop of those words.
            pc = hot::run_scalar_words(ws, ctx, stack, pc - 4, top);
            continue;
        case ENDITER:
            pc = op_enditer(ctx, pc);
            continue;
        case ITERBREAK:
            pc = op_iterbreak(ctx, pc);
            continue;
        case ITERVAL:
            top = hot::iterval(ctx, stack, &pc, top);
            continue;
        case GOSUB:
            r = op_gosub(ws, ctx, &pc) ? -1 : top;
            break;
        case RET:
            r = op_return(ws, ctx, &pc) ? -1 : top;
            break;
        case STOP:
            r = op_stop(ws, ctx, stack, hash, &pc, top);
            break;
        case SCREEN:
            op_screen(ws, &pc);
            continue;
        case CLOSEA:
            close_all_files(ws, ctx);
            continue;
        case SHOW:
            r = op_show(ws, ctx, code_length, &pc, top);
            break;
        case LSHOW:
            r = op_lshow(ws, ctx, code_length, &pc, top);
            break;
        case LOCATE:
            r = op_locate(ws, ctx, stack, hash, top);
            break;
        case PRINTDOS:
            r = op_printdos(ws, stack, hash, ctx->frame, top);
            break;
        case DOS:
        case EDEX:
            r = op_edex(ws, ctx, stack, hash, ctx->frame, &pc, top);
            break;
        case SYSTEM:
            top = op_system(ws, stack, hash, ctx->frame, top);
            ctx->run_status = 1;
            goto finished;
        case LIB:
            r = op_lib(ws, ctx, stack, hash, &pc, top);
            break;
        case 2064:
            r = intrinsic_resetsourcepaths(ws, stack, hash, top);
            break;

        // ---- Carried out by the loop.
        case T_FILE:
            ctx->file_id = code_read_u32(pc);
            ctx->line = code_read_u32(pc);
            continue;
        case T_SRCLINE:
            ctx->src_line = code_read_u32(pc);
            continue;
        case T_SRCFILE: {
            const uint32_t n = code_read_u32(pc);
            const size_t keep = n < sizeof ctx->src_file ? n : sizeof ctx->src_file - 1;
            std::memcpy(ctx->src_file, pc, keep);
            ctx->src_file[keep] = '\0';
            pc += n + 8;
            continue;
        }
        case GOTO:
            // Mostly a jump back to a loop's head: as ITERATE.
            pc = hot::run_scalar_words(ws, ctx, stack, pc - 4, top);
            continue;
        case MASKON:
        case MASKOFF:
        case NDPCLEX:
            continue;
        case AUTOSTOP:
            ctx->run_status = 1;
            goto finished;
        case THREADEND:
            if (top != ctx->frame->top) {
                r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
                break;
            }
            ctx->run_status = 1;
            goto finished;
        case CHKINTR:
            if (interrupted(ws, info, ctx)) {
                r = raise_error(ws, stack, hash, top, 0);
                break;
            }
            continue;
        case NEW:
            workspace_new(ws);
            StackWhack(ws, stack, hash, top);
            top = 0;
            goto finished;
        case RUN:
            if (!program) {
                raise_error(ws, stack, hash, top, 0);
                post_runtime_error(ctx, nullptr, ERR_RUN_IN_THREAD, nullptr, ctx->file_id,
                                   ctx->line, ctx->src_file, ctx->src_line, &ctx->error_counter);
                r = -1;
                break;
            }
            r = op_run(ws, program, ctx, stack, hash, top, &pc);
            break;
        case COMPILE:
            r = op_compile(ws, ctx, stack, hash, top, &pc);
            break;
        case SAVEALL:
            r = op_saveall(ws, ctx, stack, hash, top);
            break;

        // ---- Element-wise two-operand operators.
        case PLUS:
            r = scalar_two_operand(ws, stack, hash, ctx->frame, top, word, op_plus,
                                   [](double a, double b) { return a + b; });
            break;
        case MINUS:
            r = scalar_two_operand(ws, stack, hash, ctx->frame, top, word, op_minus,
                                   [](double a, double b) { return a - b; });
            break;
        case DOTMULT:
            r = scalar_two_operand(ws, stack, hash, ctx->frame, top, word, op_dotmult,
                                   [](double a, double b) { return a * b; });
            break;
        case DOTDIV:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotdiv);
            break;

        // ---- Comparisons: the suffixed spellings share their base form's
        // driver.
        case DOTEQ:
        case DOTEQF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_doteq);
            break;
        case DOTLT:
        case DOTLTF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotlt);
            break;
        case DOTLTE:
        case DOTLTEF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotlte);
            break;
        case DOTGT:
        case DOTGTF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotgt);
            break;
        case DOTGTE:
        case DOTGTEF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotgte);
            break;
        case EQ:
        case EQF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_eq);
            break;
        case NE:
        case NEF:
        case NEC:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_ne);
            break;
        case LT:
        case LTF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_lt);
            break;
        case LTE:
        case LTEF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_lte);
            break;
        case GT:
        case GTF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_gt);
            break;
        case GTE:
        case GTEF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_gte);
            break;
        case DOTNE:
        case DOTNEF:
        case DOTNEC:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotne);
            break;

        // ---- Logical operators: element-wise drivers, scalar stack handlers.
        case DOTAND:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotand);
            break;
        case DOTOR:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotor);
            break;
        case DOTXOR:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_dotxor);
            break;
        case DOTEQV:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, op_doteqv);
            break;
        case AND:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_and);
            break;
        case OR:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_or);
            break;
        case XOR:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_xor);
            break;
        case EQV:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_eqv);
            break;
        case SPDOTEQF:
        case SPDOTNEF:
        case SPDOTLTF:
        case SPDOTLTEF:
        case SPDOTGTF:
        case SPDOTGTEF:
            r = two_operand(ws, stack, hash, ctx->frame, top, word, nullptr);
            break;

        // ---- Matrix product, transposes and concatenation.
        case MULT:
            if (top - ctx->frame->top >= 2 && top - 1 > unwinding_floor(stack) &&
                both_scalar(stack, top)) {
                stack[top - 1].inl.d *= stack[top].inl.d;
                top -= 1;
                continue;
            }
            r = with_operands(ws, ctx, stack, hash, top, 2, op_mult);
            break;
        case DIV:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_div);
            break;
        case XPRIMEY:
            r = transpose_then_multiply(ws, ctx, stack, hash, top);
            break;
        case TRANSPOSE:
            r = intrinsic_transpose(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case DTRANSPOSE:
            r = intrinsic_dtranspose(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case VCAT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_vcat);
            break;
        case HCAT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_hcat);
            break;
        case VCAT_CHAIN:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_vcat_multi(ws, stack, hash, statement_base(ctx->frame), w, top);
            });
            break;
        case HCAT_CHAIN:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_hcat_multi(ws, stack, hash, statement_base(ctx->frame), w, top);
            });
            break;

        // ---- Unary operators and power.
        case NEGATE:
            r = with_operands(ws, ctx, stack, hash, top, 1, op_negate);
            break;
        case FACT:
            r = with_operands(ws, ctx, stack, hash, top, 1, op_fact);
            break;
        case DOTNOT:
            r = with_operands(ws, ctx, stack, hash, top, 1, op_dotnot);
            break;
        case NOT:
            r = with_operands(ws, ctx, stack, hash, top, 1, op_not);
            break;
        case DOTPOWER:
        case POWER:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dotpower);
            break;
        case MODOP:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_modop);
            break;

        // ---- String operators.
        case STRADD:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_stradd);
            break;
        case STRLT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_strlt);
            break;
        case STRGT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_strgt);
            break;
        case STRLTE:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_strlte);
            break;
        case STRGTE:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_strgte);
            break;
        case STREQ:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_streq);
            break;
        case STRNE:
        case STRNEC:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_strne);
            break;
        case DSTLT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dstlt);
            break;
        case DSTGT:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dstgt);
            break;
        case DSTLTE:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dstlte);
            break;
        case DSTGTE:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dstgte);
            break;
        case DSTEQ:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dsteq);
            break;
        case DSTNE:
        case DSTNEC:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_dstne);
            break;
        case VCATSTRARRAY:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_vcatstrarray);
            break;
        case HCATSTRARRAY:
            r = with_operands(ws, ctx, stack, hash, top, 2, op_hcatstrarray);
            break;

        // ---- Assignments, then the interrupt poll.
        case ASSIGN:
            r = op_assign(ctx, ws, stack, hash, bounds, top);
            goto poll;
        case MASSIGN:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_massign(ctx, ws, stack, hash, bounds, w, top);
            });
            goto poll;
        case SLEEP:
            r = handler_not_available(ws, stack, hash, top, word);
        poll:
            // The poll runs whatever the handler returned: an interrupt wins.
            if (interrupted(ws, info, ctx)) r = raise_error(ws, stack, hash, r >= 0 ? r : top, 0);
            break;

        // ---- Indexing, inline constants and the other assignment opcodes.
        case LET:
        case MATRIXLET:
        case STRINGLET:
            r = on_words(&pc, [&](const CodeWord** w) { return op_let(ws, stack, hash, w, top); });
            break;
        case SPARSEMATLET:
            r = on_words(
                &pc, [&](const CodeWord** w) { return op_sparsematlet(ws, stack, hash, w, top); });
            break;
        case COLONOP:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_colonop(ws, stack, hash, bounds, w, top);
            });
            break;
        case COLONSTEPOP:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_colonstepop(ws, stack, hash, bounds, w, top);
            });
            break;
        case COMMAOP:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_commaop(ws, stack, hash, bounds, w, top);
            });
            break;
        case SICOMMAOP:
            r = on_words(&pc, [&](const CodeWord** w) {
                return op_sicommaop(ws, stack, hash, bounds, w, top);
            });
            break;
        case SIRBRK:
            r = op_sirbrk(ws, stack, hash, bounds, top);
            break;
        case RBRK:
            r = op_rbrk(ws, stack, hash, bounds, top);
            break;
        case DOT:
            r = op_dot(ws, stack, hash, top);
            break;
        case SPACE:
            r = op_space(ws, stack, hash, bounds, top);
            break;
        case COLONVEC:
            r = op_colonvec(ws, stack, hash, bounds, top);
            break;
        case COLONSTEPVEC:
            r = op_colonstepvec(ws, stack, hash, bounds, top);
            break;
        case POP:
            r = op_pop(ctx, ws, stack, hash, bounds, top);
            break;

        // ---- Printing, formats and calls whose results are discarded.
        case PRINT:
            r = op_print(ws, ctx, stack, top, &pc);
            break;
        case LPRINT:
            r = op_lprint(ws, ctx, stack, top, &pc);
            break;
        case FORMAT:
            r = op_format(ws, ctx, stack, top, &pc);
            break;
        case OTWIDTH:
            r = op_otwidth(ws, ctx, stack, top);
            break;
        case LPWIDTH:
            r = op_lpwidth(ws, ctx, stack, top);
            break;
        case PRECSET:
            r = op_precset(ws, ctx, stack, top);
            break;
        case CALL:
            r = op_call(ws, stack, ctx->frame, top);
            break;
        case CALL_LOC:
            r = op_call_loc(ws, ctx, stack, ctx->frame->base, &pc, top);
            break;

        // ---- Console statements.
        case GSCROLL:
            // The handler reads the statement's base as the frame's first word.
            r = op_scroll(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case INKEY:
            r = op_key(ws, stack, hash, top);
            break;
        case INKEYW:
            r = op_keyw(ws, stack, hash, top);
            break;
        case KEYAV:
            r = op_keyav(ws, stack, hash, top);
            break;
        case ENDIT:
            r = op_end(ws, ctx, stack, hash, top);
            break;

        // ---- Engine intrinsics.
        case GERROR:
            r = with_operand(ws, ctx, stack, hash, top, intrinsic_error);
            break;
        case REGISTERCLEANUPHANDLER:
            r = with_operand(ws, ctx, stack, hash, top, intrinsic_registercleanuphandler);
            break;

        // ---- Matrix construction and the product by a chosen kernel.
        case ROWS:
            r = intrinsic_rows(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case COLS:
            r = intrinsic_cols(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case TYPE:
            r = intrinsic_type(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case ONES:
            r = intrinsic_ones(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case ZEROS:
            r = intrinsic_zeros(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case MATALLOC:
            r = intrinsic_matalloc(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case MATINIT:
            r = intrinsic_matinit(ws, stack, hash, statement_base(ctx->frame), top);
            break;
        case MULMETHOD:
            r = intrinsic_mulmethod(ws, stack, hash, statement_base(ctx->frame), top);
            break;

        // ---- N-dimensional arrays.
        case ARRAYINIT:
            r = intrinsic_arrayinit(ws, stack, hash, ctx->frame, top);
            break;
        case ARRAYALLOC:
            r = intrinsic_arrayalloc(ws, stack, hash, ctx->frame, top);
            break;
        case MATTOARRAY:
            r = intrinsic_mattoarray(ws, stack, hash, ctx->frame, top);
            break;
        case ARRAYTOMAT:
            r = intrinsic_arraytomat(ws, stack, hash, ctx->frame, top);
            break;
        case GETDIMS:
            r = intrinsic_getdims(ws, stack, hash, ctx->frame, top);
            break;
        case GETORDERS:
            r = intrinsic_getorders(ws, stack, hash, ctx->frame, top);
            break;
        case GETARRAY:
            r = intrinsic_getarray(ws, stack, hash, ctx->frame, top);
            break;
        case GETMATRIX:
            r = intrinsic_getmatrix(ws, stack, hash, ctx->frame, top);
            break;
        case GETSCALAR3D:
            r = intrinsic_getscalar3d(ws, stack, hash, ctx->frame, top);
            break;
        case GETSCALAR4D:
            r = intrinsic_getscalar4d(ws, stack, hash, ctx->frame, top);
            break;
        case GETMATRIX4D:
            r = intrinsic_getmatrix4d(ws, stack, hash, ctx->frame, top);
            break;
        case LOOPNEXTINDEX:
            r = op_loopnextindex(ws, ctx, stack, hash, &pc, top);
            break;

        default:
            log_undefined_word(word);
            top = -1;
            goto finished;
        }

        if (r >= 0) {
            top = r;
            continue;
        }
        if (r == -1) {
            top = -1;
            goto finished;
        }
    failed:
        failed = true;
        set_run_interrupt(ctx, RUN_ENDED_ERROR);
        if (r >= -2147483646)
            post_runtime_error(ctx, nullptr, -r, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                               ctx->src_line, &ctx->error_counter);
        print_traceback(ws, ctx, 0);
        top = -1;
        goto finished;
    }

finished:
    const uint64_t tid = current_thread_id();
    const int reason = check_interrupt(ws, info, ctx, tid);
    int result;
    switch (reason) {
    case 0:
        result = ctx->run_status == 1 && !failed ? EXLOOP_FINISHED : EXLOOP_FAILED;
        break;
    case RUN_ENDED_ERROR:
        result = EXLOOP_FAILED;
        break;
    case RUN_ENDED_END:
        result = EXLOOP_END;
        break;
    case RUN_ENDED_STOP:
        result = EXLOOP_STOP;
        break;
    case 4:
        print_traceback(ws, ctx, 1);
        remove_thread_interrupt(tid);
        result = EXLOOP_INTERRUPTED;
        break;
    default:
        print_traceback(ws, ctx, 1);
        result = EXLOOP_INTERRUPTED;
        break;
    }
    if (process_settings().exitlog && top < 0) log_termination(ctx, ws, top, result, word);
    ctx->freed_holder = outer_holder;
    if (--ctx->run_depth == 0) output_state_store(ctx);
    *top_io = top;
    return result;
}
