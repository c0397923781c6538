// The names of the error-number list stand for the texts they are named
// after: a name given the wrong number shows here as a text that does not fit.
#include <gtest/gtest.h>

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
