// The scratch folder of one test process under the test build folder, with
// an engine home directory that links to the built run-time library and
// workbook library; the engine's home is set to it.
#pragma once

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <unistd.h>

#include "qttest.h"

extern "C" int set_home_dir(const char* path);

namespace importfixture {

inline void useHome(const QString& home) {
    set_home_dir(QFile::encodeName(home + "/").constData());
}

inline QString scratch(const char* name) {
    static const QString dir = [name] {
        const QString d =
            orvik_qttest::scratchPath(QStringLiteral("%1.%2")).arg(name).arg(getpid());
        QDir(d).removeRecursively();
        QDir().mkpath(d + "/home");
        QFile::link(QStringLiteral(ORVIK_PROCEDURES_LIBRARY), d + "/home/liborvik.so");
        QFile::link(QStringLiteral(ORVIK_WORKBOOK_LIBRARY), d + "/home/libxl.so");
        useHome(d + "/home");
        return d;
    }();
    return dir;
}

// Writes a file of the scratch folder and returns its path.
inline QString write(const QString& folder, const QString& name, const QByteArray& text) {
    const QString path = folder + "/" + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(text);
    return path;
}

} // namespace importfixture
