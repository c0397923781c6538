// putf through the built library: text and raw modes, appending, and its
// status codes, in a scratch folder of the test's own.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "liborvik_handle.h"

namespace {

namespace fs = std::filesystem;
using Putf = int32_t (*)(void*, void*, void*, void*, void*, void*);

struct PutfTest : ::testing::Test {
    fs::path dir = fs::path(ORVIK_TEST_BINARY_DIR) / ("putf." + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    int32_t put(const fs::path& file, std::string bytes, double size, double raw, double append,
                double* status) {
        auto f = liborvik::procedure<Putf>("putf");
        EXPECT_NE(f, nullptr);
        std::string path = file.string();
        return f(path.data(), bytes.data(), &size, &raw, &append, status);
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(PutfTest, TextRawAndAppend) {
    const fs::path file = dir / "out.bin";
    double status = -1;
    // Text mode stops at Ctrl-Z; raw mode writes every byte, untranslated.
    EXPECT_EQ(put(file,
                  std::string("ab\r\n\x1A"
                              "cd",
                              7),
                  7, 0, 0, &status),
              0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read(file), "ab\r\n");
    EXPECT_EQ(put(file, std::string("xy\x1Az", 4), 4.9, 1, 1, &status), 0);
    EXPECT_EQ(read(file), std::string("ab\r\nxy\x1Az", 8));
    // Without append the file starts again.
    EXPECT_EQ(put(file, "new", 3, 1, 0, &status), 0);
    EXPECT_EQ(read(file), "new");
}

TEST_F(PutfTest, StatusCodes) {
    const fs::path file = dir / "out.bin";
    double status = -1;
    // A first byte of Ctrl-Z in text mode: the file is opened (and emptied)
    // but nothing can be written.
    put(file, "old", 3, 1, 0, &status);
    EXPECT_EQ(put(file,
                  "\x1A"
                  "abc",
                  4, 0, 0, &status),
              3);
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    // A folder that does not exist.
    EXPECT_EQ(put(dir / "missing" / "f", "abc", 3, 1, 0, &status), 2);
    EXPECT_EQ(status, 2);
    // Sizes above 2^32 - 17 (as unsigned 32 bits) are refused unopened.
    const fs::path other = dir / "never";
    EXPECT_EQ(put(other, "abc", 4294967280.0, 1, 0, &status), 4);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(put(other, "abc", -1, 1, 0, &status), 4);
    EXPECT_FALSE(fs::exists(other));
}

} // namespace
