// Code of the create, open, closeall, clear and clearg statements. The
// listing does not know the option words behind CREATF and OPENF, so the
// code from the opcode on is decoded here word by word.
#include <sstream>

#include "compiler_fixture.h"
#include "executer.h"

namespace {

class DataSetStatementTest : public CompilerTest {
  protected:
    // The listing of the code in [begin, end), items separated by "; ".
    std::string list(const char* begin, const char* end) const {
        std::istringstream lines(list_program(&cp_, begin, end));
        std::string out;
        for (std::string l; std::getline(lines, l);) {
            if (l.substr(8) == "AUTOSTOP") continue;
            out += (out.empty() ? "" : "; ") + l.substr(8);
        }
        return out;
    }
    // Compiles text and lists it as "<code before the opcode> | <option
    // words> | <handle tail>", where the tail reads "TARGET code name;
    // constant; opcode".
    std::string data_set_code(const std::string& text, uint32_t opcode) {
        if (compile_text(text) != 0) {
            std::string failed = "FAILED";
            for (const auto& e : errors()) failed += " [" + e + "]";
            return failed;
        }
        const char* base = cp_.base;
        const char* end = base + cp_.program_size;
        const char* at = nullptr;
        for (const char* p = base; p + 4 <= end; p += 4) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            if (w == opcode) at = p;
        }
        if (!at) return "no opcode in " + list(base, end);
        auto word = [](const char* p) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            return w;
        };
        std::string out = list(base, at) + " | " + std::to_string(word(at + 4)) + " " +
                          std::to_string(word(at + 8)) + " | ";
        const char* p = at + 12;
        const uint32_t target = word(p);
        p += 4;
        if ((p - base) % 8) p += 4;
        uint64_t offset;
        std::memcpy(&offset, p, 8);
        p += 8;
        std::string name = "?";
        for (uint32_t i = 1; i < ws_.globals->count; ++i)
            if (ws_.globals->names[i].record_offset == offset)
                name = std::string(ws_.globals->names[i].name,
                                   strnlen(ws_.globals->names[i].name, 32));
        out += "TARGET " + std::to_string(target) + " " + name + "; " + std::to_string(word(p)) +
               " " + std::to_string(word(p + 4)) + "; " + std::to_string(word(p + 8));
        const std::string rest = list(p + 12, end);
        return rest.empty() ? out : out + " | " + rest;
    }
};

// The handle tail is the same everywhere: MAT + OP_TARGET (518) with the
// handle's offset, INTSCAL (4) 100, ASSIGN (1155).
constexpr const char* HANDLE_F1 = "TARGET 518 f1; 4 100; 1155";

TEST_F(DataSetStatementTest, CreateForms) {
    define_global("s", STRING);
    struct Case {
        const char* statement;
        std::string code;
    } cases[] = {
        // WITH: the column and type expressions, the file, the name prefix;
        // mode 2 and the default version 96.
        {"create f1 = data with x,2,8",
         "INTSCAL 2; INTSCAL 8; STRCON_ORVIK \"data.dat\"; STRCON_ORVIK \"X\" | 2 96 | " +
             std::string(HANDLE_F1)},
        // COMPLEX with USING is mode 5; an extension is kept and the command
        // file gets ".ocf".
        {"create complex f1 = d.x using cmd",
         "STRCON_ORVIK \"d.x\"; STRCON_ORVIK \"cmd.ocf\" | 5 96 | " + std::string(HANDLE_F1)},
        {"CREATE Complex f1 = d with pre_1,3,2",
         "INTSCAL 3; INTSCAL 2; STRCON_ORVIK \"d.dat\"; STRCON_ORVIK \"PRE_1\" | 6 96 | " +
             std::string(HANDLE_F1)},
        // Both version options: -v96 wins; -w32 changes nothing.
        {"create -v92 f1 = d using c",
         "STRCON_ORVIK \"d.dat\"; STRCON_ORVIK \"c.ocf\" | 1 92 | " + std::string(HANDLE_F1)},
        {"create -v92 -v96 -w32 f1 = d using c",
         "STRCON_ORVIK \"d.dat\"; STRCON_ORVIK \"c.ocf\" | 1 96 | " + std::string(HANDLE_F1)},
        // A string variable as the file and as the command file.
        {"create f1 = ^s using ^s", "STRING s; STRING s | 1 96 | " + std::string(HANDLE_F1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_set_code(c.statement, CREATF), c.code) << c.statement;
}

TEST_F(DataSetStatementTest, CreateVersionDefaultsToTheWorkspaceSetting) {
    ws_.dat_fmt_version = 92;
    EXPECT_EQ(data_set_code("create f1 = d using c", CREATF),
              "STRCON_ORVIK \"d.dat\"; STRCON_ORVIK \"c.ocf\" | 1 92 | " + std::string(HANDLE_F1));
}

TEST_F(DataSetStatementTest, CreateErrors) {
    define_global("pr", PROC);
    struct Case {
        const char* statement;
        std::vector<std::string> errors;
    } cases[] = {
        {"create f1 = d", {"34 Missing argument"}},
        {"create f1 d using c", {"8 Syntax error"}},
        {"create = d using c", {"8 Syntax error"}},
        {"create f1 =", {"13 Invalid filename", "8 Syntax error"}},
        // The options come in their order: -v92 after -v96 is not one.
        {"create -v96 -v92 f1 = d using c", {"8 Syntax error"}},
        // The prefix ends after nine characters and no comma follows.
        {"create f1 = d with abcdefghij,2,8", {"8 Syntax error"}},
        {"create f1 = d with 9x,2,8", {"8 Syntax error"}},
        {"create f1 = ^nosuch using c", {"25 Undefined symbol"}},
        {"create f1 = ^pr using c", {"71 Type mismatch"}},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.statement), 0) << c.statement;
        EXPECT_EQ(errors(), c.errors) << c.statement;
    }
}

TEST_F(DataSetStatementTest, OpenForms) {
    define_global("s", STRING);
    struct Case {
        const char* statement;
        std::string code;
    } cases[] = {
        {"open f1 = data", "STRCON_ORVIK \"data.dat\" | 0 0 | " + std::string(HANDLE_F1)},
        {"open f1 = data for append",
         "STRCON_ORVIK \"data.dat\" | 1 0 | " + std::string(HANDLE_F1)},
        {"open f1 = data for update for read",
         "STRCON_ORVIK \"data.dat\" | 2 0 | " + std::string(HANDLE_F1)},
        // VARINDX as the last word: the index flag and no expression.
        {"open f1 = \"a b\" -w32 varindx",
         "STRCON_ORVIK \"a b.dat\" | 0 1 | " + std::string(HANDLE_F1)},
        // The expression behind VARINDX comes first; an option behind it is
        // part of the expression.
        {"open f1 = ^s for append varindxi 1+2",
         "INTSCAL 1; INTSCAL 2; PLUS; STRING s | 1 1 | " + std::string(HANDLE_F1)},
    };
    for (const auto& c : cases) EXPECT_EQ(data_set_code(c.statement, OPENF), c.code) << c.statement;
    EXPECT_NE(compile_text("open f1 = d varindx 1 + w32"), 0);
    EXPECT_EQ(errors().at(0), "25 Undefined symbol");
}

TEST_F(DataSetStatementTest, OpenErrors) {
    struct Case {
        const char* statement;
        std::vector<std::string> errors;
    } cases[] = {
        {"open f1 = d for writing", {"8 Syntax error"}},
        {"open f1 = d shared", {"8 Syntax error"}},
        {"open f1 d", {"8 Syntax error"}},
        // The token reader's error alone.
        {"open f1 =", {"13 Invalid filename"}},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.statement), 0) << c.statement;
        EXPECT_EQ(errors(), c.errors) << c.statement;
    }
}

TEST_F(DataSetStatementTest, ClearAndCloseall) {
    define_global("sp", SPARSEMAT);
    struct Case {
        const char* statement;
        const char* code;
    } cases[] = {
        {"closeall", "CLOSEA"},
        {"clear a, b", "MAT+OP_TARGET a; INTSCAL 0; ASSIGN; MAT+OP_TARGET b; INTSCAL 0; ASSIGN"},
        {"clearg a", "MAT+OP_TARGET a; INTSCAL 0; ASSIGN"},
        {"clear sp", "SPARSEMAT+OP_TARGET sp; INTSCAL 1; INTSCAL 1; SPZEROS; ASSIGN"},
        {"closeall h1, h2",
         "CLOSEA; MAT+OP_TARGET h1; INTSCAL 0; ASSIGN; MAT+OP_TARGET h2; INTSCAL 0; ASSIGN"},
    };
    for (const auto& c : cases) EXPECT_EQ(listing_of(c.statement), c.code) << c.statement;
}

// Statements of a procedure body beside a global matrix g.
class ProcedureBodyTest : public ProcedureBodyFixture {
  protected:
    void SetUp() override {
        ProcedureBodyFixture::SetUp();
        define_global("g", MAT);
    }
};

TEST_F(ProcedureBodyTest, ClearOfLocalsAndGlobals) {
    EXPECT_EQ(body("sparse matrix q, r"), "");
    EXPECT_EQ(table_[0].kind, uint32_t(SPARSEMAT));
    EXPECT_EQ(table_[1].type_declared, 1u);
    EXPECT_EQ(body("local m"), "");
    EXPECT_EQ(body("clear q, m"), "LSPARSEMAT+OP_TARGET @1; INTSCAL 1; INTSCAL 1; SPZEROS; ASSIGN; "
                                  "LMAT+OP_TARGET @3; INTSCAL 0; ASSIGN");
    // A global is found, not made, by clear inside a procedure; clearg makes it.
    cp_.proc_flags = 0;
    EXPECT_EQ(body("clear g"), "MAT+OP_TARGET g; INTSCAL 0; ASSIGN");
    EXPECT_EQ(cp_.proc_flags & 1, 1u);
    EXPECT_EQ(body("clear nosuch"), "FAILED 25 Undefined symbol");
    EXPECT_EQ(body("clearg fresh"), "MAT+OP_TARGET fresh; INTSCAL 0; ASSIGN");
    // A sparse local declared twice is refused.
    EXPECT_EQ(body("sparse matrix q"), "FAILED 73 Redefinition of");
}

TEST_F(ProcedureBodyTest, HandlesOfLocalsAndGlobals) {
    EXPECT_EQ(body("local fh"), "");
    // The listing shows the two zero option words as padding.
    EXPECT_EQ(body("open fh = d"),
              "STRCON_ORVIK \"d.dat\"; OPENF; LMAT+OP_TARGET @1; INTSCAL 100; ASSIGN");
    EXPECT_EQ(body("open nosuch = d"), "FAILED 25 Undefined symbol");
    cp_.no_global_assign = 1;
    EXPECT_EQ(body("open g = d"), "FAILED 475 Illegal global assignment");
    EXPECT_EQ(body("clear g"), "FAILED 475 Illegal global assignment");
}

} // namespace
