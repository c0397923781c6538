// A scratch home and configuration for an engine started by a test: the
// folder emptied, a stand-in run-time library (the engine only checks that
// it is there), a configuration that points every path into the folder and
// loads no library, and the environment that makes the engine read them.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace engine_test {

// Writes a file of the test; one that cannot be written fails the test.
inline void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

inline bool prepareScratchEngine(const QString& dir) {
    QDir(dir).removeRecursively();
    if (!QDir().mkpath(dir + "/home") || !QDir().mkpath(dir + "/cfg")) return false;
    QFile library(dir + "/home/liborvik.so");
    if (!library.open(QIODevice::WriteOnly) || library.write("not a library\n") < 0) return false;
    library.close();
    chmod(QFile::encodeName(library.fileName()).constData(), 0755);
    QFile config(dir + "/cfg/orvik.cfg");
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                                "orvik_lib = off\n")
                     .arg(dir)
                     .toUtf8());
    config.close();
    qputenv("ORVIK26_CFG", QFile::encodeName(dir + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(dir + "/home"));
    qputenv("TMPDIR", QFile::encodeName(dir));
    return true;
}

} // namespace engine_test
