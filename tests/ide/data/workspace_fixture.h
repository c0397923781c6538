// The engine workspace the data tests read: the IDE bridge started once per
// process (its main workspace and IDE session), fixture.ov run in it, and
// helpers that run more Orvik code there and read an element's bit pattern
// from the engine's own value.
#pragma once

// The engine's headers use a word that Qt defines as a macro (the tests'
// precompiled header reads Qt first).
#undef slots
#include "enorvik.h"
#include "enorvik_args.h"
#include "executer.h"
#include "globals.h"
#include "value.h"
#include "uidebug/ide_session.h"
#define slots Q_SLOTS

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "qttest.h"

namespace fixture {

inline bool runIn(WorkspaceHandle_struct* workspace, const QByteArray& code) {
    ProgramHandle_struct* program = ORVIK_CompileString(workspace, code.constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

inline bool run(const QByteArray& code) {
    return runIn(mainWorkspace(), code);
}

inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
}

// Starts the bridge and fills its main workspace from fixture.ov; true once
// the workspace holds the fixture.
inline bool ready() {
    static int state = 0;
    if (state != 0) return state > 0;
    state = -1;
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("engine.%1")).arg(getpid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/home");
    QDir().mkpath(dir + "/cfg");
    // The engine only checks that its procedure library is there.
    writeFile(dir + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(dir + "/home/liborvik.so").constData(), 0755);
    writeFile(dir + "/cfg/orvik.cfg", QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\n"
                                                     "user_lib = off\norvik_lib = off\n")
                                          .arg(dir)
                                          .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("TMPDIR", QFile::encodeName(dir));
    CommandAction* bridge = CommandAction::instance();
    if (bridge->initialize() != 0) return false;
    qAddPostRoutine([] { CommandAction::instance()->shutdown(); });
    QFile source(QStringLiteral(ORVIK_TEST_SOURCE_DIR "/fixture.ov"));
    if (!source.open(QIODevice::ReadOnly) || !run(source.readAll())) return false;
    state = 1;
    return true;
}

// The value slot of a global of the main workspace, straight from the engine.
inline ValueDescriptor* global(const char* name) {
    int32_t local = 0;
    int32_t scalar = 0;
    return ide_session_find_value(CommandAction::instance()->ideSession(), name, &local, &scalar,
                                  1);
}

inline uint64_t bits(const double* element) {
    uint64_t u = 0;
    std::memcpy(&u, element, 8);
    return u;
}

} // namespace fixture
