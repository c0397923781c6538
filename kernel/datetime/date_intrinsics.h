// The datetime area's date arithmetic, date-vector and token-format
// intrinsics, and the unit codes they share.
#pragma once

#include <string>

#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// Units named by the units argument of the date arithmetic.
enum TimeUnit : int {
    UNIT_YEAR = 1,
    UNIT_MONTH = 2,
    UNIT_DAY = 5,
    UNIT_HOUR = 6,
    UNIT_MINUTE = 7,
    UNIT_SECOND = 8,
    UNIT_MILLI = 9,
};

// The unit of a text: leading blanks skipped, then the first of the prefixes
// "year", "mon", "day", "hour", "min", "sec", "msec", "milli" it starts with,
// case ignored; -1 for none.
int time_unit_code(const char* text);
// a - b in the unit (whole seconds for minutes, hours and days).
double posix_time_difference(int unit, double a, double b);

int intrinsic_timedeltadt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top, int opcode);
int intrinsic_timediffdt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top, int opcode);
int intrinsic_seqadt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, int opcode);
int intrinsic_dttoposix(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);
int intrinsic_utctodtv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_dtvtoutc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_dtvnormal(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                        tbbAddressHash* hash, int top);

// Offsets of the tokens YYYY, YR (only without YYYY), QQ, MO, DD, HH, MI, SS
// at their first occurrence in text; -1 for an absent token.
void locate_dt_tokens(long* slots, const char* text);
// Overwrites the tokens of text with the digit groups of the 14-digit x.
void write_dt_tokens(std::string* text, const long* slots, double x);
// The DtScalar read from the tokens' positions of text (not checked).
double read_dt_by_position(const char* text, const long* slots);

int intrinsic_dttostr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_strtodt(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_strtodtd(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
