// The collector build's hooks of the decoded runner (CollectorDecodedHooks)
// and the helpers that they call: the line, call and return hooks with
// their records, and the names of the procedures called. Included by the
// executer loop (exloop.cpp) and by the profiled borrowing runner's file
// (decoded_profiled_borrow_run.cpp), each of which compiles its runner with
// them. They keep internal linkage, as they had in the executer loop's file:
// the runners' calls of them then compile as they did (GCC knows the
// registers that a local callee uses); each file has its own name cache,
// whose entries are told apart by their addresses (call_name).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "executer/decoded.h"
#include "globals.h"
#include "opcodes.h"
#include "profiler.h"

namespace {
// The collector build's profiler hook of the line marker word at `word`,
// whose next word is at `next`, then its record at the hook's clock reading.
// The record is written after the hook, so a marker right behind this one
// would take a reading from before the record's writing: it reads the clock
// itself then.
[[gnu::noinline]] ORVIK_PROFILED_TEXT void collect_line_general(ExecContext* ctx, const char* word,
                                                                const char* next) {
    const bool records = collector_keeps_records(ctx->profile_stream);
    if (!records && !profiler_records(PROFILE_LINES)) return;
    const uint64_t t =
        profiler_records(PROFILE_LINES)
            ? profiler_line_word(ctx->file_id, ctx->line, word, records ? nullptr : next)
            : profiler_ticks();
    if (records) collector_write_line(ctx->profile_stream, ctx->file_id, ctx->line, t);
}

// The same, inline in the runners where a session on the session clock
// (which writes no records) takes the profiler's inline line hook.
[[gnu::always_inline]] inline void collect_line(ExecContext* ctx, const char* word,
                                                const char* next) {
    if (!profiler_line_fast(ctx->file_id, ctx->line, word)) [[unlikely]]
        collect_line_general(ctx, word, next);
}

// The names of the procedures that the collector's hooks saw last, by their
// records (direct-mapped by the record's index): the name's entry of the
// workspace's name index where it was found, and the name with its end.
// An entry holds while the index is the same array, the entry at that
// position still names the record and its name is the one kept; a record is
// named by one entry, so that the index's scan (global_name_by_record) would
// find that same one.
// Each filling of an entry gives it a serial that no entry had before, so
// that the entry's address and serial name its contents (the profiler's
// entry hook then need not compare the name again).
struct CallName {
    const GlobalNameEntry* names = nullptr;
    uint64_t offset = 0;
    uint32_t position = 0;
    uint64_t serial = 0;
    char name[GLOBAL_NAME_LENGTH + 1] = {};
};
constexpr uint32_t CALL_NAMES = 16;
thread_local CallName t_call_names[CALL_NAMES];
std::atomic<uint64_t> g_call_name_serial{0};

// The name of record offset in the names of table g, found by the index's
// scan and kept in its entry c ("" for none).
[[gnu::noinline]] ORVIK_PROFILED_TEXT const char* call_name_found(const GlobalSymbolTable* g,
                                                                  uint64_t offset, CallName& c) {
    static const char none[1] = "";
    for (uint32_t i = 1; i < g->count; ++i) {
        if (g->names[i].record_offset != offset) continue;
        c.names = g->names;
        c.offset = offset;
        c.position = i;
        c.serial = g_call_name_serial.fetch_add(1, std::memory_order_relaxed) + 1;
        std::memcpy(c.name, g->names[i].name, GLOBAL_NAME_LENGTH);
        c.name[GLOBAL_NAME_LENGTH] = '\0';
        return c.name;
    }
    return none;
}

// Whether the name fields a and b (GLOBAL_NAME_LENGTH bytes each) hold the
// same bytes: four word compares, inline (a call of memcmp cost more than
// the rest of the hook's name check).
[[gnu::always_inline]] inline bool same_name_field(const char* a, const char* b) {
    static_assert(GLOBAL_NAME_LENGTH == 32);
    uint64_t x[4], y[4];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) == 0;
}

// The name of the global of record offset, as global_name_by_record gives
// it ("" for none), kept by the calling thread until its next call; inline
// where the thread's entry for the record holds (every call of a hook).
// With the entry that holds it (null for "").
[[gnu::always_inline]] inline const char* call_name(WorkspaceInfo* ws, int64_t record,
                                                    const CallName** held) {
    static const char none[1] = "";
    *held = nullptr;
    const GlobalSymbolTable* g = ws ? ws->globals : nullptr;
    const auto offset = uint64_t(record);
    if (!g || offset == 0) return none;
    CallName& c = t_call_names[(offset / sizeof(GlobalSymbolRecord)) % CALL_NAMES];
    if (c.names == g->names && c.offset == offset && c.position > 0 && c.position < g->count &&
        g->names[c.position].record_offset == offset &&
        same_name_field(g->names[c.position].name, c.name)) [[likely]] {
        *held = &c;
        return c.name;
    }
    const char* const name = call_name_found(g, offset, c);
    if (name == c.name) *held = &c;
    return name;
}
[[gnu::always_inline]] inline const char* call_name(WorkspaceInfo* ws, int64_t record) {
    const CallName* held;
    return call_name(ws, record, &held);
}

// The collector build's hooks and records of a call that has set up its
// callee's frame (the callee, of record, whose first word is at next), and
// of a return about to leave the running procedure, each record at its
// hook's reading. The call hook of a decoded run is given the record: the
// run may leave the call state unwritten while the callee runs there.
ORVIK_PROFILED_TEXT void collect_call(WorkspaceInfo* ws, ExecContext* ctx, int64_t record,
                                      const char* next) {
    const char* const name = call_name(ws, record);
    const bool records = collector_keeps_records(ctx->profile_stream);
    const uint64_t t =
        profiler_records(PROFILE_PROCEDURES)
            ? profiler_proc_enter_word(name, ctx->file_id, ctx->line, records ? nullptr : next)
            : profiler_ticks();
    if (records) collector_write_enter(ctx->profile_stream, name, t);
}

// (Of the scalar words' runner only: the profiled borrowing runner's file
// makes no use of it.)
[[maybe_unused]] ORVIK_PROFILED_TEXT void collect_call(WorkspaceInfo* ws, ExecContext* ctx,
                                                       const char* next) {
    collect_call(ws, ctx, ctx->frame->record, next);
}

// The hook and record of a return of the procedure of record.
ORVIK_PROFILED_TEXT void collect_leave(WorkspaceInfo* ws, ExecContext* ctx, int64_t record) {
    const bool records = collector_keeps_records(ctx->profile_stream);
    if (!records && !profiler_records(PROFILE_PROCEDURES)) return;
    const uint64_t t =
        profiler_records(PROFILE_PROCEDURES) ? profiler_proc_leave() : profiler_ticks();
    if (!records) return;
    collector_write_leave(ctx->profile_stream, call_name(ws, record), t);
}

// (The same.)
[[maybe_unused]] ORVIK_PROFILED_TEXT void collect_return(WorkspaceInfo* ws, ExecContext* ctx) {
    if (ctx->call_depth > 0) collect_leave(ws, ctx, ctx->frame->record);
}

// The collector's hooks in the decoded form's runner: every line marker that
// its entries run, the loop values, counted without their time as in the
// scalar words' runner, and its calls and returns.
struct CollectorDecodedHooks {
    static constexpr bool collect = true;
    static constexpr bool borrow = false;
    static void line(ExecContext* ctx, const char* word, const char* next) {
        collect_line(ctx, word, next);
    }
    // A call or return in a session without records takes the profiler's
    // inline hook where it can (a repeated call), else collect_call's or
    // collect_leave's.
    [[gnu::always_inline]] static void call(WorkspaceInfo* ws, ExecContext* ctx, int64_t record,
                                            const char* next) {
        uint64_t t;
        const CallName* held;
        const char* const name = call_name(ws, record, &held);
        if (collector_keeps_records(ctx->profile_stream) ||
            !profiler_proc_enter_fast(name, ctx->file_id, ctx->line, next, &t, held,
                                      held ? held->serial : 0)) [[unlikely]]
            collect_call(ws, ctx, record, next);
    }
    // The same for a call at call entry site (of the cache generation
    // generation): the records that the site keeps where it has them (a
    // repeated call), else call's way, after which the site keeps them.
    [[gnu::noinline]] ORVIK_PROFILED_TEXT static void
    call_keeping(WorkspaceInfo* ws, ExecContext* ctx, int64_t record, const char* next,
                 const void* site, uint64_t generation) {
        const int32_t depth = profiler_fast_depth();
        call(ws, ctx, record, next);
        if (depth >= 0 && !collector_keeps_records(ctx->profile_stream))
            profiler_call_site_keep(site, generation, uint64_t(record), call_name(ws, record),
                                    depth);
    }
    // held: null, or the thread's record that the run's way holds (see
    // profiler_proc_fast_record), which spares the hook its thread-local and
    // session reads. (The generation is read in place: the call of
    // generation_now that GCC made here cost more than the load.)
    [[gnu::always_inline]] static void call_at(WorkspaceInfo* ws, ExecContext* ctx, int64_t record,
                                               const char* next, const void* site,
                                               ProfilerThreadRecord* held = nullptr) {
        const uint64_t generation = decoded::cache_generation.load(std::memory_order_acquire);
        if (collector_keeps_records(ctx->profile_stream) ||
            !profiler_call_fast(site, generation, uint64_t(record), ctx->file_id, ctx->line, next,
                                held)) [[unlikely]]
            call_keeping(ws, ctx, record, next, site, generation);
    }
    // call_at and leave in a run that counts its block's entries, which
    // only a session without collector records counts (counted_start).
    [[gnu::always_inline]] static void counted_call_at(WorkspaceInfo* ws, ExecContext* ctx,
                                                       int64_t record, const char* next,
                                                       const void* site,
                                                       ProfilerThreadRecord* held) {
        const uint64_t generation = decoded::cache_generation.load(std::memory_order_acquire);
        if (!profiler_call_fast(site, generation, uint64_t(record), ctx->file_id, ctx->line, next,
                                held)) [[unlikely]]
            call_keeping(ws, ctx, record, next, site, generation);
    }
    // (A session without collector records names no procedure at a
    // return: the general way needs no record.)
    [[gnu::always_inline]] static void counted_leave(WorkspaceInfo* ws, ExecContext* ctx,
                                                     ProfilerThreadRecord* held) {
        uint64_t t;
        if (!profiler_proc_leave_fast(&t, held)) [[unlikely]]
            collect_leave(ws, ctx, -1);
    }
    [[gnu::always_inline]] static void leave(WorkspaceInfo* ws, ExecContext* ctx, int64_t record,
                                             ProfilerThreadRecord* held = nullptr) {
        uint64_t t;
        if (collector_keeps_records(ctx->profile_stream) || !profiler_proc_leave_fast(&t, held))
            [[unlikely]]
            collect_leave(ws, ctx, record);
    }
    // A call of the intrinsic of Opcode that an entry makes in place,
    // entered and left around its work as the executer loop enters it
    // before its word and leaves it before the next one. held: null, or the
    // thread's record that the run's way holds, whose session counts alone:
    // a repeated call from the same caller then takes the profiler's inline
    // hooks (profiler_builtin_enter_held).
    // (Keyed by the opcode: a static of the name, in the runners' files,
    // moved the plain runners' data.)
    template <uint32_t Opcode>
    [[gnu::always_inline]] static void intrinsic_enter(ProfilerThreadRecord* held) {
        if (held && profiler_builtin_enter_held(held, Opcode)) [[likely]]
            return;
        intrinsic_enter_general(Opcode, held);
    }
    [[gnu::noinline]] ORVIK_PROFILED_TEXT static void
    intrinsic_enter_general(uint32_t opcode, ProfilerThreadRecord* held) {
        if (held && profiler_builtin_enter_other(held, opcode)) return;
        if (!profiler_records(PROFILE_INTRINSICS)) return;
        const char* const name = opcode_intrinsic_name(opcode);
        if (!name) return;
        if (held)
            profiler_builtin_enter_keeping(held, opcode, name);
        else
            profiler_builtin_enter(name);
    }
    [[gnu::always_inline]] static void intrinsic_leave(ProfilerThreadRecord* held) {
        if (held && held->timed_open) [[likely]] {
            profiler_builtin_leave_held(held);
            return;
        }
        if (t_profiler_builtin_open) profiler_builtin_leave();
    }
    // The name that the hooks give the procedure of record.
    static const char* name(WorkspaceInfo* ws, int64_t record) { return call_name(ws, record); }
    // The loop values' count, n calls of the loop value's intrinsic. held:
    // null, or the thread's record that the run's way holds (its session
    // counts alone), which spares the count its thread-local and session
    // reads.
    [[gnu::always_inline]] static void loop_values(unsigned n,
                                                   ProfilerThreadRecord* held = nullptr) {
        if (!n) return;
        static const char* const name = opcode_intrinsic_name(ITERVAL);
        if (held && name && profiler_count_held(held, name, n)) [[likely]]
            return;
        loop_values_general(name, n);
    }
    [[gnu::noinline]] ORVIK_PROFILED_TEXT static void loop_values_general(const char* name,
                                                                          unsigned n) {
        if (name && !profiler_count_fast(name, n) && profiler_records(PROFILE_INTRINSICS))
            while (n--) profiler_builtin_count(name);
    }
};

} // namespace
