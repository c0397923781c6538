// The operand-stack frame of the dataframe intrinsics: the argument list
// above the marker, the preparation of the dataframe argument, column
// selectors and the error path that leaves every argument as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

namespace df {

struct Call {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    int top;
    int opcode;
    int marker = 0; // slot of the argument marker (the first argument less one)
    int n = 0;      // number of arguments

    ValueDescriptor* arg(int k) const { return &stack[marker + 1 + k]; }
    // Raises number (the message, when given, names the intrinsic).
    int fail(int number) const;
    int failf(int number, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    // The intrinsic's name.
    const char* name() const;
};

// Reads the argument list of min .. max arguments above the marker; an
// argument flagged as an assignment target is refused. 0, or the handler's
// negative result (raised).
int begin_marked(Call& c, int min, int max);
// The result moves into the marker slot, the other arguments are released;
// returns the marker's index.
int finish_marked(Call& c, int result_arg);

// The dataframe argument of the changing intrinsics: a MAT must not be empty
// (436) or complex (117); another value is made a dataframe in place. 0 or
// the engine error number.
int prepare_changing(WorkspaceInfo* ws, ValueDescriptor* x);
// The reading intrinsics: metadata present (731), not empty (436), real (117).
int check_reading(const ValueDescriptor* x);

// A selector's element count: SCALAR, MAT, STRING or STRARRAY vectors; 71 for
// another type, 732 for a matrix that is no vector. 0 or the error.
int selector_count(const ValueDescriptor* s, int64_t* count);
// Resolves every element against df: 0 or the (positive) engine error.
int resolve_selector(WorkspaceInfo* ws, const ValueDescriptor* df, const ValueDescriptor* s,
                     std::vector<int64_t>* out);

// The start of a reading intrinsic of (x [, columns]): one or two arguments,
// x checked (check_reading), its metainfo found (117 with the message
// missing, in which a "%s" stands for the intrinsic's name) and the selected
// columns listed, 0-based (all of them when no columns argument is given). 0,
// or the call's raised failure.
int begin_reading(Call& c, const char* missing, std::vector<int64_t>* listed);

// (column, position) pairs sorted by column, stable for equal columns.
std::vector<std::pair<int32_t, int32_t>> sorted_pairs(const std::vector<int64_t>& columns);

} // namespace df
