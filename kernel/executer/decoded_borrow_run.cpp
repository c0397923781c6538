// The borrowing form of the decoded runner (decoded::BorrowHooks): the plain
// runner that also makes the calls whose arguments are variables holding a
// matrix, a string or a string array (call_args_borrowed). A translation unit
// of its own, so that the plain and profiled runners of exloop.cpp keep
// their code; the executer loop switches to it (borrow_start).
#include "executer/decoded_run.h"

namespace decoded {

[[gnu::section("orvik_go_on")]] const GoOnWords BORROW_GOES_ON = [] {
    GoOnWords s{};
    s.word[PROC] = s.word[FUN] = 1;
    s.word[MAT + OP_TARGET] = s.word[LMAT + OP_TARGET] = 1;
#define ORVIK_IN_PLACE_WORD_BYTE(opcode) s.word[opcode] = 1;
    ORVIK_IN_PLACE_WORDS(ORVIK_IN_PLACE_WORD_BYTE)
#undef ORVIK_IN_PLACE_WORD_BYTE
    return s;
}();

WordsRun run_entry_words(WordCall* words, const Block* d, const Entry* e, ValueDescriptor* stack,
                         int top, const ValueDescriptor* full, ReturnShape* running) {
    return entry_words_in_place(d, e, stack, top, full, running,
                                [words](uint32_t w, const char*& pc, int sp_top) {
                                    const int r = words->run(words, w, pc, sp_top);
                                    if (r < 0) {
                                        words->failed = r;
                                        words->word = w;
                                    }
                                    return r;
                                });
}

// The plain run left at pc, at a word of borrow_may_go_on: where the
// borrowing runner goes on from there, the place it starts at, else null.
// A call entry's start, where borrow_call_fits holds (the plain run leaves
// such a call at its word, past the markers that come before it: the
// borrowing runner starts at them, which sets the line and file that they
// made current to the same values again); an entry that the run left unrun
// at its first word (resume holds its block), where that word is one that
// the borrowing runner calls in place (its cold way runs the entry's
// words), from the entry's start as well; any entry that starts at a pc
// that the run reached past its entry's words (resume holds none: a range's
// colon word took its bracket).
static const char* borrow_start(WorkspaceInfo* ws, const ExecContext* ctx,
                                const ValueDescriptor* stack, const char* pc, const Resume& resume,
                                const char* main_base, size_t main_length) {
    const uint32_t w = word_at(pc);
    if (w == PROC || w == FUN) {
        if (const char* const at = borrow_call_fits(ws, ctx, stack, pc, resume)) return at;
        if (resume.block) return nullptr;
    }
    if (!ctx->frame || ctx->bounds != &ctx->frame_bounds) return nullptr;
    if (resume.block) return resume.current(ctx) ? entry_start_of_word(resume.block, pc) : nullptr;
    const Block* const d = block_for(ctx, main_base, main_length);
    return d && d->entry_at(pc) ? pc : nullptr;
}

const char* run_borrowing(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          const char* pc, int& top_io, bool& interrupt_seen, const char* main_base,
                          size_t main_length, Resume& resume, bool check) {
    const char* const at =
        check ? borrow_start(ws, ctx, stack, pc, resume, main_base, main_length) : pc;
    if (!at) return pc;
    return run<BorrowHooks>(ws, ctx, stack, at, top_io, interrupt_seen, main_base, main_length,
                            resume);
}

// The run left at pc, a call entry's start or its word (past the markers
// that come before it), with the entry unrun (cold: the call states
// written, so that the context's frame is the running one): the entry's
// start where one of its arguments is one that borrow_argument takes.
// Out of line: the executer loop tests the word at pc first.
const char* borrow_call_fits(WorkspaceInfo* ws, const ExecContext* ctx,
                             const ValueDescriptor* stack, const char* pc, const Resume& resume) {
    if (!resume.current(ctx) || !ctx->frame) return nullptr;
    const Block* const d = resume.block;
    const char* const start = entry_start_of_word(d, pc);
    const Entry* const e = start ? d->entry_at(start) : nullptr;
    if (!e || e->op != E_CALL_ARGS || size_t(e->b.u) + e->aux > d->args.size()) return nullptr;
    const hot::GlobalRecords globals = hot::global_records(ws);
    const ValueDescriptor* const locals = stack + ctx->frame->base;
    for (const ArgPush *p = d->args.data() + e->b.u, *end = p + e->aux; p < end; ++p)
        if (borrowable(globals, locals, *p)) return start;
    return nullptr;
}

template const char* run<BorrowHooks>(WorkspaceInfo*, ExecContext*, ValueDescriptor*, const char*,
                                      int&, bool&, const char*, size_t, Resume&);

} // namespace decoded
