// The symbol listing for values a program cannot build yet (complex values,
// structures, sparse and uninitialised symbols), its roads to the printer
// and a failing output file, the compiled form of show, and closeall.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler.h"
#include "print.h"
#include "reset_services.h"
#include "statements_fixture.h"

namespace {

// The 40 bytes behind SHOW: flags, the name pattern, a spare word.
struct ShowOperands {
    uint32_t flags;
    char pattern[32];
    uint32_t spare;
};
// The statement reads its operands as raw bytes through a cursor, so padding between the fields
// would shift them: 4 + 32 + 4 must come to 40.
static_assert(sizeof(ShowOperands) == 40);

// A file that cannot be opened gives an empty string, which then fails the caller's comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ShowTest : public Statements {
  protected:
    void TearDown() override {
        Statements::TearDown();
        // The reset frees the definitions, not their record.
        struct_defs_destroy(&ws_);
    }
    // Runs op_show (or op_lshow) over the operands; the result and the
    // cursor's advance are checked, the screen text returned.
    std::string show(uint32_t flags = SHOW_WITHOUT_OPTIONS, const char* pattern = "",
                     bool printer = false, int top = 0, int expect = -2) {
        ShowOperands ops{flags, {}, 0};
        // A pattern of more than 31 characters is cut here, as the field must also hold the
        // terminating null.
        std::snprintf(ops.pattern, sizeof ops.pattern, "%s", pattern);
        const char* cursor = reinterpret_cast<const char*>(&ops);
        output_text().clear();
        const int r = printer ? op_lshow(&ws_, ctx_.get(), 1234, &cursor, top)
                              : op_show(&ws_, ctx_.get(), 1234, &cursor, top);
        // Success returns the top unchanged, and the default of -2 stands for that. A test that
        // expects a failure passes -1.
        EXPECT_EQ(r, expect == -2 ? top : expect);
        // This holds for failing calls too: the operands are consumed whatever the result.
        EXPECT_EQ(cursor, reinterpret_cast<const char*>(&ops) + 40);
        return output_text();
    }
    // The kind in the symbol's record and the type word in its descriptor are set separately, so a
    // test can make a symbol that has a kind but was never given a value.
    ValueDescriptor& symbol(const char* name, uint32_t kind) {
        const uint64_t off = global(name);
        global_symbol_record(&ws_, int64_t(off))->kind = SymbolKind(kind);
        return value_of(off);
    }
    // The listing's lines without the header newline and the summary.
    static std::string lines_of(const std::string& text) {
        // The second argument of substr is a length. Starting at 1 with length end, the result
        // includes the newline at end, so the last listed line stays whole. With nothing listed,
        // end is 0 and the result is empty.
        const size_t end = text.find("\n\n1234 bytes");
        return text.substr(1, end == std::string::npos ? std::string::npos : end);
    }
};

TEST_F(ShowTest, ValuesProgramsCannotBuildYetShowTheirTypeAndSize) {
    ValueDescriptor& cm = symbol("cm", MAT);
    cm.type = MAT | tw::COMPLEX;
    cm.data = calloc(4, 8);
    cm.rows = 1;
    cm.cols = 2;
    cm.count = 4;
    symbol("um", MAT); // created, never assigned
    ValueDescriptor& us = symbol("us", STRING);
    us.type = STRING | tw::NOT_OWNED;
    ValueDescriptor& sp = symbol("sp", SPARSEMAT);
    // The EMPTY mark decides what is shown: the symbol has a one-word buffer, yet it is listed
    // with 0 bytes and 0,0.
    sp.type = SPARSEMAT | tw::EMPTY;
    sp.data = calloc(1, 8);
    sp.count = 1;
    ValueDescriptor& ca = symbol("ca", ARRAY);
    ca.type = ARRAY | tw::COMPLEX | tw::EMPTY;
    ca.data = calloc(2, 8);
    ca.rows = 1;
    ca.count = 2;
    ValueDescriptor& ua = symbol("ua", ARRAY);
    ua.type = ARRAY | tw::NOT_OWNED;
    ValueDescriptor& up = symbol("up", PROC);
    up.type = PROC | tw::NOT_OWNED;

    // The lines come in order of name, not of creation. The size is count times 8 bytes: 4 words
    // make 32 for cm, and 2 make 16 for ca.
    EXPECT_EQ(lines_of(show()),
              "        16 bytes     ca       C  ARRAY         0 dims             0\n"
              "        32 bytes     cm       C  MATRIX                           1,2   \n"
              "         0 bytes     sp          SPARSE MATRIX                    0,0   \n"
              "         0 bytes     ua          ARRAY                            uninitialized\n"
              "         0 bytes     um          MATRIX                           uninitialized\n"
              "         0 bytes     up          PROCEDURE     local refs         uninitialized\n"
              "         0 bytes     us          STRING                           uninitialized\n");
}

TEST_F(ShowTest, StructuresCountTheirMembersAndNameTheirType) {
    ASSERT_EQ(struct_defs_create(&ws_), 0);
    StructMemberDef members[2] = {{MAT, -1, "x"}, {SCALAR, -1, "y"}};
    StructDefList* defs = struct_defs_working(&ws_);
    ASSERT_EQ(struct_def_define_quiet(defs, "pt", 2, members), 0);
    ASSERT_EQ(struct_def_define_quiet(defs, "a_rather_long_type_name", 2, members), 0);
    ASSERT_EQ(initialize_strucdesc(&ws_, &symbol("p", GSTRUCT), &defs->defs[0], members), 0);
    ASSERT_EQ(initialize_strucdesc(&ws_, &symbol("q", GSTRUCT), &defs->defs[1], members), 0);
    ValueDescriptor& ptr = symbol("r", PGSTRUCT);
    ptr.type = PGSTRUCT | tw::NOT_OWNED;
    // A structure pointer finds its type name through the id of the definition; it has no member
    // slots of its own.
    ptr.inl.st.def_id = defs->defs[0].id;
    // Two member slots of 96 bytes and the x member's one word; y is a
    // scalar and counts nothing beyond its slot.

    EXPECT_EQ(lines_of(show()),
              "       200 bytes     p          STRUCT        pt                 1,1   \n"
              "       200 bytes     q          STRUCT        a_rather_long_type_name  1,1\n"
              "         8 bytes     r          STRUCT        pt *          \n");
    // A structure with ten rows gives two digits to each dimension.
    ValueDescriptor& q = value_of(global("q"));
    q.rows = 10;
    const std::string text = show(SHOW_WITHOUT_OPTIONS, "q");
    EXPECT_NE(text.find("   STRUCT        a_rather_long_type_name  10,1 \n"), std::string::npos)
        << text;
    // The buffer has member slots for one row only, so the true number goes back before anything
    // else walks the structure.
    q.rows = 1;
    // The pointer r is listed as a STRUCT but not counted here: p and q are the two.
    EXPECT_NE(show().find("\n2 active structures\n"), std::string::npos);
    EXPECT_EQ(lines_of(show(SHOW_MATRICES | 7)), "");
}

TEST_F(ShowTest, SummaryCountsSymbolsLocalsAndStructures) {
    ValueDescriptor& x = symbol("x", MAT);
    value_set_scalar(&x, 1);
    // The maximum reported is 4 less than this limit, so 104 is printed as 100.
    ws_.local_slot_limit = 104;
    // The last argument is the stack top, which the summary reports as the number of active
    // locals. A count of 1 takes the singular, 0 and the others the plural.
    EXPECT_EQ(show(SHOW_WITHOUT_OPTIONS, "", false, 1),
              "\n"
              "         8 bytes     x          MATRIX                           1,1\n"
              "\n1234 bytes program space used\n"
              "1 global symbol, 199 maximum, 1 shown\n"
              "1 active local, 100 maximum\n"
              "0 active structures\n");
    // A symbol without a value still counts as a global symbol. Neither x nor y is a string, so
    // none is shown.
    symbol("y", MAT);
    EXPECT_NE(show(SHOW_STRINGS | 7, "", false, 3)
                  .find("2 global symbols, 199 maximum, 0 shown\n"
                        "3 active locals, 100 maximum\n"),
              std::string::npos);
}

TEST_F(ShowTest, ProcedureNeedsItsKindAndItsKindOfReferences) {
    ValueDescriptor& g = symbol("g", PROC);
    // A defined procedure's type word is its packed information only: the
    // ownership bits lie inside the return count.
    g.type =
        PROC | tw::PROC_HAS_GLOBALS | (1u << tw::PROC_RETURNS_SHIFT) | (3u << tw::PROC_ARGS_SHIFT);
    g.rows = 8;
    ValueDescriptor& l = symbol("l", KEYWORD);
    // Without PROC_HAS_GLOBALS the keyword counts as having local references, which is why the
    // letter l picks it and g does not.
    l.type = KEYWORD | (1u << tw::PROC_ARGS_SHIFT);
    l.rows = 8;
    // The count of those shown takes in, besides the listed ones, those of a
    // selected kind whose kind of references is not selected.
    const struct {
        const char* letters;
        const char* names; // the listed names, in order
        int shown;
    } cases[] = {
        {"", "gl", 2},   {"p", "g", 1},  {"k", "l", 1}, {"pkl", "l", 2},
        {"pkg", "g", 2}, {"gl", "l", 2}, {"m", "", 0},  {"n", "gl", 2},
    };
    // For "pkl" both kinds are selected but only local references, so l is listed while g is
    // merely counted: 2 shown. For "p" the keyword's kind is not selected at all, so 1 is shown.
    for (const auto& c : cases) {
        const std::string text = show(show_flags(c.letters));
        std::string names;
        // The spaces around the name belong to the search; a bare letter would also be found
        // inside words such as "global".
        for (const char* n : {"g", "l"})
            if (text.find(std::string("bytes     ") + n + " ") != std::string::npos) names += n;
        EXPECT_EQ(names, c.names) << "letters '" << c.letters << "'";
        const std::string summary =
            "2 global symbols, 199 maximum, " + std::to_string(c.shown) + " shown\n";
        EXPECT_NE(text.find(summary), std::string::npos)
            << "letters '" << c.letters << "': " << text;
    }
    const std::string all = show();
    EXPECT_NE(all.find("PROCEDURE     global refs        1=3   \n"), std::string::npos) << all;
}

// The flags have two groups: the low three bits for references and 0x3F8 for the kinds. A group
// with no letter given stays fully set, so no letters at all give 7 + 0x3F8 = 0x3FF. The letter n
// clears the lowest bit.
TEST(ShowFlags, LettersOfAllGroupsCombine) {
    EXPECT_EQ(show_flags(""), 0x3FFu);
    EXPECT_EQ(show_flags("n"), 0x3FEu);
    EXPECT_EQ(show_flags("ms"), 7u | SHOW_MATRICES | SHOW_STRINGS);
    EXPECT_EQ(show_flags("g"), 0x3F8u | 5u);
    // With both letters l prevails: the low bits are 3, as for l alone, and not the 5 of g.
    EXPECT_EQ(show_flags("lg"), 0x3F8u | 3u);
    EXPECT_EQ(show_flags("MS"), 0x3FFu); // capitals have no effect
    EXPECT_EQ(show_flags("t a"), 7u | SHOW_STRUCTURES | SHOW_ARRAYS);
}

TEST_F(ShowTest, LshowWritesEverythingToThePrinter) {
    const std::string spool = std::string(ORVIK_TEST_BINARY_DIR) + "/lshow_spool.txt";
    std::snprintf(ws_.spool_file_name, sizeof ws_.spool_file_name, "%s", spool.c_str());
    ws_.spool_file = std::fopen(spool.c_str(), "w");
    ASSERT_NE(ws_.spool_file, nullptr);
    ws_.printer_width = 256;
    value_set_scalar(&symbol("x", MAT), 2);
    EXPECT_EQ(show(SHOW_WITHOUT_OPTIONS, "", true), "");
    std::fflush(ws_.spool_file);
    // The printer collects text in printer_line before it goes to the file, so the whole output is
    // the file's content followed by what is still pending.
    const std::string printed =
        read_file(spool) + std::string(ws_.printer_line, size_t(ws_.printer_pending));
    EXPECT_EQ(printed, "\n"
                       "         8 bytes     x          MATRIX                           1,1\n"
                       "\n1234 bytes program space used\n"
                       "1 global symbol, 199 maximum, 1 shown\n"
                       "0 active locals, 60 maximum\n"
                       "0 active structures\n");
    std::fclose(ws_.spool_file);
    // The pointer and the pending count are cleared so that later cleanup neither uses the closed
    // file nor tries to write the rest of a line to it.
    ws_.spool_file = nullptr;
    ws_.printer_pending = 0;
    std::remove(spool.c_str());
}

TEST_F(ShowTest, FailedOutputFileWritePostsAndKeepsTheFileOpen) {
    value_set_scalar(&symbol("x", MAT), 2);
    ctx_->output_handle = 99; // a slot with no file behind it
    ctx_->output_width = 256;
    show(SHOW_WITHOUT_OPTIONS, "", false, 0, -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 132);
    EXPECT_EQ(ctx_->output_handle, 99u);
    // With no file behind the slot, the pending text has nowhere to go, so the handle and the
    // count are dropped by hand.
    ctx_->output_handle = 0;
    ctx_->output_pending = 0;
}

TEST_F(ShowTest, ScreenOffWritesNothingToTheScreen) {
    ws_.screen_on = 0;
    value_set_scalar(&symbol("x", MAT), 2);
    // Only the text is suppressed; show() still checks that the result and the cursor's advance
    // are as usual.
    EXPECT_EQ(show(), "");
}

// The compiled statement: opcode, flags, then the 36-byte name field.
class CompileShow : public ::testing::Test {
  protected:
    void SetUp() override {
        cp_ = static_cast<cpd*>(calloc(1, sizeof(cpd)));
        ASSERT_EQ(program_buffer_init(cp_), 0);
    }
    void TearDown() override {
        // cpd_release gives back what the record holds, so it has to run before the record itself
        // is freed.
        cpd_release(cp_);
        free(cp_);
    }
    // 1, 0 or -1 from compile_show; the words emitted in *words.
    int compile(const char* text, std::vector<uint32_t>* words) {
        // compile_show moves a cursor through writable text, so the literal is copied first.
        // Output starts at the base of the buffer each time and overwrites the words of the call
        // before.
        std::string buffer = text;
        char* cursor = buffer.data();
        char* pos = cp_->base;
        const int r = compile_show(cp_, &cursor, &pos, SHOW, 0, 1);
        words->assign(reinterpret_cast<uint32_t*>(cp_->base), reinterpret_cast<uint32_t*>(pos));
        return r;
    }
    // The name starts behind the opcode and the flags, and is read up to its first null byte.
    static std::string name_field(const std::vector<uint32_t>& w) {
        return std::string(reinterpret_cast<const char*>(w.data() + 2));
    }
    cpd* cp_ = nullptr;
};

// Options may follow a slash or a minus sign, and several groups combine. After them only the
// first word is the pattern, so "abc def" leaves "abc". In the last case a to q are the 17 option
// letters; l gives 3 in the low bits and n takes away the lowest, which leaves the 2 of 0x2F2.
TEST_F(CompileShow, OptionsAndPattern) {
    const struct {
        const char* text;
        uint32_t flags;
        const char* pattern;
    } cases[] = {
        {"", 1023, ""},
        {"ab*", 1023, "ab*"},
        {"/m /s", 7 | SHOW_MATRICES | SHOW_STRINGS, ""},
        {"-p x", 7 | SHOW_PROCEDURES, "x"},
        {"/ms abc def", 7 | SHOW_MATRICES | SHOW_STRINGS, "abc"},
        // The 18th letter no longer counts as an option: the pattern starts there.
        {"/mmmmmmmmmmmmmmmmmpq", 7 | SHOW_MATRICES, "pq"},
        {"/abcdefghijklmnopqrstu", 0x2F2, "rstu"},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> w;
        ASSERT_EQ(compile(c.text, &w), 1) << c.text;
        // One word of opcode, one of flags and 36 / 4 = 9 of name field make 11, however short the
        // pattern is.
        ASSERT_EQ(w.size(), 11u) << c.text;
        EXPECT_EQ(w[0], uint32_t(SHOW)) << c.text;
        EXPECT_EQ(w[1], c.flags) << c.text;
        EXPECT_EQ(name_field(w), c.pattern) << c.text;
    }
}

TEST_F(CompileShow, PatternOf32CharactersFitsAndLongerIsASyntaxError) {
    std::vector<uint32_t> w;
    const std::string name32(32, 'a');
    ASSERT_EQ(compile(name32.c_str(), &w), 1);
    EXPECT_EQ(name_field(w), name32); // the 33rd byte ends it
    const uint32_t errors = cp_->errors;
    // One character more gives 0 instead of a cut-off pattern, and the error count goes up by
    // exactly one.
    EXPECT_EQ(compile((name32 + "b").c_str(), &w), 0);
    EXPECT_EQ(cp_->errors, errors + 1);
}

TEST_F(Statements, CloseallClosesOpenedFilesButNotTheOutputFile) {
    const std::string dir = ORVIK_TEST_BINARY_DIR;
    const int a = file_handle_create(&ws_, ctx_.get(), (dir + "/closeall_a.txt").c_str());
    const int b = file_handle_create(&ws_, ctx_.get(), (dir + "/closeall_b.txt").c_str());
    const int out = file_handle_create(&ws_, ctx_.get(), (dir + "/closeall_out.txt").c_str());
    ASSERT_GT(a, 3);
    ASSERT_GT(b, 3);
    ASSERT_GT(out, 3);
    // The context's output handle is all that sets this file apart from the other two.
    ctx_->output_handle = uint32_t(out);
    close_all_files(&ws_, ctx_.get());
    EXPECT_EQ(file_handle_slot_kind(&ws_, a), 0);
    EXPECT_EQ(file_handle_slot_kind(&ws_, b), 0);
    EXPECT_NE(file_handle_slot_kind(&ws_, out), 0);
    EXPECT_EQ(ctx_->saved_errno, 0);
    // Without a run (a workspace reset) every slot goes.
    close_all_files(&ws_, nullptr);
    EXPECT_EQ(file_handle_slot_kind(&ws_, out), 0);
    // The handle now refers to a closed slot, so it must not stay in the context.
    ctx_->output_handle = 0;
}

} // namespace
