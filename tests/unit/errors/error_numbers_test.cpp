// The names of the error-number list stand for the texts they are named
// after: a name given the wrong number shows here as a text that does not fit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "error_numbers.h"
#include "error_text.h"

TEST(ErrorNumbers, NamesMatchTheirTexts) {
    struct {
        int number;
        const char* text;
    } cases[] = {
        {ERR_SYNTAX, "Syntax error"},
        {ERR_NO_MEMORY, "Insufficient memory"},
        {ERR_INCOMPATIBLE, "Matrix dimensions are incompatible"},
        {ERR_INDEX_RANGE, "Index out of range"},
        {ERR_TYPE_MISMATCH, "Type mismatch"},
        {ERR_BAD_EXPRESSION, "Bad expression or missing arguments"},
        {ERR_NOT_INITIALIZED, "Variable not initialized"},
        {ERR_WRONG_PARAMETER_COUNT, "Wrong number of parameters"},
        {ERR_TYPE_OR_ARGS, "Type mismatch or missing arguments"},
        {ERR_OUT_OF_RANGE, "Argument out of range"},
        {ERR_ARGUMENT_OUT_OF_RANGE, "Argument out of range"},
        {ERR_INCOMPATIBLE_DIMENSIONS, "Arguments have incompatible dimensions"},
        {ERR_STRUCT_ARGUMENT, "Structure argument mismatch"},
        {ERR_FILE_CORRUPTED, "File has been truncated or corrupted"},
        {ERR_MISSING_ARGUMENT, "Missing argument"},
        {ERR_MISSING_REQUIRED_ARGUMENT, "Missing required argument"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(error_text(c.number)), c.text) << "error " << c.number;
}

// Same texts, different numbers: the names keep them apart.
TEST(ErrorNumbers, SharedTextsKeepTheirOwnNumbers) {
    EXPECT_EQ(ERR_ARGUMENT_OUT_OF_RANGE, 94);
    EXPECT_EQ(ERR_OUT_OF_RANGE, 176);
    EXPECT_EQ(ERR_INCOMPATIBLE, 36);
    EXPECT_EQ(ERR_MATRIX_INCOMPATIBLE, 149);
}

// Every entry of the list, read from its source: one name per number, and the
// text in each entry's comment begins the table's text for its number, so a name
// moved to another number, or a number named twice after a merge, shows here.
TEST(ErrorNumbers, EveryEntryIsItsNumbersText) {
    std::ifstream in(std::string(ORVIK_TEST_SOURCE_DIR) +
                     "/../../../kernel/include/error_numbers.h");
    ASSERT_TRUE(in) << "error_numbers.h not found";
    std::stringstream whole;
    whole << in.rdbuf();
    // Entries that clang-format wrapped after their '=' are joined first.
    const std::string text = std::regex_replace(whole.str(), std::regex("=\\s*\\n\\s*"), "= ");
    const std::regex entry("(ERR_\\w+) = (\\d+), *// *([^\\n]*)");
    std::map<int, std::string> names;
    int entries = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
        const std::string name = (*it)[1];
        const int number = std::stoi((*it)[2]);
        const std::string comment = (*it)[3];
        ++entries;
        EXPECT_TRUE(names.emplace(number, name).second)
            << number << " is named " << names[number] << " and " << name;
        const char* table = error_text(number);
        if (number < ERROR_TEXT_COUNT) {
            ASSERT_NE(table, nullptr) << name;
            // A long comment is wrapped onto the next line: its first line is
            // the start of the text; trailing blanks of the table do not count.
            std::string want = table;
            while (!want.empty() && want.back() == ' ') want.pop_back();
            EXPECT_EQ(want.compare(0, comment.size(), comment), 0) << name << " = " << number;
        }
    }
    EXPECT_GT(entries, 0);
}
