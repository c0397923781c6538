// The start that the screen tests of the IDE's pages share: the program
// named as the screen tests name it, a scratch engine, the folder where its
// programs run and a configuration folder of the test's own; and the wait
// for an idle engine.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include "engine/commandaction.h"
#include "screentest.h"

namespace ide_start {

inline QString work() {
    return qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
}

// After the QApplication is made: the engine's scratch home and
// configuration with the given lines (screentest::prepareScratchEngine);
// programs run in work()/run.
inline void prepare(const QString& configLines) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikScreens"));
    QCoreApplication::setApplicationName(QStringLiteral("orvik"));
    screentest::prepareScratchEngine(configLines);
    QDir().mkpath(work() + "/run");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work() + "/config"));
    QDir::setCurrent(work() + "/run");
}

// The configuration lines of an engine whose procedures come from the
// standard library beside the programs, loaded as they are called.
inline QString standardLibraryLines() {
    return QStringLiteral("user_lib = off\nlib_path = ") + QCoreApplication::applicationDirPath() +
           QStringLiteral("/lib\nautoload = on\n");
}

inline bool waitIdle(int milliseconds = 20000) {
    return QTest::qWaitFor(
        [] { return CommandAction::instance()->state() == CommandAction::ModeIdle; }, milliseconds);
}

} // namespace ide_start
