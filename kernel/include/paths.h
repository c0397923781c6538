// Path and file utilities: slashes, path normalisation, temporary files and
// directories, directory names for generated source, file sizes and log files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// Size of the path buffers that normalize_path_from rewrites.
constexpr int KPATH_BUFFER = 1035;

void backslash_to_slash_inplace(char* text);
char* backslash_to_slash(char* text); // returns text

// Rewrites path (a buffer of at least KPATH_BUFFER bytes) as an absolute path
// without "." and ".." components: relative paths are taken against base (the
// current directory when base is null) and a leading "~" stands for $HOME.
// 0 on success; 1 for an invalid path (characters such as ":" "*" "?" ";", or
// "//") or a result too long for the buffer, path then left unchanged apart
// from its backslashes.
int normalize_path_from(char* path, const char* base);
int normalize_path(char* path);

// The process's current directory (the empty text when it cannot be read).
char* get_current_dir(char* buffer, int size);

// Creates a new, empty file dir/prefixXXXXXX (prefixXXXXXX without a dir),
// closes it and returns its name as a heap text for the caller to free; null
// when the file cannot be created or memory runs out.
char* make_temp_file(const char* dir, const char* prefix);

// $TMPDIR, else "/tmp", normalised without a trailing "/"; the current
// directory when that is not a directory. buffer holds KPATH_BUFFER bytes.
char* temp_dir(char* buffer);

// Rewrites a directory name (cut to 1000 characters) in its form inside
// generated source: "/" separators, a trailing "/", and with quoted set,
// enclosed in double quotes. text holds at least 1004 bytes.
char* quote_dir(char* text, int quoted);

// The size of the open file fd, its position left where it was; -1 on failure.
int64_t file_size_of_descriptor(int fd);

// Creates a unique temporary file in dir with the prefix and copies its name
// into buffer (at least 1024 bytes); non-zero when it cannot be created or its
// name does not fit.
int make_temp_file_name(char* buffer, const char* dir, const char* prefix);

// Opens a log file for appending. A symbolic link at path is not followed and
// a file it creates only its owner can read. With own_name set, path is a name
// the process makes up for itself in a shared directory (it holds the process
// id): a file already there is written only when it is a regular file of this
// user, never one that someone else planted. Null when it cannot be opened.
FILE* open_log_append(const char* path, bool own_name);

// Opens path for reading (flags beside O_RDONLY: O_CLOEXEC is always added)
// only when it is a regular file, so that a name read from a file (an index
// line, a link inside a data file, a configuration value) that names a FIFO,
// a device or a folder is refused at once, never read from for ever. The
// descriptor, or -1 with errno: EISDIR for a folder, ENXIO for any other
// special file.
int open_regular_file(const char* path, int flags = 0);
// The same as a stdio stream; mode is "r" or "rb".
FILE* fopen_regular(const char* path, const char* mode = "r");
// Moves a stream just opened past the UTF-8 byte-order mark (EF BB BF) that
// an editor may have put at the start of a text, or back to the start when
// there is none.
void skip_byte_order_mark(FILE* f);
// Whether path names a regular file that can be opened for reading.
bool regular_file_readable(const char* path);

// Removes the files of ended runs from dir (used as the start of each path:
// empty for the current directory, else ending in "/"): regular files of
// this user named prefix followed by a process id, alone or then a ".", whose
// process no longer runs. The keep newest of them (by modification time)
// stay, and so does every one changed less than min_age seconds ago (its run
// may just have ended, and its caller not yet read it). The number of files
// removed.
int remove_files_of_ended_runs(const char* dir, const char* prefix, size_t keep, long min_age = 0);

// Whether path is a regular file of this user whose maker, process pid, no
// longer runs and which has not changed for min_age seconds; its modification
// time in *mtime when given.
bool left_by_ended_run(const char* path, long pid, long min_age, struct timespec* mtime = nullptr);

// How often a user's sweep of one directory for one prefix runs at most.
constexpr long SWEEP_INTERVAL = 600;
// remove_files_of_ended_runs, when this user's last such sweep of dir for
// prefix is SWEEP_INTERVAL seconds ago or more: a run's start then costs no
// walk of a directory of thousands of files, and their number stays bounded
// all the same. The time of the last sweep is that of the stamp file
// ".orvik_swept.<prefix><uid>" in dir, set before the sweep so that the runs
// that start meanwhile pass by; where it is not this user's own regular file
// (or cannot be made), every call sweeps. -1 when the sweep was not due, else
// the number of files removed.
int sweep_files_of_ended_runs(const char* dir, const char* prefix, size_t keep, long min_age = 0);
