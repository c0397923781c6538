// Texts of the engine error numbers, shown as "G%04d" followed by the text.
#pragma once

constexpr int ERROR_TEXT_COUNT = 745;  // numbers 0-744
constexpr int ERROR_TEXT_MAX = 119;    // the longest text, without its NUL

extern const char* const ErrorTextTable[ERROR_TEXT_COUNT];

// Copies the text of error n (0 <= n <= 744) into buffer, which has room for
// ERROR_TEXT_MAX + 1 characters.
void get_error_text(int n, char* buffer);

// The text of error n; the empty text for numbers outside 0-744.
const char* error_text(int n);
