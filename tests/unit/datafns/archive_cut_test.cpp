// An odawrite of a new variable, or an odaupdate that moves a variable
// behind the others, killed at any moment of its writes leaves the archive
// as it was before the call, or with the change whole. The kill is made exact
// by this program's own write(): once armed (in a child process) it lets a
// budget of bytes reach the archive's file and ends the process with SIGKILL
// inside the write that would pass it. Where it cuts follows the kernel: a
// fatal signal stops a write to a regular file only between the pages it
// copies, so a write inside one page (the 88-byte record) is whole or absent.
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

struct Cutter {
    long budget = -1; // bytes still allowed; -1 unarmed
    bool logging = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<std::pair<long, long>> calls; // (bytes before it, size) of each write
    long written = 0;
};
Cutter cutter;

bool is_archive(int fd) {
    struct stat st;
    return fd > 2 && fstat(fd, &st) == 0 && st.st_dev == cutter.dev && st.st_ino == cutter.ino;
}

} // namespace

// Every write of the process passes through here; only the archive's are
// counted or cut.
extern "C" ssize_t write(int fd, const void* buffer, size_t n) {
    if ((cutter.budget >= 0 || cutter.logging) && is_archive(fd)) {
        if (cutter.logging) {
            cutter.calls.emplace_back(cutter.written, long(n));
            cutter.written += long(n);
        }
        if (cutter.budget >= 0) {
            if (long(n) > cutter.budget) {
                const long at = long(lseek(fd, 0, SEEK_CUR));
                const long page_end = (at + cutter.budget) / 4096 * 4096;
                if (page_end > at) syscall(SYS_write, fd, buffer, size_t(page_end - at));
                raise(SIGKILL);
            }
            cutter.budget -= long(n);
        }
    }
    return syscall(SYS_write, fd, buffer, n);
}

namespace {

// A change of the archive, and the tests (Orvik expressions over f, the
// archive's name, and n, its count of variables) that tell the archive
// before it and with it whole.
struct Change {
    const char* program;
    const char* before;
    const char* after;
};

class ArchiveCut : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/archive_cut_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        cutter = Cutter{};
        unlink("a.oda");
        rmdir(dir_.c_str());
        EXPECT_EQ(chdir(home_), 0);
        FlowTest::TearDown();
    }
    // The archive before the call: a 50 x 50 matrix, a string and a string
    // array.
    void make_archive() {
        unlink("a.oda");
        const std::string out =
            run_text("f = \"a.oda\"; call odacreate(f, 1); "
                     "print odawrite(f, reshape(seqa(1, 1, 2500), 50, 50), \"m\") "
                     "odawrite(f, \"hello\", \"s\") odawrite(f, \"ab\" $| \"cde\", \"sa\");");
        ASSERT_EQ(printed_words(out), "0 0 0");
        struct stat st;
        ASSERT_EQ(stat("a.oda", &st), 0);
        cutter.dev = st.st_dev;
        cutter.ino = st.st_ino;
    }
    // "before" or "after" when the archive reads as before the call or with
    // the change whole (the variables it leaves alone as they were), "bad"
    // otherwise; then whether another variable can still be added.
    std::string state(const Change& c) {
        return run_text(
            "f = \"a.oda\"; ok = odaread(f, \"m\") == reshape(seqa(1, 1, 2500), 50, 50); "
            "ok = ok and odaread(f, \"sa\") $== (\"ab\" $| \"cde\"); "
            "n = rows(odagetnames(f)); "
            "if ok and " +
            std::string(c.before) + "; print \"before\"; " + "elseif ok and " + c.after +
            "; print \"after\"; else; print \"bad\"; endif; " +
            "print odawrite(f, 1, \"later\") (odaread(f, \"later\") == 1);");
    }
    std::string dir_;
    char home_[4096] = {};
};

// A new variable behind the others, and a stored one (not the last) that
// grows and moves behind them.
const Change kChanges[] = {
    {"call odawrite(\"a.oda\", 7 * ones(30, 30), \"n\");",
     "n == 3 and odaread(f, \"s\") $== \"hello\"",
     "n == 4 and odaread(f, \"s\") $== \"hello\" and odaread(f, \"n\") == 7 * ones(30, 30)"},
    {"call odaupdate(\"a.oda\", \"a text far longer than the five letters it replaces\", \"s\");",
     "n == 3 and odaread(f, \"s\") $== \"hello\"",
     "n == 3 and odaread(f, \"s\") $== \"a text far longer than the five letters it replaces\""},
};

TEST_F(ArchiveCut, AKillAtAnyMomentLosesNoStoredVariable) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.program);
        make_archive();
        cutter.logging = true;
        cutter.calls.clear();
        cutter.written = 0;
        run_text(c.program);
        cutter.logging = false;
        const std::vector<std::pair<long, long>> calls = cutter.calls;
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(printed_words(state(c)), "after 0 1");

        // Cuts at the start, one byte in, the middle and the last byte of every
        // write of the call (each moved back to a page boundary inside it).
        std::vector<long> cuts;
        for (const auto& [at, n] : calls)
            for (long c : {at, at + 1, at + n / 2, at + n - 1})
                if (c >= at && c < at + n) cuts.push_back(c);
        for (long cut : cuts) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            make_archive();
            EXPECT_EXIT(
                {
                    cutter.budget = cut;
                    run_text(c.program);
                    _exit(0);
                },
                ::testing::KilledBySignal(SIGKILL), "");
            const std::string got = printed_words(state(c));
            EXPECT_TRUE(got == "before 0 1" || got == "after 0 1") << got;
        }
    }
}

} // namespace
