// Posting messages: run-time and compile texts by kind, the record handed to
// the hook, the limit per counter, the error logs and the error-list file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "errors.h"
#include "hooks.h"

namespace {

// Holds everything the text hook received since the last clear, joined without separators. A test
// that checks several messages one by one has to clear it between them.
std::string g_text;
std::vector<formatted_error> g_records;

void capture_text(const char* text) {
    g_text += text;
}
// Keeps a copy of the record, not the pointer, so a test can look at it after the posting call has
// returned.
void capture_record(const formatted_error* r) {
    g_records.push_back(*r);
}

// A file that cannot be opened reads as an empty string, so a missing log shows up as a text
// mismatch and not as an error of its own.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The strings are copied without a length check: file may have at most 1023 characters, text and
// name at most 2047 each, so that the terminating zero still fits.
formatted_error make_record(int number, uint32_t line, uint32_t kind, uint32_t plain,
                            const char* file, const char* text, const char* name) {
    formatted_error r;
    memset(&r, 0, sizeof r);
    r.number = number;
    r.line = line;
    r.kind = kind;
    r.name_plain = plain;
    strcpy(r.file, file);
    strcpy(r.text, text);
    strcpy(r.name, name);
    return r;
}

class Posting : public ::testing::Test {
  protected:
    // The capture buffers are globals and outlive each fixture, so they are emptied before the
    // hooks are set. The zeroed workspace has an empty error_log_path; a test that wants a log
    // file sets the path itself.
    void SetUp() override {
        g_text.clear();
        g_records.clear();
        set_error_hook(capture_text);
        set_fmt_error_hook(capture_record);
        ws = WorkspaceInfo{};
        ctx = ExecContext{};
        ctx.ws = &ws;
    }
    // The hooks are not part of the fixture and would stay set after it, so later tests would go
    // on writing into the capture buffers.
    void TearDown() override {
        set_error_hook(nullptr);
        set_fmt_error_hook(nullptr);
    }
    WorkspaceInfo ws;
    ExecContext ctx;
};

// The number is padded with zeros to four digits, 25 becoming G0025. A name follows the text in
// quotes; a null name leaves out the quotes as well. The result is -1 whatever the number.
TEST_F(Posting, RuntimeErrorsShowTheNumberAsGFourDigits) {
    struct {
        int number;
        const char* name;
        const char* expected;
    } cases[] = {
        {25, "xx", "error G0025 : Undefined symbol 'xx'\n"},
        {6, nullptr, "error G0006 : Statement too long\n"},
        {744, nullptr, "error G0744 : Missing required argument\n"},
    };
    for (const auto& c : cases) {
        g_text.clear();
        // A new counter for each case, so that the limit of three messages per counter plays no
        // part here.
        uint32_t counter = 0;
        EXPECT_EQ(post_runtime_error(&ctx, nullptr, c.number, c.name, 0, 0, nullptr, 0, &counter),
                  -1);
        EXPECT_EQ(g_text, c.expected) << c.number;
    }
}

// The record holds the name bare; the quotes around 'xx' are added when it is printed, because
// name_plain is 0. The position goes on a second line, after a tab.
TEST_F(Posting, RecordReachesTheHookWithItsFields) {
    uint32_t counter = 0;
    post_runtime_error(&ctx, "/home/u/a.orv", 25, "xx", 0, 12, nullptr, 0, &counter);
    ASSERT_EQ(g_records.size(), 1u);
    const formatted_error& r = g_records[0];
    EXPECT_EQ(r.number, 25);
    EXPECT_EQ(r.line, 12u);
    EXPECT_EQ(r.kind, 0u);
    EXPECT_EQ(r.name_plain, 0u);
    EXPECT_STREQ(r.file, "/home/u/a.orv");
    EXPECT_STREQ(r.text, "Undefined symbol");
    EXPECT_STREQ(r.name, "xx");
    EXPECT_EQ(g_text, "error G0025 : Undefined symbol 'xx'\n\t/home/u/a.orv, line 12\n");
}

TEST_F(Posting, AtMostThreeMessagesPerCounter) {
    uint32_t counter = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(post_runtime_error(&ctx, nullptr, 30, nullptr, 0, i + 1, nullptr, 0, &counter),
                  -1);
    EXPECT_EQ(g_records.size(), 3u);
    EXPECT_EQ(g_records.back().line, 3u);

    // The counter counts attempts, not messages shown: after four posts it reads 4, while only
    // three new records arrive (3 + 3 = 6). Starting from its own zero, it is not affected by the
    // counter used up above.
    uint32_t statement = 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(post_compile_error(nullptr, nullptr, 91, "n", 0, 0, nullptr, 0, &statement, 0),
                  0);
    EXPECT_EQ(statement, 4u);
    EXPECT_EQ(g_records.size(), 6u);

    // Number 0 posts nothing and is not counted.
    uint32_t quiet = 0;
    post_runtime_error(&ctx, nullptr, 0, "x", 0, 0, nullptr, 0, &quiet);
    post_compile_error(nullptr, nullptr, 0, "x", 0, 0, nullptr, 0, &quiet, 0);
    EXPECT_EQ(quiet, 0u);
    EXPECT_EQ(g_records.size(), 6u);
}

TEST_F(Posting, SourceDirectivePositionUsedWhenTheRunHasNoLine) {
    struct {
        uint32_t line;
        const char* expected_file;
        uint32_t expected_line;
    } cases[] = {
        {0, "gen.orv", 40},
        {7, "run.orv", 7},
    };
    for (const auto& c : cases) {
        g_records.clear();
        post_runtime_error(&ctx, "run.orv", 30, nullptr, 0, c.line, "gen.orv", 40, nullptr);
        ASSERT_EQ(g_records.size(), 1u);
        EXPECT_STREQ(g_records[0].file, c.expected_file) << c.line;
        EXPECT_EQ(g_records[0].line, c.expected_line) << c.line;
    }
}

// The kind decides the layout. Kind 0 starts with "error", with the number only if it is not 0.
// Kind 1 is a call-stack line whose text is the procedure name, an empty one showing as <main>.
// Kind 2 drops the prefix and puts the name after the line break, so its output can end without
// one. Kind 3 indents the text by a blank. With name_plain set, the name is printed without
// quotes.
TEST_F(Posting, PrintedTextsByKind) {
    struct {
        formatted_error record;
        const char* expected;
    } cases[] = {
        {make_record(0, 0, 0, 0, "", "plain message", ""), "error : plain message\n"},
        {make_record(0, 0, 2, 0, "", "just text", ""), "just text\n"},
        {make_record(41, 0, 0, 1, "", "Argument must be scalar", ": sqrt : 2nd input"),
         "error G0041 : Argument must be scalar : sqrt : 2nd input\n"},
        {make_record(25, 12, 0, 0, "/home/u/a.orv", "Undefined symbol", "xx"),
         "error G0025 : Undefined symbol 'xx'\n\t/home/u/a.orv, line 12\n"},
        {make_record(25, 12, 0, 0, "", "Undefined symbol", ""),
         "error G0025 : Undefined symbol\n, line 12\n"},
        {make_record(0, 3, 1, 0, "/p/f.orv", "", ""), "\t/p/f.orv, Line 3 in  <main>\n"},
        {make_record(0, 3, 1, 0, "/p/f.orv", "myproc", ""), "\t/p/f.orv, Line 3 in myproc\n"},
        {make_record(5, 0, 2, 0, "", "Warning here", "nm"), "Warning here\n 'nm'"},
        {make_record(5, 0, 2, 1, "", "Warning here", "nm"), "Warning here\n nm"},
        {make_record(0, 9, 3, 0, "f.orv", "a note", ""), " a note\n\tf.orv, line 9\n"},
    };
    for (auto& c : cases) {
        g_text.clear();
        print_formatted_error(&ws, &c.record);
        EXPECT_EQ(g_text, c.expected) << c.expected;
    }
}

// The compile log differs from print_formatted_error for the same records: a name is quoted even
// when name_plain is 1 ('zz'), and kind 2 keeps the name on the text's line and ends with a line
// break. Kind 4 puts text and position on one indented line.
TEST_F(Posting, CompileLogTextsByKind) {
    struct {
        formatted_error record;
        const char* expected;
    } cases[] = {
        {make_record(0, 0, 0, 0, "", "compile message", ""), "error : compile message\n"},
        {make_record(0, 0, 2, 0, "", "compile note", ""), "compile note\n"},
        {make_record(474, 4, 0, 1, "a.orv", "Illegal creation of global", "zz"),
         "error G0474 : Illegal creation of global 'zz'\n\ta.orv, line 4\n"},
        {make_record(0, 4, 4, 0, "a.orv", "listed", ""), "\tlisted a.orv, line 4\n"},
        {make_record(26, 0, 2, 0, "", "Too many symbols", "q"), "Too many symbols 'q'\n"},
    };
    for (auto& c : cases) {
        g_text.clear();
        compile_log_error(nullptr, &c.record);
        EXPECT_EQ(g_text, c.expected) << c.expected;
    }
}

TEST_F(Posting, MessagesAreAppendedToTheErrorLogs) {
    const std::string log = std::string(ORVIK_TEST_BINARY_DIR) + "/ws.err";
    const std::string compile_log = std::string(ORVIK_TEST_BINARY_DIR) + "/compile.err";
    // The logs are appended to, so files left by an earlier run would come before the expected
    // text.
    remove(log.c_str());
    remove(compile_log.c_str());
    snprintf(ws.error_log_path, sizeof ws.error_log_path, "%s", log.c_str());

    // intrinsic_errorf adds both the "error : " prefix and the line break, intrinsic_warningf only
    // the line break, and error_log nothing, so its format brings its own "\n". Each text goes to
    // the log file and to the hook alike.
    intrinsic_errorf(&ws, "bad %d", 1);
    intrinsic_warningf(&ws, "careful %s", "now");
    error_log(&ws, "logged %d\n", 3);
    EXPECT_EQ(read_file(log), "error : bad 1\ncareful now\nlogged 3\n");
    EXPECT_EQ(g_text, "error : bad 1\ncareful now\nlogged 3\n");

    // A line break is added after the formatted text, so the one in this format produces the empty
    // line seen in the log.
    compile_errorf(compile_log.c_str(), 0, "Internal %s\n", "x");
    EXPECT_EQ(internal_compiler_error(compile_log.c_str(), 7), 1);
    EXPECT_EQ(read_file(compile_log),
              "error : Internal x\n\nerror : Internal compiler error 7\n\n");

    // A log text of 2047 characters or more is refused as a whole.
    std::string huge(3000, 'y');
    // Cleared so that the empty string below proves the refused text did not reach the hook
    // either.
    g_text.clear();
    error_log(&ws, "%s", huge.c_str());
    EXPECT_EQ(g_text, "");
    EXPECT_EQ(read_file(log), "error : bad 1\ncareful now\nlogged 3\n");

    // The logs only their owner reads, and a link planted at a log's name is
    // not followed.
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    // st_mode also carries the file type; the mask leaves just the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string target = std::string(ORVIK_TEST_BINARY_DIR) + "/ws.err.target";
    std::ofstream(target) << "untouched\n";
    // symlink fails if the name already exists, so the real log has to go first.
    remove(log.c_str());
    ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
    error_log(&ws, "through the link\n");
    EXPECT_EQ(read_file(target), "untouched\n");
    // This removes the link itself, not the file it points at.
    remove(log.c_str());
}

TEST_F(Posting, ErrorListFileForms) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/errors.lst";
    remove(path.c_str());
    uint32_t counter = 0;
    error_list_write(nullptr, path.c_str(), 25, "xx", 0, 5, nullptr, 0, &counter, 0);
    error_list_write(nullptr, path.c_str(), 6, nullptr, 0, 6, nullptr, 0, &counter, 0);
    error_list_write(nullptr, path.c_str(), 25, "yy", 0, 8, "gen.orv", 3, &counter, 1);
    // The counter allows three messages; the fourth is dropped.
    error_list_write(nullptr, path.c_str(), 25, "zz", 0, 9, nullptr, 0, &counter, 1);
    EXPECT_EQ(read_file(path), "(5) : error G0025 : 'xx' : Undefined symbol\n"
                               "(6) : error G0006 : Statement too long\n"
                               "Line 3 in gen.orv\n"
                               "Line 8\n"
                               "   Undefined symbol G0025 : 'yy'\n");
}

// str_appendf returns 0 when the whole text fits and 1 when it had to be cut, and the buffer stays
// terminated either way. Here 2040 characters leave room for 7 of the next 10, which makes 2047
// and the terminating zero.
TEST_F(Posting, AppendStopsAtTheBufferCapacity) {
    char buffer[2048] = "";
    std::string piece(2040, 'a');
    EXPECT_EQ(str_appendf(buffer, sizeof buffer, "%s", piece.c_str()), 0);
    EXPECT_EQ(str_appendf(buffer, sizeof buffer, "%s", "0123456789"), 1);
    EXPECT_EQ(strlen(buffer), 2047u);
    // A full buffer is left as it is, and the call still reports the cut.
    EXPECT_EQ(str_appendf(buffer, sizeof buffer, "more"), 1);
    EXPECT_EQ(strlen(buffer), 2047u);

    char small[16] = "abc";
    EXPECT_EQ(str_appendf(small, sizeof small, "%d", 12345), 0);
    EXPECT_STREQ(small, "abc12345");
    // 15 characters fit in 16 bytes and 8 are taken, so "overflowing" is cut after its seventh
    // letter.
    EXPECT_EQ(str_appendf(small, sizeof small, "%s", "overflowing"), 1);
    EXPECT_STREQ(small, "abc12345overflo");

    // A record whose fields are all at their longest prints each of them
    // whole (each field is cut to its own size first, never overrun).
    formatted_error r = make_record(25, 1, 0, 0, "", "", "");
    // The fill covers the last byte of each field too, so no terminating zero is left in it.
    // Printing must stop at the field's size by itself, which gives one character less than the
    // size: 2047 and 1023.
    memset(r.file, 'f', sizeof r.file);
    memset(r.text, 't', sizeof r.text);
    memset(r.name, 'n', sizeof r.name);
    print_formatted_error(&ws, &r);
    EXPECT_EQ(g_text, "error G0025 : " + std::string(2047, 't') + " '" + std::string(2047, 'n') +
                          "'\n\t" + std::string(1023, 'f') + ", line 1\n");
}

TEST_F(Posting, AMessageThatFillsTheTextKeepsItsEndAndLineBreak) {
    // errorlog's entries: 2045 characters and a line break in the text.
    const std::string piece = std::string(2045, 'm') + "\n";
    formatted_error r = make_record(0, 0, ERROR_KIND_ERROR, 0, "", piece.c_str(), "");
    print_formatted_error(&ws, &r);
    EXPECT_EQ(g_text, "error : " + piece + "\n");
    g_text.clear();
    // The text's own line break is followed by the one that starts the position line, hence the
    // empty line before the file name.
    r = make_record(0, 7, ERROR_KIND_ERROR, 0, "/home/u/a.orv", piece.c_str(), "");
    print_formatted_error(&ws, &r);
    EXPECT_EQ(g_text, "error : " + piece + "\n\t/home/u/a.orv, line 7\n");
}

TEST_F(Posting, EveryKindPrintsItsLongestFieldsWhole) {
    // Each kind with texts and names up to their fields' sizes, with and
    // without a position: the text (and the name where the kind shows one)
    // is printed whole and the entry ends its last line.
    const uint32_t kinds[] = {ERROR_KIND_ERROR, ERROR_KIND_CALL_STACK, ERROR_KIND_WARNING,
                              ERROR_KIND_NOTE, ERROR_KIND_COMPILE_LOG};
    // These lengths include the line break that ends the text: 1 is a lone line break, 2047 is
    // 2046 letters and the break, the most the field can hold.
    const size_t text_lengths[] = {1, 2044, 2045, 2046, 2047};
    const size_t name_lengths[] = {0, 1, 2047};
    for (uint32_t kind : kinds)
        for (size_t tl : text_lengths)
            for (size_t nl : name_lengths)
                for (int number : {0, 25})
                    for (uint32_t line : {0u, 9u}) {
                        const std::string text = std::string(tl - 1, 't') + "\n";
                        const std::string name(nl, 'n');
                        // Without a line the file is empty too, so a record has either a full
                        // position or none.
                        const std::string file = line ? std::string(1023, 'f') : "";
                        formatted_error r = make_record(number, line, kind, 0, file.c_str(),
                                                        text.c_str(), name.c_str());
                        g_text.clear();
                        print_formatted_error(&ws, &r);
                        // The loops run 300 combinations; the trace adds the current one to the
                        // output of a check that fails.
                        SCOPED_TRACE(testing::Message()
                                     << "kind " << kind << " text " << tl << " name " << nl
                                     << " number " << number << " line " << line);
                        EXPECT_NE(g_text.find(text), std::string::npos);
                        const bool bare = line == 0 && nl == 0 && number == 0;
                        // Call-stack entries are left out because their text is the procedure name
                        // and the name field is not required to show.
                        if (nl && !bare && kind != ERROR_KIND_CALL_STACK) {
                            EXPECT_NE(g_text.find("'" + name + "'"), std::string::npos);
                        }
                        // Warnings and compile-log entries are not required to show the file.
                        if (line && kind != ERROR_KIND_WARNING && kind != ERROR_KIND_COMPILE_LOG) {
                            EXPECT_NE(g_text.find(file), std::string::npos);
                        }
                        // For these two kinds the name comes after the text, and the text ends in
                        // a line break, so the output may end with the quoted name, as "Warning
                        // here\n 'nm'" does above.
                        const bool name_ends =
                            nl && !bare &&
                            (kind == ERROR_KIND_WARNING || kind == ERROR_KIND_COMPILE_LOG);
                        if (!name_ends) {
                            EXPECT_EQ(g_text.back(), '\n');
                        }
                    }
}

// The executer's form returns -1, where internal_compiler_error returns 1. compile_error_message
// prints the text it is given and uses 97 only as the number shown; with null as its first
// argument the message still reaches the hook.
TEST_F(Posting, InternalErrorsAndMessageBuilders) {
    EXPECT_EQ(internal_executer_error(&ws, 12), -1);
    EXPECT_EQ(g_text, "error : Internal executer error 12\n\n");
    g_text.clear();
    compile_error_message(nullptr, "Some text", "nm", "f.orv", 2, 0, 97);
    EXPECT_EQ(g_text, "error G0097 : Some text 'nm'\n\tf.orv, line 2\n");
}

} // namespace
