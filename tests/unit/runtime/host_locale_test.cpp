// A host thread in a locale of its own (Turkish: a decimal comma, and no
// ASCII upper case of a lower-case i) compiles and runs programs through the
// embedding interface: the program reads and prints its numbers with a
// point and finds names without regard to ASCII case, and the host's thread
// is in its own locale again when the engine returns.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <string>

#include "enorvik.h"
#include "runtime_env.h"

namespace {

thread_local std::string t_out;

class HostLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = newlocale(LC_ALL_MASK, "tr_TR.UTF-8", static_cast<locale_t>(nullptr));
        if (!host_) GTEST_SKIP() << "no tr_TR.UTF-8 locale here";
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("locale");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        t_out.clear();
        before_ = uselocale(host_);
    }
    void TearDown() override {
        if (!host_) return;
        uselocale(before_);
        set_output_hook(nullptr);
        ORVIK_FreeWorkspace(wh_);
        freelocale(host_);
    }
    // The host thread's own number and case forms.
    static std::string host_forms() {
        char text[32];
        snprintf(text, sizeof text, "%.1f %c", 1.5, toupper('i'));
        return text;
    }
    locale_t host_ = nullptr;
    locale_t before_ = nullptr;
    WorkspaceHandle_struct* wh_ = nullptr;
};

TEST_F(HostLocale, ProgramsRunInTheCLocaleAndTheHostKeepsItsOwn) {
    ASSERT_EQ(host_forms(), "1,5 i");
    ProgramHandle_struct* ph = ORVIK_CompileString(
        wh_, "x = 1.5; print x; interest = 7; print varget(\"INTEREST\"); print upper(\"quit\");",
        0, 0);
    ASSERT_NE(ph, nullptr) << "the program did not compile";
    EXPECT_EQ(host_forms(), "1,5 i") << "after the compile";
    EXPECT_EQ(ORVIK_Execute(ph), 0);
    EXPECT_EQ(host_forms(), "1,5 i") << "after the run";
    ORVIK_FreeProgram(ph);
    EXPECT_EQ(t_out, "       1.5000000 \n       7.0000000 \nQUIT\n");
}

} // namespace
