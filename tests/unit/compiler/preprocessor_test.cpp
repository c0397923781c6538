// The preprocessor: defines and their substitution, conditional compilation,
// source markers and #include.
#include <fstream>

#include "compiler_fixture.h"
#include "compiler/sgcompil_pre.h"
#include "compiler/sgcompil_src.h"

namespace {

// Checks the preprocessor in two ways: whole programs, from a string or from files, are compiled
// and their listings or messages compared, while the define table and the statement reader are
// also called directly on a bare record. In program strings a semicolon ends a directive as it
// ends a statement, so a complete conditional fits on one line. Files go to the test binary
// directory, and their full paths are used both for compiling and inside #include. Tests that call
// a function directly must first reset cp_ and attach the workspace again.
class PreprocessorTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        // PIE is there to show that a define named PI leaves a longer name alone.
        for (const char* n : {"x", "y", "on", "ON", "PIE"}) define_global(n, MAT);
    }
    std::string write_file(const std::string& name, const std::string& text) {
        std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    // A bare record with a define table, for the table operations alone.
    cpd* table() {
        // Releasing first drops what the record held, so a test can call table() again to start
        // over with an empty define table.
        cpd_release(&cp_);
        cp_.ws = &ws_;
        cp_.defines =
            static_cast<DefineEntry*>(std::calloc(DEFINE_TABLE_SIZE, sizeof(DefineEntry)));
        return &cp_;
    }
    std::string substituted(const char* text) {
        // The substitution works in place and can make the text longer, so the buffer has the full
        // statement size and not that of the input.
        char buffer[STATEMENT_BUFFER_SIZE];
        std::snprintf(buffer, sizeof(buffer), "%s", text);
        substitute_defines(&cp_, buffer);
        return buffer;
    }
};

TEST_F(PreprocessorTest, DefinesReplaceWholeWordsOutsideStrings) {
    EXPECT_EQ(listing_of("#define PI 3.5; x = PI*2; y = PIE; x = \"PI\""),
              "MAT+OP_TARGET x; SCAL 3.5; INTSCAL 2; MULT; ASSIGN; MAT+OP_TARGET y; MAT PIE; "
              "ASSIGN; MAT+OP_TARGET x; STRCON_ORVIK \"PI\"; ASSIGN");
}

TEST_F(PreprocessorTest, CaseModesOfDefines) {
    cpd* cp = table();
    ASSERT_EQ(define_add(cp, "ON", "1", false), 0);
    EXPECT_EQ(substituted("x = on + On + ON"), "x = 1 + 1 + 1");
    cp = table();
    // The last argument asks for an exact match of case: on and On now stay as they are.
    ASSERT_EQ(define_add(cp, "ON", "1", true), 0);
    EXPECT_EQ(substituted("x = on + On + ON"), "x = on + On + 1");
}

TEST_F(PreprocessorTest, DefineTableRules) {
    cpd* cp = table();
    EXPECT_EQ(undefine(cp, "A"), 559); // empty table
    EXPECT_EQ(define_add(cp, "A", "1", false), 0);
    EXPECT_EQ(define_add(cp, "a", "1", false), 0); // same value again: accepted
    // A name may be defined again with the value it has, but a different value is refused.
    EXPECT_EQ(define_add(cp, "A", "2", false), 561);
    // Removing an unknown name is accepted as long as the table holds something; the same call on
    // an empty table gave 559.
    EXPECT_EQ(undefine(cp, "NEVER"), 0);
    EXPECT_EQ(undefine(cp, "A"), 0);
    EXPECT_EQ(cp->define_count, 0);
    // The table was just shown to be empty, so these names fill it to exactly 300 entries and the
    // next one is refused.
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "N%d", i);
        EXPECT_EQ(define_add(cp, name, "v", false), 0) << i;
    }
    EXPECT_EQ(define_add(cp, "ONE_TOO_MANY", "v", false), 560);
}

TEST_F(PreprocessorTest, SelfReferringDefines) {
    cpd* cp = table();
    ASSERT_EQ(define_add(cp, "X", "X", false), 0);
    // Replacing X by itself would go on without end if it were repeated, so the call must return
    // with the text unchanged.
    EXPECT_EQ(substituted("y = X"), "y = X");
    cp = table();
    ASSERT_EQ(define_add(cp, "X", "(X+1)", false), 0);
    std::string grown = substituted("y = X");
    // Each replacement of X by (X+1) adds four characters, so passing 80000 takes about 20000
    // rounds. Growth has to stop by itself at a bounded length.
    EXPECT_GT(grown.size(), 80000u);
    EXPECT_LE(grown.size(), 81886u);
}

// A define without a value counts as defined. Of the platform and feature tests in the cases,
// #ifunix, #ifdllcall and #ifcplx hold, while #ifdos, #ifmac, #ifx, #ifreal and #ifos2win do not.
TEST_F(PreprocessorTest, ConditionalBranches) {
    struct Case {
        const char* text;
        const char* code;
    } cases[] = {
        {"#define FLAG; #ifdef FLAG; x = 1; #else; x = 2; #endif",
         "MAT+OP_TARGET x; INTSCAL 1; ASSIGN"},
        {"#ifdef X; x = 1; #else; x = 2; #endif", "MAT+OP_TARGET x; INTSCAL 2; ASSIGN"},
        {"#ifndef X; x = 1; #endif", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN"},
        // A nested level inside a skipped branch is tracked.
        {"#ifdef X; #ifdef Y; x = 1; #endif; x = 2; #endif; x = 3",
         "MAT+OP_TARGET x; INTSCAL 3; ASSIGN"},
        {"#define Y 1; #ifdef Y; #ifdef Z; x = 1; #else; x = 2; #endif; #endif",
         "MAT+OP_TARGET x; INTSCAL 2; ASSIGN"},
        {"#ifunix; x = 1; #endif; #ifdos; x = 2; #endif; #ifmac; x = 3; #endif",
         "MAT+OP_TARGET x; INTSCAL 1; ASSIGN"},
        {"#ifdllcall; x = 1; #endif; #ifcplx; x = 2; #endif; #ifx; x = 3; #endif; "
         "#ifreal; x = 4; #endif; #ifos2win; x = 5; #endif",
         "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET x; INTSCAL 2; ASSIGN"},
        {"#filteron; #srcnothing; x = 1", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN"},
    };
    for (const Case& c : cases) EXPECT_EQ(listing_of(c.text), c.code) << c.text;
}

// The branch is compiled when the version asked for is not above 26.1.4. Parts are compared from
// the left and the first difference decides: 26.0.9 passes because 0 < 1, whatever the 9. Parts
// left out do not count against it, so 26 and 26.1 pass.
TEST_F(PreprocessorTest, KernelVersionTest) {
    struct Case {
        const char* version;
        bool included;
    } cases[] = {{"26.1.4", true}, {"26.1.5", false}, {"26.2", false}, {"27", false},
                 {"26", true},     {"25.9.9", true},  {"26.1", true},  {"26.0.9", true}};
    for (const Case& c : cases) {
        std::string text = std::string("#IFMINKERNELVERSION(") + c.version + "); x = 1; #endif";
        EXPECT_EQ(listing_of(text), c.included ? "MAT+OP_TARGET x; INTSCAL 1; ASSIGN" : "")
            << c.version;
    }
    // A part that is not a number is an error and does not merely skip the branch.
    EXPECT_NE(compile_text("#IFMINKERNELVERSION(26.x); x = 1; #endif"), 0);
    EXPECT_EQ(errors().at(0), "8 Syntax error");
}

TEST_F(PreprocessorTest, DirectiveErrors) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"#else", "557 #ELSE without #IF"}, {"#endif", "558 #ENDIF without #IF"},
        {"#foo", "8 Syntax error"},         {"#define A 1; #define A 2", "561 Duplicate DEFINE"},
        {"#define", "8 Syntax error"},      {"#ifdef", "8 Syntax error"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(compile_text(c.text), 0) << c.text;
        ASSERT_FALSE(errors().empty()) << c.text;
        EXPECT_EQ(errors()[0], c.error) << c.text;
    }
    EXPECT_NE(compile_text("#ifdef X; x = 1"), 0);
    ASSERT_FALSE(captured_messages().empty());
    // The open #ifdef can be noticed only when the text runs out, so its message is looked for at
    // the end of the list.
    EXPECT_EQ(captured_messages().back().text, "#IF without #ENDIF");
}

TEST_F(PreprocessorTest, NestingLimitOfConditionals) {
    std::string text;
    for (int i = 0; i < 499; ++i) text += "#ifunix;";
    // Each level is closed again, since an open one would fail the compile for a different reason.
    for (int i = 0; i < 499; ++i) text += "#endif;";
    EXPECT_EQ(compile_text(text + "x = 1"), 0);
    std::string deeper;
    // One level more than above. The limit is reported first, before the missing #endif lines
    // could matter.
    for (int i = 0; i < 500; ++i) deeper += "#ifunix;";
    EXPECT_NE(compile_text(deeper), 0);
    EXPECT_EQ(errors().at(0), "556 #IF nesting limit exceeded");
}

TEST_F(PreprocessorTest, LineMarkerSwitchesInSkippedBranches) {
    // The #ifdos branch is skipped here, yet the two switches inside it end up different:
    // line_markers is 0 and profile is 1.
    ASSERT_EQ(compile_text("#ifdos; #lineson; #profile; #endif; x = 1"), 0);
    EXPECT_EQ(cp_.line_markers, 0u);
    EXPECT_EQ(cp_.profile, 1u);
}

TEST_F(PreprocessorTest, IncludedFileIsCompiledWithMarkers) {
    std::string inc = write_file("inc_a.ov", "y = 2;\n");
    std::string main =
        write_file("main_a.ov", "#lineson;\nx = 1;\n#include " + inc + "\n;\nx = y;\n");
    ASSERT_EQ(compile_file(main), 0) << (errors().empty() ? "" : errors()[0]);
    // The ids are looked up after compiling, so the expected listing does not rely on the order in
    // which files are numbered.
    int main_id = source_file_id_lookup(ws_.source_files, main.c_str());
    int inc_id = source_file_id_lookup(ws_.source_files, inc.c_str());
    ASSERT_GT(main_id, 0);
    ASSERT_GT(inc_id, 0);
    std::string m = std::to_string(main_id), i = std::to_string(inc_id);
    EXPECT_EQ(listing(), "T_LINE 2; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; T_FILE " + i +
                             " 1; T_LINE 1; MAT+OP_TARGET y; INTSCAL 2; ASSIGN; T_FILE " + m +
                             " 3; T_LINE 5; MAT+OP_TARGET x; MAT y; ASSIGN");
}

TEST_F(PreprocessorTest, MissingIncludeFileIsAnError) {
    std::string main = write_file("main_b.ov", "x = 1;\n#include no_such_file.ov;\nx = 2;\n");
    EXPECT_NE(compile_file(main), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages()[0].number, 14);
    EXPECT_EQ(captured_messages()[0].text, "File not found");
    EXPECT_EQ(captured_messages()[0].name, "no_such_file.ov");
    EXPECT_EQ(captured_messages()[0].line, 2u);
    // No code is left after a failed compile, although "x = 1" came before the bad line.
    EXPECT_EQ(cp_.program_size, 0u);
}

TEST_F(PreprocessorTest, IncludeInSkippedBranchIsIgnored) {
    // The file does not exist, so a clean compile shows that a skipped #include does not try to
    // open it.
    EXPECT_EQ(listing_of("#ifdos; #include no_such_file.ov; #endif; x = 1"),
              "MAT+OP_TARGET x; INTSCAL 1; ASSIGN");
}

TEST_F(PreprocessorTest, SelfIncludingFileStopsWithAnError) {
    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/self.ov";
    write_file("self.ov", "x = 1;\n#include " + path + ";\n");
    // Just a failure with some message is required, so the test does not depend on which limit
    // stops the recursion.
    EXPECT_NE(compile_file(path), 0);
    EXPECT_FALSE(errors().empty());
}

TEST_F(PreprocessorTest, MissingMainFileIsAnError) {
    EXPECT_NE(compile_file(std::string(ORVIK_TEST_BINARY_DIR) + "/not_there.ov"), 0);
    EXPECT_EQ(errors().at(0), "14 File not found");
}

TEST_F(PreprocessorTest, FileStatementReaderReportsOpenCommentsWithTheirLine) {
    std::string f = write_file("comment.ov", "x = 1;\n\n/* open\n x = 2;\n");
    EXPECT_NE(compile_file(f), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages()[0].number, 562);
    EXPECT_EQ(captured_messages()[0].line, 3u);
}

TEST_F(PreprocessorTest, StringStatementsSplitOutsideQuotesAndBraces) {
    char out[STATEMENT_BUFFER_SIZE];
    // A semicolon inside quotes or braces does not split. The trailing comment and the blanks
    // around each statement are dropped.
    const char* text = "x = 1; y = \"a;b\"; z = {1 2; 3} ; w = 2 // note\n ;";
    std::vector<std::string> got;
    cpd_release(&cp_);
    cp_.ws = &ws_;
    while ((text = read_string_statement(&cp_, out, text))) got.push_back(out);
    std::vector<std::string> want = {"x = 1", "y = \"a;b\"", "z = {1 2; 3}", "w = 2"};
    EXPECT_EQ(got, want);
    // Null is returned for an unclosed comment as well as at the end of the text, so the message
    // is what tells the two apart.
    EXPECT_EQ(read_string_statement(&cp_, out, "x = 1 /* open"), nullptr);
    EXPECT_EQ(captured_messages().at(0).number, 92);
}

} // namespace

namespace {

TEST_F(PreprocessorTest, RunTextPassTreatsDirectivesAsStatements) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    // The bare record has no place for code yet, so the buffer must be set up before the pass is
    // called.
    ASSERT_EQ(program_buffer_init(&cp_), 0);
    EXPECT_EQ(compile_run_text_pass(nullptr, &cp_, "x = 1"), 0);
    EXPECT_EQ(listing(), "MAT+OP_TARGET x; INTSCAL 1; ASSIGN");
    // Cleared so that the first error below belongs to the second call.
    captured_messages().clear();
    // This pass does no preprocessing, so the #define reaches the statement compiler and is
    // rejected there.
    EXPECT_NE(compile_run_text_pass(nullptr, &cp_, "#define A 1; x = A"), 0);
    EXPECT_EQ(errors().at(0), "8 Syntax error");
}

} // namespace
