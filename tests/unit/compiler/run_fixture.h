// A compiler workspace whose compiled program runs on the executer through
// run_program: the workspace and program handles, a value stack of the
// workspace's local slot limit and the address hash.
#pragma once

#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "enorvik.h"
#include "executer.h"

class ProgramRunTest : public CompilerTest {
  protected:
    explicit ProgramRunTest(int32_t slots = 2000) : slots_(slots) {}

    void SetUp() override {
        CompilerTest::SetUp();
        wh_.info = &ws_;
        info_.cpd = reinterpret_cast<CompiledProgram*>(&cp_);
        info_.workspace = &wh_;
        ph_.info = &info_;
        ws_.local_slot_limit = slots_;
        stack_.assign(size_t(ws_.local_slot_limit) + 12, ValueDescriptor{});
        ASSERT_EQ(create_address_hash(&hash_), 0);
    }
    void TearDown() override {
        if (top_ > 0) StackWhack(&ws_, stack_.data(), hash_, int(top_));
        free_address_hash(&hash_);
        CompilerTest::TearDown();
    }
    // Runs the compiled program from an empty stack.
    int run_compiled() {
        top_ = 0;
        return run_program(&ph_, stack_.data(), hash_, &top_);
    }

    WorkspaceHandle_struct wh_{};
    ProgramInfo_struct info_{};
    ProgramHandle_struct ph_{};
    std::vector<ValueDescriptor> stack_;
    tbbAddressHash* hash_ = nullptr;
    uint32_t top_ = 0;

  private:
    int32_t slots_;
};
