// Data sets whose writing is cut short. A writer killed before the close
// (which writes the header's row count) leaves the header as the create
// statement wrote it and the rows that reached the file; a kill inside a
// write() leaves any prefix of its bytes, which truncate() gives at a chosen
// byte. A full disk is a file-size limit with SIGXFSZ ignored: write() then
// fails with EFBIG at the limit.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

// Rows 1..300 of three variables: row r holds r, r + 1000 and r + 2000,
// exact in 2-, 4- and 8-byte elements alike.
const char* kRows = "x = seqa(1, 1, 300) + (0 ~ 1000 ~ 2000);";

// A data set of three variables: 128 bytes of common header, three 32-byte
// names and three type bytes padded to 8.
constexpr long kHeader = 128 + 3 * 32 + 8;

class CutWrite : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/cut_write_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, SIG_DFL);
        unlink("cut.dat");
        rmdir(dir_.c_str());
        EXPECT_EQ(chdir(home_), 0);
        FlowTest::TearDown();
    }
    void limit_file_size(rlim_t bytes) {
        rlimit r = saved_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    static long size_of(const char* path) {
        struct stat st;
        return stat(path, &st) == 0 ? long(st.st_size) : -1;
    }
    std::string dir_;
    char home_[4096] = {};
    rlimit saved_{};
};

struct Cut {
    int element_size;
    long rows_before; // whole rows that reach the file
    long torn;        // bytes of the next row past them (0 .. row size - 1)
};

const Cut kCuts[] = {{8, 0, 5}, {8, 57, 0}, {8, 123, 17}, {4, 200, 11}, {2, 299, 5}, {2, 1, 1}};

TEST_F(CutWrite, AKilledWriterLeavesEveryWholeRowReadable) {
    for (const Cut& c : kCuts) {
        SCOPED_TRACE("element size " + std::to_string(c.element_size) + ", " +
                     std::to_string(c.rows_before) + " rows + " + std::to_string(c.torn));
        unlink("cut.dat");
        const long row = 3L * c.element_size;
        const long cut = kHeader + c.rows_before * row + c.torn;
        const std::string write = std::string(kRows) + "create f = cut with V, 3, " +
                                  std::to_string(c.element_size) + "; call writer(f, x);";
        EXPECT_EXIT(
            {
                run_text(write);
                raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        ASSERT_EQ(size_of("cut.dat"), kHeader + 300 * row);
        ASSERT_EQ(truncate("cut.dat", off_t(cut)), 0);
        ASSERT_EQ(size_of("cut.dat"), long(cut));

        const std::string n = std::to_string(c.rows_before);
        std::string out = run_text("open f = cut; print rowsf(f); if rowsf(f) > 0; x = readr(f, "
                                   "1000); print rows(x); print x[rows(x), .]; endif; "
                                   "print eof(f); call close(f);");
        std::string want = n + "\n";
        if (c.rows_before > 0)
            want += n + "\n" + n + " " + std::to_string(c.rows_before + 1000) + " " +
                    std::to_string(c.rows_before + 2000) + "\n";
        EXPECT_EQ(printed_words(out), printed_words(want + "1\n"));

        // Rows appended later follow the whole rows: the torn bytes are
        // written over, and the file is whole again.
        out = run_text("open f = cut for append; call writer(f, 7 ~ 8 ~ 9); call close(f); "
                       "open f = cut; x = readr(f, 1000); call close(f); print rows(x); "
                       "print x[rows(x), .];");
        EXPECT_EQ(printed_words(out), printed_words(std::to_string(c.rows_before + 1) + " 7 8 9"));
        EXPECT_EQ(size_of("cut.dat"), kHeader + (c.rows_before + 1) * row);
    }
}

TEST_F(CutWrite, AFullDiskIsAnErrorAtWriterWithTheRowsSoFarKept) {
    for (const int es : {2, 8}) {
        SCOPED_TRACE("element size " + std::to_string(es));
        unlink("cut.dat");
        const long row = 3L * es;
        signal(SIGXFSZ, SIG_IGN);
        limit_file_size(rlim_t(kHeader + 40 * row + row / 2));
        run_text(std::string(kRows) + "create f = cut with V, 3, " + std::to_string(es) +
                 "; call writer(f, x[1:10, .]); call writer(f, x[11:300, .]); print \"after\";");
        setrlimit(RLIMIT_FSIZE, &saved_);
        // The second writer call stops the program with error 132.
        const std::vector<int> errors = error_numbers();
        EXPECT_EQ(errors, std::vector<int>{132});
        EXPECT_EQ(captured_output().find("after"), std::string::npos);
        EXPECT_EQ(size_of("cut.dat"), kHeader + 40 * row);
        // The header already counts them: the file opens without a warning.
        const std::string out = run_text("closeall; open f = cut; print rowsf(f); x = readr(f, "
                                         "1000); print x[40, .]; call close(f);");
        EXPECT_EQ(printed_words(out), printed_words("40 40 1040 2040"));
        EXPECT_TRUE(error_numbers().empty());
    }
}

} // namespace
