// Constant literals of expressions and declarations: braced numeric and
// string lists, escapes in quoted text, and their code-word forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codeword.h"

// Opcodes of the literal forms (above the named opcode range).

// The default initialiser capacity (numbers per literal) while the workspace
// carries no `maxdeclet` setting.
constexpr int64_t DEFAULT_MAXDECLET = 100000;

// A braced list read from text.
struct BraceLiteral {
    int64_t rows = 0;
    int64_t cols = 0;
    bool complex = false;
    bool empty = false;
    bool strings = false;
    std::vector<double> re, im;
    std::vector<std::string> texts;
};

// Reads "{...}" at *cursor (which points at the "{"). Returns 0 and moves the
// cursor behind the "}" on success; otherwise an engine error number to post
// (or -1 for a malformed list that has no message of its own).
// With strings set the items are strings even when none is quoted; without
// it a quoted item makes them strings, unless quoted_strings is false (a
// numeric list, where a quoted item of up to eight characters is character
// data).
int read_brace_literal(const char** cursor, int64_t capacity, BraceLiteral* out,
                       bool strings = false, WorkspaceInfo* ws = nullptr,
                       bool quoted_strings = true);

// Reads "{...}" at *cursor (the "{") as strings for a declared shape: rows
// rows of cols items each, the rows separated by ",", quoted items with
// their escapes decoded and bare words upper-cased. Returns 0 and moves the
// cursor behind the "}"; 109 for a "}" before the last item, 460 for the end
// of the text before it, 461 for more text after it and 459 for the end of
// the text there; 97 for an open quote; -1 for a row of another length.
// Empty braces give the empty text in every element.
int read_shaped_brace_strings(const char** cursor, int64_t rows, int64_t cols, BraceLiteral* out);

// Numbers without braces (blanks and commas between them): a column, or the
// declared shape (rows > 0), where a single number fills every element.
// 0, an engine error number (109, 291), or -1 when no number starts there.
int read_number_list(const char** cursor, int64_t rows, int64_t cols, BraceLiteral* out,
                     WorkspaceInfo* ws = nullptr);
// Strings without braces, quoted or bare (upper-cased), up to the end or,
// with a limit above 0, up to that many items: a column. 0, 97 for an open
// quote, or -1 when there is no item or a "}" stands where one should.
int read_string_list(const char** cursor, BraceLiteral* out, int64_t limit = 0);
// A string list read without braces given a declared shape of rows x cols:
// a single item fills every element; fewer items than elements are 109,
// more are 461. 0 or that error.
int shape_string_list(BraceLiteral* lit, int64_t rows, int64_t cols);

// Numbers a literal may hold: half the workspace's `maxdeclet` count of
// doubles (real and imaginary halves), or the default without a setting.
inline int64_t literal_capacity(const cpd* cp) {
    return cp->ws && cp->ws->maxdeclet > 0 ? cp->ws->maxdeclet / 2 : DEFAULT_MAXDECLET;
}

// The MATRIX_LITERAL form of a 1 x 1 complex constant; -1 when the buffer cannot grow.
int emit_complex_scalar(cpd* cp, char** pos, double re, double im);
// Reads a braced literal and emits its MATRIX_LITERAL or STRING_ARRAY_LITERAL form: 1, 0 after a
// posted error, -1 when the buffer cannot grow.
int compile_brace_literal(cpd* cp, char** cursor, char** pos, uint32_t file_id, uint32_t line);
