// The print, lprint and format statements: their options compile into the
// mask and value words behind PRINT, LPRINT and FORMAT.
#include "print.h"
#include "run_fixture.h"

namespace {

struct Golden {
    const char* statement;
    const char* code;
};

// Listings show the mask word in hex and the value word in decimal. Value
// bits: style 0-3, left 16, separator 128 per step (blank 1, comma 2, tab 3),
// row header 1024 per step, after 4096, always 8192, on 16384, flush 32768.
const Golden kPrintGolden[] = {
    {"print", "STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /rd x", "MAT x; PRINT 0x107 132; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /rD x", "MAT x; PRINT 0x107 132; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /LDC /m3 x", "MAT x; PRINT 0x13F 3348; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /rd/m1 x", "MAT x; PRINT 0x13F 1156; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /lzt x", "MAT x; PRINT 0x107 401; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // RO with the separator letter N, not the option ON.
    {"print /ron x", "MAT x; PRINT 0x107 2; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // An option takes its own letters only; the text after them is the
    // statement's next option or its first item.
    {"print /rdx", "MAT x; PRINT 0x107 132; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /ldsx", "MAT x; PRINT 0x107 148; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /rd, /m1 x", "MAT x; PRINT 0x13F 1156; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // A later option replaces the fields an earlier one set.
    {"print /ld /re x", "MAT x; PRINT 0x107 131; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /ma2 x", "MAT x; PRINT 0x138 6144; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /b3 /m0 x", "MAT x; PRINT 0x138 8192; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // Targets named: the matrices are left alone; "$" forces style 0 on its
    // own item only.
    {"print /sa /str /on $x y",
     "MAT x; PRINT 0xE01 16384; MAT y; PRINT 0xE00 16384; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /re $x, y",
     "MAT x; PRINT 0x107 128; MAT y; PRINT 0x107 131; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // The flush goes into the closing words only.
    {"print /flush x", "MAT x; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 32768"},
    {"print /flushff x", "MAT x; PRINT 0x100 0; STRCON_ORVIK \"\\n\\x0c\"; PRINT 0xA80 32768"},
    {"print /flushff /noflush x", "MAT x; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"print /flushff x;;", "MAT x; PRINT 0x100 0; STRCON_ORVIK \"\\x0c\"; PRINT 0xA80 32768"},
    {"print /on /flush x", "MAT x; PRINT 0x900 16384; STRCON_ORVIK \"\\n\"; PRINT 0xA80 32768"},
    {"lprint /rd x", "MAT x; LPRINT 0x107 132; STRCON_ORVIK \"\\n\"; LPRINT 0xA80 0"},
    {"?? /flush x", "MAT x; LPRINT 0x100 0; STRCON_ORVIK \"\\n\"; LPRINT 0xA80 32768"},
    // winprint: the window first, then the items; the list ends with
    // ENDWINPRINT, after the line end unless a ';' closes it.
    {"winprint y x $y",
     "MAT y; BEGWINPRINT; MAT x; WINPRINT 0x100 0; MAT y; WINPRINT 0x101 0; STRCON_ORVIK "
     "\"\\n\"; WINPRINT 0xA80 0; ENDWINPRINT"},
    {"winprint y x;;", "MAT y; BEGWINPRINT; MAT x; WINPRINT 0x100 0; ENDWINPRINT"},
    {"winprint y", "MAT y; BEGWINPRINT; STRCON_ORVIK \"\\n\"; WINPRINT 0xA80 0; ENDWINPRINT"},
    // Options follow the window; a '/' with a blank after it, or inside
    // brackets or quotes, still divides or belongs to the text.
    {"winprint y /rd x",
     "MAT y; BEGWINPRINT; MAT x; WINPRINT 0x107 132; STRCON_ORVIK \"\\n\"; WINPRINT 0xA80 0; "
     "ENDWINPRINT"},
    {"winprint y-1  /ldc /m1 x;;",
     "MAT y; INTSCAL 1; MINUS; BEGWINPRINT; MAT x; WINPRINT 0x13F 1300; ENDWINPRINT"},
    {"winprint y /flushff",
     "MAT y; BEGWINPRINT; STRCON_ORVIK \"\\n\\x0c\"; WINPRINT 0xA80 32768; ENDWINPRINT"},
    {"winprint y / x", "MAT y; MAT x; DIV; BEGWINPRINT; STRCON_ORVIK \"\\n\"; WINPRINT 0xA80 0; "
                       "ENDWINPRINT"},
    {"winprint (y /x) x",
     "MAT y; MAT x; DIV; BEGWINPRINT; MAT x; WINPRINT 0x100 0; STRCON_ORVIK \"\\n\"; WINPRINT "
     "0xA80 0; ENDWINPRINT"},
    {"winprint \"w /rd\" /rd x",
     "STRCON_ORVIK \"w /rd\"; BEGWINPRINT; MAT x; WINPRINT 0x107 132; STRCON_ORVIK \"\\n\"; "
     "WINPRINT 0xA80 0; ENDWINPRINT"},
    // debug names its program file and has no option word.
    {"debug prog.ov", "STRCON_ORVIK \"prog.ov\"; DEBUGKW"},
    {"debug \"my prog.ov\"", "STRCON_ORVIK \"my prog.ov\"; DEBUGKW"},
};

const Golden kFormatGolden[] = {
    {"format", "FORMAT 0x100 0"},
    {"format /rd 8,2", "INTSCAL 8; INTSCAL 2; FORMAT 0x147 132"},
    {"format 16, 8", "INTSCAL 16; INTSCAL 8; FORMAT 0x140 0"},
    {"format /m1 x+1, y", "MAT x; INTSCAL 1; PLUS; MAT y; FORMAT 0x178 1024"},
    {"format /str /on 10,-1", "INTSCAL 10; INTSCAL 1; NEGATE; FORMAT 0xA40 16384"},
    {"format /A1 /flushff", "FORMAT 0x1B8 46080"},
    {"format /mat /sa /OFF /ldn", "FORMAT 0xD07 20"},
    {"format /noflush", "FORMAT 0x180 0"},
    {"format /flushx", "MAT x; FORMAT 0x1C0 32768"},
    {"format /rd,/lzc 8,2", "INTSCAL 8; INTSCAL 2; FORMAT 0x147 273"},
};

class PrintStatementTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        for (const char* n : {"x", "y"}) define_global(n, MAT);
    }
};

TEST_F(PrintStatementTest, PrintOptionsCompileToTheirWords) {
    for (const Golden& g : kPrintGolden) EXPECT_EQ(listing_of(g.statement), g.code) << g.statement;
}

TEST_F(PrintStatementTest, FormatOptionsCompileToTheirWords) {
    for (const Golden& g : kFormatGolden) EXPECT_EQ(listing_of(g.statement), g.code) << g.statement;
}

TEST_F(PrintStatementTest, WinprintNeedsItsWindowAndDebugItsFile) {
    for (const char* statement : {"winprint", "winprint /rd x", "winprint $x", "winprint ;",
                                  "winprint \\x", "debug", "debug a.ov b.ov"}) {
        EXPECT_NE(compile_text(statement), 0) << statement;
        ASSERT_FALSE(captured_messages().empty()) << statement;
        EXPECT_EQ(captured_messages()[0].number, 8) << statement;
    }
}

TEST_F(PrintStatementTest, AnUnknownOptionFailsTheCompileNamingTheOption) {
    const struct {
        const char* statement;
        const char* option;
    } cases[] = {
        {"print /bogus x", "/bogus"}, {"format /m4 8,2", "/m4"}, {"print /rd/ x", "/"},
        {"lprint /ma x", "/ma"},      {"format /x1", "/x1"},     {"winprint y /bogus x", "/bogus"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.statement), 0) << c.statement;
        ASSERT_FALSE(captured_messages().empty()) << c.statement;
        EXPECT_EQ(captured_messages()[0].number, 8) << c.statement;
        EXPECT_EQ(captured_messages()[0].name, c.option) << c.statement;
    }
}

// Compiled statements run through run_program, their text captured from the
// output hook.
class PrintRunTest : public ProgramRunTest {
  protected:
    PrintRunTest() : ProgramRunTest(200) {}
    void SetUp() override {
        ProgramRunTest::SetUp();
        ws_.matrix_format = DEFAULT_MATRIX_FORMAT;
        ws_.string_format = ws_.string_array_format = DEFAULT_STRING_FORMAT;
        ws_.screen_on = 1;
        output().clear();
        set_output_hook([](const char* text) { output() += text; });
    }
    static std::string& output() {
        static std::string text;
        return text;
    }
    int run(const std::string& text) {
        if (compile_text(text) != 0) return -1;
        captured_messages().clear();
        output().clear();
        return run_compiled();
    }
};

TEST_F(PrintRunTest, FormatStatementChangesLaterPrints) {
    ASSERT_EQ(run("format /rd 8,2; x = 3.14159; print x; print /ldc x; print x;"), EXLOOP_FINISHED);
    EXPECT_EQ(output(), "    3.14 \n 3.14   ,\n    3.14 \n");
    EXPECT_EQ(ws_.matrix_format, pf_make(4, 1, 1, 8, 2, pf::ON));
}

TEST_F(PrintRunTest, BadWidthsStopTheRunWithTheirErrors) {
    const struct {
        const char* program;
        int error;
    } cases[] = {
        {"format 81,2; print 1;", 94}, {"format /sa 300,1;", 94}, {"format /rd 8;", 159},
        {"format {1 2},2;", 41},       {"outwidth 0;", 94},       {"outwidth 257;", 94},
        {"lpwidth {1,2};", 41},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.program), EXLOOP_FAILED) << c.program;
        ASSERT_FALSE(captured_messages().empty()) << c.program;
        EXPECT_EQ(captured_messages()[0].number, c.error) << c.program;
        EXPECT_EQ(output(), "") << c.program;
    }
}

} // namespace
