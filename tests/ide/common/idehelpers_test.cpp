// The IDE's shared helpers: the object registry, native and home-relative
// paths, key-sequence texts and the main workspace handle.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "common/idehelpers.h"
#include "qttest.h"

namespace {

class Base : public QObject {
    Q_OBJECT
};

class Derived : public Base {
    Q_OBJECT
};

} // namespace

class IdeHelpersTest : public QObject {
    Q_OBJECT

  private slots:
    // Each test function runs in a process of its own: the registry starts empty.
    void firstRegistrationOfAClassWins() {
        QCOMPARE(findRegisteredObject<Base>(), static_cast<Base*>(nullptr));
        Base one, two;
        Base* first = &one;
        registerObject(first);
        registerObject(&two);
        registerObject(nullptr);
        QCOMPARE(findRegisteredObject<Base>(), first);
        QCOMPARE(registeredObjects(), std::vector<QObject*>{first});
    }

    // A destroyed object leaves the registry: no lookup returns it, and a
    // new object of its class is registered in its place.
    void destroyedObjectsLeave() {
        auto* gone = new Base;
        registerObject(gone);
        QCOMPARE(findRegisteredObject<Base>(), gone);
        delete gone;
        QCOMPARE(findRegisteredObject<Base>(), static_cast<Base*>(nullptr));
        QVERIFY(!registeredObjectNamed("Base"));
        QVERIFY(registeredObjects().empty());
        Base next;
        registerObject(&next);
        QCOMPARE(findRegisteredObject<Base>(), &next);
        QCOMPARE(registeredObjectNamed("Base"), static_cast<QObject*>(&next));
    }

    void keysAreExactClasses() {
        Derived derivedObject;
        Derived* derived = &derivedObject;
        registerObject(derived);
        QCOMPARE(findRegisteredObject<Base>(), static_cast<Base*>(nullptr));
        QCOMPARE(findRegisteredObject<Derived>(), derived);
        Base baseObject;
        Base* base = &baseObject;
        registerObject(base);
        QCOMPARE(findRegisteredObject<Base>(), base);
        // Listed in key order: the addresses of the class-name texts.
        std::vector<QObject*> expected{base, derived};
        if (Derived::staticMetaObject.className() < Base::staticMetaObject.className())
            std::swap(expected[0], expected[1]);
        QCOMPARE(registeredObjects(), expected);
    }

    void widgetsFoundByTheirOwnClass() {
        QLabel label;
        QPushButton button;
        registerObject(&label);
        registerObject(&button);
        QCOMPARE(findRegisteredObject<QLabel>(), &label);
        QCOMPARE(findRegisteredObject<QPushButton>(), &button);
        QCOMPARE(findRegisteredObject<QWidget>(), static_cast<QWidget*>(nullptr));
    }

    void nativePaths() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFile file(dir.filePath(QStringLiteral("sub/a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString root = QDir::cleanPath(QDir(dir.path()).canonicalPath());
        QVERIFY(QDir::setCurrent(root));

        // Relative paths: an existing one becomes absolute, a missing one is only cleaned.
        QCOMPARE(nativeFilePath(QStringLiteral("sub/./a.txt")),
                 root + QStringLiteral("/sub/a.txt"));
        QCOMPARE(nativeFilePath(QStringLiteral("none//x/../b.txt")), QStringLiteral("none/b.txt"));
        QCOMPARE(nativeFilePath(root + QStringLiteral("//sub/../sub/a.txt")),
                 root + QStringLiteral("/sub/a.txt"));
        // A directory's directory path is its parent.
        QCOMPARE(nativeDirPath(root + QStringLiteral("/sub")), root);
        QCOMPARE(nativeDirPath(QStringLiteral("sub/a.txt")), root + QStringLiteral("/sub"));
        QCOMPARE(nativeDirPath(QStringLiteral("gone/x/y.txt")), QStringLiteral("gone/x"));
        QCOMPARE(nativeDirPathFromInfo(QFileInfo(QStringLiteral("y.txt"))), QStringLiteral("."));
    }

    void homeRelativePaths() {
        const QString home = QDir::cleanPath(QDir::homePath());
        QCOMPARE(tildeHomePath(home), QStringLiteral("~/"));
        QCOMPARE(tildeHomePath(home + QStringLiteral("/")), QStringLiteral("~/"));
        QCOMPARE(tildeHomePath(home + QStringLiteral("/docs//a/../b.ov")),
                 QStringLiteral("~/docs/b.ov"));
        // Outside the home directory the path stays as it was, separators and all.
        QCOMPARE(tildeHomePath(QStringLiteral("/nowhere//x/./y")),
                 QStringLiteral("/nowhere//x/./y"));
        // A sibling that only shares the home directory's letters is not below it.
        QCOMPARE(tildeHomePath(home + QStringLiteral("2/x")), home + QStringLiteral("2/x"));
    }

    void keyTexts() {
        QCOMPARE(keyCodeText(int(Qt::CTRL | Qt::SHIFT) | Qt::Key_F, QKeySequence::PortableText),
                 QStringLiteral("Ctrl+Shift+F"));
        QCOMPARE(keyCodeText(int(Qt::ALT) | Qt::Key_F4, QKeySequence::PortableText),
                 QStringLiteral("Alt+F4"));
        QCOMPARE(keySequenceText(QStringLiteral("Ctrl+K, Ctrl+C"), QKeySequence::PortableText),
                 QStringLiteral("Ctrl+K, Ctrl+C"));
        QCOMPARE(keySequenceText(QString(), QKeySequence::PortableText), QString());
        QCOMPARE(standardKeyText(QKeySequence::Copy, QKeySequence::PortableText),
                 QStringLiteral("Ctrl+C"));
        QCOMPARE(standardKeyText(QKeySequence::UnknownKey, QKeySequence::PortableText), QString());
        QVERIFY(!systemGeneralFont().family().isEmpty());
    }

    void mainWorkspaceHandle() {
        QCOMPARE(mainWorkspace(), static_cast<WorkspaceHandle_struct*>(nullptr));
        auto* handle = reinterpret_cast<WorkspaceHandle_struct*>(this);
        setMainWorkspace(handle);
        QCOMPARE(mainWorkspace(), handle);
    }
};

ORVIK_QT_TEST(IdeHelpersTest)
#include "idehelpers_test.moc"
