// Golden listings: each statement compiles to exactly the listed code.
#include "compiler_fixture.h"

namespace {

// Compiles statements and compares the resulting program with expected listings, mostly through a
// table that pairs source text with its code. The fixture defines the procedure, function and
// matrices those statements mention, since the kind of a name decides what is generated for it.
// Further tests look at what the table cannot show: the placement of literal data in the program
// buffer, the joining of several statements, and the result of a failed compilation.
struct Golden {
    const char* statement;
    const char* code;
};

// The code is postfix with the assignment target pushed first. For x = (a+b)*c that is the target
// x, then a and b, PLUS, c, MULT and finally ASSIGN. Operators of equal rank group from the left,
// powers included: a^b^c raises a to b and that result to c. A whole number becomes INTSCAL while
// it fits a signed 32-bit integer; 2147483648 is the first one past that range and becomes SCAL,
// whereas 1e3 is whole and small enough to be INTSCAL 1000.
const Golden kGolden[] = {
    // Plain and indexed targets, literals.
    {"x = 1", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN"},
    {"x[2] = 5", "MAT+OP_INDEXED+OP_TARGET x; INTSCAL 2; RBRK; INTSCAL 5; ASSIGN"},
    {"x = 0x10", "MAT+OP_TARGET x; INTSCAL 16; ASSIGN"},
    {"x = 0b101", "MAT+OP_TARGET x; INTSCAL 5; ASSIGN"},
    {"x = 0v4000000000000000", "MAT+OP_TARGET x; SCAL 2; ASSIGN"},
    {"x = 2147483648", "MAT+OP_TARGET x; SCAL 2147483648; ASSIGN"},
    {"x = .5", "MAT+OP_TARGET x; SCAL 0.5; ASSIGN"},
    {"x = 1e3", "MAT+OP_TARGET x; INTSCAL 1000; ASSIGN"},
    {"x = 3i", "MAT+OP_TARGET x; MATLIT 1x1 complex re 0 im 3; ASSIGN"},
    {"x = \"ab\"", "MAT+OP_TARGET x; STRCON_ORVIK \"ab\"; ASSIGN"},
    {"x = \"a\\tb\"", "MAT+OP_TARGET x; STRCON_ORVIK \"a\\x09b\"; ASSIGN"},
    // Associativity and precedence.
    {"x = a - b - c", "MAT+OP_TARGET x; MAT a; MAT b; MINUS; MAT c; MINUS; ASSIGN"},
    {"x=a^b^c", "MAT+OP_TARGET x; MAT a; MAT b; POWER; MAT c; POWER; ASSIGN"},
    {"x = -a^b", "MAT+OP_TARGET x; MAT a; MAT b; POWER; NEGATE; ASSIGN"},
    {"x = 2^-x", "MAT+OP_TARGET x; INTSCAL 2; MAT x; NEGATE; POWER; ASSIGN"},
    {"x=-a*b", "MAT+OP_TARGET x; MAT a; NEGATE; MAT b; MULT; ASSIGN"},
    {"x = a - -b", "MAT+OP_TARGET x; MAT a; MAT b; NEGATE; MINUS; ASSIGN"},
    // Prefix operators wait for their operand.
    {"x = - - a", "MAT+OP_TARGET x; MAT a; NEGATE; NEGATE; ASSIGN"},
    {"x = sqrt -a", "MAT+OP_TARGET x; MAT a; NEGATE; SQRT; ASSIGN"},
    {"x = -sqrt(a)", "MAT+OP_TARGET x; MAT a; SQRT; NEGATE; ASSIGN"},
    {"x = sqrt f(a)", "MAT+OP_TARGET x; PROC f; MAT a; CALLPROC; SQRT; ASSIGN"},
    {"x = y'sqrt(a)", "MAT+OP_TARGET x; MAT y; TRANSPOSE; MAT a; SQRT; MULT; ASSIGN"},
    {"x = (a+b)*c", "MAT+OP_TARGET x; MAT a; MAT b; PLUS; MAT c; MULT; ASSIGN"},
    {"x = a % b", "MAT+OP_TARGET x; MAT a; MAT b; MODOP; ASSIGN"},
    {"x = 5!", "MAT+OP_TARGET x; INTSCAL 5; FACT; ASSIGN"},
    {"x = a < b == c", "MAT+OP_TARGET x; MAT a; MAT b; LT; MAT c; EQ; ASSIGN"},
    {"x = a .== b", "MAT+OP_TARGET x; MAT a; MAT b; DOTEQ; ASSIGN"},
    {"x = a .*b", "MAT+OP_TARGET x; MAT a; MAT b; DOTMULT; ASSIGN"},
    {"x = a and b or not c", "MAT+OP_TARGET x; MAT a; MAT b; AND; MAT c; NOT; OR; ASSIGN"},
    {"x = a eqv b xor c", "MAT+OP_TARGET x; MAT a; MAT b; MAT c; XOR; EQV; ASSIGN"},
    {"x = a .and b .or c", "MAT+OP_TARGET x; MAT a; MAT b; DOTAND; MAT c; DOTOR; ASSIGN"},
    {"x = a .not b", "MAT+OP_TARGET x; MAT a; MAT b; DOTNOT; ASSIGN"},
    // Concatenations fold into chains that never cross a bracket.
    {"x = a ~ b | c", "MAT+OP_TARGET x; MAT a; MAT b; HCAT_CHAIN 2; MAT c; VCAT_CHAIN 2; ASSIGN"},
    {"x = a | b ~ c", "MAT+OP_TARGET x; MAT a; MAT b; MAT c; HCAT_CHAIN 2; VCAT_CHAIN 2; ASSIGN"},
    {"x = a ~ b ~ c", "MAT+OP_TARGET x; MAT a; MAT b; MAT c; HCAT_CHAIN 3; ASSIGN"},
    {"x = (a ~ b) ~ c", "MAT+OP_TARGET x; MAT a; MAT b; HCAT_CHAIN 2; MAT c; HCAT_CHAIN 2; ASSIGN"},
    {"x = f(a ~ b, c ~ a)",
     "MAT+OP_TARGET x; PROC f; MAT a; MAT b; HCAT_CHAIN 2; MAT c; MAT a; HCAT_CHAIN 2; "
     "CALLPROC; ASSIGN"},
    {"x = y[a~b, 1]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; MAT a; MAT b; HCAT_CHAIN 2; INTSCAL 1; COMMAOP; RBRK; "
     "ASSIGN"},
    {"x = a + b + c", "MAT+OP_TARGET x; MAT a; MAT b; PLUS; MAT c; PLUS; ASSIGN"},
    {"x = pi", "MAT+OP_TARGET x; SCAL 3.1415926535897931; ASSIGN"},
    // Intrinsics that may take no argument accept empty parentheses.
    {"x = miss()", "MAT+OP_TARGET x; MARKER MISS; MISS; ASSIGN"},
    {"x = miss(-1)", "MAT+OP_TARGET x; MARKER MISS; INTSCAL 1; NEGATE; MISS; ASSIGN"},
    // A call's parentheses keep the chains around them pending.
    {"x = rows(a) ~ cols(a) ~ rows(a)",
     "MAT+OP_TARGET x; MAT a; ROWS; MAT a; COLS; MAT a; ROWS; HCAT_CHAIN 3; ASSIGN"},
    {"x = a ~ (b ~ c) ~ a",
     "MAT+OP_TARGET x; MAT a; MAT b; MAT c; HCAT_CHAIN 2; MAT a; HCAT_CHAIN 3; ASSIGN"},
    {"x = a ~ y[b ~ c] ~ a",
     "MAT+OP_TARGET x; MAT a; MAT+OP_INDEXED y; MAT b; MAT c; HCAT_CHAIN 2; RBRK; MAT a; "
     "HCAT_CHAIN 3; ASSIGN"},
    {"x = miss() - 1", "MAT+OP_TARGET x; MARKER MISS; MISS; INTSCAL 1; MINUS; ASSIGN"},
    {"x = dynargscount()", "MAT+OP_TARGET x; dynargscount; ASSIGN"},
    {"x = dynargstypes()", "MAT+OP_TARGET x; dynargstypes; ASSIGN"},
    {"x = a $+ b", "MAT+OP_TARGET x; MAT a; MAT b; STRADD; ASSIGN"},
    // Transposes and the fused product.
    {"x = a'", "MAT+OP_TARGET x; MAT a; TRANSPOSE; ASSIGN"},
    {"x = a'*b", "MAT+OP_TARGET x; MAT a; TRANSPOSE; MAT b; MULT; ASSIGN"},
    {"x = y'z", "MAT+OP_TARGET x; MAT y; MAT z; XPRIMEY; ASSIGN"},
    {"x = a*y'z", "MAT+OP_TARGET x; MAT a; MAT y; MAT z; XPRIMEY; MULT; ASSIGN"},
    {"x = a/y'z", "MAT+OP_TARGET x; MAT a; MAT y; TRANSPOSE; DIV; MAT z; MULT; ASSIGN"},
    {"x = y.'z", "MAT+OP_TARGET x; MAT y; DTRANSPOSE; MAT z; MULT; ASSIGN"},
    // Indexes and ranges.
    {"x = y[1 3 5]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 1; INTSCAL 3; SPACE; INTSCAL 5; SPACE; RBRK; "
     "ASSIGN"},
    {"x = y[1,3]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 1; INTSCAL 3; COMMAOP; RBRK; ASSIGN"},
    {"x = y[.,2]", "MAT+OP_TARGET x; MAT+OP_INDEXED y; DOT; INTSCAL 2; COMMAOP; RBRK; ASSIGN"},
    {"x = a[1,.]", "MAT+OP_TARGET x; MAT+OP_INDEXED a; INTSCAL 1; DOT; COMMAOP; RBRK; ASSIGN"},
    {"x = y[1, \"col\"]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 1; STRCON_ORVIK \"col\"; COLNAME; COMMAOP; "
     "RBRK; ASSIGN"},
    {"y = 1:5", "MAT+OP_TARGET y; INTSCAL 1; INTSCAL 5; SEQRANGE; ASSIGN"},
    {"y = 1:2:9", "MAT+OP_TARGET y; INTSCAL 1; INTSCAL 2; INTSCAL 9; SEQRANGE_STEP; ASSIGN"},
    {"x = y[2:4]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 2; INTSCAL 4; COLONOP; RBRK; ASSIGN"},
    {"x = y[1:2:9]",
     "MAT+OP_TARGET x; MAT+OP_INDEXED y; INTSCAL 1; INTSCAL 2; INTSCAL 9; INDEXRANGE_STEP; RBRK; "
     "ASSIGN"},
    // Calls.
    {"x = sqrt(4)+1", "MAT+OP_TARGET x; INTSCAL 4; SQRT; INTSCAL 1; PLUS; ASSIGN"},
    {"x = f", "MAT+OP_TARGET x; PROC f; CALLPROC; ASSIGN"},
    {"x = f()", "MAT+OP_TARGET x; PROC f; CALLPROC; ASSIGN"},
    {"x = f(a,,b)", "MAT+OP_TARGET x; PROC f; MAT a; MAT b; CALLPROC; ASSIGN"},
    {"x = g(1)+f(2)*3",
     "MAT+OP_TARGET x; FUN g; INTSCAL 1; CALLUDF; PROC f; INTSCAL 2; CALLPROC; INTSCAL 3; MULT; "
     "PLUS; ASSIGN"},
    {"x = -f(1)", "MAT+OP_TARGET x; PROC f; INTSCAL 1; CALLPROC; NEGATE; ASSIGN"},
    {"x = f(1)-1", "MAT+OP_TARGET x; PROC f; INTSCAL 1; CALLPROC; INTSCAL 1; MINUS; ASSIGN"},
    {"x = &f", "MAT+OP_TARGET x; INTSCAL 64; ASSIGN"},
    // Multiple assignment.
    {"{a, b} = f(x)", "MAT+OP_TARGET a; MAT+OP_TARGET b; PROC f; MAT x; CALLPROC; MASSIGN 2"},
    // Brace constants: matrices, missing values, complex items, strings.
    {"x = {1 2, 3 4}", "MAT+OP_TARGET x; LET MAT 2x2 1 2 3 4; ASSIGN"},
    {"x = {1 . 3}", "MAT+OP_TARGET x; LET MAT 1x3 1 0v7fffffff00000000 3; ASSIGN"},
    {"x = {1+2i 3}", "MAT+OP_TARGET x; LET MAT 1x2 complex 1 3 2 0; ASSIGN"},
    {"x = {}", "MAT+OP_TARGET x; LET MAT 1x1 empty 0v7fffffff0000ffff; ASSIGN"},
    {"x = a + {1 2}", "MAT+OP_TARGET x; MAT a; MATLIT 1x2 1 2; PLUS; ASSIGN"},
    {"x = a $+ {\"p\" \"q\"}",
     "MAT+OP_TARGET x; MAT a; STRLIT STRARRAY 1x2 \"p\" \"q\"; STRADD; ASSIGN"},
    // Expression statements print their value.
    {"print x", "MAT x; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"-x", "MAT x; NEGATE; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    {"y[1,3]",
     "MAT+OP_INDEXED y; INTSCAL 1; INTSCAL 3; COMMAOP; RBRK; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; "
     "PRINT 0xA80 0"},
    {"? a b;;", "MAT a; PRINT 0x100 0; MAT b; PRINT 0x100 0; STRCON_ORVIK \"\"; PRINT 0xA80 0"},
    {"f(1)", "PROC f; INTSCAL 1; CALLPROC; PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0"},
    // Commands.
    {"cls anything", "CLS"},
    {"expr a+1", "MAT a; INTSCAL 1; PLUS"},
    {"system", "CALL; INTSCAL 0; SYSTEM"},
};

class ListingTest : public CompilerTest {
  protected:
    // The names must exist before a statement is compiled, because the same source form gives
    // different code by kind: f(1) on a procedure ends in CALLPROC, g(1) on a function in CALLUDF,
    // and y[1] on a matrix in an indexed load closed by RBRK.
    void SetUp() override {
        CompilerTest::SetUp();
        define_global("f", PROC);
        define_global("g", FUN);
        // These six are the matrices used in the table. A row that needs another symbol requires
        // its definition here.
        for (const char* n : {"a", "b", "c", "x", "y", "z"}) define_global(n, MAT);
    }
};

TEST_F(ListingTest, StatementsCompileToTheirGoldenCode) {
    // A mismatch does not stop the loop, and the statement is printed with it, so one run shows
    // all rows that differ.
    for (const Golden& g : kGolden) EXPECT_EQ(listing_of(g.statement), g.code) << g.statement;
}

TEST_F(ListingTest, MatrixLiteralDataSitsAtAnEightByteBoundary) {
    // The literal must be an operand here: assigned directly, as in x = {1 2, 3 4}, it would be
    // listed as LET MAT and not as MATLIT, and the search below looks for the latter.
    ASSERT_EQ(compile_text("x = a + {1 2, 3 4};"), 0);
    // Find the literal's word and check where its doubles start.
    const char* p = cp_.base;
    const char* end = cp_.base + cp_.program_size;
    // The search steps through every 4-byte word, operands as well as opcodes, so it depends on no
    // earlier word of this program having the same value.
    while (p < end) {
        uint32_t w;
        // Words are copied out with memcpy because the buffer is a char array, which avoids
        // reading it through a pointer of another type.
        std::memcpy(&w, p, 4);
        if (w == 2099) break;
        p += 4;
    }
    // Reaching the end means that no literal was found; stopping here keeps the copy of the header
    // from reading past the program.
    ASSERT_LT(p, end);
    uint32_t head[4];
    std::memcpy(head, p, 16);
    // Rows and columns follow the literal's word, both 2 for this matrix.
    EXPECT_EQ(head[1], 2u);
    EXPECT_EQ(head[2], 2u);
    EXPECT_EQ(head[3], 0u);
    const char* data = p + 16;
    // Alignment is counted from the start of the program and not from the memory address. If the
    // literal's word is at offset 20, the 16-byte header ends at 36, and 4 bytes of padding move
    // the data to 40. With the word at 24 the header ends at 40 and no padding is needed.
    if ((data - cp_.base) & 7) data += 4;
    double v[4];
    std::memcpy(v, data, sizeof(v));
    // The first and last elements are enough to detect a wrong start: being 4 bytes off would mix
    // the halves of neighbouring doubles.
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 4);
}

TEST_F(ListingTest, SeveralStatementsFollowEachOtherAndEndWithAutostop) {
    // A line break after a semicolon is accepted between statements, and the last statement needs
    // no semicolon.
    ASSERT_EQ(compile_text("x = 1; y = x + 2;\n z = y"), 0);
    // The whole buffer is listed directly here, because the text from listing() compared below
    // does not contain the closing AUTOSTOP.
    std::string full = list_program(&cp_, cp_.base, cp_.base + cp_.program_size);
    EXPECT_NE(full.find("AUTOSTOP"), std::string::npos);
    EXPECT_EQ(
        listing(),
        "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET y; MAT x; INTSCAL 2; PLUS; ASSIGN; "
        "MAT+OP_TARGET z; MAT y; ASSIGN");
}

TEST_F(ListingTest, AFailedCompileHasNoProgramAndReportsFailure) {
    // The first statement is valid by itself. The unclosed bracket in the second still discards
    // everything, so no partial program is left to run.
    EXPECT_NE(compile_text("x = 1; y = (2"), 0);
    EXPECT_EQ(cp_.program_size, 0u);
}

} // namespace
