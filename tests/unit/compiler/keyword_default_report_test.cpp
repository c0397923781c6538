// The report of an invalid keyword default that names its source file.
#include "compiler_fixture.h"
#include "compiler/kwdefault.h"
#include "compiler/opemit.h"

namespace {

using KeywordDefaultReportTest = CompilerTest;

// Posts two invalid keyword defaults that carry a file name and line, then reads them back from
// the captured messages. The first checks the whole text and its location, the second the
// shortening of a long default.
TEST_F(KeywordDefaultReportTest, NamesTheFileAndLineAndCutsTheTextAt95) {
    cp_.ws = &ws_;
    const std::string bad = "{1 2 x}";
    EXPECT_EQ(report_invalid_keyword_default_in_file(&cp_, "tol", bad.data(),
                                                     bad.data() + bad.size(), 2, "lib/kw.src", 17),
              0);
    ASSERT_EQ(captured_messages().size(), 1u);
    const CapturedMessage& m = captured_messages()[0];
    EXPECT_EQ(m.text, std::string("Invalid keyword default for 'tol': ") +
                          keyword_default_reason_text(2) + " near '{1 2 x}'");
    EXPECT_EQ(m.file, "lib/kw.src");
    EXPECT_EQ(m.line, 17u);
    EXPECT_EQ(m.number, 0);
    EXPECT_EQ(m.kind, 0u);
    // The report returns 0 but still counts as a program error, so the second call brings the
    // count to 2.
    EXPECT_EQ(cp_.errors, 1);

    const std::string longer(200, 'q');
    report_invalid_keyword_default_in_file(&cp_, "n", longer.data(), longer.data() + 200, 1,
                                           "a.src", 1);
    const std::string& text = captured_messages().back().text;
    // The quote straight after the 95th letter proves the cut, as a longer excerpt would not
    // match.
    EXPECT_NE(text.find("near '" + std::string(95, 'q') + "'"), std::string::npos);
    EXPECT_EQ(cp_.errors, 2);
}

} // namespace
