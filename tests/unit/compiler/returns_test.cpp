// What procedures return: the typed returns their headers declare, the
// signature their retp lists record, what the compiled procedure stores, and
// the library index lines of headers.
#include <fstream>
#include <sstream>

#include "flow.h"
#include "library.h"
#include "flow_fixture.h"
#include "strucsup.h"

namespace {

class Returns : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_EQ(struct_defs_create(&ws_), 0);
        // Two structure types, pt (definition 0) and box (definition 1).
        StructMemberDef m{};
        m.type = MAT;
        std::snprintf(m.name, sizeof m.name, "x");
        ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws_), "pt", 1, &m), 0);
        ASSERT_EQ(struct_def_define_quiet(struct_defs_working(&ws_), "box", 1, &m), 0);
    }
    void TearDown() override {
        FlowTest::TearDown();
        struct_defs_destroy(&ws_);
    }

    // The typed returns stored with the compiled procedure name, as
    // "type:definition" words.
    std::string stored_types(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        const GlobalSymbolRecord* rec =
            global_symbol_record(&ws_, global_symbol_lookup(&ws_, buffer, 0));
        if (!rec || !rec->value.data) return "no body";
        const auto* block = static_cast<const char*>(rec->value.data);
        CompiledProcedure head;
        std::memcpy(&head, block, sizeof head);
        std::string out;
        for (uint32_t i = 0; i < head.typed_returns; ++i) {
            TypedReturnEntry e;
            std::memcpy(&e, block + head.typed_return_offset + 8 * i, 8);
            out += (out.empty() ? "" : " ") + std::to_string(e.type) + ":" +
                   std::to_string(e.definition);
        }
        return out.empty() ? "none" : out;
    }
    uint32_t returns_of(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        const GlobalSymbolRecord* rec =
            global_symbol_record(&ws_, global_symbol_lookup(&ws_, buffer, 0));
        return rec ? (rec->value.type >> 9) & 0x3FF : 0xFFFF;
    }
};

TEST_F(Returns, DeclaredAndRecordedTypes) {
    const struct {
        const char* program;
        const char* types;
        uint32_t returns;
    } cases[] = {
        // Declared types are stored while the retp lists agree with them.
        {"proc (struct pt, matrix) = f(x); retp(x, x); endp;", "none", 2},
        {"proc (matrix, matrix) = f(x); retp(x, -x); endp;", "6:-1 6:-1", 2},
        {"proc (struct box) = f(x); endp;", "19:1", 1},
        {"proc (struct pt matrix struct box,) = f(x); endp;", "19:0 6:-1 19:1", 3},
        {"proc matrix = f(x); retp(x); endp;", "6:-1", 1},
        // Without declared types, the retp lists give them when they agree
        // with each other and with the number of returns.
        {"proc (2) = f(x); retp(x, x + 1); endp;", "6:-1 6:-1", 2},
        {"proc (1) = f(x); if x; retp(1); endif; retp(2); endp;", "6:-1", 1},
        {"proc (1) = f(x); if x; retp(1, 2); endif; retp(2); endp;", "none", 1},
        {"proc (1) = f(x); retp(x, x); endp;", "none", 1},
        {"proc (0) = f(x); print x; endp;", "none", 0},
        {"proc f(x); retp; endp;", "none", 1},
        // A call's recorded types are what the caller returns.
        {"proc (matrix, matrix) = g(x); retp(x, x); endp; proc (2) = f(x); retp(g(x)); endp;",
         "6:-1 6:-1", 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(compile_text(c.program), 0) << c.program;
        EXPECT_EQ(stored_types("f"), c.types) << c.program;
        EXPECT_EQ(returns_of("f"), c.returns) << c.program;
    }
}

TEST_F(Returns, SignatureOfRetpLists) {
    // Two lists of different length set the mismatch flag; equal ones do not.
    ASSERT_EQ(compile_text("proc (2) = f(x); if x; retp(x, x); endif; retp(1, 2); endp;"), 0);
    EXPECT_EQ(cp_.retp_signature_count, 2u);
    EXPECT_EQ(cp_.retp_mismatch, 0u);
    ASSERT_EQ(compile_text("proc (2) = f(x); if x; retp(x, x); endif; retp(1); endp;"), 0);
    EXPECT_EQ(cp_.retp_signature_count, 2u);
    EXPECT_EQ(cp_.retp_mismatch, 1u);
    // A header starts a new signature.
    ASSERT_EQ(compile_text("proc (1) = f(x); retp(x, x); endp; proc (1) = g(x); retp(x); endp;"),
              0);
    EXPECT_EQ(cp_.retp_signature_count, 1u);
    EXPECT_EQ(cp_.retp_mismatch, 0u);
    // Commas inside brackets and strings do not separate items.
    ASSERT_EQ(compile_text("proc (3) = f(x); retp(x[1, 1], \"a,b\", x + {1, 2}); endp;"), 0);
    EXPECT_EQ(cp_.retp_signature_count, 3u);
    // A list of more than 64 items records 64.
    std::string list = "1";
    for (int i = 1; i < 70; ++i) list += ", 1";
    ASSERT_EQ(compile_text("proc (70) = f(x); retp(" + list + "); endp;"), 0);
    EXPECT_EQ(cp_.retp_signature_count, 64u);
    EXPECT_EQ(stored_types("f"), "none");
}

// What the first retp list of the last procedure compiled records, as
// "type:definition" words.
std::string recorded_signature(const cpd& cp) {
    std::string out;
    for (uint32_t i = 0; i < cp.retp_signature_count; ++i)
        out += (out.empty() ? "" : " ") + std::to_string(cp.retp_signature[i].type) + ":" +
               std::to_string(cp.retp_signature[i].definition);
    return out;
}

TEST_F(Returns, RetpItemsDescribeWhatTheyReturn) {
    const char* g2 = "proc (struct box, matrix) = g2(x); struct box b; retp(b, x); endp;";
    const struct {
        const char* body; // the body of f(x), after its globals and helpers
        const char* recorded;
    } cases[] = {
        // A structure named alone is that structure; a call of a procedure
        // with typed returns returns those, and widens the list.
        {"struct pt s; retp(x, s, g2(x));", "6:-1 19:0 19:1 6:-1"},
        {"struct pt s; retp(g2(x), s);", "19:1 6:-1 19:0"},
        {"retp(gs, gb);", "19:0 19:1"},
        {"struct box *p; retp(p);", "23:1"},
        // A structure inside an expression, a member path or an index makes
        // the item a matrix.
        {"struct pt s; retp(s.x, s[1], s + 1, 1 + s, -s);", "6:-1 6:-1 6:-1 6:-1 6:-1"},
        {"struct pt s; retp(x[s], (s));", "6:-1 6:-1"},
        // The arguments of a call describe nothing: the call is one matrix.
        {"struct pt s; retp(one(s), one(gs), x);", "6:-1 6:-1 6:-1"},
        {"struct pt s; retp(g2(s) + 1, s);", "6:-1 19:0"},
        // A procedure without typed returns returns matrices.
        {"struct pt s; retp(two(x), s);", "6:-1 6:-1 19:0"},
        // Literals are matrices too.
        {"struct pt s; retp(1, \"a\", s, pi);", "6:-1 6:-1 19:0 6:-1"},
    };
    for (const auto& c : cases) {
        const std::string program =
            std::string("struct pt gs; struct box gb; ") + g2 +
            " proc (1) = one(v); retp(v); endp; proc (2) = two(v); retp(v, v); endp;"
            " proc f(x); " +
            c.body + " endp;";
        ASSERT_EQ(compile_text(program), 0) << program;
        EXPECT_EQ(recorded_signature(cp_), c.recorded) << c.body;
        EXPECT_EQ(cp_.retp_recording, 0u) << c.body;
    }
}

TEST_F(Returns, RecordedStructureGivesTheCallersTarget) {
    // f returns its local structure: the signature makes it a typed return,
    // and an assignment of f's result gives the target f's structure type.
    ASSERT_EQ(compile_text("proc (1) = f(x); struct box s; s.x = x; retp(s); endp;"
                           "proc (1) = h(x); retp(f(x) + 0); endp;"),
              0);
    EXPECT_EQ(stored_types("f"), "19:1");
    EXPECT_EQ(stored_types("h"), "6:-1");
}

TEST_F(Returns, HeaderErrors) {
    const struct {
        const char* program;
        int number;
    } cases[] = {
        {"proc (struct nosuch) = f(x); endp;", 507},
        {"proc (matrix, junk) = f(x); endp;", 8},
        {"proc (struct) = f(x); endp;", 8},
        {"proc (matrix) f(x); endp;", 8},
        {"proc (x) = f(x); endp;", 8},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.program), 0) << c.program;
        const std::vector<int> numbers = [&] {
            std::vector<int> v;
            for (auto& m : captured_messages()) v.push_back(m.number);
            return v;
        }();
        ASSERT_FALSE(numbers.empty()) << c.program;
        EXPECT_EQ(numbers.front(), c.number) << c.program;
        captured_messages().clear();
    }
}

TEST(LibraryEntryLine, StrongAndWeakForms) {
    const struct {
        uint32_t flags;
        const char* name;
        uint32_t kind;
        const char* type;
        uint32_t marks;
        const char* line;
    } cases[] = {
        {0, "ols", 8, nullptr, 0, "    ols                              : proc : 12"},
        {0, "ols", 8, nullptr, 3,
         "    ols                              : proc : 12 : typed_returns : keywords"},
        {0, "ols", 8, nullptr, 2, "    ols                              : proc : 12 : keywords"},
        {0, "k", 5, nullptr, 3, "    k                                : keyword : 12"},
        {0, "s", 15, nullptr, 0, "    s                                : string : 12"},
        {0, "p", 23, "pt", 0, "    p                                : struct pt * : 12"},
        {0, "pt", 40, nullptr, 0, "    struct pt                               : definition : 12"},
        {LIBRARY_ENTRY_WEAK, "pt", 40, nullptr, 0, "    struct pt"},
        {LIBRARY_ENTRY_WEAK, "ols", 8, nullptr, 3, "    ols"},
        // Names are cut at 32 characters.
        {LIBRARY_ENTRY_WEAK, "abcdefghijklmnopqrstuvwxyz0123456789", 8, nullptr, 0,
         "    abcdefghijklmnopqrstuvwxyz012345"},
    };
    for (const auto& c : cases) {
        char out[256];
        const size_t n =
            library_entry_line(out, sizeof out, c.flags, c.name, c.kind, c.type, 12, c.marks);
        EXPECT_STREQ(out, c.line);
        EXPECT_EQ(n, std::strlen(c.line));
    }
    char small[8];
    EXPECT_EQ(library_entry_line(small, sizeof small, 0, "ols", 8, nullptr, 1, 0), 7u);
    EXPECT_STREQ(small, "    ols");
}

TEST_F(Returns, HeadersWriteTheirLibraryLine) {
    const std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/returns_index.lco";
    std::remove(path.c_str());
    cpd_release(&cp_);
    cp_.ws = &ws_;
    // The compile driver takes the index being written from the workspace's
    // library descriptor.
    pLibd* libraries = workspace_libraries(&ws_);
    ASSERT_NE(libraries, nullptr);
    libraries->writing_library = const_cast<char*>(path.c_str());
    const std::string source = std::string(ORVIK_TEST_BINARY_DIR) + "/returns_index.ov";
    std::ofstream(source) << "proc (struct pt) = f(x, n = 2); retp(x); endp;\n"
                             "keyword k(s); print s; endp;\n"
                             "proc g(a, b); retp(a); endp;\n";
    int interrupted = 0;
    ASSERT_EQ(compile_program(&cp_, 2, nullptr, source.c_str(), 0, 0, &interrupted), 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "    f                                : proc : 1 : typed_returns : "
                          "keywords\n"
                          "    k                                : keyword : 2\n"
                          "    g                                : proc : 3\n");
    // A header whose parameter list is wrong writes no line; an index that
    // cannot be written fails the header.
    std::remove(path.c_str());
    EXPECT_NE(compile_program(&cp_, 1, "proc f(a b); endp;", nullptr, 0, 0, &interrupted), 0);
    EXPECT_FALSE(std::ifstream(path).good());
    const std::string bad = std::string(ORVIK_TEST_BINARY_DIR) + "/no/such/dir/x.lco";
    libraries->writing_library = const_cast<char*>(bad.c_str());
    captured_messages().clear();
    EXPECT_NE(compile_program(&cp_, 1, "proc f(a); endp;", nullptr, 0, 0, &interrupted), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages().front().number, 294);
    libraries->writing_library = nullptr;
    workspace_libraries_free(&ws_);
}

} // namespace
