// What every database intrinsic shares: the workspace's owner key of the
// database library, the library's status codes as engine errors, reading
// handle and text arguments, and one call's arguments with the ways it ends
// (a result, no value, an error that stops the run or one that traps).
#pragma once

#include <cstdint>

#include "dbq.h"
#include "error_numbers.h"
#include "errors.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

namespace db {

// Each workspace's own key: its connections and queries are its own.
inline int64_t owner(const WorkspaceInfo* ws) {
    return int64_t(ws->dbOwnerId);
}

// The engine error of a library status: -1 .. -20 by the status table, any
// other value 695.
int status_to_error(int status);

// A handle argument: any value that yields a scalar, rounded to the nearest
// integer. False when it is not a scalar.
bool handle(const ValueDescriptor* v, int64_t* out);
// A whole number argument (a flag, a position, a port): as handle.
bool integer(const ValueDescriptor* v, int* out);
// The text of a STRING, or the first element of a STRARRAY; null otherwise.
const char* text(const ValueDescriptor* v);

// One call of an intrinsic: its arguments stand in slots first .. top, and
// the result goes in slot `result` (the first argument, or the argument-list
// marker of the variable-argument intrinsics).
struct Call {
    WorkspaceInfo* ws;
    ExecContext* ctx;
    ValueDescriptor* stack;
    tbbAddressHash* hash;
    int top;
    int result;
    int first;

    ValueDescriptor* arg(int i) const { return &stack[first + i]; }
    int count() const { return top - first + 1; }

    // An error that stops the run.
    int fail(int number) const { return raise_error(ws, stack, hash, top, number); }
    // A failure that obeys error trapping: with trapping on, the result is
    // the missing value carrying the error number.
    int trap(int number) const;
    int trap_status(int status) const { return trap(status_to_error(status)); }
    // The result slot receives a scalar, a copy of a text, or nothing.
    int scalar(double x) const;
    // The library's malloc'd text becomes the result and is freed.
    int adopt_text(char* text) const;
    // A string array of the library's malloc'd texts, which are freed (and
    // the array too): n x cols, row by row.
    int adopt_texts(char** texts, int64_t rows, int64_t cols) const;
    // No value: the arguments are released and nothing stays.
    int none() const;
    // The value already stored in the result slot stays; the other
    // arguments are released.
    int keep() const;
    void release_args() const;
};

// A call of exactly n arguments (105 when fewer stand above the statement's
// base, or one is an assignment target); false after setting *r.
bool fixed_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, int n, Call* call, int* r);
// A call of min .. max arguments after the marker of opcode (the argument
// count message and 105 otherwise).
bool marked_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                 int top, int min, int max, int opcode, Call* call, int* r);
// A call without arguments: the result goes above the top (31 when the
// operand stack has no room).
bool empty_call(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* hash,
                int top, Call* call, int* r);

// Inside a handler (ws, ctx, stack, hash, top): the Call c of exactly n
// arguments, or the handler ends with the error.
#define DB_FIXED(n)                                                                                \
    db::Call c;                                                                                    \
    int r;                                                                                         \
    if (!db::fixed_call(ws, ctx, stack, hash, top, n, &c, &r)) return r

// The handle of c's first argument: the handler ends with 71 when it is not
// a scalar.
#define DB_HANDLE(name)                                                                            \
    int64_t name;                                                                                  \
    if (!db::handle(c.arg(0), &name)) return c.fail(ERR_TYPE_MISMATCH)

// The two texts of the library's error message families; an absent text
// prints as empty. The record's texts are freed.
void post_error_texts(WorkspaceInfo* ws, const char* format, sqlError* error);
// The family of dbcommit, dbrollback and dbqueryexecprepared: both texts quoted.
inline constexpr char kQuotedErrorTexts[] =
    "Database returned the following error:\n \t '%s' \n Database driver returned the "
    "following error:\n \t '%s'";
void free_error(sqlError* error);

} // namespace db
