// Compile-time declarations: the values declare stores into globals, the
// kinds external gives them and the sparse placeholders.
#include "compiler_fixture.h"
#include "sparse_value.h"
#include "strucsup.h"

namespace {

// Compiles declare and external statements and checks what they leave in the workspace's global
// table: a symbol's kind, type word, dimensions and data, plus the errors or warnings raised. A
// test compiles text through the fixture, fetches a symbol by name with global() and inspects its
// value descriptor. All of it works on ws_, so a statement meets the symbols that earlier
// compilations in the same test left behind, and several tests depend on that order. At the end
// the stored values are freed before the fixture's own teardown runs.
class DeclareExternalTest : public CompilerTest {
  protected:
    // The values declare made belong to the globals, which the table's own
    // release leaves to the workspace.
    void TearDown() override {
        // Entry 0 is no symbol but is included in count: two declared names give a count of 3, and
        // the loop visits 1 and 2.
        for (uint32_t i = 1; i < ws_.globals->count; ++i) {
            ValueDescriptor& v = ws_.globals->records[i].value;
            // The test is against the whole NOT_OWNED mask, so a value is skipped only when all
            // bits of the mask are set.
            if (!v.data || (v.type & tw::NOT_OWNED) == tw::NOT_OWNED) continue;
            // A sparse value is released through its descriptor; the other kinds are released as a
            // single heap block.
            if ((v.type & tw::TYPE_MASK) == SPARSEMAT)
                sparse_value_free(&v);
            else
                std::free(v.data);
        }
        // This has to come last, because the loop above still reads the records of ws_.globals.
        CompilerTest::TearDown();
    }
    // Lookup yields a negative offset for an unknown name, which becomes a null pointer here.
    // Callers that dereference the result at once rely on the symbol existing.
    GlobalSymbolRecord* global(const char* name) {
        int64_t off = global_symbol_lookup(&ws_, name, 0);
        return off < 0 ? nullptr : global_symbol_record(&ws_, off);
    }
};

TEST_F(DeclareExternalTest, DeclareStoresValuesAndEmitsNoCode) {
    ASSERT_EQ(compile_text("declare matrix x = 1 2 3; declare string s[2,3]; declare array a; "
                           "declare c = 1+2i"),
              0);
    // The listing stays empty because the values are already in the globals when compilation ends;
    // nothing has to be run.
    EXPECT_EQ(listing(), "");
    GlobalSymbolRecord* x = global("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->kind, MAT);
    // Items separated by blanks without braces form a column, so 1 2 3 gives 3 rows and 1 column,
    // and the last item is at index 2.
    EXPECT_EQ(x->value.rows, 3);
    EXPECT_EQ(x->value.cols, 1);
    EXPECT_EQ(static_cast<double*>(x->value.data)[2], 3.0);

    // Six empty strings: entry i at offset i with size 1, each text one NUL.
    GlobalSymbolRecord* s = global("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, STRARRAY);
    EXPECT_EQ(s->value.type & tw::TYPE_MASK, uint32_t(STRARRAY));
    EXPECT_EQ(s->value.rows * s->value.cols, 6);
    auto* entries = static_cast<StringArrayEntry*>(s->value.data);
    // The characters start right behind the entry table, here after six entries, and entry offsets
    // count from that point.
    const char* texts = reinterpret_cast<const char*>(entries + 6);
    for (uint64_t i = 0; i < 6; ++i) {
        EXPECT_EQ(entries[i].offset, i);
        EXPECT_EQ(entries[i].size, 1u);
        EXPECT_EQ(texts[i], 0);
    }

    // One dimension of size 1, holding 0.
    GlobalSymbolRecord* a = global("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, ARRAY);
    // The count covers the dimensions as well as the elements: one dimension plus one element
    // makes 2.
    EXPECT_EQ(a->value.count, 2u);
    EXPECT_EQ(static_cast<double*>(a->value.data)[0], 1.0);
    EXPECT_EQ(static_cast<double*>(a->value.data)[1], 0.0);

    // All real parts, then all imaginary parts.
    GlobalSymbolRecord* c = global("c");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->value.type & tw::COMPLEX);
    // A complex scalar takes two doubles, so 1+2i is stored as 1 at index 0 and 2 at index 1.
    EXPECT_EQ(c->value.count, 2u);
    EXPECT_EQ(static_cast<double*>(c->value.data)[1], 2.0);
}

TEST_F(DeclareExternalTest, LaterNamesKeepTheirLetters) {
    // The comma before bee ends the first value because an operator follows that name. No operator
    // follows c, so it becomes the second item of bee and no symbol c is created.
    ASSERT_EQ(compile_text("declare matrix a = 1, bee = 2, c"), 0);
    ASSERT_EQ(ws_.globals->count, 3u);
    std::vector<std::string> names;
    for (uint32_t i = 1; i < ws_.globals->count; ++i)
        names.emplace_back(ws_.globals->names[i].name, strnlen(ws_.globals->names[i].name, 32));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "bee"}));
    // A name without an operator after an initialiser is read into the list.
    EXPECT_EQ(global("bee")->value.rows, 2);
}

TEST_F(DeclareExternalTest, DeclareForms) {
    ASSERT_EQ(compile_text("declare matrix x = 1"), 0);
    // With ?= a value is stored only if the symbol has none yet, so x keeps 1.
    EXPECT_EQ(compile_text("declare matrix x ?= 2"), 0);
    EXPECT_EQ(static_cast<double*>(global("x")->value.data)[0], 1.0);
    EXPECT_EQ(compile_text("declare matrix x := 2"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"73 Redefinition of"});
    // Unlike := this operator replaces an existing value, and the compilation succeeds.
    EXPECT_EQ(compile_text("declare matrix x != 4"), 0);
    EXPECT_EQ(static_cast<double*>(global("x")->value.data)[0], 4.0);
    // Without declare_warn nothing is said; with it, the two warnings.
    EXPECT_TRUE(captured_messages().empty());
    ws_.declare_warn = 1;
    // A plain = on an initialised symbol also replaces the value, and its warning names the
    // operator as !=.
    ASSERT_EQ(compile_text("declare matrix x ?= 5; declare matrix x = 6"), 0);
    ASSERT_EQ(captured_messages().size(), 2u);
    EXPECT_EQ(captured_messages()[0].kind, uint32_t(ERROR_KIND_WARNING));
    EXPECT_EQ(captured_messages()[0].text, "(0) : Warning : Not reinitializing DECLARE ?= : 'x'\n");
    EXPECT_EQ(captured_messages()[1].text, "(0) : Warning : Reinitializing DECLARE != : 'x'\n");
}

TEST_F(DeclareExternalTest, DeclareErrors) {
    // The last case needs an existing symbol of another kind to collide with.
    define_global("pr", PROC);
    struct Case {
        const char* statement;
        const char* error;
    } cases[] = {
        {"declare proc p", "8 Syntax error"},
        {"declare fn f", "8 Syntax error"},
        {"declare string ?= \"a\"", "8 Syntax error"},
        {"declare matrix", "276 Illegal use of reserved word"},
        {"declare = 1", "8 Syntax error"},
        {"declare matrix m {1 2}", "8 Syntax error"},
        {"declare matrix m ?!= 1", "8 Syntax error"},
        {"declare matrix m[2,", "8 Syntax error"},
        {"declare array m[0]", "8 Syntax error"},
        {"declare matrix m[2,2] = 1 2 3", "109 Not enough data items"},
        {"declare matrix sqrt = 1", "276 Illegal use of reserved word"},
        {"declare matrix pr = 1", "73 redefinition of proc 'pr' being declared as matrix"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(compile_text(c.statement), 0) << c.statement;
        ASSERT_FALSE(errors().empty()) << c.statement;
        // Only the first message is compared, so a statement may report more after it.
        EXPECT_EQ(errors()[0], c.error) << c.statement;
    }
}

TEST_F(DeclareExternalTest, ExternalKinds) {
    // An existing string array satisfies external string and keeps its kind, which is why sa is
    // defined beforehand and still expected to be STRARRAY.
    define_global("sa", STRARRAY);
    define_global("kw", KEYWORD);
    ASSERT_EQ(compile_text("external matrix m1, m2; external string sa; external keyword kw; "
                           "external sparse matrix sp; external proc pp; external fn ff"),
              0);
    EXPECT_EQ(global("m1")->kind, MAT);
    EXPECT_EQ(global("m2")->kind, MAT);
    EXPECT_EQ(global("sa")->kind, STRARRAY);
    EXPECT_EQ(global("sp")->kind, SPARSEMAT);
    EXPECT_EQ(global("pp")->kind, PROC);
    EXPECT_EQ(global("ff")->value.type & tw::TYPE_MASK, uint32_t(FUN));
    EXPECT_EQ(listing(), "");

    // A keyword cannot become a function; a procedure not a string.
    EXPECT_EQ(compile_text("external fn kw"), 1);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"73 redefinition of keyword 'kw' being declared as fn"});
    // pp is still the procedure declared by the first compilation of this test.
    EXPECT_EQ(compile_text("external string pp"), 1);
    EXPECT_EQ(errors(),
              std::vector<std::string>{"73 redefinition of proc 'pp' being declared as string"});
    EXPECT_EQ(compile_text("external"), 1);
    EXPECT_EQ(compile_text("external vector v"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"8 Syntax error"});
}

TEST_F(DeclareExternalTest, ExternalMatrixOfAStringReleasesTheString) {
    ASSERT_EQ(compile_text("declare string s = \"text\""), 0);
    ASSERT_EQ(global("s")->kind, STRING);
    // The change of kind must drop the old text as well: a matrix record still pointing at string
    // data would be read as doubles. What remains is a matrix without data and with 0 rows.
    ASSERT_EQ(compile_text("external matrix s"), 0);
    GlobalSymbolRecord* s = global("s");
    EXPECT_EQ(s->kind, MAT);
    EXPECT_EQ(s->value.type & tw::TYPE_MASK, uint32_t(MAT));
    EXPECT_EQ(s->value.data, nullptr);
    EXPECT_EQ(s->value.rows, 0);
}

TEST_F(DeclareExternalTest, ExternalStructures) {
    ASSERT_EQ(struct_defs_create(&ws_), 0);
    ASSERT_EQ(compile_text("struct point { matrix x; }; struct size { matrix w; }"), 0);
    StructDefList* defs = struct_defs_working(&ws_);
    const uint32_t point = defs->defs[struct_def_find(defs, "point")].id;
    // The star belongs to a single name, so q after *p is a plain structure again.
    ASSERT_EQ(compile_text("external struct point s, *p, q"), 0);
    EXPECT_EQ(global("s")->kind, GSTRUCT);
    EXPECT_EQ(global("p")->kind, PGSTRUCT);
    EXPECT_EQ(global("q")->kind, GSTRUCT);
    EXPECT_EQ(global("p")->value.inl.st.def_id, point);
    EXPECT_EQ(compile_text("external struct size s"), 1);
    // A clash of structure types gives two messages, the second naming both the present and the
    // requested type.
    ASSERT_EQ(captured_messages().size(), 2u);
    EXPECT_EQ(captured_messages()[1].text,
              "     (struct point)s being declared external struct size\n");
    EXPECT_EQ(compile_text("external struct nosuch t"), 1);
    EXPECT_EQ(errors().at(0), "507 Undefined structure");
    struct_defs_destroy(&ws_);
}

TEST_F(DeclareExternalTest, SparsePlaceholders) {
    ASSERT_EQ(compile_text("declare sparse matrix a, b"), 0);
    for (const char* name : {"a", "b"}) {
        GlobalSymbolRecord* r = global(name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, SPARSEMAT);
        EXPECT_EQ(r->value.type, 0xC026u);
        EXPECT_EQ(r->value.rows, 1);
        EXPECT_EQ(r->value.cols, 1);
        EXPECT_EQ(r->value.count, 1u);
        // The element is compared as a 64-bit integer, which checks the exact pattern; a NaN
        // compared as a double would not even equal itself.
        EXPECT_EQ(*static_cast<uint64_t*>(r->value.data), MISSING_DEFAULT_BITS);
    }
    // An existing sparse matrix is left as it is; another kind is refused.
    EXPECT_EQ(compile_text("declare sparse matrix a"), 0);
    define_global("m", STRING);
    EXPECT_EQ(compile_text("declare sparse matrix m"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{
                            "73 redefinition of string 'm' being declared as sparse matrix"});
    EXPECT_EQ(compile_text("declare sparse matrix c = 1"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"20 Not implemented yet"});
    EXPECT_EQ(compile_text("declare sparse d"), 1);
    EXPECT_EQ(errors(), std::vector<std::string>{"8 Syntax error"});
}

} // namespace
