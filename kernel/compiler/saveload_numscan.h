// Number and comment scanning: one number read from text (real, missing,
// packed characters, complex), and the comment skippers the readers share.
#pragma once

#include "workspace.h"

const char* skip_comments(const char* text);
const char* skip_space_and_comments(const char* text);
const char* skip_blanks_and_comments(const char* text);
const char* scan_number_or_chars(WorkspaceInfo* ws, const char* text, double* value);
const char* scan_numeric_literal(WorkspaceInfo* ws, const char* text, double* real, double* imag,
                                 int* complex_mark);
