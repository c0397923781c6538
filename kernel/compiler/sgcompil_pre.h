// The preprocessor: the define table with its substitution, the directives
// with conditional compilation, the source markers and #includedir.
#pragma once

#include <cstdint>

#include "codeword.h"

int define_add(cpd* cp, const char* name, const char* value, bool case_sensitive);
int define_number(cpd* cp, const char* name, uint64_t value);
int parse_define_directive(cpd* cp, const char* statement, bool case_sensitive);
int undefine(cpd* cp, const char* name);
int is_defined(cpd* cp, const char* statement, int* error);
void substitute_defines(cpd* cp, char* statement);
int define_system_memory(cpd* cp);
void update_file_dir_define(cpd* cp, uint32_t file_id);
// The string pass's __FILE_DIR: the quoted working directory.
void set_working_dir_define(cpd* cp);
int dispatch_directive(cpd* cp, const char* statement);
int source_marker_directive(cpd* cp, const char* statement, char** pos);
int includedir_directive(cpd* cp, const char* statement, uint32_t file_id);
