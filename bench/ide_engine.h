// What the IDE benchmarks need of the engine: its compile-and-run entries,
// declared here because the embedding header reads engine headers that clash
// with Qt's macros, and a run of Orvik code in the main workspace.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/stat.h>

#include <functional>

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

// A scratch home and configuration in work for the engine the bridge
// starts: a stand-in run-time library (the engine only checks that it is
// there), every path in work, then the given configuration lines.
inline void prepareScratchEngine(const QString& work,
                                 const QString& configLines = QStringLiteral("user_lib = off\n"
                                                                             "orvik_lib = off\n")) {
    QDir().mkpath(work + "/home");
    QDir().mkpath(work + "/cfg");
    writeFile(work + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(work + "/home/liborvik.so").constData(), 0755);
    writeFile(
        work + "/cfg/orvik.cfg",
        (QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\n").arg(work) + configLines)
            .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(work + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(work + "/home"));
    qputenv("TMPDIR", QFile::encodeName(work));
}

// Mean milliseconds of the task, repeated for at least half a second.
inline double meanMilliseconds(const std::function<void()>& task) {
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    do {
        task();
        ++runs;
    } while (timer.nsecsElapsed() < 500000000LL);
    return double(timer.nsecsElapsed()) / 1e6 / runs;
}
