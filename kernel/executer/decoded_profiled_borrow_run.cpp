// The profiled form of the borrowing runner: the profiled runner (the
// collector build's hooks and records) that also makes the calls whose
// arguments are variables holding a matrix, a string or a string array
// (call_args_borrowed). A translation unit of its own, the engine's last,
// so that the runners of exloop.cpp keep their code and their places; the
// collector build's executer loop switches to it where the profiled runner
// left at such a call (borrow_call_fits), as the plain loop switches to
// run_borrowing.
#include "executer/decoded_run.h"

#include "executer/collector_hooks.h"

namespace {

// The profiled runner's hooks, with the borrowed calls: its blocks' entries
// and sites hold the other runners' handler addresses, so it dispatches by
// their numbers through its own table.
struct CollectorBorrowHooks : CollectorDecodedHooks {
    static constexpr bool borrow = true;
};

} // namespace

// In the profiled runs' text section, on a page of its own, as the profiled
// runner (ORVIK_PROFILED_PAGE): whole, with no cold part among the plain
// code's, and after the program's text, so that the plain runners keep
// their places.
template ORVIK_PROFILED_PAGE const char*
decoded::run<CollectorBorrowHooks>(WorkspaceInfo*, ExecContext*, ValueDescriptor*, const char*,
                                   int&, bool&, const char*, size_t, decoded::Resume&);

namespace decoded {

ORVIK_PROFILED_TEXT const char* run_profiled_borrowing(WorkspaceInfo* ws, ExecContext* ctx,
                                                       ValueDescriptor* stack, const char* pc,
                                                       int& top_io, bool& interrupt_seen,
                                                       const char* main_base, size_t main_length,
                                                       Resume& resume, bool check) {
    // (The profiled runner leaves a call entry whose markers come before it
    // at its word, its markers run and handed to the hooks: the runner goes
    // on from that word, the test is of the entry that starts at them.)
    if (check) {
        const char* const start =
            resume.current(ctx) ? entry_start_of_word(resume.block, pc) : nullptr;
        if (!start || !borrow_call_fits(ws, ctx, stack, start, resume)) return pc;
    }
    return run<CollectorBorrowHooks>(ws, ctx, stack, pc, top_io, interrupt_seen, main_base,
                                     main_length, resume);
}

} // namespace decoded
