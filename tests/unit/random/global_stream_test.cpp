// The process-wide stream seen through programs and through the handlers: a
// failing rndsetglobalstate or rndseed leaves the stream as it was, and
// rndgetglobalstate saves it without advancing it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "../runtime/runtime_env.h"
#include "enorvik.h"
#include "errors.h"
#include "mkl_vsl.h"
#include "random/random_intrinsics.h"
#include "random/vsl_state.h"
#include "workspace.h"

namespace {

thread_local std::string t_out;

class GlobalStream : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::quiet_process();
        rt::use_config("");
        wh_ = ORVIK_NewWorkspace("rnd");
        ASSERT_NE(wh_, nullptr);
        set_output_hook([](const char* t) { t_out += t; });
        set_error_hook([](const char*) {});
    }
    void TearDown() override {
        ORVIK_FreeWorkspace(wh_);
        set_output_hook(nullptr);
        set_error_hook(nullptr);
    }
    // The run's result and what it printed.
    std::string run(const char* text, int* result = nullptr) {
        t_out.clear();
        set_thread_error(0);
        ProgramHandle_struct* ph = ORVIK_CompileString(wh_, text, 0, 0);
        EXPECT_NE(ph, nullptr) << text;
        if (!ph) return "";
        const int r = ORVIK_Execute(ph);
        ORVIK_FreeProgram(ph);
        if (result) *result = r;
        return t_out;
    }
    WorkspaceHandle_struct* wh_ = nullptr;
};

// rndgetglobalstate called as the executer calls it, on a stack of its own.
std::vector<char> saved_global() {
    auto ws = std::make_unique<WorkspaceInfo>();
    ws->local_slot_limit = 8;
    ValueDescriptor stack[8] = {};
    EXPECT_EQ(intrinsic_rndgetglobalstate(ws.get(), nullptr, stack, nullptr, 0), 1);
    EXPECT_EQ(type_code(&stack[1]), uint32_t(MAT));
    EXPECT_EQ(stack[1].cols, 1);
    std::vector<char> bytes(size_t(stack[1].rows) * 8);
    std::memcpy(bytes.data(), stack[1].data, bytes.size());
    free(stack[1].data);
    return bytes;
}

} // namespace

TEST_F(GlobalStream, FailingCallsLeaveTheStreamAsItWas) {
    const std::string expected = run("rndseed 5; print rndu(1, 4);");
    ASSERT_FALSE(expected.empty());
    for (const char* failing :
         {"rndsetglobalstate(\"sfmt19937\", 1);", "rndsetglobalstate(\"mt19937\", ones(3, 1));",
          "rndsetglobalstate(\"sobol\", 0);", "rndseed -1;"}) {
        SCOPED_TRACE(failing);
        run("rndseed 5;");
        int result = 0;
        run(failing, &result);
        EXPECT_NE(result, 0);
        EXPECT_EQ(run("print rndu(1, 4);"), expected);
    }
}

TEST_F(GlobalStream, SavingDoesNotAdvanceAndRestoresByteForByte) {
    run("rndseed 9;");
    const auto first = saved_global();
    EXPECT_EQ(saved_global(), first);
    const std::string numbers = run("print rndu(2, 3);");
    // The saved bytes load back into a stream that continues the same way.
    mkl::VSLStreamStatePtr s = nullptr;
    ASSERT_EQ(mkl::vslLoadStreamM(&s, first.data(), int64_t(first.size())), 0);
    EXPECT_EQ(mkl::vslGetStreamBrng(s), mkl::VSL_BRNG_SFMT19937);
    std::vector<char> again(size_t(mkl::vslGetStreamSize(s)));
    mkl::vslSaveStreamM(s, again.data());
    EXPECT_EQ(0, std::memcmp(again.data(), first.data(), again.size()));
    mkl::vslDeleteStream(&s);
    run("rndseed 9;");
    EXPECT_EQ(run("print rndu(2, 3);"), numbers);
}

TEST_F(GlobalStream, ANegativeSeedTakesTheClock) {
    // Seeded from the clock's second: the numbers of that second's seed
    // (tried again should the second change in between).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint32_t before = clock_seed();
        const std::string drawn = run("rndsetglobalstate(\"mt19937\", -1); print rndu(1, 3);");
        if (clock_seed() != before) continue;
        const std::string seeded = run(("{ x, s } = rndu(1, 3, rndcreatestate(\"mt19937\", " +
                                        std::to_string(before) + ")); print x;")
                                           .c_str());
        EXPECT_EQ(drawn, seeded);
        return;
    }
    ADD_FAILURE() << "the clock's second changed during every attempt";
}
