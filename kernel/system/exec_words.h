// The argument text of exec and execbg split into the words of the program's
// argument vector.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Words taken from one argument text; the rest of a longer text is ignored.
constexpr size_t EXEC_WORDS_MAX = 509;

// Splits *text in place (NULs end the words) and appends a pointer into it
// for each word. Words are separated by white space; a word that begins with
// a double quote runs to the next double quote not preceded by a backslash,
// one that begins with '(' to its matching ')' (nesting counted, escaped
// parentheses ignored), and both keep their delimiters; only white space may
// follow them. false with the message to post when the text cannot be split.
bool split_exec_words(std::string* text, std::vector<char*>* words, std::string* message);
