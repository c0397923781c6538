// The package installer over any bytes taken as a zip archive: the archive
// is installed into a package folder and a home of their own, inside a
// scratch folder made afresh for each input. An input must end cleanly and
// leave nothing beside those two folders and the archive (an entry that
// escapes its folder would land there). The size limit is kept small, so
// that an archive that states a huge size is refused rather than written.
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "install.h"

namespace {
QString root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char d[] = "/tmp/package-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    root = QString::fromLocal8Bit(d);
    atexit([] { QDir(root).removeRecursively(); });
    // The installer's refusals are its one-line messages: not wanted here.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString packages = root + "/packages", home = root + "/home", archive = root + "/in.zip";
    QDir(root).removeRecursively();
    QDir().mkpath(packages);
    QDir().mkpath(home);
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly)) abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    {
        ovpkg::Install install(packages, home);
        install.setSizeLimit(quint64(16) << 20);
        install.install(archive);
    }
    const QStringList left =
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (left != QStringList({"home", "in.zip", "packages"})) {
        fprintf(stderr, "package fuzz: the install left %s beside its folders\n",
                qPrintable(left.join(", ")));
        abort();
    }
    return 0;
}
