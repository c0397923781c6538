// The lifetime of the sysstate settings from one run of a workspace to the
// next: the run's own tolerances start again from the workspace's values (or
// their fixed start), the workspace's settings stay, and the output width
// set by a run holds for the later runs.
#include <gtest/gtest.h>

#include "../compiler/flow_fixture.h"

namespace {

class SysstateLifetime : public FlowTest {
  protected:
    void TearDown() override {
        // The output width is the engine's, shared by every later test.
        run_text("call sysstate(11, 256);");
        FlowTest::TearDown();
    }
};

TEST_F(SysstateLifetime, RunSettingsStartAfreshWorkspaceSettingsStay) {
    ASSERT_EQ(run_text("call sysstate(32, 0.25); call sysstate(13, 0.5);"
                       "call sysstate(33, 0.0625); call sysstate(14, 0.75);"
                       "call sysstate(34, 1e-8); call sysstate(21, 1e-10);"
                       "call sysstate(39, 0.1); call sysstate(11, 40);"),
              "");
    ASSERT_EQ(run_text("run_crout = sysstate(13, -1); ws_crout = sysstate(32, -1);"
                       "run_chol = sysstate(14, -1); ws_chol = sysstate(33, -1);"
                       "run_imag = sysstate(21, -1); ws_imag = sysstate(34, -1);"
                       "run_tol = sysstate(39, -1); width = sysstate(11, 0);"),
              "");
    const struct {
        const char* name;
        double value;
    } cases[] = {
        {"run_crout", 0.25},  {"ws_crout", 0.25}, // the run's copy of the workspace's
        {"run_chol", 0.0625}, {"ws_chol", 0.0625},
        {"run_imag", 1e-8},   {"ws_imag", 1e-8}, // the workspace default, not case 21's
        {"run_tol", 1e-14},                      // every run starts at 1e-14
        {"width", 40},                           // written back at the end of the run
    };
    for (const auto& c : cases) EXPECT_EQ(scalar(c.name), c.value) << c.name;
}

} // namespace
