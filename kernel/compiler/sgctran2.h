// The statement compilers' shared services: the control-statement stack and
// its markers, and the readers of statement text with their small emitters.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "codeword.h"

// True when the text at p starts with word, letters compared without case.
bool starts_with_nocase(const char* p, const char* word);

// ---- Control-statement stack and markers.
int control_stack_push(cpd* cp, uint32_t kind, char* position, uint32_t file_id, uint32_t line);
bool control_stack_top_is(cpd* cp, std::initializer_list<uint32_t> kinds);
int count_open_for_loops(cpd* cp);
int report_block_mismatch(cpd* cp, int found, int in_file, uint32_t file_id, uint32_t line,
                          const char* file_name);
int emit_line_marker(cpd* cp, uint32_t line, char** pos);
// The line a marker of file_id gives: the #srcline of a data-loop
// translation in the file that named its source, else line.
uint32_t translated_line(const cpd* cp, uint32_t file_id, uint32_t line);
int emit_file_marker(cpd* cp, uint32_t file_id, uint32_t line, char** pos);

// ---- Statement text readers and small emitters.
// After compiler_read_name failed: true, with the statement's error counted,
// when the reader already posted one for this statement (a name too long).
bool name_error_posted(cpd* cp);
bool has_file_extension(const char* path);
char* find_assignment_operator(char* text);
bool is_assignment_equals(const char* eq);
int emit_on_word(cpd* cp, char** pos, uint32_t value);
int emit_off_word(cpd* cp, char** pos, uint32_t value);
bool needs_arg_marker(int opcode);
