// The single-step executer: carries out one code word, already fetched by
// the debugger's stepping loop, with the dispatch of the main loop. The
// stepping loop does GOTO itself and tests breakpoints, lines and interrupts
// between steps; what lasts between steps lives in the context, the stack
// and the caller's code position and top.
#include <cstdio>
#include <cstring>

#include "codeword.h"
#include "engine_global.h"
#include "enorvik.h"
#include "errors.h"
#include "executer.h"
#include "executer/dispatch.h"
#include "executer/handler_lists.h"
#include "executer/hot_words.h"
#include "executer/system_stmt.h"
#include "executer/thread_ops.h"
#include "foreign/foreign.h"
#include "globals.h"
#include "name_tables.h"
#include "opcodes.h"
#include "reset_services.h"

namespace {
// The stepping loop polls for interrupts after every step: the words that
// poll in the main loop (assignments, sleep) run their handler alone here.
template <class Class> struct Unpolled { using type = Class; };
template <class Class> struct Unpolled<dispatch::Polled<Class>> { using type = Class; };
} // namespace

int exloop_debug(uint32_t word, WorkspaceHandle_struct* workspace, ProgramInfo_struct* info,
                 ExecContext* ctx, cpd* program, ValueDescriptor* stack, tbbAddressHash* hash,
                 int32_t* top_io, const char** pc_io) {
    WorkspaceInfo* ws = workspace ? workspace->info : ctx->ws;
    int top = *top_io;
    const char* pc = *pc_io;
    // A threadfor's pool lives only for this step.
    ThreadRun threads{};
    int r = top;

    // The words whose step differs from their handler in the main loop.
    if (word == LIB) {
        // lib runs only outside the debugger: reported as an undefined word.
        raise_error(ws, stack, hash, top, 0);
        char text[64];
        std::snprintf(text, sizeof text, "[ %d ] Opcode Not Defined!\n", int(word));
        engine_log(0, text);
        r = -1;
        word = CHKINTR;
    } else if (word == THREADBEGIN || word == THREADJOIN) {
        // A thread body runs here, on the debugger's thread, in order; its
        // statements are still those of a thread body until its THREADEND.
        if (top != ctx->frame->top) {
            r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        } else if (word == THREADBEGIN) {
            pc = code_align8(pc) + 8;
            ++ctx->stepped_thread_blocks;
        }
        word = CHKINTR;
    }

    switch (word) {
#define ORVIK_HANDLER_CASE(opcode, handler, Class)                                                 \
    case opcode: {                                                                                 \
        using namespace dispatch;                                                                  \
        Loop state{ws,        ctx,                                                                 \
                   stack,     hash,                                                                \
                   pc,        top,                                                                 \
                   word,      info,                                                                \
                   program,   program ? program->program_size : 0,                                 \
                   workspace, program ? program->base : nullptr,                                   \
                   &threads};                                                                      \
        r = Unpolled<Class>::type::run<handler>(state);                                            \
        pc = state.pc;                                                                             \
        break;                                                                                     \
    }
        ORVIK_ALL_HANDLERS(ORVIK_HANDLER_CASE)
#undef ORVIK_HANDLER_CASE

    case T_LINE:
        op_t_line(ws, ctx, &pc);
        break;
    case T_FILE:
        op_t_file(ws, ctx, &pc);
        break;
    case T_SRCLINE:
        ctx->src_line = code_read_u32(pc);
        break;
    case T_SRCFILE:
        hot::read_srcfile_marker(ctx, pc);
        break;
    case ITERATE:
        pc = hot::iterate(ctx, pc);
        break;
    case GOTO:
        // The stepping loops jump themselves; taken here all the same.
        pc = code_align8(pc);
        pc += hot::loop_distance_at(pc);
        break;
    case MASKON:
    case MASKOFF:
    case NDPCLEX:
    case CHKINTR: // the stepping loop polls after every step
        break;
    case SYSTEM:
        if (in_thread_body(ctx)) {
            r = refuse_in_thread_task(ws, ctx, stack, hash, top, "system");
            break;
        }
        // The run is finished, but stepping goes on to the loop's end test.
        r = op_system(ws, stack, hash, ctx->frame, top);
        ctx->run_status = 1;
        break;
    case AUTOSTOP:
        ctx->run_status = 1;
        *top_io = top;
        return -1;
    case THREADEND:
        if (top != ctx->frame->top)
            r = raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
        else if (ctx->stepped_thread_blocks > 0)
            --ctx->stepped_thread_blocks;
        break;
    case NEW:
        if (in_thread_body(ctx)) {
            r = refuse_in_thread_task(ws, ctx, stack, hash, top, "new");
            break;
        }
        workspace_new(ws);
        dll_cache_forget();
        StackWhack(ws, stack, hash, top);
        *top_io = 0;
        return -1;
    default:
        r = dispatch::word_not_built(ws, ctx, stack, hash, top, word);
        break;
    }
    if (threads.pool) thread_run_finish(ctx, &threads);

    *pc_io = pc;
    if (r >= 0) {
        *top_io = r;
        return 0;
    }
    if (r == -1) {
        *top_io = -1;
        return -1;
    }
    *top_io = 0;
    // The error ends the run as failed, whatever a run the word made on the
    // way left in the status (a procedure an intrinsic called ends with its
    // own stop), and the calls that were active are reported as the main
    // loop reports them.
    ctx->run_status = 0;
    if (r != ERROR_ALREADY_POSTED)
        post_runtime_error(ctx, nullptr, -r, nullptr, ctx->file_id, ctx->line, ctx->src_file,
                           ctx->src_line, &ctx->error_counter);
    report_active_call(ws, ctx, 0);
    return r == ERROR_ALREADY_POSTED ? -1 : r;
}
