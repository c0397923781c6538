// Compiled program files: a workspace and its code written and read back
// through the embedding interface, and the reader's answer to files that are
// truncated, corrupted or of another kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiled_file.h"
#include "enorvik.h"
#include "errors.h"
#include "hooks.h"
#include "../scratch.h"

namespace fs = std::filesystem;

namespace {

thread_local std::string c_out;
thread_local std::string c_err;

class CompiledFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("compiled_file");
        test_scratch::write_config(dir_, test_scratch::flat_paths(dir_));
        set_output_hook([](const char* t) { c_out += t; });
        set_error_hook([](const char* t) { c_err += t; });
        set_fmt_error_hook([](const formatted_error* r) {
            c_err += std::to_string(r->number) + " " + r->text + "\n";
        });
        wh_ = ORVIK_NewWorkspace("writer");
        ASSERT_NE(wh_, nullptr);
    }
    void TearDown() override {
        if (wh_) ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::string run(WorkspaceHandle_struct* wh, const std::string& text) {
        c_out.clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0);
        if (!ph) return "NOT COMPILED";
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return c_out;
    }
    std::vector<uint8_t> bytes(const std::string& p) const {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const std::string& p, const std::vector<uint8_t>& b) const {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    uint32_t u32(const std::vector<uint8_t>& b, size_t at) const {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    void set_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) const {
        std::memcpy(b.data() + at, &v, 4);
    }
    // Loads p into a fresh workspace: 0 and what the text then prints, or
    // the load's error number.
    int load(const std::string& p, const std::string& text = "", std::string* out = nullptr) {
        WorkspaceHandle_struct* reader = ORVIK_NewWorkspace("reader");
        ProgramHandle_struct* ph = ORVIK_LoadCompiledFile(reader, p.c_str());
        int e = ph ? 0 : get_thread_error();
        if (ph) ORVIK_FreeProgram(ph);
        if (!e && out) *out = run(reader, text);
        ORVIK_FreeWorkspace(reader);
        return e;
    }
    // A file with values of every plain kind, a structure and a procedure.
    std::string saved_workspace() {
        run(wh_, "struct pt { matrix x; string name; };\n"
                 "struct pt p;\np.x = { 1 2 };\np.name = \"corner\";\n"
                 "m = { 1 2, 3 4 };\ns = \"text\";\n"
                 "proc (1) = twice(v); retp(2 * v); endp;\n");
        std::string p = path("ws.ocg");
        EXPECT_EQ(ORVIK_SaveWorkspace(wh_, p.c_str()), 0);
        return p;
    }

    fs::path dir_;
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(CompiledFileTest, WorkspaceRoundTrip) {
    std::string p = saved_workspace();
    std::string expected = run(wh_, "print m s twice(3); print p.x p.name;");
    std::string out;
    ASSERT_EQ(load(p, "print m s twice(3); print p.x p.name;", &out), 0) << c_err;
    EXPECT_EQ(out, expected);
    EXPECT_NE(out.find("corner"), std::string::npos);

    char name[1024];
    EXPECT_EQ(compiled_file_workspace_name(p.c_str(), name), 0);
    EXPECT_STREQ(name, "writer");
    EXPECT_EQ(compiled_file_source_name(p.c_str(), name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(CompiledFileTest, ProgramRoundTripRunsTheStoredCode) {
    ProgramHandle_struct* ph = ORVIK_CompileString(wh_, "k = 42;\nprint k;\n", 0, 0);
    ASSERT_NE(ph, nullptr);
    std::string p = path("prog.ocg");
    ASSERT_EQ(ORVIK_SaveProgram(ph, p.c_str()), 0);
    ORVIK_FreeProgram(ph);

    WorkspaceHandle_struct* reader = ORVIK_OpenCompiledFile(p.c_str());
    ASSERT_NE(reader, nullptr) << get_thread_error() << " " << c_err;
    char name[1024];
    EXPECT_STREQ(get_workspace_name(reader, name), "writer");
    ProgramHandle_struct* loaded = ORVIK_LoadCompiledFile(reader, p.c_str());
    ASSERT_NE(loaded, nullptr);
    c_out.clear();
    EXPECT_EQ(ORVIK_Execute(loaded), 0);
    EXPECT_NE(c_out.find("42"), std::string::npos) << c_out;
    ORVIK_FreeProgram(loaded);
    ORVIK_FreeWorkspace(reader);

    // The same bytes held in memory load as the file does.
    std::vector<uint8_t> image = bytes(p);
    WorkspaceHandle_struct* other = ORVIK_NewWorkspace("image");
    ProgramHandle_struct* from_image = ORVIK_LoadProgramImage(other, image.data());
    ASSERT_NE(from_image, nullptr);
    c_out.clear();
    EXPECT_EQ(ORVIK_Execute(from_image), 0);
    EXPECT_NE(c_out.find("42"), std::string::npos);
    ORVIK_FreeProgram(from_image);
    ORVIK_FreeWorkspace(other);
}

TEST_F(CompiledFileTest, HeadAndVersionChecks) {
    std::vector<uint8_t> good = bytes(saved_workspace());
    std::string p = path("bad.ocg");
    const struct {
        size_t at;
        uint32_t value;
        int error;
    } cases[] = {
        {0, 0x12345678, 85},   // signature
        {28, 0xABCDEF06, 85},  // type magic of another kind of file
        {20, 0xFFFFFFFF, 440}, // other byte order
        {24, 0xFFFFFFFF, 439}, // other bit order
        {20, 7, 85},           // an order flag that is neither
        {40, 14, 66},          // too old
        {40, 15, 0},           // oldest readable
        {40, 30, 0},           // newer versions load
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        set_u32(b, c.at, c.value);
        write(p, b);
        EXPECT_EQ(load(p), c.error) << "offset " << c.at << " value " << c.value;
    }
    {
        std::vector<uint8_t> b = good;
        set_u32(b, 20, 0xFFFFFFFF);
        set_u32(b, 24, 0xFFFFFFFF);
        write(p, b);
        EXPECT_EQ(load(p), 439);
    }
    EXPECT_EQ(load(path("missing.ocg")), 14);
}

// Every cut of the file and every flipped byte of its tables gives an error
// or a consistent load, never a crash or a read past the data (the sanitizer
// build checks the latter).
TEST_F(CompiledFileTest, TruncatedAndCorruptedFilesAreRefused) {
    std::string good_path = saved_workspace();
    std::vector<uint8_t> good = bytes(good_path);
    std::string p = path("cut.ocg");
    for (size_t n = 0; n < good.size(); n += (n < 140 ? 1 : 7)) {
        write(p, std::vector<uint8_t>(good.begin(), good.begin() + long(n)));
        EXPECT_NE(load(p), 0) << "cut at " << n;
    }
    // A flipped byte of a symbol name breaks the byte sum.
    std::vector<uint8_t> b = good;
    b[u32(good, 56)] ^= 0x20;
    write(p, b);
    EXPECT_EQ(load(p), 302);

    // Offsets and counts far outside the file.
    const size_t fields[] = {52, 56, 60, 80, 84, 116};
    for (size_t at : fields) {
        b = good;
        set_u32(b, at, 0xFFFFFF00);
        write(p, b);
        EXPECT_NE(load(p), 0) << "field " << at;
    }
    // Every byte of the record table turned to 0xFF, one at a time: the
    // value checks catch the shapes and offsets that no longer agree.
    const uint32_t records = u32(good, 60);
    const uint32_t count = u32(good, 52);
    for (uint32_t i = 0; i < count * 64; i += 3) {
        b = good;
        b[records + i] = 0xFF;
        write(p, b);
        std::string out;
        load(p, "print 1;", &out);
    }
    // The workspace that a failed load was meant for keeps its globals.
    WorkspaceHandle_struct* reader = ORVIK_NewWorkspace("reader");
    run(reader, "keep = 99;");
    b = good;
    b[u32(good, 56)] ^= 0x20;
    write(p, b);
    EXPECT_EQ(ORVIK_LoadCompiledFile(reader, p.c_str()), nullptr);
    EXPECT_NE(run(reader, "print keep;").find("99"), std::string::npos);
    ORVIK_FreeWorkspace(reader);
}

TEST_F(CompiledFileTest, SourceListEntriesAreBounded) {
    std::ofstream(dir_ / "one.orv") << "print 1;\n";
    ProgramHandle_struct* ph = ORVIK_CompileFile(wh_, path("one.orv").c_str(), 0, 0);
    ASSERT_NE(ph, nullptr);
    std::string p = path("src.ocg");
    // The source file list's first entry claims 1025 bytes.
    ASSERT_EQ(ORVIK_SaveProgram(ph, p.c_str()), 0);
    ORVIK_FreeProgram(ph);
    std::vector<uint8_t> b = bytes(p);
    uint32_t list = u32(b, 116);
    ASSERT_NE(list, 0u);
    set_u32(b, list + 4, 1025);
    write(p, b);
    EXPECT_EQ(load(p), 302);
}

} // namespace
