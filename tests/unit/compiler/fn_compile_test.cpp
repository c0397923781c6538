// The single-line function compiler: the code words of parameters, locals
// of an enclosing procedure and globals, the end-of-room limits of the
// function's block, and its code-word routines.
#include <cstring>

#include "compiler/scanexpr.h"
#include "flow.h"
#include "flow_fixture.h"

namespace {

class FnCompile : public FlowTest {
  protected:
    const GlobalSymbolRecord* record(const char* name) {
        char buffer[33] = {};
        std::snprintf(buffer, sizeof buffer, "%s", name);
        return global_symbol_record(&ws_, global_symbol_lookup(&ws_, buffer, 0));
    }
    // The code words of a function's body, up to its FRET, 64-bit values
    // written as "=value".
    std::string body_words(const char* name) {
        const GlobalSymbolRecord* rec = record(name);
        if (!rec || !rec->value.data) return "no body";
        const char* block = static_cast<const char*>(rec->value.data);
        CompiledProcedure head;
        std::memcpy(&head, block, sizeof head);
        std::string out;
        for (const char* p = block + COMPILED_PROCEDURE_CODE; p < block + head.table_offset;
             p += 4) {
            uint32_t w;
            std::memcpy(&w, p, 4);
            if (w == FRET) break;
            out += (out.empty() ? "" : " ") + std::to_string(w);
            if (w == LMAT || w == LMAT + OP_INDEXED || w == FARG || w == MAT || w == PROC ||
                w == FUN) {
                p += 4;
                while ((p - block) & 7) p += 4;
                int64_t v;
                std::memcpy(&v, p, 8);
                out += "=" + std::to_string(v);
                p += 4;
            }
        }
        return out;
    }
};

TEST_F(FnCompile, OperandsOfParametersLocalsAndGlobals) {
    ASSERT_EQ(compile_text("fn sq(x) = x*x;"), 0);
    EXPECT_EQ(body_words("sq"), "7=1 7=1 " + std::to_string(MULT));
    EXPECT_EQ(record("sq")->value.type & tw::PROC_HAS_GLOBALS, 0u);
    ASSERT_EQ(compile_text("fn g(a,b) = b;"), 0);
    EXPECT_EQ(body_words("g"), "7=2");
    // An index after a parameter marks the operand as indexed.
    ASSERT_EQ(compile_text("fn e(v) = v[2];"), 0);
    EXPECT_EQ(body_words("e").substr(0, 5), std::to_string(LMAT + OP_INDEXED) + "=1");

    // Inside a procedure its locals are FARG operands with their slots, and
    // the function records that it reaches outside itself.
    ASSERT_EQ(compile_text("proc (1) = p(a, b); local c; c = 1; fn h(x) = x + c + b; "
                           "retp(h(a)); endp;"),
              0);
    EXPECT_EQ(body_words("h"),
              "7=1 14=3 " + std::to_string(PLUS) + " 14=2 " + std::to_string(PLUS));
    EXPECT_NE(record("h")->value.type & tw::PROC_HAS_GLOBALS, 0u);
    // So does a global.
    ASSERT_EQ(compile_text("k = 2; fn addk(x) = x + k;"), 0);
    EXPECT_NE(record("addk")->value.type & tw::PROC_HAS_GLOBALS, 0u);
    // The enclosing procedure is stored as usual.
    EXPECT_EQ(printed_words(run_text("proc (1) = p(a); local c; c = 5; fn h(x) = x * c; "
                                     "retp(h(a) + 1); endp; print p(2);")),
              "11");
}

TEST_F(FnCompile, UnknownNamesFollowTheAutoloadMode) {
    // Autoload with autodelete: a call of an unknown name becomes a
    // procedure to be loaded later, without an error at the definition.
    ws_.autoload = 1;
    cpd_release(&cp_);
    cp_.ws = &ws_;
    ASSERT_EQ(program_buffer_init(&cp_), 0);
    cp_.undef_capacity = 1024;
    cp_.undeftab = static_cast<char*>(std::calloc(1, 1024));
    char text[] = " f(x) = q(x)";
    char* cur = text;
    EXPECT_EQ(compile_fn_statement(&cp_, &cur, 0, 1), 1);
    EXPECT_EQ(cp_.stmt_errors, 0u);
    for (auto& m : captured_messages()) ADD_FAILURE() << m.number << " " << m.text << " " << m.name;
    ASSERT_NE(record("q"), nullptr);
    EXPECT_EQ(record("q")->kind, PROC);
    EXPECT_EQ(std::string(cp_.undeftab).substr(0, 2), "q|");
    // Without autoload it is an undefined symbol.
    ws_.autoload = 0;
    EXPECT_NE(compile_text("fn f2(x) = q2(x);"), 0);
    ASSERT_FALSE(captured_messages().empty());
    EXPECT_EQ(captured_messages().front().number, 25);
}

// A scratch block whose end of room is given: the expression's code must
// stay 16 bytes short of it, and values that do not fit are refused.
TEST_F(FnCompile, EndOfRoom) {
    cpd_release(&cp_);
    cp_.ws = &ws_;
    ASSERT_EQ(program_buffer_init(&cp_), 0);
    ProcTableEntry params[2] = {};
    std::snprintf(params[0].name, sizeof params[0].name, "x");
    const uint32_t type_word = (1u << proctw::ARGS_SHIFT) | (1u << proctw::RETURNS_SHIFT);
    auto compile = [&](const char* expression, int room) {
        captured_messages().clear();
        cp_.stmt_errors = 0;
        cp_.opstack_depth = 0;
        cp_.bracket_depth = 0;
        cp_.expr_nesting = 0;
        std::string text = expression;
        char* cur = text.data();
        char* pos = cp_.base;
        return compile_fn_expression(&cp_, &pos, &cur, params, FN_EXPR_WHOLE, nullptr,
                                     cp_.base + room, type_word, 0, 0, 1);
    };
    auto first_error = [] {
        return captured_messages().empty() ? 0 : captured_messages().front().number;
    };
    EXPECT_EQ(compile("x*x", 64), 1);
    // Each operand takes 16 bytes; the third passes the limit.
    EXPECT_EQ(compile("x+x+x+x", 56), -1);
    EXPECT_EQ(first_error(), 133);
    // Room for the operand word but not for its 64-bit value: error 32.
    std::string many = "x";
    for (int i = 0; i < 40; ++i) many += "+x";
    EXPECT_EQ(compile("3.5", 16 + 8), 0);
    EXPECT_EQ(first_error(), 32);
    EXPECT_EQ(compile(many.c_str(), 4096), 1);
    EXPECT_EQ(compile(many.c_str(), 200), -1);
    EXPECT_EQ(first_error(), 133);
}

TEST(FnCodeWords, OperandConstant) {
    static cpd cp{};
    alignas(8) char buffer[64] = {};
    char* pos = buffer;
    EXPECT_EQ(emit_operand_constant(&cp, &pos, "", SCALAR, 7, buffer + 64, 0, 1), 0);
    uint32_t w;
    std::memcpy(&w, buffer, 4);
    EXPECT_EQ(w, uint32_t(MAT));
    uint64_t v;
    std::memcpy(&v, buffer + 8, 8);
    EXPECT_EQ(v, 7u);
    EXPECT_EQ(pos, buffer + 16);
    EXPECT_EQ(emit_operand_constant(&cp, &pos, "[1]", SCALAR, 9, buffer + 64, 0, 1), 0);
    std::memcpy(&w, buffer + 16, 4);
    EXPECT_EQ(w, 262u);
    // The word fits, the value does not: error 32, result 1.
    pos = buffer + 40;
    EXPECT_EQ(emit_operand_constant(&cp, &pos, "", MAT, 1, buffer + 52, 0, 1), 1);
    EXPECT_EQ(pos, buffer + 40);
    // Not even the word fits: error 50, result 0, position unchanged.
    EXPECT_EQ(emit_operand_constant(&cp, &pos, "", MAT, 1, buffer + 42, 0, 1), 0);
    EXPECT_EQ(pos, buffer + 40);
    EXPECT_EQ(cp.stmt_errors, 2u);
}

TEST(FnCodeWords, ScanIdentifier) {
    char name[33];
    char text1[] = "abc_1+x";
    char* cur = text1;
    EXPECT_EQ(scan_identifier(&cur, name), 0);
    EXPECT_STREQ(name, "abc_1");
    EXPECT_EQ(*cur, '+');
    char text2[] = "1abc";
    cur = text2;
    EXPECT_EQ(scan_identifier(&cur, name), 1);
    EXPECT_EQ(cur, text2);
    std::string n32(32, 'a'), n33(33, 'b');
    cur = n32.data();
    EXPECT_EQ(scan_identifier(&cur, name), 0);
    EXPECT_EQ(std::strlen(name), 32u);
    cur = n33.data();
    EXPECT_EQ(scan_identifier(&cur, name), 2);
    EXPECT_EQ(std::string(name), std::string(32, 'b'));
    EXPECT_EQ(cur, n33.data());
}

TEST(FnCodeWords, BoundedOperatorsStopAtTheEndOfRoom) {
    static cpd cp{};
    alignas(8) char buffer[32] = {};
    // Two operators wait; only one fits.
    cp.opstack[1] = {uint16_t(MULT), 80, 0};
    cp.opstack[2] = {uint16_t(PLUS), 70, 0};
    cp.opstack_depth = 2;
    char* pos = buffer;
    EXPECT_EQ(reduce_operators_bounded(&cp, &pos, 1, buffer + 4, 0, 1), 0);
    EXPECT_EQ(pos, buffer + 4);
    uint32_t w;
    std::memcpy(&w, buffer, 4);
    EXPECT_EQ(w, uint32_t(PLUS));
    // Nothing popped and nothing fits: the position stays.
    cp.opstack_depth = 1;
    pos = buffer;
    EXPECT_EQ(reduce_operators_bounded(&cp, &pos, 1, buffer + 2, 0, 1), 0);
    EXPECT_EQ(pos, buffer);
    cp.opstack_depth = 1;
    EXPECT_EQ(reduce_operators_bounded(&cp, &pos, 1, buffer + 32, 0, 1), 1);
    EXPECT_EQ(pos, buffer + 4);
    std::free(cp.chains);
}

} // namespace
