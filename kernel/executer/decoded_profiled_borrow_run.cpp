// The profiled form of the borrowing runner: the profiled runner (the
// collector build's hooks and records) that also makes the calls whose
// arguments are variables holding a matrix, a string or a string array
// (call_args_borrowed), and runs in place, with the collector loop's hooks,
// the words of the statements on them whose entries' forms do not apply
// (profiled_entry_words). A translation unit of its own, the engine's last,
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

// The words of entry e run in place, as run_entry_words runs them, with the
// profiled executer loop's hooks: a word that counts as an intrinsic call
// (sumc, floor, rows) is entered and left around its handler, as the loop
// enters it before the word and leaves it before the next one, so that the
// profile counts and times the same calls. None of these words is a marker,
// a loop value, a call or a return: the loop gives them no other hook.
ORVIK_PROFILED_TEXT static WordsRun run_profiled_words(WordCall* words, const Block* d,
                                                       const Entry* e, ValueDescriptor* stack,
                                                       int top, const ValueDescriptor* full,
                                                       ReturnShape* running) {
    return entry_words_in_place(
        d, e, stack, top, full, running, [words](uint32_t w, const char*& pc, int sp_top) {
            const char* const intrinsic =
                may_count_as_intrinsic(w) && profiler_records(PROFILE_INTRINSICS)
                    ? opcode_intrinsic_name(w)
                    : nullptr;
            if (intrinsic) profiler_builtin_enter(intrinsic);
            const int r = words->run(words, w, pc, sp_top);
            if (intrinsic) profiler_builtin_leave();
            if (r < 0) {
                words->failed = r;
                words->word = w;
            }
            return r;
        });
}

// The entry after the words is the one that follows them, or where a
// range's colon word took the bracket after it, the one that starts where
// the word stopped, taken as one flowed to from the entry before it (a run
// started there passes the same markers: those after that entry's words).
// The runner has ended the entry's way as at a leave at its word (its loop
// values taken back, the counts handed over) before it calls this: the
// words that run here are none of its loop values, and the way goes on
// from the entry without the counting, as a run started there would until
// its next switch.
ORVIK_PROFILED_TEXT ProfiledWords profiled_entry_words(bool interrupt_seen, const Block* d,
                                                       const Entry* e, ProfiledWay& way,
                                                       ValueDescriptor* stack, int top,
                                                       const ValueDescriptor* full,
                                                       ReturnShape* running) {
    WordCall* const words = in_place_words;
    const WordsRun run = words && !interrupt_seen
                             ? run_profiled_words(words, d, e, stack, top, full, running)
                             : WordsRun{e->word, top, WORDS_UNRUN};
    const Entry* const next = run.status == WORDS_NEXT   ? e + 1
                              : run.status == WORDS_PAST ? entry_starting(d, run.pc)
                                                         : nullptr;
    if (next) {
        if (way.last == e)
            way.last = next - 1;
        else if (!way.last)
            way.from = run.pc;
        return {next, run.pc, run.top};
    }
    return {nullptr, run.status == WORDS_UNRUN ? nullptr : run.pc, run.top};
}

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
