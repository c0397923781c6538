// Compiled programs loaded from images held in memory: the form with a
// length reads nothing past it and refuses an image shorter than its header
// and records claim; the form without one takes the length the image
// claims. Both run the code-word check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compiled_file.h"
#include "enorvik.h"
#include "errors.h"
#include "hooks.h"
#include "../scratch.h"

namespace fs = std::filesystem;

namespace {

thread_local std::string i_out;

class ProgramImage : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("program_image");
        test_scratch::write_config(dir_, "tmp_path = " + dir_.string() + "\nerr_path = " +
                                             dir_.string() + "\n");
        set_output_hook([](const char* t) { i_out += t; });
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error*) {});
        // A program with a structure, a procedure and a sparse global, so
        // that every kind of value block lies in the image.
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("writer");
        ProgramHandle_struct* ph = ORVIK_CompileString(
            wh,
            "struct pt { matrix x; string name; };\nstruct pt p;\np.x = { 1 2 };\n"
            "p.name = \"corner\";\nsparse matrix sp;\nsp = spCreate(2, 2, 5, 1, 2);\n"
            "proc (1) = twice(v); retp(2 * v); endp;\nprint twice(21) p.name;\n",
            0, 0);
        ASSERT_NE(ph, nullptr);
        ORVIK_Execute(ph);
        const std::string file = (dir_ / "image.ocg").string();
        ASSERT_EQ(ORVIK_SaveProgram(ph, file.c_str()), 0);
        ORVIK_FreeProgram(ph);
        ORVIK_FreeWorkspace(wh);
        std::ifstream in(file, std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_GT(image_.size(), 128u);
    }
    void TearDown() override {
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
    }
    // Loads the first n bytes of the image from a block of exactly n bytes
    // (so that the sanitizers see any read past it) and runs the program:
    // 0 and its output, or the load's error.
    int load(size_t n, bool with_length, std::string* out = nullptr) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
        std::memcpy(copy.get(), image_.data(), n);
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("reader");
        ProgramHandle_struct* ph = with_length ? ORVIK_LoadProgramImageN(wh, copy.get(), n)
                                               : ORVIK_LoadProgramImage(wh, copy.get());
        const int e = ph ? 0 : get_thread_error();
        if (ph) {
            i_out.clear();
            ORVIK_Execute(ph);
            if (out) *out = i_out;
            ORVIK_FreeProgram(ph);
        }
        ORVIK_FreeWorkspace(wh);
        return e;
    }

    fs::path dir_;
    std::vector<uint8_t> image_;
};

TEST_F(ProgramImage, BothFormsLoadAWholeImage) {
    EXPECT_EQ(compiled_image_length(image_.data(), image_.size()), image_.size());
    EXPECT_EQ(compiled_image_length(image_.data(), SIZE_MAX), image_.size());
    for (bool with_length : {true, false}) {
        std::string out;
        ASSERT_EQ(load(image_.size(), with_length, &out), 0);
        EXPECT_NE(out.find("42"), std::string::npos) << out;
        EXPECT_NE(out.find("corner"), std::string::npos) << out;
    }
}

// Every image shorter than its file is refused, and nothing past its
// length is read.
TEST_F(ProgramImage, EveryCutImageIsRefused) {
    for (size_t n = 0; n < image_.size(); ++n) {
        const int e = load(n, true);
        EXPECT_NE(e, 0) << "cut at " << n;
        EXPECT_EQ(compiled_image_length(image_.data(), n), 0u) << "cut at " << n;
    }
}

// The code-word check runs on images too.
TEST_F(ProgramImage, ImagesHaveTheirCodeChecked) {
    uint32_t code_size, code;
    std::memcpy(&code_size, image_.data() + 64, 4);
    std::memcpy(&code, image_.data() + 68, 4);
    // An opcode no list names, in place of the code's first word, with
    // the byte sum put right.
    uint32_t first;
    std::memcpy(&first, image_.data() + code, 4);
    const uint32_t unknown = 1865;
    std::memcpy(image_.data() + code, &unknown, 4);
    uint32_t sum;
    std::memcpy(&sum, image_.data() + 100, 4);
    sum = sum - (first & 0xFF) - ((first >> 8) & 0xFF) - ((first >> 16) & 0xFF) - (first >> 24) +
          (unknown & 0xFF) + ((unknown >> 8) & 0xFF);
    std::memcpy(image_.data() + 100, &sum, 4);
    EXPECT_EQ(load(image_.size(), true), ERR_FILE_CORRUPTED);
    EXPECT_EQ(load(image_.size(), false), ERR_FILE_CORRUPTED);
}

} // namespace
