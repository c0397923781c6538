// Internals shared by the scanner rules, the token classifier, the scanner
// support routines, the parser and the scan driver.
#pragma once

#include <cstdint>

#include "scan.h"

// The scanner's state. One instance for the process: the rules, the classifier
// and the driver share it, and every scan runs under the parser mutex.
struct ScanState {
    uint64_t line, column, char_offset;
    uint64_t token_line, token_column;
    uint64_t comment_depth;
    int32_t in_procedure;
    int32_t in_fn_statement;
    int32_t declaring_names;
    int32_t in_threadfor;
    int32_t in_return_types;
    int32_t in_declare;
    int32_t in_external;
    int32_t skip_global_lookup;
    int32_t preprocessor_only;
    int32_t conditional_level;
    int32_t skip_level;
    uint32_t branch_stack[32];
    int64_t expect_threadfor_var;
    int64_t expect_struct_type;
    int64_t expect_struct_member;
    int64_t statement_state; // 0 none, 1 implicit print, 2 print, 3 assignment
    char* brackets;          // entry 0 is a NUL sentinel
    uint64_t bracket_depth, bracket_capacity;
    uint64_t open_parens, open_brackets, open_braces;
    int32_t library_statement_index;
    const char* current_context_name;
    const char* outer_context_name;
    // Set when the bracket stack could not grow: the scan ends as out of memory.
    int32_t out_of_memory;
    // Where the last rule's match began, and how many matches in a row began there.
    int64_t last_match_start;
    int32_t matches_in_place;
    // The first of the comments that end the token list, -1 when the last
    // token is no comment.
    int32_t comment_run_start;
};

extern ScanState scan_state;

// What the scanner instance carries for its rules.
struct ScanContext {
    WorkspaceInfo* ws;
    ScanResult* result;
    int64_t length; // input length, to tell the end of the input from a NUL byte
};

// Longest word or tail the command readers take; longer ones get error 6.
constexpr int64_t SCAN_WORK_BUFFER = 81891;

// Token classifier.
uint64_t append_token(WorkspaceInfo* ws, ScanResult* result, const char* text, uint64_t kind,
                      uint64_t error, uint64_t start_line, uint64_t start_column, uint64_t end_line,
                      uint64_t end_column, int* statement_flag, void* scanner);
ScanNameRecord* add_defined_name(ScanResult* result, const char* name, uint32_t kind, int* error);

// Scanner support.
int last_token_expects_operand(const ScanResult* result);
int read_word_token(WorkspaceInfo* ws, ScanResult* result, const char* extra_terminators,
                    int* statement_flag, void* scanner);

// How often a scan of the process was stuck on one place and went on past a
// character taken as bad (never, while every rule makes progress).
uint64_t scan_stuck_count();

// Scanner entry and the one state change the classifier makes; before the
// scan, room for the states of a text of length bytes (1 when out of memory).
int scan_reserve_states(void* scanner, int64_t length);
int scan_tokens(WorkspaceInfo* ws, ScanResult* result, void* scanner);
void scanner_return_to_initial(void* scanner);

// Scan state reset and release around one scan.
int scan_state_reset();
void scan_state_release();

// Parser: 0 accepted, 1 abandoned, 2 memory exhausted.
int parse_tokens(ScanResult* result, void* compile_state);

// Result building.
ScanResult* scan_result_create(const char* file_name, int64_t length, int64_t line_feeds);
int scan_result_add_library_line(ScanResult* result, const char* text, pLibd* libraries,
                                 uint64_t start_line, uint64_t start_column, uint64_t end_line,
                                 uint64_t end_column);
// Sets a token's message, replacing an earlier one; 30 when it cannot be copied.
int set_token_message(TokenEntry* token, const char* message);
