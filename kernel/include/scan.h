// The scan result of one source text: its classified tokens with positions,
// error codes and messages, the name lists the token classifier builds, and
// the library lines with their descriptor snapshots. The token kind numbers
// reach programs through tokenizeinstruction, so they never change.
#pragma once

#include <cstdint>

#include "workspace.h"

struct pLibd;

enum TokenKind : uint64_t {
    TK_FUNCTION = 1, // name of a built-in function
    TK_KEYWORD = 2,  // statement keyword
    TK_OPERATOR = 3,
    TK_PREPROC = 4, // preprocessor directive word
    TK_NAME = 5,
    TK_NUMBER = 6,
    TK_STRING = 7,          // quoted string
    TK_BAD = 8,             // character that no rule accepts
    TK_DEFINE_NAME = 9,     // name defined by #define
    TK_DEFINECS_NAME = 10,  // name defined by #definecs
    TK_DEFINE_TEXT = 11,    // replacement text of a definition
    TK_MACRO_REF = 12,      // use of a #define'd name
    TK_MACROCS_REF = 13,    // use of a #definecs'd name
    TK_STRING_LITERAL = 14, // unquoted option or literal word of a command
    TK_IFDEF_NAME = 15,
    TK_UNDEF_NAME = 16,
    TK_UNDEFINED = 17,   // #undef of a #define'd name
    TK_UNDEFINEDCS = 18, // #undef of a #definecs'd name
    TK_INCLUDE_FILE = 19,
    TK_INTEGER = 20,
    TK_KERNEL_VERSION = 21,
    TK_PUNCT = 22,         // punctuation and the end-of-directive mark "EOPP"
    TK_STRING_LEADER = 23, // quoted string continued by a backslash
    TK_LABEL = 24,
    TK_COMMENT = 25,
    TK_IMPLICIT_PRINT = 26,  // inserted print, text "P"
    TK_PRINT_SEPARATOR = 27, // blank between print items
    TK_CANCELLED = 28,       // a kind 26 or 27 token taken back
    TK_USER_KEYWORD = 29,
    TK_PROC_NAME = 30,
    TK_FILE_LITERAL = 31, // file or library name word of a command
    TK_FN_NAME = 32,
    TK_STRUCT_TYPE = 39,
    TK_STRUCT_MEMBER = 40,
    TK_THREADFOR_VAR = 41,
    TK_INDEX_SEPARATOR = 43, // empty mark between the parts of an index
};

struct ScanNameRecord {
    char* name;     // in the text pool
    uint32_t kind;  // 5 name, 29 user keyword, 30 procedure, 32 fn, 41 threadfor variable
    uint32_t scope; // 1 definitions and outer names, 2 locals and parameters
    uint32_t line;
    uint32_t column;
    const char* context; // procedure (or "main") in which it was made, in the text pool
};

struct TokenEntry {
    char* text; // in the text pool, or a fixed text of an inserted token
    uint64_t kind;
    uint64_t error;              // engine error number found on the token, 0 when none
    char* message;               // owned: the parser's syntax error message, or null
    ScanNameRecord* name_record; // not owned
    uint64_t start_line;
    uint64_t start_column;
    uint64_t end_line; // position after the token
    uint64_t end_column;
};

struct ScanSourceName {
    uint32_t kind; // 1 symbol table, 2 source file
    char* name;
};

struct ScanLibraryLine {
    char* text;       // "library a, b;" form
    pLibd* libraries; // owned snapshot
    uint64_t start_line, start_column, end_line, end_column;
};

struct ScanResult {
    TokenEntry* tokens;
    int32_t token_capacity;
    int32_t token_count;
    TokenEntry* macro_tokens;
    int32_t macro_token_count;
    int32_t error_count;
    char* text_pool;
    char* text_cursor;
    uint32_t text_pool_size;
    ScanNameRecord no_name;
    ScanNameRecord** defined_names;
    int32_t defined_name_count, defined_name_capacity;
    ScanNameRecord** threadfor_vars;
    int32_t threadfor_var_count, threadfor_var_capacity;
    ScanNameRecord* current_threadfor_var;
    ScanNameRecord** all_locals;
    int32_t all_local_count, all_local_capacity;
    ScanNameRecord** visible_locals;
    int32_t visible_local_count, visible_local_capacity;
    int32_t fn_param_count;
    ScanSourceName* source_names; // entries 1 and 2 are used (index 0 unused)
    uint64_t source_name_count;
    ScanLibraryLine* library_lines;
    int32_t library_line_count;
};

// Scans text (length bytes, no NUL needed) and, when the scan found no error,
// parses it, marking syntax errors (8) and threadfor conflicts (711, 712) on
// tokens. compile_state is the compiled-program record of the asking
// compilation, or null. Holds the parser mutex. Returns null when memory ran
// out; the caller frees the result with free_parse_result.
ScanResult* scan_and_parse(void* compile_state, WorkspaceInfo* ws, const char* file_name,
                           const char* text, int64_t length);

// The same without waiting: when another thread holds the parser mutex it
// returns null at once with *busy set to 1 (a GUI thread puts its parse off
// rather than block behind a compilation); otherwise *busy is 0 and the
// result is scan_and_parse's. busy may be null.
ScanResult* scan_and_parse_nowait(void* compile_state, WorkspaceInfo* ws, const char* file_name,
                                  const char* text, int64_t length, int* busy);

// The scan alone; takes no lock, so the caller holds the parser mutex.
ScanResult* scan_text(WorkspaceInfo* ws, const char* file_name, const char* text, int64_t length);

// Frees a result and everything it owns; accepts null. Returns 0.
int free_parse_result(ScanResult* result);
