// filesa and fileinfo as the executer calls them, on a folder made here: the
// names against a listing filtered by fnmatch (without FNM_PERIOD, which
// matches the leading dots as the engine's matcher does), every column of the
// status matrix against stat, and the errors of bad patterns.
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_numbers.h"
#include "exec_context.h"
#include "system/directory_scan.h"
#include "system/system_intrinsics.h"
#include "value.h"
#include "workspace.h"

namespace {

class FileListing : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->local_slot_limit = 30;
        ctx_ = std::make_unique<ExecContext>();
        ctx_->ws = ws_.get();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        stack_.resize(40);
        char templ[] = ORVIK_TEST_BINARY_DIR "/listingXXXXXX";
        ASSERT_TRUE(mkdtemp(templ));
        dir_ = templ;
        write("one.csv", "1,2\n");
        write("two.csv", "a much longer line of text\n");
        write("notes.txt", "");
        ASSERT_EQ(mkdir((dir_ + "/x.csv").c_str(), 0755), 0);
        ASSERT_EQ(symlink("one.csv", (dir_ + "/link.csv").c_str()), 0);
        ASSERT_EQ(symlink("missing", (dir_ + "/dangling.csv").c_str()), 0);
    }
    void TearDown() override {
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void write(const char* name, const std::string& text) const {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::vector<std::string> expected(const char* pattern) const {
        std::vector<std::string> all, out;
        EXPECT_TRUE(directory_entry_names(dir_.c_str(), &all));
        for (const std::string& e : all)
            if (fnmatch(pattern, e.c_str(), 0) == 0) out.push_back(e);
        return out;
    }
    std::vector<std::string> names(int slot) const {
        const ValueDescriptor* v = &stack_[slot];
        std::vector<std::string> out;
        if (type_code(v) == STRING) {
            const std::string s = value_string_ptr(v);
            if (!s.empty()) out.push_back(s);
        } else {
            EXPECT_EQ(type_code(v), uint32_t(STRARRAY));
            EXPECT_EQ(v->cols, 1);
            for (int64_t i = 0; i < v->rows; ++i) out.push_back(value_string_ptr_at(v, i));
        }
        return out;
    }
    int call_filesa(const std::string& pattern) {
        EXPECT_EQ(value_set_string_copy(&stack_[1], pattern.c_str()), 0);
        return intrinsic_filesa(ws_.get(), ctx_.get(), stack_.data(), nullptr, 1);
    }
    int call_fileinfo(const std::string& pattern) {
        EXPECT_EQ(value_set_string_copy(&stack_[1], pattern.c_str()), 0);
        return intrinsic_fileinfo(ws_.get(), ctx_.get(), stack_.data(), nullptr, 1);
    }

    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    std::string dir_;
};

TEST_F(FileListing, NamesInFolderOrder) {
    for (const char* p : {"*", "*.csv", "?????.*", "*o*", "nothing*"}) {
        ASSERT_EQ(call_filesa(dir_ + "/" + p), 1) << p;
        // The folder's own order, as readdir gives it.
        EXPECT_EQ(names(1), expected(p)) << p;
        value_release(ws_.get(), &stack_[1]);
    }
    ASSERT_EQ(call_filesa(dir_ + "/x.csv/.."), 1);
    EXPECT_EQ(names(1), std::vector<std::string>{".."});
    value_release(ws_.get(), &stack_[1]);
    ASSERT_EQ(call_filesa(dir_ + "/none/."), 1);
    EXPECT_TRUE(names(1).empty());
}

TEST_F(FileListing, StatusMatchesStat) {
    ASSERT_EQ(call_fileinfo(dir_ + "/*.csv"), 2);
    const std::vector<std::string> got = names(1);
    // The dangling link cannot be stat'ed and is left out.
    std::vector<std::string> want = expected("*.csv");
    want.erase(std::find(want.begin(), want.end(), "dangling.csv"));
    ASSERT_EQ(got, want);
    const ValueDescriptor* info = &stack_[2];
    ASSERT_EQ(type_code(info), uint32_t(MAT));
    ASSERT_EQ(info->rows, int64_t(got.size()));
    ASSERT_EQ(info->cols, 13);
    const auto* m = static_cast<const double*>(info->data);
    for (size_t i = 0; i < got.size(); ++i) {
        struct stat st;
        ASSERT_EQ(stat((dir_ + "/" + got[i]).c_str(), &st), 0);
        const double fields[13] = {double(st.st_dev),   double(st.st_ino),   double(st.st_mode),
                                   double(st.st_nlink), double(st.st_uid),   double(st.st_gid),
                                   double(st.st_rdev),  double(st.st_size),  double(st.st_atime),
                                   double(st.st_mtime), double(st.st_ctime), double(st.st_blksize),
                                   double(st.st_blocks)};
        for (int c = 0; c < 13; ++c) EXPECT_EQ(m[i * 13 + c], fields[c]) << got[i] << " " << c;
    }
    value_release(ws_.get(), &stack_[1]);
    value_release(ws_.get(), &stack_[2]);
    ASSERT_EQ(call_fileinfo(dir_ + "/*.none"), 2);
    EXPECT_EQ(type_code(&stack_[1]), uint32_t(STRING));
    EXPECT_TRUE(names(1).empty());
    EXPECT_EQ(type_code(&stack_[2]), uint32_t(SCALAR));
    EXPECT_EQ(stack_[2].inl.d, 0);
}

TEST_F(FileListing, BadPatterns) {
    ASSERT_EQ(value_set_empty(&stack_[1]), 0);
    EXPECT_EQ(intrinsic_filesa(ws_.get(), ctx_.get(), stack_.data(), nullptr, 1),
              -ERR_EMPTY_MATRIX);
    auto* d = static_cast<double*>(std::malloc(16));
    d[0] = d[1] = 1;
    value_set_matrix(&stack_[1], d, 1, 1);
    stack_[1].type |= tw::COMPLEX;
    stack_[1].count = 2;
    EXPECT_EQ(intrinsic_fileinfo(ws_.get(), ctx_.get(), stack_.data(), nullptr, 1),
              -ERR_MUST_BE_REAL);
    const char* texts[] = {"*", "*"};
    ASSERT_EQ(value_set_string_array(&stack_[1], 2, 1, texts), 0);
    EXPECT_EQ(intrinsic_filesa(ws_.get(), ctx_.get(), stack_.data(), nullptr, 1),
              -ERR_TYPE_OR_ARGS);
    EXPECT_EQ(intrinsic_filesa(ws_.get(), ctx_.get(), stack_.data(), nullptr, 0),
              -ERR_BAD_EXPRESSION);
    ws_->local_slot_limit = 1;
    EXPECT_EQ(call_fileinfo(dir_ + "/*"), -ERR_EXEC_STACK_TOO_DEEP);
    // A pattern longer than the system calls take lists nothing.
    ws_->local_slot_limit = 30;
    ASSERT_EQ(call_filesa(dir_ + "/" + std::string(1100, '*')), 1);
    EXPECT_TRUE(names(1).empty());
}

} // namespace
