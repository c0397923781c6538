// Code run in the IDE's main workspace, for screen tests that fill it
// before a window shows it. The embedding interface is declared here: its
// header reads engine headers that clash with Qt's macros.
#pragma once

#include "common/idehelpers.h"

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
extern "C" {
ProgramHandle_struct* ORVIK_CompileString(WorkspaceHandle_struct* wh, const char* text,
                                          int readOnly, int flags);
int ORVIK_Execute(ProgramHandle_struct* ph);
void ORVIK_FreeProgram(ProgramHandle_struct* ph);
}

namespace main_workspace {

// True when the code compiled and ran without an error.
inline bool run(const char* code) {
    ProgramHandle_struct* program = ORVIK_CompileString(mainWorkspace(), code, 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

} // namespace main_workspace
