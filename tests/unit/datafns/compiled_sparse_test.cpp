// Sparse globals in compiled program files: they are stored as the sparse
// record that archives hold, any number of nonzeros round trip (plain and as
// structure members), and files of the older triples form still load.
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

// Runs programs through the engine's C interface and compares what they print. A writer workspace
// runs a program and is saved to a file, then a new reader workspace loads that file and prints
// the same globals. The output and error hooks append to these two buffers, which the helpers and
// assertions read. One test overwrites bytes of the saved file before loading it.
thread_local std::string c_out;
thread_local std::string c_err;

class CompiledSparse : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("compiled_sparse");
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
        // TearDown also runs after a fatal failure in SetUp, so the handle can still be null here.
        if (wh_) ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
        fs::remove_all(dir_);
    }
    // Clears the captured output first, so the result holds only what this program printed.
    std::string run(WorkspaceHandle_struct* wh, const std::string& text) {
        c_out.clear();
        ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0);
        if (!ph) return "NOT COMPILED";
        ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        return c_out;
    }
    // Returns 0 and fills out on success; otherwise returns the thread's error number and leaves
    // out untouched. The loaded program is freed before the text runs, so the globals must live on
    // in the reader workspace.
    int load(const std::string& p, const std::string& text, std::string* out) {
        WorkspaceHandle_struct* reader = ORVIK_NewWorkspace("reader");
        ProgramHandle_struct* ph = ORVIK_LoadCompiledFile(reader, p.c_str());
        int e = ph ? 0 : get_thread_error();
        if (ph) ORVIK_FreeProgram(ph);
        if (!e) *out = run(reader, text);
        ORVIK_FreeWorkspace(reader);
        return e;
    }
    fs::path dir_;
    WorkspaceHandle_struct* wh_ = nullptr;
};

// Each triple is value, row, column with one-based positions: 4 1 3 puts 4 at row 1, column 3.
const char kProgram[] = "sparse matrix sp;\n"
                        "sp = packedToSp(3, 3, { 1 1 1, 2 2 2, 3 3 3, 4 1 3, 5 3 1 });\n"
                        "sparse matrix sz;\n"
                        "sz = packedToSp(2, 2, { 1 2 1 1, 3 -4 2 2 });\n"
                        "struct holder { sparse matrix s; matrix m; };\n"
                        "struct holder h;\nh.s = sp;\nh.m = 7;\n";
const char kShow[] = "print spToDense(sp); print spToDense(sz); print spToDense(h.s); print h.m;";

TEST_F(CompiledSparse, SparseGlobalsOfAnySizeRoundTrip) {
    run(wh_, kProgram);
    const std::string expected = run(wh_, kShow);
    const std::string p = (dir_ / "ws.ocg").string();
    ASSERT_EQ(ORVIK_SaveWorkspace(wh_, p.c_str()), 0);
    std::string out;
    ASSERT_EQ(load(p, kShow, &out), 0) << c_err;
    EXPECT_EQ(out, expected);
    // Equal outputs could both be empty or both NOT COMPILED; finding the value 5 shows that the
    // matrices were really printed.
    EXPECT_NE(out.find("5.0000000"), std::string::npos);
}

TEST_F(CompiledSparse, TheOlderTriplesFormStillLoads) {
    run(wh_, "sparse matrix sp;\nsp = packedToSp(3, 3, { 1 1 1, 2 2 2, 3 3 3, 4 1 3, 5 3 1 });");
    const std::string p = (dir_ / "old.ocg").string();
    ASSERT_EQ(ORVIK_SaveWorkspace(wh_, p.c_str()), 0);
    std::ifstream in(p, std::ios::binary);
    std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    in.close();
    uint32_t count, records;
    memcpy(&count, b.data() + 40 + 12, 4);
    memcpy(&records, b.data() + 40 + 20, 4);
    bool patched = false;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* rec = b.data() + records + 64 * i;
        uint32_t type;
        memcpy(&type, rec + 16, 4);
        // Only the low seven bits select the record; higher bits may be set.
        if ((type & 0x7F) != 38) continue;
        uint64_t at, words;
        memcpy(&at, rec + 32, 8);
        memcpy(&words, rec + 24, 8);
        // Two nonzeros: 8 at (1, 2) and 9 at (3, 3), in the triples form.
        const uint64_t head[4] = {3, 3, 2, 0};
        const double values[2] = {8, 9};
        // Stored indices are zero-based, so row 0 with column 1 is the cell (1, 2).
        const uint64_t rows[2] = {0, 2}, cols[2] = {1, 2};
        // The triples overwrite the saved data in place and take 32 + 3 * 16 = 80 bytes, so the
        // existing space must hold them.
        ASSERT_GE(words * 8, 80u);
        memcpy(b.data() + at, head, 32);
        memcpy(b.data() + at + 32, values, 16);
        memcpy(b.data() + at + 48, rows, 16);
        memcpy(b.data() + at + 64, cols, 16);
        const uint64_t thirteen = 13;
        memcpy(rec + 24, &thirteen, 8);
        patched = true;
    }
    ASSERT_TRUE(patched);
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the load.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    std::string out;
    ASSERT_EQ(load(p, "print spToDense(sp);", &out), 0) << c_err;
    // The writer's own sp still has five nonzeros, so the expected text comes from a newly built
    // matrix.
    EXPECT_EQ(out, run(wh_, "print spToDense(packedToSp(3, 3, { 8 1 2, 9 3 3 }));"));
}

} // namespace
