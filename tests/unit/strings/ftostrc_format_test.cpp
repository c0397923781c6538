// The format check that keeps ftostrc's printf formats to doubles only.
#include <gtest/gtest.h>

#include "strings/strings_handlers.h"

namespace {

TEST(FtostrcFormat, AcceptsDoubleConversionsOnly) {
    const struct {
        const char* format;
        int doubles;
        bool ok;
    } cases[] = {
        {"%f", 1, true},        {"%8.2f", 1, true},  {"%-+ #08.3le", 1, true},
        {"x=%G%%", 1, true},    {"%a", 1, true},     {"%.0A", 1, true},
        {"(%f, %f)", 2, true},  {"%%%g%%", 1, true}, {"%s", 1, false},
        {"%n", 1, false},       {"%d", 1, false},    {"%5$f", 1, false},
        {"%*f", 1, false},      {"%.*f", 1, false},  {"%f %f %f", 1, false},
        {"%f %f %f", 2, false}, {"%f", 2, false},    {"no conversion", 1, false},
        {"%Lf", 1, false},      {"%hf", 1, false},   {"%llf", 1, false},
        {"%", 1, false},        {"%5", 1, false},    {"%%", 1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printf_double_format(c.format, c.doubles), c.ok)
            << c.format << " with " << c.doubles;
}

} // namespace
