// The editor page's documents in the stand-in main window: opening lists with
// bad names, a file already open, one file reached through a link or
// another spelling, closing the last tab, saving, the three run commands
// with each save-on-run setting, error lines, the status labels, the tab
// menu entries and the debug presentation through the debugger seam.
#include <QtCore/QFileInfo>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTextCodec>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeView>

#include "editorpage_env.h"
#include "framework/utils/widgets.h"
#include "editorpage/editormanagerplaceholder.h"
#include "editorpage/picturewindow.h"
#include "pages/opmainwindow.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilerwidget.h"
#include "projectview/filetreemodel.h"
#include "projectview/projectview.h"
#include "errors.h"

// Runs the editor page inside a test main window and checks what a user would see: tabs, labels,
// status messages, files on disk, console output and debugger calls. One page lives through the
// whole class, and before each test the tabs are closed and the save-on-run setting goes back to
// 0. Tests act through public calls, slots called by name, signals emitted by hand or simulated
// clicks, while modal dialogs are answered by a driver set up beforehand. Runs and profiles work
// in the background, so their results are read after waiting. The debugger is a recorder that
// keeps what the page tells it.
static const bool environmentReady = editor_test::prepareEnvironment();

using namespace editorpage_test;

namespace {

// Reads the first column of the top-level rows and does not descend, so nested calls in a profile
// tree do not appear in the result.
QStringList treeLabels(const QAbstractItemModel& model) {
    QStringList labels;
    for (int r = 0; r < model.rowCount(); ++r) labels << model.index(r, 0).data().toString();
    return labels;
}

} // namespace

class EditorPageTest : public QObject {
    Q_OBJECT

    Environment env;

    // Null when no tab is open or the widget in front is not a source window; callers that use the
    // result directly open a file first.
    SourceWindow* activeWindow() const {
        return qobject_cast<SourceWindow*>(env.page->activeWidget());
    }
    QString statusMessage() const { return env.page->innerWindow()->statusBar()->currentMessage(); }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        env.start(QStringLiteral("docs"));
        QVERIFY(env.page);
    }
    void cleanupTestCase() { env.stop(); }
    // The setting is reset as well as the tabs, because a test that leaves it at 1 or 2 would have
    // later runs save files they expect to find unsaved.
    void init() {
        env.closeAll();
        PreferencesData::instance().setValue(PreferencesData::CmdSaveFilesBehavior, 0);
    }

    void pageShape() {
        EditorWindow* page = env.page;
        QCOMPARE(page->pageId(), Core::Id("Edit"));
        QCOMPARE(page->innerWindow()->statusBar()->findChildren<QLabel*>().contains(
                     page->cursorPositionLabel()),
                 true);
        // Holds before a tab has been closed. Closing the last one sets this label to "---", so
        // this test has to stay first in the class.
        QCOMPARE(page->cursorPositionLabel()->text(), QStringLiteral("Ln 1, Col 1"));
        const QStringList docks{"srcBrowserDock", "dirExpDock", "srcDock", "srcBookmarkDock",
                                "profilerDock"};
        for (const QString& name : docks)
            QVERIFY2(page->innerWindow()->findChild<QDockWidget*>(name), qPrintable(name));
        QCOMPARE(page->innerWindow()->findChild<QDockWidget*>("dirExpDock")->windowTitle(),
                 QStringLiteral("Project Folders"));
        // Compared as a whole, so order and repeated ids count as well as which ids are there.
        QCOMPARE(page->pageActionIds(),
                 (QVector<int>{27, 28, 29, 32, 22, 48, 22, 1, 2, 3, 4, 5, 7}));
        QCOMPARE(page->currentModeId(), Core::Id("Edit"));
    }

    // The bridge reads an open document's text through the page by name,
    // edits included, and finds nothing for a file that is not open.
    void documentTextThroughTheBridge() {
        const QString a = env.file("shown.oss", "x = 1;\n");
        SourceWindow* window = env.page->open(a, true);
        QVERIFY(window);
        // The edit is not saved, so the file on disk still has one line. Getting two lines back
        // proves that the text comes from the open document.
        window->primaryDocument()->insertAt("y = 2;\n", 0, 0);
        QByteArray text;
        QVERIFY(CommandAction::instance()->openDocumentText(a, &text));
        QCOMPARE(text, QByteArray("y = 2;\nx = 1;\n"));
        QVERIFY(!CommandAction::instance()->openDocumentText(env.dir + "/work/closed.oss", &text));
    }

    // A split window's views share one document: an edit typed in one view
    // is undone and redone by the page's generic operations from the other.
    void splitWindowUndo() {
        const QString a = env.file("split.oss", "x = 1;\n");
        SourceWindow* window = env.page->open(a, true);
        QVERIFY(window);
        window->split(Qt::Vertical);
        QVERIFY(window->isSplit());
        const QList<SourceDocument*> views = window->views();
        QCOMPARE(views.size(), 2);
        // The typing goes to the second view and the undo is then asked for with the first one
        // focused. That works if the undo history belongs to the shared document and not to a
        // view.
        views.at(1)->setFocus();
        views.at(1)->setCursorPosition(0, 0);
        QTest::keyClicks(views.at(1), "y");
        QCOMPARE(views.at(0)->text(), QStringLiteral("yx = 1;\n"));
        views.at(0)->setFocus();
        QApplication::setActiveWindow(views.at(0)->window());
        // Focus changes may arrive through the event loop, and the generic operations act on the
        // focused view, so the test waits for the focus before it asks for an undo.
        QTRY_VERIFY(views.at(0)->hasFocus() || QApplication::focusWidget() == views.at(0));
        QVERIFY(env.page->genericUndo());
        QCOMPARE(views.at(0)->text(), QStringLiteral("x = 1;\n"));
        QCOMPARE(views.at(1)->text(), QStringLiteral("x = 1;\n"));
        QVERIFY(env.page->genericRedo());
        QCOMPARE(views.at(1)->text(), QStringLiteral("yx = 1;\n"));
    }

    void badNamesOpenNothing() {
        const QString missing = env.dir + "/work/missing.oss";
        QDir().mkpath(env.dir + "/work/folder");
        QSignalSpy opened(env.page, &EditorWindow::openingFile);
        // A folder, an empty name and a missing file: each is turned away before the page
        // announces an opening, so the signal count stays 0, and no message box is left waiting
        // for an answer.
        SourceWindow* result =
            env.page->open(QStringList{env.dir + "/work/folder", QString(), missing}, true);
        QCOMPARE(result, nullptr);
        QCOMPARE(env.tabCount(), 0);
        QCOMPARE(opened.count(), 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void secondFailureKeepsFirstActive() {
        const QString a = env.file("first.oss", "x = 1;\n");
        // The missing name comes second. Its failure must not replace the result, the active tab
        // or the "File Loaded" message that the first name earned.
        SourceWindow* result = env.page->open(QStringList{a, env.dir + "/work/gone.oss"}, false);
        QVERIFY(result);
        QCOMPARE(activeWindow(), result);
        QCOMPARE(result->primaryDocument()->filePath().toString(), a);
        QCOMPARE(statusMessage(), QStringLiteral("File Loaded"));
    }

    void openFileTwiceBringsItToFront() {
        const QString a = env.file("a.oss", "a = 1;\n");
        const QString b = env.file("b.oss", "b = 2;\n");
        SourceWindow* first = env.page->open(a, true);
        // A file just read is not modified: its tab has no marker.
        QCOMPARE(env.page->tabText(first), QStringLiteral("a.oss"));
        env.page->open(b, true);
        first->primaryDocument()->insertAt("// edited\n", 0, 0);
        // The spy starts after both files are open, so a count of 0 says that asking for the first
        // one again started no new read.
        QSignalSpy opened(env.page, &EditorWindow::openingFile);
        SourceWindow* again = env.page->open(a, true);
        QCOMPARE(again, first);
        QCOMPARE(env.tabCount(), 2);
        QCOMPARE(opened.count(), 0);
        // Not reloaded: the edit is still there.
        QVERIFY(first->primaryDocument()->text().startsWith("// edited"));
        QCOMPARE(activeWindow(), first);
    }

    // One file under two names must not get two windows: saving one would
    // overwrite the edits of the other.
    void linkAndSpellingsFindOneWindow() {
        const QString real = env.file("real.oss", "r = 1;\n");
        const QString link = env.dir + "/work/link.oss";
        // QFile::link fails if the name is taken, so a link left by an earlier run goes first.
        QFile::remove(link);
        QVERIFY(QFile::link(real, link));
        SourceWindow* window = env.page->open(real, true);
        QCOMPARE(env.page->open(link, true), window);
        // The test makes no folder named sub, so the "." and ".." parts have to be resolved in the
        // path's text; asking the disk for the path as written could fail.
        QCOMPARE(env.page->open(env.dir + "/work/./sub/../real.oss", true), window);
        QCOMPARE(env.page->findDocument(link), window);
        QCOMPARE(env.tabCount(), 1);
        // Letter case names another file.
        const QString upper = env.file("REAL.oss", "R = 2;\n");
        SourceWindow* other = env.page->open(upper, true);
        QVERIFY(other && other != window);
        QCOMPARE(env.tabCount(), 2);
        QCOMPARE(env.page->findDocument(env.dir + "/work/missing.oss"), nullptr);
    }

    // A picture double-clicked in the project folders, or opened by name,
    // shows as a picture in a window of its own, never as text in a tab; a
    // file that only carries a picture's suffix is text.
    void picturesOpenAsPictures() {
        const QString folder = env.dir + "/pictures";
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor("#2060C0"));
        // Columns 10 to 29 and rows 5 to 14 get a second colour. The pixels compared later lie one
        // inside, at (20, 10), and one outside, at (2, 25), so a shifted or scaled picture would
        // show.
        for (int y = 5; y < 15; ++y)
            for (int x = 10; x < 30; ++x) image.setPixel(x, y, qRgb(0xE0, 0x30, 0x20));
        const QString png = folder + "/plot.png";
        QVERIFY(image.save(png, "PNG"));
        writeFile(folder + "/notes.png", "plain words, not a picture\n");

        ProjectView* view = env.page->projectFolders();
        QVERIFY(view->addPath(folder));
        FileTreeModel* model = view->fileTreeModel();
        // Top-level rows are matched by their tooltip, which holds the full path. Children are
        // loaded on demand, so they are fetched before the search; until the file is listed the
        // result is an invalid index, and the caller can simply try again.
        const auto indexOf = [&](const QString& path) {
            for (int r = 0; r < model->rowCount(); ++r) {
                const QModelIndex top = model->index(r, 0);
                if (top.data(Qt::ToolTipRole).toString() != folder) continue;
                if (model->canFetchMore(top)) model->fetchMore(top);
                view->expand(top);
                for (int c = 0; c < model->rowCount(top); ++c)
                    if (model->index(c, 0, top).data(Qt::ToolTipRole).toString() == path)
                        return model->index(c, 0, top);
            }
            return QModelIndex();
        };
        QTRY_VERIFY(indexOf(png).isValid());
        // Clicks need real positions on screen, so the dock and the main window must be visible
        // before the view is asked where a row lies.
        env.page->innerWindow()->findChild<QDockWidget*>("dirExpDock")->show();
        env.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(env.window.get()));
        // The row is scrolled into view before its rectangle is read. The single click goes first
        // because an item view takes a double click as one only if the press before it hit the
        // same item.
        const auto doubleClick = [&](const QString& path) {
            // The view takes no clicks while it scans the folders.
            QTRY_VERIFY_WITH_TIMEOUT(!view->isScanning(), 20000);
            const QModelIndex index = indexOf(path);
            view->setCurrentIndex(index);
            view->scrollTo(index);
            const QPoint at = view->visualRect(index).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        };
        // Hidden windows are left out, so a closed picture counts as gone even if its object has
        // not been deleted yet.
        const auto pictureWindows = [] {
            QList<PictureWindow*> windows;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<PictureWindow*>(w); p && p->isVisible()) windows << p;
            return windows;
        };

        doubleClick(png);
        QTRY_COMPARE(pictureWindows().size(), 1);
        PictureWindow* shown = pictureWindows().first();
        QCOMPARE(env.tabCount(), 0);
        QCOMPARE(shown->windowTitle(), QStringLiteral("plot.png"));
        auto* label = shown->findChild<QLabel*>("picture");
        QVERIFY(label);
        // Brought to the source image's pixel format, so that sizes and colour values can be
        // compared directly.
        const QImage drawn =
            label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(drawn.size(), image.size());
        QCOMPARE(drawn.pixel(20, 10), image.pixel(20, 10));
        QCOMPARE(drawn.pixel(2, 25), image.pixel(2, 25));

        // Opened again by name (File > Open, the recent files): the same
        // window comes to the front, still no tab.
        QCOMPARE(env.page->open(png, true), nullptr);
        QCOMPARE(pictureWindows().size(), 1);
        QCOMPARE(env.tabCount(), 0);
        shown->close();
        QTRY_COMPARE(pictureWindows().size(), 0);

        // The suffix is the same as before and the content is plain text, so it is the content
        // that decides between a picture window and a tab.
        doubleClick(folder + "/notes.png");
        QTRY_COMPARE(env.tabCount(), 1);
        QVERIFY(activeWindow()->primaryDocument()->text().startsWith("plain words"));
        QCOMPARE(pictureWindows().size(), 0);
        // The page outlives this test, so the folder is taken out of the project view again.
        view->removePath(folder);
    }

    // A renamed file keeps its window, bookmarks and breakpoints; a deleted
    // one stays open.
    void renamedAndDeletedFiles() {
        const QString a = env.file("before.oss", "a = 1;\nb = 2;\n");
        const QString b = env.dir + "/work/after.oss";
        // QFile::rename does not overwrite, so a leftover target would make the rename fail.
        QFile::remove(b);
        SourceWindow* window = env.page->open(a, true);
        QVERIFY(env.page->bookmarkManager().toggleMark(window->primaryDocument(), 1));
        QVERIFY(QFile::rename(a, b));
        // The file is renamed on disk first and the page is told afterwards, as with a change that
        // has already happened. Window, bookmark and margin marker must all move to the new path,
        // and the debugger is told both names.
        QMetaObject::invokeMethod(env.page, "handleFileRenamed", Qt::DirectConnection,
                                  Q_ARG(QString, a), Q_ARG(QString, b));
        QCOMPARE(env.page->findDocument(b), window);
        QCOMPARE(window->primaryDocument()->filePath().toString(), b);
        QVERIFY(env.page->bookmarkManager().contains(Bookmark(b, 1)));
        QVERIFY(!env.page->bookmarkManager().contains(Bookmark(a, 1)));
        QVERIFY(window->primaryDocument()->markersAtLine(1) &
                (1 << SourceDocument::BookmarkMarker));
        QVERIFY(env.debugger->renames.contains(a + "|" + b));
        // Nothing shows the old name any more.
        QMetaObject::invokeMethod(env.page, "handleFileRenamed", Qt::DirectConnection,
                                  Q_ARG(QString, a), Q_ARG(QString, b + ".x"));
        QCOMPARE(window->primaryDocument()->filePath().toString(), b);

        // The page hears of the deletion after the file is gone, so the text still shown can come
        // from nowhere but the open document.
        QVERIFY(QFile::remove(b));
        QMetaObject::invokeMethod(env.page, "handleFileDeleted", Qt::DirectConnection,
                                  Q_ARG(QString, b));
        QCOMPARE(env.page->findDocument(b), window);
        QCOMPARE(window->primaryDocument()->text(), QStringLiteral("a = 1;\nb = 2;\n"));
    }

    // Reading a file's text again from disk keeps its bookmarks: the read
    // drops the markers, and they are not taken back as the marks.
    void reloadFromDiskKeepsBookmarks() {
        const QString a = env.file("reloaded.oss", "a = 1;\nb = 2;\nc = 3;\n");
        SourceWindow* window = env.page->open(a, true);
        QVERIFY(env.page->bookmarkManager().toggleMark(window->primaryDocument(), 2));
        writeFile(a, "a = 10;\nb = 20;\nc = 30;\nd = 40;\n");
        QMetaObject::invokeMethod(env.page, "refreshOpenFile", Qt::DirectConnection,
                                  Q_ARG(QString, a));
        QVERIFY(window->primaryDocument()->text().startsWith("a = 10;"));
        QVERIFY(env.page->bookmarkManager().contains(Bookmark(a, 2)));
        QVERIFY(window->primaryDocument()->markersAtLine(2) &
                (1 << SourceDocument::BookmarkMarker));
    }

    // A cancelled save prompt keeps the tab and stops asking the others.
    void cancelledPromptKeepsTheTab() {
        const QString a = env.file("keep.oss", "k = 1;\n");
        const QString b = env.file("other2.oss", "o = 1;\n");
        env.page->open(a, true)->primaryDocument()->setText("k = 2;\n");
        env.page->open(b, true)->primaryDocument()->setText("o = 2;\n");
        // Presses the real Cancel button, so the page's own handling of the answer runs. Other
        // kinds of dialogs are left alone.
        const auto cancel = [](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->button(QMessageBox::Cancel)->click();
        };
        {
            // Each driver gets its own scope, so its count starts at zero. With two modified
            // documents, a count of 1 means that the first Cancel ended the questions.
            DialogDriver driver(cancel);
            QVERIFY(!env.page->maybeSaveAll());
            QCOMPARE(driver.seen, 1);
        }
        {
            DialogDriver driver(cancel);
            env.page->closeActiveWindow();
            QCOMPARE(driver.seen, 1);
        }
        QCOMPARE(env.tabCount(), 2);
        // The disk still holds the old text: cancelling neither saved nor closed the file.
        QCOMPARE(readFile(a), QByteArray("k = 1;\n"));
        // The main window's close stops there too.
        DialogDriver driver(cancel);
        QVERIFY(!env.page->closeAllDocuments());
        QCOMPARE(env.tabCount(), 2);
    }

    void closingLastTabResetsLabels() {
        const QString a = env.file("close.oss", "proc f();\nendp;\n");
        env.page->open(a, true);
        QMetaObject::invokeMethod(env.page, "updateStatusLabelThree", Q_ARG(QString, "f"));
        QCOMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: f"));
        // An empty name stands for a caret outside a procedure and shows as "None", the same text
        // the label gets when the last tab closes.
        QMetaObject::invokeMethod(env.page, "updateStatusLabelThree", Q_ARG(QString, QString()));
        QCOMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: None"));
        env.page->closeActiveWindow();
        QCOMPARE(env.tabCount(), 0);
        QCOMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("---"));
        QCOMPARE(env.page->textCodecLabel()->text(), QStringLiteral("---"));
        QCOMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: None"));
        QVERIFY(!env.page->hasActiveDocument());
    }

    // The cursor and procedure labels speak of the caret of the tab that is
    // shown: switching tabs shows that tab's caret and procedure, and a
    // procedure list that arrives for a tab in the background changes
    // neither.
    void labelsFollowTheShownTab() {
        const QString a = env.file("labelsa.oss", "proc f();\n  x = 1;\nendp;\n");
        const QString b = env.file("labelsb.oss", "p = 1;\nq = 2;\nr = 3;\n");
        SourceWindow* first = env.page->open(a, true);
        QVERIFY(first);
        first->activeDocument()->setCursorPosition(1, 2);
        SourceWindow* second = env.page->open(b, true);
        QVERIFY(second && second != first);
        second->activeDocument()->setCursorPosition(2, 3);
        QTRY_COMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("Ln 3, Col 4"));
        QTRY_COMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: None"));
        // The first tab's list, late, while the second is shown.
        QMetaObject::invokeMethod(first, "updateCurrentProc", Q_ARG(QString, "f"));
        QCOMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: None"));
        env.page->setActiveFile(a);
        QCOMPARE(activeWindow(), first);
        QTRY_COMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("Ln 2, Col 3"));
        QTRY_COMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: f"));
        env.page->setActiveFile(b);
        QTRY_COMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("Ln 3, Col 4"));
        QCOMPARE(env.page->procedureLabel()->text(), QStringLiteral("Proc: None"));
    }

    void cursorLabelCountsFromOne() {
        env.page->setCursorPositionLabel(0, 0);
        QCOMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("Ln 1, Col 1"));
        env.page->setCursorPositionLabel(9, 4);
        QCOMPARE(env.page->cursorPositionLabel()->text(), QStringLiteral("Ln 10, Col 5"));
    }

    void savingWritesAndReports() {
        const QString a = env.file("save.oss", "s = 1;\n");
        SourceWindow* window = env.page->open(a, true);
        // Nothing to save: no write, no message.
        QVERIFY(!env.page->saveActiveFile());
        window->primaryDocument()->setText("s = 2;\n");
        QVERIFY(env.page->saveActiveFile());
        QCOMPARE(readFile(a), QByteArray("s = 2;\n"));
        QCOMPARE(statusMessage(), QStringLiteral("Saved file ") + a);
        env.closeAll();
        QVERIFY(!env.page->saveActiveFile());
    }

    void codecLabelNamesTheCodec() {
        const QString a = env.file("codec.oss", "c = 1;\n");
        SourceWindow* window = env.page->open(a, true);
        env.page->updateTextCodecLabel(window);
        const QTextCodec* codec = window->primaryDocument()->codec();
        QVERIFY(codec);
        // Built by the label's rule: the codec's name, with " (System)" added when it is the
        // locale's codec and is not itself called "System".
        QString expected = QString::fromLatin1(codec->name());
        if (codec == QTextCodec::codecForLocale() && codec->name() != "System")
            expected += " (System)";
        QCOMPARE(env.page->textCodecLabel()->text(), expected);
        // A window that is not the active one leaves the label alone.
        SourceWindow* other = env.page->open(env.file("codec2.oss", "d = 1;\n"), true);
        QVERIFY(other != window);
        // A text that no codec would produce is put in the label after the second file has opened;
        // if it is still there, the call for the first window wrote nothing.
        QMetaObject::invokeMethod(env.page, "updateStatusLabelTwo", Q_ARG(QString, "kept"));
        env.page->updateTextCodecLabel(window);
        QCOMPARE(env.page->textCodecLabel()->text(), QStringLiteral("kept"));
    }

    // Ctrl+R runs the file on disk: with save-on-run 0 a modified document
    // runs its last saved text.
    void runUsesTheFileOnDisk() {
        const QString a = env.file("run me.oss", "print \"from disk\";\n");
        SourceWindow* window = env.page->open(a, true);
        window->primaryDocument()->setText("print \"from the editor\";\n");
        env.page->runActiveFile();
        // The run goes on after runActiveFile returns. Waiting first matters most for the check
        // that the editor's text is absent, which would hold at once if nothing had been printed
        // yet.
        QVERIFY(env.waitIdle());
        QTRY_VERIFY(env.consoleText().contains("from disk"));
        QVERIFY(!env.consoleText().contains("from the editor"));
        // The name has a space in it and is still sent without quotes; the next test shows a name
        // that does need them.
        QVERIFY(env.consoleText().contains("run " + a));
        QCOMPARE(readFile(a), QByteArray("print \"from disk\";\n"));
    }

    // A file whose name holds the statement's syntax goes to the engine as
    // one quoted name: the engine refuses the name (G0013), and the part
    // after the ";" never runs as a statement of its own.
    void runQuotesANameWithSyntax() {
        const QString a = env.file("one;print 99.oss", "print \"quoted name ran\";\n");
        env.page->open(a, true);
        QStringList errors;
        // The lambda writes to a local list, so the connection is removed below, before the list
        // goes out of scope. Errors are collected by number and searched for 13.
        const auto connection = connect(
            CommandAction::instance(), &CommandAction::updateAllErrors,
            [&errors](formatted_error* record) { errors << QString::number(record->number); });
        env.page->runActiveFile();
        QVERIFY(env.waitIdle());
        disconnect(connection);
        QVERIFY(env.consoleText().contains("run \"" + a + "\""));
        QVERIFY2(errors.contains("13"), qPrintable(errors.join(' ')));
        // The echoed command holds "99" as part of the file name, so the search is for 99 at the
        // start of a line, where printed output would stand.
        QVERIFY(!env.consoleText().contains("\n99"));
        QVERIFY(!env.consoleText().contains("quoted name ran"));
    }

    // With save-on-run 1 the bridge has the page save the active document
    // before the run, so the edited text runs.
    void runSavesTheActiveDocumentFirst() {
        PreferencesData::instance().setValue(PreferencesData::CmdSaveFilesBehavior, 1);
        const QString a = env.file("saved first.oss", "print \"old text\";\n");
        env.page->open(a, true)->primaryDocument()->setText("print \"new text\";\n");
        // The document is modified and saved by nobody but the run itself. The new text in the
        // console shows that the save came before the run, and the file's content shows that it
        // reached the disk.
        env.page->runActiveFile();
        QVERIFY(env.waitIdle());
        QTRY_VERIFY(env.consoleText().contains("new text"));
        QCOMPARE(readFile(a), QByteArray("print \"new text\";\n"));
    }

    // 0 saves nothing, 1 the active document, 2 every modified one. The last row uses 7, a value
    // with no meaning here, which has to behave like 0.
    void saveOnRunSettings_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("activeSaved");
        QTest::addColumn<bool>("otherSaved");
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("current") << 1 << true << false;
        QTest::newRow("all") << 2 << true << true;
        QTest::newRow("unknown") << 7 << false << false;
    }
    void saveOnRunSettings() {
        QFETCH(int, behaviour);
        QFETCH(bool, activeSaved);
        QFETCH(bool, otherSaved);
        const QString other = env.file("other.oss", "o = 1;\n");
        const QString active = env.file("active.oss", "a = 1;\n");
        // The file opened last is the active one, so the order of these two openings decides which
        // of them setting 1 saves.
        env.page->open(other, true)->primaryDocument()->setText("o = 2;\n");
        env.page->open(active, true)->primaryDocument()->setText("a = 2;\n");
        PreferencesData::instance().setValue(PreferencesData::CmdSaveFilesBehavior, behaviour);
        env.page->saveFilesBeforeRun();
        // Each comparison says whether the new text is on disk and is then matched with the row's
        // flag, so a file saved against the setting fails as surely as one left unsaved.
        QCOMPARE(readFile(active) == "a = 2;\n", activeSaved);
        QCOMPARE(readFile(other) == "o = 2;\n", otherSaved);
    }

    // The command page's history sends its lines to a new, unnamed document
    // through the page's interface; the document that was active keeps its text.
    void newDocumentWithTextHoldsTheLines() {
        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection);
        SourceWindow* before = activeWindow();
        QVERIFY(before);
        before->primaryDocument()->setText("kept = 1;\n");
        // Called through the interface type, the way a caller that does not know the editor window
        // would do it. The text has no final newline and must not gain one.
        static_cast<EditorPageAccess*>(env.page)->newDocumentWithText("a = 1;\nb = 2;");
        QVERIFY(activeWindow() != before);
        QCOMPARE(activeWindow()->primaryDocument()->text(), QStringLiteral("a = 1;\nb = 2;"));
        QCOMPARE(before->primaryDocument()->text(), QStringLiteral("kept = 1;\n"));
    }

    // A document never written is named first; a cancelled name runs nothing.
    void neverSavedDocumentAsksFirst() {
        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection);
        QVERIFY(env.page->hasActiveDocument());
        activeWindow()->primaryDocument()->setText("print \"never\";\n");
        const QString before = env.consoleText();
        // Each command gets a new driver and must show exactly one dialog. After the rejection
        // nothing may start, so the console text is unchanged and the profiler is idle.
        for (const char* slot : {"runActiveFile", "debugActiveFile", "profileActiveFile"}) {
            DialogDriver driver(rejectDialog);
            QMetaObject::invokeMethod(env.page, slot, Qt::DirectConnection);
            QCOMPARE(driver.seen, 1);
        }
        QVERIFY(env.waitIdle());
        QCOMPARE(env.consoleText(), before);
        QVERIFY(!env.page->profilerView()->isRunning());
    }

    void runsWithoutActiveFileNotify() {
        // The tabs were closed before the test, so each of the three commands has to give its own
        // notice instead of failing on a missing document.
        QVERIFY(!env.page->hasActiveDocument());
        env.page->runActiveFile();
        env.page->debugActiveFile();
        env.page->profileActiveFile();
        const QStringList notices = Environment::notices();
        QVERIFY(notices.contains("There is no active file to run"));
        QVERIFY(notices.contains("There is no active file to debug"));
        QVERIFY(notices.contains("There is no active file to profile"));
    }

    void openFileAtLineFindsTheWord() {
        const QString a = env.file("lines.oss", "x = 1;\ny = 2;\nz = x + value;\n");
        env.page->openFileAtLine(a, 3, QStringLiteral("value"));
        SourceDocument* view = env.page->activeDocument(false);
        QVERIFY(view);
        int line = -1, index = -1;
        view->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(index, 8);
        env.page->openAtLine(a, 2);
        view->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        // A file that cannot be opened changes nothing.
        env.page->openFileAtLine(env.dir + "/work/none.oss", 1, QString());
        QCOMPARE(env.page->activeDocument(false), view);
    }

    void profilerNavigatesToALine() {
        const QString a = env.file("prof.oss", "a = 1;\nb = 2;\n");
        QMetaObject::invokeMethod(env.page, "onProfilerNavigateToSource", Qt::DirectConnection,
                                  Q_ARG(QString, a), Q_ARG(int, 1));
        int line = -1, index = -1;
        env.page->activeDocument(true)->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 0);
    }

    // Ctrl+Shift+R profiles the active file with the collector of the
    // engine's home folder, in the Profiler dock.
    void profilingRunsTheCollector() {
        QFile::remove(env.dir + "/home/profrun");
        // The collector is linked into the engine's home folder because the page looks for it
        // there. An old link is removed first, since QFile::link does not replace one.
        QVERIFY(QFile::link(QStringLiteral(PROFRUN), env.dir + "/home/profrun"));
        const QString a =
            env.file("profiled.oss", "proc (1) = inner(x);\n  retp(x + 1);\nendp;\ns = 0;\n"
                                     "for i(1, 300, 1);\n  s = inner(s);\nendfor;\nprint s;\n");
        env.page->open(a, true);
        ProfilerWidget* profiler = env.page->profilerView();
        // The tree hides calls under 0.1% of the run's wall time: a run that
        // a loaded machine holds up for some milliseconds would hide the few
        // microseconds of inner's calls.
        auto* proxy = qobject_cast<QSortFilterProxyModel*>(profiler->callTree()->model());
        QVERIFY(proxy);
        qobject_cast<ProfilerTreeModel*>(proxy->sourceModel())->setMinimumPercent(0);
        // Both spies are set before the start, so neither signal can be missed. Exactly one of
        // them has to fire, once.
        QSignalSpy finished(profiler, &ProfilerWidget::profilingFinished);
        QSignalSpy failed(profiler, &ProfilerWidget::profilingError);
        env.page->profileActiveFile();
        QVERIFY(env.page->innerWindow()->findChild<QDockWidget*>("profilerDock")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!profiler->isRunning(), 30000);
        QTRY_COMPARE(finished.count() + failed.count(), 1);
        // The message is built even when the check passes, so the list is tested again before its
        // first entry is read.
        QVERIFY2(failed.isEmpty(),
                 failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
        QVERIFY(profiler->output()->toPlainText().contains("300"));
        QCOMPARE(treeLabels(*profiler->callTree()->model()), QStringList{"inner"});
    }

    // The collector finds its home from the path it was started by: the
    // path the page gives is clean, with no doubled separator.
    void profilerStartsTheCollectorByItsCleanPath() {
        // With the collector gone the start fails, and the error text shows the path the page put
        // together. The error comes before the call returns, so the count is read without waiting.
        QFile::remove(env.dir + "/home/profrun");
        const QString a = env.file("unprofiled.oss", "u = 1;\n");
        env.page->open(a, true);
        ProfilerWidget* profiler = env.page->profilerView();
        QSignalSpy failed(profiler, &ProfilerWidget::profilingError);
        env.page->profileActiveFile();
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(),
                 "profrun not found at: " + QDir::cleanPath(env.dir) + "/home/profrun");
    }

    void profilerRunMenuEndsWithTheCurrentFile() {
        QMenu menu;
        // The signal is emitted by hand with an empty menu, so the entries seen are those added by
        // the listeners. With no file active the entry must be missing; with one it comes last and
        // carries the file's path as its data.
        emit env.page->profilerView()->runMenuAboutToShow(&menu);
        for (QAction* action : menu.actions())
            QVERIFY(action->text() != QStringLiteral("Profile Current File"));
        const QString a = env.file("current.oss", "c = 1;\n");
        env.page->open(a, true);
        QMenu withFile;
        emit env.page->profilerView()->runMenuAboutToShow(&withFile);
        QVERIFY(!withFile.actions().isEmpty());
        QCOMPARE(withFile.actions().last()->text(), QStringLiteral("Profile Current File"));
        QCOMPARE(withFile.actions().last()->data().toString(), a);
    }

    void tabMenuEntriesNeedAPath() {
        const QString a = env.file("menu.oss", "m = 1;\n");
        SourceWindow* window = env.page->open(a, true);
        // The menu belongs to a tab, found by its group and its index in that group. It is hidden
        // again once its texts are read, so no popup stays open for the next steps.
        const auto [group, index] = env.page->findTabGroup(window);
        env.page->showTabContextMenu(group, index, QPoint(5, 5));
        QStringList texts;
        for (QAction* action : env.page->tabMenu()->actions()) texts << action->text();
        env.page->tabMenu()->hide();
        QVERIFY(texts.contains("&Copy file path"));
        QVERIFY(texts.contains("&Set working directory to '" +
                               QDir::toNativeSeparators(env.dir + "/work") + "'"));

        // A new document has no file, so the entry that copies the path must be gone; the menu is
        // filled anew each time it is shown.
        QMetaObject::invokeMethod(env.page, "newFile", Qt::DirectConnection);
        const auto [g2, i2] = env.page->findTabGroup(env.page->activeWidget());
        env.page->showTabContextMenu(g2, i2, QPoint(5, 5));
        texts.clear();
        for (QAction* action : env.page->tabMenu()->actions()) texts << action->text();
        env.page->tabMenu()->hide();
        QVERIFY(!texts.contains("&Copy file path"));
    }

    // After a split the commands and the find drawer act on the view that
    // had the focus last.
    void splitViewTakesTheCommands() {
        const QString a = env.file("split.oss", "alpha = 1;\nbeta = 2;\nalpha = 3;\n");
        SourceWindow* window = env.page->open(a, true);
        QMetaObject::invokeMethod(env.page, "splitBufferHorizontal", Qt::DirectConnection);
        QVERIFY(window->isSplit());
        SourceDocument* second = window->views().at(1);
        QVERIFY(second != window->primaryDocument());
        // The page learns of the focus from this signal, so emitting it stands in for a click in
        // the second view and needs no real window focus.
        emit second->receivingFocus();
        QCOMPARE(env.page->activeDocument(false), second);
        QCOMPARE(window->editor(), second);
        second->setCursorPosition(1, 0);
        window->showFind();
        QVERIFY(window->performDynamicSearch(QStringLiteral("alpha")));
        int line = -1, index = -1;
        second->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        window->primaryDocument()->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        // The second view goes away here, so the first one reports the focus and must become the
        // target of commands and searches again.
        QMetaObject::invokeMethod(env.page, "removeBufferSplit", Qt::DirectConnection);
        emit window->primaryDocument()->receivingFocus();
        QCOMPARE(window->editor(), window->primaryDocument());
        QCOMPARE(env.page->activeDocument(false), window->primaryDocument());
    }

    void debugPresentation() {
        QVERIFY(env.debugger);
        env.page->setDebugMode(true);
        QCOMPARE(env.page->currentModeId(), Core::Id("Debug"));
        QCOMPARE(env.page->pageActionIds(), (QVector<int>{57, 22, 60, 22, 61, 62, 63, 22, 64}));
        // The recorder keeps one entry for each time the docks are shown or hidden. Turning the
        // mode on twice must add none the second time, and turning it off ends the list with
        // false.
        const int shown = env.debugger->docks.size();
        env.page->setDebugMode(true);
        QCOMPARE(env.debugger->docks.size(), shown);
        env.page->setDebugMode(false);
        QCOMPARE(env.debugger->docks.last(), false);
        QCOMPARE(env.page->currentModeId(), Core::Id("Edit"));
    }

    // The page hands margin clicks and marker placing to the debugger, and
    // tells it when the window of its current line closes.
    void debuggerSeam() {
        QVERIFY(env.debugger);
        const QString a = env.file("dbg.oss", "a = 1;\nb = 2;\n");
        SourceWindow* window = env.page->open(a, true);
        SourceDocument* document = window->primaryDocument();
        // Opening the file is enough for the page to ask the debugger to place its markers;
        // nothing else has touched the document yet.
        QVERIFY(env.debugger->placed.contains(document));
        emit document->breakpointRequested(1, 1);
        QCOMPARE(env.debugger->clicks.size(), 1);
        QCOMPARE(env.debugger->clicks.first().second, 1);
        // The marker is set directly and the debugger is not asked, so the slot is shown to clear
        // what is in the margin and not just what the debugger knows.
        document->markerAdd(1, SourceDocument::BreakpointMarker);
        QMetaObject::invokeMethod(env.page, "clearAllDocBreakpoints", Qt::DirectConnection);
        QCOMPARE(document->markersAtLine(1) & (1 << SourceDocument::BreakpointMarker), 0);
        env.debugger->current = document;
        env.page->closeActiveWindow();
        QVERIFY(env.debugger->current.isNull());
    }

    // The page lives in the placeholder shown last; a placeholder that goes
    // away leaves the page alive and without parent.
    void placeholdersPassThePageOn() {
        auto* mode = qobject_cast<EditMode*>(Core::ModeManager::modeForId(Core::Id("Edit")));
        QVERIFY(mode);
        Core::ModeManager::activateMode(Core::Id("Edit"));
        // The page may move into the placeholder through the event loop, so the test waits for the
        // parent to change.
        QTRY_COMPARE(env.page->parentWidget(), mode->placeHolder());
        auto* other = new EditorManagerPlaceHolder;
        other->show();
        QCOMPARE(env.page->parentWidget(), other);
        // A deleted widget takes its children with it, so the page has to be detached in time. The
        // checks after this show that it has no parent and is still the registered page.
        delete other;
        QCOMPARE(env.page->parentWidget(), nullptr);
        QVERIFY(findRegisteredObject<EditorWindow>() == env.page);
        // A widget that is already visible gets no show event, so it is hidden first; the show
        // event is what brings the page back.
        mode->placeHolder()->hide();
        mode->placeHolder()->show();
        QCOMPARE(env.page->parentWidget(), mode->placeHolder());
    }

    void onlyTheEditModeEndsTheDebugPresentation() {
        Core::ModeManager::activateMode(Core::Id("Edit"));
        env.page->setDebugMode(true);
        // Going to the command page must leave the debug presentation on, so a user can type there
        // while debugging. Going back to Edit ends it.
        Core::ModeManager::activateMode(Core::Id("Command"));
        QVERIFY(env.page->debugModeOn());
        Core::ModeManager::activateMode(Core::Id("Edit"));
        QVERIFY(!env.page->debugModeOn());
    }

    void closeEventFollowsActiveWindow() {
        // A QCloseEvent starts out accepted, so the refusal seen below is the page's own answer
        // while a document is open.
        QCloseEvent refused;
        env.page->open(env.file("ce.oss", "c = 1;\n"), true);
        QCoreApplication::sendEvent(env.page, &refused);
        QVERIFY(!refused.isAccepted());
        env.closeAll();
        QCloseEvent accepted;
        QCoreApplication::sendEvent(env.page, &accepted);
        QVERIFY(accepted.isAccepted());
    }
};

ORVIK_QT_TEST(EditorPageTest)

#include "editorpage_test.moc"
