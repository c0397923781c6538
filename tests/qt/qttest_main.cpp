// The main of every Qt Test executable: an application object on the
// offscreen platform (unless the environment names another), then the
// registered test classes through QTest::qExec.
#include <QtCore/QMetaMethod>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "qttest.h"

namespace orvik_qttest {
namespace {

std::vector<Registration>& registry() {
    static std::vector<Registration> r;
    return r;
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
    QApplication app(argc, argv);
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
    if (ran == 0) {
        fprintf(stderr, "%s: no test class %s\n", argv[0], only_class ? only_class : "");
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
