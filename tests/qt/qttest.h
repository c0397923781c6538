// Qt Test classes of one test area share one executable: each test file
// declares its classes with ORVIK_QT_TEST(Class), and the common main
// (qttest_main.cpp) runs them: all of them, or "Class function" alone, as
// CTest does. "--list" prints "Class.function" for every test function.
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

// Registers a test class; returns its place in the list.
int registerTest(const QMetaObject* meta, std::function<QObject*()> make);

} // namespace orvik_qttest

#define ORVIK_QT_TEST(Class)                                                                       \
    static const int orvik_qttest_##Class =                                                        \
        orvik_qttest::registerTest(&Class::staticMetaObject, [] { return new Class; });
