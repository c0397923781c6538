// Qt Test classes of one test area share one executable: each test file
// declares its classes with ORVIK_QT_TEST(Class), and the common main
// (qttest_main.cpp) runs them: all of them, or "Class function" alone, as
// CTest does. "--list" prints "Class.function" for every test function. With
// no arguments each class runs in a child process of its own.
#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace orvik_qttest {

struct Registration {
    const QMetaObject* meta;
    std::function<QObject*()> make;
};

// A path under the process's scratch folder, which the common main removes
// when the process ends: where a test keeps the files it writes.
QString scratchPath(const QString& name);

// How many times longer a wait for work may take: the address checker's
// build runs the programs about three times slower. Waits that show
// something is quick keep their bounds.
#ifdef ORVIK_SANITIZE
constexpr int kWaitScale = 3;
#else
constexpr int kWaitScale = 1;
#endif

// Registers a test class; returns its place in the list.
int registerTest(const QMetaObject* meta, std::function<QObject*()> make);

} // namespace orvik_qttest

#define ORVIK_QT_TEST(Class)                                                                       \
    static const int orvik_qttest_##Class =                                                        \
        orvik_qttest::registerTest(&Class::staticMetaObject, [] { return new Class; });
