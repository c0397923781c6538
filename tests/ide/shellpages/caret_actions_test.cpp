// The actions that take the word at the caret or the current file, in the
// real main window with the editor, data and help pages: the Run and Edit
// Main File tips name a file however it was opened, the run list takes a
// path whatever characters it holds, and the caret actions in every kind of
// place a caret stands do what they say or nothing, never a box about a
// word that is not one.
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtWidgets/QAction>
#include <QtWidgets/QMessageBox>

#include "../editorpage/editorpage_fixture.h"
#include "help/helpmode.h"
#include "pages/documentstate.h"
#include "projectview/projectview.h"
#include "help/helppage.h"
#include "qttest.h"
#include "shell/mainwindow.h"
#include "symbolwindow/datamode.h"
#include "symbolwindow/matrixeditor.h"
#include "symbolwindow/orviksymbolwindow.h"

static const bool environmentReady = editor_test::prepareEnvironment();

using Environment = editorpage_test::WindowEnvironment<MainWindow>;

namespace {

// Records the text of every message box that opens and closes it.
class BoxRecorder : public QObject {
  public:
    BoxRecorder() {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible()) continue;
                texts << box->text();
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(10);
    }
    QStringList texts;

  private:
    QTimer m_timer;
};

// The paths of the file roads, one scratch file per name.
const QStringList unusualNames = {
    QStringLiteral("plain.ov"),           QStringLiteral("c,d.ov"),
    QStringLiteral("sp ace.ov"),          QStringLiteral("q'uo\"te.ov"),
    QStringLiteral("gr\u00fc\u00dfe.ov"), QStringLiteral("e=f;g.ov"),
};

} // namespace

class CaretActionsTest : public QObject {
    Q_OBJECT

    Environment env;
    QString restored;

    QString runTip() const {
        QAction* action = env.page->pageAction(OrvikPage::ActionRunMainFile);
        return action ? action->toolTip() : QString();
    }
    QString editTip() const {
        QAction* action = env.page->pageAction(OrvikPage::ActionEditMainFile);
        return action ? action->toolTip() : QString();
    }
    static QString expectedRunTip(const QString& path) {
        return QStringLiteral("Run %1 (%2)")
            .arg(QDir::toNativeSeparators(path),
                 QKeySequence(QStringLiteral("Ctrl+R")).toString(QKeySequence::NativeText));
    }
    // A menu entry without data: "Current File" of the Run menu, "Add to
    // List" of the Edit menu.
    void chooseCurrentFileEntry(const char* slot) {
        QAction entry(QStringLiteral("Current File"), nullptr);
        QVERIFY(QMetaObject::invokeMethod(env.window.get(), slot, Q_ARG(QAction*, &entry)));
        QVERIFY(env.waitIdle());
    }

  private slots:
    void initTestCase() {
        QVERIFY(environmentReady);
        MainWindow::addPageMaker([](MainWindow* w, Core::ModeManager* modes) {
            w->insertPage(Core::Id("Data"), new MatrixEditor(w));
            modes->addMode(new DataMode(modes));
            // The build's help collection in the engine's home, copied to a
            // scratch folder of the page's own.
            const QString home = qEnvironmentVariable("ORVIKHOME26");
            QDir().mkpath(home + "/help");
            for (const char* file : {"/orvik.qhc", "/orvik.qch"})
                QFile::copy(QStringLiteral(ORVIK_HELP_DIR) + file, home + "/help" + file);
            qputenv("ORVIK26_HELP", QFile::encodeName(home + "/../helpcache"));
            w->insertPage(Core::Id("Help"), new HelpPage(w));
            modes->addMode(new HelpMode(modes));
        });
        // The session restores a program named with a comma and a blank.
        env.start(QStringLiteral("caret"), [this](QSettings& s, const QString& prefix) {
            restored = env.dir + QStringLiteral("/work/restored, one.ov");
            editorpage_test::writeFile(restored, "x = 1;\n");
            s.setValue(prefix + "Editor/OpenFileList",
                       QVariantList{QVariant::fromValue(DocumentState{restored, 0})});
            s.setValue(prefix + "Editor/ActiveFileName", restored);
        });
        QVERIFY(env.page);
        QVERIFY(findRegisteredObject<MatrixEditor>());
    }
    void cleanupTestCase() { env.stop(); }

    // Each road by which a file comes into a tab leaves the Run and Edit
    // Main File tips naming it.
    void runTipsNameTheFileJustOpened() {
        const QString a = env.file(QStringLiteral("tip_a.ov"), "x = 1;\n");
        const QString b = env.file(QStringLiteral("tip_b.ov"), "x = 2;\n");
        const QString c = env.file(QStringLiteral("tip c,d.ov"), "x = 3;\n");
        const QString d = env.file(QStringLiteral("tip \u00e9t\u00e9 'd'.ov"), "x = 4;\n");
        struct Road {
            const char* name;
            QString path;
            std::function<void(const QString&)> open;
        };
        const Road roads[] = {
            {"File > Open", a, [this](const QString& p) { env.page->open(p, true); }},
            {"edit at the console", b,
             [](const QString& p) {
                 CommandAction::instance()->executeCommand(QStringLiteral("edit ") + p, false,
                                                           true);
             }},
            {"the window's open request", c,
             [this](const QString& p) { env.window->fileOpenRequest(p); }},
            {"the Project Folders", d,
             [this](const QString& p) {
                 auto* files = env.page->findChild<ProjectView*>();
                 QVERIFY(files);
                 emit files->requestFileOpen(p);
             }},
        };
        // The restored session's file, before any other road.
        QCOMPARE(env.page->activeDocumentPath(), QDir::toNativeSeparators(restored));
        QCOMPARE(runTip(), expectedRunTip(restored));
        for (const Road& road : roads) {
            env.closeAll();
            road.open(road.path);
            QVERIFY(env.waitIdle());
            QTRY_COMPARE(env.page->activeDocumentPath(), QDir::toNativeSeparators(road.path));
            QVERIFY2(runTip() == expectedRunTip(road.path),
                     qPrintable(QStringLiteral("%1: %2").arg(road.name, runTip())));
            QCOMPARE(editTip(),
                     QStringLiteral("Edit %1 (F7)").arg(QDir::toNativeSeparators(road.path)));
        }
        // A new document, never saved: the tip names it as its tab does.
        QVERIFY(QMetaObject::invokeMethod(env.page, "newFile", Q_ARG(QString, QString())));
        QVERIFY(!runTip().startsWith(QStringLiteral("No active file")));
        QCOMPARE(runTip(), expectedRunTip(env.page->activeDocumentPath()));
        env.closeAll();
    }

    // The current file joins the run list through Add to List, Run >
    // Current File, the Project Folders' Add to Run List and Ctrl+R,
    // whatever its path holds.
    void runListTakesEveryPath() {
        BoxRecorder boxes;
        for (const QString& name : unusualNames) {
            const QString path = env.file(QStringLiteral("list_") + name, QByteArray("x = 1;\n"));
            const QString native = QDir::toNativeSeparators(path);
            env.closeAll();
            QVERIFY(env.page->open(path, true));

            env.window->addFileToActionList(env.file(QStringLiteral("other.ov"), "x = 0;\n"));
            chooseCurrentFileEntry("editFileFromMenu");
            QVERIFY2(env.window->runList().value(0) == native, qPrintable(name));

            env.window->addFileToActionList(env.file(QStringLiteral("other.ov"), "x = 0;\n"));
            chooseCurrentFileEntry("runFileFromMenu");
            QVERIFY2(env.window->runList().value(0) == native, qPrintable(name));

            env.window->addFileToActionList(env.file(QStringLiteral("other.ov"), "x = 0;\n"));
            emit env.page->findChild<ProjectView*>()->requestFileAddToRunList(path);
            QVERIFY2(env.window->runList().value(0) == native, qPrintable(name));

            env.window->addFileToActionList(env.file(QStringLiteral("other.ov"), "x = 0;\n"));
            env.page->runActiveFile();
            QVERIFY(env.waitIdle());
            QVERIFY2(env.window->runList().value(0) == native, qPrintable(name));
            QCOMPARE(env.window->runList().count(native), 1);
        }
        QCOMPARE(boxes.texts, QStringList());
        env.closeAll();
    }

    // Debug Main File echoes its command on the prompt line, as a typed
    // command stands, and the console's next line is free for the program.
    void debugEchoStandsAtThePrompt() {
        OVProgramOutput* console = CommandAction::instance()->console();
        QVERIFY(console);
        const QString path = env.file(QStringLiteral("echoed.ov"), "x = 3;\n");
        const QString echo = QStringLiteral("debug ") + QDir::toNativeSeparators(path);
        QVERIFY(QMetaObject::invokeMethod(env.window.get(), "debugMainFile", Q_ARG(QString, path),
                                          Q_ARG(bool, true)));
        int line = -1;
        for (int i = 0; i < console->lines(); ++i)
            if (console->text(i).trimmed() == echo) line = i;
        QVERIFY2(line >= 0, qPrintable(console->text()));
        QVERIFY2(console->promptLines().contains(line), "the echo has no prompt");
        // What the program prints next starts below it.
        CommandAction::instance()->OrvikProgramOutput(QStringLiteral("3.0000000\n"));
        QCOMPARE(console->text(line).trimmed(), echo);
        QCOMPARE(console->text(line + 1).trimmed(), QStringLiteral("3.0000000"));
        QVERIFY(!console->promptLines().contains(line + 1));
    }

    // Every caret action in every kind of place a caret stands: generated
    // over each column of a program's lines, with a variable "y" and an
    // intrinsic "print" in the workspace's reach. Where the caret stands on
    // no name, nothing happens; on the variable, Ctrl+E shows it.
    void caretActionsInEveryContext() {
        CommandAction::instance()->executeCommand(QStringLiteral("y = 1; s = \"t\";"), false, true);
        QVERIFY(env.waitIdle());
        // Each line beside its code alone: strings and comments blanked.
        const QList<QPair<QString, QString>> program = {
            {QStringLiteral("y = 1;"), QStringLiteral("y = 1;")},
            {QStringLiteral("s = \"some text\"; // a note"),
             QStringLiteral("s =            ;          ")},
            {QStringLiteral("z = y + 2.5e3;"), QStringLiteral("z = y + 2.5e3;")},
            {QStringLiteral("/* block */ y;"), QStringLiteral("            y;")},
            {QStringLiteral("  "), QStringLiteral("  ")},
            {QStringLiteral("zz = { 1 2, 3 4 };"), QStringLiteral("zz = { 1 2, 3 4 };")},
            {QStringLiteral("print y;"), QStringLiteral("print y;")},
        };
        QStringList lines;
        for (const auto& line : program) lines << line.first;
        // A name stands at the caret when it touches a column of a name in
        // the code: the column itself, or the one to its left when the
        // column holds no word's character.
        static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
        const auto nameAt = [](const QString& code, int col) {
            const auto inName = [&code](int c) {
                auto it = name.globalMatch(code);
                while (it.hasNext()) {
                    const auto m = it.next();
                    if (c >= m.capturedStart() && c < m.capturedEnd()) return true;
                }
                return false;
            };
            col = std::min(col, int(code.size()) - 1);
            if (col < 0) return false;
            const QChar c = code.at(col);
            if (!c.isLetterOrNumber() && c != QLatin1Char('_') && col > 0) --col;
            return inName(col);
        };
        const QString path = env.file(QStringLiteral("caret.ov"), lines.join("\n").toUtf8() + "\n");
        env.closeAll();
        SourceWindow* window = env.page->open(path, true);
        QVERIFY(window);
        SourceDocument* doc = window->primaryDocument();
        auto* data = findRegisteredObject<MatrixEditor>();

        struct Action {
            const char* name;
            std::function<void()> run;
        };
        const Action actions[] = {
            {"Ctrl+E", [doc] { QTest::keyClick(doc, Qt::Key_E, Qt::ControlModifier); }},
            {"F1", [doc] { QTest::keyClick(doc, Qt::Key_F1); }},
            {"Shift+F1", [doc] { QTest::keyClick(doc, Qt::Key_F1, Qt::ShiftModifier); }},
            {"Ctrl+F1", [doc] { QTest::keyClick(doc, Qt::Key_F1, Qt::ControlModifier); }},
            {"Help on Selected Text",
             [doc] { QMetaObject::invokeMethod(doc, "findHelpIntrinsic"); }},
            {"Inline Help on Selected Text", [doc] { doc->findInlineHelp(); }},
        };
        int cases = 0;
        int answered = 0;
        for (int row = 0; row < lines.size(); ++row) {
            for (int col = 0; col <= lines[row].size(); ++col) {
                for (const Action& action : actions) {
                    BoxRecorder boxes;
                    // F1 on a name may have shown the Help page.
                    env.page->activatePageMode();
                    QTRY_VERIFY(doc->isVisible());
                    QApplication::setActiveWindow(env.window.get());
                    doc->setFocus();
                    doc->setCursorPosition(row, col);
                    const bool onName = nameAt(program[row].second, col);
                    action.run();
                    QTest::qWait(0);
                    QCoreApplication::processEvents();
                    // Only a name may be answered with a box, and then only
                    // with one about that name.
                    if (onName) answered += boxes.texts.size();
                    for (const QString& text : boxes.texts)
                        QVERIFY2(onName,
                                 qPrintable(QStringLiteral("%1 at line %2 column %3: \"%4\"")
                                                .arg(QLatin1String(action.name))
                                                .arg(row)
                                                .arg(col)
                                                .arg(text)));
                    ++cases;
                }
                // The window the variable opened in goes again.
                if (data)
                    for (OrvikSymbolWindow* w : data->symbolWindows()) w->close();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        qInfo("%d caret actions, %d boxes about names", cases, answered);
        // Names were answered (a variable unknown to the help, a name that
        // is no variable): the actions reached the pages.
        QVERIFY(answered > 0);

        // On an intrinsic Ctrl+E says it cannot watch one: the keys reach
        // the document, and a box is seen.
        {
            BoxRecorder boxes;
            env.page->activatePageMode();
            QApplication::setActiveWindow(env.window.get());
            doc->setFocus();
            doc->setCursorPosition(6, 2);
            QTest::keyClick(doc, Qt::Key_E, Qt::ControlModifier);
            QTRY_COMPARE(boxes.texts, QStringList{QStringLiteral("Cannot watch an intrinsic.")});
        }
        // On the variable, Ctrl+E shows it in a window of its own.
        BoxRecorder boxes;
        env.page->activatePageMode();
        QApplication::setActiveWindow(env.window.get());
        doc->setFocus();
        doc->setCursorPosition(0, 0);
        QTest::keyClick(doc, Qt::Key_E, Qt::ControlModifier);
        QTRY_VERIFY(data && !data->symbolWindows().isEmpty());
        QCOMPARE(boxes.texts, QStringList());
        for (OrvikSymbolWindow* w : data->symbolWindows()) w->close();
        env.closeAll();
    }
};

ORVIK_QT_TEST(CaretActionsTest)
#include "caret_actions_test.moc"
