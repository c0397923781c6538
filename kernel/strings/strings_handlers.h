// The strings area's handler list: X(opcode, handler, argument class) for the
// formatting, conversion, search, split, cut and regular-expression
// intrinsics. The executer's dispatch is generated from it (argument classes:
// executer/dispatch.h); a new intrinsic of this area adds its row here.
#pragma once

#include <cstdint>
#include <string>

#include "conc.h"
#include "exec_context.h"
#include "value.h"
#include "workspace.h"

// The table loop of sprintf and __formatstr: checks the values' row counts,
// formats each row in two passes and stores one STRING (one row) or an
// R x 1 string array in result; the nrelease slots up to top are released
// once it succeeds. 0, or a code whose absolute value is an engine error
// number (118, 119, 120: an N-dimensional array, a sparse matrix, a
// structure among the values). A room slot among the released ones (the
// format's, for sprintf) gives its own block to a one-row text that fits
// the stack's line buffer and is then left as the result, not released.
int format_value_rows(WorkspaceInfo* ws, const char* format, const ValueDescriptor* values,
                      int count, ValueDescriptor* result, ValueDescriptor* stack, int top,
                      int nrelease, ValueDescriptor* room = nullptr);

// sprintf(format, value, ...) and __formatstr(format, types, alignments,
// widths, precisions, value, ...), called with an argument-list marker.
int intrinsic_sprintf(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_internal_formatstr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                                 tbbAddressHash* hash, int top);

// Substring search: strindx and strrindx (haystack, needle [, start]) with a
// marker; indsav (needle, haystack); strreplace (str, search, replace).
int intrinsic_strindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_strrindx(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_indsav(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_strreplace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                         tbbAddressHash* hash, int top);
// 1-based position of the first occurrence of needle in the span (1 for an
// empty needle), 0 when there is none.
uint64_t find_first_in_span(const char* needle, const char* span, uint64_t needle_length,
                            uint64_t span_length);
// 1-based position of the last occurrence that begins at or before the
// 1-based start (negative: the end); 0 when there is none.
uint64_t find_last_from(const char* haystack, const char* needle, uint64_t length,
                        uint64_t needle_length, double start);

// Cutting and measuring: strsect (str, start [, len]) with a marker;
// strtrunc and strtruncpad (sa, maxlen); strlen (x).
int intrinsic_strsect(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_strtrunc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_strtruncpad(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);
int intrinsic_strlen(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);

// Splitting: __strsplit (str [, sep]) with a marker; strsplitpad (sv, cols).
int intrinsic_strsplit(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                       tbbAddressHash* hash, int top);
int intrinsic_strsplitpad(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);

// Regular expressions: __regex_match (patterns, texts) and __regex_replace
// (str, pattern, rewrite).
int intrinsic_regex_match(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                          tbbAddressHash* hash, int top);
int intrinsic_regex_replace(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                            tbbAddressHash* hash, int top);

// Conversions between strings, string arrays and character matrices; each
// takes one operand and leaves its result in that slot.
int intrinsic_stocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top);
int intrinsic_cvtos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top);
int intrinsic_chrs(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_vals(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_satocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_cvtosa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top);
int intrinsic_convertsatostr(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top);
int intrinsic_convertstrtosa(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                             tbbAddressHash* hash, int top);
// Bytes before the first zero byte among the first max bytes (max when none).
uint64_t bounded_strlen(const char* p, uint64_t max);
// Characters of text before the first c or its terminator.
uint32_t span_to_char(const char* text, char c);

// Text to numbers: strtof and strtofcplx (one handler) and stof.
int intrinsic_strtof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                     tbbAddressHash* hash, int top, int opcode);
int intrinsic_stof(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
// One element text of strtof: its real and imaginary parts; 1 when the
// imaginary part is non-zero or NaN.
int parse_complex_text(const char* text, double* re, double* im);

// Numbers to text: ntos (x [, prec]) with a marker; ftostrc (x, fmt); ftocv
// (x, field, prec).
int intrinsic_ntos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
int intrinsic_ftostrc(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
int intrinsic_ftocv(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                    tbbAddressHash* hash, int top);
// ftos (x, fmat, field, prec): x printed inside the text of fmat.
int intrinsic_ftos(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                   tbbAddressHash* hash, int top);
// The format check of ftostrc: true when the printf format holds literal
// text, "%%" and exactly `doubles` conversions among f e E g G a A, each with
// flags, width and precision digits and at most the length letter l, so that
// it reads nothing but that many doubles.
bool printf_double_format(const char* format, int doubles);
// A format of literal text and one conversion %[-][width][.precision][l]f
// (precision at most 17), which ftostrc prints without snprintf: print gives
// snprintf's text for finite values below 1e16, false for the others.
struct SimpleFixedFormat {
    std::string prefix, suffix;
    bool left = false;
    int width = 0, precision = 6;
    bool parse(const char* format);
    bool print(double x, std::string& out) const;
};

#define ORVIK_STRINGS_HANDLERS(X)                                                                  \
    X(SPRINTF, intrinsic_sprintf, WithContext)                                                     \
    X(FORMATSTR, intrinsic_internal_formatstr, WithContext)                                        \
    X(STRINDX, intrinsic_strindx, WithContext)                                                     \
    X(STRRINDX, intrinsic_strrindx, WithContext)                                                   \
    X(INDSAV, intrinsic_indsav, WithContext)                                                       \
    X(STRREPLACE, intrinsic_strreplace, WithContext)                                               \
    X(STRSECT, intrinsic_strsect, WithContext)                                                     \
    X(STRTRUNC, intrinsic_strtrunc, WithContext)                                                   \
    X(STRTRUNCPAD, intrinsic_strtruncpad, WithContext)                                             \
    X(STRLENTH, intrinsic_strlen, WithContext)                                                     \
    X(STRSPLIT, intrinsic_strsplit, WithContext)                                                   \
    X(STRSPLITPAD, intrinsic_strsplitpad, WithContext)                                             \
    X(REGEX_MATCH, intrinsic_regex_match, WithContext)                                             \
    X(STOCV, intrinsic_stocv, WithContext)                                                         \
    X(CVTOS, intrinsic_cvtos, WithContext)                                                         \
    X(ATOC, intrinsic_chrs, WithContext)                                                           \
    X(CTOA, intrinsic_vals, WithContext)                                                           \
    X(SATOCV, intrinsic_satocv, WithContext)                                                       \
    X(CVTOSA, intrinsic_cvtosa, WithContext)                                                       \
    X(CONVERTSATOSTR, intrinsic_convertsatostr, WithContext)                                       \
    X(CONVERTSTRTOSA, intrinsic_convertstrtosa, WithContext)                                       \
    X(STRTOF, intrinsic_strtof, WithContextOpcode)                                                 \
    X(STRTOFCPLX, intrinsic_strtof, WithContextOpcode)                                             \
    X(STOF, intrinsic_stof, WithContext)                                                           \
    X(NTOS, intrinsic_ntos, WithContext)                                                           \
    X(FTOSTRC, intrinsic_ftostrc, WithContext)                                                     \
    X(FTOCV, intrinsic_ftocv, WithContext)                                                         \
    X(FTOS, intrinsic_ftos, WithContext)                                                           \
    X(REGEX_REPLACE, intrinsic_regex_replace, WithContext)
