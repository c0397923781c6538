// The compile drivers' steps beyond compile_program: statement reading of a
// text, the end-of-compile checks, the run-text pass and the source search.
#pragma once

#include <cstddef>

#include "codeword.h"

const char* read_string_statement(cpd* cp, char* out, const char* text);
int finish_compile_checks(void* context, cpd* cp, const char* file_name);
// The run-text pass: statements of a text compiled without directive
// handling, on a record prepared as for compile_program (buffer and tables).
int compile_run_text_pass(void* context, cpd* cp, const char* text);
// Completes a file name along the workspace's source path (as given first,
// then by its base name in each directory) and normalises it; false when no
// file is found.
bool find_source_file(cpd* cp, char* path, size_t size);
