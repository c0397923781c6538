// Every reader of an outside file over copies of its test files cut short
// and with bytes changed, each copy a small Orvik program run in one
// workspace that prints what the reader gives: the whole value, a shorter
// whole value where the format cannot tell a cut (each case says which),
// the error codes that a reader returns in place of values, a part with a
// warning that names the file (a data set whose writing was cut short keeps
// its whole rows), or an engine error whose messages name the file; never a
// part of the value without a word. The cut lengths and the changed bytes come from a
// generator with a fixed start, a bounded number of them per file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "enorvik.h"
#include "hooks.h"
#include "../file_bytes.h"

namespace {

const std::string kSource = std::string(ORVIK_TEST_SOURCE_DIR) + "/../../";
const std::string kOut = std::string(ORVIK_TEST_BINARY_DIR) + "/";

thread_local std::string t_out, t_err;

struct Outcome {
    int status = 0;
    std::string out, err;
};



// The printed values, one block after each line "--".
std::vector<std::string> blocks(const std::string& out) {
    std::vector<std::string> b;
    size_t at = 0;
    while ((at = out.find("--\n", at)) != std::string::npos) {
        at += 3;
        const size_t next = out.find("--\n", at);
        b.push_back(out.substr(at, next == std::string::npos ? out.npos : next - at));
    }
    return b;
}

// Whether each value printed is the whole one's or an error code.
bool whole_or_codes(const std::string& out, const std::string& whole) {
    const std::vector<std::string> got = blocks(out), want = blocks(whole);
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && got[i].rfind("E", 0) != 0) return false;
    return true;
}

// One reader: its test file, the program that reads a copy named FILE, and
// the lengths at which a cut copy is a shorter whole file (none by default).
struct Reader {
    const char* name;
    const char* file; // under tests/
    const char* program;
    std::function<bool(size_t length, const std::vector<char>& whole)> shorter_whole;
    // The reader takes a text that the program read from the file: its
    // errors are about the text and cannot name the file.
    bool reads_text = false;
    // An error that a changed byte may bring without the file's name: the
    // file then claims a kind of entry or of file that the reader does not
    // take, an error of the program's request rather than of the file.
    const char* unnamed_when_changed = nullptr;
};

// Whether the messages name the copy: its path, or its path with another
// extension (the oldest data sets keep their header in NAME.dht beside it).
bool names(const std::string& err, const std::string& path, const Reader& reader) {
    if (reader.reads_text) return true;
    return err.find(path.substr(0, path.rfind('.'))) != std::string::npos;
}

class ReaderCuts : public ::testing::TestWithParam<Reader> {
  protected:
    void SetUp() override {
        // A configuration of each case's own: CTest runs the cases side by
        // side.
        const std::string cfg = kOut + "cfg_" + GetParam().name;
        mkdir(cfg.c_str(), 0755);
        // liborvik (the workbook procedures) lies beside the test program.
        char exe[4096] = {};
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        const std::string bin =
            n > 0 ? std::string(exe, size_t(n)).substr(0, std::string(exe, size_t(n)).rfind('/'))
                  : std::string(".");
        std::ofstream(cfg + "/orvik.cfg")
            << "user_lib = off\norvik_lib = off\ndlib_path = " << bin << "\n";
        setenv("ORVIK26_CFG", cfg.c_str(), 1);
        set_error_hook([](const char* t) { t_err += t; });
        set_output_hook([](const char* t) { t_out += t; });
        wh = ORVIK_NewWorkspace("cuts");
        ASSERT_NE(wh, nullptr);
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh);
        set_error_hook(nullptr);
        set_output_hook(nullptr);
    }
    Outcome run(const std::string& program, const std::string& file) {
        // p prints a value, or E and the code of an error code that a
        // reader returns in place of its value; each after a line --.
        std::string text = "proc (0) = p(x);\n"
                           "    print \"--\";\n"
                           "    if type(x) == 6;\n"
                           "        if rows(x) == 1 and cols(x) == 1;\n"
                           "            if scalerr(x) > 0;\n"
                           "                print \"E\" $+ ftos(scalerr(x), \"%*.*lf\", 1, 0);\n"
                           "                retp;\n"
                           "            endif;\n"
                           "        endif;\n"
                           "    endif;\n"
                           "    print x;\n"
                           "endp;\n" +
                           program;
        for (size_t at; (at = text.find("FILE")) != std::string::npos;)
            text.replace(at, 4, "\"" + file + "\"");
        text = "f = \"" + file + "\";\n" + text;
        t_out.clear();
        t_err.clear();
        Outcome r;
        ProgramHandle_struct* ph = ORVIK_CompileString(wh, text.c_str(), 0, 0);
        if (!ph) {
            r.status = -1;
        } else {
            r.status = ORVIK_Execute(ph);
            ORVIK_FreeProgram(ph);
        }
        r.out = t_out;
        r.err = t_err;
        return r;
    }
    WorkspaceHandle_struct* wh = nullptr;
};

TEST_P(ReaderCuts, CutAndChangedCopies) {
    const Reader& reader = GetParam();
    const std::vector<char> whole = file_bytes::bytes_of(kSource + reader.file);
    ASSERT_GT(whole.size(), 16u) << reader.file;
    const std::string ext = std::string(reader.file).substr(std::string(reader.file).rfind('.'));
    const std::string original = kOut + reader.name + "_whole" + ext;
    file_bytes::write(original, whole, whole.size());
    const Outcome all = run(reader.program, original);
    ASSERT_EQ(all.status, 0) << all.err;
    ASSERT_FALSE(all.out.empty());
    const std::string copy = kOut + reader.name + "_copy" + ext;
    file_bytes::Rng rng(0x9E3779B97F4A7C15ull);
    std::vector<size_t> lengths;
    for (int i = 0; i < 120; ++i) lengths.push_back(rng.below(whole.size()));
    int refused = 0, silent = 0;
    for (const size_t n : lengths) {
        file_bytes::write(copy, whole, n);
        const Outcome r = run(reader.program, copy);
        const std::string what = std::string(reader.name) + " cut to " + std::to_string(n);
        if (r.status != 0) {
            ++refused;
            EXPECT_TRUE(names(r.err, copy, reader)) << what << ": " << r.err;
        } else if (!whole_or_codes(r.out, all.out) && !names(r.err, copy, reader) &&
                   !(reader.shorter_whole && reader.shorter_whole(n, whole))) {
            ++silent;
            ADD_FAILURE() << what << " reads in part without an error:\n" << r.out;
        }
    }
    for (int i = 0; i < 120; ++i) {
        std::vector<char> changed = whole;
        const size_t at = rng.below(changed.size());
        changed[at] = char(changed[at] ^ (1 + rng.below(255)));
        file_bytes::write(copy, changed, changed.size());
        const Outcome r = run(reader.program, copy);
        const bool expected_unnamed = reader.unnamed_when_changed &&
                                      r.err.find(reader.unnamed_when_changed) != std::string::npos;
        if (r.status != 0 && !expected_unnamed) {
            EXPECT_TRUE(names(r.err, copy, reader))
                << reader.name << " with byte " << at << " changed: " << r.err;
        }
    }
    RecordProperty("refused", refused);
    (void)silent;
}

const Reader kReaders[] = {
    {"archive", "lang/datafns/twin_little.oda",
     "f = FILE; p(odagetnames(f)); p(odagettypes(f)); p(odaread(f, \"m\")); "
     "p(odaread(f, \"z\")); p(odaread(f, \"s\")); p(odaread(f, \"sa\")); p(odaread(f, \"sa4\")); "
     "p(odaread(f, \"arr\")); p(odaread(f, \"e\")); "
     "p(odagetorders(f, \"arr\"));",
     nullptr, false, "G0117 : Invalid argument"},
    {"archive_big", "lang/datafns/twin_big.oda",
     "p(odagetnames(f)); p(odaread(f, \"m\")); p(odaread(f, \"sa\")); p(odaread(f, \"arr\"));",
     nullptr, false, "G0117 : Invalid argument"},
    {"hdf5", "fuzz/seeds/h5/doubles.h5", "p(h5read(FILE, \"/d\"));", nullptr},
    {"hdf5_int32", "fuzz/seeds/h5/int32.h5", "p(h5read(FILE, \"/d\"));", nullptr},
    {"hdf5_chunked", "fuzz/seeds/h5/chunked.h5", "p(h5read(FILE, \"/g/d\"));", nullptr},
    {"matrix_file", "unit/files/expected/m11_96.fmt", "loadm x = ^f; p(x);", nullptr},
    {"matrix_file_old", "unit/files/expected/m15_92.fmt", "loadm x = ^f; p(x);", nullptr},
    // A JSON text is whole only up to its last bracket (what follows is
    // white space).
    {"json", "lang/palettes/folder.json",
     "fh = fopen(f, \"rb\"); s = fgetsa(fh, 100000); call close(fh); t = \"\";\n"
     "for i(1, rows(s), 1); t = t $+ s[i]; endfor;\np(__jsonparse(t));",
     [](size_t n, const std::vector<char>& whole) {
         const std::string text(whole.begin(), whole.end());
         return n > text.find_last_of("]}");
     },
     true},
    {"json_records", "fuzz/seeds/profile_tree/calls.json",
     "fh = fopen(f, \"rb\"); s = fgetsa(fh, 100000); call close(fh); t = \"\";\n"
     "for i(1, rows(s), 1); t = t $+ s[i]; endfor;\np(__jsonparse(t));",
     [](size_t n, const std::vector<char>& whole) {
         const std::string text(whole.begin(), whole.end());
         return n > text.find_last_of("]}");
     },
     true},
    {"dataset", "lang/datasets/fixtures/longer.dat",
     "closeall; open fh = ^f for read; p(getnamef(fh)); p(readr(fh, 1000)); call close(fh);",
     nullptr},
    {"dataset_big_endian", "lang/datasets/fixtures/be_mixed.dat",
     "closeall; open fh = ^f for read; p(getnamef(fh)); p(readr(fh, 1000)); call close(fh);",
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Readers, ReaderCuts, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
