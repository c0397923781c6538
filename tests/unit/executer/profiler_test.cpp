// The profiler's tables and hooks called directly: call and edge counts,
// nesting, self and cumulative times (in nanoseconds), line hits, the merge
// of two threads, the session states, the records the hooks find again, the
// clock reading that adjacent hook words share, intrinsics counted without
// their time, the sampled cost of the hooks, the collector's dropped stream,
// the collector records' times, and the intrinsic names of opcodes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "profiler.h"

namespace {

const ProfileProcRecord* merged_procedure(const char* name) {
    const ProfilerState& s = profiler_state();
    for (int i = 0; i < s.proc_count; ++i)
        if (std::strcmp(s.procs[i].name, name) == 0) return &s.procs[i];
    return nullptr;
}

const ProfileEdgeRecord* merged_edge(const char* caller, const char* callee) {
    const ProfilerState& s = profiler_state();
    for (int i = 0; i < s.edge_count; ++i)
        if (std::strcmp(s.edges[i].caller, caller) == 0 &&
            std::strcmp(s.edges[i].callee, callee) == 0)
            return &s.edges[i];
    return nullptr;
}

class Profiler : public ::testing::Test {
  protected:
    void SetUp() override {
        profiler_free();
        ASSERT_EQ(profiler_start(PROFILE_PROCEDURES | PROFILE_LINES | PROFILE_INTRINSICS), 0);
    }
    void TearDown() override { profiler_free(); }
};

TEST_F(Profiler, CallsEdgesAndIntrinsicsFromTheOutermostLevel) {
    profiler_proc_enter("myproc", 1, 4);
    profiler_builtin_enter("abs");
    profiler_builtin_leave();
    profiler_proc_leave();
    profiler_proc_enter("myproc", 1, 9);
    profiler_proc_leave();
    profiler_builtin_enter("rows");
    profiler_builtin_leave();
    ASSERT_EQ(profiler_stop(), 0);

    const ProfileProcRecord* p = merged_procedure("myproc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->calls, 2u);
    EXPECT_EQ(p->file_id, 1u); // the call site of the first call
    EXPECT_EQ(p->line, 4u);
    EXPECT_EQ(p->deepest_nesting, 1u);
    EXPECT_EQ(p->current_nesting, 0u);
    EXPECT_LE(p->self_ns, p->cumulative_ns);

    const ProfileProcRecord* abs = merged_procedure("abs");
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(abs->file_id, PROFILER_NO_FILE);
    EXPECT_EQ(abs->line, 0u);
    EXPECT_EQ(abs->deepest_nesting, 0u);
    EXPECT_EQ(abs->self_ns, abs->cumulative_ns);
    // myproc's own time leaves out the time of the abs it called.
    EXPECT_LE(p->self_ns + abs->cumulative_ns, p->cumulative_ns);

    const ProfileEdgeRecord* outer = merged_edge("", "myproc");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->caller_hash, 0u);
    EXPECT_EQ(outer->calls, 2u);
    ASSERT_NE(merged_edge("myproc", "abs"), nullptr);
    EXPECT_EQ(merged_edge("myproc", "abs")->calls, 1u);
    ASSERT_NE(merged_edge("", "rows"), nullptr);
    EXPECT_EQ(merged_edge("", "rows")->caller_hash, 0u);

    ProfileSessionSummary sum;
    ASSERT_EQ(profiler_summary(&sum), 0);
    EXPECT_EQ(sum.total_calls, 4u);
    EXPECT_EQ(sum.unique_procs, 3);
    EXPECT_EQ(sum.threads, 1);
    EXPECT_EQ(sum.peak_nesting, 1);
}

TEST_F(Profiler, RecursionCountsEveryLevel) {
    for (int i = 0; i < 3; ++i) profiler_proc_enter("fact", 1, 2);
    for (int i = 0; i < 3; ++i) profiler_proc_leave();
    // A leave at depth 0 does nothing.
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileProcRecord* p = merged_procedure("fact");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->calls, 3u);
    EXPECT_EQ(p->deepest_nesting, 3u);
    EXPECT_EQ(p->current_nesting, 0u);
    const ProfileEdgeRecord* self = merged_edge("fact", "fact");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->calls, 2u);
}

TEST_F(Profiler, LineHitsAndRepeatedMarkers) {
    profiler_line(1, 3);
    profiler_line(1, 3);
    profiler_line(1, 4);
    profiler_line(2, 3);
    ASSERT_EQ(profiler_stop(), 0);
    const ProfilerState& s = profiler_state();
    ASSERT_EQ(s.line_count, 3);
    uint64_t hits_13 = 0;
    for (int i = 0; i < s.line_count; ++i) {
        EXPECT_EQ(s.lines[i].cumulative_ns, s.lines[i].self_ns);
        if (s.lines[i].file_id == 1 && s.lines[i].line == 3) hits_13 = s.lines[i].hits;
    }
    EXPECT_EQ(hits_13, 2u);
}

TEST_F(Profiler, SessionStatesRefuseTheWrongCall) {
    EXPECT_EQ(profiler_start(7), -1);
    ProfileSessionSummary sum;
    EXPECT_EQ(profiler_summary(&sum), -1); // still active
    ASSERT_EQ(profiler_stop(), 0);
    EXPECT_EQ(profiler_stop(), -1);
    EXPECT_EQ(profiler_summary(nullptr), -1);
    EXPECT_EQ(profiler_summary(&sum), 0);
    EXPECT_EQ(sum.total_calls, 0u);
    EXPECT_EQ(sum.threads, 1);
    EXPECT_EQ(profiler_register_thread(64), -1);
}

TEST_F(Profiler, TwoThreadsMergeIntoOneRecordPerName) {
    profiler_proc_enter("work", 1, 10);
    profiler_proc_leave();
    std::thread worker([] {
        profiler_proc_enter("work", 2, 20);
        profiler_proc_leave();
        profiler_proc_enter("work", 2, 20);
        profiler_proc_leave();
    });
    worker.join();
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileProcRecord* p = merged_procedure("work");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->calls, 3u);
    EXPECT_EQ(p->file_id, 1u); // the call site of the lower slot's thread
    EXPECT_EQ(p->line, 10u);
    EXPECT_EQ(profiler_state().proc_count, 1);
    ProfileSessionSummary sum;
    ASSERT_EQ(profiler_summary(&sum), 0);
    EXPECT_EQ(sum.threads, 2);
}

TEST_F(Profiler, AThreadOfAnEarlierSessionRegistersAgain) {
    profiler_proc_enter("first", 1, 1);
    profiler_proc_leave();
    profiler_free();
    ASSERT_EQ(profiler_start(1), 0);
    profiler_proc_enter("second", 1, 1);
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    EXPECT_EQ(merged_procedure("first"), nullptr);
    ASSERT_NE(merged_procedure("second"), nullptr);
}

TEST_F(Profiler, TimesAreNanosecondsOfTheMonotonicClock) {
    profiler_proc_enter("sleeper", 1, 1);
    const uint64_t before = profiler_clock_ns();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const uint64_t slept = profiler_clock_ns() - before;
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileProcRecord* p = merged_procedure("sleeper");
    ASSERT_NE(p, nullptr);
    const uint64_t session = profiler_state().stop_clock - profiler_state().start_clock;
    EXPECT_GE(p->cumulative_ns, slept * 99 / 100);
    EXPECT_LE(p->cumulative_ns, session);
}

TEST_F(Profiler, ANameBufferReusedForAnotherNameIsAnotherRecord) {
    char name[16];
    for (const char* n : {"abs", "rows", "abs"}) {
        std::strcpy(name, n);
        profiler_builtin_enter(name);
        profiler_builtin_leave();
        profiler_proc_enter(name, 1, 2);
        profiler_proc_leave();
    }
    // The same name from another caller is another edge.
    profiler_proc_enter("outer", 1, 3);
    profiler_proc_enter("abs", 1, 4);
    profiler_proc_leave();
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    ASSERT_NE(merged_procedure("abs"), nullptr);
    ASSERT_NE(merged_procedure("rows"), nullptr);
    EXPECT_EQ(merged_procedure("abs")->calls, 5u);
    EXPECT_EQ(merged_procedure("rows")->calls, 2u);
    ASSERT_NE(merged_edge("", "abs"), nullptr);
    EXPECT_EQ(merged_edge("", "abs")->calls, 4u);
    ASSERT_NE(merged_edge("outer", "abs"), nullptr);
    EXPECT_EQ(merged_edge("outer", "abs")->calls, 1u);
}

// Spins until ms milliseconds of the monotonic clock have passed: time that
// passes between two hook calls although their code positions say that
// nothing ran between them.
void spin_ms(int ms) {
    const uint64_t end = profiler_clock_ns() + uint64_t(ms) * 1000000u;
    while (profiler_clock_ns() < end) {
    }
}

const ProfileLineRecord* merged_line(uint32_t file_id, uint32_t line) {
    const ProfilerState& s = profiler_state();
    for (int i = 0; i < s.line_count; ++i)
        if (s.lines[i].file_id == file_id && s.lines[i].line == line) return &s.lines[i];
    return nullptr;
}

constexpr uint64_t MS = 1000000;

// Markers of one line in a row (statements of one line, a loop on one line)
// count a hit each and leave the line's time running: none of it is lost.
TEST_F(Profiler, RepeatedMarkersOfALineKeepItsTime) {
    profiler_line(1, 3);
    spin_ms(10);
    profiler_line(1, 3);
    spin_ms(10);
    profiler_line(1, 3);
    spin_ms(10);
    profiler_line(1, 4);
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileLineRecord* l3 = merged_line(1, 3);
    ASSERT_NE(l3, nullptr);
    EXPECT_EQ(l3->hits, 3u);
    EXPECT_GE(l3->self_ns, 30 * MS * 99 / 100);
}

TEST_F(Profiler, AMarkerWhereTheLastHookWordEndedTakesThatHooksLastReading) {
    // Code words as the executer hands them over: a marker is 8 bytes.
    alignas(8) static const char code[128] = {};
    uint64_t c0 = profiler_clock_ns();
    profiler_line_word(1, 1, code, code + 8);
    const uint64_t line1_hook = profiler_clock_ns() - c0;
    spin_ms(20);
    // Right behind line 1's word: line 1 ends where its own hook did.
    profiler_line_word(1, 2, code + 8, code + 16);
    spin_ms(20);
    // Anywhere else: line 2 runs until this hook reads the clock.
    c0 = profiler_clock_ns();
    profiler_line_word(1, 3, code + 40, code + 48);
    spin_ms(20);
    // The callee's first word is a marker: line 3 ends at the entry's last
    // reading, before the time spent between the entry and the marker.
    profiler_proc_enter_word("callee", 1, 3, code + 64);
    const uint64_t line3_to_entry = profiler_clock_ns() - c0;
    spin_ms(20);
    profiler_line_word(1, 4, code + 64, code + 72);
    spin_ms(20);
    // A null word (a collector record was written first) reads the clock.
    profiler_line_word(1, 5, nullptr, code + 80);
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);

    const ProfileLineRecord* l1 = merged_line(1, 1);
    const ProfileLineRecord* l2 = merged_line(1, 2);
    const ProfileLineRecord* l3 = merged_line(1, 3);
    const ProfileLineRecord* l4 = merged_line(1, 4);
    ASSERT_TRUE(l1 && l2 && l3 && l4);
    EXPECT_LE(l1->cumulative_ns, line1_hook + MS); // the ticks' scaling rounds
    EXPECT_GE(l2->cumulative_ns, 40 * MS * 99 / 100);
    EXPECT_GE(l3->cumulative_ns, 20 * MS * 99 / 100);
    EXPECT_LE(l3->cumulative_ns, line3_to_entry + MS);
    EXPECT_GE(l4->cumulative_ns, 20 * MS * 99 / 100);
    const ProfileProcRecord* callee = merged_procedure("callee");
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->calls, 1u);
    EXPECT_GE(callee->cumulative_ns, 20 * MS * 99 / 100);
}

TEST_F(Profiler, AHookWordOfAnEarlierSessionHandsNothingOn) {
    alignas(8) static const char code[16] = {};
    profiler_line_word(1, 1, code, code + 8);
    profiler_free();
    spin_ms(20);
    ASSERT_EQ(profiler_start(PROFILE_LINES), 0);
    // The same position in the next session reads the clock again, so the
    // line's time lies within its session.
    profiler_line_word(1, 2, code + 8, code + 16);
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileLineRecord* l2 = merged_line(1, 2);
    ASSERT_NE(l2, nullptr);
    EXPECT_LE(l2->cumulative_ns, profiler_state().stop_clock - profiler_state().start_clock);
    EXPECT_EQ(merged_line(1, 1), nullptr);
}

TEST_F(Profiler, ACountedIntrinsicAddsItsCallsAndNoTime) {
    profiler_proc_enter("outer", 1, 1);
    // A counted call inside a timed one leaves the timed one running.
    profiler_builtin_enter("sqrt");
    for (int i = 0; i < 3; ++i) profiler_builtin_count("vfor");
    spin_ms(5);
    profiler_builtin_leave();
    spin_ms(5);
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileProcRecord* vfor = merged_procedure("vfor");
    const ProfileProcRecord* sqrt = merged_procedure("sqrt");
    const ProfileProcRecord* outer = merged_procedure("outer");
    ASSERT_TRUE(vfor && sqrt && outer);
    EXPECT_EQ(vfor->calls, 3u);
    EXPECT_EQ(vfor->cumulative_ns, 0u);
    EXPECT_EQ(vfor->file_id, PROFILER_NO_FILE);
    EXPECT_GE(sqrt->cumulative_ns, 5 * MS * 99 / 100);
    // outer's own time is the spin after sqrt, not less for vfor's calls.
    EXPECT_GE(outer->self_ns, 5 * MS * 99 / 100);
    EXPECT_LE(outer->self_ns, outer->cumulative_ns - sqrt->cumulative_ns);
    ASSERT_NE(merged_edge("outer", "vfor"), nullptr);
    EXPECT_EQ(merged_edge("outer", "vfor")->calls, 3u);
    // The next session counts into records of its own, from each caller.
    profiler_free();
    ASSERT_EQ(profiler_start(PROFILE_PROCEDURES | PROFILE_INTRINSICS), 0);
    profiler_builtin_count("vfor");
    profiler_proc_enter("inner", 1, 2);
    profiler_builtin_count("vfor");
    profiler_builtin_count("vfor");
    profiler_proc_leave();
    ASSERT_EQ(profiler_stop(), 0);
    ASSERT_NE(merged_procedure("vfor"), nullptr);
    EXPECT_EQ(merged_procedure("vfor")->calls, 3u);
    ASSERT_TRUE(merged_edge("", "vfor") && merged_edge("inner", "vfor"));
    EXPECT_EQ(merged_edge("", "vfor")->calls, 1u);
    EXPECT_EQ(merged_edge("inner", "vfor")->calls, 2u);
}

TEST_F(Profiler, TheHooksOwnCostIsMeasuredOnASample) {
    // Fewer hooks than the sample's period measure nothing. A session of
    // nothing but hooks is mostly their own cost: the sample, scaled to all
    // of them, comes near the session's length (a wrong scale would miss it
    // by the sample's period). A sampled hook that the machine holds back
    // counts 64 times over, so of five sessions one in bounds will do.
    for (int i = 0; i < 10; ++i) profiler_line(1, uint32_t(i));
    ASSERT_EQ(profiler_stop(), 0);
    ProfileSessionSummary few;
    ASSERT_EQ(profiler_summary(&few), 0);
    EXPECT_EQ(few.overhead_ns, 0u);
    int in_bounds = 0;
    std::string seen;
    for (int session = 0; session < 5; ++session) {
        profiler_free();
        ASSERT_EQ(profiler_start(PROFILE_PROCEDURES | PROFILE_LINES), 0);
        for (int i = 0; i < 100000; ++i) {
            profiler_line(1, uint32_t(i % 7));
            profiler_proc_enter("p", 1, 1);
            profiler_proc_leave();
        }
        ASSERT_EQ(profiler_stop(), 0);
        ProfileSessionSummary many;
        ASSERT_EQ(profiler_summary(&many), 0);
        if (many.overhead_ns >= many.duration_ns / 4 && many.overhead_ns <= many.duration_ns * 2)
            ++in_bounds;
        seen += std::to_string(many.overhead_ns) + " of " + std::to_string(many.duration_ns) + "; ";
    }
    EXPECT_GE(in_bounds, 1) << seen;
}

// ---- Sessions on the session clock (profrun's JSON-only profile).

constexpr uint32_t SESSION_CLOCK_MODE =
    PROFILE_PROCEDURES | PROFILE_LINES | PROFILE_INTRINSICS | PROFILE_SESSION_CLOCK;

// A line marker's hook as the executer calls it: the inline path, else the
// general hook.
void marker(uint32_t file_id, uint32_t line, const char* word) {
    if (!profiler_line_fast(file_id, line, word)) profiler_line_word(file_id, line, word, word + 8);
}

// The counts do not depend on the clock: the inline path, a marker whose slot
// another position took (two positions PROFILER_LINE_SLOTS words apart share
// one), a position that comes back as another line (a block freed and its
// memory reused) and the counted intrinsic from two callers count what the
// general hooks count.
TEST(ProfilerSessionClock, CountsWhatTheCounterSessionCounts) {
    alignas(8) static const char code[4 * PROFILER_LINE_SLOTS + 64] = {};
    const char* const a = code;
    const char* const b = code + 4 * PROFILER_LINE_SLOTS; // a's slot
    const char* const c = code + 16;
    const char* const after_call = code + 24; // line 3's marker after its call
    const char* const start = code + 32;      // the program's start marker
    struct Counts {
        uint64_t l1, l2, l3, l9, vfor, outer_vfor;
    };
    // held: the counts go through the thread's record as a profiled run
    // holds it (profiler_count_held), which must refuse a count from
    // another caller than the last one's, as profiler_count_fast does.
    auto session = [&](uint32_t mode, bool held = false) {
        profiler_free();
        EXPECT_EQ(profiler_start(mode), 0);
        // Line 1 made current by the start, before its own marker: no run.
        marker(1, 1, start);
        auto count = [&](unsigned n) {
            ProfilerThreadRecord* const r =
                profiler_counts_alone() ? t_profiler_fast_record : nullptr;
            // (A session on the session clock counts alone: the held way runs.)
            EXPECT_TRUE(!held || r);
            return held && r ? profiler_count_held(r, "vfor-name", n)
                             : profiler_count_fast("vfor-name", n);
        };
        for (int i = 0; i < 1000; ++i) {
            marker(1, 1, a);
            marker(1, 2, b);
            marker(1, 2, b); // the same line again
            marker(1, 3, c);
            if (!count(1)) profiler_builtin_count("vfor-name");
            if (i % 10 == 0) {
                profiler_proc_enter("outer", 1, 3);
                if (!count(2)) {
                    profiler_builtin_count("vfor-name");
                    profiler_builtin_count("vfor-name");
                }
                profiler_proc_leave();
                // Line 3 current again: no new run of it.
                marker(1, 3, after_call);
            }
        }
        marker(1, 9, a); // a's position, another line
        EXPECT_EQ(profiler_stop(), 0);
        Counts n{};
        const ProfileLineRecord* l;
        n.l1 = (l = merged_line(1, 1)) ? l->hits : 0;
        n.l2 = (l = merged_line(1, 2)) ? l->hits : 0;
        n.l3 = (l = merged_line(1, 3)) ? l->hits : 0;
        n.l9 = (l = merged_line(1, 9)) ? l->hits : 0;
        const ProfileProcRecord* p = merged_procedure("vfor-name");
        n.vfor = p ? p->calls : 0;
        const ProfileEdgeRecord* e = merged_edge("outer", "vfor-name");
        n.outer_vfor = e ? e->calls : 0;
        return n;
    };
    const Counts counter = session(PROFILE_PROCEDURES | PROFILE_LINES | PROFILE_INTRINSICS);
    const Counts clock = session(SESSION_CLOCK_MODE);
    const Counts held = session(SESSION_CLOCK_MODE, true);
    profiler_free();
    EXPECT_EQ(counter.l1, 1000u);
    EXPECT_EQ(counter.l2, 2000u);
    EXPECT_EQ(counter.l3, 1000u);
    EXPECT_EQ(counter.l9, 1u);
    EXPECT_EQ(counter.vfor, 1200u);
    EXPECT_EQ(counter.outer_vfor, 200u);
    EXPECT_EQ(clock.l1, counter.l1);
    EXPECT_EQ(clock.l2, counter.l2);
    EXPECT_EQ(clock.l3, counter.l3);
    EXPECT_EQ(clock.l9, counter.l9);
    EXPECT_EQ(clock.vfor, counter.vfor);
    EXPECT_EQ(clock.outer_vfor, counter.outer_vfor);
    EXPECT_EQ(held.vfor, counter.vfor);
    EXPECT_EQ(held.outer_vfor, counter.outer_vfor);
}

// Each line's time is what the session clock's readings at its markers
// give: a line hook reads the clock's last tick, which lies between the
// clock's values just before and just after the hook, however late a busy
// machine lets the ticker run (that only makes the ticks coarser, so no
// bound is put on the lag). The lines' times add up to the time from the
// first marker to the session's end and lie within the session; a call's
// time is the counter's.
TEST(ProfilerSessionClock, LineAndCallTimesAreTheClocksReadingsWithinTheSession) {
    alignas(8) static const char code[64] = {};
    // The ticks' rate, to turn the clock's values into nanoseconds.
    collector_clock_reset();
    auto ns = [](uint64_t from, uint64_t to) {
        return (collector_clock_at(to) - collector_clock_at(from)) * 1000;
    };
    struct Bracket {
        uint64_t before, after; // the session clock's values around the hook
    };
    auto bracketed = [](uint32_t line, const char* word) {
        Bracket b;
        b.before = g_profiler_session_clock.ticks.load();
        marker(1, line, word);
        b.after = g_profiler_session_clock.ticks.load();
        return b;
    };
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
    const Bracket m1 = bracketed(1, code);
    spin_ms(20);
    const Bracket m2 = bracketed(2, code + 8);
    const uint64_t call_from = profiler_clock_ns();
    profiler_proc_enter("callee", 1, 2);
    spin_ms(10);
    profiler_proc_leave();
    const uint64_t call_to = profiler_clock_ns();
    const Bracket m1_again = bracketed(1, code);
    spin_ms(5);
    const Bracket m3 = bracketed(3, code + 16);
    for (int i = 1; i < 3000; ++i) marker(1, uint32_t(3 + i % 2), code + 16 + 8 * (i % 2));
    ASSERT_EQ(profiler_stop(), 0);
    const ProfilerState& state = profiler_state();
    const ProfileLineRecord* l1 = merged_line(1, 1);
    const ProfileLineRecord* l2 = merged_line(1, 2);
    const ProfileLineRecord* l3 = merged_line(1, 3);
    const ProfileLineRecord* l4 = merged_line(1, 4);
    ASSERT_TRUE(l1 && l2 && l3 && l4);
    // The session's own scaling of the ticks and the rate measured here
    // agree to far better than this.
    auto near_below = [](double x) { return x * 0.99 - 50000; };
    auto near_above = [](double x) { return x * 1.01 + 50000; };
    const double l1_least = ns(m1.after, m2.before) + ns(m1_again.after, m3.before);
    const double l1_most = ns(m1.before, m2.after) + ns(m1_again.before, m3.after);
    EXPECT_GE(double(l1->cumulative_ns), near_below(l1_least));
    EXPECT_LE(double(l1->cumulative_ns), near_above(l1_most));
    EXPECT_GE(double(l2->cumulative_ns), near_below(ns(m2.after, m1_again.before)));
    EXPECT_LE(double(l2->cumulative_ns), near_above(ns(m2.before, m1_again.after)));
    EXPECT_EQ(l1->self_ns, l1->cumulative_ns);
    const uint64_t total =
        l1->cumulative_ns + l2->cumulative_ns + l3->cumulative_ns + l4->cumulative_ns;
    EXPECT_GE(total, 35 * MS * 99 / 100);
    // The session clock starts at the session's start: however long the
    // machine held the test back between the start and the first marker, no
    // line starts before the session (the ticks' scaling only rounds down).
    EXPECT_LE(total, state.stop_clock - state.start_clock);
    const ProfileProcRecord* callee = merged_procedure("callee");
    ASSERT_NE(callee, nullptr);
    EXPECT_GE(callee->cumulative_ns, 10 * MS * 99 / 100);
    EXPECT_LE(double(callee->cumulative_ns), near_above(double(call_to - call_from)));
    ProfileSessionSummary sum;
    ASSERT_EQ(profiler_summary(&sum), 0);
    EXPECT_LT(sum.overhead_ns, sum.duration_ns);
    profiler_free();
}

// On the session clock only the lines take its ticks: a call far shorter
// than a period keeps its own time by the counter, where the ticks would
// give it 0 or a whole period (most often 0). Three sessions, each one call
// of a 30 us spin.
TEST(ProfilerSessionClock, ACallShorterThanAPeriodKeepsItsOwnTime) {
    alignas(8) static const char code[16] = {};
    for (int session = 0; session < 3; ++session) {
        profiler_free();
        ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
        marker(1, 1, code);
        profiler_proc_enter("short", 1, 1);
        const uint64_t end = profiler_clock_ns() + 30000;
        while (profiler_clock_ns() < end) {
        }
        profiler_proc_leave();
        ASSERT_EQ(profiler_stop(), 0);
        const ProfileProcRecord* p = merged_procedure("short");
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->cumulative_ns, 29000u) << "session " << session;
        EXPECT_LT(p->cumulative_ns, 50 * MS) << "session " << session;
    }
    profiler_free();
}

// The procedure hooks' inline path counts what the general hooks count: a
// repeated call from the same caller takes it, a call from another caller, a
// name buffer reused for another name, a hook of the overhead's sample and a
// recursion deeper than the thread's stack take the general hooks; each
// procedure's own time leaves out its callees', so that the own times of a
// call tree add up to its outermost call's. With the name buffer's address
// and the serial of its contents given, a repeated call skips the name's
// compare, and the buffer's new name (a new serial) is still told apart.
TEST(ProfilerSessionClock, InlineProcedureHooksCountWhatTheGeneralHooksCount) {
    alignas(8) static const char code[16] = {};
    struct Counts {
        uint64_t outer, leaf, lea2, deep, outer_leaf, inner_leaf, deep_deep;
        uint32_t deep_nesting;
        uint64_t fast;
    };
    auto session = [&](bool inline_path, bool keyed) {
        profiler_free();
        EXPECT_EQ(profiler_start(SESSION_CLOCK_MODE | PROFILE_NO_RECORDS), 0);
        Counts n{};
        char name[8];
        uint64_t serial = 0;
        auto enter = [&](const char* callee) {
            uint64_t t;
            const bool buffer = keyed && callee == name;
            if (inline_path &&
                profiler_proc_enter_fast(callee, 1, 2, code + 8, &t, buffer ? name : nullptr,
                                         buffer ? serial : 0))
                ++n.fast;
            else
                profiler_proc_enter_word(callee, 1, 2, code + 8);
        };
        auto leave = [&] {
            uint64_t t;
            if (inline_path && profiler_proc_leave_fast(&t))
                ++n.fast;
            else
                profiler_proc_leave();
        };
        marker(1, 1, code);
        for (int i = 0; i < 300; ++i) {
            enter("outer");
            std::strcpy(name, "leaf");
            ++serial;
            enter(name);
            leave();
            enter(name);
            leave();
            std::strcpy(name, "lea2"); // the same buffer, another name
            ++serial;
            enter(name);
            enter("inner");
            enter("leaf");
            leave();
            leave();
            leave();
            leave();
        }
        const int depth = PROFILER_STACK_DEPTH + 20;
        for (int k = 0; k < depth; ++k) enter("deep");
        for (int k = 0; k < depth; ++k) leave();
        EXPECT_EQ(profiler_stop(), 0);
        const ProfileProcRecord* p;
        const ProfileEdgeRecord* e;
        n.outer = (p = merged_procedure("outer")) ? p->calls : 0;
        n.leaf = (p = merged_procedure("leaf")) ? p->calls : 0;
        n.lea2 = (p = merged_procedure("lea2")) ? p->calls : 0;
        n.deep = (p = merged_procedure("deep")) ? p->calls : 0;
        n.deep_nesting = p ? p->deepest_nesting : 0;
        n.outer_leaf = (e = merged_edge("outer", "leaf")) ? e->calls : 0;
        n.inner_leaf = (e = merged_edge("inner", "leaf")) ? e->calls : 0;
        n.deep_deep = (e = merged_edge("deep", "deep")) ? e->calls : 0;
        // The own times of the tree under the outermost calls of outer.
        uint64_t own = 0;
        for (const char* q : {"outer", "leaf", "lea2", "inner"})
            if ((p = merged_procedure(q))) {
                EXPECT_LE(p->self_ns, p->cumulative_ns) << q;
                own += p->self_ns;
            }
        const ProfileEdgeRecord* root = merged_edge("", "outer");
        EXPECT_NE(root, nullptr);
        if (root) {
            EXPECT_NEAR(double(own), double(root->cumulative_ns), 1000.0);
        }
        return n;
    };
    const Counts general = session(false, false);
    const Counts fast = session(true, false);
    const Counts keyed = session(true, true);
    profiler_free();
    EXPECT_EQ(general.outer, 300u);
    EXPECT_EQ(general.leaf, 900u);
    EXPECT_EQ(general.lea2, 300u);
    EXPECT_EQ(general.outer_leaf, 600u);
    EXPECT_EQ(general.inner_leaf, 300u);
    EXPECT_EQ(general.deep, uint64_t(PROFILER_STACK_DEPTH + 20));
    EXPECT_EQ(general.deep_deep, uint64_t(PROFILER_STACK_DEPTH + 19));
    EXPECT_EQ(general.deep_nesting, uint32_t(PROFILER_STACK_DEPTH + 20));
    EXPECT_EQ(general.fast, 0u);
    // Most hooks took the inline path.
    EXPECT_GT(fast.fast, 300u * 12 / 2);
    EXPECT_EQ(fast.outer, general.outer);
    EXPECT_EQ(fast.leaf, general.leaf);
    EXPECT_EQ(fast.lea2, general.lea2);
    EXPECT_EQ(fast.outer_leaf, general.outer_leaf);
    EXPECT_EQ(fast.inner_leaf, general.inner_leaf);
    EXPECT_EQ(fast.deep, general.deep);
    EXPECT_EQ(fast.deep_deep, general.deep_deep);
    EXPECT_EQ(fast.deep_nesting, general.deep_nesting);
    EXPECT_EQ(keyed.fast, fast.fast);
    EXPECT_EQ(keyed.outer, general.outer);
    EXPECT_EQ(keyed.leaf, general.leaf);
    EXPECT_EQ(keyed.lea2, general.lea2);
    EXPECT_EQ(keyed.outer_leaf, general.outer_leaf);
    EXPECT_EQ(keyed.inner_leaf, general.inner_leaf);
}

// A straight run of markers (nothing run between them) counts each hit and
// each hook, and ends as one hook of its last line: the lines before it in
// the run never become the running line, so their time is exactly none;
// the running line before the run gets its time up to the run; a run that
// takes the hooks' count past a multiple of the sample's spacing times one
// sample.
TEST(ProfilerSessionClock, ARunOfMarkersCountsEachHookAndChargesItsLastLine) {
    alignas(8) static const char code[16] = {};
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
    marker(1, 1, code); // registers the thread on the inline path
    ProfilerThreadRecord* const r = t_profiler_fast_record;
    ASSERT_NE(r, nullptr);
    ProfileLineRecord* const head = profiler_line_record(r, 1, 2);
    ProfileLineRecord* const body = profiler_line_record(r, 1, 3);
    ProfileLineRecord* const other = profiler_line_record(r, 1, 4);
    ASSERT_TRUE(head && body && other);
    const uint64_t hooks = r->hooks, samples = r->overhead_samples;
    constexpr int RUNS = 1000;
    for (int i = 0; i < RUNS; ++i) {
        ++head->hits;
        ++body->hits;
        profiler_line_run_end(r, body, 2);
        if (i % 100 == 99) spin_ms(1);
        ++other->hits;
        profiler_line_run_end(r, other, 1);
    }
    EXPECT_EQ(r->pending_record, other);
    EXPECT_EQ(r->hooks, hooks + 3 * RUNS);
    const uint64_t crossings =
        (hooks + 3 * RUNS) / PROFILER_OVERHEAD_SAMPLE - hooks / PROFILER_OVERHEAD_SAMPLE;
    // (A sample that the machine held back is left out.)
    EXPECT_LE(r->overhead_samples - samples, crossings);
    EXPECT_GE(r->overhead_samples - samples + 2, crossings);
    ASSERT_EQ(profiler_stop(), 0);
    const ProfileLineRecord* h = merged_line(1, 2);
    const ProfileLineRecord* b = merged_line(1, 3);
    const ProfileLineRecord* o = merged_line(1, 4);
    ASSERT_TRUE(h && b && o);
    EXPECT_EQ(h->hits, uint64_t(RUNS));
    EXPECT_EQ(b->hits, uint64_t(RUNS));
    EXPECT_EQ(o->hits, uint64_t(RUNS));
    EXPECT_EQ(h->cumulative_ns, 0u);
    EXPECT_GE(b->cumulative_ns + 5 * MS, 10 * MS); // the spins, within the clock's lag
    profiler_free();
}

// A thread keeps the line tables of the blocks it runs: blocks that lie at
// the allocator's power-of-two strides (a caller and its callee) keep theirs
// side by side, each table found again as it was made (not made empty
// again) while the other is asked for in turn; a table that had to make
// room for others is made again, empty, and is no longer held.
TEST(ProfilerSessionClock, BlockTablesAtPowerOfTwoStridesAreKeptSideBySide) {
    alignas(4096) static char blocks[16 * 4096];
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
    marker(1, 1, blocks); // registers the thread on the inline path
    ProfilerThreadRecord* const r = t_profiler_fast_record;
    ASSERT_NE(r, nullptr);
    ProfileLineRecord* const line = profiler_line_record(r, 1, 2);
    ASSERT_NE(line, nullptr);
    for (const size_t stride : {1024u, 4096u}) {
        const void* const caller = blocks;
        const void* const callee = blocks + stride;
        ProfileLineRecord** const a = profiler_block_lines(r, caller, 7, 3);
        ProfileLineRecord** const b = profiler_block_lines(r, callee, 7, 2);
        ASSERT_TRUE(a && b);
        a[1] = line;
        b[0] = line;
        for (int call = 0; call < 100; ++call) {
            ASSERT_EQ(profiler_block_lines(r, callee, 7, 2), b);
            ASSERT_EQ(profiler_block_lines(r, caller, 7, 3), a);
        }
        EXPECT_EQ(a[1], line) << stride;
        EXPECT_EQ(b[0], line) << stride;
        EXPECT_TRUE(profiler_block_lines_held(r, caller, a));
        EXPECT_TRUE(profiler_block_lines_held(r, callee, b));
        // Two more blocks of the caller's set: the caller's table is the
        // older of the two it held then, and is made again.
        int others = 0;
        for (size_t at = 2 * stride; others < 2 && at < sizeof blocks; at += 64)
            if (blocks + at != callee &&
                profiler_block_set(blocks + at) == profiler_block_set(caller)) {
                ASSERT_NE(profiler_block_lines(r, blocks + at, 7, 1), nullptr);
                ++others;
            }
        ASSERT_EQ(others, 2);
        EXPECT_FALSE(profiler_block_lines_held(r, caller, a));
        ProfileLineRecord** const again = profiler_block_lines(r, caller, 7, 3);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again[1], nullptr) << stride;
    }
    ASSERT_EQ(profiler_stop(), 0);
    profiler_free();
}

// Whether the processor's counter moves in steps of many ticks, as a virtual
// machine's may (its readings each leave the guest: most pairs of readings in
// a row differ by some 25 ticks, others by one). Two readings on a processor
// take tens of cycles; one or two ticks apart they are the host's doing.
static bool counter_moves_in_steps() {
#if defined(__x86_64__)
    int close = 0, apart = 0;
    for (int k = 0; k < 1000; ++k) {
        const uint64_t a = __rdtsc();
        const uint64_t b = __rdtsc();
        close += b - a <= 2;
        apart += b - a >= 16;
    }
    return close >= 10 && apart >= 500;
#else
    return false;
#endif
}

// A session of nothing but inline line hooks is mostly their own cost: the
// samples leave out what their own two readings of the counter cost, which
// is more than the hook's work (counted in, it came to several times the
// session). Readings a few nanoseconds apart are not exact: half as much
// again will do. A machine busy with other work can hold the thread back
// inside the samples of a session: two sessions of up to seven within the
// bounds will do, where an estimate that counts the readings in is out of
// them every time.
TEST(ProfilerSessionClock, TheSampledCostOfInlineHooksStaysWithinTheSession) {
    if (counter_moves_in_steps())
        GTEST_SKIP() << "the processor's counter moves in steps of many ticks here: a hook of a "
                        "few nanoseconds is below what its two readings can tell";
    alignas(8) static const char code[64] = {};
    int in_bounds = 0;
    std::string seen;
    for (int session = 0; session < 7 && in_bounds < 2; ++session) {
        profiler_free();
        ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
        for (int i = 0; i < 1000000; ++i) marker(1, uint32_t(1 + i % 3), code + 8 * (i % 3));
        ASSERT_EQ(profiler_stop(), 0);
        ProfileSessionSummary sum;
        ASSERT_EQ(profiler_summary(&sum), 0);
        if (sum.overhead_ns > sum.duration_ns / 50 && sum.overhead_ns <= sum.duration_ns * 3 / 2)
            ++in_bounds;
        seen += std::to_string(sum.overhead_ns) + " of " + std::to_string(sum.duration_ns) + "; ";
    }
    profiler_free();
    EXPECT_GE(in_bounds, 2) << seen;
}

// The ticker keeps off the processor that the profiled thread runs on: on
// one of the thread's own others alone. (It preempts what runs where it
// wakes, and a ticker on the profiled thread's processor slowed its loops by
// a quarter.)
TEST(ProfilerSessionClock, TheTickerRunsOnAnotherProcessorThanTheSessions) {
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    int two[2], found = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && found < 2; ++cpu)
        if (CPU_ISSET(cpu, &own)) two[found++] = cpu;
    if (found < 2) GTEST_SKIP() << "one processor";
    cpu_set_t pair;
    CPU_ZERO(&pair);
    CPU_SET(two[0], &pair);
    CPU_SET(two[1], &pair);
    ASSERT_EQ(sched_setaffinity(0, sizeof pair, &pair), 0);
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
    // The ticker's processors, from its entry in the process's thread list.
    // The ticker names itself and takes its processor once it runs, so the
    // list is read again until it shows one processor (for two seconds at
    // most: a loaded machine may start the thread late).
    auto ticker_processors = [] {
        std::string allowed;
        if (DIR* tasks = opendir("/proc/self/task")) {
            while (const dirent* t = readdir(tasks)) {
                const std::string dir = std::string("/proc/self/task/") + t->d_name;
                std::ifstream comm(dir + "/comm");
                std::string name;
                if (!std::getline(comm, name) || name != "orvik-clock") continue;
                std::ifstream status(dir + "/status");
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("Cpus_allowed_list:", 0) == 0)
                        allowed = line.substr(line.find_first_not_of(" \t", 18));
            }
            closedir(tasks);
        }
        return allowed;
    };
    std::string allowed = ticker_processors();
    for (int wait = 0;
         wait < 2000 && (allowed.empty() || allowed.find_first_of(",-") != std::string::npos);
         ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        allowed = ticker_processors();
    }
    const int here = sched_getcpu();
    ASSERT_EQ(profiler_stop(), 0);
    profiler_free();
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
    // One processor of the pair: the other one than the thread's at the start
    // (the thread may have moved since, within the pair).
    EXPECT_TRUE(allowed == std::to_string(two[0]) || allowed == std::to_string(two[1]))
        << "the ticker's processors: '" << allowed << "'";
    EXPECT_TRUE(here == two[0] || here == two[1]);
}

// The ticker runs only while its session does: after the stop the clock
// stands still, and a session on the counter starts none.
TEST(ProfilerSessionClock, TheTickerStopsWithItsSession) {
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE), 0);
    spin_ms(2);
    ASSERT_EQ(profiler_stop(), 0);
    const uint64_t stopped = g_profiler_session_clock.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_profiler_session_clock.ticks.load(), stopped);
    profiler_free();
    ASSERT_EQ(profiler_start(PROFILE_LINES), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(g_profiler_session_clock.ticks.load(), stopped);
    // Without the session clock the inline path takes nothing.
    alignas(8) static const char code[16] = {};
    EXPECT_FALSE(profiler_line_fast(1, 1, code));
    EXPECT_FALSE(profiler_count_fast("vfor-name", 1));
    profiler_free();
}

// After its first PROFILER_EXACT_CALLS_MS a session on the session clock
// times the calls of the procedure hooks' inline path by that clock: a
// frame opened before then keeps the counter, its callees after then take
// the ticks, and the mix still gives sound sums (no own time above its
// whole, none wrapped below zero, the callees' time within the caller's).
// outer is opened on the counter; then 400 calls of leaf, each a spin of 50
// us, 20 ms in all, from inside it.
TEST(ProfilerSessionClock, ALongSessionsCallsTakeTheTicksAndKeepTheirSums) {
    alignas(8) static const char code[16] = {};
    profiler_free();
    ASSERT_EQ(profiler_start(SESSION_CLOCK_MODE | PROFILE_NO_RECORDS), 0);
    EXPECT_EQ(g_profiler_ticked_from.load(), UINT64_MAX);
    uint64_t fast = 0;
    auto enter = [&](const char* name) {
        uint64_t t;
        if (profiler_proc_enter_fast(name, 1, 2, code + 8, &t))
            ++fast;
        else
            profiler_proc_enter_word(name, 1, 2, code + 8);
    };
    auto leave = [&] {
        uint64_t t;
        if (!profiler_proc_leave_fast(&t)) profiler_proc_leave();
    };
    marker(1, 1, code);
    enter("outer");
    ASSERT_GE(profiler_thread_record()->depth, 1);
    EXPECT_EQ(profiler_thread_record()->stack[0].ticked, 0u);
    // Until the ticker has passed the exact start (a second at most).
    const uint64_t give_up = profiler_clock_ns() + 1000 * MS;
    while (g_profiler_session_clock.ticks.load() < g_profiler_ticked_from.load() &&
           profiler_clock_ns() < give_up) {
    }
    ASSERT_LT(g_profiler_ticked_from.load(), UINT64_MAX);
    uint32_t ticked = 0;
    for (int i = 0; i < 400; ++i) {
        enter("leaf");
        ticked += profiler_thread_record()->stack[1].ticked;
        const uint64_t end = profiler_clock_ns() + 50000;
        while (profiler_clock_ns() < end) {
        }
        leave();
    }
    leave();
    ASSERT_EQ(profiler_stop(), 0);
    EXPECT_EQ(g_profiler_ticked_from.load(), UINT64_MAX);
    // (The first entry of a name takes the general hooks, as does the
    // overhead's sample.)
    EXPECT_GE(ticked, 390u);
    EXPECT_GE(fast, 390u);
    const ProfileProcRecord* outer = merged_procedure("outer");
    const ProfileProcRecord* leaf = merged_procedure("leaf");
    ASSERT_TRUE(outer && leaf);
    EXPECT_EQ(leaf->calls, 400u);
    EXPECT_EQ(leaf->self_ns, leaf->cumulative_ns);
    constexpr uint64_t LAG = 5 * MS; // two periods, and a loaded machine's delays
    EXPECT_GE(leaf->cumulative_ns + LAG, 20 * MS);
    EXPECT_LE(leaf->cumulative_ns, outer->cumulative_ns + LAG);
    EXPECT_LE(outer->self_ns, outer->cumulative_ns);
    EXPECT_GE(outer->cumulative_ns, 20 * MS);
    EXPECT_LE(outer->cumulative_ns, profiler_state().stop_clock - profiler_state().start_clock);
    EXPECT_NEAR(double(outer->self_ns + leaf->self_ns), double(outer->cumulative_ns), double(LAG));
    profiler_free();
}

TEST(CollectorRecords, ADiscardedStreamGetsNoRecords) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    collector_discard_stream(stream);
    collector_write_line(stream, 1, 2, profiler_ticks());
    collector_write_enter(stream, "f", profiler_ticks());
    collector_discard_stream(nullptr);
    collector_write_line(stream, 3, 4, profiler_ticks());
    fclose(stream);
    EXPECT_EQ(std::string(text, size).rfind(". 3 4 ", 0), 0u) << text;
    EXPECT_EQ(std::string(text, size).find("f"), std::string::npos) << text;
    free(text);
}

TEST(CollectorRecords, ARecordsTimeIsMicrosecondsFromTheBaseToItsReading) {
    const uint64_t before_base = profiler_clock_ns();
    collector_clock_reset();
    const uint64_t after_base = profiler_clock_ns();
    spin_ms(30);
    const uint64_t before_reading = profiler_clock_ns();
    const uint64_t t = profiler_ticks();
    const uint64_t after_reading = profiler_clock_ns();
    spin_ms(10); // the record is written later, at its reading's time
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    collector_write_enter(stream, "f", t);
    fclose(stream);
    const std::string record(text, size);
    free(text);
    ASSERT_EQ(record.rfind("+ f ", 0), 0u) << record;
    const double us = std::stod(record.substr(4));
    // The counter's rate is measured to about 10^-5.
    EXPECT_GE(us, double(before_reading - after_base) / 1000 * 0.9999 - 1) << record;
    EXPECT_LE(us, double(after_reading - before_base) / 1000 * 1.0001 + 1) << record;
    EXPECT_NEAR(collector_clock_at(t), us, 0.5);
}

TEST(ProfilerNames, OpcodesThatCountAsIntrinsicCalls) {
    EXPECT_STREQ(opcode_intrinsic_name(1129), "rows");
    EXPECT_STREQ(opcode_intrinsic_name(1151), "abs");
    for (uint32_t op : {1128u, 1228u, 1442u, 1514u, 2096u, 0u})
        EXPECT_EQ(opcode_intrinsic_name(op), nullptr) << op;
    EXPECT_EQ(profiler_name_hash(""), 0x811c9dc5u);
    EXPECT_EQ(profiler_name_hash("a"), 0xe40c292cu);
}

} // namespace
