// The source browser over real scratch folders and real settings: its
// history boxes and their limits, the settings round trip, the directory
// choices, the status texts, the check states, clearing, opening a match,
// and the replace of checked matches compared byte for byte with the files
// it must give.
#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTreeWidget>

#include <Qsci/qsciscintilla.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "editorbase/abstractqsciscintilla.h"
#include "qttest.h"
#include "search/searcheditoraccess.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"
#include "searchfixture.h"

namespace {

QString scratchFolder() {
    return orvik_qttest::scratchPath(QStringLiteral("browser-")) +
           QLatin1String(QTest::currentTestFunction());
}

QString file(const QString& name) {
    return scratchFolder() + "/" + name;
}

SourceBrowser& browser() {
    return SourceBrowser::instance();
}

// Runs one of the browser's private slots by name, as its widgets' and its
// worker's connections reach it.
void call(const char* slot) {
    if (!QMetaObject::invokeMethod(&browser(), slot)) qFatal("no slot %s", slot);
}

void call(const char* slot, QTreeWidgetItem* item) {
    if (!QMetaObject::invokeMethod(&browser(), slot, Q_ARG(QTreeWidgetItem*, item)))
        qFatal("no slot %s", slot);
}

template <class T> T* child(const char* name) {
    T* widget = browser().window()->findChild<T*>(QLatin1String(name));
    if (!widget) qFatal("no widget %s", name);
    return widget;
}

// The Search, Advanced and Replace tabs.
QTabWidget* tabs() {
    return browser().window()->findChild<QTabWidget*>();
}

QTreeWidget* results() {
    return child<QTreeWidget>("results");
}

QStringList boxTexts(QComboBox* box, int from = 0) {
    QStringList texts;
    for (int i = from; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// Runs a search from the widgets, as Return in the search box does, and
// waits for its end.
bool searchFromWidgets(const QString& term, const QString& directory) {
    QSignalSpy status(&browser(), &SourceBrowser::statusChanged);
    child<QComboBox>("searchBox")->setCurrentText(term);
    child<QComboBox>("directoryBox")->setCurrentText(directory);
    call("performSearch");
    return QTest::qWaitFor(
        [&] {
            return !status.isEmpty() && status.last().value(0).toString().startsWith("Search for");
        },
        10000 * orvik_qttest::kWaitScale);
}

bool runRequest(SearchRequest request) {
    QSignalSpy status(&browser(), &SourceBrowser::statusChanged);
    SourceBrowser::search(request);
    return QTest::qWaitFor(
        [&] {
            return !status.isEmpty() && status.last().value(0).toString().startsWith("Search for");
        },
        10000 * orvik_qttest::kWaitScale);
}

SearchRequest wordRequest(const QString& term, const QString& directories) {
    SearchRequest r;
    r.searchTerm = term;
    r.directories = directories;
    r.filePatterns = "*.*";
    r.matchCase = true;
    r.wholeWord = true;
    return r;
}

SearchRequest plainRequest(const QString& term, const QString& directories) {
    SearchRequest r = wordRequest(term, directories);
    r.wholeWord = false;
    return r;
}

QTreeWidgetItem* fileItemFor(const QString& path) {
    for (int i = 0; i < results()->topLevelItemCount(); ++i)
        if (results()->topLevelItem(i)->toolTip(0) == path) return results()->topLevelItem(i);
    return nullptr;
}

// Runs the replace with the given answers to its message boxes; returns the
// texts of the boxes shown and the last status.
struct ReplaceRun {
    QStringList boxes;
    QString status;
};
ReplaceRun replaceWith(const QString& replacement, QList<QMessageBox::StandardButton> answers) {
    child<QLineEdit>("replaceField")->setText(replacement);
    QSignalSpy status(&browser(), &SourceBrowser::statusChanged);
    MessageBoxAnswers answerer(std::move(answers));
    call("performReplace");
    ReplaceRun run;
    run.boxes = answerer.texts;
    for (const QList<QVariant>& s : status) run.status += s.value(0).toString() + "|";
    return run;
}

QString question(int matches, int files) {
    return QString("You are about to replace %1 instances in %2 file(s). This action cannot be "
                   "undone if the file is not currently open. Continue?")
        .arg(matches)
        .arg(files);
}

QString readWarning(const QString& path) {
    return "The file '" + path +
           "' could not be read. All further warnings will be suppressed. Would you like to "
           "continue the replace operation with the remaining files?";
}

class FakeEditor : public SearchEditorAccess {
  public:
    QHash<QString, QsciScintilla*> documents;
    QsciScintilla* active = nullptr;
    int gotoLine = 0;
    QStringList opened;
    QStringList openFilePaths() const override { return documents.keys(); }
    QsciScintilla* findSourceDocument(const QString& path) const override {
        return documents.value(path);
    }
    QsciScintilla* setActiveFile(const QString& path) override {
        if (documents.contains(path)) active = documents.value(path);
        return documents.value(path);
    }
    QsciScintilla* open(const QString& path, bool) override {
        opened << path;
        return setActiveFile(path);
    }
    QsciScintilla* activeDocument() const override { return active; }
    void gotoActiveLine(int line) override { gotoLine = line; }
    bool save(QsciScintilla*) override { return true; }
};

} // namespace

class SearchBrowserTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        useScratchSettings(orvik_qttest::scratchPath(QStringLiteral("browser-config-")) +
                           QString::number(QCoreApplication::applicationPid()));
    }
    void init() {
        QDir(scratchFolder()).removeRecursively();
        QDir().mkpath(scratchFolder());
    }

    void defaultsAndChoices() {
        auto* directories = child<QComboBox>("directoryBox");
        QCOMPARE(boxTexts(directories),
                 (QStringList{"ORVIK Search Paths", "Current Working Directory",
                              "Project View Locations", "Current File"}));
        QCOMPARE(directories->currentText(), QString("Current Working Directory"));
        // "*.*", then "*.ext;" for each of the eight source-file extensions.
        const QStringList patterns = boxTexts(child<QComboBox>("patternBox"));
        QCOMPARE(patterns.size(), 2);
        QCOMPARE(patterns.at(0), QString("*.*"));
        QVERIFY(patterns.at(1).startsWith("*.src;*.sdf;*.dec;*.oss;*."));
        QVERIFY(patterns.at(1).endsWith(";*.prg;*.ext;*.e;"));
        QCOMPARE(patterns.at(1).count(';'), 8);
        auto* size = child<QLineEdit>("sizeField");
        QCOMPARE(size->text(), QString("1"));
        QCOMPARE(size->maxLength(), 4);
        QCOMPARE(size->maximumWidth(), 35);
        QCOMPARE(child<QLabel>("searchTermLabel")->text(), QString("N/A"));
        QVERIFY(!child<QPushButton>("replaceButton")->isEnabled());
        QVERIFY(!child<QCheckBox>("overwriteBackup")->isEnabled());
        child<QCheckBox>("backupOriginal")->setChecked(true);
        QVERIFY(child<QCheckBox>("overwriteBackup")->isEnabled());

        // A choice stands for its paths; its tool tip lists them a line each.
        browser().setDirectoryChoicePaths(SourceBrowser::ProjectLocationsChoice, "/p/one;/p/two");
        directories->setCurrentIndex(SourceBrowser::ProjectLocationsChoice);
        QCOMPARE(directories->toolTip(), QString("/p/one\n/p/two"));
        directories->setEditText("/typed;/path");
        QCOMPARE(directories->toolTip(), QString("/typed\n/path"));
    }

    void historyLimits() {
        writeBytes(file("a.src"), "x\n");
        auto* terms = child<QComboBox>("searchBox");
        auto* directories = child<QComboBox>("directoryBox");
        for (int i = 1; i <= 11; ++i)
            QVERIFY(searchFromWidgets(QString("t%1").arg(i), scratchFolder()));
        // Newest first, ten at most.
        QCOMPARE(boxTexts(terms),
                 (QStringList{"t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t2"}));
        // A listed term stays where it is; one that differs in case is new.
        QVERIFY(searchFromWidgets("t5", scratchFolder()));
        QCOMPARE(terms->itemText(0), QString("t11"));
        QVERIFY(searchFromWidgets("T5", scratchFolder()));
        QCOMPARE(terms->itemText(0), QString("T5"));
        QCOMPARE(terms->count(), 10);
        // The folder is stored once; the four choices plus six folders.
        QCOMPARE(boxTexts(directories, 4), QStringList{scratchFolder()});
        for (int i = 0; i < 7; ++i) {
            const QString folder = file(QString("d%1").arg(i));
            QDir().mkpath(folder);
            QVERIFY(searchFromWidgets("x", folder));
        }
        QStringList expected;
        for (int i = 1; i < 7; ++i) expected << file(QString("d%1").arg(i));
        QCOMPARE(boxTexts(directories, 4), expected);
        // Patterns: two built-ins and eight stored, the oldest stored going.
        auto* patterns = child<QComboBox>("patternBox");
        for (int i = 0; i < 9; ++i) {
            patterns->setCurrentText(QString("*.p%1").arg(i));
            QVERIFY(searchFromWidgets("x", scratchFolder()));
        }
        QCOMPARE(patterns->count(), 10);
        QCOMPARE(patterns->itemText(2), QString("*.p1"));
        QCOMPARE(patterns->itemText(9), QString("*.p8"));
        // An empty pattern searches "*.*", which is a built-in entry.
        patterns->setCurrentText("");
        QVERIFY(searchFromWidgets("x", scratchFolder()));
        QCOMPARE(browser().currentRequest().filePatterns, QString("*.*"));
        QCOMPARE(patterns->count(), 10);

        // The history reaches the settings when the window goes.
        call("writeSettings");
        QSettings settings;
        QCOMPARE(settings.value("26/x64/SourceBrowser/SearchTerms").toStringList(),
                 boxTexts(terms));
        QCOMPARE(settings.value("26/x64/SourceBrowser/FilePatterns").toStringList(),
                 boxTexts(patterns, 2));
        QCOMPARE(settings.value("26/x64/SourceBrowser/Directories").toStringList(),
                 boxTexts(directories, 4));
        QCOMPARE(settings.value("26/x64/SourceBrowser/DirectoriesIndex").toInt(),
                 directories->currentIndex());
    }

    void statusTexts() {
        for (int i = 0; i < 25; ++i)
            writeBytes(file(QString("s/f%1.src").arg(i, 2, 10, QChar('0'))), "x\nx\n");
        QSignalSpy files(&browser(), &SourceBrowser::statusLabelTwoChanged);
        QSignalSpy matches(&browser(), &SourceBrowser::statusLabelOneChanged);
        QSignalSpy status(&browser(), &SourceBrowser::statusChanged);
        QVERIFY(runRequest(plainRequest("x", file("s"))));
        QStringList fileTexts;
        for (const QList<QVariant>& s : files) fileTexts << s.value(0).toString();
        QCOMPARE(fileTexts, (QStringList{"Files: 0", "Files: 10", "Files: 20", "Files: 25"}));
        QCOMPARE(matches.last().value(0).toString(), QString("Matches: 50"));
        QCOMPARE(matches.count(), 26);
        QVERIFY(status.contains(QList<QVariant>{"Searching ..."}));
        // Seconds with three decimals, however long the machine took.
        QVERIFY2(QRegularExpression("^Search for 'x' found 50 matches in \\d+\\.\\d{3}s$")
                     .match(status.last().value(0).toString())
                     .hasMatch(),
                 qPrintable(status.last().value(0).toString()));
        QCOMPARE(fileItemFor(file("s/f00.src"))->text(0), file("s/f00.src") + " (2)");

        // A term that holds argument markers is shown as it was typed.
        writeBytes(file("pct/a.src"), "a %2 b\nc %3d e\n");
        for (const QString& term : {QString("%2"), QString("%3d")}) {
            QVERIFY(runRequest(plainRequest(term, file("pct"))));
            const QString text = status.last().value(0).toString();
            QVERIFY2(text.startsWith("Search for '" + term + "' found 1 matches in "),
                     qPrintable(text));
        }
        QVERIFY(runRequest(plainRequest("x", file("s"))));

        // Ninety seconds give minutes with three decimals.
        browser().setSearchStartTime(QDateTime::currentMSecsSinceEpoch() / 1000.0 - 90);
        call("searchFinished");
        QCOMPARE(status.last().value(0).toString(),
                 QString("Search for 'x' found 50 matches in 1.500m"));

        // Check states: a file item's click gives its matches its state; a
        // match item's changes only that match.
        QTreeWidgetItem* item = fileItemFor(file("s/f03.src"));
        item->setCheckState(0, Qt::Unchecked);
        call("updateCheckState", item);
        QCOMPARE(item->child(0)->checkState(0), Qt::Unchecked);
        QCOMPARE(item->child(1)->checkState(0), Qt::Unchecked);
        item->child(1)->setCheckState(0, Qt::Checked);
        call("updateCheckState", item->child(1));
        QCOMPARE(item->child(0)->checkState(0), Qt::Unchecked);
        call("checkAllResults");
        QCOMPARE(item->child(0)->checkState(0), Qt::Checked);
        call("uncheckAllResults");
        QCOMPARE(fileItemFor(file("s/f24.src"))->child(1)->checkState(0), Qt::Unchecked);

        // Clear empties the tree and disables the replace button.
        QVERIFY(child<QPushButton>("replaceButton")->isEnabled());
        call("clearSearch");
        QCOMPARE(results()->topLevelItemCount(), 0);
        QVERIFY(!child<QPushButton>("replaceButton")->isEnabled());

        // A request that asks for it ends expanded.
        SearchRequest expand = plainRequest("x", file("s"));
        expand.expandResults = true;
        QVERIFY(runRequest(expand));
        QVERIFY(results()->topLevelItem(0)->isExpanded());
    }

    void openingMatchesAndPaths() {
        // A listing item in a folder whose name holds " (" opens its own file.
        writeBytes(file("a (1)/f.src"), "one\nfind me\n");
        QVERIFY(runRequest(plainRequest("", file("a (1)"))));
        QCOMPARE(browser().resultFilePath(results()->topLevelItem(0)), file("a (1)/f.src"));

        QVERIFY(runRequest(plainRequest("me", file("a (1)"))));
        QTreeWidgetItem* fileItem = results()->topLevelItem(0);
        QCOMPARE(fileItem->text(0), file("a (1)/f.src") + " (1)");
        QCOMPARE(browser().resultFilePath(fileItem->child(0)), file("a (1)/f.src"));

        QsciScintilla editor;
        editor.setText(QString::fromUtf8(readBytes(file("a (1)/f.src"))));
        FakeEditor access;
        access.documents.insert(file("a (1)/f.src"), &editor);
        browser().setEditorAccess(&access);
        call("openMatch", fileItem->child(0));
        QCOMPARE(access.gotoLine, 2);
        QCOMPARE(editor.selectedText(), QString("me"));

        // Escape focuses the active editor, or hides the browser without one.
        SourceBrowser::showBrowser(false);
        QVERIFY(browser().window()->isVisible());
        QTest::keyClick(results(), Qt::Key_Escape);
        QVERIFY(browser().window()->isVisible());
        browser().setEditorAccess(nullptr);
        QTest::keyClick(child<QLineEdit>("replaceField"), Qt::Key_Escape);
        QVERIFY(!browser().window()->isVisible());
    }

    void showAndHideByName() {
        // The project view's folder search and the find drawer reach these
        // by name; the short form takes the focused editor's selection, or
        // the word at its cursor, as the term, on the Search tab.
        AbstractQsciScintilla editor;
        editor.setText("alpha beta.gamma\n");
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&editor));
        editor.setSelection(0, 6, 0, 10);
        tabs()->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(&browser(), "showBrowser"));
        QCOMPARE(child<QComboBox>("searchBox")->currentText(), QString("beta"));
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(browser().window()->isVisible());

        QVERIFY(QMetaObject::invokeMethod(&browser(), "hideBrowser"));
        QVERIFY(!browser().window()->isVisible());

        // Without the active word the term and the tab stay as they are.
        editor.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&editor));
        editor.setCursorPosition(0, 13);
        tabs()->setCurrentIndex(1);
        QVERIFY(QMetaObject::invokeMethod(&browser(), "showBrowser", Q_ARG(bool, false)));
        QCOMPARE(child<QComboBox>("searchBox")->currentText(), QString("beta"));
        QCOMPARE(tabs()->currentIndex(), 1);

        // With it and no selection, the word at the cursor.
        editor.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&editor));
        QVERIFY(QMetaObject::invokeMethod(&browser(), "showBrowser", Q_ARG(bool, true)));
        QCOMPARE(child<QComboBox>("searchBox")->currentText(), QString("gamma"));
        SourceBrowser::hideBrowser();
    }

    // An empty directory searches the working directory's entry; a choice
    // whose paths nobody set searches its label and finds nothing; the
    // size field's 1 leaves out a file above 1 MiB, an empty one keeps it;
    // Escape typed in the search box with no document open hides the
    // browser.
    void emptyFieldsAndEscape() {
        writeBytes(file("big.src"), QByteArray(2 * 1024 * 1024, 'x') + "\nneedle\n");
        writeBytes(file("small.src"), "needle\n");
        auto* directories = child<QComboBox>("directoryBox");
        auto* size = child<QLineEdit>("sizeField");
        browser().setDirectoryChoicePaths(SourceBrowser::WorkingDirectoryChoice, scratchFolder());
        const struct {
            QString directory;
            QString size;
            QString searched;
            QStringList found;
        } cases[] = {
            {QString(), "1", scratchFolder(), {file("small.src")}},
            {QString(), "", scratchFolder(), {file("big.src"), file("small.src")}},
            {"Current File", "", "Current File", {}},
        };
        for (const auto& c : cases) {
            size->setText(c.size);
            QVERIFY(searchFromWidgets("needle", c.directory));
            QCOMPARE(browser().currentRequest().directories, c.searched);
            QStringList found;
            for (int i = 0; i < results()->topLevelItemCount(); ++i)
                found << results()->topLevelItem(i)->toolTip(0);
            found.sort();
            QCOMPARE(found, c.found);
        }
        size->setText("1");
        directories->setCurrentIndex(SourceBrowser::WorkingDirectoryChoice);

        browser().setEditorAccess(nullptr);
        QVERIFY(QMetaObject::invokeMethod(&browser(), "showBrowser", Q_ARG(bool, false)));
        tabs()->setCurrentIndex(0);
        QWidget* host = browser().window()->window();
        host->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == host);
        QLineEdit* term = child<QComboBox>("searchBox")->lineEdit();
        term->setFocus();
        QTRY_VERIFY(term->hasFocus());
        QTest::keyClick(term, Qt::Key_Escape);
        QVERIFY(!browser().window()->isVisible());
    }

    // A file's row shows its path within the searched folder it lies in
    // (the innermost when folders nest), its name and count last; the
    // row's own text stays the whole path, which opening and replacing read.
    void resultRowsNameFilesWithinTheirFolder() {
        writeBytes(file("rows/graphs.ov"), "plot x;\n");
        writeBytes(file("rows/sub/deep/lines.ov"), "plot y;\nplot z;\n");
        writeBytes(file("other/more.ov"), "plot w;\n");
        const auto* delegate = qobject_cast<QStyledItemDelegate*>(results()->itemDelegate());
        QVERIFY(delegate);
        const auto shown = [&](const QString& path) {
            QTreeWidgetItem* item = fileItemFor(path);
            return item ? delegate->displayText(item->text(0), QLocale())
                        : QStringLiteral("<none>");
        };
        struct Case {
            QString directories;
            QList<QPair<QString, QString>> rows;
        } cases[] = {
            {file("rows"),
             {{"rows/graphs.ov", "graphs.ov (1)"},
              {"rows/sub/deep/lines.ov", "sub/deep/lines.ov (2)"}}},
            {file("rows") + ";" + file("other"),
             {{"rows/graphs.ov", "graphs.ov (1)"}, {"other/more.ov", "more.ov (1)"}}},
            {file("rows") + ";" + file("rows/sub"),
             {{"rows/graphs.ov", "graphs.ov (1)"},
              {"rows/sub/deep/lines.ov", "deep/lines.ov (2)"}}},
            {file("rows/./sub/../"), {{"rows/graphs.ov", "graphs.ov (1)"}}},
        };
        for (const Case& c : cases) {
            QVERIFY(runRequest(plainRequest("plot", c.directories)));
            for (const auto& [name, text] : c.rows) {
                QCOMPARE(shown(file(name)), text);
                QCOMPARE(fileItemFor(file(name))->text(0).left(file(name).size()), file(name));
            }
        }
        // A list of usages names its file whole.
        QsciScintilla editor;
        editor.setText("a = 1;\n");
        SourceBrowser::showUsages(&editor, file("rows/graphs.ov"), {{1, 1, 1, 2}});
        QCOMPARE(shown(file("rows/graphs.ov")), file("rows/graphs.ov") + " (1)");
    }

    void usageListing() {
        // The editor's usages of a name: one file item with a match per usage,
        // editor positions in the match data, the term label untouched.
        QsciScintilla editor;
        editor.setText("a = 1;\nb = a + 2;\n\n\n\n\nprint a;\n");
        const QString path = file("u/../u/doc.src");
        const QString term = child<QLabel>("searchTermLabel")->text();
        SourceBrowser::showUsages(&editor, path, {{1, 1, 1, 2}, {2, 5, 2, 6}, {7, 7, 7, 8}});
        QCOMPARE(results()->topLevelItemCount(), 1);
        QTreeWidgetItem* item = results()->topLevelItem(0);
        QCOMPARE(item->text(0), file("u/doc.src") + " (3)");
        QVERIFY(item->isExpanded());
        QCOMPARE(item->child(1)->data(0, Qt::UserRole).toStringList(),
                 (QStringList{"1", "7", "7", "0", "4", "1"}));
        QCOMPARE(item->child(2)->data(0, Qt::UserRole).toStringList(),
                 (QStringList{"6", "22", "22", "18", "6", "1"}));
        QCOMPARE(item->child(2)->text(0),
                 QString("7: &#112;&#114;&#105;&#110;&#116;&#32;<span style=\"background-color: "
                         "yellow\">&#97;</span>&#59;"));
        QCOMPARE(child<QLabel>("searchTermLabel")->text(), term);
        QVERIFY(!child<QPushButton>("replaceButton")->isEnabled());
    }

    void replaceOnDisk() {
        const QString a = writeBytes(file("r/a.src"), "y[i] = i + 1;\nprint i;\n");
        const QString b = writeBytes(file("r/b.src"), "i = 2;\n");
        const QString c = writeBytes(file("r/c.src"), "aaa i\n");
        QVERIFY(runRequest(wordRequest("i", file("r"))));
        // b's matches unchecked; a's second line unchecked.
        fileItemFor(b)->setCheckState(0, Qt::Unchecked);
        call("updateCheckState", fileItemFor(b));
        fileItemFor(a)->child(2)->setCheckState(0, Qt::Unchecked);

        // No to the question changes nothing.
        ReplaceRun no = replaceWith("idx", {QMessageBox::No});
        QCOMPARE(no.boxes, QStringList{question(3, 2)});
        QCOMPARE(readBytes(a), QByteArray("y[i] = i + 1;\nprint i;\n"));
        QVERIFY(child<QPushButton>("replaceButton")->isEnabled());

        child<QCheckBox>("backupOriginal")->setChecked(true);
        writeBytes(a + ".bak", "old backup\n");
        ReplaceRun yes = replaceWith("idx", {QMessageBox::Yes});
        QCOMPARE(yes.boxes, QStringList{question(3, 2)});
        QCOMPARE(yes.status, QString("Replaced 3 matches in 2 files.|"));
        QCOMPARE(readBytes(a), QByteArray("y[idx] = idx + 1;\nprint i;\n"));
        QCOMPARE(readBytes(b), QByteArray("i = 2;\n"));
        QCOMPARE(readBytes(c), QByteArray("aaa idx\n"));
        QCOMPARE(readBytes(a + ".bak"), QByteArray("old backup\n"));
        QCOMPARE(readBytes(a + ".bak (1)"), QByteArray("y[i] = i + 1;\nprint i;\n"));
        QCOMPARE(readBytes(c + ".bak"), QByteArray("aaa i\n"));
        // The recorded positions no longer fit: a new search is needed.
        QVERIFY(!child<QPushButton>("replaceButton")->isEnabled());
        QTest::keyClick(child<QLineEdit>("replaceField"), Qt::Key_Return);
        QCOMPARE(readBytes(a), QByteArray("y[idx] = idx + 1;\nprint i;\n"));

        // Overwriting the backup; an empty replacement deletes the match only.
        child<QCheckBox>("overwriteBackup")->setChecked(true);
        QVERIFY(runRequest(wordRequest("idx", file("r/c.src"))));
        ReplaceRun del = replaceWith("", {QMessageBox::Yes});
        QCOMPARE(readBytes(c), QByteArray("aaa \n"));
        QCOMPARE(readBytes(c + ".bak"), QByteArray("aaa idx\n"));
        QVERIFY(!QFileInfo::exists(c + ".bak (1)"));
        child<QCheckBox>("backupOriginal")->setChecked(false);

        // Overlapping plain matches: the second starts inside the first.
        QVERIFY(runRequest(plainRequest("aa", file("r/c.src"))));
        QCOMPARE(fileItemFor(c)->childCount(), 2);
        QCOMPARE(replaceWith("X", {QMessageBox::Yes}).status,
                 QString("Replaced 1 matches in 1 files.|"));
        QCOMPARE(readBytes(c), QByteArray("Xa \n"));
    }

    void replaceKeepsEveryOtherByte_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after"); // empty: the file is skipped
        QTest::addColumn<bool>("warned");
        QTest::newRow("CR LF") << QByteArray("a tok\r\nb tok\r\n")
                               << QByteArray("a NEW\r\nb NEW\r\n") << false;
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFtok \xC3\xA9\n")
                             << QByteArray("\xEF\xBB\xBFNEW \xC3\xA9\n") << false;
        QTest::newRow("no final line feed") << QByteArray("x tok") << QByteArray("x NEW") << false;
        QTest::newRow("mixed line ends") << QByteArray("tok\r\ntok\n") << QByteArray() << true;
        // The search reads text without its lone CR, so the recorded places
        // do not fit the file: it is left alone as changed.
        QTest::newRow("lone CR") << QByteArray("tok\rtok\n") << QByteArray() << false;
        QTest::newRow("Latin-1 byte under UTF-8")
            << QByteArray("tok \xE9\n") << QByteArray() << true;
    }
    void replaceKeepsEveryOtherByte() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, warned);
        const QString path = writeBytes(
            file(QString("b%1/f.src").arg(QTest::currentDataTag()).replace(' ', '_')), before);
        QVERIFY(runRequest(plainRequest("tok", QFileInfo(path).absolutePath())));
        QVERIFY(fileItemFor(path));
        ReplaceRun run = replaceWith("NEW", {QMessageBox::Yes, QMessageBox::Yes});
        if (after.isEmpty()) {
            QStringList boxes{question(fileItemFor(path)->childCount(), 1)};
            if (warned) boxes << readWarning(path);
            QCOMPARE(run.boxes, boxes);
            QCOMPARE(readBytes(path), before);
        } else {
            QCOMPARE(run.boxes.size(), 1);
            QCOMPARE(readBytes(path), after);
        }
    }

    void replaceKeepsLinksAndModes() {
        const QString target = writeBytes(file("l/target.txt"), "tok\n");
        QVERIFY(::chmod(QFile::encodeName(target), 0640) == 0);
        const QString link = file("l/link.src");
        QVERIFY(::symlink("target.txt", QFile::encodeName(link)) == 0);
        QVERIFY(runRequest(plainRequest("tok", link)));
        QCOMPARE(replaceWith("NEW", {QMessageBox::Yes}).status,
                 QString("Replaced 1 matches in 1 files.|"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(target), QByteArray("NEW\n"));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(target), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(QDir(file("l")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    void staleFilesAreLeftAlone() {
        const QString touched = writeBytes(file("st/touched.src"), "tok\n");
        const QString edited = writeBytes(file("st/edited.src"), "one tok\n");
        const QString fine = writeBytes(file("st/fine.src"), "tok\n");
        QsciScintilla editor;
        editor.setText("one tok\n");
        FakeEditor access;
        access.documents.insert(edited, &editor);
        browser().setEditorAccess(&access);
        QVERIFY(runRequest(plainRequest("tok", file("st"))));
        // Same content, newer time on disk; the editor's text moved the term.
        struct utimbuf times {
            ::time(nullptr) + 100, ::time(nullptr) + 100
        };
        QVERIFY(::utime(QFile::encodeName(touched), &times) == 0);
        editor.setText("tok one\n");
        ReplaceRun run = replaceWith("NEW", {QMessageBox::Yes});
        browser().setEditorAccess(nullptr);
        QCOMPARE(run.status, QString("File has been changed since search. Omitting stale results.|"
                                     "Replaced 1 matches in 3 files.|"));
        QCOMPARE(readBytes(touched), QByteArray("tok\n"));
        QCOMPARE(editor.text(), QString("tok one\n"));
        QCOMPARE(readBytes(edited), QByteArray("one tok\n"));
        QCOMPARE(readBytes(fine), QByteArray("NEW\n"));
    }

    void replaceInOpenDocument() {
        const QString path = writeBytes(file("o/doc.src"), "disk i\n");
        QsciScintilla editor;
        editor.setText("a = i;\nb = 2;\nc = i + i;\n");
        editor.setCursorPosition(2, 9);
        FakeEditor access;
        access.documents.insert(path, &editor);
        browser().setEditorAccess(&access);
        QVERIFY(runRequest(wordRequest("i", path)));
        // A match whose line is gone is skipped; the others apply.
        editor.setText("a = i;\nb = 2;\nc = i + i;\n");
        editor.setCursorPosition(2, 9);
        QTreeWidgetItem* extra = fileItemFor(path)->child(0)->clone();
        extra->setData(0, Qt::UserRole, QStringList{"40", "0", "0", "0", "0", "1"});
        fileItemFor(path)->addChild(extra);
        ReplaceRun run = replaceWith("idx", {QMessageBox::Yes});
        browser().setEditorAccess(nullptr);
        QCOMPARE(run.status, QString("Replaced 3 matches in 1 files.|"));
        QCOMPARE(editor.text(), QString("a = idx;\nb = 2;\nc = idx + idx;\n"));
        QCOMPARE(readBytes(path), QByteArray("disk i\n"));
        int line = 0, index = 0;
        editor.getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(index, 9);
        // One undo gives the text back.
        editor.undo();
        QCOMPARE(editor.text(), QString("a = i;\nb = 2;\nc = i + i;\n"));
    }

    void replaceMessages() {
        // No checked match.
        const QString a = writeBytes(file("m/a.src"), "tok\n");
        const QString b = writeBytes(file("m/b.src"), "tok\n");
        QVERIFY(runRequest(plainRequest("tok", file("m"))));
        call("uncheckAllResults");
        ReplaceRun none = replaceWith("X", {QMessageBox::Ok});
        QCOMPARE(none.boxes,
                 QStringList{"At least one file selection is required for a Replace to occur."});
        call("checkAllResults");
        // An unreadable file warns once; No ends early without the summary
        // and leaves the browser usable.
        QVERIFY(::chmod(QFile::encodeName(a), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(b), 0) == 0);
        const bool root = ::geteuid() == 0;
        ReplaceRun early = replaceWith("X", {QMessageBox::Yes, QMessageBox::No});
        ::chmod(QFile::encodeName(a), 0644);
        ::chmod(QFile::encodeName(b), 0644);
        if (!root) {
            QCOMPARE(early.boxes, (QStringList{question(2, 2), readWarning(a)}));
            QCOMPARE(early.status, QString());
        }
        QVERIFY(child<QComboBox>("searchBox")->isEnabled());
        QVERIFY(!child<QPushButton>("replaceButton")->isEnabled());
    }

    // A search of an empty term leaves no term to replace. A backup that
    // cannot be made (a folder holds its name) asks once: No ends the
    // replace with the file as it was, Yes changes the file without the
    // backup.
    void replaceRefusalsAndFailedBackup() {
        const QString a = writeBytes(file("k/a.src"), "tok\n");
        QVERIFY(runRequest(plainRequest("", file("k"))));
        QCOMPARE(child<QLabel>("searchTermLabel")->text(), QString());
        QCOMPARE(replaceWith("X", {QMessageBox::Ok}).boxes,
                 QStringList{"A recent search is required for a Replace to occur."});
        QCOMPARE(readBytes(a), QByteArray("tok\n"));

        QVERIFY(QDir().mkpath(a + ".bak/inside"));
        const QString failed = "Backing up file " + a +
                               " failed. All further warnings will be suppressed. Would you like "
                               "to continue the replace operation?";
        child<QCheckBox>("backupOriginal")->setChecked(true);
        child<QCheckBox>("overwriteBackup")->setChecked(true);
        QVERIFY(runRequest(plainRequest("tok", file("k"))));
        ReplaceRun no = replaceWith("X", {QMessageBox::Yes, QMessageBox::No});
        QCOMPARE(no.boxes, (QStringList{question(1, 1), failed}));
        QCOMPARE(no.status, QString());
        QCOMPARE(readBytes(a), QByteArray("tok\n"));
        QVERIFY(child<QComboBox>("searchBox")->isEnabled());
        QVERIFY(child<QCheckBox>("backupOriginal")->isEnabled());

        QVERIFY(runRequest(plainRequest("tok", file("k"))));
        ReplaceRun yes = replaceWith("X", {QMessageBox::Yes, QMessageBox::Yes});
        QCOMPARE(yes.boxes, (QStringList{question(1, 1), failed}));
        QCOMPARE(yes.status, QString("Replaced 1 matches in 1 files.|"));
        QCOMPARE(readBytes(a), QByteArray("X\n"));
        QVERIFY(QFileInfo(a + ".bak").isDir());
        child<QCheckBox>("overwriteBackup")->setChecked(false);
        child<QCheckBox>("backupOriginal")->setChecked(false);
    }

    void failedWriteLeavesFileWhole() {
        // A child process whose file size limit stops the write (it stops
        // root too) runs the replace; the file stays as it was.
        QByteArray text;
        for (int i = 0; i < 4000; ++i) text += "tok line\n";
        const QString path = writeBytes(file("w/big.src"), text);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVIK_FSIZE_CHILD", path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"SearchReplaceChild", "run"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QVERIFY2(out.contains("could not be written to"), out.constData());
        QCOMPARE(readBytes(path), text);
        QCOMPARE(QDir(file("w")).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"big.src"});
    }
};

// Started by failedWriteLeavesFileWhole: replaces in the named file under a
// file size limit smaller than the new text and prints the boxes shown.
class SearchReplaceChild : public QObject {
    Q_OBJECT

  private slots:
    void run() {
        const QString path = qEnvironmentVariable("ORVIK_FSIZE_CHILD");
        if (path.isEmpty()) QSKIP("run by failedWriteLeavesFileWhole");
        useScratchSettings(path + "-config");
        QVERIFY(runRequest(plainRequest("tok", path)));
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            4096, 4096
        };
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        ReplaceRun run = replaceWith("longer token", {QMessageBox::Yes, QMessageBox::Yes});
        printf("%s\n", qPrintable(run.boxes.join('\n')));
        fflush(stdout);
    }
};

ORVIK_QT_TEST(SearchBrowserTest)
ORVIK_QT_TEST(SearchReplaceChild)
#include "browser_test.moc"
