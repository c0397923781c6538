// Every binary operator token compiles to its own opcode and binds with its
// own precedence, in an assignment and as a print item, with or without
// blanks around it.
#include <cctype>

#include "compiler_fixture.h"
#include "name_tables.h"

namespace {

// Compiles short statements built from each row of an operator table and compares their listings
// with text built from the same row. The opcode supplies the expected name, by way of op_text, and
// the precedence supplies the expected order of operands and operators. A listing is in postfix
// order, so grouping shows directly in where an operator stands. A separate set of fixed cases
// covers where a print item ends, which depends on the blanks around an operator. Adding a row to
// the table is enough to put a new operator through both table-driven tests.
struct BinaryOperator {
    const char* token;
    int opcode;
    int precedence;
};

const BinaryOperator kBinary[] = {
    // Truth-valued words and their dotted forms.
    {"eqv", 1136, 45},
    {"xor", 1199, 46},
    {"or", 1203, 47},
    {"and", 1152, 48},
    {".eqv", 1234, 60},
    {".xor", 1233, 61},
    {".or", 1232, 62},
    {".and", 1231, 63},
    // Comparisons giving one scalar.
    {"==", 1172, 55},
    {"/=", 1145, 55},
    {"!=", 1657, 55},
    {"<", 1146, 55},
    {"<=", 1147, 55},
    {">", 1149, 55},
    {">=", 1150, 55},
    {"eq", 1350, 55},
    {"ne", 1347, 55},
    {"lt", 1348, 55},
    {"le", 1349, 55},
    {"gt", 1351, 55},
    {"ge", 1352, 55},
    {"$==", 1389, 55},
    {"$/=", 1390, 55},
    {"$!=", 1659, 55},
    {"$<", 1385, 55},
    {"$<=", 1386, 55},
    {"$>", 1387, 55},
    {"$>=", 1388, 55},
    // Element-wise comparisons.
    {".==", 1243, 65},
    {"./=", 1248, 65},
    {".!=", 1658, 65},
    {".<", 1245, 65},
    {".<=", 1247, 65},
    {".>", 1244, 65},
    {".>=", 1246, 65},
    {".eq", 1344, 65},
    {".ne", 1341, 65},
    {".lt", 1342, 65},
    {".le", 1343, 65},
    {".gt", 1345, 65},
    {".ge", 1346, 65},
    {".$==", 1398, 65},
    {".$/=", 1395, 65},
    {".$!=", 1660, 65},
    {".$<", 1396, 65},
    {".$<=", 1397, 65},
    {".$>", 1399, 65},
    {".$>=", 1400, 65},
    {".speq", 1734, 65},
    {".spne", 1740, 65},
    {".splt", 1741, 65},
    {".sple", 1742, 65},
    {".spgt", 1743, 65},
    {".spge", 1744, 65},
    // Concatenations.
    {"|", 1164, 67},
    {"||", 1614, 67},
    {"$|", 1556, 67},
    {"~", 1223, 68},
    {"$~", 1557, 68},
    // Arithmetic.
    {"+", 1131, 70},
    {"-", 1132, 70},
    {"$+", 1216, 70},
    {"%", 1128, 75},
    {"*", 1130, 80},
    {"/", 1144, 80},
    {".*", 1133, 80},
    {"./", 1135, 80},
    {".*.", 1134, 80},
    {"*~", 1177, 80},
    {"^", 1218, 85},
    {".^", 1143, 85},
};

// The listing text of one operator: "~" and "|" fold into their chains.
std::string op_text(int opcode) {
    // The 2 is the number of joined operands. It holds for the statements built from the table
    // because none of them uses a chain operator twice.
    if (opcode == 1223) return "HCAT_CHAIN 2";
    if (opcode == 1164) return "VCAT_CHAIN 2";
    return opcode_name(opcode);
}

bool is_word(const char* token) {
    // One leading dot is skipped, so ".eqv" is judged by its e and counts as a word, while ".*" is
    // judged by its star and does not. The cast is needed because isalpha takes values in the
    // range of unsigned char.
    return std::isalpha(static_cast<unsigned char>(token[token[0] == '.' ? 1 : 0]));
}

class OperatorListingTest : public CompilerTest {
  protected:
    void SetUp() override {
        CompilerTest::SetUp();
        // The names must exist before compiling: x is the assignment target, and a, b and c are
        // the operands.
        for (const char* n : {"a", "b", "c", "x"}) define_global(n, MAT);
    }
};

TEST_F(OperatorListingTest, EveryBinaryOperatorCompilesToItsOpcode) {
    // Closes the last item, then prints the line end as a string of its own.
    const std::string print_end = "PRINT 0x100 0; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0";
    for (const BinaryOperator& op : kBinary) {
        const std::string t = op.token;
        const std::string code = "MAT a; MAT b; " + op_text(op.opcode);
        EXPECT_EQ(listing_of("x = a " + t + " b"), "MAT+OP_TARGET x; " + code + "; ASSIGN") << t;
        // A print item does not end at a blank that a binary operator follows.
        EXPECT_EQ(listing_of("print a " + t + " b"), code + "; " + print_end) << t;
        // After "a op b" a blank followed by a plain operand starts a second item, so a PRINT
        // comes before c is loaded.
        EXPECT_EQ(listing_of("print a " + t + " b c"),
                  code + "; PRINT 0x100 0; MAT c; " + print_end)
            << t;
        // Word operators need their blanks: "a" + "or" + "b" without them would read as the single
        // name aorb.
        if (!is_word(op.token)) {
            EXPECT_EQ(listing_of("x=a" + t + "b"), "MAT+OP_TARGET x; " + code + "; ASSIGN") << t;
            // "a -b" is two print items (below); every other operator joins.
            if (op.opcode != 1132) {
                EXPECT_EQ(listing_of("print a " + t + "b"), code + "; " + print_end) << t;
            }
        }
    }
}

TEST_F(OperatorListingTest, PrintItemsEndAtABlankThatNoBinaryOperatorFollows) {
    struct Case {
        const char* statement;
        const char* code;
    };
    // A minus with a blank before it and none after starts a new item as a negation, while "a - b"
    // subtracts. The words .not and not take one operand, so they start a new item too. In "a
    // andx" the name is not split into and plus x.
    const Case cases[] = {
        {"print a -b", "MAT a; PRINT 0x100 0; MAT b; NEGATE; PRINT 0x100 0"},
        {"print a - b", "MAT a; MAT b; MINUS; PRINT 0x100 0"},
        {"print a .not b", "MAT a; PRINT 0x100 0; MAT b; DOTNOT; PRINT 0x100 0"},
        {"print a not b", "MAT a; PRINT 0x100 0; MAT b; NOT; PRINT 0x100 0"},
        {"print a .5", "MAT a; PRINT 0x100 0; SCAL 0.5; PRINT 0x100 0"},
        {"print a $b", "MAT a; PRINT 0x100 0; MAT b; PRINT 0x101 0"},
        {"print a andx", "MAT a; PRINT 0x100 0; MAT andx; PRINT 0x100 0"},
        {"print {1 2} * 2", "MATLIT 1x2 1 2; INTSCAL 2; MULT; PRINT 0x100 0"},
        {"print 2 * {1 2} ~ a",
         "INTSCAL 2; MATLIT 1x2 1 2; MULT; MAT a; HCAT_CHAIN 2; PRINT 0x100 0"},
        // Inside an index a blank before an operand is the SPACE operator.
        {"print a[1 -1]",
         "MAT+OP_INDEXED a; INTSCAL 1; INTSCAL 1; NEGATE; SPACE; RBRK; PRINT 0x100 0"},
        {"print a[3 - 1]", "MAT+OP_INDEXED a; INTSCAL 3; INTSCAL 1; MINUS; RBRK; PRINT 0x100 0"},
        {"print a[1 %2 3]",
         "MAT+OP_INDEXED a; INTSCAL 1; INTSCAL 2; MODOP; INTSCAL 3; SPACE; RBRK; PRINT 0x100 0"},
    };
    // Has to be a known symbol, so that the andx case tests the splitting of items and not an
    // undefined name.
    define_global("andx", MAT);
    // Unlike print_end above, this leaves out the PRINT of the last item. The cases spell it out
    // themselves because "$b" ends with mask 0x101 instead of 0x100.
    const std::string end = "; STRCON_ORVIK \"\\n\"; PRINT 0xA80 0";
    for (const Case& c : cases) EXPECT_EQ(listing_of(c.statement), c.code + end) << c.statement;
}

TEST_F(OperatorListingTest, EveryBinaryOperatorBindsWithItsPrecedence) {
    // Probe each operator against "+" (70) and "==" (55); equal precedence
    // associates to the left.
    struct Probe {
        const char* token;
        int opcode;
        int precedence;
    };
    // The two probes divide the table into ranges: below 55, exactly 55, between 55 and 70,
    // exactly 70, and above 70.
    for (const Probe probe : {Probe{"+", 1131, 70}, Probe{"==", 1172, 55}}) {
        const std::string p = probe.token;
        const std::string pname = op_text(probe.opcode);
        for (const BinaryOperator& op : kBinary) {
            const std::string t = op.token;
            const std::string name = op_text(op.opcode);
            // a PROBE b OP c
            std::string want = op.precedence > probe.precedence
                                   ? "MAT a; MAT b; MAT c; " + name + "; " + pname
                                   : "MAT a; MAT b; " + pname + "; MAT c; " + name;
            // The second operator goes first just when it binds more tightly. With probe "+", "a +
            // b * c" gives a, b, c, MULT, PLUS since 80 > 70, while "a + b - c" is a tie and gives
            // a, b, PLUS, c, MINUS.
            EXPECT_EQ(listing_of("x = a " + p + " b " + t + " c"),
                      "MAT+OP_TARGET x; " + want + "; ASSIGN")
                << p << " then " << t;
            // a OP b PROBE c
            want = op.precedence >= probe.precedence
                       ? "MAT a; MAT b; " + name + "; MAT c; " + pname
                       : "MAT a; MAT b; MAT c; " + pname + "; " + name;
            // With the probe second, a tie goes to the tested operator because it stands on the
            // left, hence >= here where the first form has >. So "a - b + c" gives a, b, MINUS, c,
            // PLUS, and "a or b + c" adds first since 47 < 70.
            EXPECT_EQ(listing_of("x = a " + t + " b " + p + " c"),
                      "MAT+OP_TARGET x; " + want + "; ASSIGN")
                << t << " then " << p;
        }
    }
}

} // namespace
