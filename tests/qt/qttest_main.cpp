// The main of every Qt Test executable: an application object on the
// offscreen platform (unless the environment names another), then the
// registered test classes through QTest::qExec. A run with no arguments (the
// whole program, as a developer starts it) runs each class in a child process
// of its own, so a class that needs an engine or a main window of its own
// meets none left by another class.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMetaMethod>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "qttest.h"
#include "tsan_qt.h"

namespace orvik_qttest {
namespace {

std::vector<Registration>& registry() {
    static std::vector<Registration> r;
    return r;
}

QString& scratchRoot() {
    static QString root;
    return root;
}

// Everything a test process writes goes under one temporary folder that is
// removed when the process ends: the folders the tests make (scratchPath),
// the system's temporary files, and the settings and data of a home of its
// own, so no run reads what an earlier one left.
void useScratchRoot(const QString& root) {
    scratchRoot() = root;
    for (const char* sub : {"tmp", "home", "home/.config", "home/.local/share", "home/.cache"})
        QDir().mkpath(root + "/" + sub);
    // The runtime folder too (private, as its users check), where the IDE's
    // single-instance sockets live: no test finds the user's own IDE.
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/runtime"));
    qputenv("TMPDIR", QFile::encodeName(root + "/tmp"));
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/home/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/home/.local/share"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/home/.cache"));
}

// The whole program: each class in a child process, its output passed on.
int runClassesApart(const char* program) {
    int failed = 0;
    for (const Registration& r : registry()) {
        const QString name = QString::fromLatin1(r.meta->className());
        const int rc = QProcess::execute(QString::fromLocal8Bit(program), {name});
        if (rc == 0) continue;
        ++failed;
        if (rc < 0)
            fprintf(stderr, "%s: the process of %s ended abnormally\n", program,
                    r.meta->className());
    }
    printf("Classes: %d passed, %d failed\n", static_cast<int>(registry().size()) - failed, failed);
    return failed == 0 ? 0 : 1;
}

// The test functions of a class as QTest sees them: private slots without
// arguments, less the set-up and tear-down functions and the data tables.
std::vector<QByteArray> testFunctions(const QMetaObject* meta) {
    std::vector<QByteArray> names;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private ||
            m.parameterCount() != 0)
            continue;
        const QByteArray name = m.name();
        if (name == "initTestCase" || name == "cleanupTestCase" || name == "init" ||
            name == "cleanup" || name.endsWith("_data"))
            continue;
        names.push_back(name);
    }
    return names;
}

} // namespace

QString scratchPath(const QString& name) {
    return scratchRoot() + QLatin1Char('/') + name;
}

int registerTest(const QMetaObject* meta, std::function<QObject*()> make) {
    registry().push_back({meta, std::move(make)});
    return static_cast<int>(registry().size());
}

} // namespace orvik_qttest

int main(int argc, char** argv) {
    using namespace orvik_qttest;
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (const Registration& r : registry())
            for (const QByteArray& f : testFunctions(r.meta))
                printf("%s.%s\n", r.meta->className(), f.constData());
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 1 && registry().size() > 1) return runClassesApart(argv[0]);
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/orvik-qttest-XXXXXX"));
    if (!scratch.isValid()) {
        fprintf(stderr, "%s: no scratch folder: %s\n", argv[0], qPrintable(scratch.errorString()));
        return 1;
    }
    useScratchRoot(scratch.path());
    TestApplication app(argc, argv);
    const char* only_class = argc >= 2 ? argv[1] : nullptr;
    int failed = 0, ran = 0;
    for (const Registration& r : registry()) {
        if (only_class && strcmp(only_class, r.meta->className()) != 0) continue;
        std::unique_ptr<QObject> test(r.make());
        // QTest reads the function names after the program name.
        std::vector<char*> args{argv[0]};
        for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
        failed += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
        ++ran;
    }
    // A window that closes itself on a timer (a notice) and is gone at its
    // close would outlive a process that ends first: it closes now, as it
    // would have. An animation that outlived its widget (a line edit's
    // clear button fades for 160 ms) stops at its next tick and is deleted.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->testAttribute(Qt::WA_DeleteOnClose)) window->close();
    QTest::qWait(50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (ran == 0) {
        fprintf(stderr, "%s: no test class %s\n", argv[0], only_class ? only_class : "");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
