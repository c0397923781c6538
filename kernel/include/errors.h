// Engine errors: the formatted_error record handed to hosts, raising and
// unwinding, and the posting of run-time and compile-time messages.
//
// Handlers return the new stack top (>= 0), -1 for a quiet stop, -N for engine
// error N (the executer posts it), or ERROR_ALREADY_POSTED when the message was
// posted already.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conc.h"
#include "error_numbers.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

struct SourceFileList;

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
static_assert(offsetof(formatted_error, file) == 16);
static_assert(offsetof(formatted_error, text) == 1040);
static_assert(offsetof(formatted_error, name) == 3088);

enum FormattedErrorKind : uint32_t {
    ERROR_KIND_ERROR = 0,
    ERROR_KIND_CALL_STACK = 1,
    ERROR_KIND_WARNING = 2,
    ERROR_KIND_NOTE = 3,
    ERROR_KIND_COMPILE_LOG = 4,
};

// A handler's result for an error whose message was already posted.
constexpr int ERROR_ALREADY_POSTED = -2147483647;

// Messages beyond this many per counter (a run, a statement) are dropped.
constexpr uint32_t MESSAGES_PER_COUNTER = 3;

// ---- Raising at run time ----

// Unwinds the temporaries above the floor, then returns -|number| (-1 for 0).
int raise_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                int number);
// With the context's trap flag set, stores code into slot as a missing value
// and returns top; otherwise raise_error with number.
int raise_or_trap_error(ExecContext* ctx, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                        ValueDescriptor* slot, uint32_t code, int number);
// Releases the slot and makes it a plain scalar holding the missing value with code.
void store_error_code(WorkspaceInfo* ws, ValueDescriptor* slot, uint32_t code);
// Unwinds, then posts number with a detail naming the intrinsic (code, 0 for
// none), the offending slot's position among the nargs topmost operands (slot
// null for none) and the formatted text. Returns ERROR_ALREADY_POSTED, or -1
// for number 0. reserved is accepted for the callers and not used.
int report_arg_errorf(ExecContext* ctx, int code, const ValueDescriptor* slot, int nargs,
                      int reserved, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                      int number, const char* format, ...) __attribute__((format(printf, 10, 11)));
int report_arg_error(ExecContext* ctx, int code, const ValueDescriptor* slot, int nargs,
                     int reserved, ValueDescriptor* stack, tbbAddressHash* holder, int top,
                     int number);

// The `error` intrinsic: the top slot becomes the missing value (or infinity,
// indefinite) that its number or text names. The floor is the count field of
// stack slot 0.
int intrinsic_error(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);

// ---- Unwinding ----

// Frees the temporaries of the operand stack above its floor, each buffer
// once, through the run's freed-address table (or a table of its own when
// holder holds none).
void StackWhack(WorkspaceInfo* ws, ValueDescriptor* stack, tbbAddressHash* holder, int top);
// create_address_hash's status when the holder already holds a table (a
// status of its own, not an engine error number).
constexpr int ADDRESS_HASH_EXISTS = 99;
// *holder becomes a heap word holding a new table: 0; ADDRESS_HASH_EXISTS
// when it holds one already; 30 when out of memory.
int create_address_hash(tbbAddressHash** holder);
void free_address_hash(tbbAddressHash** holder);
// Frees p unless the table holds it, and records it: 0 freed now, 1 freed before.
// holder == table is the shared mode of a run (locked); otherwise local mode.
int free_once(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table, void* p);
// Records p without freeing it: 0 recorded now, 1 recorded before.
int record_freed(WorkspaceInfo* ws, tbbAddressHash* holder, tbbAddressHash* table, const void* p);
int was_freed(tbbAddressHash* holder, tbbAddressHash* table, const void* p);

// ---- Posting at run time ----

// Builds a record (the text of number, the name as detail, the position) and
// prints it, unless number is 0 or *counter passes three. Always -1.
int post_error_record(ExecContext* ctx, const char* file_name, int number, const char* name,
                      int quoted, uint32_t file_id, uint32_t line, const char* src_file,
                      uint32_t src_line, uint32_t* counter, uint32_t kind);
int post_runtime_error(ExecContext* ctx, const char* file_name, int number, const char* name,
                       uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                       uint32_t* counter);
int post_runtime_error_kind2(ExecContext* ctx, const char* file_name, int number, const char* name,
                             uint32_t file_id, uint32_t line, const char* src_file,
                             uint32_t src_line, uint32_t* counter);

// Messages raised by intrinsics: the formatted text alone (at most 2047
// characters), kind 0 (error) or kind 2 (warning).
void intrinsic_errorf(WorkspaceInfo* ws, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void intrinsic_warningf(WorkspaceInfo* ws, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int internal_executer_error(WorkspaceInfo* ws, int n); // -1

// ---- Posting at compile time (path: the log the compiler writes to) ----

void compile_error_post(SourceFileList* files, const char* path, int number, const char* name,
                        uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                        int use_src, uint32_t kind);
// Counts the error in *counter and posts it while the count is at most three; 0.
int post_compile_error(SourceFileList* files, const char* path, int number, const char* name,
                       uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                       uint32_t* counter, int use_src);
int post_compile_warning(SourceFileList* files, const char* path, int number, const char* name,
                         uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                         uint32_t* counter, int use_src);
void compile_errorf(const char* path, uint32_t kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void compile_error_message(const char* path, const char* text, const char* name, const char* file,
                           uint32_t line, uint32_t kind, int number);
int internal_compiler_error(const char* path, int n); // 1
// Appends one error to an error-list file (short or verbose form).
void error_list_write(SourceFileList* files, const char* path, int number, const char* name,
                      uint32_t file_id, uint32_t line, const char* src_file, uint32_t src_line,
                      uint32_t* counter, int verbose);

// ---- Printers and logs ----

// Appends the record's text to the workspace error log, then hands the text to
// the error-output hook and the record to the formatted-error hook.
void print_formatted_error(WorkspaceInfo* ws, formatted_error* record);
// The same in the compile-log form, appended to the file at path.
void compile_log_error(const char* path, formatted_error* record);
void error_log(WorkspaceInfo* ws, const char* format, ...) __attribute__((format(printf, 2, 3)));
void error_log_file(const char* path, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void engine_logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends formatted text to the NUL-terminated buffer, never past size (what
// does not fit is cut); 1 when something did not fit, else 0.
int str_appendf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
