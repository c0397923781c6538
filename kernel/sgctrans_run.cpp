// Running a compiled program once: a fresh execution context, the executer
// over the program's code, and the clean-up after it.
#include <cstring>
#include <memory>
#include <new>

#include "compiler.h"
#include "enorvik.h"
#include "executer.h"
#include "flow.h"
#include "strucsup.h"

int run_program(ProgramHandle_struct* ph, ValueDescriptor* stack, tbbAddressHash* holder,
                uint32_t* top) {
    ProgramInfo_struct* info = ph ? ph->info : nullptr;
    if (!info || !info->cpd || !info->workspace) return EXLOOP_FAILED;
    // The program information keeps the compiled-program record under an
    // opaque name; it is this compiler's record.
    cpd* cp = reinterpret_cast<cpd*>(info->cpd);
    WorkspaceHandle_struct* wh = info->workspace;
    WorkspaceInfo* ws = wh->info;
    // A failed compilation keeps no program (its size is 0): nothing runs.
    if (!cp->base || cp->program_size == 0) return EXLOOP_FAILED;

    // The context is large (its frame stack is inline), so it lives on the
    // heap rather than on the running thread's stack.
    std::unique_ptr<ExecContext> ctx(new (std::nothrow) ExecContext);
    if (!ctx) return EXLOOP_FAILED;
    std::memset(ctx.get(), 0, sizeof(ExecContext));
    int32_t exit_status = 0;
    ctx->program = ph;
    ctx->ws = ws;
    ctx->interrupt_flag = &exit_status;

    int32_t t = int32_t(*top);
    int result =
        exloop(wh, info, ctx.get(), cp, cp->base, cp->program_size, cp->base, stack, holder, &t);
    release_loop_tables(ctx.get());

    // Structures the program defined become visible to the host.
    if (ws && ws->structs)
        if (StructDefList* defs = struct_defs_working(ws)) struct_defs_publish(ws, defs);
    *top = t < 0 ? 0 : uint32_t(t);
    return result;
}
