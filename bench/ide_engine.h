// What the IDE benchmarks need of the engine: its compile-and-run entries,
// declared here because the embedding header reads engine headers that clash
// with Qt's macros, and a run of Orvik code in the main workspace.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

#include "common/idehelpers.h"

struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
extern "C" {
ProgramHandle_struct* ORVIK_CompileString(WorkspaceHandle_struct* wh, const char* text,
                                          int readOnly, int flags);
int ORVIK_Execute(ProgramHandle_struct* ph);
void ORVIK_FreeProgram(ProgramHandle_struct* ph);
}

inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// True when the code compiles and runs to its end.
inline bool run(const QByteArray& code) {
    ProgramHandle_struct* program = ORVIK_CompileString(mainWorkspace(), code.constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}
