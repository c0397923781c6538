// The package manager over any bytes taken as a package name: an archive
// whose package.json carries the name and lists one source is installed,
// built, listed and removed with the real engine. Whatever the name, the
// package is either whole (listed under its name, its library index built,
// and removable) or absent (refused, and nothing at all left in the package
// directory).
// The engine's headers come before Qt's (a record member is named like a Qt
// keyword macro).
#include "enorvik.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "manager.h"

namespace {

QString root;

// A zip archive of the files at path, written by libzip.
void writeZip(const QString& path, const std::vector<std::pair<std::string, std::string>>& files) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) abort();
    for (const auto& [name, data] : files) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) abort();
    }
    if (zip_close(archive) != 0) abort();
}

[[noreturn]] void failed(const char* what, const QString& name) {
    fprintf(stderr, "package name fuzz: %s for the name '%s'\n", what, name.toUtf8().constData());
    abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char d[] = "/tmp/package-name-fuzz.XXXXXX";
    if (!mkdtemp(d)) abort();
    root = QString::fromLocal8Bit(d);
    atexit([] { QDir(root).removeRecursively(); });
    const QString home = root + "/home", packages = root + "/packages";
    QDir().mkpath(home + "/dlib");
    QDir().mkpath(packages);
    QFile cfg(root + "/orvik.cfg");
    if (!cfg.open(QIODevice::WriteOnly)) abort();
    cfg.write(("PACKAGEDIR = " + packages + "\nsrc_path = " + root + "\ntmp_path = " + root +
               "\nerr_path = " + root + "\nuser_lib = off\norvik_lib = off\n")
                  .toUtf8());
    cfg.close();
    setenv("ORVIK26_CFG", QFile::encodeName(root).constData(), 1);
    if (set_home_dir(QFile::encodeName(home).constData()) != 0) abort();
    set_log_stream(nullptr);
    // The engine's output of the rebuilds and the manager's messages are
    // not wanted here.
    ovpkg::Manager::setOutputHook([](const char*) {});
    ovpkg::Manager::setErrorHook([](const char*) {});
    if (!freopen("/dev/null", "w", stdout)) abort();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString name =
        QString::fromUtf8(reinterpret_cast<const char*>(data), int(std::min<size_t>(size, 300)));
    const QString packages = root + "/packages", archive = root + "/in.zip";
    QDir(packages).removeRecursively();
    QDir().mkpath(packages);
    QJsonObject meta{{"name", name}, {"version", "1.0"}, {"src", QJsonArray{"fuzzed.src"}}};
    writeZip(archive, {{"package.json", QJsonDocument(meta).toJson().toStdString()},
                       {"src/fuzzed.src", "proc (1) = fuzzed(x);\n    retp(x);\nendp;\n"}});

    ovpkg::Manager manager;
    const QStringList installed = manager.install({archive});
    const QStringList left = QDir(packages).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    if (manager.failedInstalls() != 0) {
        if (!installed.isEmpty()) failed("a failed install named a package", name);
        if (!left.isEmpty()) failed("a refused package left files behind", name);
        return 0;
    }
    if (installed != QStringList{name}) failed("the install named another package", name);
    if (left != QStringList{name}) failed("the package folder is not the one expected", name);
    if (!manager.findPackage(name).isValid()) failed("the installed package is not listed", name);
    QFile index(packages + "/" + name + "/lib/" + name + ".lco");
    if (!index.open(QIODevice::ReadOnly) || !index.readAll().contains("fuzzed"))
        failed("the library index was not built", name);
    if (!manager.remove(name)) failed("the installed package cannot be removed", name);
    if (!QDir(packages).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot))
        failed("the removal left files behind", name);
    return 0;
}
