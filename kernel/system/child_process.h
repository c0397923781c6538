// Starting programs as child processes for exec, execbg, dos and ed: the
// program runs from an argument vector (never through a shell line unless
// the shell is the program), a failure to start it reaches the parent as the
// child's errno, and background children are reaped without taking anyone
// else's.
#pragma once

#include <sys/types.h>

// Forks and runs path with argv (null-terminated; argv[0] the program).
// path is the resolved program, run as it is: a file that is no executable
// format fails to start (ENOEXEC) rather than being handed to a shell.
// The pid of the running child; -1 when it could not be started, with the
// errno of the failure (of fork or of execv) in *start_errno.
pid_t start_child(const char* path, char* const* argv, int* start_errno);
// Waits until the child no longer exists; its wait status.
int wait_child(pid_t pid);
// Keeps a background child's pid so that reap_background_children collects
// it once it has ended.
void remember_background_child(pid_t pid);
// Collects the background children that have ended (waitpid with WNOHANG on
// each kept pid, never on any child).
void reap_background_children();
