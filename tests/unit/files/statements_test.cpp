// The load and save statements' handlers as the executer calls them: their
// code words (flag word, text flag, format level, operand kind and offset),
// the path forms that set the load and save directories, the completion of
// names with the kind's directory and extension, and the errors they post.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "error_numbers.h"
#include "exec_context.h"
#include "files.h"
#include "errors.h"
#include "files/files_intrinsics.h"
#include "hooks.h"
#include "files/matrix_files.h"
#include "print.h"
#include "ndarray.h"
#include "value.h"
#include "workspace.h"

namespace {

// Reads in binary so that files compare byte for byte. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// This path ends in a slash and kFixtures does not: the load tests check that the path form adds
// it.
const std::string kExpected = std::string(ORVIK_TEST_SOURCE_DIR) + "/expected/";
const std::string kFixtures = std::string(ORVIK_TEST_SOURCE_DIR) + "/../../lang/files/fixtures";

// Code words after an opcode, 8-byte aligned as the program buffer is.
struct Code {
    alignas(8) uint32_t words[8] = {};
    const char* pc() const { return reinterpret_cast<const char*>(words); }
};

// Holds a workspace, a context and a value stack on which the handlers run without the executer.
// Operands start at slot 1 and the frame's locals at slot 20, so the two do not overlap.
class Statements : public ::testing::Test {
  protected:
    void SetUp() override {
        ws_ = std::make_unique<WorkspaceInfo>();
        ws_->file_permissions = 0666;
        ctx_ = std::make_unique<ExecContext>();
        ctx_->frame = &ctx_->frames[0];
        ctx_->frame->top = 0;
        // Local slot 0 is therefore stack_[20], the variable that save() names by default with
        // LMAT and place 0.
        ctx_->frame->base = 20;
        dir_ = std::string(ORVIK_TEST_BINARY_DIR) + "/statements_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        stack_.resize(40);
    }
    void TearDown() override {
        // Values are released while the workspace passed to the release still exists.
        for (ValueDescriptor& v : stack_) value_release(ws_.get(), &v);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // A failed ASSERT returns from this helper only, not from the test that called it.
    void put_string(int slot, const std::string& text) {
        ASSERT_EQ(value_set_string_copy(&stack_[slot], text.c_str()), 0);
    }
    // Runs one save with the name or path in slot 1. Flag 0 is the path form, which sets the save
    // directory; flag 1 writes the variable given by kind and place.
    int save(int level, uint32_t flag, uint32_t kind = LMAT, uint64_t place = 0) {
        Code c;
        c.words[0] = flag;
        c.words[1] = uint32_t(level);
        c.words[2] = kind;
        // The 8-byte offset starts at word 4, so word 3 is left as padding and the offset stays
        // aligned.
        std::memcpy(&c.words[4], &place, 8);
        const char* pc = c.pc();
        const int r = op_save(ws_.get(), ctx_.get(), stack_.data(), hash_, &pc, 1);
        // The handler must step over exactly its own words, or the executer would go on in the
        // middle of an operand: 6 words (24 bytes) for the item form, 2 for the path form.
        EXPECT_EQ(pc, c.pc() + (flag ? 24 : 8));
        return r;
    }
    // Runs one load. The path form has its path in slot 1 and takes one code word; the item form
    // has the name in slot 2 and takes two, the second being the text flag.
    int load(int kind, uint32_t flag, uint32_t text_flag = 0) {
        Code c;
        c.words[0] = flag;
        c.words[1] = text_flag;
        const char* pc = c.pc();
        const int top = flag ? 2 : 1;
        const int r =
            load_symbol_value(ws_.get(), ctx_.get(), stack_.data(), hash_, top, &pc, kind);
        EXPECT_EQ(pc, c.pc() + (flag ? 8 : 4));
        return r;
    }
    std::unique_ptr<WorkspaceInfo> ws_;
    std::unique_ptr<ExecContext> ctx_;
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* hash_ = nullptr;
    std::string dir_;
};

TEST_F(Statements, SaveWritesTheVariableUnderTheSaveDirectory) {
    put_string(1, dir_ + "\\");
    EXPECT_EQ(save(96, 0), 0);
    // The trailing backslash is turned into a slash, and no second one is added.
    EXPECT_EQ(std::string(ws_->save_path), dir_ + "/");
    // The variable is local slot 0 of the frame: a scalar, written as 1 x 1.
    value_set_scalar(&stack_[20], 2.5);
    // Both levels write the same file, because "x.v1" loses its ".v1" and becomes "x.fmt". Each
    // result must therefore be compared before the next pass overwrites it.
    for (int level : {96, 92}) {
        put_string(1, "x.v1");
        EXPECT_EQ(save(level, 1), 0);
        EXPECT_EQ(read_file(dir_ + "/x.fmt"),
                  read_file(kExpected + "m11_" + std::to_string(level) + ".fmt"));
    }
    EXPECT_EQ(type_code(&stack_[20]), uint32_t(SCALAR)); // the variable is left as it was
    // A string array at level 92 is still written in the current format.
    const char* texts[] = {""};
    ASSERT_EQ(value_set_string_array(&stack_[20], 1, 1, texts), 0);
    // The extension follows the type of the value: a string array goes to ".fst", a matrix to
    // ".fmt".
    put_string(1, "sa");
    EXPECT_EQ(save(92, 1), 0);
    EXPECT_EQ(read_file(dir_ + "/sa.fst"), read_file(kExpected + "sa11.fst"));
    EXPECT_EQ(type_code(&stack_[20]), uint32_t(STRARRAY));
    EXPECT_NE(stack_[20].data, nullptr);
}

TEST_F(Statements, SaveFailuresStopTheStatement) {
    // The directory is set directly, without running the path form first.
    set_directory(ws_->save_path, sizeof ws_->save_path, dir_.c_str());
    const double orders[] = {2, 2, 2};
    ASSERT_EQ(array_value_alloc(&stack_[20], 3, orders, 0), 0);
    put_string(1, "arr");
    EXPECT_LT(save(92, 1), 0); // 120: no array at the legacy level
    put_string(1, "arr");
    EXPECT_EQ(save(96, 1), 0);
    struct stat st;
    ASSERT_EQ(stat((dir_ + "/arr.fmt").c_str(), &st), 0);
    // Eight elements (2 x 2 x 2) of 8 bytes follow 144 bytes that are not element data: 208 bytes
    // in all.
    EXPECT_EQ(st.st_size, 144 + 8 * 8);
    put_string(1, "/nonexistent-orvik-dir/arr");
    EXPECT_LT(save(96, 1), 0); // 534
}

TEST_F(Statements, LoadCompletesTheNameFromTheKind) {
    put_string(1, kFixtures);
    EXPECT_EQ(load(MAT, 0), 0);
    // Only the MAT directory is set here, yet the ARRAY case below finds its file too, so both
    // kinds share it.
    EXPECT_EQ(std::string(ws_->loadm_path), kFixtures + "/");
    struct Case {
        int kind;
        const char* name;
        int type; // 0: refused
    } cases[] = {
        {MAT, "oldest_a", MAT},
        {MAT, "be_matrix", MAT},
        {ARRAY, "be_matrix", ARRAY},
        {MAT, "be_array", ARRAY},
        // A legacy string file named with ".fmt" is read; without the
        // extension the matrix kind refuses it.
        {MAT, "legacy_string.fmt", STRING},
        {MAT, "legacy_string", 0},
        {MAT, "missing", 0},
    };
    // The kind asked for and the type that comes back can differ: an array file loaded as MAT
    // stays an array, and a matrix file loaded as ARRAY becomes one.
    for (const Case& c : cases) {
        value_set_scalar(&stack_[1], 0);
        put_string(2, c.name);
        const int r = load(c.kind, 1);
        if (c.type) {
            // The result is the new top of the stack: the loaded value has replaced the name in
            // slot 2.
            EXPECT_EQ(r, 2) << c.name;
            EXPECT_EQ(type_code(&stack_[2]), uint32_t(c.type)) << c.name;
        } else {
            EXPECT_LT(r, 0) << c.name;
        }
        // Released after a refused load as well, so the handler has to leave slot 2 in a state
        // that can be released.
        value_release(ws_.get(), &stack_[2]);
    }
}

TEST_F(Statements, BracketLoadsReadTextFilesByTheirFullName) {
    put_string(1, kFixtures);
    EXPECT_EQ(load(MAT, 0), 0);
    value_set_scalar(&stack_[1], 0);
    put_string(2, "blanks.txt");
    // Text flag 1 makes this a text load: the name keeps its ".txt", but is still looked up in the
    // directory set above.
    EXPECT_EQ(load(MAT, 1, 1), 2);
    EXPECT_EQ(stack_[2].rows, 3);
    EXPECT_EQ(static_cast<double*>(stack_[2].data)[2], 3.0);
    value_release(ws_.get(), &stack_[2]);
    put_string(2, "no_such.txt");
    EXPECT_LT(load(MAT, 1, 1), 0);
}

TEST_F(Statements, OperandCountAndKindAreChecked) {
    put_string(1, "x");
    Code c;
    c.words[0] = 1;
    const char* pc = c.pc();
    // One operand where the item form needs two.
    EXPECT_LT(load_symbol_value(ws_.get(), ctx_.get(), stack_.data(), hash_, 1, &pc, MAT), 0);
    put_string(1, "x");
    // The first call may have moved pc, so it is set back to the start of the code words.
    pc = c.pc();
    EXPECT_LT(load_symbol_value(ws_.get(), ctx_.get(), stack_.data(), hash_, 1, &pc, SCALAR), 0);
}

} // namespace

namespace {

// The hook receives nothing but the record, so the copies are collected in a global for the test
// to read afterwards.
std::vector<formatted_error> g_records;
void keep_record(const formatted_error* r) {
    g_records.push_back(*r);
}

TEST_F(Statements, LongMessagesArePostedInPiecesOf2045Characters) {
    const FmtErrorHookFn previous = get_fmt_error_hook();
    set_fmt_error_hook(keep_record);
    g_records.clear();
    std::string text;
    // 5000 characters, which split into pieces of 2045, 2045 and 910, each posted with a newline
    // of its own.
    for (int i = 0; i < 500; ++i) text += "0123456789";
    put_string(1, text);
    EXPECT_EQ(intrinsic_errorlog(ws_.get(), ctx_.get(), stack_.data(), hash_, 1), 0);
    // An empty message posts no record: the four expected below are three pieces and the "w".
    put_string(1, "");
    EXPECT_EQ(intrinsic_warninglog(ws_.get(), ctx_.get(), stack_.data(), hash_, 1), 0);
    ctx_->line = 7;
    put_string(1, "w");
    EXPECT_EQ(intrinsic_warninglogat(ws_.get(), ctx_.get(), stack_.data(), hash_, 1), 0);
    // Put back before the first ASSERT, which could otherwise leave the test with the hook still
    // installed.
    set_fmt_error_hook(previous);
    ASSERT_EQ(g_records.size(), 4u);
    EXPECT_EQ(std::string(g_records[0].text), text.substr(0, 2045) + "\n");
    EXPECT_EQ(std::string(g_records[1].text), text.substr(2045, 2045) + "\n");
    EXPECT_EQ(std::string(g_records[2].text), text.substr(4090) + "\n");
    EXPECT_EQ(g_records[0].kind, uint32_t(ERROR_KIND_ERROR));
    EXPECT_EQ(g_records[0].number, 0);
    EXPECT_EQ(g_records[0].line, 0u);
    EXPECT_EQ(std::string(g_records[3].text), "w\n");
    EXPECT_EQ(g_records[3].kind, uint32_t(ERROR_KIND_WARNING));
    EXPECT_EQ(g_records[3].line, 7u);
}

} // namespace

namespace {

// Text adds up over several calls until a test clears it, so one check can cover the output of a
// whole sequence.
std::string g_shown;
void keep_text(const char* text) {
    g_shown += text;
}

class OutputStatements : public Statements {
  protected:
    // Runs one output or command log statement without operands and collects what it shows. The
    // sub-codes used are 1 for off, 2 for on, 3 for reset and 4 for a report of the state.
    int run(int (*op)(WorkspaceInfo*, ExecContext*, ValueDescriptor*, tbbAddressHash*, const char**,
                      int),
            uint32_t sub) {
        Code c;
        c.words[0] = sub;
        const char* pc = c.pc();
        const OutputHookFn previous = get_output_hook();
        set_output_hook(keep_text);
        const int r = op(ws_.get(), ctx_.get(), stack_.data(), hash_, &pc, 0);
        set_output_hook(previous);
        return r;
    }
};

TEST_F(OutputStatements, OnAppendsResetTruncatesOffCloses) {
    output_state_load(ctx_.get());
    g_shown.clear();
    EXPECT_EQ(run(op_output, 4), 0);
    EXPECT_EQ(g_shown, "Output file: output.out is closed\n");
    EXPECT_EQ(run(op_output, 1), 0); // OFF with no file open
    const std::string path = dir_ + "/out.txt";
    // Old content tells appending from truncating. The temporary stream closes at the end of this
    // statement, so the text is in the file before the handler opens it.
    std::ofstream(path) << "old\n";
    std::snprintf(ctx_->output_name, sizeof ctx_->output_name, "%s", path.c_str());
    EXPECT_EQ(run(op_output, 2), 0);
    ASSERT_NE(ctx_->output_handle, 0u);
    // Writes through the handle the statement stored, in place of a program's own output.
    file_handle_write(ws_.get(), int(ctx_->output_handle), "new\n", 4);
    g_shown.clear();
    run(op_output, 4);
    EXPECT_EQ(g_shown, "Output file: " + path + " is open\n");
    EXPECT_EQ(run(op_output, 1), 0);
    EXPECT_EQ(ctx_->output_handle, 0u);
    // Read only after OFF has closed the file.
    EXPECT_EQ(read_file(path), "old\nnew\n");
    // Reset works from the closed state too: it opens the file and drops both lines.
    EXPECT_EQ(run(op_output, 3), 0);
    EXPECT_NE(ctx_->output_handle, 0u);
    run(op_output, 1);
    EXPECT_EQ(read_file(path), "");
    EXPECT_LT(run(op_output, 9), 0);
}

TEST_F(OutputStatements, TheCommandLogNeedsAName) {
    g_shown.clear();
    EXPECT_EQ(run(op_comlog, 4), 0);
    EXPECT_LT(run(op_comlog, 2), 0);
    // Two messages that differ only in the final period: the report gives the first and succeeds,
    // ON gives the second and fails.
    EXPECT_EQ(g_shown, "No command log file specified\nNo command log file specified.\n");
    const std::string path = dir_ + "/log.txt";
    std::ofstream(path) << "earlier\n";
    std::snprintf(ws_->command_log_name, sizeof ws_->command_log_name, "%s", path.c_str());
    EXPECT_EQ(run(op_comlog, 3), 0);
    EXPECT_EQ(ws_->command_log_on, 1u);
    // Reset empties the file at once, while the log is still on.
    EXPECT_EQ(read_file(path), "");
    g_shown.clear();
    run(op_comlog, 4);
    run(op_comlog, 1);
    run(op_comlog, 4);
    // OFF itself shows nothing; both lines come from the reports before and after it.
    EXPECT_EQ(g_shown,
              "Command log file: " + path + " is open\nCommand log file: " + path + " is closed\n");
    // OFF keeps the name, so ON succeeds without a new one.
    EXPECT_EQ(run(op_comlog, 2), 0);
    EXPECT_EQ(ws_->command_log_on, 1u);
}

} // namespace
