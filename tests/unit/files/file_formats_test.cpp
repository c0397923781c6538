// The single-value files byte for byte: what the writers give for a table of
// values at format levels 96 and 92, compared with the bytes that
// tests/lang/files/make_fixtures.py builds from the file layouts; the readers'
// refusals of hostile and mismatched files; the names that saves use.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_numbers.h"
#include "exec_context.h"
#include "files.h"
#include "files/matrix_files.h"
#include "ndarray.h"
#include "source_files.h"
#include "value.h"
#include "workspace.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kExpected = std::string(ORVIK_TEST_SOURCE_DIR) + "/expected/";
const std::string kFixtures = std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/files/fixtures/";

ValueDescriptor matrix(int64_t rows, int64_t cols, std::vector<double> values) {
    auto* data = static_cast<double*>(std::malloc(values.size() * 8));
    std::memcpy(data, values.data(), values.size() * 8);
    ValueDescriptor v{};
    value_set_matrix(&v, data, rows, cols);
    v.count = values.size();
    if (values.size() == uint64_t(2 * rows * cols)) v.type |= tw::COMPLEX;
    return v;
}

class FileFormats : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->file_permissions = 0666;
        ctx_ = std::make_unique<ExecContext>();
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/formats_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Writes v at level under name, and returns the file's bytes.
    std::string saved(ValueDescriptor* v, int level, const std::string& name) {
        SaveImage image;
        EXPECT_EQ(build_save_image(v, level, &image), 0) << name;
        const std::string path = dir_ + "/" + name + image.extension;
        EXPECT_EQ(write_save_image(ws_.get(), ctx_.get(), path.c_str(), image), 0) << name;
        return read_file(path);
    }
    // Reads a fixture with the request: the error number (the value released).
    int load(const char* name, int kind, bool explicit_extension, bool dataload,
             ValueDescriptor* out = nullptr) {
        const std::string path = kFixtures + name;
        const int h = file_handle_open(ws_.get(), ctx_.get(), path.c_str(), 0);
        EXPECT_GE(h, 4) << name;
        ValueDescriptor v{};
        const int e =
            read_value_file(ws_.get(), h, LoadRequest{kind, explicit_extension, dataload}, &v);
        file_handle_close(ws_.get(), ctx_.get(), h);
        if (e == 0 && out)
            *out = v;
        else if (e == 0)
            value_release(ws_.get(), &v);
        return e;
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::string dir_;
};

TEST_F(FileFormats, MatricesAndStringsAtBothLevels) {
    const std::vector<double> five{1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        ValueDescriptor value;
    };
    std::vector<Case> cases{
        {"m11", matrix(1, 1, {2.5})},
        {"m15", matrix(1, 5, five)},
        {"m51", matrix(5, 1, five)},
        {"c32", matrix(3, 2, {1, 2, 3, 4, 5, 6, 0.5, -1, 0, 2, 0, -3})},
    };
    ValueDescriptor s{};
    ASSERT_EQ(value_set_string_copy(&s, "hello"), 0);
    cases.push_back({"s", s});
    for (Case& c : cases) {
        for (int level : {96, 92}) {
            const std::string name = std::string(c.name) + "_" + std::to_string(level);
            const std::string ext = type_code(&c.value) == STRING ? ".fst" : ".fmt";
            EXPECT_EQ(saved(&c.value, level, name), read_file(kExpected + name + ext)) << name;
        }
        value_release(ws_.get(), &c.value);
    }
}

TEST_F(FileFormats, ArraysAtTheCurrentLevelOnly) {
    ValueDescriptor a{};
    const double orders[] = {2, 3, 4};
    ASSERT_EQ(array_value_alloc(&a, 3, orders, 0), 0);
    for (int i = 0; i < 24; ++i) array_elements(&a)[i] = i + 1;
    EXPECT_EQ(saved(&a, 96, "a234_96"), read_file(kExpected + "a234_96.fmt"));
    SaveImage image;
    EXPECT_EQ(build_save_image(&a, 92, &image), ERR_ILLEGAL_SAVE_TYPE);
    value_release(ws_.get(), &a);
}

TEST_F(FileFormats, TheEmptyMatrixIsStoredAsTheMissingValue) {
    ValueDescriptor e{};
    ASSERT_EQ(value_set_empty(&e), 0);
    EXPECT_EQ(saved(&e, 96, "empty"), read_file(kExpected + "empty.fmt"));
    value_release(ws_.get(), &e);
    ValueDescriptor back{};
    ASSERT_EQ(load("empty_matrix.fmt", MAT, false, false, &back), 0);
    EXPECT_TRUE(back.type & tw::EMPTY);
    value_release(ws_.get(), &back);
}

TEST_F(FileFormats, StringArrays) {
    struct Case {
        const char* name;
        int64_t rows, cols;
        std::vector<const char*> texts;
    } cases[] = {{"sa11", 1, 1, {""}}, {"sa22", 2, 2, {"a", "bb", "ccc", ""}}};
    for (const Case& c : cases) {
        ValueDescriptor v{};
        ASSERT_EQ(value_set_string_array(&v, c.rows, c.cols, c.texts.data()), 0);
        const std::string base = dir_ + "/" + c.name;
        EXPECT_EQ(write_string_array_file(ws_.get(), ctx_.get(), base.c_str(), &v), 0);
        EXPECT_EQ(read_file(base + ".fst"), read_file(kExpected + c.name + ".fst")) << c.name;
        // The writer consumed the value.
        EXPECT_EQ(v.type & tw::NOT_OWNED, tw::NOT_OWNED);
    }
    ValueDescriptor v{};
    const char* one[] = {"x"};
    ASSERT_EQ(value_set_string_array(&v, 1, 1, one), 0);
    EXPECT_EQ(write_string_array_file(ws_.get(), ctx_.get(), "/nonexistent-orvik-dir/x", &v),
              ERR_CANNOT_CREATE_FILE);
}

TEST_F(FileFormats, ReadersRefuseWhatTheyCannotTrust) {
    struct Case {
        const char* file;
        int kind;
        bool explicit_extension, dataload;
        int error;
    } cases[] = {
        {"bit_reversed.fmt", MAT, true, true, ERR_WRONG_BIT_ORDER},
        {"truncated.fmt", MAT, true, true, ERR_FILE_CORRUPTED},
        {"header_only.fmt", MAT, true, true, ERR_FILE_CORRUPTED},
        {"huge.fmt", MAT, true, true, ERR_FILE_CORRUPTED},
        {"bad_table.fst", STRING, true, true, ERR_FILE_CORRUPTED},
        {"unknown_magic.fmt", MAT, true, true, ERR_INVALID_FILE_TYPE},
        // A legacy string file under a matrix name: refused without an
        // explicit extension, read with one.
        {"legacy_string.fmt", MAT, false, false, ERR_INVALID_FILE_TYPE},
        {"legacy_string.fmt", MAT, true, false, 0},
        {"legacy_proc.fmt", MAT, true, true, ERR_INVALID_FILE_TYPE},
        {"legacy_proc.fmt", PROC, false, false, 0},
        {"oldest_proc.fmt", PROC, true, false, ERR_INVALID_FILE_TYPE},
        {"oldest_a.fmt", STRING, false, false, ERR_INVALID_FILE_TYPE},
        {"oldest_a.fmt", MAT, false, false, 0},
        {"be_matrix.fmt", ARRAY, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(load(c.file, c.kind, c.explicit_extension, c.dataload), c.error)
            << c.file << " kind " << c.kind;
    // loadarray of a two-dimensional matrix file gives a two-dimensional array.
    ValueDescriptor a{};
    ASSERT_EQ(load("be_matrix.fmt", ARRAY, false, false, &a), 0);
    EXPECT_EQ(type_code(&a), uint32_t(ARRAY));
    EXPECT_EQ(a.rows, 2);
    EXPECT_EQ(static_cast<double*>(a.data)[0], 2.0);
    EXPECT_EQ(static_cast<double*>(a.data)[1], 3.0);
    EXPECT_EQ(array_elements(&a)[5], 6.0);
    value_release(ws_.get(), &a);
}

TEST(SaveNames, TheNamePartLosesItsExtension) {
    struct Case {
        const char *text, *dir, *name;
    } cases[] = {
        {"x", "", "x"},
        {"x", "saved/", "saved/x"},
        {"x", "saved", "saved/x"},
        {"data.v1", "", "data"},
        {"data.v1", "saved/", "saved/data"},
        {"run.1/x", "saved/", "run.1/x"},
        {"run.1/x.fmt", "", "run.1/x"},
        {"a\\b.c", "", "a/b"},
    };
    for (const Case& c : cases) {
        char out[FILE_PATH_SIZE];
        save_file_name(c.text, c.dir, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.text << " in " << c.dir;
    }
    char dir[FILE_PATH_SIZE];
    set_directory(dir, sizeof dir, "a\\b");
    EXPECT_STREQ(dir, "a/b/");
    set_directory(dir, sizeof dir, "");
    EXPECT_STREQ(dir, "");
}

} // namespace

namespace {

// Every prefix of each good file, and each file with header words set to
// hostile values, is read without a crash: a value or an error number.
TEST_F(FileFormats, CutAndGarbledFilesNeverCrash) {
    const char* files[] = {"be_matrix.fmt",   "be_complex.fmt",     "be_array.fmt",
                           "be_strings.fst",  "be_legacy.fmt",      "be_legacy_string.fst",
                           "oldest_a.fmt",    "oldest_complex.fmt", "oldest_string.fst",
                           "legacy_proc.fmt", "legacy_string.fmt"};
    const uint32_t hostile[] = {0, 1, 2, 3, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFF8};
    const std::string path = dir_ + "/garbled";
    int loaded = 0, refused = 0;
    // Read as the file's own kind and as an array.
    auto try_read = [&](const std::string& bytes, int kind) {
        std::ofstream(path, std::ios::binary) << bytes;
        const int h = file_handle_open(ws_.get(), ctx_.get(), path.c_str(), 0);
        ASSERT_GE(h, 4);
        for (int k : {kind, int(ARRAY)}) {
            ValueDescriptor v{};
            const int e = read_value_file(ws_.get(), h, LoadRequest{k, true, false}, &v);
            if (e == 0) {
                ++loaded;
                value_release(ws_.get(), &v);
            } else {
                ++refused;
            }
        }
        file_handle_close(ws_.get(), ctx_.get(), h);
    };
    for (const char* name : files) {
        const std::string good = read_file(kFixtures + name);
        const int kind = std::string(name).find(".fst") != std::string::npos ? STRING : MAT;
        for (size_t n = 0; n < good.size(); ++n) try_read(good.substr(0, n), kind);
        for (size_t at = 0; at + 4 <= std::min<size_t>(good.size(), 160); at += 4) {
            for (uint32_t w : hostile) {
                std::string bad = good;
                std::memcpy(&bad[at], &w, 4);
                try_read(bad, kind);
            }
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
