// The temporary files that this process has made and not yet renamed or
// removed (a save's new file before it replaces the old one, a workspace's
// make list and print spool file), kept in a fixed table so that a handler of
// a signal that ends the process can remove them. What the table cannot hold,
// and what SIGKILL leaves, goes at the sweeps of ended runs' files.
#pragma once

// Registers path for removal should a signal end the process: false when the
// table is full or the path too long (the file is then left to the sweeps).
bool pending_file_add(const char* path);
// Forgets path once it is renamed or removed; a path not held is no error.
void pending_file_drop(const char* path);
// Unlinks every registered file and keeps their entries from being reused,
// for a handler of a signal that ends the process: async-signal-safe.
void pending_files_remove_all();
