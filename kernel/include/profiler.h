// The profiler of profrun: per-thread tables of procedure calls, source lines
// and caller-to-callee edges that the collector build of the executer fills
// through its hooks, merged into process-wide arrays when a session stops;
// and the collector file's clock and record writers that the executer and
// the profiled run share.
//
// Profiler times are nanoseconds of the monotonic clock; the collector
// file's times are microseconds of the hooks' clock since the clock base.
// While a session runs, the hooks count time in ticks of their own clock
// (see profiler.cpp), which profiler_stop turns into those nanoseconds.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>

// The code that only profiled runs take (the runners' collector forms, their
// hooks and their helpers) lies in a text section of its own, which the link
// places after the program's text: the plain runner's code then keeps its
// addresses, and their alignment, whatever the profiled code's size. The
// profiled runner itself starts on a page of its own (ORVIK_PROFILED_PAGE),
// which makes the whole section page-aligned, so that the profiled code in
// turn lies the same within its pages whatever the plain code's size.
#define ORVIK_PROFILED_TEXT __attribute__((section("orvik_profiled")))
#define ORVIK_PROFILED_PAGE __attribute__((section("orvik_profiled"), aligned(4096)))

struct SourceFileList;

// What a session records (bits of its mode).
enum ProfileMode : uint32_t {
    PROFILE_PROCEDURES = 1,
    PROFILE_LINES = 2,
    PROFILE_INTRINSICS = 4,
    // The line hooks read the session clock (see profiler.cpp) in place of
    // the counter (the procedure and intrinsic hooks read the counter): a
    // session that writes no collector records asks for it.
    PROFILE_SESSION_CLOCK = 8,
    // The session writes no collector records: the line hooks take their
    // inline path (below), on the counter's own readings.
    PROFILE_NO_RECORDS = 16,
};

// The session clock's period: a ticker thread of the profiler stores a
// reading of the counter in a shared word this often, and the line hooks
// read that word, a load from memory where a reading of the counter costs
// more than the rest of a line hook. Every interval the line hooks measure
// is the counter's, at the two ticks before its ends: within one period of
// the counter's own measure, and intervals added up (a line's time over
// many hits) lose or gain nothing but at the two ends of the session.
constexpr uint32_t PROFILER_SESSION_CLOCK_PERIOD_US = 100;

constexpr int PROFILER_THREAD_SLOTS = 64;
constexpr int PROFILER_STACK_DEPTH = 1024;
constexpr int PROFILER_PROC_BUCKETS = 512;
constexpr int PROFILER_LINE_BUCKETS = 4096;
constexpr int PROFILER_EDGE_BUCKETS = 1024;
constexpr int PROFILER_NAME_MAX = 127;
// The file id of an intrinsic's or foreign function's procedure record.
constexpr uint32_t PROFILER_NO_FILE = 4294967295u;

struct ProfileProcRecord {
    char name[PROFILER_NAME_MAX + 1];
    uint32_t hash;
    uint32_t file_id; // call site of the first call in this thread
    uint32_t line;
    uint64_t calls;
    uint64_t cumulative_ns;
    uint64_t self_ns;
    uint32_t deepest_nesting;
    uint32_t current_nesting;
    ProfileProcRecord* next;
};

struct ProfileLineRecord {
    uint32_t file_id;
    uint32_t line;
    uint64_t hits;
    uint64_t cumulative_ns;
    uint64_t self_ns; // the same as cumulative_ns (set when the session stops)
    // Calls made from this line: the return of each one passes the marker
    // after the call, which makes the line current again and counts as a
    // hit, but is no new run of the line. profiler_stop takes them off the
    // hits, so that the hits count the line's runs.
    uint64_t resumes;
    ProfileLineRecord* next;
};

struct ProfileEdgeRecord {
    uint32_t caller_hash; // 0 for calls made outside every procedure
    uint32_t callee_hash;
    char caller[PROFILER_NAME_MAX + 1]; // empty at the outermost level
    char callee[PROFILER_NAME_MAX + 1];
    uint64_t calls;
    uint64_t cumulative_ns;
    ProfileEdgeRecord* next;
};

struct ProfilerFrame {
    uint32_t callee_hash;
    // Whether start is a reading of the session clock (else the counter's),
    // which the frame's leave then reads too (see profiler_call_now).
    uint32_t ticked;
    ProfileProcRecord* proc;
    ProfileEdgeRecord* edge;
    uint64_t start;
    uint64_t child_ns; // completed calls and intrinsics made from this frame
    uint32_t file_id;
    uint32_t line;
};

// The records that the last intrinsic or procedure entry of a thread found
// for its name and caller, so that a repeated call finds them again without
// hashing the name or walking the tables.
struct ProfilerEntryCache {
    uint32_t caller_hash;
    uint32_t callee_hash;
    ProfileProcRecord* proc; // null: nothing cached
    ProfileEdgeRecord* edge;
    // The caller's name buffer that the inline entry last found proc's name
    // in, by its address and the serial of its contents (null: none), so
    // that a call given the same buffer and serial skips the name's compare.
    const void* name_key;
    uint64_t name_serial;
};

// A line marker's code position and the line record its hook found there,
// so that the hook of a marker that runs again finds the record without the
// line table (a direct-mapped cache keyed by the position; the file and line
// are compared too, as a position may be another block's after a free).
struct ProfilerLineSlot {
    const char* word;
    uint32_t file_id;
    uint32_t line;
    ProfileLineRecord* record;
};
constexpr int PROFILER_LINE_SLOTS = 512;

// A thread's line records of the line markers of one block of code, in the
// order of the block's table of markers (the executer's decoded form keeps
// one per block), so that a marker that runs again finds its record by its
// index: the block (an address only), the executer's cache generation it
// was made in, and the records (null: not found yet).
struct ProfilerBlockLines {
    const void* block;
    uint64_t generation;
    ProfileLineRecord** records;
    uint32_t count;
};
constexpr int PROFILER_BLOCK_LINES = 16;
// The pair of a thread record's block tables (two ways of
// PROFILER_BLOCK_LINES / 2 sets) where block's table lies: by a hash of the
// block's address, as blocks lie at the allocator's strides, where the low
// bits of their addresses would put a caller and its callee in one place
// (each call and return then made the other's table again).
[[gnu::always_inline]] inline uint32_t profiler_block_set(const void* block) {
    const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(block)) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 61) * 2;
}
static_assert(PROFILER_BLOCK_LINES == 16);

// A leaf call site's records in a thread's record (see
// profiler_leaf_call_fast): the call entry (an address only, null for none)
// and the executer's cache generation it was found in, the caller it was
// called from, the file that was current at the call and the one after the
// callee's line markers, the procedure's and the caller-to-callee edge's
// records, and the line records of the callee's markers that the call
// passes (count of them).
constexpr int PROFILER_LEAF_LINES = 8;
struct ProfilerLeafSite {
    const void* site;
    uint64_t generation;
    uint32_t caller_hash;
    uint32_t file_id;
    uint32_t end_file;
    uint32_t count;
    ProfileProcRecord* proc;
    ProfileEdgeRecord* edge;
    ProfileLineRecord* lines[PROFILER_LEAF_LINES];
    // Calls taken by profiler_leaf_call_deferred whose counts are not yet
    // in the records (profiler_leaf_site_fold adds them).
    uint64_t deferred;
    // The one intrinsic call that the callee makes in place between its
    // markers and its return (strlen of a procedure returning its text's
    // length), null for none: its procedure and callee-to-intrinsic edge
    // records, counted at each call. Its time is none: the call's one
    // reading before the markers and one after the return take it into
    // the callee's self time, as the session clock, which times such short
    // calls, most often gives it.
    ProfileProcRecord* intrinsic;
    ProfileEdgeRecord* intrinsic_edge;
};
constexpr int PROFILER_LEAF_SITES = 64;
// The pair of a thread record's leaf sites, and of its call sites, where
// site's records may lie (two ways of PROFILER_LEAF_SITES / 2 sets): by the
// site's address in words. Call entries lie at a stride of nine words, odd,
// so that up to 32 entries in a row (a block's sites) fall in sets of their
// own; the second way keeps two sites of different blocks that share a set
// (a caller's and its callee's), which otherwise put each other out at
// every call and took the general hooks each time.
[[gnu::always_inline]] inline uint32_t profiler_site_set(const void* site) {
    static_assert(PROFILER_LEAF_SITES == 64);
    return (uint32_t(reinterpret_cast<uintptr_t>(site) >> 3) & 31) * 2;
}
// The way of sites (a thread record's leaf or call sites) that holds site's
// records, or the set's other way when neither does (whose site then is not
// site).
template <class Site>
[[gnu::always_inline]] inline Site* profiler_site_find(Site* sites, const void* site) {
    Site* const set = sites + profiler_site_set(site);
    return set[0].site == site ? set : set + 1;
}

// A call site's records in a thread's record (see profiler_call_fast): the
// call entry (an address only, null for none), the executer's cache
// generation it was found in and the callee's record (its global's offset),
// the caller it was called from, and the callee's hash, procedure and
// caller-to-callee edge records.
struct ProfilerCallSite {
    const void* site;
    uint64_t generation;
    uint64_t record;
    uint32_t caller_hash;
    uint32_t callee_hash;
    ProfileProcRecord* proc;
    ProfileEdgeRecord* edge;
};
constexpr int PROFILER_CALL_SITES = 64;
static_assert(PROFILER_CALL_SITES == PROFILER_LEAF_SITES, "call sites share the leaf sites' sets");

struct ProfilerThreadRecord {
    ProfilerFrame stack[PROFILER_STACK_DEPTH];
    int32_t depth;
    // Entries that found the stack full: their leaves pop nothing.
    int32_t overflow;
    ProfileProcRecord* procs[PROFILER_PROC_BUCKETS];
    int32_t proc_count;
    ProfileLineRecord* lines[PROFILER_LINE_BUCKETS];
    int32_t line_count;
    ProfileEdgeRecord* edges[PROFILER_EDGE_BUCKETS];
    int32_t edge_count;
    int32_t slot;
    // The time spent inside this thread's line and procedure hooks: while
    // the session runs, the sampled hooks' own time (overhead_samples of
    // them), which profiler_stop scales to all hooks run.
    uint64_t overhead_ns;
    uint64_t overhead_samples;
    uint64_t hooks; // line and procedure hooks run, for the overhead's sample
    // The line whose time runs (null: none) and the reading it started at.
    uint64_t pending_start;
    ProfileLineRecord* pending_record;
    // The record of the line that the thread's last call was made from
    // (null: none yet), whose resumes its next call from there counts.
    ProfileLineRecord* resume_line;
    // The line of the thread's first marker in the session (null: none
    // yet): in the session's own thread, the program's start, whose file
    // marker (line 1) comes before line 1's own marker, or before the first
    // statement's.
    ProfileLineRecord* first_line;
    ProfilerLineSlot line_slots[PROFILER_LINE_SLOTS];
    // The thread's last counted intrinsic (profiler_builtin_count): its name
    // (an entry of the intrinsic table), the caller it was counted from and
    // its records; null proc when none.
    const char* counted_name;
    uint32_t counted_caller;
    ProfileProcRecord* counted_proc;
    ProfileEdgeRecord* counted_edge;
    ProfilerEntryCache last_intrinsic;
    // The thread's last timed intrinsic call that a runner made in place on
    // the inline path (profiler_builtin_enter_held): its opcode, caller and
    // records (null proc when none kept), and while it runs (open), its
    // start and whether that is a reading of the session clock.
    uint32_t timed_opcode;
    uint32_t timed_caller;
    uint32_t timed_open;
    uint32_t timed_ticked;
    uint64_t timed_start;
    ProfileProcRecord* timed_proc;
    ProfileEdgeRecord* timed_edge;
    // The call kept before that one (another opcode or caller: a loop that
    // calls ntos in a procedure and strlen in its caller), which
    // profiler_builtin_enter_other takes back into the fields above.
    uint32_t timed_other_opcode;
    uint32_t timed_other_caller;
    ProfileProcRecord* timed_other_proc;
    ProfileEdgeRecord* timed_other_edge;
    ProfilerEntryCache last_procedure;
    ProfilerBlockLines block_lines[PROFILER_BLOCK_LINES];
    ProfilerLeafSite leaf_sites[PROFILER_LEAF_SITES];
    ProfilerCallSite call_sites[PROFILER_CALL_SITES];
};

struct ProfilerState {
    std::atomic<ProfilerThreadRecord*> threads[PROFILER_THREAD_SLOTS];
    ProfileProcRecord* procs; // merged arrays (absent when empty)
    int32_t proc_count, proc_capacity;
    ProfileLineRecord* lines;
    int32_t line_count, line_capacity;
    ProfileEdgeRecord* edges;
    int32_t edge_count, edge_capacity;
    int32_t active;
    int32_t merging;
    uint64_t start_clock;
    uint64_t stop_clock;
    uint32_t mode;
    // Counts the sessions, so that a thread's record reference is known to
    // belong to the running one.
    uint64_t session;
    SourceFileList* files;
};

struct ProfileSessionSummary {
    uint64_t duration_ns;
    uint64_t total_calls;
    int32_t unique_procs;
    int32_t unique_lines;
    int32_t peak_nesting;
    int32_t threads;
    uint64_t overhead_ns;
};

// The process's profiler state (read by the JSON writer).
extern ProfilerState g_profiler_state;
inline ProfilerState& profiler_state() {
    return g_profiler_state;
}

uint64_t profiler_clock_ns();
uint32_t profiler_name_hash(const char* name);

// Session control: 0, or -1 when called in the wrong state.
void profiler_clear_state();
int profiler_start(uint32_t mode);
void profiler_set_file_list(SourceFileList* files);
int profiler_stop();
int profiler_free();
int profiler_summary(ProfileSessionSummary* out);

// The calling thread's record (registered at its first call in a session),
// or null while no session runs or when no slot is left.
ProfilerThreadRecord* profiler_thread_record();
int profiler_register_thread(int slot);

// Hooks of the collector build.
void profiler_line(uint32_t file_id, uint32_t line);
void profiler_proc_enter(const char* name, uint32_t file_id, uint32_t line);
// The same two hooks as the executer loops call them, with the code
// positions of the hook's word and of the word that runs after it. A line
// marker whose word starts where the thread's last hook word left off runs
// right after that hook, with nothing run between them, so it takes that
// hook's clock reading as its own instead of reading the clock again: the
// two readings would fall on the same instant. A null word always reads the
// clock.
// Each returns its clock reading (in ticks, see profiler_ticks), with which
// the caller writes its collector record.
uint64_t profiler_line_word(uint32_t file_id, uint32_t line, const char* word, const char* next);
uint64_t profiler_proc_enter_word(const char* name, uint32_t file_id, uint32_t line,
                                  const char* next);
uint64_t profiler_proc_leave();
void profiler_builtin_enter(const char* name);
void profiler_builtin_leave();
// Whether the calling thread's last profiler_builtin_enter awaits its leave,
// which the executer tests before every word.
extern thread_local constinit bool t_profiler_builtin_open;
// A call of the intrinsic name counted without its time: for an intrinsic
// that runs in far less time than a clock reading takes (the loop value of
// the scalar words' runner), whose time goes to its line and procedure. The
// name is one that never changes (an entry of the intrinsic table).
void profiler_builtin_count(const char* name);

// ---- The line hook's inline path, for sessions without collector records.
// The ticker's last reading of the counter (a cache line of its own).
struct alignas(64) ProfilerSessionClock {
    std::atomic<uint64_t> ticks;
    char pad[64 - sizeof(std::atomic<uint64_t>)];
};
extern ProfilerSessionClock g_profiler_session_clock;
// Whether the inline path reads the time-stamp counter (a session without
// records on the counter's clock) rather than the session clock.
extern bool g_profiler_fast_counter;
// The inline path's clock reading.
// (The session clock is the common one: profrun's own sessions take it.)
[[gnu::always_inline]] inline uint64_t profiler_fast_now() {
#if defined(__x86_64__)
    if (g_profiler_fast_counter) [[unlikely]]
        return __builtin_ia32_rdtsc();
#endif
    return g_profiler_session_clock.ticks.load(std::memory_order_relaxed);
}
// The running session's number while it runs on the session clock with line
// hooks, else 0; a thread's record of that session (registered by its first
// hook) and the session it was registered in.
extern std::atomic<uint64_t> g_profiler_fast_session;
extern thread_local constinit ProfilerThreadRecord* t_profiler_fast_record;
extern thread_local constinit uint64_t t_profiler_fast_session;
constexpr uint32_t PROFILER_OVERHEAD_SAMPLE = 256;
// The line hook for the marker at word when the inline path cannot take it
// (a marker not in its slot); the inline path has counted the hook in
// r->hooks.
void profiler_line_slot(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line, const char* word);
// A hit of the line record l, found in its marker's slot: when l is another
// line than the running one, the running line's time ends at the session
// clock's reading and l's starts. Between two ticks of the session clock
// (thousands of hits) the reading stays the same, and the running line's
// time grows by nothing: only the running line changes.
[[gnu::always_inline]] inline void profiler_line_switch(ProfilerThreadRecord* r,
                                                        ProfileLineRecord* l) {
    ProfileLineRecord* running = r->pending_record;
    if (l != running) {
        // (Most switches fall between two ticks: the reading is the start.)
        const uint64_t now = profiler_fast_now();
        if (now != r->pending_start) [[unlikely]] {
            if (running) running->cumulative_ns += now - r->pending_start;
            r->pending_start = now;
        }
        if (!running && !r->first_line) [[unlikely]]
            r->first_line = l;
        r->pending_record = l;
    }
}
[[gnu::always_inline]] inline void profiler_line_hit(ProfilerThreadRecord* r,
                                                     ProfileLineRecord* l) {
    ++l->hits;
    profiler_line_switch(r, l);
}
// profiler_line_hit on a hook that times itself for the overhead's sample.
void profiler_line_hit_sampled(ProfilerThreadRecord* r, ProfileLineRecord* l);
// profiler_line_switch on a run of hooks that times itself for the
// overhead's sample.
void profiler_line_switch_sampled(ProfilerThreadRecord* r, ProfileLineRecord* l);
// The end of a straight run of n line hooks (markers with nothing run
// between them), whose hits the caller has counted, the last of them a hit
// of l: the run is charged as one hook of l's line, since the lines before
// it run for no time but the hooks' own. The n hooks count for the
// overhead's sample, which times the run's switch when the count passes a
// multiple of PROFILER_OVERHEAD_SAMPLE.
[[gnu::always_inline]] inline void profiler_line_run_end(ProfilerThreadRecord* r,
                                                         ProfileLineRecord* l, unsigned n) {
    const uint64_t before = r->hooks;
    r->hooks = before + n;
    static_assert((PROFILER_OVERHEAD_SAMPLE & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0);
    if ((before ^ (before + n)) >= PROFILER_OVERHEAD_SAMPLE) [[unlikely]]
        profiler_line_switch_sampled(r, l);
    else
        profiler_line_switch(r, l);
}

// The line hook of a session on the session clock, inline: false when there
// is none (another clock, no line hooks, or a thread not yet registered), and
// the caller takes the general hook. A marker found in its slot counts a hit,
// and when it starts another line, ends the running line's time at the
// session clock's reading and starts its own.
[[gnu::always_inline]] inline bool profiler_line_fast(uint32_t file_id, uint32_t line,
                                                      const char* word) {
    ProfilerThreadRecord* r = t_profiler_fast_record;
    if (!r || t_profiler_fast_session != g_profiler_fast_session.load(std::memory_order_relaxed))
        return false;
    const ProfilerLineSlot& s =
        r->line_slots[(reinterpret_cast<uintptr_t>(word) >> 2) & (PROFILER_LINE_SLOTS - 1)];
    const uint64_t hooks = ++r->hooks;
    if (s.word != word || s.file_id != file_id || s.line != line) [[unlikely]]
        profiler_line_slot(r, file_id, line, word);
    else if ((hooks & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0) [[unlikely]]
        profiler_line_hit_sampled(r, s.record);
    else
        profiler_line_hit(r, s.record);
    return true;
}

// Whether the calling thread's hooks count without records on the inline
// path (profiler_line_fast takes every line marker): a loop that the
// executer runs without its markers may then add their hits in one step
// (profiler_line_hits) and count its loop values by their number.
[[gnu::always_inline]] inline bool profiler_counts_alone() {
    return t_profiler_fast_record &&
           t_profiler_fast_session == g_profiler_fast_session.load(std::memory_order_relaxed);
}
// The calling thread's record of line (file_id, line) in record r, made when
// there is none (null when no memory is left), for a caller that keeps it.
ProfileLineRecord* profiler_line_record(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line);
// The line hook of a marker whose record l its caller kept, inline: a hit
// of l (profiler_line_hit), and on every PROFILER_OVERHEAD_SAMPLE-th hook
// one that times itself.
[[gnu::always_inline]] inline void profiler_line_record_hit(ProfilerThreadRecord* r,
                                                            ProfileLineRecord* l) {
    if ((++r->hooks & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0) [[unlikely]]
        profiler_line_hit_sampled(r, l);
    else
        profiler_line_hit(r, l);
}
// The table of line records of record r for the count markers of block
// (made in cache generation generation), made empty when r holds none for
// it; null when no memory is left. Freed with r.
ProfileLineRecord** profiler_block_lines_make(ProfilerThreadRecord* r, const void* block,
                                              uint64_t generation, uint32_t count);
// The same where the caller knows the block's pair of tables (set, as
// profiler_block_set gives it).
[[gnu::always_inline]] inline ProfileLineRecord**
profiler_block_lines_in(ProfilerThreadRecord* r, uint32_t set, const void* block,
                        uint64_t generation, uint32_t count) {
    const ProfilerBlockLines* const b = r->block_lines + set;
    if (b[0].block == block && b[0].generation == generation && b[0].count == count) [[likely]]
        return b[0].records;
    if (b[1].block == block && b[1].generation == generation && b[1].count == count)
        return b[1].records;
    return profiler_block_lines_make(r, block, generation, count);
}
[[gnu::always_inline]] inline ProfileLineRecord** profiler_block_lines(ProfilerThreadRecord* r,
                                                                       const void* block,
                                                                       uint64_t generation,
                                                                       uint32_t count) {
    return profiler_block_lines_in(r, profiler_block_set(block), block, generation, count);
}
// Whether record r's table for block is still records (the table that
// profiler_block_lines gave), which another block's table may have taken the
// place of since.
// (set: the block's pair, as profiler_block_set gives it.)
[[gnu::always_inline]] inline bool profiler_block_lines_held_in(const ProfilerThreadRecord* r,
                                                                uint32_t set, const void* block,
                                                                ProfileLineRecord* const* records) {
    const ProfilerBlockLines* const b = r->block_lines + set;
    return (b[0].block == block && b[0].records == records) ||
           (b[1].block == block && b[1].records == records);
}
[[gnu::always_inline]] inline bool profiler_block_lines_held(const ProfilerThreadRecord* r,
                                                             const void* block,
                                                             ProfileLineRecord* const* records) {
    return profiler_block_lines_held_in(r, profiler_block_set(block), block, records);
}
// n more hits of the line marker at word (file_id, line) in the calling
// thread's record, without the clock: the running line and its time stay as
// they are. Only where profiler_counts_alone holds.
void profiler_line_hits(uint32_t file_id, uint32_t line, const char* word, uint64_t n);

// n more calls of the counted intrinsic name (see profiler_builtin_count),
// inline where the thread's last count was of the same name from the same
// caller in a session on the session clock: false when not (the caller then
// counts them by profiler_builtin_count).
// The same for a caller that holds r, the calling thread's record of the
// running session on the inline path (as profiler_proc_fast_record takes
// it): only the last count's name and caller are compared.
[[gnu::always_inline]] inline bool profiler_count_held(ProfilerThreadRecord* r, const char* name,
                                                       unsigned n) {
    const int32_t depth = r->depth;
    const uint32_t caller = depth > 0 ? r->stack[depth - 1].callee_hash : 0;
    if (r->counted_name != name || r->counted_caller != caller || !r->counted_proc) [[unlikely]]
        return false;
    r->counted_proc->calls += n;
    r->counted_edge->calls += n;
    return true;
}
[[gnu::always_inline]] inline bool profiler_count_fast(const char* name, unsigned n) {
    ProfilerThreadRecord* r = t_profiler_fast_record;
    if (!r || t_profiler_fast_session != g_profiler_fast_session.load(std::memory_order_relaxed))
        return false;
    return profiler_count_held(r, name, n);
}

// profiler_builtin_enter of name, the intrinsic name of opcode, then where
// the entry was made in r (the calling thread's record of the running
// session on the inline path), its opcode, caller and records kept in r for
// profiler_builtin_enter_held.
void profiler_builtin_enter_keeping(ProfilerThreadRecord* r, uint32_t opcode, const char* name);
// Where profiler_builtin_enter_held refused r's call of opcode: whether the
// call that r kept before the last one (timed_other_*) is of this opcode and
// caller; if so the two kept calls change places and the call is entered as
// profiler_builtin_enter_held enters it (true); false otherwise, nothing
// done. (Out of line, so that the runners' inline hook stays as it is.)
bool profiler_builtin_enter_other(ProfilerThreadRecord* r, uint32_t opcode);

// Whether the hooks of a mode bit run: a session is active and has the bit.
inline bool profiler_records(uint32_t bit) {
    const ProfilerState& s = profiler_state();
    return s.active && (s.mode & bit);
}

// ---- The procedure hooks' inline path, for sessions without collector
// records (where profiler_line_fast takes the line markers). Whether the
// hooks' clock is the time-stamp counter (else the monotonic clock), and the
// code position and clock reading that the thread's last hook handed on to
// a line marker that runs right after it (see profiler_line_word).
extern bool g_profiler_counter_ticks;
extern thread_local constinit const char* t_profiler_handoff_word;
extern thread_local constinit uint64_t t_profiler_handoff_ticks;
// The procedure and intrinsic hooks' clock reading (profiler_ticks).
[[gnu::always_inline]] inline uint64_t profiler_hook_now() {
#if defined(__x86_64__)
    if (g_profiler_counter_ticks) return __builtin_ia32_rdtsc();
#endif
    return profiler_clock_ns();
}
// The session clock's first reading from which the procedure hooks' inline
// paths time their calls by that clock (all bits set: never; see
// profiler_call_now).
extern std::atomic<uint64_t> g_profiler_ticked_from;
// A session on the session clock times its first PROFILER_EXACT_CALLS_MS
// milliseconds of calls by the counter.
constexpr uint32_t PROFILER_EXACT_CALLS_MS = 50;
// The clock reading of a procedure hook on the inline path, and in *ticked
// whether it is the session clock's. A reading of the counter costs about
// as much as a whole short call (10 to 12 ns on a virtual machine), and a
// call reads it twice; a session on the session clock reads that clock
// instead (a load) once it has run for PROFILER_EXACT_CALLS_MS: a short
// run's calls keep their own times, which the profiler view's call tree
// shows, and a long run's many calls share the ticks, each procedure's
// sums within a period of the counter's at both ends. A frame keeps the
// clock of its start, so that its leave reads the same one.
[[gnu::always_inline]] inline uint64_t profiler_call_now(uint32_t* ticked) {
    const uint64_t tick = g_profiler_session_clock.ticks.load(std::memory_order_relaxed);
    if (tick >= g_profiler_ticked_from.load(std::memory_order_relaxed)) [[likely]] {
        *ticked = 1;
        return tick;
    }
    *ticked = 0;
    return profiler_hook_now();
}
// The reading that ends a frame started on the clock ticked names.
[[gnu::always_inline]] inline uint64_t profiler_call_end_now(uint32_t ticked) {
    return ticked ? g_profiler_session_clock.ticks.load(std::memory_order_relaxed)
                  : profiler_hook_now();
}
// The self time of a frame of elapsed ticks whose completed calls took
// child: a frame of the counter whose calls took the session clock may find
// them a period longer than itself, which counts as none.
[[gnu::always_inline]] inline uint64_t profiler_self_ticks(uint64_t elapsed, uint64_t child) {
    return elapsed > child ? elapsed - child : 0;
}
// An intrinsic call that a runner makes in place and times, inline, for a
// caller that holds r, the calling thread's record of the running session on
// the inline path: where the session records intrinsics and the thread's
// last such call kept its records for the same opcode and caller
// (profiler_builtin_enter_keeping), the call counted and its start read, on
// the procedure hooks' inline clock (profiler_call_now: a long session's
// many short calls share the session clock's ticks, as its procedures' do);
// false otherwise, nothing done. profiler_builtin_leave_held ends it.
[[gnu::always_inline]] inline bool profiler_builtin_enter_held(ProfilerThreadRecord* r,
                                                               uint32_t opcode) {
    const int32_t depth = r->depth;
    const uint32_t caller = depth > 0 ? r->stack[depth - 1].callee_hash : 0;
    if (r->timed_opcode != opcode || r->timed_caller != caller || !r->timed_proc ||
        !(profiler_state().mode & PROFILE_INTRINSICS)) [[unlikely]]
        return false;
    ++r->timed_proc->calls;
    ++r->timed_edge->calls;
    r->timed_start = profiler_call_now(&r->timed_ticked);
    r->timed_open = 1;
    return true;
}
// The end of r's open call of profiler_builtin_enter_held: its time added
// to the intrinsic's records and to its caller's completed calls, as
// profiler_builtin_leave adds it.
[[gnu::always_inline]] inline void profiler_builtin_leave_held(ProfilerThreadRecord* r) {
    r->timed_open = 0;
    const uint64_t elapsed = profiler_call_end_now(r->timed_ticked) - r->timed_start;
    if (r->depth > 0) r->stack[r->depth - 1].child_ns += elapsed;
    r->timed_edge->cumulative_ns += elapsed;
    r->timed_proc->cumulative_ns += elapsed;
    r->timed_proc->self_ns += elapsed;
}

// The thread's record where the procedure hooks may take their inline path:
// a session on the inline path that records procedures, and a hook that is
// not one of the overhead's sample (the next hook count not a multiple of
// PROFILER_OVERHEAD_SAMPLE); else null, and the caller takes the general
// hook.
[[gnu::always_inline]] inline ProfilerThreadRecord* profiler_proc_fast_record() {
    ProfilerThreadRecord* r = t_profiler_fast_record;
    if (!r || t_profiler_fast_session != g_profiler_fast_session.load(std::memory_order_relaxed) ||
        !(profiler_state().mode & PROFILE_PROCEDURES) ||
        ((r->hooks + 1) & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0) [[unlikely]]
        return nullptr;
    return r;
}
// The same for a caller that may hold the thread's record already: held is
// null or the calling thread's record of the running session on the inline
// path, found by a hook of the same run of entries (a session starts and
// stops only outside one, and the record is the thread's for the whole
// session), so that only the mode and the overhead's sample are tested.
[[gnu::always_inline]] inline ProfilerThreadRecord*
profiler_proc_fast_record(ProfilerThreadRecord* held) {
    if (!held) return profiler_proc_fast_record();
    if (!(profiler_state().mode & PROFILE_PROCEDURES) ||
        ((held->hooks + 1) & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0) [[unlikely]]
        return nullptr;
    return held;
}
// The records of a procedure entry on the inline path at clock reading t0:
// the procedure's and the edge's counts, the thread's stack frame at depth,
// and the reading handed to the callee's first marker (whose word is next).
// The record of line (file_id, line) of record r for its resumes, made
// when there is none; null when the session counts no lines or no memory is
// left.
ProfileLineRecord* profiler_resume_record(ProfilerThreadRecord* r, uint32_t file_id, uint32_t line);
// A call made from line (file_id, line): one more resume of that line. (A
// call site's line is mostly the last one's: its record is kept.)
[[gnu::always_inline]] inline void profiler_count_resume(ProfilerThreadRecord* r, uint32_t file_id,
                                                         uint32_t line) {
    ProfileLineRecord* l = r->resume_line;
    if (!l || l->line != line || l->file_id != file_id) [[unlikely]]
        l = r->resume_line = profiler_resume_record(r, file_id, line);
    if (l) ++l->resumes;
}
[[gnu::always_inline]] inline void
profiler_enter_records(ProfilerThreadRecord* r, int32_t depth, ProfileProcRecord* p,
                       ProfileEdgeRecord* e, uint32_t callee_hash, uint64_t t0, uint32_t ticked,
                       uint32_t file_id, uint32_t line, const char* next) {
    ++p->calls;
    if (++p->current_nesting > p->deepest_nesting) p->deepest_nesting = p->current_nesting;
    ++e->calls;
    r->stack[depth] = ProfilerFrame{callee_hash, ticked, p, e, t0, 0, file_id, line};
    r->depth = depth + 1;
    profiler_count_resume(r, file_id, line);
    t_profiler_handoff_ticks = t0;
    t_profiler_handoff_word = next;
}
// profiler_proc_enter_word inline, for a call whose records the thread's
// last procedure entry found (the same procedure name from the same
// caller), with room on the thread's stack: false when it took nothing (the
// caller then takes profiler_proc_enter_word), else its clock reading goes
// to *t. The name is compared byte by byte, which keeps a reused name buffer
// from matching wrongly; a caller whose buffer name_key holds name's bytes
// for as long as its serial name_serial stays the same (the serial of a
// buffer's new contents is never one it had) may give both, and a call with
// the buffer and serial that last matched skips the compare.
[[gnu::always_inline]] inline bool
profiler_proc_enter_fast(const char* name, uint32_t file_id, uint32_t line, const char* next,
                         uint64_t* t, const void* name_key = nullptr, uint64_t name_serial = 0) {
    ProfilerThreadRecord* const r = profiler_proc_fast_record();
    if (!r) return false;
    const int32_t depth = r->depth;
    ProfilerEntryCache& cache = r->last_procedure;
    ProfileProcRecord* const p = cache.proc;
    if (!p || depth >= PROFILER_STACK_DEPTH ||
        cache.caller_hash != (depth > 0 ? r->stack[depth - 1].callee_hash : 0)) [[unlikely]]
        return false;
    if (!name_key || cache.name_key != name_key || cache.name_serial != name_serial) [[unlikely]] {
        for (const char *a = p->name, *b = name;; ++a, ++b) {
            if (*a != *b) [[unlikely]]
                return false;
            if (!*a) break;
        }
        cache.name_key = name_key;
        cache.name_serial = name_serial;
    }
    uint32_t ticked;
    const uint64_t t0 = profiler_call_now(&ticked);
    ++r->hooks;
    if (p->calls == 0) [[unlikely]] {
        p->file_id = file_id;
        p->line = line;
    }
    profiler_enter_records(r, depth, p, cache.edge, cache.callee_hash, t0, ticked, file_id, line,
                           next);
    *t = t0;
    return true;
}
// profiler_proc_leave inline, for a return from a frame of the thread's
// stack: false when it took nothing (the caller then takes
// profiler_proc_leave), else its clock reading goes to *t. held as
// profiler_proc_fast_record takes it.
[[gnu::always_inline]] inline bool profiler_proc_leave_fast(uint64_t* t,
                                                            ProfilerThreadRecord* held = nullptr) {
    ProfilerThreadRecord* const r = profiler_proc_fast_record(held);
    if (!r || r->overflow > 0 || r->depth <= 0) [[unlikely]]
        return false;
    const int32_t depth = r->depth - 1;
    const ProfilerFrame& f = r->stack[depth];
    const uint64_t now = *t = profiler_call_end_now(f.ticked);
    ++r->hooks;
    r->depth = depth;
    const uint64_t elapsed = now - f.start;
    ProfileProcRecord* const p = f.proc;
    if (p) --p->current_nesting;
    // (On the session clock most calls start and end on one tick: they add
    // no time anywhere, and their sums are left as they are.)
    if (elapsed) [[unlikely]] {
        if (p) {
            p->cumulative_ns += elapsed;
            p->self_ns += profiler_self_ticks(elapsed, f.child_ns);
        }
        if (f.edge) f.edge->cumulative_ns += elapsed;
        if (depth > 0) r->stack[depth - 1].child_ns += elapsed;
    }
    return true;
}

// A leaf call (a procedure that makes no call) at call site `site` of the
// executer's cache generation generation, made while file file_id is
// current, through the records that its site keeps in record r
// (profiler_leaf_site_keep), in a session on the inline path: the call's
// entry, the hits of the callee's markers that the call passes and the
// return, each as profiler_proc_enter_fast, profiler_line_run_end and
// profiler_proc_leave_fast make them, without the lookups of the name and
// the caller's entry cache. The callee's frame is not written: nothing
// between the entry and the return reads it, and the return charges the
// call's time as the frame's pop would (no child time: the callee makes no
// call). Returns the site's records (the markers' file and line to make
// current), or null when it took nothing (the site kept nothing, or of
// another caller or file, a stack with no room, or an entry or return that
// is one of the overhead's sample): the caller then takes the general
// hooks.
[[gnu::always_inline]] inline const ProfilerLeafSite*
profiler_leaf_call_fast(ProfilerThreadRecord* r, const void* site, uint64_t generation,
                        uint32_t file_id, uint32_t line, const char* next) {
    const ProfilerLeafSite& s = *profiler_site_find(r->leaf_sites, site);
    const int32_t depth = r->depth;
    const uint64_t hooks = r->hooks;
    const uint32_t n = s.count;
    static_assert((PROFILER_OVERHEAD_SAMPLE & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0);
    if (s.site != site || s.generation != generation || s.file_id != file_id || r->overflow > 0 ||
        depth >= PROFILER_STACK_DEPTH ||
        s.caller_hash != (depth > 0 ? r->stack[depth - 1].callee_hash : 0) ||
        ((hooks + 1) & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0 ||
        ((hooks + n + 2) & (PROFILER_OVERHEAD_SAMPLE - 1)) == 0) [[unlikely]]
        return nullptr;
    uint32_t ticked;
    const uint64_t t0 = profiler_call_now(&ticked);
    ProfileProcRecord* const p = s.proc;
    ProfileEdgeRecord* const e = s.edge;
    r->hooks = hooks + 1;
    ++p->calls;
    if (p->current_nesting + 1 > p->deepest_nesting) p->deepest_nesting = p->current_nesting + 1;
    ++e->calls;
    profiler_count_resume(r, file_id, line);
    t_profiler_handoff_ticks = t0;
    t_profiler_handoff_word = next;
    // (n is 1 to PROFILER_LEAF_LINES: the first three hits one by one,
    // without a loop, as most leaves pass three lines at most; a longer
    // way, such as a call answered by its callee's compares, the rest.)
    static_assert(PROFILER_LEAF_LINES >= 3);
    ProfileLineRecord* last = s.lines[0];
    ++last->hits;
    if (n > 1) ++(last = s.lines[1])->hits;
    if (n > 2) ++(last = s.lines[2])->hits;
    if (n > 3) [[unlikely]]
        for (uint32_t k = 3; k < n; ++k) ++(last = s.lines[k])->hits;
    if (ProfileProcRecord* const b = s.intrinsic) [[unlikely]] {
        ++b->calls;
        ++s.intrinsic_edge->calls;
    }
    profiler_line_run_end(r, last, n);
    const uint64_t elapsed = profiler_call_end_now(ticked) - t0;
    ++r->hooks;
    p->cumulative_ns += elapsed;
    p->self_ns += elapsed;
    e->cumulative_ns += elapsed;
    if (depth > 0) r->stack[depth - 1].child_ns += elapsed;
    return &s;
}
// The same call where the session times its calls by the session clock
// (profiler_call_now) and that clock still reads the running line's start:
// every reading of profiler_leaf_call_fast would then be that one, so that
// the call adds no time to its procedure, its edge, its caller or a line,
// and its hooks only count, and make the callee's last line the running
// one (as the line switch of its markers does). That much is done here; the
// counts wait in the site until profiler_leaf_site_fold adds them. Such a
// call is not counted among the hooks whose sampled cost the profile
// reports: it costs a few loads and stores, far less than the samples'
// mean. Null when it took nothing (as profiler_leaf_call_fast, or another
// reading of the clock): the caller then takes profiler_leaf_call_fast.
[[gnu::always_inline]] inline const ProfilerLeafSite*
profiler_leaf_call_deferred(ProfilerThreadRecord* r, const void* site, uint64_t generation,
                            uint32_t file_id, uint32_t line) {
    ProfilerLeafSite& s = *profiler_site_find(r->leaf_sites, site);
    const int32_t depth = r->depth;
    const uint64_t tick = g_profiler_session_clock.ticks.load(std::memory_order_relaxed);
    if (s.site != site || s.generation != generation || s.file_id != file_id ||
        tick != r->pending_start || r->overflow > 0 || depth >= PROFILER_STACK_DEPTH ||
        s.caller_hash != (depth > 0 ? r->stack[depth - 1].callee_hash : 0) ||
        tick < g_profiler_ticked_from.load(std::memory_order_relaxed)) [[unlikely]]
        return nullptr;
    ++s.deferred;
    profiler_count_resume(r, file_id, line);
    r->pending_record = s.lines[s.count - 1];
    return &s;
}
// Adds the calls that profiler_leaf_call_deferred left in site s to its
// records: the procedure's and the edge's calls (a leaf call's nesting is
// 1: it makes no call, so no other of its calls is open), the hits of the
// callee's markers.
void profiler_leaf_site_fold(ProfilerLeafSite& s);

// Keeps the records of the leaf call at site (generation and file_id as
// above) that has just run through the general hooks, a call of name whose
// callee's markers it passed have the line records lines (count of them,
// 1 to PROFILER_LEAF_LINES, file end_file current after them), in record
// r: the procedure and edge records that the thread's last procedure entry
// found, where they are name's from the running caller. Nothing where they
// are not, or a line record is null.
// intrinsic: the opcode of the one intrinsic that the callee called in
// place (through the inline intrinsic hooks, profiler_builtin_enter_held,
// which keep its records), 0 for none; where the session counts
// intrinsics and the thread's kept intrinsic records are not that
// opcode's from the callee, nothing is kept.
void profiler_leaf_site_keep(ProfilerThreadRecord* r, const void* site, uint64_t generation,
                             const char* name, uint32_t file_id, uint32_t end_file,
                             ProfileLineRecord* const* lines, uint32_t count,
                             uint32_t intrinsic = 0);

// profiler_proc_enter_word inline, for a call at call site `site` (of the
// executer's cache generation generation) of the procedure of global record
// record, through the records that its site keeps in the thread's record
// (profiler_call_site_keep), in a session on the inline path: the entry
// that profiler_proc_enter_fast makes, without the lookups of the name and
// the caller's entry cache. False when it took nothing (no session on the
// inline path, a hook of the overhead's sample, a site that kept nothing or
// of another record or caller, or a stack with no room): the caller then
// takes the general hooks. held as profiler_proc_fast_record takes it.
[[gnu::always_inline]] inline bool profiler_call_fast(const void* site, uint64_t generation,
                                                      uint64_t record, uint32_t file_id,
                                                      uint32_t line, const char* next,
                                                      ProfilerThreadRecord* held = nullptr) {
    ProfilerThreadRecord* const r = profiler_proc_fast_record(held);
    if (!r) return false;
    const ProfilerCallSite& s = *profiler_site_find(r->call_sites, site);
    const int32_t depth = r->depth;
    if (s.site != site || s.generation != generation || s.record != record ||
        depth >= PROFILER_STACK_DEPTH ||
        s.caller_hash != (depth > 0 ? r->stack[depth - 1].callee_hash : 0)) [[unlikely]]
        return false;
    uint32_t ticked;
    const uint64_t t0 = profiler_call_now(&ticked);
    ++r->hooks;
    // (The two records read each as a word of its own: GCC reads them as one
    // vector for the frame's store, and the procedure's counts, whose
    // address then passes through a vector register first, wait longer.)
    ProfileProcRecord* proc = s.proc;
    ProfileEdgeRecord* edge = s.edge;
#if defined(__GNUC__)
    asm("" : "+r"(proc), "+r"(edge));
#endif
    profiler_enter_records(r, depth, proc, edge, s.callee_hash, t0, ticked, file_id, line, next);
    return true;
}
// Keeps the records of the call at site (generation and record as above)
// that has just entered the procedure name through the general hooks, from
// a stack of depth frames before it, in the calling thread's record of a
// session on the inline path: the records of the frame that the entry
// pushed, where they are those that the thread's last procedure entry found
// for name from the running caller. Nothing where they are not.
void profiler_call_site_keep(const void* site, uint64_t generation, uint64_t record,
                             const char* name, int32_t depth);
// The depth of the calling thread's stack in a session on the inline path
// (-1 in none), for profiler_call_site_keep.
inline int32_t profiler_fast_depth() {
    return profiler_counts_alone() ? t_profiler_fast_record->depth : -1;
}

// The intrinsic name of an opcode that counts as an intrinsic call (a
// function of the name table), or null; every such opcode lies from
// PROFILER_FIRST_INTRINSIC to PROFILER_LAST_INTRINSIC, so that the executer
// asks for no other.
constexpr uint32_t PROFILER_FIRST_INTRINSIC = 1129, PROFILER_LAST_INTRINSIC = 2095;
const char* opcode_intrinsic_name(uint32_t opcode);
inline bool may_count_as_intrinsic(uint32_t opcode) {
    return opcode >= PROFILER_FIRST_INTRINSIC && opcode <= PROFILER_LAST_INTRINSIC;
}

// ---- The collector file.
// A reading of the hooks' clock: the processor's time-stamp counter where it
// is invariant and the kernel keeps time by it, else nanoseconds of the
// monotonic clock.
uint64_t profiler_ticks();
// Microseconds since the clock base, now or at a reading of the hooks'
// clock; the counter's rate is measured once, at the first base.
double collector_clock();
double collector_clock_at(uint64_t ticks);
void collector_clock_reset();
// One "! file %d %s" record per entry of the list, in list order.
void collector_write_file_table(FILE* stream, SourceFileList* files);
// Records written to this stream are dropped before they are formatted: the
// null device of a JSON-only session, which would discard them anyway. Null
// drops none.
void collector_discard_stream(FILE* stream);
extern FILE* g_collector_discarded;
// Whether records written to stream reach a file (inline in the runners'
// hooks, where a call of it would cost more than the test).
[[gnu::always_inline]] inline bool collector_keeps_records(const FILE* stream) {
    return stream && stream != g_collector_discarded;
}
// The record writers: "+ name time", "- name time", ". file line time", the
// time that of the reading t of the hooks' clock.
void collector_write_enter(FILE* stream, const char* name, uint64_t t);
void collector_write_leave(FILE* stream, const char* name, uint64_t t);
void collector_write_line(FILE* stream, uint32_t file_id, uint32_t line, uint64_t t);
