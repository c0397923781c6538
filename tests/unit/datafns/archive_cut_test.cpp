// Every write of an archive (odawrite, odaupdate, odaupdateandpack,
// odaappend, odapack, odawritesome), killed at any moment of its writes or
// meeting a full disk, leaves the archive as it was before the call, or with the change whole. The
// kill is made exact by this program's own write(): once armed (in a child process) it lets a
// budget of bytes reach the archive's file and ends the process with SIGKILL inside the write that
// would pass it. Where it cuts follows the kernel: a fatal signal stops a write to a regular file
// only between the pages it copies, so a write inside one page (the 88-byte
// record) is whole or absent. The full disk is the same budget with every
// write past it failing with ENOSPC, and a small tmpfs of its own filled to
// chosen levels.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

struct Cutter {
    long budget = -1;  // bytes still allowed; -1 unarmed
    bool full = false; // the file may grow by the budget; writes past it fail with ENOSPC
    long limit = 0;    // the file size they may reach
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
                if (cutter.full) {
                    // Only bytes that make the file longer need room: an
                    // overwrite inside it succeeds as on a full disk.
                    const long at = long(lseek(fd, 0, SEEK_CUR));
                    if (at + long(n) <= cutter.limit) return syscall(SYS_write, fd, buffer, n);
                    const long part = std::max(0L, cutter.limit - at);
                    if (part == 0) {
                        errno = ENOSPC;
                        return -1;
                    }
                    return syscall(SYS_write, fd, buffer, size_t(part));
                }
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

// A change of the archive (a program that prints its status), what runs
// before it to prepare the archive, and the tests (Orvik expressions over f,
// the archive's name, n, its count of variables, and the variables m, s and
// sa as stored at first: M, S and SA; same(a, b) compares two values of
// any kind and shape) that tell the archive before it and with it whole.
struct Change {
    const char* prepare;
    const char* program;
    const char* before;
    const char* after;
};

// same(a, b), and f, M, S and SA as the archive holds them at first.
constexpr const char* kSame =
    "proc same(a, b); if type(a) != type(b); retp(0); endif; "
    "if rows(a) != rows(b) or cols(a) != cols(b); retp(0); endif; "
    "if type(a) == 13 or type(a) == 15; retp(a $== b); endif; retp(a == b); endp; "
    "f = \"a.oda\"; M = reshape(seqa(1, 1, 2500), 50, 50); S = \"hello\"; "
    "SA = \"ab\" $| \"cde\"; ";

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
        EXPECT_EQ(chdir(home_), 0);
        rmdir(dir_.c_str());
        FlowTest::TearDown();
    }
    // Runs program in a child that the cutter kills when the program's
    // writes reach byte budget.
    void expect_killed_at(long budget, const std::string& program) {
        EXPECT_EXIT(
            {
                cutter.budget = budget;
                run_text(program);
                _exit(0);
            },
            ::testing::KilledBySignal(SIGKILL), "");
    }
    // The archive before the call: a 50 x 50 matrix, a string and a string
    // array, then the change's preparation.
    bool make_archive(const Change& c) {
        unlink("a.oda");
        const std::string out =
            run_text("f = \"a.oda\"; call odacreate(f, 1); "
                     "print odawrite(f, reshape(seqa(1, 1, 2500), 50, 50), \"m\") "
                     "odawrite(f, \"hello\", \"s\") odawrite(f, \"ab\" $| \"cde\", \"sa\"); f = "
                     "\"a.oda\"; " +
                     std::string(c.prepare));
        if (printed_words(out) != "0 0 0") return false;
        struct stat st;
        if (stat("a.oda", &st) != 0) return false;
        cutter.dev = st.st_dev;
        cutter.ino = st.st_ino;
        return true;
    }
    // "before" or "after" when the archive reads as before the call or with
    // the change whole, "bad" otherwise; then whether another variable can
    // still be added.
    std::string state(const Change& c) {
        return run_text(std::string(kSame) +
                        "n = rows(odagetnames(f)); "
                        "if " +
                        std::string(c.before) + "; print \"before\"; elseif " + c.after +
                        "; print \"after\"; else; print \"bad\"; endif; " +
                        "print odawrite(f, 1, \"later\") (odaread(f, \"later\") == 1);");
    }
    // The change's status, or "-" when the program printed none.
    std::string run_change(const Change& c) {
        const std::string w = printed_words(run_text(c.program));
        return w.empty() ? "-" : w;
    }
    std::string dir_;
    char home_[4096] = {};
};

// Each function that writes, on a variable in the middle and on the last
// one, where it fits and where it grows.
const Change kChanges[] = {
    // A new variable behind the others.
    {"", "print odawrite(\"a.oda\", 7 * ones(30, 30), \"n\");",
     "n == 3 and same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, "
     "\"sa\"), SA)",
     "n == 4 and same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, "
     "\"sa\"), SA) and same(odaread(f, \"n\"), 7 * ones(30, 30))"},
    // odaupdate of a variable in the middle that grows: it moves behind.
    {"",
     "print odaupdate(\"a.oda\", \"a text far longer than the five letters it replaces\", \"s\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), \"a text far longer than the five "
     "letters it replaces\") and same(odaread(f, \"sa\"), SA)"},
    // odaupdate of the last variable that grows where it lies.
    {"",
     "print odaupdate(\"a.oda\", \"one\" $| \"two\" $| \"three\" $| \"four\" $| \"five\", \"sa\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), "
     "(\"one\" $| \"two\" $| \"three\" $| \"four\" $| \"five\"))"},
    // odaupdate in place: a value of the old size, and a smaller one.
    {"", "print odaupdate(\"a.oda\", reshape(seqa(2500, -1, 2500), 50, 50), \"m\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), reshape(seqa(2500, -1, 2500), 50, 50)) and same(odaread(f, \"s\"), "
     "S) and same(odaread(f, \"sa\"), SA)"},
    {"", "print odaupdate(\"a.oda\", \"hi\", \"s\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), \"hi\") and same(odaread(f, \"sa\"), "
     "SA)"},
    // odaupdate with an empty value rewrites only the directory.
    {"", "print odaupdate(\"a.oda\", {}, \"m\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "rows(odaread(f, \"m\")) == 0 and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), "
     "SA)"},
    // odaupdateandpack: a middle variable that grows (the ones behind it
    // move down over its place), and one that shrinks.
    {"",
     "print odaupdateandpack(\"a.oda\", \"a text far longer than the five letters it replaces\", "
     "\"s\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), \"a text far longer than the five "
     "letters it replaces\") and same(odaread(f, \"sa\"), SA)"},
    {"", "print odaupdateandpack(\"a.oda\", 3 * ones(10, 10), \"m\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), 3 * ones(10, 10)) and same(odaread(f, \"s\"), S) and same(odaread(f, "
     "\"sa\"), SA)"},
    // Growths of more than the room a file's last page has left: a middle
    // variable and the last one.
    {"", "print odaupdateandpack(\"a.oda\", ones(40, 40), \"s\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), ones(40, 40)) and same(odaread(f, "
     "\"sa\"), SA)"},
    {"", "print odaupdate(\"a.oda\", 2 * ones(40, 40), \"sa\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), 2 * "
     "ones(40, 40))"},
    // odaappend: a middle variable (it moves behind), the last string array
    // (its table grows, so its texts move), and a last real matrix (its new
    // rows go behind the stored ones).
    {"", "print odaappend(\"a.oda\", \" world\", \"s\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), \"hello world\") and same(odaread(f, "
     "\"sa\"), SA)"},
    {"", "print odaappend(\"a.oda\", \"fg\" $| \"h\", \"sa\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), (SA "
     "$| \"fg\" $| \"h\"))"},
    {"call odawrite(f, seqa(1, 1, 8) * ones(1, 40), \"z\");",
     "print odaappend(\"a.oda\", 9 * ones(2, 40), \"z\");",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA) "
     "and same(odaread(f, \"z\"), seqa(1, 1, 8) * ones(1, 40))",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA) "
     "and same(odaread(f, \"z\"), (seqa(1, 1, 8) * ones(1, 40) | 9 * ones(2, 40)))"},
    // odawritesome into a string array: a run that keeps its size, one that
    // shrinks (both where the variable lies) and one that grows (rebuilt
    // behind the data).
    {"", "print odawritesome(\"a.oda\", \"xy\", \"sa\", 1);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and "
     "same(odaread(f, \"sa\"), \"xy\" $| \"cde\")"},
    {"", "print odawritesome(\"a.oda\", \"c\", \"sa\", 2);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and "
     "same(odaread(f, \"sa\"), \"ab\" $| \"c\")"},
    {"", "print odawritesome(\"a.oda\", \"dddd\", \"sa\", 1);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and "
     "same(odaread(f, \"sa\"), \"dddd\" $| \"cde\")"},
    // odawritesome of numbers and into a string, where the elements lie: a
    // run of rows of a matrix across a page, two elements inside one page,
    // both runs (real and imaginary) of a complex matrix, a run of an array,
    // and a run of a long string.
    {"", "print odawritesome(\"a.oda\", 9 * ones(10, 50), \"m\", 20|1);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), M[1:19,.] | 9 * ones(10, 50) | M[30:50,.]) and "
     "same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)"},
    {"", "print odawritesome(\"a.oda\", -5 | -6, \"m\", 3|3);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "same(odaread(f, \"m\"), reshape(seqa(1, 1, 2500) - 108 * (seqa(1, 1, 2500) .== 103) - "
     "110 * (seqa(1, 1, 2500) .== 104), 50, 50)) and same(odaread(f, \"s\"), S)"},
    {"call odawrite(f, reshape(seqa(1, 1, 2500), 50, 50) * (1 + 2i), \"c\");",
     "print odawritesome(\"a.oda\", -ones(10, 50) * (3 + 4i), \"c\", 20|1);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"sa\"), SA) and "
     "same(odaread(f, \"c\"), M * (1 + 2i))",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"sa\"), SA) and "
     "same(odaread(f, \"c\"), (M[1:19,.] * (1 + 2i)) | (-ones(10, 50) * (3 + 4i)) | "
     "(M[30:50,.] * (1 + 2i)))"},
    {"call odawrite(f, areshape(seqa(1, 1, 6000), 10|20|30), \"ar\");",
     "print odawritesome(\"a.oda\", -ones(1000, 1), \"ar\", 2|1|1);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"sa\"), SA) and "
     "odaread(f, \"ar\") == areshape(seqa(1, 1, 6000), 10|20|30)",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"sa\"), SA) and odaread(f, \"ar\") == "
     "areshape(seqa(1, 1, 600) | -ones(1000, 1) | seqa(1601, 1, 4400), 10|20|30)"},
    {"call odawrite(f, chrs(65 * ones(1, 10000)), \"t\");",
     "print odawritesome(\"a.oda\", chrs(66 * ones(1, 6000)), \"t\", 1000);",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and "
     "same(odaread(f, \"t\"), chrs(65 * ones(1, 10000)))",
     "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S) and same(odaread(f, \"t\"), "
     "chrs(65 * ones(1, 999)) $+ chrs(66 * ones(1, 6000)) $+ chrs(65 * ones(1, 3001)))"},
    // odapack after a move left a gap in front of two variables.
    {"call odaupdate(f, \"a text far longer than the five letters it replaces\", \"m\");",
     "print odapack(\"a.oda\");",
     "same(odaread(f, \"m\"), \"a text far longer than the five letters it replaces\") and "
     "same(odaread(f, \"s\"), S) and same(odaread(f, \"sa\"), SA)",
     "0"},
};

std::string change_name(const Change& c) {
    return std::string(c.prepare) + " " + c.program;
}

// The writes of the call as (bytes before it, size), and cuts at the start,
// one byte in, the middle and the last byte of every one of them.
std::vector<long> cuts_of(const std::vector<std::pair<long, long>>& calls) {
    std::vector<long> cuts;
    for (const auto& [at, n] : calls)
        for (long c : {at, at + 1, at + n / 2, at + n - 1})
            if (c >= at && c < at + n) cuts.push_back(c);
    return cuts;
}

TEST_F(ArchiveCut, AKillAtAnyMomentLosesNoStoredVariable) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(change_name(c));
        ASSERT_TRUE(make_archive(c));
        cutter.logging = true;
        cutter.calls.clear();
        cutter.written = 0;
        EXPECT_EQ(run_change(c), "0");
        cutter.logging = false;
        const std::vector<std::pair<long, long>> calls = cutter.calls;
        ASSERT_FALSE(calls.empty());
        const std::string whole = printed_words(state(c));
        EXPECT_TRUE(whole == "after 0 1" || (whole == "before 0 1" && !strcmp(c.after, "0")))
            << whole;

        for (long cut : cuts_of(calls)) {
            SCOPED_TRACE("cut at byte " + std::to_string(cut));
            ASSERT_TRUE(make_archive(c));
            expect_killed_at(cut, c.program);
            const std::string got = printed_words(state(c));
            EXPECT_TRUE(got == "before 0 1" || got == "after 0 1") << got;
        }
    }
}

// A run of elements cut in the middle of its write is put back by the next
// open even when that is a writer's: the writer's own change then starts
// from the old elements.
TEST_F(ArchiveCut, AWriterAfterACutRunStartsFromTheOldElements) {
    const Change c{"", "print odawritesome(\"a.oda\", 9 * ones(10, 50), \"m\", 20|1);", "", ""};
    ASSERT_TRUE(make_archive(c));
    cutter.logging = true;
    cutter.calls.clear();
    cutter.written = 0;
    EXPECT_EQ(run_change(c), "0");
    cutter.logging = false;
    ASSERT_FALSE(cutter.calls.empty());
    const auto [at, n] = cutter.calls.back(); // the run itself
    const std::pair<const char*, const char*> kFirst[] = {
        {"print odawritesome(\"a.oda\", -1, \"m\", 1);",
         "M[1, 1] = -1; print same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S);"},
        {"print odawrite(\"a.oda\", 5, \"n\");",
         "print same(odaread(f, \"m\"), M) and same(odaread(f, \"n\"), 5);"},
        {"print odaupdate(\"a.oda\", \"hi\", \"s\");",
         "print same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), \"hi\");"},
    };
    for (const auto& [first, check] : kFirst) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(make_archive(c));
        expect_killed_at(at + n / 2, c.program);
        EXPECT_EQ(printed_words(run_text(first)), "0");
        EXPECT_EQ(printed_words(run_text(std::string(kSame) + check)), "1");
    }
}

// A cut while an open puts a cut run back (here a reader's, cut in the middle
// of its copy) leaves the journal whole for the open after it.
TEST_F(ArchiveCut, ACutWhileARunGoesBackLeavesItForTheNextOpen) {
    const Change c{"", "print odawritesome(\"a.oda\", 9 * ones(10, 50), \"m\", 20|1);",
                   "same(odaread(f, \"m\"), M) and same(odaread(f, \"s\"), S)", "0"};
    ASSERT_TRUE(make_archive(c));
    cutter.logging = true;
    EXPECT_EQ(run_change(c), "0");
    cutter.logging = false;
    ASSERT_FALSE(cutter.calls.empty());
    const auto [at, n] = cutter.calls.back();
    ASSERT_TRUE(make_archive(c));
    expect_killed_at(at + n / 2, c.program);
    expect_killed_at(n / 2, "x = odaread(\"a.oda\", \"s\");");
    EXPECT_EQ(printed_words(state(c)), "before 0 1");
}

// An archive left with a cut run that only a reader opens, on a file system
// mounted read-only: the reader cannot put the old elements back, so it is
// refused (2) rather than given the torn run; once the file system is
// writable again the reader puts them back and reads the old value.
TEST_F(ArchiveCut, AReaderThatCannotPutACutRunBackIsRefused) {
    const Change c{"", "print odawritesome(\"a.oda\", 9 * ones(10, 50), \"m\", 20|1);", "", ""};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)) _exit(77);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=512k") != 0)
            _exit(77);
        if (chdir("/") != 0 || chdir(dir_.c_str()) != 0) _exit(78);
        if (!make_archive(c)) _exit(79);
        cutter.logging = true;
        if (run_change(c) != "0") _exit(80);
        cutter.logging = false;
        const auto [at, n] = cutter.calls.back();
        if (!make_archive(c)) _exit(81);
        const pid_t cut = fork();
        if (cut == 0) {
            cutter.budget = at + n / 2;
            run_text(c.program);
            _exit(0);
        }
        int status = 0;
        if (waitpid(cut, &status, 0) != cut || !WIFSIGNALED(status)) _exit(82);
        const std::string read = std::string(kSame) + "x = odaread(f, \"m\"); "
                                                      "if type(x) == 6 and rows(x) == 1; "
                                                      "print scalerr(x); else; "
                                                      "print same(x, M); endif;";
        if (mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(77);
        const std::string refused = printed_words(run_text(read));
        if (mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT, nullptr) != 0) _exit(83);
        const std::string old = printed_words(run_text(read));
        unlink("a.oda");
        if (refused != "2" || old != "1") {
            fprintf(stderr, "read-only: %s, writable again: %s\n", refused.c_str(), old.c_str());
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A full disk at any byte of the call: the archive is the old one and the
// call says so (3), or the new one whole and the call says 0.
TEST_F(ArchiveCut, AFullDiskAtAnyByteLosesNoStoredVariable) {
    for (const Change& c : kChanges) {
        SCOPED_TRACE(change_name(c));
        ASSERT_TRUE(make_archive(c));
        cutter.logging = true;
        cutter.calls.clear();
        cutter.written = 0;
        run_change(c);
        cutter.logging = false;
        // Room for every growth from none to all the bytes the call writes,
        // in steps that fall at every place of a page.
        std::vector<long> rooms = cuts_of(cutter.calls);
        for (long room = 0; room <= cutter.written; room += 104) rooms.push_back(room);
        for (long cut : rooms) {
            SCOPED_TRACE("room for " + std::to_string(cut) + " more bytes");
            ASSERT_TRUE(make_archive(c));
            struct stat st;
            ASSERT_EQ(stat("a.oda", &st), 0);
            cutter.full = true;
            cutter.limit = long(st.st_size) + cut;
            cutter.budget = 0;
            const std::string status = run_change(c);
            cutter.budget = -1;
            cutter.full = false;
            const std::string got = printed_words(state(c));
            EXPECT_TRUE((got == "before 0 1" && (status != "0" || !strcmp(c.after, "0"))) ||
                        (got == "after 0 1" && status == "0"))
                << got << " with status " << status;
        }
    }
}

// The same on a real file system: a tmpfs of its own (in a mount namespace
// of a child process) whose free space is filled to chosen levels before the
// call.
TEST_F(ArchiveCut, ASmallFullFileSystemLosesNoStoredVariable) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)) _exit(77);
        if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=512k") != 0)
            _exit(77);
        if (chdir("/") != 0 || chdir(dir_.c_str()) != 0) _exit(78);
        int bad = 0;
        for (const Change& c : kChanges) {
            for (long room = 0; room <= 96 * 1024; room += 4096) {
                unlink("fill");
                if (!make_archive(c)) _exit(79);
                struct statvfs fs;
                if (statvfs(".", &fs) != 0) _exit(80);
                const long avail = long(fs.f_bavail) * long(fs.f_frsize);
                const int fd = open("fill", O_WRONLY | O_CREAT | O_TRUNC, 0600);
                std::vector<char> zeros(4096, 0);
                for (long left = avail - room; left > 0; left -= 4096)
                    if (write(fd, zeros.data(), size_t(std::min(left, 4096L))) <= 0) break;
                close(fd);
                const std::string status = run_change(c);
                unlink("fill");
                const std::string got = printed_words(state(c));
                if (!((got == "before 0 1" && (status != "0" || !strcmp(c.after, "0"))) ||
                      (got == "after 0 1" && status == "0"))) {
                    fprintf(stderr, "%s with room %ld: %s, status %s\n", change_name(c).c_str(),
                            room, got.c_str(), status.c_str());
                    ++bad;
                }
            }
        }
        unlink("a.oda");
        _exit(bad ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for a tmpfs";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
