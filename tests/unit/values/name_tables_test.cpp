// The opcode name tables: their order, name and code lookups, repeated
// names and the start of binary operators.
#include <gtest/gtest.h>
#include <strings.h>

#include <set>
#include <string>

#include "name_tables.h"
#include "opcodes.h"
#include "value.h"

namespace {

// Equal neighbours are allowed, since some names occur more than once in a table.
void expect_sorted_ignoring_case(const NameCodeEntry* table, uint32_t count, const char* what) {
    for (uint32_t i = 1; i < count; ++i)
        EXPECT_LE(strcasecmp(table[i - 1].name, table[i].name), 0)
            << what << " entries " << i - 1 << " and " << i << ": \"" << table[i - 1].name
            << "\" then \"" << table[i].name << "\"";
}

// The index must be valid. A failed find_intrinsic returns -1, which would read before the table.
int opcode_of(int index) {
    return intrinsic_opcode(IntrinsicTable[index]);
}

} // namespace

TEST(NameTables, TablesAreOrderedForTheirSearches) {
    // The counts are fixed here, so adding or removing a table entry means changing these numbers
    // too.
    EXPECT_EQ(IntrinsicTableCount, 833u);
    EXPECT_EQ(StatementKeywordTableCount, 114u);
    EXPECT_EQ(OpcodeNameTableCount, 855u);
    expect_sorted_ignoring_case(IntrinsicTable, IntrinsicTableCount, "IntrinsicTable");
    expect_sorted_ignoring_case(StatementKeywordTable, StatementKeywordTableCount,
                                "StatementKeywordTable");
    // Codes must rise strictly, unlike the names above: a code that appears twice fails.
    for (uint32_t i = 1; i < OpcodeNameTableCount; ++i)
        EXPECT_LT(OpcodeNameTable[i - 1].code, OpcodeNameTable[i].code) << i;
}

// Every entry with a name of its own is found by its name, and its opcode leads
// back to a name that finds an entry with the same opcode.
TEST(NameTables, NameAndCodeRoundTripOverWholeTables) {
    // Counting the names first tells which ones are unique. Only for those can the search be
    // required to return the very entry it started from.
    std::multiset<std::string> names;
    for (uint32_t i = 0; i < IntrinsicTableCount; ++i) names.insert(IntrinsicTable[i].name);
    for (uint32_t i = 0; i < IntrinsicTableCount; ++i) {
        const NameCodeEntry& e = IntrinsicTable[i];
        if (names.count(e.name) > 1) continue; // repeated names are checked below
        int found = find_intrinsic(e.name);
        ASSERT_EQ(found, int(i)) << e.name;
        const char* back = intrinsic_name_by_code(intrinsic_opcode(e));
        ASSERT_NE(back, nullptr) << e.name;
        // Several names may share an opcode, so the name that comes back can differ from e.name.
        // Comparing opcodes instead of names allows for that.
        EXPECT_EQ(opcode_of(find_intrinsic(back)), intrinsic_opcode(e)) << e.name;
    }
    for (uint32_t i = 0; i < StatementKeywordTableCount; ++i) {
        const NameCodeEntry& e = StatementKeywordTable[i];
        if (std::string(e.name) == "--") continue;
        // This search returns the code itself, while find_intrinsic returns a table index that
        // still has to be turned into an opcode.
        EXPECT_EQ(find_statement_keyword(e.name), int(e.code)) << e.name;
        const char* back = intrinsic_name_by_code(int(e.code));
        ASSERT_NE(back, nullptr) << e.name;
    }
    // Opcodes 1128-1862 are all named, with the enum's numbers.
    for (int code = FIRST_OPCODE; code <= LAST_NAMED_OPCODE; ++code)
        EXPECT_STRNE(opcode_name(code), "UNKNOWN !?!") << code;
}

TEST(NameTables, RepeatedNamesFindTheirFixedEntry) {
    // The name "--" is in both tables with different codes, 2096 here and 2099 among the keywords,
    // so each search must settle on its own entry.
    EXPECT_EQ(opcode_of(find_intrinsic("--")), 2096);
    EXPECT_EQ(opcode_of(find_intrinsic("")), SICOMMAOP);
    EXPECT_EQ(find_statement_keyword("--"), 2099);
}

TEST(NameTables, LookupsByName) {
    // Rows with opcode -1 expect no match, and their strength is not checked. The row "sqrtx"
    // shows that a name which merely begins with a known one does not match.
    struct {
        const char* name;
        int opcode; // -1: not found
        int strength;
    } cases[] = {
        {"sqrt", SQRT, 90},
        {"SQRT", SQRT, 90},
        {"x", -1, 0},
        {"pi", PI, 99},
        {"=", ASSIGN, 10},
        {".*", DOTMULT, 80},
        {"and", AND, 48},
        {"h5READattribute", 1984, 90},
        {" ", SPACE, 35},
        {"odaappend", ODAAPPEND, 90},
        {"gdtfastcat", GDTFASTCAT, 90},
        {"zzz", -1, 0},
        {"sqrtx", -1, 0},
        {nullptr, -1, 0},
    };
    for (const auto& c : cases) {
        int i = find_intrinsic(c.name);
        if (c.opcode < 0) {
            EXPECT_EQ(i, -1) << (c.name ? c.name : "(null)");
            continue;
        }
        // This has to stop the test on failure, because i is used as a table index next.
        ASSERT_GE(i, 0) << c.name;
        EXPECT_EQ(opcode_of(i), c.opcode) << c.name;
        EXPECT_EQ(intrinsic_strength(IntrinsicTable[i]), c.strength) << c.name;
    }
    EXPECT_EQ(find_statement_keyword("PRINT"), PRINT);
    EXPECT_EQ(find_statement_keyword("mpispmdend"), 1975);
    // The two name spaces are separate: sqrt is an intrinsic, so the keyword search does not find
    // it.
    EXPECT_EQ(find_statement_keyword("sqrt"), -1);
    EXPECT_EQ(find_statement_keyword(nullptr), -1);
}

TEST(NameTables, LookupsByCode) {
    EXPECT_STREQ(intrinsic_name_by_code(1380), "error");
    EXPECT_STREQ(intrinsic_name_by_code(1290), "break"); // only a keyword
    EXPECT_STREQ(intrinsic_name_by_code(2000), "pdflognorm");
    EXPECT_EQ(intrinsic_name_by_code(1999), nullptr);
    EXPECT_EQ(intrinsic_name_by_code(T_SRCLINE), nullptr); // a code word, not a name
    EXPECT_EQ(intrinsic_name_by_code(-1), nullptr);
    EXPECT_EQ(intrinsic_name_by_code(70000), nullptr);
    // The junk shows that an unknown code overwrites the buffer with an empty string. For the same
    // code, 1999, intrinsic_name_by_code returns null instead.
    char buffer[64] = "junk";
    EXPECT_STREQ(intrinsic_name_copy(1999, buffer), "");
    EXPECT_STREQ(intrinsic_name_copy(SQRT, buffer), "sqrt");

    // Unlike the intrinsic lookup, opcode_name answers an unknown code with a fixed text and not
    // with null. Codes made of a type plus flags are spelled out as a sum: 781 is STRING +
    // OP_INDEXED with OP_TARGET added.
    struct {
        int code;
        const char* name;
    } cases[] = {
        {781, "STRING+OP_INDEXED+OP_TARGET"},
        {STRING + OP_INDEXED, "STRING+OP_INDEXED"},
        {LSTRARRAY, "LSTRARRAY"},
        {FIRST_OPCODE, "MODOP"},
        {LAST_NAMED_OPCODE, "PLOTADDSCATTER"},
        {GSCROLL, "GSCROLL"},
        {3000, "UNKNOWN !?!"},
        {1863, "UNKNOWN !?!"},
        {0, "UNKNOWN !?!"},
        {-5, "UNKNOWN !?!"},
        {264, "UNKNOWN !?!"}, // PROC is never indexed
    };
    for (const auto& c : cases) EXPECT_STREQ(opcode_name(c.code), c.name) << c.code;
}

TEST(NameTables, BinaryOperatorStart) {
    // These strings must outlive the table below, which keeps only their character pointers. They
    // test operator words far longer than any real one, with and without a leading dot.
    const std::string long_name(32, 'a');
    const std::string dot_long = "." + std::string(32, 'e');
    // A minus is binary only when a blank or tab follows: "- x" gives 1, "-x" gives 0. Word
    // operators must match as a whole, so "and y" passes and "eq1" does not, and not is refused
    // because it takes one operand. A leading dot or dollar sign counts only if an operator
    // follows, so ".^" and "$+" pass while ".5" and "$x" fail. A single "=" is an assignment and
    // gives 0; "==" gives 1.
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"- x", 1},
        {"-\tx", 1},
        {"-x", 0},
        {".*y", 1},
        {"and y", 1},
        {"AND y", 1},
        {".eq y", 1},
        {"$==y", 1},
        {".not y", 0},
        {"not y", 0},
        {"abc", 0},
        {"eq1", 0},
        {"!=", 1},
        {"!x", 0},
        {"$+", 1},
        {"$x", 0},
        {"%", 1},
        {"*", 1},
        {"+", 1},
        {"/", 1},
        {":", 1},
        {"<", 1},
        {">", 1},
        {"^", 1},
        {"|", 1},
        {"~", 1},
        {"==", 1},
        {"=", 0},
        {".$<", 1},
        {".$x", 0},
        {".^", 1},
        {".5", 0},
        {".x", 0},
        {"(", 0},
        {"", 0},
        {long_name.c_str(), 0},
        {dot_long.c_str(), 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_binary_operator_start(c.text), c.expected) << (c.text ? c.text : "(null)");
}
