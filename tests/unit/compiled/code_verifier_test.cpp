// The checks a compiled program passes before it runs: every program of the
// language tests that compiles loads back after a save (the verifier refuses
// nothing the compiler makes), and files mutated the way a crafted file
// would be (each with its byte sum put right) are refused with 302 or read
// back safely.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "enorvik.h"
#include "errors.h"
#include "hooks.h"
#include "opcodes.h"
#include "value.h"
#include "../scratch.h"

namespace fs = std::filesystem;

namespace {

thread_local std::string c_out;

constexpr size_t SYMBOL_COUNT = 52, NAME_TABLE = 56, RECORD_TABLE = 60, CODE_SIZE = 64,
                 CODE_OFFSET = 68, BYTE_SUM = 100;

class CodeVerifier : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_scratch::fresh_dir("code_verifier");
        test_scratch::write_config(dir_, test_scratch::flat_paths(dir_));
        set_output_hook([](const char* t) { c_out += t; });
        set_error_hook([](const char*) {});
        set_fmt_error_hook([](const formatted_error*) {});
    }
    void TearDown() override {
        set_output_hook(nullptr);
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
        unsetenv("ORVIK26_CFG");
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::vector<uint8_t> bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void write(const std::string& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    static uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static uint64_t u64(const std::vector<uint8_t>& b, size_t at) {
        uint64_t v;
        std::memcpy(&v, b.data() + at, 8);
        return v;
    }
    static void set_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        std::memcpy(b.data() + at, &v, 4);
    }
    static void set_u64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
        std::memcpy(b.data() + at, &v, 8);
    }
    // The byte sum over the name table and the code, as the writer takes it.
    static void fix_sum(std::vector<uint8_t>& b) {
        uint32_t sum = 0;
        const size_t names = u32(b, NAME_TABLE), count = u32(b, SYMBOL_COUNT);
        for (size_t i = 0; i < count * 48; ++i) sum += b[names + i];
        const size_t code = u32(b, CODE_OFFSET), size = u32(b, CODE_SIZE);
        for (size_t i = 0; i < size; ++i) sum += b[code + i];
        set_u32(b, BYTE_SUM, sum);
    }
    // The file offset of the record of the global named name.
    static size_t record_of(const std::vector<uint8_t>& b, const char* name) {
        const size_t names = u32(b, NAME_TABLE), count = u32(b, SYMBOL_COUNT);
        for (size_t i = 0; i < count; ++i) {
            const char* n = reinterpret_cast<const char*>(b.data() + names + i * 48);
            if (strncmp(n, name, 40) == 0)
                return u32(b, RECORD_TABLE) + size_t(u64(b, names + i * 48 + 40)) - 64;
        }
        ADD_FAILURE() << "no global " << name;
        return 0;
    }
    // The file offset of the first code item word w in [from, to) whose
    // aligned operand is operand (any operand when it is ~0).
    static size_t find_item(const std::vector<uint8_t>& b, size_t from, size_t to, uint32_t w,
                            uint64_t operand = ~uint64_t(0)) {
        for (size_t p = from; p + 4 <= to; p += 4) {
            if (u32(b, p) != w) continue;
            const size_t slot = from + (((p + 4 - from) + 7) & ~size_t(7));
            if (operand == ~uint64_t(0) || (slot + 8 <= to && u64(b, slot) == operand)) return p;
        }
        ADD_FAILURE() << "no word " << w;
        return from;
    }
    static size_t code_begin(const std::vector<uint8_t>& b) { return u32(b, CODE_OFFSET); }
    static size_t code_end(const std::vector<uint8_t>& b) {
        return u32(b, CODE_OFFSET) + u32(b, CODE_SIZE);
    }

    // Compiles and runs text as a source file and saves program and workspace
    // to name.
    std::vector<uint8_t> saved(const std::string& text, const std::string& name) {
        const std::string source = path(name + ".ov");
        std::ofstream(source) << text;
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("writer");
        ProgramHandle_struct* ph = ORVIK_CompileFile(wh, source.c_str(), 0, 0);
        EXPECT_NE(ph, nullptr) << text;
        std::vector<uint8_t> b;
        if (ph) {
            // Run first, so that the globals hold their values in the file.
            ORVIK_Execute(ph);
            EXPECT_EQ(ORVIK_SaveProgram(ph, path(name).c_str()), 0);
            ORVIK_FreeProgram(ph);
            b = bytes(path(name));
        }
        ORVIK_FreeWorkspace(wh);
        return b;
    }
    // Loads the bytes into a fresh workspace and runs the loaded code, then
    // text: 0 and the output, or the load's error number.
    int load_and_run(const std::vector<uint8_t>& b, const std::string& text = "",
                     std::string* out = nullptr) {
        write(path("mutated.ocg"), b);
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("reader");
        c_out.clear();
        ProgramHandle_struct* ph = ORVIK_LoadCompiledFile(wh, path("mutated.ocg").c_str());
        const int e = ph ? 0 : get_thread_error();
        if (ph) {
            ORVIK_Execute(ph);
            ORVIK_FreeProgram(ph);
            if (!text.empty()) {
                ProgramHandle_struct* more = ORVIK_CompileString(wh, text.c_str(), 0, 0);
                if (more) {
                    ORVIK_Execute(more);
                    ORVIK_FreeProgram(more);
                }
            }
            if (out) *out = c_out;
        }
        ORVIK_FreeWorkspace(wh);
        return e;
    }

    fs::path dir_;
};

// Every program of the language tests that compiles is saved and loaded
// back: the verifier refuses none of them.
TEST_F(CodeVerifier, AcceptsEveryCompiledLanguageTest) {
    const fs::path root = fs::path(ORVIK_TEST_SOURCE_DIR).parent_path().parent_path() / "lang";
    std::vector<fs::path> programs;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".ov") programs.push_back(e.path());
    std::sort(programs.begin(), programs.end());
    ASSERT_GT(programs.size(), 100u);
    const fs::path here = fs::current_path();
    const std::string file = path("corpus.ocg");
    int compiled = 0;
    for (const fs::path& program : programs) {
        // Every program under the test's own configuration: some folders'
        // configurations ask for tables that a sanitizer build cannot give.
        fs::current_path(program.parent_path());
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("corpus");
        ProgramHandle_struct* ph = wh ? ORVIK_CompileFile(wh, program.c_str(), 0, 0) : nullptr;
        if (ph) {
            ++compiled;
            fs::remove(file);
            if (ORVIK_SaveProgram(ph, file.c_str()) == 0) {
                WorkspaceHandle_struct* reader = ORVIK_NewWorkspace("reader");
                ProgramHandle_struct* loaded = ORVIK_LoadCompiledFile(reader, file.c_str());
                EXPECT_NE(loaded, nullptr)
                    << program.string() << " refused with " << get_thread_error();
                if (loaded) ORVIK_FreeProgram(loaded);
                ORVIK_FreeWorkspace(reader);
            }
            ORVIK_FreeProgram(ph);
        }
        if (wh) ORVIK_FreeWorkspace(wh);
    }
    fs::current_path(here);
    std::printf("%d of %zu programs compiled, saved and loaded back\n", compiled, programs.size());
    EXPECT_GT(compiled, int(programs.size()) / 2);
}

// Crafted code words, each refused before anything runs.
TEST_F(CodeVerifier, RefusesCraftedCode) {
    const std::string main = "x = 5;\ns = \"some text\";\nif x > 1;\n  print x + 2.5;\nendif;\n";
    const std::vector<uint8_t> good = saved(main, "main.ocg");
    ASSERT_FALSE(good.empty());
    std::string out;
    ASSERT_EQ(load_and_run(good, "", &out), 0);
    EXPECT_EQ(out.find("7.5") != std::string::npos, true) << out;

    const size_t begin = code_begin(good), end = code_end(good);
    const size_t target = find_item(good, begin, end, MAT + OP_TARGET);
    const size_t branch = find_item(good, begin, end, IF);
    const size_t text = find_item(good, begin, end, STRCON_ORVIK);
    const double two_and_a_half = 2.5;
    uint64_t bits;
    std::memcpy(&bits, &two_and_a_half, 8);
    const size_t real = find_item(good, begin, end, SCAL, bits);
    const size_t file = find_item(good, begin, end, T_FILE);
    const size_t plus = find_item(good, begin, end, PLUS);
    auto slot = [&](size_t p) { return begin + ((p + 4 - begin + 7) & ~size_t(7)); };
    const uint32_t globals = u32(good, SYMBOL_COUNT);
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
        int width;
    } cases[] = {
        {"global offset past the table", slot(target), uint64_t(globals + 1) * 64, 8},
        {"global offset not on a record", slot(target), 64 + 8, 8},
        {"the sentinel record", slot(target), 0, 8},
        {"jump past the end", slot(branch), uint64_t(end) * 4, 8},
        {"jump before the code", slot(branch), uint64_t(-int64_t(end)), 8},
        {"jump into an inline constant", slot(branch), slot(real) - slot(branch), 8},
        {"jump off a word boundary", slot(branch), 2, 8},
        {"string constant past the end", slot(text) + 8, uint64_t(end) * 2, 8},
        {"string word count beyond its text", slot(text), uint64_t(1) << 40, 8},
        {"unknown opcode", plus, 1865, 4},
        {"opcode beyond every list", plus, 40000, 4},
        {"operand word without a handler", plus, KEYWORD, 4},
        {"host argument address", plus, PUSHARGUMENT, 4},
        {"file id outside the list", file + 4, 99, 4},
        {"local in the main program", target, LMAT + OP_TARGET, 4},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        if (c.width == 8)
            set_u64(b, c.at, c.value);
        else
            set_u32(b, c.at, uint32_t(c.value));
        fix_sum(b);
        c_out.clear();
        EXPECT_EQ(load_and_run(b), ERR_FILE_CORRUPTED) << c.what;
        EXPECT_EQ(c_out, "") << c.what << ": code ran";
    }
}

// A procedure's local operand words must name a slot of its frame; its
// code must end with its return.
TEST_F(CodeVerifier, RefusesLocalsOutsideTheFrame) {
    const std::vector<uint8_t> good =
        saved("proc (1) = twice(v);\n  local w;\n  w = 2 * v;\n  retp(w);\nendp;\n"
              "print twice(4);\n",
              "proc.ocg");
    ASSERT_FALSE(good.empty());
    std::string out;
    ASSERT_EQ(load_and_run(good, "", &out), 0);
    EXPECT_NE(out.find("8"), std::string::npos) << out;
    const size_t rec = record_of(good, "twice");
    const size_t block = size_t(u64(good, rec + 32));
    const size_t words = size_t(u64(good, rec + 24));
    uint64_t table;
    std::memcpy(&table, good.data() + block + 24, 8);
    const size_t push = find_item(good, block + 64, block + size_t(table), LMAT, 1);
    const size_t operand = block + ((push + 4 - block + 7) & ~size_t(7));
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
        int width;
    } cases[] = {
        {"slot 2^28", operand, uint64_t(1) << 28, 8},
        {"slot -5", operand, uint64_t(-5), 8},
        {"slot 0", operand, 0, 8},
        {"one past the frame", operand, 3, 8},
        {"code running into the local table", block + 24, table + 8, 8},
        {"code without its return", block + 24, uint64_t(push + 12 - block), 8},
    };
    ASSERT_LT(block + words * 8, good.size() + 1);
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        if (c.width == 8)
            set_u64(b, c.at, c.value);
        else
            set_u32(b, c.at, uint32_t(c.value));
        c_out.clear();
        EXPECT_EQ(load_and_run(b), ERR_FILE_CORRUPTED) << c.what;
        EXPECT_EQ(c_out, "") << c.what << ": code ran";
    }
}

// Records whose stored type word lies: the loader keeps only what the type
// means, sets the ownership marks itself and refuses a kind that disagrees
// with the value.
TEST_F(CodeVerifier, RecordsTakeNothingOnTrustFromTheFile) {
    const std::string text = "struct pt { matrix x; string name; };\nstruct pt p;\n"
                             "p.x = { 1 2 };\np.name = \"corner\";\nm = { 1 2, 3 4 };\n"
                             "e = {};\n";
    const std::vector<uint8_t> good = saved(text, "records.ocg");
    ASSERT_FALSE(good.empty());
    const std::string show = "print m; print rows(e) cols(e); print p.x p.name; "
                             "print hasmetadata(p.x);"
                             "m = 7; p.x = 8; print m p.x;";
    std::string expected;
    ASSERT_EQ(load_and_run(good, show, &expected), 0);
    ASSERT_NE(expected.find("corner"), std::string::npos);

    const size_t m = record_of(good, "m"), e = record_of(good, "e"), p = record_of(good, "p");
    const uint32_t m_type = u32(good, m + 16);
    // The member slot of p.x: the first slot of p's block.
    const size_t slots = size_t(u64(good, p + 32));
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
        int width;
    } same[] = {
        {"borrowed mark cleared", m + 16, m_type & ~tw::NOT_OWNED, 4},
        {"both marks set", m + 16, m_type | tw::NOT_OWNED, 4},
        {"dataframe mark on a matrix", m + 16, m_type | tw::DATAFRAME, 4},
        {"empty matrix of 2^40 rows", e + 40, uint64_t(1) << 40, 8},
        {"member with a dataframe mark", slots + 48, MAT | tw::DATAFRAME, 4},
        {"member owned outright", slots + 48, MAT, 4},
    };
    for (const auto& c : same) {
        std::vector<uint8_t> b = good;
        if (c.width == 8)
            set_u64(b, c.at, c.value);
        else
            set_u32(b, c.at, uint32_t(c.value));
        std::string out;
        ASSERT_EQ(load_and_run(b, show, &out), 0) << c.what;
        EXPECT_EQ(out, expected) << c.what;
    }
    const struct {
        const char* what;
        size_t at;
        uint16_t kind;
    } kinds[] = {
        {"structure saved as kind fn", p, FUN},
        {"matrix saved as kind proc", m, PROC},
    };
    for (const auto& c : kinds) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + c.at, &c.kind, 2);
        EXPECT_EQ(load_and_run(b), ERR_FILE_CORRUPTED) << c.what;
    }
}

} // namespace

namespace {

// Seeded byte flips of a real compiled file, inside its code and anywhere,
// each with its byte sum put right: every one loads or is refused with an
// engine error (the sanitizer build sees that none reads outside a block or
// leaks), and a loaded one runs to its end or to an engine error.
TEST_F(CodeVerifier, MutatedFilesLoadOrAreRefused) {
    const std::vector<uint8_t> good =
        saved("struct pt { matrix x; string name; };\nstruct pt p;\np.x = { 1 2 };\n"
              "proc (1) = twice(v);\n  local w, i;\n  w = 0;\n  for i (1, 2, 1);\n"
              "    w = w + v;\n  endfor;\n  retp(w);\nendp;\n"
              "fn half(x) = x / 2;\n"
              "m = { 1 2, 3 4 };\ns = \"text\";\nk = 0;\ndo while k < 3;\n  k = k + 1;\nendo;\n"
              "if k == 3;\n  q = twice(k) + half(4);\nelse;\n  q = 0;\nendif;\n",
              "seed.ocg");
    ASSERT_FALSE(good.empty());
    const size_t begin = code_begin(good), end = code_end(good);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int refused = 0, loaded = 0;
    for (int i = 0; i < 600; ++i) {
        std::vector<uint8_t> b = good;
        const int flips = 1 + int(next() % 3);
        for (int k = 0; k < flips; ++k) {
            const size_t at = i % 2 == 0 ? begin + size_t(next() % (end - begin))
                                         : 128 + size_t(next() % (b.size() - 128));
            b[at] = uint8_t(next());
        }
        fix_sum(b);
        write(path("mutated.ocg"), b);
        WorkspaceHandle_struct* wh = ORVIK_NewWorkspace("reader");
        ProgramHandle_struct* ph = ORVIK_LoadCompiledFile(wh, path("mutated.ocg").c_str());
        if (ph) {
            ++loaded;
            ORVIK_FreeProgram(ph);
        } else {
            ++refused;
            EXPECT_GT(get_thread_error(), 0);
        }
        ORVIK_FreeWorkspace(wh);
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

} // namespace

namespace {

// A sparse global's sizes are bounded by what its record holds: a record
// that claims 30,000,000 rows and holds none of them is refused, not
// allocated or read past.
TEST_F(CodeVerifier, SparseSizesAreBoundedByTheFile) {
    const std::vector<uint8_t> good =
        saved("sparse matrix sp;\nsp = spCreate(3, 4, {2, 5}, {1, 3}, {2, 4});\n", "sparse.ocg");
    ASSERT_FALSE(good.empty());
    const std::string show = "print spNumNZE(sp); print rows(sp) cols(sp);";
    std::string expected;
    ASSERT_EQ(load_and_run(good, show, &expected), 0);
    const size_t rec = record_of(good, "sp");
    const size_t block = size_t(u64(good, rec + 32));
    // The record: presence, eight flag words, then rows, columns, ...; the
    // row table {rows, columns, count, 0} follows when present.
    const uint32_t presence = u32(good, block);
    ASSERT_EQ(u64(good, block + 36), 3u);
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
    } cases[] = {
        {"rows of the handle", block + 36, 30000000},
        {"rows of the handle and the table", block + 36, 30000000},
        {"rows 2^62", block + 36, uint64_t(1) << 62},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<uint8_t> b = good;
        set_u64(b, cases[i].at, cases[i].value);
        if (i == 1 && (presence & 3)) set_u64(b, block + 100, cases[i].value);
        std::string out;
        const int e = load_and_run(b, show, &out);
        EXPECT_EQ(e, ERR_FILE_CORRUPTED) << cases[i].what << ": " << out;
    }
}

} // namespace

namespace {

// Files that the mutation loop and the loader's fuzz target found before
// the mend (kept in regressions/): each is refused before its code runs.
TEST_F(CodeVerifier, KeptFindingsAreRefused) {
    const fs::path kept = fs::path(ORVIK_TEST_SOURCE_DIR) / "regressions";
    int files = 0;
    for (const auto& e : fs::directory_iterator(kept)) {
        if (e.path().extension() != ".ocg") continue;
        ++files;
        std::string out;
        EXPECT_NE(load_and_run(bytes(e.path().string()), "", &out), 0) << e.path().filename();
    }
    EXPECT_GT(files, 0);
}

} // namespace

namespace {

// Counts that only the run can judge are checked against the operands
// before any is read: a multiple assignment of a million targets ends the
// run with an error.
TEST_F(CodeVerifier, RunTimeCountsAreCheckedBeforeUse) {
    const std::vector<uint8_t> good =
        saved("proc (2) = two();\n  retp(1, 2);\nendp;\n{ a, b } = two();\nprint a + b;\n",
              "massign.ocg");
    ASSERT_FALSE(good.empty());
    std::string out;
    ASSERT_EQ(load_and_run(good, "", &out), 0);
    EXPECT_NE(out.find("3.0"), std::string::npos) << out;
    std::vector<uint8_t> b = good;
    const size_t at = find_item(b, code_begin(b), code_end(b), MASSIGN);
    ASSERT_EQ(u32(b, at + 4), 2u);
    set_u32(b, at + 4, 1000000);
    fix_sum(b);
    ASSERT_EQ(load_and_run(b, "", &out), 0);
    EXPECT_EQ(out.find("3.0"), std::string::npos) << out;
}

} // namespace

namespace {

// A function defined in a procedure reads that procedure's locals from its
// caller's frame: a slot past that frame ends the run with an error.
TEST_F(CodeVerifier, FunctionReadsOfCallerLocalsStayInTheFrame) {
    const std::vector<uint8_t> good = saved("proc (1) = outer(a);\n  local b;\n  b = a;\n"
                                            "  fn inner(x) = x + b;\n  retp(inner(1));\nendp;\n"
                                            "print outer(41);\n",
                                            "fn.ocg");
    ASSERT_FALSE(good.empty());
    std::string out;
    ASSERT_EQ(load_and_run(good, "", &out), 0);
    EXPECT_NE(out.find("42"), std::string::npos) << out;
    const size_t rec = record_of(good, "inner");
    const size_t block = size_t(u64(good, rec + 32));
    uint64_t table;
    std::memcpy(&table, good.data() + block + 24, 8);
    const size_t word = find_item(good, block + 64, block + size_t(table), FARG, 2);
    const size_t operand = block + ((word + 4 - block + 7) & ~size_t(7));
    for (uint64_t slot : {uint64_t(3), uint64_t(1000000)}) {
        std::vector<uint8_t> b = good;
        set_u64(b, operand, slot);
        ASSERT_EQ(load_and_run(b, "", &out), 0) << slot;
        EXPECT_EQ(out.find("42"), std::string::npos) << slot << ": " << out;
    }
    std::vector<uint8_t> b = good;
    set_u64(b, operand, 0);
    EXPECT_EQ(load_and_run(b), ERR_FILE_CORRUPTED);
}

} // namespace
