// Whole translations: the text around data loops, the generated procedures
// of each statement kind, the frames, and the translator's errors.
#include <cstring>
#include <string>
#include <vector>

#include "enorvik.h"
#include "error_numbers.h"
#include "interrupt.h"
#include "translate_fixture.h"

namespace {

using dl_test::translate;

// Splits at line feeds and keeps only lines holding something other than blanks and tabs, with
// their indent intact, so expectations can ignore the empty lines the translator puts between
// pieces but still check indentation. The loop runs while start is at most the size: a last line
// without a line feed ends at text.size(), and the next start, size + 1, stops the loop. After a
// final line feed one empty line is looked at and dropped, and empty text gives an empty list.
std::vector<std::string> non_blank_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// True when the lines hold want as one run of consecutive lines.
bool has_run(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    // The bound is written as a sum because lines.size() - want.size() would wrap around, both
    // being unsigned, when want is the longer list. It also keeps std::equal, which is given no
    // end for its second range, from reading past the last line. An empty want matches at once
    // unless the sum itself fails, which it cannot at i = 0.
    for (size_t i = 0; i + want.size() <= lines.size(); ++i)
        if (std::equal(want.begin(), want.end(), lines.begin() + long(i))) return true;
    return false;
}

std::string loop(const std::string& body, const char* head = "dataloop in out;\n") {
    return head + body + "endata;\n";
}

TEST(Translation, TextWithoutLoopsIsCopiedWithLineDirectives) {
    const auto t = translate("x = 1;\n\ny = 2;\n", 1);
    EXPECT_EQ(t.result, 0);
    const std::string in = (dl_test::scratch_dir() / "in.ov").string();
    EXPECT_EQ(t.output, "#srcfile(" + in + ")\n#srcline(1)\nx = 1;\n\n#srcline(3)\ny = 2;\n");
    EXPECT_EQ(translate("x = 1;\n\ny = 2;\n", 0).output, "x = 1;\n\ny = 2;\n");
}

// Compares the complete list of non-blank lines, so an added, lost or reordered line fails here,
// while most other tests look only for short runs. The source loop stays in the output as a
// comment with x*2 as written, and the procedure computes x.*2. New column y is added to the names
// before the output data set is created, because its columns are laid out from x_tname.
TEST(Translation, OneLoopGivesItsCallAndProcedure) {
    const auto t = translate(loop("make y = x*2;\n"));
    ASSERT_EQ(t.result, 0);
    const std::vector<std::string> want = {
        "/* --------- loop_001 --------->",
        "dataloop in out;",
        "make y = x*2;",
        "endata;",
        "<---------------------------- */",
        "call loop_001( \"in\", \"out\" );",
        "/* ---------> LOOP PROCEDURES <---------- */",
        "proc(0) = loop_001( x_in, x_out );",
        "    local x_name, x_vname, x_vtypes, x_tname, x_keep, x_drop;",
        "    local x_fpin, x_fpout, x_outtyp, x_cv, x_nrow, x_ncol, x_x;",
        "    local y, x;",
        "    x_in = \"\" $+ x_in;",
        "    x_out = \"\" $+ x_out;",
        "    if getpath(x_in) $== getpath(x_out);",
        "        errorlog \"ERROR: Cannot open source data set as destination data set\"\\",
        "        \".\";",
        "        end;",
        "    endif;",
        "    open x_fpin = ^x_in;",
        "    if x_fpin == -1;",
        "        errorlog \"ERROR: Unable to open source data set \" $+ x_in;",
        "        end;",
        "    endif;",
        "    x_name = getnamesa(x_in);",
        "    x_vtypes = vartypef(x_fpin);",
        "    x_vname = x_name$|\"y\";",
        "    x_vtypes = x_vtypes|1;",
        "    x_tname = x_vname;",
        "    x_outtyp = typef(x_fpin);",
        "    create x_fpout = ^x_out with ^x_tname,0,x_outtyp,x_vtypes;",
        "    if x_fpout == -1;",
        "        errorlog \"ERROR: Unable to open destination data set \" $+ x_out;",
        "        end;",
        "    endif;",
        "    x_ncol = colsf(x_fpin);",
        "    x_nrow = getnr(3.5,x_ncol);",
        "    do until eof(x_fpin);",
        "        x_x = readr(x_fpin,x_nrow);",
        "        x_vname = x_name;",
        "        /* make y = x*2 */",
        "        x_cv = x_indsav(\"x\",x_vname,2);",
        "        if ismiss(x_cv); end; endif;",
        "        x = x_x[.,x_cv];",
        "        y = x.*2;",
        "        x_x = x_x~y;",
        "        x_vname = x_vname$|\"y\";",
        "        x_cv = x_indsav(x_vname,x_tname,3);",
        "        if ismiss(x_cv); end; endif;",
        "        x_x = x_x[.,x_cv];",
        "        if writer(x_fpout,x_x) /= rows(x_x);",
        "            errorlog \"ERROR: Not writing to data set correctly.\";",
        "            end;",
        "        endif;",
        "    endo;",
        "    x_fpin = close(x_fpin);",
        "    x_fpout = close(x_fpout);",
        "endp;",
    };
    EXPECT_EQ(non_blank_lines(t.output), want);
    // Each piece of the generated text is copied with a line feed of its own.
    EXPECT_NE(t.output.find("    local y, x;\n\n    x_in"), std::string::npos);
}

// Each body is translated as a loop of its own and only the lines it is responsible for are
// searched for. Operators gain a leading dot where they must work by element, as a*b/c becomes
// a.*b./c, while $+ stays as it is.
TEST(Translation, StatementsBecomeElementWiseCode) {
    struct Case {
        const char* body;
        std::vector<std::string> lines;
    };
    // Some rows pin down details of the text. The dollar in "z $ = a" turns into a blank, leaving
    // three blanks before the equal sign. A code statement with two conditions yields three
    // values, the last being 999 or the given default, whereas recode yields just the two. A
    // vector statement adds its value to a column of zeros, with $+ for character data and + for
    // numbers, so a scalar fills every row.
    const Case cases[] = {
        {"make y = a*b/c;\n", {"        y = a.*b./c;"}},
        {"make z = a >= b;\n", {"        z = a .>= b;"}},
        {"make $ s = a $== b;\n", {"        s = a .$== b;"}},
        {"make $ w = a $+ b;\n", {"        w = a $+ b;"}},
        {"vector $ s = \"a\";\n", {"        s = zeros(rows(x_x),1) $+ \"a\";"}},
        {"vector v = 1;\n", {"        v = zeros(rows(x_x),1) + 1;"}},
        {"make t = a and not b;\n", {"        t = a .and .not b;"}},
        {"z $ = a;\n", {"        z   = a;"}},
        {"# print x;\n", {"        /* # print x */", "        print x;"}},
        {"code x with 1 for a<0, 2 for a>=0;\n",
         {"        x  = code(", "(a.<0)~", "(a.>=0),", "            (1)|(2)|(999) );"}},
        {"code $ g default \"o\" with \"n\" for a<0, \"p\" for a>=0;\n",
         {"        g  = code(", "(a.<0)~", "(a.>=0),", "            (\"n\")|(\"p\")|( \"o\" ) );"}},
        {"recode x with 1 for x<0, 2 for x>=0;\n",
         {"        x  = recode(  x ,", "(x.<0)~", "(x.>=0),", "            (1)|(2) );"}},
        {"keep a, b;\n",
         {"        x_keep = \"a\"$|\"b\";", "        x_cv = x_indsav(x_keep,x_vname,2);",
          "        if ismiss(x_cv); end; endif;", "        x_x = x_x[.,x_cv];",
          "        x_vname = x_keep;"}},
        {"drop a;\n",
         {"        x_drop = \"a\"$|\"\";",
          "        x_keep = setdifsa( upper(x_vname), upper(x_drop) );",
          "        x_cv = x_indsav(x_keep,x_vname,2);", "        if ismiss(x_cv); end; endif;",
          "        x_keep = x_keep[uniqindx(x_cv,1)];"}},
        {"select x > 0;\n",
         {"        x_x = selif (x_x, x .> 0);", "        if scalmiss(x_x);",
          "            continue;", "        endif;"}},
        {"delete x == 0;\n", {"        x_x = delif (x_x, x .== 0);"}},
    };
    for (const Case& c : cases) {
        const auto t = translate(loop(c.body));
        EXPECT_EQ(t.result, 0) << c.body;
        EXPECT_TRUE(has_run(non_blank_lines(t.output), c.lines)) << c.body << t.output;
    }
}

// Here x is both read from the data and assigned, while n is new. The run fixes the order: x is
// stored back into its own column, found by name, and then n is joined on the right of x_x and its
// name on the end of x_vname, so names and columns stay in step.
TEST(Translation, AssignedColumnsAreStoredBackAndNewOnesAppended) {
    const auto t = translate(loop("x = x + 1;\nmake n = x;\n"));
    const auto lines = non_blank_lines(t.output);
    EXPECT_TRUE(has_run(lines, {"        x = x + 1;"}));
    EXPECT_TRUE(has_run(lines, {"        x_cv = x_indsav(\"x\",x_vname,4);",
                                "        if ismiss(x_cv); end; endif;", "        x_x[.,x_cv] = x;",
                                "        x_x = x_x~n;", "        x_vname = x_vname$|\"n\";"}));
}

TEST(Translation, NamesFoldToUpperCaseInLiteralsWhenCaseFolds) {
    process_settings().dataloop_case = 1;
    const auto t = translate(loop("MAKE Y = X*2;\n"));
    // The setting belongs to the whole process, so it is put back before any check and later tests
    // translate with the usual value. The folded name appears in upper case only inside the
    // literal, "Y", while the generated variable is the lower-case y.
    process_settings().dataloop_case = 0;
    const auto lines = non_blank_lines(t.output);
    EXPECT_TRUE(has_run(lines, {"    x_vname = x_name$|\"Y\";"}));
    EXPECT_TRUE(has_run(lines, {"        y = x.*2;"}));
}

// With lags the loop no longer reads the source directly: lag_001 takes "in", returns the name of
// the data set it made, and that becomes x_in of loop_001. This is why the loop procedure ends by
// deleting x_in, a step that would destroy the user's own data in a loop without lags. The lag
// procedure returns a value, hence plain proc where the loop has proc(0).
TEST(Translation, LagsMakeALagProcedure) {
    const auto t = translate(loop("lag x1 = x : 1;\nmake y = x1;\n"));
    ASSERT_EQ(t.result, 0);
    const auto lines = non_blank_lines(t.output);
    EXPECT_TRUE(has_run(lines, {"call loop_001( lag_001( \"in\" ), \"out\" );"}));
    EXPECT_TRUE(has_run(lines, {"    x_plag = 1;", "    x_nlag = 0;"}));
    EXPECT_TRUE(has_run(lines, {"    x_lval = { 1 };", "    x_lvar = \"x1\";"}));
    // For the single lag of 1, x_plag is 1 and x_nlag is 0; the x_ntrim assignment to zero is
    // expected in the output and the x_ptrim one must be absent.
    EXPECT_TRUE(has_run(lines, {"        x_ptrim = 0;"}) == false);
    EXPECT_TRUE(has_run(lines, {"        x_ntrim = 0;"}));
    EXPECT_TRUE(
        has_run(lines, {"    call deletefile(x_in);", "endp;",
                        "/* -------------------------------------- */", "proc lag_001( x_in );"}));
    EXPECT_TRUE(has_run(lines, {"    local x1, x;"}));
    EXPECT_TRUE(has_run(lines, {"        x_cv = x_indsav(\"x\",x_name,0);",
                                "        if ismiss(x_cv); end; endif;", "        x = x_x[.,x_cv];",
                                "        x1 = x;", "        x_x = x_x~x1;"}));
    EXPECT_TRUE(has_run(lines, {"    retp(x_out);", "endp;"}));
    // Without lags none of it.
    const auto plain = translate(loop("make y = x;\n"));
    // x_plag and lag_001 are searched for in the raw text, so even a mention inside a longer line
    // would fail.
    EXPECT_EQ(plain.output.find("x_plag"), std::string::npos);
    EXPECT_EQ(plain.output.find("lag_001"), std::string::npos);
}

// The -i option adds the resp local and a check that tries to open the output first; a handle
// other than -1 means the data set already exists.
TEST(Translation, InteractiveLoopsAskBeforeOverwriting) {
    const auto t = translate(loop("make y = x;\n", "dataloop -i in out;\n"));
    const auto lines = non_blank_lines(t.output);
    EXPECT_TRUE(has_run(lines, {"    local resp;"}));
    EXPECT_TRUE(
        has_run(lines, {"chekfile:", "    open x_fpout = ^x_out;", "    if x_fpout /= -1;"}));
    EXPECT_TRUE(has_run(lines, {"            goto response;", "        endif;", "    endif;"}));
}

// A caret before a name makes the call pass the variable itself, a and b, where plain names are
// passed as quoted strings.
TEST(Translation, DataSetNamesInVariables) {
    const auto t = translate(loop("make y = x;\n", "dataloop ^a ^b;\n"));
    EXPECT_TRUE(has_run(non_blank_lines(t.output), {"call loop_001( a, b );"}));
}

TEST(Translation, StatementsAfterEndataOnItsLineAreKept) {
    const auto t = translate("dataloop a b;\nmake y = x;\nendata; z = 3; w = 4;\nv = 5;\n", 1);
    ASSERT_EQ(t.result, 0);
    const std::string after = "call loop_001( \"a\", \"b\" );\n\n#srcline(3)\nz = 3;\n"
                              "#srcline(3)\nw = 4;\n#srcline(4)\nv = 5;\n";
    EXPECT_NE(t.output.find(after), std::string::npos) << t.output;
}

// Loops are numbered in source order and their procedures are gathered behind the ordinary text,
// separated by a dashed comment line.
TEST(Translation, TwoLoopsAndAnUnclosedOne) {
    const auto two =
        translate(loop("make y = x;\n") + "z = 1;\n" + loop("make w = v;\n", "dataloop a b;\n"));
    ASSERT_EQ(two.result, 0);
    const auto lines = non_blank_lines(two.output);
    EXPECT_TRUE(has_run(lines, {"z = 1;"}));
    EXPECT_TRUE(has_run(lines, {"call loop_002( \"a\", \"b\" );"}));
    EXPECT_TRUE(has_run(lines, {"endp;", "/* -------------------------------------- */",
                                "proc(0) = loop_002( x_in, x_out );"}));
    // The first and last occurrence agree only if the heading is not repeated for the second loop.
    EXPECT_EQ(two.output.find("LOOP PROCEDURES"), two.output.rfind("LOOP PROCEDURES"));

    // A loop without endata is not reported as an error: its comment is opened and the source
    // copied into it, but no closing mark, call or procedure follows.
    const auto open = translate("dataloop in out;\nmake y = x;\n");
    EXPECT_EQ(open.result, 0);
    EXPECT_EQ(open.output, "/* --------- loop_001 --------->\ndataloop in out;\nmake y = x;\n");
}

// Names are listed in order of first appearance, so a follows v0name and is not repeated for the
// later statements. The first local statement is 76 characters long with its semicolon; v8name
// would bring it to 84, so a second, complete local statement takes over from there.
TEST(Translation, LongLocalListsWrap) {
    std::string body;
    for (int i = 0; i < 12; ++i) body += "make v" + std::to_string(i) + "name = a;\n";
    const auto lines = non_blank_lines(translate(loop(body)).output);
    EXPECT_TRUE(has_run(
        lines, {"    local v0name, a, v1name, v2name, v3name, v4name, v5name, v6name, v7name;",
                "    local v8name, v9name, v10name, v11name;"}));
}

TEST(Translation, ErrorsStopTheTranslationWithTheirLine) {
    struct Case {
        std::string source;
        uint32_t number;
        const char* name;
        uint32_t line;
    };
    // Several rows depend on what came earlier in the loop: f is refused as a variable because it
    // was already called as a procedure, and extern f is refused for the same reason. The names in
    // and IN count as the same data set, so the case of a file name makes no difference there.
    const Case cases[] = {
        {loop("make 1x = 2;\n"), ERR_MAKE_NUMBER, "1x", 2},
        {loop("make pi = 3;\n"), ERR_MAKE_PROCEDURE, "pi", 2},
        {loop("make x = 1;\nmake x = 2;\n"), ERR_MAKE_EXISTING, "x", 3},
        {loop("make x_x = 1;\n"), ERR_MAKE_EXTERNAL, "x_x", 2},
        {loop("make y = f(a);\nmake f = 1;\n"), ERR_MAKE_PROCEDURE, "f", 3},
        {loop("outtyp 4;\nmake $ s = \"a\";\n"), ERR_OUTTYP_OVERRIDE, "", 3},
        {loop("outtyp 8;\nouttyp 4;\n"), ERR_OUTTYP_DEFAULTED, "", 3},
        {loop("outtyp 3;\n"), ERR_OUTTYP_VALUE, "", 2},
        {loop("recode x default 0 with 1 for x<0;\n"), ERR_RECODE_DEFAULT, "", 2},
        {loop("code x with 1;\n"), ERR_CODE_SYNTAX, "", 2},
        {loop("make " + std::string(33, 'n') + " = 1;\n"), ERR_INVALID_DATA,
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", 2},
        {loop("y = f(x);\nextern f;\n"), ERR_EXTERN_PROCEDURE, "f", 3},
        {loop("lag 1x = x : 1;\n"), ERR_LAG_NUMBER, "1x", 2},
        {"dataloop in;\nendata;\n", ERR_DATALOOP_FILE_NAME, "", 1},
        {"dataloop in IN;\nendata;\n", ERR_FILE_NOT_OPEN_FOR_WRITE, "IN", 1},
        {loop("keep;\n"), 0, "", 0},
        {"x = (1;\n", ERR_UNCLOSED_PAREN, "", 1},
    };
    for (const Case& c : cases) {
        const auto t = translate(c.source);
        // A row with number 0 only requires the translation to return; its result and records are
        // not compared.
        if (!c.number) continue;
        EXPECT_NE(t.result, 0) << c.source;
        // This has to stop the test rather than just note a failure, because the next lines index
        // the first record.
        ASSERT_FALSE(t.errors.empty()) << c.source;
        EXPECT_EQ(t.errors[0].number, c.number) << c.source;
        EXPECT_STREQ(t.errors[0].name, c.name) << c.source;
        EXPECT_EQ(t.errors[0].line, c.line) << c.source << t.errors[0].number;
    }
}

// Drives parse_lag directly on a hand-filled state, so translator_init must run first to provide
// the statement buffer. Three lags are recorded and they span -2 to 3, but there are only two name
// pairs: x = x : 3 has the same name on both sides and counts toward the range without adding a
// pair.
TEST(Translation, LagsOfSeveralLengths) {
    dataloop::TranslatorState st;
    dataloop::translator_init(&st);
    std::strcpy(st.statement, "lag x1 = x : 1, y2 = y : -2, x = x : 3;\n");
    st.phase = 1;
    dataloop::parse_lag(&st);
    ASSERT_EQ(st.lags.size(), 3u);
    EXPECT_EQ(st.max_lag, 3);
    EXPECT_EQ(st.min_lag, -2);
    ASSERT_EQ(st.lag_pairs.size(), 2u);
    EXPECT_STREQ(st.lag_pairs[1].name, "y2");
    EXPECT_STREQ(st.lag_pairs[1].source, "y");
    std::free(st.errors);
    dataloop::translator_free(&st);
}

TEST(Translation, FilesThatCannotBeOpened) {
    dataloop::TranslatorState st;
    const auto out = dl_test::scratch_dir() / "missing_out.ov";
    // The state is passed without a call to translator_init, yet its records are read afterwards
    // and must be released by the caller, the error array with free and the rest with
    // translator_free.
    const int result =
        dataloop::dataloop_translate(&st, "/nonexistent/in.ov", out.c_str(), 1, "", "", "", "");
    EXPECT_EQ(result, 1);
    ASSERT_EQ(st.error_records, 1);
    EXPECT_EQ(st.errors[0].number, ERR_COULDNT_OPEN);
    EXPECT_STREQ(st.errors[0].name, "/nonexistent/in.ov");
    // read_file gives empty text for an absent file as well as for an empty one, so this holds in
    // either case.
    EXPECT_EQ(dl_test::read_file(out), "");
    std::free(st.errors);
    dataloop::translator_free(&st);

    // No scratch file in an unwritable directory: error 469 alone.
    dataloop::TranslatorState st2;
    EXPECT_EQ(dataloop::dataloop_translate(&st2, "/nonexistent/in.ov", "/nonexistent/dir/out.ov", 1,
                                           "", "", "", ""),
              1);
    // The input does not exist here either, but the single record shows that failing to create the
    // scratch file ends the run before the input is reported.
    ASSERT_EQ(st2.error_records, 1);
    EXPECT_EQ(st2.errors[0].number, ERR_TRANSLATOR_TEMP_FILE);
    EXPECT_EQ(st2.errors[0].line, 0u);
    EXPECT_STREQ(st2.errors[0].file, "");
    std::free(st2.errors);
    dataloop::translator_free(&st2);
}

TEST(Translation, AnInterruptEndsTheTranslationWithoutAnError) {
    // The global stop: reading ends at the first statement, nothing counted,
    // and the output holds what was written before it.
    raise_global_interrupt();
    const auto stopped = translate("x = 1;\ny = 2;\n", 1);
    // The flag is global to the process and would stop later translations too, so it is cleared
    // before the checks.
    clear_interrupt_flags();
    EXPECT_EQ(stopped.result, 0);
    EXPECT_TRUE(stopped.errors.empty());
    EXPECT_EQ(stopped.output, "#srcfile(" + (dl_test::scratch_dir() / "in.ov").string() + ")\n");
}

// The output path is a symbolic link to a file with known content. The translation must fail, and
// the target must still hold its text, which rules out both truncating and writing through the
// link.
TEST(Translation, TheOutputIsNeverReachedThroughALink) {
    const auto dir = dl_test::scratch_dir();
    const auto victim = dir / "victim.txt";
    const auto link = dir / "link.ov";
    std::ofstream(victim) << "keep me\n";
    // Removing acts on the link itself and leaves its target alone. It is needed because
    // create_symlink throws when the name exists, and the scratch directory is shared by all tests
    // in the process.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(victim, link);
    // The temporary stream is closed at the end of the statement, so the source is on disk before
    // the translator opens it.
    std::ofstream(dir / "in.ov") << "x = 1;\n";
    dataloop::TranslatorState st;
    EXPECT_NE(
        dataloop::dataloop_translate(&st, (dir / "in.ov").c_str(), link.c_str(), 0, "", "", "", ""),
        0);
    EXPECT_EQ(dl_test::read_file(victim), "keep me\n");
    std::free(st.errors);
    dataloop::translator_free(&st);
}

} // namespace
