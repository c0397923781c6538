// The engine bridge started once per test process, with a configuration of
// its own in the build tree, so that the main workspace exists for the
// scanner's name look-ups and the structure definitions.
#pragma once

#undef slots
#include "enorvik.h"
#define slots Q_SLOTS

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "qttest.h"

namespace editor_test {

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

inline bool engineReady() {
    static int state = 0;
    if (state != 0) return state > 0;
    state = -1;
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("engine.%1")).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/home");
    QDir().mkpath(dir + "/cfg");
    // The engine only checks that its procedure library is there.
    writeBytes(dir + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
    writeBytes(dir + "/cfg/orvik.cfg",
               QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\n"
                              "user_lib = off\norvik_lib = off\n")
                   .arg(dir)
                   .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("TMPDIR", QFile::encodeName(dir));
    CommandAction* bridge = CommandAction::instance();
    // Commands print to the console.
    bridge->setConsole(new OVProgramOutput);
    if (bridge->initialize() != 0) return false;
    qAddPostRoutine([] { CommandAction::instance()->shutdown(); });
    state = mainWorkspace() ? 1 : -1;
    return state > 0;
}

inline bool runInMain(const QByteArray& code) {
    ProgramHandle_struct* program = ORVIK_CompileString(mainWorkspace(), code.constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

} // namespace editor_test
