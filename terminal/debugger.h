// The terminal debugger: the interactive command "debug FILE".
#pragma once

// Debugs the program file from its compilation to its end; the name may
// lose an ".ocg" extension. The debugged (or, after a compile error, an
// empty) program stays the terminal's current program.
void terminal_debugger(char* file);
