// Engine errors: the formatted_error record handed to hosts, raising and
// unwinding, and the posting of run-time and compile-time messages.
#pragma once

#include <cstdint>

#include "conc.h"
#include "value.h"
#include "workspace.h"

// The record that carries every message to the host's formatted-error hook.
struct formatted_error {
    int32_t number;      // error number, 0 for a message without number
    uint32_t line;       // source line, 0 when there is none
    uint32_t kind;       // 0 error, 1 call-stack line, 2 warning, 3 note, 4 compile-log line
    uint32_t name_plain; // non-zero: name printed without quotes
    char file[1024];
    char text[2048];
    char name[2048];
};
static_assert(sizeof(formatted_error) == 5136, "formatted_error is 5136 bytes");

// A handler's result for an error whose message was already posted.
constexpr int ERROR_ALREADY_POSTED = -2147483647;

// Messages raised by intrinsics: the formatted text alone (at most 2047
// characters), kind 0 (error) or kind 2 (warning).
void intrinsic_errorf(WorkspaceInfo* ws, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void intrinsic_warningf(WorkspaceInfo* ws, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
