// The editor tab: split views of one text, the function browser and its
// jumps, and an undecodable file's notice, reloaded through the encoding
// selector.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextCodec>
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>

#include "editor/codecselector.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editor_env.h"
#include "framework/infobar.h"
#include "preferences/preferencesdata.h"
#include "qsci/qscilexerorvik.h"
#include "qttest.h"

// Each test builds its own SourceWindow, drives the documents it hands out and reads the outcome
// back from the window's menus, info bar and views, or from the file on disk. The function list
// arrives through a signal, so those tests wait for it before they look at the menu. The encoding
// dialog blocks its caller, so a timer started beforehand answers it. Focus changes are imitated
// by emitting the document's signal, which keeps the tests independent of the window manager. This
// flag is computed during static initialisation, and initTestCase stops the run if the preparation
// failed.
static const bool environmentReady = editor_test::prepareEnvironment();

namespace {

using TextEditor::Internal::CodecSelector;

// Replaces the file's content; the bytes are on disk when this returns, because the QFile closes
// as it goes out of scope. A failed QVERIFY leaves only this helper: the test is marked as failed,
// but its caller carries on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QStringList menuLabels(SourceWindow& window) {
    QStringList labels;
    for (QAction* a : window.functionMenu()->actions()) labels << a->text();
    return labels;
}

// Joins the text of all labels in the notices with no separator, so comparing the result with one
// message also shows that no second notice is there.
QString infoText(SourceWindow& window) {
    QString text;
    for (QWidget* w : window.infoWidgets())
        for (QLabel* label : w->findChildren<QLabel*>()) text += label->text();
    return text;
}

} // namespace

// The tests share one temporary directory and keep apart by using different file names. It is
// removed together with the test object.
class SourceWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        editor_test::installTheme();
        // Documents opened without a codec of their own are read as UTF-8. The tests with a
        // Latin-1 byte depend on this, since under another default the byte could decode and no
        // notice would appear.
        PreferencesData::instance().setDefaultTextCodec(QTextCodec::codecForName("UTF-8"));
    }

    void splitViewsShareOneText() {
        SourceWindow window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SourceDocument* primary = window.primaryDocument();
        // The second view exists before any split and already follows the primary's text;
        // splitting reveals it.
        SourceDocument* second = window.views().at(1);
        QVERIFY(!window.isSplit());
        primary->setText("a = 1;\nb = 2;\n");
        QCOMPARE(second->text(), primary->text());
        primary->setCursorPosition(1, 2);
        window.split(Qt::Horizontal);
        QVERIFY(window.isSplit());
        int line = 0;
        int index = 0;
        second->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 2);
        // Typing in the second view shows in the first; the record is one.
        second->insertAt("c = 3;\n", 0, 0);
        QVERIFY(primary->text().startsWith("c = 3;\n"));
        QCOMPARE(second->fileName(), primary->fileName());
        // The second view becomes the active one when it takes the focus.
        emit second->receivingFocus();
        QCOMPARE(window.activeDocument(), second);
        window.unsplit();
        QVERIFY(!window.isSplit());
        // Unsplit without a click into the primary: still the hidden view.
        QCOMPARE(window.activeDocument(), second);
        emit primary->receivingFocus();
        QCOMPARE(window.activeDocument(), primary);
    }

    // The lexer is in place before the text: an opened file is styled only
    // as far as it is shown, and the rest when it is.
    void anOpenedFileIsStyledAsFarAsItIsShown() {
        QByteArray text;
        // 3000 procedures of three lines make 9000 lines, far more than a window 400 pixels high
        // can show.
        for (int i = 0; i < 3000; ++i)
            text += "proc (1) = f" + QByteArray::number(i) + "(x);\n  retp(x);\nendp;\n";
        const QString path = m_dir.filePath("long.oss");
        writeAll(path, text);
        SourceWindow window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SourceDocument* doc = window.primaryDocument();
        QVERIFY(doc->loadFile(path));
        QCOMPARE(doc->text().toUtf8(), text);
        for (SourceDocument* view : window.views()) {
            QVERIFY(view->lexer());
            QCOMPARE(QString(view->lexer()->language()), QString("ORVIK"));
        }
        // repaint() paints before it returns, so the visible part has been styled when the end of
        // the styling is read below.
        doc->viewport()->repaint();
        using B = QsciScintillaBase;
        // Half the text is a generous bound: styling that ran over the whole file would end near
        // text.size(), while the visible lines end close to the start.
        QVERIFY(doc->SendScintilla(B::SCI_GETENDSTYLED) < text.size() / 2);
        const auto styleAt = [&](long pos) {
            return int(doc->SendScintilla(B::SCI_GETSTYLEAT, pos));
        };
        QCOMPARE(styleAt(0), int(QsciLexerORVIK::Keyword));
        // Styles the whole document, so the last "endp" now has its style too. The text is plain
        // ASCII, so an offset in the byte array is also a Scintilla position.
        doc->recolor();
        QCOMPARE(styleAt(text.lastIndexOf("endp")), int(QsciLexerORVIK::Keyword));
    }

    void theFunctionBrowserListsAndJumps() {
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        doc->updateLexer();
        QSignalSpy updated(&window, &SourceWindow::functionBrowserUpdate);
        // Long enough to force a cut: "wide (" plus 140 letters plus ")" is 147 characters, of
        // which the label keeps 100 and adds "...)".
        const QString longArgs = QString(140, QLatin1Char('a'));
        doc->setText(QString("proc (1) = zeta(x);\n  retp(x);\nendp;\n"
                             "proc (1) = alpha(y);\n  retp(y);\nendp;\n"
                             "proc (1) = zeta(x);\n  retp(x);\nendp;\n"
                             "proc (1) = wide(%1);\n  retp(1);\nendp;\n")
                         .arg(longArgs));
        // The list is built from what the parse found, so the parse comes before
        // generateFunctionList().
        doc->parseDocument(true);
        doc->analyzeCode();
        window.generateFunctionList();
        // wait() counts only signals emitted after it starts, so the list has to arrive through
        // the event loop; a signal sent from inside generateFunctionList() would make this time
        // out.
        QVERIFY(updated.wait(5000));
        QVERIFY(window.functionBrowserButton()->isEnabled());
        QCOMPARE(window.functionBrowserButton()->width(), 43);
        const QString wide = "wide (" + longArgs + ")";
        QCOMPARE(menuLabels(window),
                 QStringList({"zeta (x)", "alpha (y)", "zeta (x)", wide.left(100) + "...)"}));
        // The label is cut; its tool tip and the jump keep the whole entry.
        QCOMPARE(window.functionActions().at(3)->toolTip(), wide);
        QCOMPARE(window.functionActions().at(0)->toolTip(), QString("zeta (x)"));
        // The last string of the action's data holds the arguments uncut, with the leading space.
        QCOMPARE(window.functionActions().at(3)->data().toStringList().last(),
                 " (" + longArgs + ")");
        QCOMPARE(window.functionMenu()->title(), QString("Function Browser"));
        QCOMPARE(window.optionsMenu()->title(), QString("Function Browser Options"));
        QCOMPARE(window.functionBrowserButton()->toolTip(), QString("Function Browser"));
        // Sorting also merges equal entries: zeta (x) is defined twice and listed twice in
        // document order, but once here, leaving three labels of four.
        window.setFunctionBrowserSorting(true);
        QCOMPARE(menuLabels(window),
                 QStringList({"alpha (y)", wide.left(100) + "...)", "zeta (x)"}));
        QVERIFY(window.sortAction()->isChecked());
        // A jump announces the name it went to.
        QSignalSpy proc(&window, &SourceWindow::updateCurrentProc);
        // Invoked by name through the meta-object, and directly because both sides are on one
        // thread, so the caret has moved on return. functionActions() keeps document order even
        // while the menu is sorted: index 1 is alpha, though the menu's second label is wide.
        QMetaObject::invokeMethod(&window, "jumpToFunction",
                                  Q_ARG(QAction*, window.functionActions().at(1)));
        QCOMPARE(doc->currentLine(), 3);
        QCOMPARE(proc.last().first().toString(), QString("alpha"));
    }

    void aFileWithoutProceduresLeavesTheBrowserEmpty() {
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        doc->updateLexer();
        QSignalSpy updated(&window, &SourceWindow::functionBrowserUpdate);
        doc->setText("x = 1;\n");
        doc->parseDocument(true);
        window.generateFunctionList();
        // The signal comes for an empty result too, so a listener can clear what it showed before.
        QVERIFY(updated.wait(5000));
        QVERIFY(!window.functionBrowserButton()->isEnabled());
        QVERIFY(window.functionMenu()->actions().isEmpty());
    }

    void anUndecodableFileOpensReadOnlyWithTheNotice() {
        const QString file = m_dir.filePath("latin.oss");
        // The byte e9 opens a multi-byte sequence in UTF-8, but a quote follows it, so the file
        // cannot be decoded.
        writeAll(file, "s = \"caf\xe9\";\n");
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        // Loading still succeeds: a decoding error is reported by its own flag and makes the
        // document read-only.
        QVERIFY(doc->loadFile(file));
        QVERIFY(doc->hasDecodingError());
        QVERIFY(doc->isReadOnly());
        QCOMPARE(infoText(window), QString("<b>Error:</b> Could not decode \"latin.oss\" with "
                                           "\"UTF-8\"-encoding. Editing not possible."));
        QVERIFY(window.infoBar()->containsInfo("TextEditor.SelectEncoding"));

        // The selector lists only encodings that fit the sample and offers
        // only the reload.
        {
            CodecSelector selector(&window, doc);
            QVERIFY(
                selector.label()->text().endsWith("\nThe following encodings are likely to fit:"));
            QStringList entries;
            for (int i = 0; i < selector.list()->count(); ++i)
                entries << selector.list()->item(i)->text();
            QVERIFY(entries.indexOf(QRegularExpression("^\\[4\\] ISO-8859-1.*")) >= 0);
            // UTF-8 must be missing, since the sample has just failed to decode with it; indexOf
            // gives -1 for no match.
            QCOMPARE(entries.indexOf(QRegularExpression("^\\[106\\] UTF-8.*")), -1);
            selector.list()->setCurrentRow(entries.indexOf(QRegularExpression("^\\[4\\] .*")));
            QCOMPARE(selector.selectedCodec(), QTextCodec::codecForMib(4));
            QVERIFY(selector.reloadButton()->isEnabled());
            QVERIFY(!selector.saveButton()->isEnabled());
        }

        QString error;
        // In ISO-8859-1 the byte e9 is a letter by itself, so this read succeeds and lifts the
        // error, the read-only state and the notice together.
        QVERIFY(doc->reloadWithCodec(&error, QTextCodec::codecForMib(4)));
        QVERIFY(!doc->hasDecodingError());
        QVERIFY(!doc->isReadOnly());
        QVERIFY(!window.infoBar()->containsInfo("TextEditor.SelectEncoding"));
        QCOMPARE(doc->text(), QString::fromUtf8("s = \"caf\xc3\xa9\";\n"));
    }

    void theSelectorOfADecodedDocument() {
        const QString file = m_dir.filePath("utf8.oss");
        writeAll(file, "x = 1;\n");
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        QVERIFY(doc->loadFile(file));
        CodecSelector selector(&window, doc);
        QCOMPARE(selector.windowTitle(), QString("Text Encoding"));
        QCOMPARE(selector.label()->text(), QString("Select encoding for \"utf8.oss\"."));
        QListWidget* list = selector.list();
        // With no decoding error there is no sample to fit, so the list holds an entry for each
        // available codec.
        QCOMPARE(list->count(), QTextCodec::availableMibs().size());
        // Non-negative MIBs first, each group ascending.
        QList<int> mibs;
        // The MIB is the number in the brackets: "[106] UTF-8" loses its first character, is cut
        // at "]" and gives 106.
        for (int i = 0; i < list->count(); ++i)
            mibs << list->item(i)->text().mid(1).section(']', 0, 0).toInt();
        // Without negative MIBs this equals the size of the list, and the checks on the second
        // group pass on an empty range.
        const int firstNegative =
            std::find_if(mibs.begin(), mibs.end(), [](int m) { return m < 0; }) - mibs.begin();
        QVERIFY(std::is_sorted(mibs.begin(), mibs.begin() + firstNegative));
        QVERIFY(std::all_of(mibs.begin() + firstNegative, mibs.end(), [](int m) { return m < 0; }));
        QVERIFY(std::is_sorted(mibs.begin() + firstNegative, mibs.end()));
        // The document's encoding is current; both buttons are offered.
        QCOMPARE(selector.selectedCodec(), doc->codec());
        QVERIFY(selector.saveButton()->isEnabled());
        QVERIFY(selector.reloadButton()->isEnabled());
        // Both buttons need a chosen encoding, so they go off with the selection.
        list->clearSelection();
        QVERIFY(!selector.saveButton()->isEnabled());
        QVERIFY(!selector.reloadButton()->isEnabled());
        // With unsaved changes a reload would lose them.
        doc->append("y = 2;\n");
        CodecSelector modified(&window, doc);
        QVERIFY(!modified.reloadButton()->isEnabled());
        QVERIFY(modified.saveButton()->isEnabled());
    }

    // Save with Encoding writes the file in the chosen encoding, whether or
    // not the text was edited, and reading it back gives the same text.
    void savingWithAnotherEncodingWritesTheFile_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("bytes");
        // The unedited row matters because an ordinary save of unchanged text writes nothing; here
        // the file must still change, from the two bytes c3 a9 to the single byte e9.
        QTest::newRow("unedited") << false << QByteArray("s = \"caf\xe9\";\n");
        QTest::newRow("edited") << true << QByteArray("s = \"caf\xe9\";\nt = 2;\n");
    }

    void savingWithAnotherEncodingWritesTheFile() {
        QFETCH(bool, edit);
        QFETCH(QByteArray, bytes);
        const QString file = m_dir.filePath("toLatin1.oss");
        writeAll(file, "s = \"caf\xc3\xa9\";\n");
        SourceWindow window;
        SourceDocument* doc = window.primaryDocument();
        QVERIFY(doc->loadFile(file));
        if (edit) doc->append("t = 2;\n");
        bool answered = false;
        QTimer chooser;
        // Fires inside the dialog's own event loop while selectEncoding() is blocked below. Ticks
        // before the dialog is up find no selector and return.
        QObject::connect(&chooser, &QTimer::timeout, [&answered] {
            auto* selector = qobject_cast<CodecSelector*>(QApplication::activeModalWidget());
            if (!selector || answered) return;
            QListWidget* list = selector->list();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().startsWith("[4] ")) list->setCurrentRow(i);
            // Set before the click, so that a tick arriving while the save is in progress does not
            // press the button again.
            answered = true;
            selector->saveButton()->click();
        });
        // Must start before selectEncoding(), which does not return until the dialog is answered.
        chooser.start(10);
        window.selectEncoding();
        QVERIFY(answered);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QCOMPARE(doc->codec(), QTextCodec::codecForMib(4));
        QVERIFY(!doc->isModified());
        SourceDocument again;
        // The codec is set before loading; with the UTF-8 default the byte e9 would not decode and
        // the texts would differ.
        again.setCodec(QTextCodec::codecForMib(4));
        QVERIFY(again.loadFile(file));
        QCOMPARE(again.text(), doc->text());
    }

    void listEntriesGiveTheirCodecNames() {
        using TextEditor::Internal::codecNameFromListEntry;
        // The bracketed number and the aliases after the first slash are dropped; an entry with
        // neither, as in the last case, comes back whole.
        QCOMPARE(codecNameFromListEntry("[106] UTF-8 / UTF8"), QString("UTF-8"));
        QCOMPARE(codecNameFromListEntry("[4] ISO-8859-1 / latin1 / CP819"), QString("ISO-8859-1"));
        QCOMPARE(codecNameFromListEntry("UTF-16"), QString("UTF-16"));
    }
};

ORVIK_QT_TEST(SourceWindowTest)

#include "sourcewindow_test.moc"
