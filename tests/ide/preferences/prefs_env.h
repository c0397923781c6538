// The preferences tests write real settings files: each test process gets a
// fresh home and configuration folder of its own, set before the
// application object exists, and the settings names of the tests.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

namespace prefs_test {

inline QTemporaryDir& home() {
    static QTemporaryDir dir;
    return dir;
}

// Runs from a static initialiser of the test executable.
inline bool prepareEnvironment() {
    qputenv("HOME", home().path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home().path() + "/config").toLocal8Bit());
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikTests"));
    QCoreApplication::setApplicationName(QStringLiteral("preferences"));
    return true;
}

inline QString settingsFile() {
    return QSettings().fileName();
}

inline void removeSettingsFile() {
    QFile::remove(settingsFile());
}

} // namespace prefs_test
