// The handle queries on slots of kinds that no file layer opens yet: an
// HDF5 slot answers rows, columns and a zero column-type vector and seeks
// by row index; a statistics-package slot answers rows but not its element
// size; a slot whose seek fails gives error 122.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../runtime/runtime_env.h"
#include "enorvik.h"
#include "errors.h"
#include "files.h"

namespace {

thread_local std::string t_out;
thread_local std::vector<int> t_numbers;

class FileQueries : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("filequeries");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error* r) { t_numbers.push_back(r->number); });
        t_out.clear();
        t_numbers.clear();
    }
    void TearDown() override {
        // The fake slot holds nothing to close.
        *slot() = fileHandleSlot{};
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    fileHandleSlot* slot() { return file_handle_slot(wh_->info, 50); }
    void fake(uint32_t kind) {
        fileHandleSlot* s = slot();
        *s = fileHandleSlot{};
        s->kind = kind;
        s->state = SLOT_DESCRIPTOR;
        s->descriptor = -1;
        s->rows = 10;
        s->columns = 3;
        s->element_size = 8;
        s->header_length = 128;
        s->file_size = 128 + 10 * 24;
    }
    int run(const char* text) {
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        if (!ph) return -1;
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return r;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(FileQueries, Hdf5SlotsAnswerFromTheirRowIndex) {
    fake(SLOT_KIND_HDF5);
    ASSERT_EQ(run("print rowsf(50) ~ colsf(50) ~ typef(50); print vartypef(50)';"
                  "print seekr(50, 3) ~ seekr(50, -1) ~ seekr(50, 0);"),
              0);
    EXPECT_EQ(t_out, "       10.000000        3.0000000        8.0000000 \n"
                     "       0.0000000        0.0000000        0.0000000 \n"
                     "       3.0000000        3.0000000        11.000000 \n");
    EXPECT_NE(run("call seekr(50, -2);"), 0);
    EXPECT_EQ(t_numbers.back(), 135);
}

TEST_F(FileQueries, StatisticsFilesHaveRowsButNoElementSize) {
    fake(SLOT_KIND_STATS_FILE);
    ASSERT_EQ(run("print rowsf(50);"), 0);
    EXPECT_EQ(t_out, "       10.000000 \n");
    for (const char* text : {"call typef(50);", "call iscplxf(50);"}) {
        t_numbers.clear();
        EXPECT_NE(run(text), 0) << text;
        ASSERT_FALSE(t_numbers.empty());
        EXPECT_EQ(t_numbers[0], 85) << text;
    }
    t_numbers.clear();
    EXPECT_NE(run("call seekr(50, 1);"), 0);
    ASSERT_FALSE(t_numbers.empty());
    EXPECT_EQ(t_numbers[0], 134);
}

TEST_F(FileQueries, AFailedSeekIsABadHandle) {
    // A data-set slot without an open descriptor: the seek fails.
    fake(MAGIC_DATA_SET);
    EXPECT_NE(run("call seekr(50, 2);"), 0);
    ASSERT_FALSE(t_numbers.empty());
    EXPECT_EQ(t_numbers[0], 122);
    EXPECT_EQ(slot()->position, 0u);
    // A row size of 0 cannot be sought in.
    fake(MAGIC_DATA_SET);
    slot()->columns = 0;
    t_numbers.clear();
    EXPECT_NE(run("call seekr(50, 2);"), 0);
    ASSERT_FALSE(t_numbers.empty());
    EXPECT_EQ(t_numbers[0], 134);
}

} // namespace
