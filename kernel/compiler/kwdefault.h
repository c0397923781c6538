// The checker of keyword default expressions: literal values only.
#pragma once

#include <cstdint>

struct KeywordDefaultCheck {
    const char* error_start;
    const char* error_end;
    uint32_t reason; // 0 while no error was found
};
// 1 when text starts with a valid default. Modes 0 and 1 allow a "," or ")"
// of the parameter list after it; mode 2 allows nothing but blanks.
int check_keyword_default(const char* text, int mode, const char** end, const char** error_start,
                          const char** error_end, uint32_t* reason);
const char* keyword_default_reason_text(uint32_t code);
int parse_default_element(KeywordDefaultCheck* st, const char** cursor);
int parse_default_literal(KeywordDefaultCheck* st, const char** cursor);
int parse_default_number(KeywordDefaultCheck* st, const char** cursor);
