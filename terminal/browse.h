// Browse: locating library symbols and opening their source in the editor.
#pragma once

#include <string>
#include <vector>

struct ProgramHandle_struct;
struct WorkspaceInfo_struct;

// The command's loop over patterns, names and list numbers; the pattern
// typed with the command comes first (an empty one prompts at once).
void browse_symbols(const char* pattern, ProgramHandle_struct* program);
// The names of the library index that match the pattern (trimmed), sorted
// without regard to case, each name once.
std::vector<std::string> collect_matching_names(const char* pattern, ProgramHandle_struct* program);
// The source file of a symbol and the line of its "**> " or "//> "
// heading (0 when it has none): 0, or 1 when not found.
int locate_symbol_source(std::string* file, int* line, const char* name,
                         ProgramHandle_struct* program);
// A name with "/" as it stands, else along the source path: 0, or 1.
int find_source_file(std::string* out, const char* name, WorkspaceInfo_struct* ws);
// The editor's argument vector: "vi" is opened at the line; any other
// setting (split at blanks) gets the file alone. The file is always one
// argument of its own.
std::vector<std::string> editor_arguments(const char* editor, const char* file, int line);
// Runs the editor and waits for it: its wait status, or -1 when it could not
// be started.
int edit_source_file(const char* editor, const char* file, int line);
// 1 when text matches the pattern ("*", "?", "\" escapes; case ignored).
int match_wildcard(const char* pattern, const char* text);
std::string trim_copy(const std::string& text);
