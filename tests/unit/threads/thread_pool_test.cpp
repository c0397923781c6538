// The thread pool that thread tasks run on: a join returns only once every
// job of its pool has returned, however short the jobs and however many
// pools come one after another (the workers sleep and are woken between
// them, and a joiner that sleeps is woken); a job that joins a pool of its
// own finishes even when every worker is busy; owners on several threads
// share the workers; jobs of one pool run side by side; and the workers are
// started as the work needs them, not one per processor.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "conc_pool.h"

namespace {

struct Counted {
    std::atomic<int>* runs;
    int* done; // written by the job alone, read after the join
};

void count_run(void* arg) {
    auto* c = static_cast<Counted*>(arg);
    *c->done += 1;
    c->runs->fetch_add(1, std::memory_order_relaxed);
}

// A job that lasts long enough (20 us) for the workers to take most jobs
// before the joiner does.
void count_run_awhile(void* arg) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
    while (std::chrono::steady_clock::now() < end) {
    }
    count_run(arg);
}

// The threads of this process.
int thread_count() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    int n = 0;
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.') ++n;
    closedir(dir);
    return n;
}

// First in the file, so that a run of the whole program meets no workers
// that earlier tests started (each test under CTest has a process of its
// own).
TEST(ThreadPool, PoolsOfThreeJobsStartAtMostThreeWorkers) {
    const int before = thread_count();
    ASSERT_GT(before, 0);
    constexpr int ROUNDS = 1000;
    std::atomic<int> runs{0};
    for (int round = 0; round < ROUNDS; ++round) {
        tbbPool pool = tbb_pool_create();
        ASSERT_NE(pool, nullptr);
        int done[3] = {};
        Counted jobs[3];
        for (int j = 0; j < 3; ++j) {
            jobs[j] = {&runs, &done[j]};
            ASSERT_EQ(tbb_pool_run(pool, count_run_awhile, &jobs[j]), 0);
        }
        tbb_pool_free(pool);
    }
    EXPECT_EQ(runs.load(), ROUNDS * 3);
    // Workers that race for one job and lose it still count as idle, so the
    // next round finds them and starts none beside them.
    EXPECT_LE(thread_count() - before, 3);
}

TEST(ThreadPool, ManyShortPoolsInARowRunEveryJobOnceBeforeTheirJoinReturns) {
    constexpr int ROUNDS = 3000, JOBS = 4;
    std::atomic<int> runs{0};
    for (int round = 0; round < ROUNDS; ++round) {
        tbbPool pool = tbb_pool_create();
        ASSERT_NE(pool, nullptr);
        int done[JOBS] = {};
        Counted jobs[JOBS];
        for (int j = 0; j < JOBS; ++j) {
            jobs[j] = {&runs, &done[j]};
            ASSERT_EQ(tbb_pool_run(pool, count_run, &jobs[j]), 0);
        }
        tbb_pool_join(pool);
        for (int j = 0; j < JOBS; ++j) ASSERT_EQ(done[j], 1) << "round " << round << ", job " << j;
        // Freed at once: a worker that ended the last job may still be
        // signalling the join.
        tbb_pool_free(pool);
    }
    EXPECT_EQ(runs.load(), ROUNDS * JOBS);
}

TEST(ThreadPool, AJoinWithoutJobsReturnsAndNullIsRefused) {
    tbbPool pool = tbb_pool_create();
    ASSERT_NE(pool, nullptr);
    tbb_pool_join(pool);
    tbb_pool_join(pool);
    EXPECT_EQ(tbb_pool_run(pool, nullptr, nullptr), -1);
    EXPECT_EQ(tbb_pool_run(nullptr, count_run, nullptr), -1);
    tbb_pool_free(pool);
    tbb_pool_join(nullptr);
    tbb_pool_free(nullptr);
}

// Jobs started together: each runs once before the join returns, for
// batches of one job up to more jobs than there are workers, back to back
// and after pauses long enough for the workers to have gone to sleep.
TEST(ThreadPool, JobsStartedTogetherEachRunOnceBeforeTheirJoinReturns) {
    const int workers = int(std::thread::hardware_concurrency());
    for (const int count : {1, 2, 4, std::min(workers + 3, int(TBB_POOL_RUN_MANY_LIMIT))}) {
        for (const int pause_us : {0, 2000}) {
            std::atomic<int> runs{0};
            constexpr int ROUNDS = 50;
            for (int round = 0; round < ROUNDS; ++round) {
                if (pause_us) std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
                tbbPool pool = tbb_pool_create();
                ASSERT_NE(pool, nullptr);
                std::vector<int> done(size_t(count), 0);
                std::vector<Counted> jobs(static_cast<size_t>(count));
                std::vector<void*> args(static_cast<size_t>(count));
                for (int j = 0; j < count; ++j) {
                    jobs[size_t(j)] = {&runs, &done[size_t(j)]};
                    args[size_t(j)] = &jobs[size_t(j)];
                }
                ASSERT_EQ(tbb_pool_run_many(pool, count_run_awhile, args.data(), count), 0);
                tbb_pool_join(pool);
                for (int j = 0; j < count; ++j)
                    ASSERT_EQ(done[size_t(j)], 1)
                        << count << " jobs, round " << round << ", job " << j;
                tbb_pool_free(pool);
            }
            EXPECT_EQ(runs.load(), ROUNDS * count) << count << " jobs, pause " << pause_us;
        }
    }
}

TEST(ThreadPool, StartingJobsTogetherRefusesNullAndEmptyBatches) {
    tbbPool pool = tbb_pool_create();
    ASSERT_NE(pool, nullptr);
    std::atomic<int> runs{0};
    int done = 0;
    Counted job{&runs, &done};
    void* args[] = {&job};
    EXPECT_EQ(tbb_pool_run_many(nullptr, count_run, args, 1), -1);
    EXPECT_EQ(tbb_pool_run_many(pool, nullptr, args, 1), -1);
    EXPECT_EQ(tbb_pool_run_many(pool, count_run, nullptr, 1), -1);
    EXPECT_EQ(tbb_pool_run_many(pool, count_run, args, 0), -1);
    EXPECT_EQ(tbb_pool_run_many(pool, count_run, args, -1), -1);
    std::vector<void*> too_many(TBB_POOL_RUN_MANY_LIMIT + 1, &job);
    EXPECT_EQ(tbb_pool_run_many(pool, count_run, too_many.data(), int(too_many.size())), -1);
    tbb_pool_free(pool);
    EXPECT_EQ(runs.load(), 0);
}

// A batch of jobs that each wait until all of them have started, after the
// workers have gone to sleep: it finishes only when the one wake-up reaches
// enough workers for the jobs to run side by side (the joiner runs one of
// them itself).
struct Gathering {
    std::atomic<int>* arrived;
    int expected;
};

void gather(void* arg) {
    auto* g = static_cast<Gathering*>(arg);
    g->arrived->fetch_add(1);
    int seen = g->arrived->load();
    while (seen < g->expected) {
        g->arrived->wait(seen);
        seen = g->arrived->load();
    }
    g->arrived->notify_all();
}

TEST(ThreadPool, ABatchWakesSleepingWorkersForEveryJobItBrings) {
    const int count = std::min(4, int(std::thread::hardware_concurrency()));
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::atomic<int> arrived{0};
        std::vector<Gathering> jobs(size_t(count), Gathering{&arrived, count});
        std::vector<void*> args;
        for (auto& job : jobs) args.push_back(&job);
        tbbPool pool = tbb_pool_create();
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(tbb_pool_run_many(pool, gather, args.data(), count), 0);
        tbb_pool_free(pool);
        ASSERT_EQ(arrived.load(), count) << "round " << round;
    }
}

// Sleeping workers woken ahead of jobs that then come one at a time, as a
// threadfor loop wakes them before it makes its tasks: the jobs, which each
// wait for all of them, run side by side; a wake-up for no jobs, or of no
// pool, does nothing.
TEST(ThreadPool, WorkersWokenAheadOfTheirJobsRunThemSideBySide) {
    tbb_pool_wake(nullptr, 4);
    const int count = std::min(4, int(std::thread::hardware_concurrency()));
    for (int round = 0; round < 20; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::atomic<int> arrived{0};
        std::vector<Gathering> jobs(size_t(count), Gathering{&arrived, count});
        tbbPool pool = tbb_pool_create();
        ASSERT_NE(pool, nullptr);
        tbb_pool_wake(pool, 0);
        tbb_pool_wake(pool, count - 1);
        for (auto& job : jobs) ASSERT_EQ(tbb_pool_run(pool, gather, &job), 0);
        tbb_pool_free(pool);
        ASSERT_EQ(arrived.load(), count) << "round " << round;
    }
}

// Jobs that outlast the joiner's spin, so that it sleeps: the job that ends
// last wakes it, in every round of pools that are freed and made again (a
// freed pool is kept for the next, its counts going on from where they
// were), for one job up to more than there are workers.
void count_run_long(void* arg) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
    while (std::chrono::steady_clock::now() < end) {
    }
    count_run(arg);
}

TEST(ThreadPool, AJoinerThatSleepsIsWokenByTheJobThatEndsLast) {
    const int workers = int(std::thread::hardware_concurrency());
    for (const int count : {1, 3, workers + 2}) {
        std::atomic<int> runs{0};
        constexpr int ROUNDS = 10;
        for (int round = 0; round < ROUNDS; ++round) {
            tbbPool pool = tbb_pool_create();
            ASSERT_NE(pool, nullptr);
            std::vector<int> done(size_t(count), 0);
            std::vector<Counted> jobs(static_cast<size_t>(count));
            for (int j = 0; j < count; ++j) {
                jobs[size_t(j)] = {&runs, &done[size_t(j)]};
                ASSERT_EQ(tbb_pool_run(pool, count_run_long, &jobs[size_t(j)]), 0);
            }
            tbb_pool_join(pool);
            for (int j = 0; j < count; ++j)
                ASSERT_EQ(done[size_t(j)], 1) << count << " jobs, round " << round << ", job " << j;
            tbb_pool_free(pool);
        }
        EXPECT_EQ(runs.load(), ROUNDS * count) << count << " jobs";
    }
}

// Several threads that each start and join pools of their own at once, as
// the tasks of a loop that run loops of their own do: they race for the
// same idle workers, and every job runs once before its own join returns.
TEST(ThreadPool, OwnersOnSeveralThreadsEachGetEveryJobOfTheirPoolsRun) {
    constexpr int OWNERS = 4, ROUNDS = 500, JOBS = 4;
    std::atomic<int> runs{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> owners;
    for (int o = 0; o < OWNERS; ++o)
        owners.emplace_back([&] {
            for (int round = 0; round < ROUNDS; ++round) {
                tbbPool pool = tbb_pool_create();
                if (!pool) {
                    failures.fetch_add(1);
                    return;
                }
                int done[JOBS] = {};
                Counted jobs[JOBS];
                for (int j = 0; j < JOBS; ++j) {
                    jobs[j] = {&runs, &done[j]};
                    if (tbb_pool_run(pool, round % 2 ? count_run : count_run_awhile, &jobs[j]))
                        failures.fetch_add(1);
                }
                tbb_pool_join(pool);
                for (int j = 0; j < JOBS; ++j)
                    if (done[j] != 1) failures.fetch_add(1);
                tbb_pool_free(pool);
            }
        });
    for (auto& t : owners) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(runs.load(), OWNERS * ROUNDS * JOBS);
}

// Each outer job starts inner jobs on a pool of its own and joins it, as a
// threadfor inside a threadfor task does.
struct Outer {
    std::atomic<int>* inner_runs;
    int inner_done[4];
};

void inner_job(void* arg) {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1, std::memory_order_relaxed);
}

void outer_job(void* arg) {
    auto* o = static_cast<Outer*>(arg);
    for (int rep = 0; rep < 20; ++rep) {
        tbbPool pool = tbb_pool_create();
        std::atomic<int> runs{0};
        for (int j = 0; j < 4; ++j) tbb_pool_run(pool, inner_job, &runs);
        tbb_pool_free(pool);
        o->inner_done[rep % 4] += runs.load();
    }
    o->inner_runs->fetch_add(o->inner_done[0] + o->inner_done[1] + o->inner_done[2] +
                             o->inner_done[3]);
}

TEST(ThreadPool, JobsThatJoinPoolsOfTheirOwnFinishWhenEveryWorkerIsBusy) {
    // More outer jobs than there are processors, so every worker holds one
    // that waits for its inner pool.
    const int outer = 4 * int(std::thread::hardware_concurrency()) + 4;
    std::atomic<int> inner_runs{0};
    std::vector<Outer> jobs(size_t(outer), Outer{&inner_runs, {}});
    tbbPool pool = tbb_pool_create();
    ASSERT_NE(pool, nullptr);
    for (auto& job : jobs) ASSERT_EQ(tbb_pool_run(pool, outer_job, &job), 0);
    tbb_pool_free(pool);
    EXPECT_EQ(inner_runs.load(), outer * 20 * 4);
}

// Two jobs that each wait until the other has started: they finish only
// when they run at once, as two thread blocks that hand each other a value
// must.
struct Meeting {
    std::atomic<int>* arrived;
};

void meet(void* arg) {
    std::atomic<int>* arrived = static_cast<Meeting*>(arg)->arrived;
    arrived->fetch_add(1);
    int seen = arrived->load();
    while (seen < 2) {
        arrived->wait(seen);
        seen = arrived->load();
    }
    arrived->notify_all();
}

TEST(ThreadPool, JobsOfOnePoolRunSideBySide) {
    std::atomic<int> arrived{0};
    Meeting m{&arrived};
    tbbPool pool = tbb_pool_create();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(tbb_pool_run(pool, meet, &m), 0);
    ASSERT_EQ(tbb_pool_run(pool, meet, &m), 0);
    tbb_pool_free(pool);
    EXPECT_EQ(arrived.load(), 2);
}

} // namespace
