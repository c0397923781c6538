// The editor page's session, restored from settings written by hand before
// the main window exists: stored documents with their scroll positions,
// the active file, the function browsers' sorting and the bookmarks; the
// older list of plain names; an empty list. Writing stores what is open.
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

#include "editorpage_env.h"
#include "pages/documentstate.h"
#include "pages/opmainwindow.h"
#include "qttest.h"

// Writes session settings by hand, starts an editor page on them and compares the windows, scroll
// positions, bookmarks and active file that come back. Three classes each start their own
// environment: a full session, the plain-name list and an empty one. The files are made first,
// then the start callback fills the settings, since the page restores them while it starts. In the
// first class the tests build on each other in the order they are declared: restored state is
// checked, then changed and written, then written again with no tab open.
static const bool environmentReady = editor_test::prepareEnvironment();

using namespace editorpage_test;

namespace {

// Line k, counted from zero, reads "y = k;", so the number of lines equals n and a line shows its
// own position.
QByteArray numbered(int n) {
    QByteArray text;
    for (int i = 0; i < n; ++i) text += "y = " + QByteArray::number(i) + ";\n";
    return text;
}

// Returns the full path, the same string that goes into the settings and is later compared with
// what the page reports. The process id in the folder name keeps runs side by side apart, and it
// must match the environment's own folder name.
QString workFile(const QString& name, int lines) {
    // The folder the environment is about to make; the files must be there
    // before the page restores them.
    const QString dir = orvik_qttest::scratchPath(QStringLiteral("files.%1")).arg(getpid());
    QDir().mkpath(dir);
    const QString path = dir + "/" + name;
    writeFile(path, numbered(lines));
    return path;
}

} // namespace

// Qt Test runs the private slots in their declared order, and these depend on it: the restored
// positions must be read before the writing test scrolls and stores new ones.
class EditorSessionTest : public QObject {
    Q_OBJECT

    Environment env;
    QString a, b, vanished;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        a = workFile("alpha.oss", 300);
        b = workFile("beta.oss", 300);
        // Made and then removed, so the session names a path in an existing folder whose file is
        // gone.
        vanished = workFile("vanished.oss", 10);
        QFile::remove(vanished);
        env.start(QStringLiteral("session"), [this](QSettings& s, const QString& prefix) {
            // The vanished entry stands between the two good ones. It must drop out without
            // shifting the scroll positions of its neighbours: a keeps 120 and b keeps 40.
            s.setValue(prefix + "Editor/OpenFileList",
                       QVariantList{QVariant::fromValue(DocumentState{a, 120}),
                                    QVariant::fromValue(DocumentState{vanished, 3}),
                                    QVariant::fromValue(DocumentState{b, 40})});
            s.setValue(prefix + "Editor/ActiveFileName", a);
            s.setValue(prefix + "Editor/SortFunctionBrowser", true);
            s.beginWriteArray(prefix + "bookmarks", 4);
            const QList<QPair<QString, int>> marks{{b, 7}, {QString(), 3}, {a, -1}, {a, 0}};
            for (int i = 0; i < marks.size(); ++i) {
                s.setArrayIndex(i);
                s.setValue("bkmk-file", marks.at(i).first);
                s.setValue("bkmk-line", marks.at(i).second);
            }
            s.endArray();
        });
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }

    void filesComeBackInOrderAtTheirLines() {
        const QList<SourceWindow*> windows = env.page->allSourceWindows();
        QCOMPARE(windows.size(), 2);
        QCOMPARE(windows.at(0)->primaryDocument()->filePath().toString(), a);
        QCOMPARE(windows.at(1)->primaryDocument()->filePath().toString(), b);
        QCOMPARE(windows.at(0)->primaryDocument()->firstVisibleLine(), 120);
        QCOMPARE(windows.at(1)->primaryDocument()->firstVisibleLine(), 40);
        // The file restored last is b, so a being in front shows that the stored active name was
        // applied after the opening.
        QCOMPARE(env.page->activeDocumentPath(), a);
        QVERIFY(env.page->functionBrowserSorted());
        QVERIFY(windows.at(1)->sortAction()->isChecked());
        QVERIFY(!CommandAction::instance()->startingUp);
        // The notice is gone and the tabs are back in the page.
        QCOMPARE(env.page->sessionNotice(), nullptr);
        QCOMPARE(env.page->innerWindow()->centralWidget(), env.page->splitter());
    }

    void onlyValidBookmarksAreTaken() {
        // An empty path asks for the marks of all files, so the count also proves that the two bad
        // entries left nothing behind.
        const QList<Bookmark> marks = env.page->bookmarkManager().marks(QString());
        QCOMPARE(marks.size(), 2);
        QVERIFY(env.page->bookmarkManager().contains(Bookmark(b, 7)));
        QVERIFY(env.page->bookmarkManager().contains(Bookmark(a, 0)));
        // The active document shows its own bookmark.
        SourceDocument* active = env.page->activeDocument(true);
        QVERIFY(active->markersAtLine(0) & (1 << SourceDocument::BookmarkMarker));
    }

    void writingStoresWhatIsOpen() {
        // 17 differs from the restored 40, so finding it in the settings proves that the position
        // was read from the view at the time of writing.
        env.page->allSourceWindows().at(1)->primaryDocument()->setFirstVisibleLine(17);
        // A document never saved is not listed.
        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection);
        // The new document took the front and has no path to store, so b is made active before
        // writing.
        env.page->setActiveFile(b);
        QMetaObject::invokeMethod(env.page, "writeCustomSettings", Qt::DirectConnection);
        std::unique_ptr<QSettings> s(MainWindow::createSettings());
        const QString prefix = MainWindow::settingsKeyPrefix();
        const QVariantList list = s->value(prefix + "Editor/OpenFileList").toList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).value<DocumentState>().filePath, a);
        QCOMPARE(list.at(1).value<DocumentState>(), (DocumentState{b, 17}));
        QCOMPARE(s->value(prefix + "Editor/ActiveFileName").toString(), b);
        QCOMPARE(s->value(prefix + "Editor/SortFunctionBrowser").toBool(), true);
        QCOMPARE(s->beginReadArray(prefix + "bookmarks"), 2);
        QStringList stored;
        for (int i = 0; i < 2; ++i) {
            s->setArrayIndex(i);
            stored << s->value("bkmk-file").toString() + ":" + s->value("bkmk-line").toString();
        }
        s->endArray();
        // The marks were put in with b first and are stored with a first: the writer follows the
        // manager's order, not the order they were read in.
        QCOMPARE(stored, (QStringList{a + ":0", b + ":7"}));
    }

    // Without an active window the stored active file stays as it was.
    void noActiveWindowKeepsTheStoredActiveFile() {
        env.closeAll();
        QVERIFY(!env.page->hasActiveDocument());
        std::unique_ptr<QSettings> s(MainWindow::createSettings());
        const QString prefix = MainWindow::settingsKeyPrefix();
        // Must not be empty, or the comparison below would hold even if the write had cleared the
        // name. It is what the writing test left.
        const QString before = s->value(prefix + "Editor/ActiveFileName").toString();
        QVERIFY(!before.isEmpty());
        QMetaObject::invokeMethod(env.page, "writeCustomSettings", Qt::DirectConnection);
        s->sync();
        QCOMPARE(s->value(prefix + "Editor/ActiveFileName").toString(), before);
        // The file list, unlike the active name, is overwritten with an empty one, so closed tabs
        // do not come back at the next start.
        QCOMPARE(s->value(prefix + "Editor/OpenFileList").toList().size(), 0);
        // With no tab open the page shows how to open a document.
        auto* empty = qobject_cast<QLabel*>(env.page->innerWindow()->centralWidget());
        QVERIFY(empty);
        QVERIFY(empty->text().contains("Open a document"));
        QVERIFY(empty->text().contains("Open a folder"));
    }
};

// The older form of the list: plain file names, opened without positions;
// a bookmark list with only bad entries leaves the bookmarks alone.
class EditorPlainSessionTest : public QObject {
    Q_OBJECT

    Environment env;
    QString a;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        a = workFile("plain.oss", 200);
        env.start(QStringLiteral("plain"), [this](QSettings& s, const QString& prefix) {
            // The entries are strings here instead of DocumentState values, and the empty one must
            // open no window.
            s.setValue(prefix + "Editor/OpenFileList", QVariantList{a, QString()});
            // The active name points to a file that does not exist; it must open no second tab.
            s.setValue(prefix + "Editor/ActiveFileName", a + ".missing");
            s.beginWriteArray(prefix + "bookmarks", 1);
            s.setArrayIndex(0);
            s.setValue("bkmk-file", a);
            s.setValue("bkmk-line", -4);
            s.endArray();
        });
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }

    void plainNamesOpenAtTheTop() {
        const QList<SourceWindow*> windows = env.page->allSourceWindows();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->primaryDocument()->filePath().toString(), a);
        QCOMPARE(windows.first()->primaryDocument()->firstVisibleLine(), 0);
        QVERIFY(env.page->bookmarkManager().marks(QString()).isEmpty());
        QVERIFY(!env.page->functionBrowserSorted());
    }
};

// No stored files: no notice, but the empty-page text and the release of
// the start-up processing still come.
class EditorEmptySessionTest : public QObject {
    Q_OBJECT

    Environment env;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        // The callback writes nothing, so the page starts without a stored file list.
        env.start(QStringLiteral("empty"), [](QSettings&, const QString&) {});
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }

    void emptyPageAndStartUpRelease() {
        QCOMPARE(env.tabCount(), 0);
        QVERIFY(!CommandAction::instance()->startingUp);
        auto* empty = qobject_cast<QLabel*>(env.page->innerWindow()->centralWidget());
        QVERIFY(empty);
        QVERIFY(empty->text().contains("Restoring previous session") == false);
        QVERIFY(empty->text().contains("Type <code>edit filename</code> from command widget"));
        // The focus may rest on the console itself or on a widget inside it; either way typing
        // goes to the command widget.
        QVERIFY(CommandAction::instance()->console()->hasFocus() ||
                QApplication::focusWidget() == CommandAction::instance()->console() ||
                CommandAction::instance()->console()->isAncestorOf(QApplication::focusWidget()));
    }
};

ORVIK_QT_TEST(EditorSessionTest)
ORVIK_QT_TEST(EditorPlainSessionTest)
ORVIK_QT_TEST(EditorEmptySessionTest)

#include "editorpage_session_test.moc"
