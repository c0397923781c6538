// printfm: the per-column format records, their parser, the element
// printers and the handler.
#pragma once

#include <cstdint>

#include "print/print_internal.h"

constexpr int PRINTFM_AFFIX_SIZE = 10;
constexpr int PRINTFM_PATTERN_SIZE = 20;

// One row of the format argument, ready for printing.
struct PrintfmColumnFormat {
    char prefix[PRINTFM_AFFIX_SIZE];              // text before the field
    char suffix[PRINTFM_AFFIX_SIZE];              // text after the field
    char number_pattern[PRINTFM_PATTERN_SIZE];    // "%" flags "*.*" conversion
    char imaginary_pattern[PRINTFM_PATTERN_SIZE]; // number pattern and the imaginary unit
    char string_pattern[PRINTFM_PATTERN_SIZE];    // "%" flags "*s"
    char imaginary_string_pattern[PRINTFM_PATTERN_SIZE];
    int8_t width;     // 1-127
    int8_t precision; // 0-127
    uint8_t numeric;  // the conversion is not "s"
    uint8_t left;     // a format without "%" carried the flag "-"
};

// 0 when text (at most 8 characters) is a valid format, filling the parts;
// 1 when not.
int parse_printfm_format(const char* text, char* prefix, char* suffix, char* number_pattern,
                         char* string_pattern, uint8_t* numeric, uint8_t* left);

// The element printers: 0, 1 when the output file could not be written, 2
// when an interrupt is pending, -1 after posting error 177 (a number through
// a column whose conversion is "s").
int printfm_check_number_element(ExecContext* ctx, const PrintfmColumnFormat& f);
int printfm_check_complex_element(ExecContext* ctx, const PrintfmColumnFormat& f);
int printfm_number_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                           double x);
int printfm_complex_number_element(WorkspaceInfo* ws, ExecContext* ctx,
                                   const PrintfmColumnFormat& f, double re, double im);
int printfm_text_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                         double x);
int printfm_complex_text_element(WorkspaceInfo* ws, ExecContext* ctx, const PrintfmColumnFormat& f,
                                 double re, double im);

// printfm(x, mask, fmt): the 1 x 1 result is 1 when everything was written,
// 0 when a write to the output file failed.
int intrinsic_printfm(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top);
