// The delete statement's run at compile time: options and name patterns from
// the statement text, a listing line per symbol, and the removal.
#pragma once

#include <cstdint>

#include "codeword.h"
#include "workspace.h"

// Lists and deletes the globals that match pattern ("" all, "ab*" a prefix,
// else one name, all ignoring case) and whose kind the flags select (the
// listing flags of the option letters; bit 1 asks before each). Returns how
// many were deleted.
int delete_matching(WorkspaceInfo* ws, const char* pattern, uint32_t flags);
// delete [-options] [name[*] ...]: deletes at once and moves cursor past what
// it read; returns -1, the statement giving no code.
int delete_command(cpd* cp, char** cursor);
