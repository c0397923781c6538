// The hooks of the decoded runner's profiled form: the line and file
// markers handed to the profiler as the entries pass them, the counted
// blocks, the hand-overs between caller and callee, and leaf calls.
#pragma once

#include "executer/decoded_run_helpers.h"
#include "executer/decoded_text_arrays.h"

namespace decoded {

// The hooks of a run: none in the plain one. A profiled run's hooks (collect
// true) take every line and file marker that the entries run, with the
// marker word's position and the position after it, as the words' loop
// passes them (line), the loop-value words of each entry that has run
// (loop_values), a call once its callee's frame is set up (call, with the
// callee's record and first word) and a return once it is made (leave, with
// the record of the procedure that returned). The hooks read no call state
// of the context (a call may leave it unwritten while its callee runs in the
// entries); a leaf call (no frame) is taken only in the form that hands its
// callee's markers to the hooks (profiled_leaf).
// A run whose hooks have borrow true also makes the calls whose arguments
// borrow their variables' data (a variable holding a matrix, a string or a
// string array: call_args_borrowed), which the others leave to the words.
struct NoHooks {
    static constexpr bool collect = false;
    static constexpr bool borrow = false;
    static void line(ExecContext*, const char*, const char*) {}
    static void loop_values(unsigned, ProfilerThreadRecord* = nullptr) {}
    static void call(WorkspaceInfo*, ExecContext*, int64_t, const char*) {}
    static void leave(WorkspaceInfo*, ExecContext*, int64_t) {}
};

// The plain run that takes those calls too: a runner of its own
// (decoded_borrow_run.cpp), which the executer loop runs from where the plain
// runner left at such a call (borrow_call_fits) or at a statement on
// matrices or ranges whose words it runs in place, and on while its runs
// borrow arguments, so that the plain runner's code stays as it is. Its entries' handler
// addresses are the plain runner's: it dispatches by their numbers through
// its own table.
struct BorrowHooks : NoHooks {
    static constexpr bool borrow = true;
};

struct Resume;
// The borrowing runner, as decoded::run<BorrowHooks> (decoded_borrow_run.cpp),
// from pc; where check, only where it can go on from where the plain run
// left (a call whose argument borrows, borrow_call_fits; a statement on
// matrices or ranges whose words it runs in place: borrow_start), else pc,
// nothing run. The executer loop runs it again after each of its runs
// that borrowed an argument (borrowed_arguments), and the plain runner,
// whose dispatch is a load quicker, after one that did not.
const char* run_borrowing(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          const char* pc, int& top_io, bool& interrupt_seen, const char* main_base,
                          size_t main_length, Resume& resume, bool check);
// The profiled form of run_borrowing: the profiled runner that also makes
// those calls, with the profiled run's hooks and records
// (decoded_profiled_borrow_run.cpp), which the collector build's executer
// loop runs as the plain one runs run_borrowing.
const char* run_profiled_borrowing(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                   const char* pc, int& top_io, bool& interrupt_seen,
                                   const char* main_base, size_t main_length, Resume& resume,
                                   bool check);
// Where the entry of block d whose word is at pc starts: pc, or for an
// entry whose markers come before its word, its first marker's position
// (found back over the markers' words); null where no entry's word lies
// there. A profiled run that leaves at an entry's word has handed its
// markers to the hooks and made them current: the profiled borrowing
// runner goes on from that word, with no marker run again.
inline const char* entry_start_of_word(const Block* d, const char* pc) {
    const size_t at = size_t(pc - d->block);
    if (pc < d->block || at < d->begin || at >= d->end || (at & 3)) return nullptr;
    size_t k = (at - d->begin) / 4;
    if (d->starts[k] >= 0) return pc;
    // (A marker is 8 or 12 bytes; a few of them at most come together.)
    for (size_t n = 0; k > 0 && n < 64; ++n) {
        const int32_t i = d->starts[--k];
        if (i < 0) continue;
        return d->entries[size_t(i)].word == pc ? d->block + d->begin + 4 * k : nullptr;
    }
    return nullptr;
}
// Whether a run that left at pc (resume as it left it) left at a call entry
// of which an argument is a variable that the borrowing runner passes by
// borrow_argument: the entry's start (pc, or its first marker's position
// where pc is the word of an entry whose markers come before it), from
// which run_borrowing then goes on; else null.
const char* borrow_call_fits(WorkspaceInfo* ws, const ExecContext* ctx,
                             const ValueDescriptor* stack, const char* pc, const Resume& resume);

// The line and file markers from code position from up to end, made current
// and handed to the hooks one by one, as the words' loop runs them. The
// first one's word is given as first_word (the position the hooks compare
// with the end of the last hook's word, to share its clock reading).
template <class Hooks>
inline void run_markers(ExecContext* ctx, const char* from, const char* end,
                        const char* first_word) {
    for (const char* p = from; p < end; first_word = nullptr) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        if (w == T_LINE) {
            std::memcpy(&ctx->line, p + 4, 4);
            Hooks::line(ctx, first_word ? first_word : p, p + 8);
            p += 8;
        } else if (w == T_FILE) {
            std::memcpy(&ctx->file_id, p + 4, 4);
            std::memcpy(&ctx->line, p + 8, 4);
            Hooks::line(ctx, first_word ? first_word : p, p + 12);
            p += 12;
        } else {
            return;
        }
    }
}

// same_texts for the profiled runners' string compares, in their section:
// inlined into them, it left a clone of its helper among the plain code.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline bool
profiled_same_texts(const ValueDescriptor* left, const ValueDescriptor* right) {
    return same_texts(left, right);
}
// A runner's compare of two texts: the profiled runners' out of line.
template <class Hooks>
[[gnu::always_inline]] inline bool run_same_texts(const ValueDescriptor* left,
                                                  const ValueDescriptor* right) {
    if constexpr (Hooks::collect)
        return profiled_same_texts(left, right);
    else
        return same_texts(left, right);
}

// What a profiled run keeps of its way through the entries: the last entry
// dispatched, where the next entry's markers start when the run did not
// flow on to it from there (the run's start, or null for the entry's first
// marker), the loop values counted and not yet handed to the hooks (an
// entry's are counted as it is dispatched, and taken back when it leaves
// for the words unrun), and, where the thread's hooks count without records
// (profiler_counts_alone), its record and its line records of the running
// block's markers (null otherwise). Found again after every block switch.
struct ProfiledWay {
    const Entry* last;
    const char* from;
    uint64_t loops;
    ProfilerThreadRecord* record;
    ProfileLineRecord** lines;
    // From an entry's address to its ProfiledEntry's, in the running block.
    ptrdiff_t to_profiled;
    // While the run counts the running block's hits per entry
    // (counted_start): the thread's counts (null when it does not), from an
    // entry's address to its counts, the end of the list of entries
    // counted, the block, the index of the marker the run passed last (-1:
    // none since the counting started, when the line that ran then runs
    // still), that line, and the file of every marker the run passes. The
    // distance is zero exactly when the run does not count (the counts and
    // the entries are two live allocations, never at one address), so that
    // the dispatch tells the two ways apart by the one word it then adds.
    struct EntryCount* counts = nullptr;
    ptrdiff_t to_counts = 0;
    uint32_t* counted_end = nullptr;
    const Block* counted_block = nullptr;
    int32_t marker = -1;
    ProfileLineRecord* start_line = nullptr;
    uint32_t file = 0;
    // The running line's start (the thread record's pending_start) as the
    // counting last set or read it, which the counting dispatch compares
    // with the session clock without going through the record. The record's
    // start only ever moves on to a later reading of that clock, so the copy
    // is never later than it: a reading equal to the copy equals the start
    // too, and one that differs goes on to counted_sync, which compares the
    // record's own.
    uint64_t start = 0;
    // The counted block while it counts on through its calls into itself
    // (Block::counted_calls), else null.
    const Block* calls_block = nullptr;
};

// A counted entry's counts: the times the run came to it less one (all ones
// while it has not come to it, so that the add of its first coming gives
// zero), and of those the times it jumped there (the others it flowed on
// from the entry before). At the entries' own stride, so that the counting
// dispatch finds an entry's counts by adding one distance to the entry's
// address, as it finds its ProfiledEntry.
struct EntryCount {
    uint64_t total = ~uint64_t(0);
    uint64_t jumps = 0;
    char room[sizeof(Entry) - 2 * sizeof(uint64_t)];
};
static_assert(sizeof(EntryCount) == sizeof(Entry));

// The calling thread's counts of the block that its profiled run counts,
// none but those of the entries listed in touched: one block at a time
// (held), so that a run inside that run counts nothing.
struct CountedBlocks {
    std::vector<EntryCount> counts;
    std::vector<uint32_t> touched;
    bool held = false;
};
inline thread_local CountedBlocks t_counted_blocks;

// A block whose session runs on the session clock (profiler_counts_alone,
// and the inline path reads that clock) is counted where it can be
// (Block::counted, or from a run's start Block::counted_leaves): its
// entries run in their own forms, which set their markers as the plain
// run's do, and each counts in the thread's table how often the run came to
// it by flowing on and by a jump; the markers' hits are added from those
// counts when the counting ends (counted_end). The line times stay those
// that the marker runs would give: before each entry that passes markers
// the run compares the session clock with the running line's start, and
// where it has moved on, the line that runs (that of the last marker
// passed) takes the time up to it (counted_sync), as the next line switch
// would have given it to that same line. Called once the run's first entry
// of the block has run its markers, with the thread record's line table
// in way.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void
counted_start(const ExecContext* ctx, const Block* d, ProfiledWay& way) {
    CountedBlocks& c = t_counted_blocks;
    // (A block made before the profiled run registered its handlers has
    // none of the entries' own forms.)
    if (c.held || g_profiler_fast_counter || collector_keeps_records(ctx->profile_stream) ||
        d->profiled.empty() || !d->profiled[0].counted_handler ||
        (d->counted_files && ctx->file_id != d->counted_file))
        return;
    const size_t n = d->entries.size();
    if (c.counts.size() < n) c.counts.resize(n);
    if (c.touched.size() < n) c.touched.resize(n);
    c.held = true;
    way.counts = c.counts.data();
    way.to_counts = reinterpret_cast<const char*>(way.counts) -
                    reinterpret_cast<const char*>(d->entries.data());
    way.counted_end = c.touched.data();
    way.counted_block = d;
    way.calls_block = d->counted_calls ? d : nullptr;
    way.marker = -1;
    way.start_line = way.record->pending_record;
    way.start = way.record->pending_start;
    way.file = ctx->file_id;
}

// The record of marker at of the counted block in the thread's table, found
// for the counting's file where the table holds none of it (null when no
// memory is left).
[[gnu::always_inline]] inline ProfileLineRecord* counted_record(const ProfiledWay& way,
                                                                uint32_t at) {
    ProfileLineRecord* l = way.lines[at];
    if (l && l->file_id == way.file) [[likely]]
        return l;
    return way.lines[at] =
               profiler_line_record(way.record, way.file, way.counted_block->markers[at].line);
}

// The line that runs takes the time from its start up to the session
// clock's reading, and is the thread's running line from then on.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void counted_sync(ProfiledWay& way) {
    ProfilerThreadRecord* const r = way.record;
    ProfileLineRecord* const l =
        way.marker >= 0 ? counted_record(way, uint32_t(way.marker)) : way.start_line;
    const uint64_t now = profiler_fast_now();
    if (now != r->pending_start) {
        if (l) l->cumulative_ns += now - r->pending_start;
        r->pending_start = now;
    }
    if (!r->pending_record && !r->first_line) r->first_line = l;
    r->pending_record = l;
    way.start = now;
}

// The end of the counting: the running line made the thread's, then the
// hits of the markers passed added to their records and the entries' loop
// values to those counted, each entry's counts made none again.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void counted_end(ProfiledWay& way) {
    counted_sync(way);
    CountedBlocks& c = t_counted_blocks;
    const Block* const d = way.counted_block;
    auto hit = [&](uint32_t at, unsigned n, uint64_t hits) {
        if (!hits) return;
        for (; n; --n, ++at)
            if (ProfileLineRecord* const l = counted_record(way, at)) l->hits += hits;
    };
    for (const uint32_t* p = c.touched.data(); p < way.counted_end; ++p) {
        EntryCount& n = way.counts[*p];
        const ProfiledEntry& pe = d->profiled[*p];
        const uint64_t total = n.total + 1;
        hit(pe.flow, pe.flow_count, total - n.jumps);
        hit(pe.jump, pe.jump_count, n.jumps);
        way.loops += total * pe.loop_values;
        n.total = ~uint64_t(0);
        n.jumps = 0;
    }
    way.counts = nullptr;
    way.to_counts = 0;
    way.counted_end = nullptr;
    way.counted_block = nullptr;
    way.calls_block = nullptr;
    c.held = false;
}

// A counting run's way into entry e: its counts (its jumps only where its
// runs of markers differ by the way it came), and where it passes
// markers, the clock compared before them (the time up to here is the
// running line's) and the last of them made the running line; then the
// entry's own form to run. An entry that passes no marker leaves the line
// that runs as it is, and the next entry that passes one, or the counting's
// end, compares the clock for that same line.
[[gnu::always_inline]] inline const void* counted_enter(const Entry* e, ProfiledWay& way) {
    const char* const at = reinterpret_cast<const char*>(e);
    const ProfiledEntry& pe = *reinterpret_cast<const ProfiledEntry*>(at + way.to_profiled);
    EntryCount& n = *reinterpret_cast<EntryCount*>(const_cast<char*>(at) + way.to_counts);
    if (++n.total == 0) [[unlikely]]
        *way.counted_end++ = pe.index;
    if (!pe.same_runs)
        // (The entry before's address worked out from this one's, so that
        // the last entry's is compared where it lies.)
        n.jumps += reinterpret_cast<uintptr_t>(way.last) != uintptr_t(at) - sizeof(Entry);
    way.last = e;
    if (const int32_t marker = pe.last_marker; marker >= 0) {
        if (g_profiler_session_clock.ticks.load(std::memory_order_relaxed) != way.start)
            [[unlikely]]
            counted_sync(way);
        way.marker = marker;
    }
    return pe.counted_handler;
}

// The calling thread's line records of block d's markers in the running
// session (its thread record's table for the block), or null when its hooks
// do not count alone. (A session starts and stops only outside a run of
// entries.)
ORVIK_PROFILED_TEXT static inline ProfileLineRecord** profiled_lines(const Block* d) {
    if (!profiler_counts_alone() || d->markers.empty() || d->markers.size() > UINT32_MAX)
        return nullptr;
    return profiler_block_lines(t_profiler_fast_record, d, generation_now(),
                                uint32_t(d->markers.size()));
}

// The markers at..at + n - 1 of block d's table, made current and handed to
// the hooks one by one as run_markers hands them (the first one's word given
// as first_word when that is not null). With line records (lines, of record
// r), each marker's record comes from the table (found once by its file and
// line) and its hit is the profiler's inline one.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_markers(ExecContext* ctx, const Block* d, uint32_t at, unsigned n, const char* first_word,
                 ProfileLineRecord** lines, ProfilerThreadRecord* r) {
    for (const Marker* m = d->markers.data() + at; n; --n, ++m, ++at, first_word = nullptr) {
        if (m->has_file) ctx->file_id = m->file;
        ctx->line = m->line;
        ProfileLineRecord* l;
        if (lines && (((l = lines[at]) && l->line == m->line && l->file_id == ctx->file_id) ||
                      (l = lines[at] = profiler_line_record(r, ctx->file_id, m->line))))
            profiler_line_record_hit(r, l);
        else
            Hooks::line(ctx, first_word ? first_word : m->word, m->word + m->size);
    }
}

// The same, inline for markers whose records the table holds (up to the
// first one it does not). The markers of a run follow each other with
// nothing run between them: each counts its hit, and the run ends as one
// hook of its last line (profiler_line_run_end), the lines before it taking
// no time of their own. A table's record of a marker is of the marker's
// line (the table is the block's own, made empty for it), so that only the
// file of a marker that sets none is compared: the one the run made current.
// A run of one marker (most runs: a statement's line) takes no loop, and
// one that its caller knows to have no file marker (files false, as the
// ProfiledEntry's flow_files and jump_files say) reads no marker: its
// record's file is the current one.
// (n > 0: every caller runs a run of markers only where it has one.)
template <class Hooks>
[[gnu::always_inline]] inline void
profiled_marker_run(ExecContext* ctx, const Block* d, uint32_t at, unsigned n,
                    const char* first_word, const ProfiledWay& way, bool files = true) {
    if (n == 1 && way.lines) [[likely]] {
        ProfileLineRecord* const l = way.lines[at];
        if (!files) {
            if (l && l->file_id == ctx->file_id) [[likely]] {
                ++l->hits;
                ctx->line = l->line;
                profiler_line_run_end(way.record, l, 1);
                return;
            }
        } else {
            const Marker& m = d->markers.data()[at];
            const uint32_t file = m.has_file ? m.file : ctx->file_id;
            if (l && l->file_id == file) [[likely]] {
                ++l->hits;
                ctx->file_id = file;
                ctx->line = l->line;
                profiler_line_run_end(way.record, l, 1);
                return;
            }
        }
    } else if (n == 2 && !files && way.lines) {
        // (A statement's line after one that runs nothing: an else's, an
        // endif's, a local's. Where a record is not found, both go the
        // general way below.)
        ProfileLineRecord* const a = way.lines[at];
        ProfileLineRecord* const b = way.lines[at + 1];
        const uint32_t file = ctx->file_id;
        if (a && b && a->file_id == file && b->file_id == file) [[likely]] {
            ++a->hits;
            ++b->hits;
            ctx->line = b->line;
            profiler_line_run_end(way.record, b, 2);
            return;
        }
    } else if (way.lines) [[likely]] {
        const Marker* const m = d->markers.data() + at;
        ProfileLineRecord* const* const lines = way.lines + at;
        uint32_t file = ctx->file_id;
        ProfileLineRecord* last = nullptr;
        unsigned k = 0;
        do {
            ProfileLineRecord* const l = lines[k];
            if (m[k].has_file) file = m[k].file;
            if (!l || l->file_id != file) [[unlikely]]
                break;
            ++l->hits;
            last = l;
        } while (++k < n);
        if (k) [[likely]] {
            ctx->file_id = file;
            ctx->line = last->line;
            profiler_line_run_end(way.record, last, k);
            if (k == n) [[likely]]
                return;
            at += k;
            n -= k;
            first_word = nullptr;
        }
    }
    profiled_markers<Hooks>(ctx, d, at, n, first_word, way.lines, way.record);
}

// A run of two markers at..at + 1 of block d's table whose records the
// table holds, inline as profiled_marker_run takes it, without its loop: the
// markers of a procedure's first entry (its declaration's line and its first
// statement's), which a frame call jumps to. False when it took nothing (a
// record not found, or of another file), and the caller then takes
// profiled_marker_run.
[[gnu::always_inline]] inline bool profiled_marker_pair(ExecContext* ctx, const Block* d,
                                                        uint32_t at, const ProfiledWay& way) {
    if (!way.lines) return false;
    const Marker* const m = d->markers.data() + at;
    ProfileLineRecord* const a = way.lines[at];
    ProfileLineRecord* const b = way.lines[at + 1];
    const uint32_t file_a = m[0].has_file ? m[0].file : ctx->file_id;
    const uint32_t file_b = m[1].has_file ? m[1].file : file_a;
    if (!a || !b || a->file_id != file_a || b->file_id != file_b) return false;
    ++a->hits;
    ++b->hits;
    ctx->file_id = file_b;
    ctx->line = b->line;
    profiler_line_run_end(way.record, b, 2);
    return true;
}

// The loop values counted, handed to the hooks (before a call, a return or
// the run's end, so that they count for the procedure they ran in), with the
// way's thread record where it holds one. Most often one hand-over of a few.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void profiled_flush_many(uint64_t n,
                                                               ProfilerThreadRecord* held) {
    for (; n; n -= std::min<uint64_t>(n, 1u << 30))
        Hooks::loop_values(unsigned(std::min<uint64_t>(n, 1u << 30)), held);
}
template <class Hooks> [[gnu::always_inline]] inline void profiled_flush(ProfiledWay& way) {
    if (const uint64_t n = way.loops) {
        way.loops = 0;
        if (n <= (1u << 30)) [[likely]]
            Hooks::loop_values(unsigned(n), way.record);
        else
            profiled_flush_many<Hooks>(n, way.record);
    }
}

// The first entry of a run, or the first after a call, a return or a block
// switch: its markers from where the run started (from), else from its
// first marker.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_start(ExecContext* ctx, const Block* d, const Entry* e, const char* from,
               ProfileLineRecord** lines, ProfilerThreadRecord* r) {
    if (from) {
        run_markers<Hooks>(ctx, from, e->op == E_LINE ? e->next : e->word, nullptr);
        return;
    }
    const ProfiledEntry& pe = d->profiled[size_t(e - d->entries.data())];
    if (pe.jump_count) {
        const ProfiledWay way{nullptr, nullptr, 0, r, lines, 0};
        profiled_marker_run<Hooks>(ctx, d, pe.jump, pe.jump_count, nullptr, way);
    }
}

// The hits of the markers that passes more passes of an accumulation's loop
// passed (profiled_passes) without their hooks: each pass the step's markers,
// then the accumulation's from its first one (the step's jump), each line
// marker of the file that the last file marker made current.
[[gnu::noinline]] ORVIK_PROFILED_TEXT static inline void
profiled_pass_hits(const ExecContext* ctx, const Block* d, const ProfiledEntry& step,
                   const ProfiledEntry& acc, uint64_t passes) {
    uint32_t file = ctx->file_id;
    auto hits = [&](uint32_t at, unsigned n) {
        for (const Marker* m = d->markers.data() + at; n; --n, ++m) {
            if (m->has_file) file = m->file;
            profiler_line_hits(file, m->line, m->word, passes);
        }
    };
    hits(step.flow, step.flow_count);
    hits(acc.jump, acc.jump_count);
}

// The end of an accumulation's loop that a profiled run ran in the
// accumulation's handler (acc_steps), at its step (the entry after it):
// after the accumulation's first pass, passes more went back through the
// step, and the step was reached once more, where the loop ended (or where
// an interrupt stopped it). The hits and loop values of those passes are
// counted without the clock, then the last step's markers run through the
// hooks, which ends the accumulation line's time (it ran the whole loop);
// the run goes on from the step.
template <class Hooks>
[[gnu::always_inline]] inline void profiled_passes(ExecContext* ctx, const Block* d,
                                                   const Entry* base, const Entry* step,
                                                   ProfiledWay& way, uint64_t passes) {
    const ProfiledEntry& acc = d->profiled[size_t(step - 1 - base)];
    const ProfiledEntry& own = d->profiled[size_t(step - base)];
    way.loops += uint64_t(acc.loop_values) * passes + uint64_t(own.loop_values) * (passes + 1);
    if (passes && way.lines) profiled_pass_hits(ctx, d, own, acc, passes);
    // (A counting run makes its running line the thread's before the step's
    // markers switch from it, and the step's last marker the one it passed.)
    if (way.counts) counted_sync(way);
    if (own.flow_count) {
        profiled_marker_run<Hooks>(ctx, d, own.flow, own.flow_count, nullptr, way);
        if (way.counts) {
            way.marker = own.last_marker;
            way.start = way.record->pending_start;
        }
    }
    way.last = step;
}

// A profiled run's call from call entry call (of block d) into the callee's
// entry first (of block callee), once the call's hooks have run: the entry
// then runs the markers that a jump to it runs, as at a block switch, from
// the thread's table of the callee's line records, which is found here
// without the block switch's lookup. Where the caller's block has no table
// (its session does not count alone, or it has no markers), the switch's
// lookup stays (way.last stays null).
[[gnu::always_inline]] inline void profiled_called(const ExecContext* ctx, ProfiledWay& way,
                                                   const Block* d, const Block* callee,
                                                   const Entry* first, const Entry* call) {
    if (!way.lines || first == call + 1) return;
    ProfileLineRecord** lines = way.lines;
    if (callee != d) {
        // (The block's own figures, found when it was made: its markers'
        // number, 0 for none, and its pair of the record's tables.)
        const uint32_t count = callee->profiled_markers;
        if (!count) return;
        // (The generation read in place, as in profiled_leaf_deferred.)
        lines = profiler_block_lines_in(way.record, callee->lines_set, callee,
                                        cache_generation.load(std::memory_order_acquire), count);
        if (!lines) return;
    }
    way.to_profiled = callee->to_profiled;
    way.lines = lines;
    way.last = call;
    // (The callee's first entry then counts as one jumped to.) A counted
    // callee is counted where it loops (Block::counted_called); a call of a
    // block into itself starts the counting that its further calls and
    // returns then count on through (Block::counted_calls).
    if (callee->counted_called || (callee == d && callee->counted_calls))
        counted_start(ctx, callee, way);
}

// Whether a profiled run that counts its block's entries counts on through
// a frame call into block callee or a return to block caller: the counted
// block itself where it counts through its calls (Block::counted_calls).
// No loop value then waits to be handed to the procedure it ran in: the
// block has none, and the counting hands over those of the entries it
// counted only at its end. The call's and the return's hooks run as ever,
// and the entry after either counts as one jumped to: its markers start
// afresh from its first one, as profiled_called and profiled_returned start
// them.
[[gnu::always_inline]] inline bool counted_on(const ProfiledWay& way, const Block* block) {
    return block == way.calls_block;
}

// A profiled run's return to the entry after call entry call (of block d,
// entries base), once the return's hooks have run, with lines the caller's
// table of line records as the call found it: where the markers that the
// entry runs after a return (those from its first marker on) are the ones
// it passes when the run flows on to it from the call entry, and lines is
// still the thread's table for d, the run goes on as from the call entry,
// without the block switch's lookup.
[[gnu::always_inline]] inline void profiled_returned(ProfiledWay& way, const Block* d,
                                                     [[maybe_unused]] const Entry* base,
                                                     const Entry* call, ProfileLineRecord** lines) {
    if (!lines) return;
    // (The callee's way holds the thread's record where its block has line
    // records: the caller's, as one session runs the whole run.)
    ProfilerThreadRecord* const r = way.record ? way.record : t_profiler_fast_record;
    // (The entry after a call is never the block's first: its same_runs
    // says whether its two runs of markers are one.)
    const ptrdiff_t to_profiled = d->to_profiled;
    const ProfiledEntry& next = *reinterpret_cast<const ProfiledEntry*>(
        reinterpret_cast<const char*>(call + 1) + to_profiled);
    if (!next.same_runs || !r || !profiler_block_lines_held_in(r, d->lines_set, d, lines)) return;
    way.to_profiled = to_profiled;
    way.lines = lines;
    way.record = r;
    way.last = call;
}

// The last entry of a StringTail procedure's body (block callee, its
// first entry first): its return, the entries before it run one after the
// other (plan_string_tail).
[[gnu::always_inline]] inline const Entry* tail_entries(const Block* callee, const Entry* first) {
    const Entry* const end = callee->entries.data() + callee->entries.size();
    const Entry* x = first;
    while (x + 1 < end && x->op != E_RETURN && x->op != E_RETURN_WITH) ++x;
    return x;
}

// A leaf call (no frame) of the procedure of record in a profiled run, at
// site c (a call entry's, or a call word's): what its frame's call and return would hand the hooks,
// in their order: the call, the markers of the callee's first entry as a
// jump to it runs them, the entry's loop values, and the return. The loop
// values the caller counted before the call stay counted in way: they are
// handed to the hooks where the run next switches, still in the caller,
// as the call is over by then. The run's next entry (the one after call
// entry e of block d) then starts its markers afresh, as after a return;
// where those are the ones it passes when the run flows on to it from e,
// and the caller's line records are still the thread's table for d, the run
// goes on as from e. A run that counts its block's entries (a block counted
// through its leaf calls) counts on through a call that takes its site's
// kept records; any other ends the counting, which starts again after it.
// Intrinsic: the opcode of the one intrinsic that the callee's body calls
// in place after its markers (strlen of a text_length_body), 0 for none:
// the hooks are handed its call too, before the return, and the site keeps
// its records with the callee's (profiler_leaf_site_keep).
// Tail: the callee is a StringTail procedure, whose body runs on from its
// first entry through each entry after it up to its return (tail_entries):
// the hooks are handed the markers of each, the first as one jumped to, the
// others as ones flowed to, as the frame's run passes them. (Only in a
// session that counts alone, where the caller's block has its line records:
// profiled_string_pair takes the frame otherwise.)
template <class Hooks, uint32_t Intrinsic = 0, bool Tail = false>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_leaf(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const CallSite& c,
              int64_t record, const Block* d, const Entry* e) {
    way.from = nullptr;
    const char* const next =
        reinterpret_cast<const char*>(c.target.block) + COMPILED_PROCEDURE_CODE;
    const Block* const callee = c.callee;
    const ProfiledEntry& first = callee->profiled[size_t(c.first - callee->entries.data())];
    // The markers that the call passes and the loop values it counts.
    unsigned markers = first.jump_count, loops = first.loop_values;
    const Entry* tail_end = c.first;
    if constexpr (Tail) {
        tail_end = tail_entries(callee, c.first);
        for (const Entry* x = c.first + 1; x <= tail_end; ++x) {
            const ProfiledEntry& pe = callee->profiled[size_t(x - callee->entries.data())];
            markers += pe.flow_count;
            loops += pe.loop_values;
        }
    }
    // A callee whose first entry passes a few markers and counts no loop
    // value, in a session that counts alone (the caller's block has its line
    // records): the site's kept records where it has them (the common call),
    // else the general hooks, after which the site keeps them.
    const uint32_t start_file = ctx->file_id;
    const bool keepable = way.lines && markers >= 1 && markers <= PROFILER_LEAF_LINES && !loops &&
                          !collector_keeps_records(ctx->profile_stream);
    if (keepable) {
        // A counting run counts on through the call: the line that runs is
        // made the thread's, whose time the callee's line switch then ends
        // (the session clock compared there); the callee's last line runs
        // on after the return, as the line the counting started with, up to
        // the caller's next marker. A callee whose markers end in another
        // file than the counting's ends the counting after the call.
        // (Where the session clock has not moved since the running line
        // started, the call only counts: profiler_leaf_call_deferred.)
        const uint64_t generation = generation_now();
        const ProfilerLeafSite* s =
            profiler_leaf_call_deferred(way.record, e, generation, start_file, ctx->line);
        if (!s) {
            if (way.counts)
                way.record->pending_record =
                    way.marker >= 0 ? counted_record(way, uint32_t(way.marker)) : way.start_line;
            s = profiler_leaf_call_fast(way.record, e, generation, start_file, ctx->line, next);
        }
        if (s) [[likely]] {
            ctx->file_id = s->end_file;
            ctx->line = s->lines[s->count - 1]->line;
            if (way.counts) {
                way.marker = -1;
                way.start_line = way.record->pending_record;
                way.start = way.record->pending_start;
                if (s->end_file == way.file) [[likely]] {
                    // (The next entry counts as one flowed to where its two
                    // runs of markers are one, else as one jumped to: its
                    // markers start afresh, as after a return.)
                    way.last =
                        d->profiled[size_t(e + 1 - d->entries.data())].same_runs ? e : nullptr;
                    return;
                }
                counted_end(way);
            }
            way.last = nullptr;
            goto returned;
        }
    }
    if (way.counts) counted_end(way);
    way.last = nullptr;
    Hooks::call(ws, ctx, record, next);
    // (Where the caller's block has its line records the session counts
    // alone: the callee's come from the same thread record.)
    if (way.lines && !callee->markers.empty() && callee->markers.size() <= UINT32_MAX) {
        ProfileLineRecord** const lines = profiler_block_lines(way.record, callee, generation_now(),
                                                               uint32_t(callee->markers.size()));
        if constexpr (Tail) {
            // Each entry's markers as the frame's run passes them, and the
            // records that the runs found, where they found them all: of
            // each marker's line in the file current there.
            const ProfiledWay own{nullptr, nullptr, 0, lines ? way.record : nullptr, lines, 0};
            ProfileLineRecord* kept[PROFILER_LEAF_LINES];
            uint32_t file = start_file, n = 0;
            bool all = lines != nullptr;
            for (const Entry* x = c.first; x <= tail_end; ++x) {
                const ProfiledEntry& pe = callee->profiled[size_t(x - callee->entries.data())];
                const bool flow = x != c.first;
                const uint32_t at = flow ? pe.flow : pe.jump;
                const unsigned count = flow ? pe.flow_count : pe.jump_count;
                if (!count) continue;
                profiled_marker_run<Hooks>(ctx, callee, at, count, nullptr, own);
                for (unsigned k = 0; k < count && all; ++k) {
                    const Marker& m = callee->markers[at + k];
                    if (m.has_file) file = m.file;
                    ProfileLineRecord* const l = lines[at + k];
                    if (!l || l->file_id != file || l->line != m.line || n == PROFILER_LEAF_LINES)
                        all = false;
                    else
                        kept[n++] = l;
                }
            }
            if (loops) Hooks::loop_values(loops, way.record);
            Hooks::leave(ws, ctx, record);
            if (keepable && all && n == markers)
                profiler_leaf_site_keep(way.record, e, generation_now(), Hooks::name(ws, record),
                                        start_file, file, kept, n);
            goto returned;
        }
        if (first.jump_count) {
            const ProfiledWay own{nullptr, nullptr, 0, lines ? way.record : nullptr, lines, 0};
            profiled_marker_run<Hooks>(ctx, callee, first.jump, first.jump_count, nullptr, own);
        }
        if (keepable && lines) {
            // (The records that the markers' run found, where it found them
            // all: of each marker's line in the file current there.)
            ProfileLineRecord* kept[PROFILER_LEAF_LINES];
            uint32_t file = start_file, n = 0;
            for (; n < first.jump_count; ++n) {
                const Marker& m = callee->markers[first.jump + n];
                if (m.has_file) file = m.file;
                ProfileLineRecord* const l = lines[first.jump + n];
                if (!l || l->file_id != file || l->line != m.line) break;
                kept[n] = l;
            }
            if constexpr (Intrinsic != 0) {
                Hooks::template intrinsic_enter<Intrinsic>(way.record);
                Hooks::intrinsic_leave(way.record);
            }
            Hooks::leave(ws, ctx, record);
            if (n == first.jump_count)
                profiler_leaf_site_keep(way.record, e, generation_now(), Hooks::name(ws, record),
                                        start_file, file, kept, n, Intrinsic);
            goto returned;
        }
        if constexpr (Intrinsic != 0) {
            Hooks::template intrinsic_enter<Intrinsic>(way.record);
            Hooks::intrinsic_leave(way.record);
        }
    } else {
        ProfileLineRecord** const lines = profiled_lines(callee);
        profiled_start<Hooks>(ctx, callee, c.first, nullptr, lines,
                              lines ? t_profiler_fast_record : nullptr);
        if constexpr (Intrinsic != 0) {
            Hooks::template intrinsic_enter<Intrinsic>(lines ? t_profiler_fast_record : nullptr);
            Hooks::intrinsic_leave(lines ? t_profiler_fast_record : nullptr);
        }
    }
    if (const unsigned n = first.loop_values) Hooks::loop_values(n, way.record);
    Hooks::leave(ws, ctx, record);
returned:
    const ProfiledEntry& after = d->profiled[size_t(e + 1 - d->entries.data())];
    if (!way.lines || !profiler_block_lines_held(way.record, d, way.lines)) return;
    // (A block counted through its leaf calls counts again after one that
    // took the general hooks: an overhead's sample, a site's first call.)
    // (Only a block that loops: one that runs each entry at most once costs
    // more in the counting's start and end than in its markers' hooks.)
    if (d->counted_leaves && d->loops_back && !way.counts) counted_start(ctx, d, way);
    if (after.same_runs) way.last = e;
}

// profiled_leaf's common way, inline at the call entry: a counting run's
// leaf call whose site keeps its records, while the session clock still
// reads the running line's start (profiler_leaf_call_deferred: the call only
// counts) and the callee's markers end in the counting's file. The run
// counts on as profiled_leaf's counting way leaves it. False when it took
// nothing: the caller then takes profiled_leaf. (The site is kept only by
// profiled_leaf's way for a callee whose records it may keep, and only for
// the cache generation it was kept in.)
[[gnu::always_inline]] inline bool profiled_leaf_deferred(ExecContext* ctx, ProfiledWay& way,
                                                          const Block* d, const Entry* e) {
    ProfilerThreadRecord* const r = way.record;
    if (!way.counts || profiler_site_find(r->leaf_sites, e)->end_file != way.file) return false;
    // (The generation is read in place: GCC makes generation_now a call in
    // the profiled runner, which cost more than the load.)
    const ProfilerLeafSite* const s = profiler_leaf_call_deferred(
        r, e, cache_generation.load(std::memory_order_acquire), ctx->file_id, ctx->line);
    if (!s) [[unlikely]]
        return false;
    way.from = nullptr;
    ctx->file_id = s->end_file;
    ctx->line = s->lines[s->count - 1]->line;
    way.marker = -1;
    way.start_line = r->pending_record;
    way.start = r->pending_start;
    way.last = d->profiled[size_t(e + 1 - d->entries.data())].same_runs ? e : nullptr;
    return true;
}

// A profiled run's way into entry e, before its handler: the entry's loop
// values counted, then the markers that the words' loop would pass on the
// way to the entry's word: from the end of the entry before when the run
// flows on to it, else from its first marker. A loop's step or jump back
// does next to nothing beside a clock reading: the markers it lands on take
// the reading of a marker right before it, as if they followed that marker
// directly (the step's time goes to the line it jumps to). Returns the
// handler to run.
// Called: e is the first entry of a frame call's callee, whose markers
// (most often two: the declaration's line and the first statement's) the
// run then passes without the marker loop where it can (profiled_marker_pair);
// only the calls' dispatch takes that way, which keeps its code out of every
// other dispatch.
template <class Hooks, bool Called = false>
[[gnu::always_inline]] inline const void*
profiled_enter(ExecContext* ctx, const Block* d, const Entry* base, const Entry* e,
               ProfiledWay& way, const void* const* handlers) {
    const Entry* const last = way.last;
    if (!last) [[unlikely]]
        way.to_profiled =
            reinterpret_cast<const char*>(d->profiled.data()) - reinterpret_cast<const char*>(base);
    const ProfiledEntry& pe =
        *reinterpret_cast<const ProfiledEntry*>(reinterpret_cast<const char*>(e) + way.to_profiled);
    way.last = e;
    way.loops += pe.loop_values;
    if (!last) [[unlikely]] {
        way.lines = profiled_lines(d);
        way.record = way.lines ? t_profiler_fast_record : nullptr;
        const bool run_start = way.from != nullptr;
        profiled_start<Hooks>(ctx, d, e, way.from, way.lines, way.record);
        way.from = nullptr;
        if ((d->counted || (d->counted_leaves && run_start)) && way.lines)
            counted_start(ctx, d, way);
    } else if (e == last + 1) {
        if (pe.flow_count)
            profiled_marker_run<Hooks>(ctx, d, pe.flow, pe.flow_count, nullptr, way, pe.flow_files);
    } else if (pe.jump_count &&
               (!Called || pe.jump_count != 2 || !profiled_marker_pair(ctx, d, pe.jump, way))) {
        profiled_marker_run<Hooks>(
            ctx, d, pe.jump, pe.jump_count,
            last->op == E_ITERATE || last->op == E_GOTO ? last->word : nullptr, way, pe.jump_files);
    }
    // (The profiled borrowing runner's blocks hold the profiled runner's
    // addresses: it takes its own by the entry's number.)
    if constexpr (Hooks::borrow) {
        return handlers[pe.dispatch];
    } else {
        if (const void* h = pe.handler) [[likely]]
            return h;
        return handlers[pe.dispatch];
    }
}

// A guarded call (GuardedLeaf) in a profiled run, its arguments in args[1]
// on, from call entry e of block d: where the callee's compares give a
// result, what the frame's run of the call would have handed the hooks and
// counted, in its order: the call, the markers of each entry that the way
// passes (the callee's first entry as one jumped to, each other as one
// flowed to where it follows the entry before, else jumped to), their loop
// values and the return; the result made into args[1]; then the way into
// the entry after the call (counted_enter's or profiled_enter's, with the
// runner's handlers), whose handler it returns. Null, with nothing
// changed, where the body must run or the call is not one of the two
// below, which the frame's run then makes. (The way into the next entry is
// made here, out of the runner, so that the runner's own code stays as it
// was but for the call.)
// A run that counts its block on through the block's calls into itself
// (counted_on: the callee is the running block) counts each entry passed
// as the counting dispatch counts it, between the call's and the return's
// hooks; the entry after the call then counts as one jumped to, as after a
// return. A run that does not count, in a session that counts alone (the
// caller's block has its line records), takes the records that a leaf
// call's site keeps (profiled_leaf), kept per way: the site's key is the
// call entry's address plus the way's number, made of the results of the
// tests that it passes, so that two ways to one outcome keep their own
// lines. (The entry is far longer than the numbers: no key is another
// entry's.)
template <class Hooks>
[[gnu::always_inline]] inline const void*
profiled_guarded(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                 const Block* callee, const Entry* e, int64_t record, const char* first_word,
                 ValueDescriptor* args, const void* const* handlers) {
    static_assert((2u << LEAF_TESTS) <= sizeof(Entry));
    const GuardedLeaf& g = callee->guarded;
    const LeafPass* passed[LEAF_TESTS];
    unsigned n = 0, i = 0, w, number = 1;
    for (;;) {
        const LeafTest& t = g.test[i];
        const ValueDescriptor* const x = args + t.left;
        const ValueDescriptor* const y = args + t.right;
        if (x->type != tw::SCALAR_WORD || (t.right && y->type != tw::SCALAR_WORD)) return nullptr;
        const int holds = guarded_relation(ws, t.rel, x->inl.d, t.right ? y->inl.d : t.k);
        if (holds < 0) return nullptr;
        w = t.ways[holds];
        const LeafPass& pass = g.passes[i][holds];
        if (w == LEAF_BODY || !pass.count || n == LEAF_TESTS) return nullptr;
        passed[n++] = &pass;
        number = number << 1 | unsigned(holds);
        if (w >= LEAF_TESTS) break;
        i = w;
    }
    const LeafOutcome& o = g.out[w - LEAF_TESTS];
    if (o.param && args[o.param].type != tw::SCALAR_WORD) return nullptr;
    const Entry* const entries = callee->entries.data();
    if (counted_on(way, callee)) {
        Hooks::counted_call_at(ws, ctx, record, first_word, e, way.record);
        way.last = nullptr;
        counted_enter(entries, way);
        for (unsigned s = 0; s < n; ++s)
            for (unsigned j = 0; j < passed[s]->count; ++j)
                counted_enter(entries + passed[s]->entry[j], way);
        args[1].inl.d = o.param ? args[o.param].inl.d : o.k;
        args[1].type = tw::SCALAR_WORD;
        ctx->file_id = o.file;
        ctx->line = o.line;
        Hooks::counted_leave(ws, ctx, way.record);
        way.last = nullptr;
        if constexpr (Hooks::borrow) {
            (void)counted_enter(e + 1, way);
            return handlers[e[1].dispatch];
        } else {
            return counted_enter(e + 1, way);
        }
    }
    if (way.counts || !way.lines || collector_keeps_records(ctx->profile_stream)) return nullptr;
    way.from = nullptr;
    way.last = nullptr;
    const char* const key = reinterpret_cast<const char*>(e) + number;
    const uint32_t start_file = ctx->file_id;
    const uint64_t generation = generation_now();
    const ProfilerLeafSite* s =
        profiler_leaf_call_deferred(way.record, key, generation, start_file, ctx->line);
    if (!s)
        s = profiler_leaf_call_fast(way.record, key, generation, start_file, ctx->line, first_word);
    if (s) [[likely]] {
        ctx->file_id = s->end_file;
        ctx->line = s->lines[s->count - 1]->line;
    } else {
        Hooks::call(ws, ctx, record, first_word);
        ProfileLineRecord** const lines =
            callee->markers.empty() || callee->markers.size() > UINT32_MAX
                ? nullptr
                : profiler_block_lines(way.record, callee, generation_now(),
                                       uint32_t(callee->markers.size()));
        const ProfiledWay own{nullptr, nullptr, 0, lines ? way.record : nullptr, lines, 0};
        // (The records that the markers' runs found, where they found them
        // all and there are few enough: of each marker's line in the file
        // current there.)
        ProfileLineRecord* kept[PROFILER_LEAF_LINES];
        uint32_t file = start_file, count = 0;
        bool keep = lines != nullptr;
        unsigned loops = 0;
        const Entry* before = nullptr;
        auto pass = [&](const Entry* x) {
            const ProfiledEntry& pe = callee->profiled[size_t(x - entries)];
            const bool flow = before && x == before + 1;
            const uint32_t at = flow ? pe.flow : pe.jump;
            const unsigned markers = flow ? pe.flow_count : pe.jump_count;
            before = x;
            loops += pe.loop_values;
            if (!markers) return;
            profiled_marker_run<Hooks>(ctx, callee, at, markers, nullptr, own);
            for (unsigned k = 0; k < markers && keep; ++k) {
                const Marker& m = callee->markers[at + k];
                if (m.has_file) file = m.file;
                ProfileLineRecord* const l = lines[at + k];
                if (!l || l->file_id != file || l->line != m.line || count == PROFILER_LEAF_LINES)
                    keep = false;
                else
                    kept[count++] = l;
            }
        };
        pass(entries);
        for (unsigned k = 0; k < n; ++k)
            for (unsigned j = 0; j < passed[k]->count; ++j) pass(entries + passed[k]->entry[j]);
        if (loops) {
            Hooks::loop_values(loops, way.record);
            keep = false;
        }
        Hooks::leave(ws, ctx, record);
        if (keep && count)
            profiler_leaf_site_keep(way.record, key, generation_now(), Hooks::name(ws, record),
                                    start_file, file, kept, count);
    }
    args[1].inl.d = o.param ? args[o.param].inl.d : o.k;
    args[1].type = tw::SCALAR_WORD;
    // The entry after the call starts its markers afresh, as after a
    // return; where those are the ones it passes when the run flows on to it
    // from e, and the caller's line records are still the thread's table for
    // d, the run goes on as from e.
    if (profiler_block_lines_held(way.record, d, way.lines) &&
        d->profiled[size_t(e + 1 - d->entries.data())].same_runs)
        way.last = e;
    return profiled_enter<Hooks>(ctx, d, d->entries.data(), e + 1, way, handlers);
}

// profiled_guarded for call entry e's call of site c (call_args' calls),
// its arguments in args[1] on: the call's record and the callee's first
// word found here, so that the call in the runner passes few values.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_guarded_entry(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                       const EntrySite& c, const Entry* e, ValueDescriptor* args,
                       const void* const* handlers) {
    return profiled_guarded<Hooks>(
        ws, ctx, way, d, c.callee, e, int64_t(e->a.u),
        reinterpret_cast<const char*>(c.target.block) + COMPILED_PROCEDURE_CODE, args, handlers);
}
// The same for the call word's call of site c (the call entry's frame
// record and arguments in the frame at args).
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_guarded_call(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                      const CallSite& c, const Entry* e, int64_t record, ValueDescriptor* args,
                      const void* const* handlers) {
    return profiled_guarded<Hooks>(
        ws, ctx, way, d, c.callee, e, record,
        reinterpret_cast<const char*>(c.target.block) + COMPILED_PROCEDURE_CODE, args, handlers);
}

// A leaf call of site c's procedure of record in a profiled run, made
// without a frame at call entry e of block d while the caller's markers were
// file and line (the leaf's own call left the callee's): those put back for
// the hooks, which are handed what the frame's call and return would hand
// them (profiled_leaf, or its inline way), the markers then left as the
// return leaves them, and the way into the entry after the call made as the
// runner's dispatch makes it: its handler.
// (Intrinsic and Tail as profiled_leaf's: a StringTail's markers are left
// as its body's entries leave them, pair_call_left.)
template <class Hooks, uint32_t Intrinsic = 0, bool Tail = false>
[[gnu::always_inline]] inline const void*
profiled_leaf_made(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const CallSite& c,
                   int64_t record, const Block* d, const Entry* e, uint32_t file, uint32_t line,
                   const void* const* handlers) {
    ctx->file_id = file;
    ctx->line = line;
    if (!profiled_leaf_deferred(ctx, way, d, e)) [[unlikely]]
        profiled_leaf<Hooks, Intrinsic, Tail>(ws, ctx, way, c, record, d, e);
    if constexpr (Tail)
        pair_call_left(ctx, e, c, c.callee->string_tail.compare);
    else
        leaf_call_left(ctx, e, c.first);
    const Entry* const next = e + 1;
    if (way.to_counts) {
        if constexpr (Hooks::borrow) {
            (void)counted_enter(next, way);
            return handlers[next->dispatch];
        } else {
            return counted_enter(next, way);
        }
    }
    return profiled_enter<Hooks>(ctx, d, d->entries.data(), next, way, handlers);
}

// A profiled run's call of site c's element leaf (element_leaf_call) by
// call entry e of block d, its arguments p: the element made in sp[1] and
// the hooks handed the call (profiled_leaf_made), the handler of the entry
// after the call returned; null, with nothing changed that the words read,
// where the element cannot be made here. (Out of the runner, so that its
// code stays as it was but for the call.)
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_element_leaf(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way,
                      const hot::GlobalRecords& globals, ValueDescriptor* stack,
                      const ValueDescriptor* locals, const Block* d, const Entry* e,
                      const EntrySite& c, ValueDescriptor* sp, const ValueDescriptor* full,
                      SpareBlock& spare, const void* const* handlers) {
    const uint32_t file = ctx->file_id;
    const uint32_t line = ctx->line;
    if (!element_leaf_call(globals, ctx, stack, locals, d->args.data() + e->b.u, e, c, sp, full,
                           spare))
        return nullptr;
    return profiled_leaf_made<Hooks>(ws, ctx, way, c, int64_t(e->a.u), d, e, file, line,
                                     handlers);
}

// A profiled run's call of site c's string compare (string_pair_call) by
// the call word's entry e of block d, the call's record and its arguments
// in the frame at args (plain scalars and strings): the truth made in
// args[1] and the hooks handed the call (profiled_leaf_made), the handler
// of the entry after the call returned; null, with nothing changed, where
// the compared parameters are no strings.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_string_pair(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                     const CallSite& c, const Entry* e, int64_t record, ValueDescriptor* args,
                     SpareBlock& spare, const void* const* handlers) {
    const uint32_t file = ctx->file_id;
    const uint32_t line = ctx->line;
    if (c.string_tail) {
        // (A StringTail's call, where the caller's block has its line
        // records: profiled_leaf's Tail.)
        if (!way.lines || !string_pair_call(ctx, e, c, args, spare)) return nullptr;
        return profiled_leaf_made<Hooks, 0, true>(ws, ctx, way, c, record, d, e, file, line,
                                                  handlers);
    }
    if (!string_pair_call(ctx, e, c, args, spare)) return nullptr;
    return profiled_leaf_made<Hooks>(ws, ctx, way, c, record, d, e, file, line, handlers);
}

// A profiled run's call of site c's procedure returning its one text's
// length (text_length_body) by the call word's entry e of block d, the
// call's record and its argument in the frame at args: where it is a
// STRING, its length made in args[1] (text_length_call) and the hooks
// handed the call, the callee's markers, its strlen and the return
// (profiled_leaf_made), the handler of the entry after the call returned;
// null, with nothing changed, for any other argument, which the frame's
// run takes.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_text_length(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                     const CallSite& c, const Entry* e, int64_t record, ValueDescriptor* args,
                     SpareBlock& spare, const void* const* handlers) {
    const uint32_t file = ctx->file_id;
    const uint32_t line = ctx->line;
    if (!text_length_call(ctx, e, c.first, args, spare)) return nullptr;
    return profiled_leaf_made<Hooks, STRLENTH>(ws, ctx, way, c, record, d, e, file, line, handlers);
}

// The same call where its one argument p is the push of a global or a local
// as it stands, made at the call entry before any push
// (variable_text_length_call): where the variable holds a string that the
// push would lend, its length in slot and the hooks handed what the frame's
// run would, as above; null, with nothing changed, otherwise.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_variable_text_length(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                              const CallSite& c, const Entry* e, const hot::GlobalRecords& globals,
                              const ValueDescriptor* locals, const ArgPush& p,
                              ValueDescriptor* slot, const void* const* handlers) {
    const uint32_t file = ctx->file_id;
    const uint32_t line = ctx->line;
    if (!variable_text_length_call(globals, ctx, e, c.first, locals, p, slot)) return nullptr;
    return profiled_leaf_made<Hooks, STRLENTH>(ws, ctx, way, c, int64_t(e->a.u), d, e, file, line,
                                               handlers);
}

// A profiled run's call of site c's procedure that returns one of its
// parameters, or two of them by an operator, as they stand (leaf_body) by
// the call word's entry e of block d, the call's record and its n
// arguments in the frame at args (plain scalars): where the operands are
// scalar words, the result made in args[1] as the callee's return makes it
// and the hooks handed the call, the callee's markers and the return
// (profiled_leaf_made), the handler of the entry after the call returned;
// null, with nothing changed, otherwise, and the frame's run takes the call.
// (The plain run's call word runs such a callee in its frame: without one
// here, the profiled call costs what a leaf pair's costs.)
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT const void*
profiled_pair_leaf(WorkspaceInfo* ws, ExecContext* ctx, ProfiledWay& way, const Block* d,
                   const CallSite& c, const Entry* e, int64_t record, ValueDescriptor* args, int n,
                   const void* const* handlers) {
    const Entry* const r = c.first;
    if (!leaf_body(r, c.callee, n, c.target, c.results)) return nullptr;
    const ArgPush* const q = c.callee->args.data() + r->b.u;
    const uint16_t form = r->aux;
    double v[2] = {0.0, 0.0};
    for (int k = 0; k < (form == RET_ARG ? 1 : 2); ++k) {
        if (q[k].kind != ARG_LOCAL || q[k].op != ARG_AS_IS) return nullptr;
        const ValueDescriptor* const a = args + q[k].source;
        if (a->type != tw::SCALAR_WORD) return nullptr;
        v[k] = a->inl.d;
    }
    const double z = form == RET_ARG         ? v[0]
                     : form == RET_ARGS_PLUS  ? v[0] + v[1]
                     : form == RET_ARGS_MINUS ? v[0] - v[1]
                                              : v[0] * v[1];
    args[1].inl.d = z;
    args[1].type = tw::SCALAR_WORD;
    return profiled_leaf_made<Hooks>(ws, ctx, way, c, record, d, e, ctx->file_id, ctx->line,
                                     handlers);
}

// strlen of a single_text_array v (ntos's 1 x 1 string array) in a plain
// statement of the profiled runners (NUMBER_MATRIX_PUSH): its length
// carried as a number matrix in v's slot (single_text_number_matrix), whose
// sums and store the entries then run as in the plain runners, counted and
// timed as the intrinsic's call around the work, as the executer loop does
// around its word.
template <class Hooks>
[[gnu::noinline]] ORVIK_PROFILED_TEXT void
profiled_number_text_length(ValueDescriptor* v, SpareBlock& spare, ProfilerThreadRecord* held) {
    Hooks::template intrinsic_enter<STRLENTH>(held);
    single_text_number_matrix(v, spare);
    Hooks::intrinsic_leave(held);
}

// The profiled borrowing runner's way at entry e of block d that it left
// unrun at its first word (the call states written, the entry's markers
// current, its way ended as at a leave, the stack top at top): its words run
// in place through the executer loop's in_place_words (none after a loop
// jump that saw an interrupt), as the borrowing runner's run_entry_words
// runs them, each with the hooks that the profiled executer loop gives it,
// and the run on at the entry after them (entry), which the runner's
// dispatch then enters as one flowed to (way.last the entry before it); or
// the run leaves at pc (entry null), or at the entry's word (pc null: no
// word run) (decoded_profiled_borrow_run.cpp). running: the running call's
// return shape, which a store makes one that looks at its frame (null at
// the run's outermost level).
struct ProfiledWords {
    const Entry* entry;
    const char* pc;
    int top;
};
[[gnu::noinline]] ProfiledWords profiled_entry_words(bool interrupt_seen, const Block* d,
                                                     const Entry* e, ProfiledWay& way,
                                                     ValueDescriptor* stack, int top,
                                                     const ValueDescriptor* full,
                                                     ReturnShape* running);

} // namespace decoded
