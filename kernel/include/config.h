// Reading the configuration file orvik.cfg into a workspace record: logical
// lines of "key = value", '#' comments, backslash continuation and $(NAME)
// references to environment variables.
#pragma once

#include <cstdio>
#include <string>

struct WorkspaceInfo_struct;

// Reads the file at path into ws: 0, or the engine error that ended the
// reading (28 the file cannot be opened; 29, 497, 486, 498, 499 a bad
// reference; 30 or 1 out of memory), stored for the thread.
int read_config_file(const char* path, WorkspaceInfo_struct* ws);

// The file that ORVIK_CreateWorkspace reads: ORVIK26_CFG with '/' appended
// when missing, else the home directory; then "orvik.cfg".
std::string config_file_path();

// The parts of the reading, exposed for the tests of the line format.
// One logical line (continuations joined, line ends and the comment removed)
// into line; false at the end of the file when nothing was read.
bool config_read_line(std::string& line, FILE* file);
// Splits the line in place: the index of its key in the key table (case
// blind), or -1; value points into line at the start of the value.
int config_key_index(char** value, char* line);
int config_value_on(const char* value); // 1 when the value contains "on"
// Expands the $(NAME) references of line. engine_dir is the value of
// $(ORVIKDIR) (without its trailing '/'), null while the ORVIKDIR line itself
// is expanded; package_dir the value of $(PACKAGEDIR) once a PACKAGEDIR line
// was read, else null. 0 or an engine error.
int expand_config_references(std::string& line, const char* engine_dir, const char* package_dir);
// The value of the first ORVIKDIR line (empty when none), backslashes turned
// into slashes; the file is rewound. 0 or an engine error.
int get_orvikdir(std::string& value, FILE* file);
// Makes path (a buffer of at least 1024 bytes) an absolute existing directory
// with a trailing '/': the current directory when it names none.
void set_temp_dir(char* path);
