// Running a user procedure from inside a handler (the minimiser and the
// Hessian routine): a frame at the next depth, the arguments borrowed above
// the handler's top, and a nested executer loop over the two-word program
// CALLPROC, AUTOSTOP.
#pragma once

#include <cstdint>

#include "eigen_frame.h"

// The procedure a pointer operand names: a SCALAR or a real 1 x 1 MAT whose
// value is the byte offset of its global record. 0 and the offset, or 165
// (not a pointer), 25 (no such record) or 171 (not a procedure).
int procedure_pointer(WorkspaceInfo* ws, const ValueDescriptor* v, uint64_t* offset);

// While a handler calls procedures, its caller's frame is pinned to the
// handler's top, so that unwinding inside a call never reaches the
// handler's operands; the destructor puts it back.
class PinnedFrame {
  public:
    PinnedFrame(ExecContext* ctx, int top);
    ~PinnedFrame();
    PinnedFrame(const PinnedFrame&) = delete;
    PinnedFrame& operator=(const PinnedFrame&) = delete;

  private:
    ExecContext* ctx_;
    int32_t top_, base_;
};

// What run_user_procedure returns when the procedure reset the workspace
// (`new`, or `system`, which also asks the host to end): the run ends there,
// as it does when a plain call runs the statement. The handler's operands
// went with the workspace: it returns -1 at once, touching none of them.
constexpr int USER_CALL_RESET_WORKSPACE = 0x40000000;

// Runs the procedure with copies of the nargs argument slots (marked
// borrowed, so that the callee frees none of them) above c.top. Returns 0
// and in *results the number of values left at c.top + 1 .. (the caller
// reads and releases them), 70 when the calls are too deep, 57 when the
// operand stack has no room, USER_CALL_RESET_WORKSPACE, or the executer
// loop's nonzero result.
int run_user_procedure(const eigen::Call& c, uint64_t procedure, const ValueDescriptor* args,
                       int nargs, int* results);
// Releases the values that a call left above top.
void release_results(const eigen::Call& c, int results);
