// The editor page's navigation history, bookmarks and run markers: the
// history's insert and trim rules, walking past files that vanished, F2
// wrapping, bookmarks of vanished files, the New Bookmark dialog, and error
// markers that wait for their file to open.
#include <QtCore/QFile>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>

#include "editor/sourcenav.h"
#include "editorpage_env.h"

// Drives one editor page through its slots and public calls and reads the results back from its
// history, carets, margin markers and bookmark list. One environment serves the whole class: the
// tabs are closed before each test, but nothing here empties the history or the bookmarks, so
// tests compare with a size taken at their start or clear the list themselves. The usual path is
// to open a file quietly, record places by hand, walk with back and forward, and compare the entry
// at the navigation index with the caret in the active document. Lines count from zero except in
// the New Bookmark dialog, which counts from one.
static const bool environmentReady = editor_test::prepareEnvironment();

using namespace editorpage_test;

class EditorNavTest : public QObject {
    Q_OBJECT

    Environment env;

    // The page records only what the test records: the windows' own
    // reports (after each pause in typing) are cut off.
    SourceWindow* openQuiet(const QString& path) {
        // Whatever the opening itself records is in the history before the signal is cut below,
        // which is why tests read the history's size after this call and not before it.
        SourceWindow* window = env.page->open(path, true);
        // The null slot argument matches every slot of the page connected to this signal; other
        // receivers of the window's signal stay connected.
        if (window)
            QObject::disconnect(window, &SourceWindow::cursorPositionChanged, env.page, nullptr);
        return window;
    }
    void record(SourceWindow* window, int line, int column = 0) {
        // The slot is found at run time by its name and argument types, so a changed signature
        // must be changed here too; the compiler will not tell. The direct connection makes the
        // slot finish before the call returns, and the next check can rely on its effect.
        QMetaObject::invokeMethod(env.page, "appendCursorPosition", Qt::DirectConnection,
                                  Q_ARG(SourceWindow*, window), Q_ARG(int, 0), Q_ARG(int, line),
                                  Q_ARG(int, column));
    }
    void back() { QMetaObject::invokeMethod(env.page, "altNavBack", Qt::DirectConnection); }
    void forward() { QMetaObject::invokeMethod(env.page, "altNavForward", Qt::DirectConnection); }
    // Gives null when the index lies outside the history, as it must while the history is empty.
    // The tests dereference the result without a check, so they record a place first.
    const SourceNav* current() const {
        const int i = env.page->navigationIndex();
        return i >= 0 && i < env.page->navigationHistory().size()
                   ? env.page->navigationHistory().at(i)
                   : nullptr;
    }
    // Needs an active document, since the pointer is used unchecked. The line counts from zero; -1
    // would mean that the document reported nothing.
    int caretLine() const {
        int line = -1, index = -1;
        env.page->activeDocument(false)->getCursorPosition(&line, &index);
        return line;
    }
    // Each line carries its own number: lines(3) gives "x = 0;", "x = 1;" and "x = 2;", each with
    // a newline. Zero gives an empty text.
    static QByteArray lines(int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i) text += "x = " + QByteArray::number(i) + ";\n";
        return text;
    }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        env.start(QStringLiteral("nav"));
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }
    // Qt Test calls this before each test function and before each data row, so no window of an
    // earlier test is open when the next one starts.
    void init() { env.closeAll(); }

    void samePositionIsRecordedOnce() {
        SourceWindow* w = openQuiet(env.file("same.oss", lines(20)));
        // Earlier tests may have left entries, so the growth is measured from here: one entry for
        // two equal records, and a second for the new column.
        const int size = env.page->navigationHistory().size();
        record(w, 5, 2);
        record(w, 5, 2);
        QCOMPARE(env.page->navigationHistory().size(), size + 1);
        // Another column is another place; the scroll position does not count.
        record(w, 5, 3);
        QCOMPARE(env.page->navigationHistory().size(), size + 2);
    }

    void backTwiceThenElsewhereKeepsTheForwardPart() {
        SourceWindow* w = openQuiet(env.file("walk.oss", lines(20)));
        // The history now ends in 1, 2, 3, 4 with 4 current, and two steps back make 2 current.
        // Recording a place does not move the caret; walking does, hence the caret check after the
        // steps.
        for (int line : {1, 2, 3, 4}) record(w, line);
        back();
        back();
        QCOMPARE(current()->line, 2);
        QCOMPARE(caretLine(), 2);
        // The new place goes in behind the current one and the rest is kept: 1, 2, 9, 3, 4, with 9
        // current. Cutting off the forward part would lose 3 and 4, which the steps below still
        // reach.
        record(w, 9);
        QCOMPARE(current()->line, 9);
        // The place that follows the current one is not copied.
        const int size = env.page->navigationHistory().size();
        // Since 3 already follows 9, nothing is inserted and 9 stays current. Two steps forward
        // then give 3 and 4, and a third finds the end and stays on 4.
        record(w, 3);
        QCOMPARE(env.page->navigationHistory().size(), size);
        QCOMPARE(current()->line, 9);
        forward();
        QCOMPARE(current()->line, 3);
        forward();
        QCOMPARE(current()->line, 4);
        QCOMPARE(caretLine(), 4);
        forward();
        QCOMPARE(current()->line, 4);
    }

    void firstEntryStopsGoingBack() {
        SourceWindow* w = openQuiet(env.file("first.oss", lines(10)));
        record(w, 1);
        // 120 steps are more than the 99 entries the trimming test finds as the limit, so the walk
        // arrives at index 0 however many places earlier tests left behind.
        for (int i = 0; i < 120; ++i) back();
        QCOMPARE(env.page->navigationIndex(), 0);
        back();
        QCOMPARE(env.page->navigationIndex(), 0);
    }

    // The two rows take one index in the later half of the history and one near its start, because
    // the position decides which end gives up an entry.
    void trimmingAtNinetyNine_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("dropsFirst");
        QTest::newRow("index 60") << 60 << true;
        QTest::newRow("index 10") << 10 << false;
    }
    // With 60 current the new entry goes to 61, the first entry is dropped, and the new one slides
    // back to 60. With 10 current it goes to 11 and stays there, as the entry dropped is the last.
    // The size is 99 in both cases.
    void trimmingAtNinetyNine() {
        QFETCH(int, index);
        QFETCH(bool, dropsFirst);
        SourceWindow* w = openQuiet(env.file("many.oss", lines(1200)));
        for (int line = 100; env.page->navigationHistory().size() < 99; ++line) record(w, line);
        QCOMPARE(env.page->navigationHistory().size(), 99);
        while (env.page->navigationIndex() > index) back();
        QCOMPARE(env.page->navigationIndex(), index);
        // The second entry becomes the first if the first is dropped; the next to last, at 97,
        // becomes the last if the last is dropped. They are read before the insert, since the
        // indexes shift with it.
        const int firstLine = env.page->navigationHistory().at(1)->line;
        const int lastLine = env.page->navigationHistory().at(97)->line;
        record(w, 1100);
        QCOMPARE(env.page->navigationHistory().size(), 99);
        QCOMPARE(current()->line, 1100);
        if (dropsFirst) {
            QCOMPARE(env.page->navigationIndex(), index);
            QCOMPARE(env.page->navigationHistory().first()->line, firstLine);
        } else {
            QCOMPARE(env.page->navigationIndex(), index + 1);
            QCOMPARE(env.page->navigationHistory().last()->line, lastLine);
        }
    }

    void walkSkipsFilesThatVanished() {
        const QString a = env.file("stay.oss", lines(10));
        const QString b = env.file("vanish.oss", lines(10));
        SourceWindow* wa = openQuiet(a);
        SourceWindow* wb = openQuiet(b);
        // The places end up as a:1, b:7, a:5. Going back from a:5 meets b:7, whose file is gone by
        // then, and has to carry on to a:1 in the same step.
        record(wa, 1);
        record(wb, 7);
        // Closing a tab records where the next current one stands: here the
        // place that is current already.
        wa->primaryDocument()->setCursorPosition(5, 0);
        env.page->setActiveFile(a);
        record(wa, 5);
        env.page->closeSpecificWindow(wb);
        // Runs pending deleteLater deletions now, as the test does not return to the event loop. A
        // closed window still waiting for deletion could otherwise be around when the walk looks
        // for its file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFile::remove(b));
        back();
        QCOMPARE(current()->file, a);
        QCOMPARE(current()->line, 1);
        QCOMPARE(caretLine(), 1);
        QCOMPARE(env.page->findDocument(b), nullptr);
    }

    void walkReopensAClosedFile() {
        const QString a = env.file("one.oss", lines(10));
        const QString b = env.file("two.oss", lines(10));
        SourceWindow* wa = openQuiet(a);
        SourceWindow* wb = openQuiet(b);
        record(wa, 3);
        wb->primaryDocument()->setCursorPosition(6, 0);
        record(wb, 6);
        env.page->closeSpecificWindow(wa);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        back();
        QVERIFY(env.page->findDocument(a));
        QCOMPARE(env.page->activeDocumentPath(), a);
        QCOMPARE(caretLine(), 3);
    }

    void f2WrapsToTheFirstBookmark() {
        SourceWindow* w = openQuiet(env.file("marks.oss", lines(10)));
        SourceDocument* doc = w->primaryDocument();
        QVERIFY(env.page->bookmarkManager().toggleMark(doc, 2));
        QVERIFY(env.page->bookmarkManager().toggleMark(doc, 6));
        doc->setCursorPosition(6, 0);
        QMetaObject::invokeMethod(env.page, "cycleActiveDocBookmarks", Qt::DirectConnection);
        QCOMPARE(caretLine(), 2);
        QMetaObject::invokeMethod(env.page, "cycleActiveDocBookmarks", Qt::DirectConnection);
        QCOMPARE(caretLine(), 6);
        // An empty line takes no bookmark.
        doc->setText(doc->text() + "\n\n");
        QVERIFY(!env.page->bookmarkManager().toggleMark(doc, doc->lines() - 1));
    }

    void bookmarkOfAVanishedFileMovesNothing() {
        const QString gone = env.file("gone.oss", lines(5));
        SourceWindow* w = openQuiet(env.file("here.oss", lines(10)));
        w->primaryDocument()->setCursorPosition(4, 1);
        // The mark is loaded as a plain path and line, because toggleMark would need an open
        // document. Its file is removed afterwards, so the list holds a mark that cannot be
        // opened.
        env.page->bookmarkManager().loadMarks({Bookmark(gone, 3)});
        QVERIFY(QFile::remove(gone));
        QMetaObject::invokeMethod(
            env.page, "jumpToBookmark", Qt::DirectConnection,
            Q_ARG(QModelIndex, env.page->bookmarkManager().model()->index(0, 0)));
        QCOMPARE(env.page->activeDocument(false), w->primaryDocument());
        QCOMPARE(caretLine(), 4);
    }

    void newBookmarkProposesTheCaretLine() {
        SourceWindow* w = openQuiet(env.file("ask.oss", lines(10)));
        w->primaryDocument()->setCursorPosition(3, 0);
        int proposed = -1;
        // The driver has to exist before the slot is called: the direct call does not return until
        // the modal dialog is closed. If no such dialog came up, proposed would stay -1.
        DialogDriver driver([&proposed](QWidget* modal) {
            if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                proposed = dialog->intValue();
                dialog->accept();
            }
        });
        QMetaObject::invokeMethod(env.page, "addNewBookmarkItem", Qt::DirectConnection);
        QCOMPARE(proposed, 4);
        QVERIFY(w->primaryDocument()->markersAtLine(3) & (1 << SourceDocument::BookmarkMarker));
        QCOMPARE(
            env.page->bookmarkManager().marks(w->primaryDocument()->filePath().toString()).size(),
            1);
    }

    // A new document never saved takes bookmarks under its given name: they
    // show in its margin, F2 and the Bookmarks list reach them, and Save As
    // takes them along to the file; closed unsaved, its marks go with it.
    void bookmarksOfANewDocumentFollowIt() {
        MarginManager<Bookmark>& marks = env.page->bookmarkManager();
        // Clears the list through its view, because giving loadMarks an empty list leaves the
        // marks in place, as the last counts of this test show.
        marks.tree()->selectAll();
        marks.deleteSelected();
        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection,
                                  Q_ARG(QString, QString()));
        SourceDocument* doc = env.page->activeDocument(true);
        QVERIFY(doc);
        doc->setText(QString::fromLatin1(lines(12)));
        const QString name = doc->filePath().toString();
        QVERIFY(name.startsWith("untitled"));
        for (int line : {9, 2}) {
            DialogDriver driver([line](QWidget* modal) {
                if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                    dialog->setIntValue(line);
                    dialog->accept();
                }
            });
            QMetaObject::invokeMethod(env.page, "addNewBookmarkItem", Qt::DirectConnection);
        }
        const unsigned mask = 1u << SourceDocument::BookmarkMarker;
        const auto markerLines = [&] {
            QList<int> found;
            for (int l = doc->markerFindNext(0, mask); l >= 0; l = doc->markerFindNext(l + 1, mask))
                found << l;
            return found;
        };
        QCOMPARE(markerLines(), QList<int>({1, 8}));
        // Shown again (the tab brought to front) they stay.
        QMetaObject::invokeMethod(env.page, "refreshDocBookmarks", Qt::DirectConnection);
        QCOMPARE(markerLines(), QList<int>({1, 8}));
        doc->setCursorPosition(0, 0);
        QMetaObject::invokeMethod(env.page, "cycleActiveDocBookmarks", Qt::DirectConnection);
        QCOMPARE(caretLine(), 1);
        QMetaObject::invokeMethod(env.page, "cycleActiveDocBookmarks", Qt::DirectConnection);
        QCOMPARE(caretLine(), 8);
        QCOMPARE(marks.marks(name).size(), 2);
        QMetaObject::invokeMethod(env.page, "jumpToBookmark", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, marks.model()->index(0, 0)));
        QCOMPARE(caretLine(), 1);

        const QString saved = env.dir + "/work/savedas.oss";
        // A file left by an earlier run could bring up an overwrite question, which the driver
        // below does not answer.
        QFile::remove(saved);
        DialogDriver driver([&saved](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // fileNameEdit is the name field inside Qt's own file dialog, so this needs that
                // dialog and not the platform's. The accept slot is protected in QFileDialog,
                // hence the call by name.
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(saved);
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        QMetaObject::invokeMethod(env.page, "saveAs", Qt::DirectConnection);
        QCOMPARE(doc->filePath().toString(), saved);
        QCOMPARE(marks.marks(name).size(), 0);
        QCOMPARE(marks.marks(saved).size(), 2);
        QCOMPARE(marks.model()->index(0, 0).data().toString(), QStringLiteral("savedas.oss"));
        QMetaObject::invokeMethod(env.page, "refreshDocBookmarks", Qt::DirectConnection);
        QCOMPARE(markerLines(), QList<int>({1, 8}));
        env.closeAll();
        QCOMPARE(marks.marks(saved).size(), 2);
        marks.loadMarks({});

        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection,
                                  Q_ARG(QString, QString()));
        SourceDocument* second = env.page->activeDocument(true);
        second->setText(QString::fromLatin1(lines(4)));
        QVERIFY(marks.toggleMark(second, 3));
        const QString secondName = second->filePath().toString();
        QCOMPARE(marks.marks(secondName).size(), 1);
        // Marked as unmodified so that closing asks nothing. The document still has no file, so
        // its mark goes, while the two marks of the saved file remain.
        second->setModified(false);
        env.closeAll();
        QCOMPARE(marks.marks(secondName).size(), 0);
        QCOMPARE(marks.marks(saved).size(), 2);
        marks.tree()->selectAll();
        marks.deleteSelected();
    }

    void errorMarkersWaitForTheirFile() {
        const QString later = env.file("later.oss", lines(10));
        // The file is not open yet, so the page has to store both messages and place them when it
        // opens. The last argument picks the kind: 0 becomes an error marker, 1 a warning marker.
        QMetaObject::invokeMethod(env.page, "addLineMarker", Qt::DirectConnection,
                                  Q_ARG(QString, later), Q_ARG(QString, "Undefined symbol"),
                                  Q_ARG(int, 4), Q_ARG(int, 0));
        QMetaObject::invokeMethod(env.page, "addLineMarker", Qt::DirectConnection,
                                  Q_ARG(QString, later), Q_ARG(QString, "A warning"), Q_ARG(int, 6),
                                  Q_ARG(int, 1));
        SourceWindow* w = env.page->open(later, true);
        SourceDocument* doc = w->primaryDocument();
        QVERIFY(doc->markersAtLine(4) & (1 << SourceDocument::RunErrorMarker));
        QVERIFY(doc->markersAtLine(6) & (1 << SourceDocument::RunWarningMarker));
        QCOMPARE(doc->runMessages(4).size(), 1);
        QCOMPARE(doc->runMessages(4).first().text, QStringLiteral("Undefined symbol"));
        // Clearing removes the markers shown and the stored ones too. If the stored ones stayed,
        // opening the file again below would bring them back.
        env.page->clearErrorView();
        QCOMPARE(doc->markersAtLine(4), 0);
        QVERIFY(env.page->storedLineMarkers().isEmpty());
        env.closeAll();
        w = env.page->open(later, true);
        QCOMPARE(w->primaryDocument()->markersAtLine(4), 0);
    }
};

ORVIK_QT_TEST(EditorNavTest)

#include "editorpage_nav_test.moc"
