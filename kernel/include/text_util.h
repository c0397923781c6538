// Small text helpers: in-place case and order changes, a list of distinct
// texts addressed by index, escape sequences of string literals and the
// whole-number test.
#pragma once

#include <cstdint>
#include <string>

char* str_toupper(char* text); // in place, returns text
char* str_reverse(char* text); // in place, returns text

// A list of distinct heap texts addressed by index.
struct StringIndexList {
    char** texts;
    int32_t count;
};
// The index of the entry equal to text, appending a copy when there is none;
// -1 when memory runs out.
int string_index_find_or_add(StringIndexList* list, const char* text);
void string_index_free(StringIndexList* list);

// Decodes the escape sequence at *cursor (a backslash) and moves the cursor
// past it: \" \b \e \f \g \l \n \r \t \\ (letters in either case), up to three
// decimal digits as a signed 8-bit code, any other character as itself. A
// backslash at the end of the text stands for itself.
int decode_escape_sequence(const char** cursor);
int decode_escape_sequence(char** cursor);
// The text of the double-quoted literal whose opening quote is at open, its
// escape sequences decoded, appended to *text: the position of the closing
// quote, or null when the literal is not closed.
const char* decode_quoted_text(const char* open, std::string* text);

// 1 when x is a whole number with |x| <= 2147483647, else 0.
int is_int32_value(double x);
