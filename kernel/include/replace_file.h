// Whole-file replacement: the new contents of a file go to a temporary file
// beside it, which is flushed to the disk and renamed over the old file only
// once every byte has been written. A failed write (a full disk, a size
// limit, an I/O error) leaves the old file as it was and no temporary behind;
// the temporary files that replacement_open makes are removed by a signal
// that ends the process (pending_files.h).
#pragma once

#include <cstddef>

// A fresh name beside target for its new contents (same directory, so that
// the rename stays on one file system): 0, or -1 when the name does not fit.
int replacement_name(const char* target, char* temp, size_t size);
// Flushes temp to the disk and renames it over target: 0, or -1 with errno
// set (temp is then removed and target untouched).
int replacement_commit(const char* temp, const char* target);
// Removes temp after a failed write.
void replacement_abandon(const char* temp);
// The first call for a directory in this process removes from it the new
// files of saves ("NAME.fmt.<pid>-<n>.tmp", also .fst and .fco) that killed
// runs left: this user's files of processes that no longer run, unchanged
// for SWEEP_INTERVAL seconds (so that a save on another machine sharing the
// folder keeps its file). target is a path in the directory.
void sweep_replacements_of_ended_runs(const char* target);

// The descriptor form: a new temporary file beside target created with the
// permission bits mode (less the umask), its name in temp: the descriptor,
// or -1 with errno set.
int replacement_open(const char* target, unsigned mode, char* temp, size_t size);
// Ends the write on fd: with whole, flushes, closes and renames temp over
// target (0, or -1 with errno set when any of that fails); without, closes
// and removes temp (-1). temp never outlives the call.
int replacement_finish(int fd, const char* temp, const char* target, bool whole);

// What a writer may do with the name it is to write: nothing there yet
// (TARGET_ABSENT: create it exclusively); a plain file of this user's own
// (TARGET_OWN_FILE: replace it whole; resolved is empty, or, when the name
// is a link of this user's to such a file, the file's own path); anything
// else that may be written (TARGET_IN_PLACE: a device, a FIFO, a socket,
// another user's file, or what a link of this user's names: opened and
// truncated where it stands, never removed); or nothing (TARGET_REFUSED,
// errno set: a folder, a link that another user made, another user's file
// or FIFO in a sticky folder that everyone may write to).
enum WriteTargetKind { TARGET_ABSENT, TARGET_OWN_FILE, TARGET_IN_PLACE, TARGET_REFUSED };
WriteTargetKind write_target_kind(const char* target, char* resolved, size_t size);
// Opens a TARGET_IN_PLACE name for writing, truncated, without waiting for
// a reader of a FIFO (none there: ENXIO) and without following a link that
// was not there when it was classified: the descriptor, or -1 with errno.
int open_in_place(const char* target);
