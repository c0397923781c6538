// The borrowing form of the decoded runner (decoded::BorrowHooks): the plain
// runner that also makes the calls whose arguments are variables holding a
// matrix, a string or a string array (call_args_borrowed). A translation unit
// of its own, so that the plain and profiled runners of exloop.cpp keep
// their code; the executer loop switches to it (borrow_call_fits).
#include "executer/decoded_run.h"

namespace decoded {

const char* run_borrowing(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          const char* pc, int& top_io, bool& interrupt_seen, const char* main_base,
                          size_t main_length, Resume& resume, bool check) {
    if (check && !borrow_call_fits(ws, ctx, stack, pc, resume)) return pc;
    return run<BorrowHooks>(ws, ctx, stack, pc, top_io, interrupt_seen, main_base, main_length,
                            resume);
}

// The run left at pc, a call entry's first word, with the entry unrun
// (cold: the call states written, so that the context's frame is the
// running one): true where one of the entry's arguments is one that
// borrow_argument takes. Out of line: the executer loop tests the word at pc
// first.
bool borrow_call_fits(WorkspaceInfo* ws, const ExecContext* ctx, const ValueDescriptor* stack,
                      const char* pc, const Resume& resume) {
    const Block* const d = resume.block;
    if (!d || d->block != ctx->block || resume.generation != generation_now() || !ctx->frame)
        return false;
    const Entry* const e = d->entry_at(pc);
    if (!e || e->op != E_CALL_ARGS || size_t(e->b.u) + e->aux > d->args.size()) return false;
    const hot::GlobalRecords globals = hot::global_records(ws);
    const ValueDescriptor* const locals = stack + ctx->frame->base;
    for (const ArgPush *p = d->args.data() + e->b.u, *end = p + e->aux; p < end; ++p)
        if (borrowable(globals, locals, *p)) return true;
    return false;
}

template const char* run<BorrowHooks>(WorkspaceInfo*, ExecContext*, ValueDescriptor*, const char*,
                                      int&, bool&, const char*, size_t, Resume&);

} // namespace decoded
