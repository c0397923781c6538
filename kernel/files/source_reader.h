// Text-level readers of files: an Orvik source file cut into statements
// (comments dropped, blanks folded, braces and string literals respected,
// directives delivered by line), the line reader of data-set command files,
// the file-name pattern matcher and the directory scan behind file listings.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Status codes of read_source_statement (negated system error numbers).
constexpr int SOURCE_CTRL_Z = -2;                // a Ctrl-Z before the statement
constexpr int SOURCE_OPEN_AT_TEXT = -3;          // NUL, or @ text not closed, before it
constexpr int SOURCE_OPEN_COMMENT = -4;          // a /* */ comment not closed
constexpr int SOURCE_NUL_IN_COMMENT = -5;        // a NUL in a comment or @ text before it
constexpr int SOURCE_TOO_LONG = -9;              // the statement does not fit the buffer
constexpr int SOURCE_OPEN_AT_IN_STATEMENT = -92; // @ text inside it not closed
constexpr int SOURCE_OPEN_STRING = -97;          // a string literal not closed

// The next statement of the stream into buffer (size bytes, always
// terminated): its length, 0 with *eof set when only blanks and comments were
// left, or a status code. *first_line receives the line of its first
// character; *line counts every newline read.
int read_source_statement(char* buffer, FILE* stream, uint32_t* first_line, uint32_t* line,
                          int* eof, size_t size);
// Skips blanks and comments: 0 with the next statement's first character
// unread, -1 at the end of the file, or -2, -3, -4, -5. second (may be null)
// counts newlines too.
int skip_to_statement(FILE* stream, uint32_t* second, uint32_t* line);
// After a '/': 0 past a comment, -1 when none follows (the '/' is read
// again), -4 or -5.
int skip_slash_comment(FILE* stream, uint32_t* line);
// Removes trailing white space and then one trailing ';'.
void trim_statement_end(char* text);
// One line of a command file into buffer (512 characters, upper case, @ text
// skipped): 1 at the line's end (the counter is increased), 0 at the end of
// the file.
int read_command_file_line(uint32_t* line_counter, FILE* stream, char* buffer);

// 1 when name matches pattern ('*' any run, '?' one character, bytes exact).
int wildcard_match(const char* pattern, const char* name);

// Type flags of scan_directory.
constexpr int SCAN_DIRECTORIES_AND_FILES = 0x10;
constexpr int SCAN_DIRECTORIES = 0x20;

struct DirectoryScan {
    DIR* dir;
    char path[1024];
    char pattern[1024];
};

// step -1 starts (the longest matching name's length, 0 when none or the
// directory cannot be opened), 0 or more gives the next match (1, 0 at the
// end), -2 ends (closedir's result, 0 when none is open).
int scan_directory(DirectoryScan* scan, const char* pattern, int type_flags, char* name, int step);
