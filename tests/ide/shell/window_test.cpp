// The main window's work across its pages, without the engine: the menu
// bars of the pages, the run controls and their tool tips, the run-list
// menus, the histories and the working directory, the settings written and
// read back, the console moving between pages, files sent by another
// process, and closing with an unsaved document.
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <unistd.h>

#include <functional>
#include <memory>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/commandpage.h"
#include "packages/appinstallwizard.h"
#include "pages/editorpageaccess.h"
#include "pages/errorview.h"
#include "pages/globalstatus.h"
#include "pages/opmainwindow.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/pagehost.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "shell/mainwindow.h"
#include "shell/qtlocalpeer.h"

#ifdef ORVIK_SANITIZE
// The address checker's count of the bytes its allocator has handed out and
// not had back (the compiler ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

int openDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Runs the event loop, as the IDE does, until the condition holds (true) or
// a minute has passed (false); the client's output and end wake it.
bool serveUntil(QProcess& client, const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&client, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    limit.start(60000);
    if (!done()) loop.exec();
    return done();
}

// The memory the process keeps: its resident pages, or under the address
// checker the bytes of the blocks still allocated, since its quarantine
// keeps freed blocks resident for a while.
qint64 keptBytes() {
#ifdef ORVIK_SANITIZE
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
#endif
}

class WindowTestPage : public OrvikPage {
  public:
    WindowTestPage(MainWindow* window, const char* id, const QString& name)
        : OrvikPage(window), m_id(id) {
        setPageName(name);
    }
    Core::Id pageId() const override { return m_id; }
    QVector<int> pageActionIds() const override { return {27, 22, 4}; }

  private:
    Core::Id m_id;
};

// The items of a menu: action ids ("-" a separator, "[title]" a submenu,
// the text of an action without an id).
QStringList menuItems(const QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            items << QStringLiteral("-");
        else if (action->menu())
            items << QLatin1Char('[') + action->menu()->title() + QLatin1Char(']');
        else if (action->data().toInt() > 0)
            items << QString::number(action->data().toInt());
        else
            items << action->text();
    }
    return items;
}

// Answers the next message box with the given button.
void answerNextBox(QMessageBox::StandardButton button, QString* text = nullptr) {
    QTimer::singleShot(0, [button, text] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                if (text) *text = box->text();
                box->button(button)->click();
                return;
            }
        answerNextBox(button, text);
    });
}

} // namespace

// A stand-in for the editor page, registered under the editor page's class
// name: it answers for the active document and records what it is asked
// to open.
class EditorWindow : public QObject, public EditorPageAccess {
    Q_OBJECT
  public:
    QString activePath;
    QStringList opened;
    bool allowClose = true;
    int closeQuestions = 0;

    QString activeDocumentPath() const override { return activePath; }
    bool hasActiveDocument() const override { return !activePath.isEmpty(); }
    bool closeAllDocuments() override {
        ++closeQuestions;
        return allowClose;
    }
    SourceDocument* findSourceDocument(const QString&) const override { return nullptr; }
    SourceDocument* activeDocument(bool) const override { return nullptr; }
    void saveFilesBeforeRun() override {}
    void openAtLine(const QString&, int) override {}
    void selectFunctionInBrowser(const QString&) override {}
    void newDocumentWithText(const QString&) override {}

  public slots:
    void open(const QString& file, bool) {
        opened << file;
        emit openingFile(file);
    }

  signals:
    void openingFile(QString file);
};

class MainWindowPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    EditorWindow m_editor;
    QMap<QString, OrvikPage*> m_testPages;

    QString makeFile(const QString& name) {
        const QString path = m_dir->filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("print 1;\n");
        return path;
    }
    static void setBehaviour(int behaviour) {
        PreferencesData::instance().setRunValue(PreferencesData::CmdRunDebugButtonBehavior,
                                                behaviour);
    }
    QString tip(int id) const { return m_testPages.first()->pageAction(id)->toolTip(); }
    QStringList tipsOnEveryPage(int id) const {
        QStringList tips;
        for (OrvikPage* page : m_window->pages()) tips << page->pageAction(id)->toolTip();
        return tips;
    }

  private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>(
            orvik_qttest::scratchPath(QStringLiteral("win-XXXXXX")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        qputenv("HOME", QFile::encodeName(m_dir->filePath("home")));
        QDir().mkpath(m_dir->filePath("home"));
        QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
        registerObject(&m_editor);
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
        for (const auto& [id, name] :
             {std::pair{"Command", "Command Window"}, std::pair{"Edit", "Editor"},
              std::pair{"Data", "Data Window"}, std::pair{"Graphics", "Graphics Window"},
              std::pair{"Help", "Help Window"}}) {
            auto* page = new WindowTestPage(m_window.get(), id, name);
            m_window->insertPage(Core::Id(id), page);
            m_testPages.insert(id, page);
        }
    }
    void cleanupTestCase() { m_window.reset(); }
    // The window serves every function: each starts with an empty run list.
    void init() {
        m_editor.activePath.clear();
        m_editor.opened.clear();
        m_editor.allowClose = true;
        m_editor.closeQuestions = 0;
        if (!m_window->runList().isEmpty()) {
            answerNextBox(QMessageBox::Yes);
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "clearActionList"));
        }
        QVERIFY(m_window->runList().isEmpty());
    }

    // Every page's menu bar: its menus and their entries in order.
    void menuBarOfEveryPage_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("items");
        const QString recent = "[&Recent Files]";
        const QString dirs = "[Recent Working Directories]";
        const QString tools = "14 15 13 - 16 - 17 18 " + dirs + " - 12";
        const QString edit = "1 2 - 3 4 5 7 8 9";
        QTest::newRow("Edit") << "Edit" << QStringList{"&File", "&Edit",   "&Debug", "&Tools",
                                                       "&View", "&Window", "&Help"}
                              << QStringList{
                                     "27 28 29 65 47 - 30 31 - 32 33 6 - " + recent + " - 21",
                                     edit + " - 34 46",
                                     "57 - 59 60 - 61 62 63 - 64 - Profile Main File\tShift+F5",
                                     "11 " + tools,
                                     "",
                                     "",
                                     "85 88 86"};
        QTest::newRow("Debug") << "Debug"
                               << QStringList{"&File", "&Edit", "&Tools", "&View", "&Help"}
                               << QStringList{"27 28 29 65 47 6 - " + recent + " - 21", edit, tools,
                                              "", "85 88 86"};
        QTest::newRow("Data") << "Data" << QStringList{"&File", "&Edit",   "&Tools",
                                                       "&View", "&Window", "&Help"}
                              << QStringList{"27 28 29 65 47 - 49 50 - - " + recent + " - 21",
                                             edit,
                                             tools,
                                             "",
                                             "",
                                             "85 88 86"};
        QTest::newRow("Graphics") << "Graphics"
                                  << QStringList{"&File", "&Edit", "&Tools", "&View", "&Help"}
                                  << QStringList{"27 28 29 65 47 - 68 69 66 67 - 6 - " + recent +
                                                     " - 21",
                                                 edit, tools, "", "85 88 86"};
        QTest::newRow("Help") << "Help" << QStringList{"&File", "&Edit", "&Tools", "&View", "&Help"}
                              << QStringList{"27 28 29 65 47 6 - " + recent + " - 21", edit, tools,
                                             "", "88 86"};
        QTest::newRow("Command") << "Command"
                                 << QStringList{"&File", "&Edit", "&Tools", "&View", "&Help"}
                                 << QStringList{"27 28 29 65 47 6 - " + recent + " - 21", edit,
                                                tools, "", "85 88 86"};
    }
    void menuBarOfEveryPage() {
        QFETCH(QString, id);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, items);
        m_window->buildMenuBar(Core::Id::fromString(id));
        QMenuBar* bar = m_window->menuBar();
        QStringList titles;
        QStringList contents;
        for (QAction* action : bar->actions()) {
            QVERIFY(action->menu());
            titles << action->menu()->title();
            // The View and Window menus are filled when they open.
            const QString title = action->menu()->title();
            contents << (title == "&View" || title == "&Window"
                             ? QString()
                             : menuItems(action->menu()).join(' '));
        }
        QCOMPARE(titles, menus);
        QCOMPARE(contents, items);
    }

    // Tools > Install Application opens the installation wizard, a fresh
    // one each time, at its first page.
    void installApplicationOpensTheWizard() {
        m_window->buildMenuBar(Core::Id("Command"));
        QAction* install = nullptr;
        for (QAction* menu : m_window->menuBar()->actions())
            if (menu->menu() && menu->menu()->title() == "&Tools")
                for (QAction* action : menu->menu()->actions())
                    if (action->data().toInt() == 14) install = action;
        QVERIFY(install);
        QCOMPARE(install->text(), QStringLiteral("&Install Application"));
        for (int round = 0; round < 2; ++round) {
            QString title;
            int page = -1;
            QTimer poll;
            connect(&poll, &QTimer::timeout, this, [&] {
                auto* wizard = qobject_cast<AppInstallWizard*>(QApplication::activeModalWidget());
                if (!wizard || !wizard->isVisible()) return;
                title = wizard->windowTitle();
                page = wizard->currentId();
                wizard->next();
                wizard->reject();
            });
            poll.start(20);
            install->trigger();
            poll.stop();
            QCOMPARE(title, QStringLiteral("ORVIK Application Installation"));
            QCOMPARE(page, 0);
        }
        QVERIFY(!qobject_cast<AppInstallWizard*>(QApplication::activeModalWidget()));
    }

    // The View menu knows its page and always ends with Reset to Factory
    // Layout.
    void viewMenuEndsWithReset() {
        m_window->buildMenuBar(Core::Id("Data"));
        QMenu* view = nullptr;
        for (QAction* action : m_window->menuBar()->actions())
            if (action->menu()->title() == "&View") view = action->menu();
        QVERIFY(view);
        QMetaObject::invokeMethod(m_window.get(), "updateViewMenu", Q_ARG(QWidget*, view));
        const QStringList items = menuItems(view);
        QVERIFY(items.size() >= 2);
        QCOMPARE(items.mid(items.size() - 2), (QStringList{"-", "20"}));
        // The page's docks are offered by their titles.
        QVERIFY2(items.contains("Error Output"), qPrintable(items.join('|')));
    }

    // The View menu keeps one order of the docks, whatever was switched on
    // last: switching a dock on raises it, which moves it among the
    // window's children.
    void viewMenuKeepsItsOrder() {
        OrvikPage* page = m_testPages.value("Data");
        QList<QDockWidget*> docks;
        for (const char* title : {"Zeta Dock", "Alpha Dock", "Mid Dock"}) {
            auto* dock = new QDockWidget(QString::fromLatin1(title), page->innerWindow());
            dock->setObjectName(QString::fromLatin1(title));
            page->innerWindow()->addDockWidget(Qt::BottomDockWidgetArea, dock);
            docks << dock;
        }
        auto cleanup = qScopeGuard([&] { qDeleteAll(docks); });
        m_window->buildMenuBar(Core::Id("Data"));
        QMenu* view = nullptr;
        for (QAction* action : m_window->menuBar()->actions())
            if (action->menu()->title() == "&View") view = action->menu();
        QVERIFY(view);
        auto dockItems = [&] {
            QMetaObject::invokeMethod(m_window.get(), "updateViewMenu", Q_ARG(QWidget*, view));
            QStringList items;
            for (const QString& item : menuItems(view))
                if (item.endsWith(" Dock")) items << item;
            return items;
        };
        const QStringList first = dockItems();
        // Each dock switched off and on again from the menu.
        for (QDockWidget* dock : docks)
            for (int turn = 0; turn < 2; ++turn) {
                for (QAction* action : view->actions())
                    if (action->text() == dock->windowTitle()) action->trigger();
                QCOMPARE(dockItems(), first);
            }
        // The order is the titles'.
        QCOMPARE(first, (QStringList{"Alpha Dock", "Mid Dock", "Zeta Dock"}));
    }

    void argumentsAfterAMarker_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QStringList>("after");
        const QStringList message{":pwd", "/home/u", ":arguments", "a.oss", "b.plot"};
        QTest::newRow("directory") << message << ":pwd" << QStringList{"/home/u"};
        QTest::newRow("files") << message << ":arguments" << QStringList{"a.oss", "b.plot"};
        QTest::newRow("absent") << message << ":other" << QStringList{};
        QTest::newRow("empty items kept") << QStringList{":arguments", "", "x.oss", ""}
                                          << ":arguments" << QStringList{"", "x.oss", ""};
        QTest::newRow("marker last") << QStringList{"a", ":pwd"} << ":pwd" << QStringList{};
    }
    void argumentsAfterAMarker() {
        QFETCH(QStringList, items);
        QFETCH(QString, marker);
        QFETCH(QStringList, after);
        QCOMPARE(MainWindow::argumentsAfter(items, marker), after);
    }

    void debugModeShowsTheEditorPage() {
        QCOMPARE(m_window->pageForId(Core::Id("Debug")), m_testPages["Edit"]);
        QCOMPARE(m_window->pageForId(Core::Id("Data")), m_testPages["Data"]);
        QCOMPARE(m_window->pageForId(Core::Id("Nowhere")), nullptr);
    }

    // A message with only a text stays until the next one, on every page.
    void statusMessagesReachEveryPage() {
        m_window->globalStatusMsg("Program Finished.");
        for (OrvikPage* page : m_window->pages())
            QCOMPARE(page->innerWindow()->statusBar()->currentMessage(),
                     QStringLiteral("Program Finished."));
        // The engine bridge and the find drawer send theirs through the
        // pages' global status, which the main window takes over.
        ::globalStatusMsg(QStringLiteral("Compiling..."), 0);
        for (OrvikPage* page : m_window->pages())
            QCOMPARE(page->innerWindow()->statusBar()->currentMessage(),
                     QStringLiteral("Compiling..."));
    }

    void runActionsFollowTheEngine() {
        for (bool idle : {false, true}) {
            m_window->setRunActionsEnabled(idle);
            for (OrvikPage* page : m_window->pages()) {
                QCOMPARE(page->pageAction(23)->isEnabled(), idle);
                QCOMPARE(page->pageAction(24)->isEnabled(), idle);
                QCOMPARE(page->pageAction(26)->isEnabled(), !idle);
            }
        }
    }

    // The tool tips of Run, Debug and Edit Main File name the file the
    // buttons act on.
    void runDebugToolTips_data() {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("runList");
        QTest::addColumn<QStringList>("tips");
        const QString ctrlR = QKeySequence("Ctrl+R").toString(QKeySequence::NativeText);
        const QString ctrlD = QKeySequence("Ctrl+D").toString(QKeySequence::NativeText);
        QTest::newRow("0, no document")
            << 0 << false << true
            << QStringList{"No active file", "No active file", "No active file"};
        QTest::newRow("0, document") << 0 << true << false
                                     << QStringList{"Run @doc (" + ctrlR + ")",
                                                    "Debug @doc (" + ctrlD + ")", "Edit @doc (F7)"};
        QTest::newRow("1, empty list")
            << 1 << true << false
            << QStringList{"No recent file", "No recent file", "No recent file"};
        QTest::newRow("1, list") << 1 << true << true
                                 << QStringList{"Run @head (F5)", "Debug @head (F6)",
                                                "Edit @head (F7)"};
    }
    void runDebugToolTips() {
        QFETCH(int, behaviour);
        QFETCH(bool, document);
        QFETCH(bool, runList);
        QFETCH(QStringList, tips);
        const QString doc = makeFile("doc.oss");
        const QString head = makeFile("head.oss");
        setBehaviour(behaviour);
        m_editor.activePath = document ? doc : QString();
        if (runList) {
            m_window->addFileToActionList(head);
        } else if (!m_window->runList().isEmpty()) {
            answerNextBox(QMessageBox::Yes);
            QMetaObject::invokeMethod(m_window.get(), "clearActionList");
        }
        m_window->updateRunDebugTooltips();
        for (QString& t : tips) t.replace("@doc", doc).replace("@head", head);
        QCOMPARE(tipsOnEveryPage(23), QVector<QString>(m_window->pages().size(), tips[0]).toList());
        QCOMPARE(tip(24), tips[1]);
        QCOMPARE(tip(25), tips[2]);
    }

    // The Run, Debug and Edit drop-downs: the run list, the head with its
    // key, and the active document's entry last.
    void runListMenus_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("last");
        QTest::newRow("Run") << "Run"
                             << "F5"
                             << "Current File\t" +
                                    QKeySequence("Ctrl+R").toString(QKeySequence::NativeText);
        QTest::newRow("Debug") << "Debug"
                               << "F6"
                               << "Current File\t" +
                                      QKeySequence("Ctrl+D").toString(QKeySequence::NativeText);
        QTest::newRow("Edit") << "Edit"
                              << "F7"
                              << "Add to List";
    }
    void runListMenus() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(QString, last);
        const QString a = makeFile("a.oss"), b = makeFile("b.oss"), c = makeFile("c.oss");
        for (const QString& f : {a, b, c}) m_window->addFileToActionList(f);
        m_editor.activePath = a;
        QMenu menu(title);
        menu.addAction("stale");
        QMetaObject::invokeMethod(m_window.get(), "updateActionListMenu", Q_ARG(QWidget*, &menu));
        const QList<QAction*> actions = menu.actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions[0]->text(), c + "\t" + key);
        QCOMPARE(actions[0]->data().toString(), c);
        QCOMPARE(actions[1]->text(), b);
        QCOMPARE(actions[2]->text(), a);
        QCOMPARE(actions[2]->data().toString(), a);
        QCOMPARE(actions[3]->text(), last);
        QVERIFY(actions[3]->data().isNull());

        // Without an active document there is no last entry.
        m_editor.activePath.clear();
        QMetaObject::invokeMethod(m_window.get(), "updateActionListMenu", Q_ARG(QWidget*, &menu));
        QCOMPARE(menu.actions().size(), 3);
    }

    // Choosing from the Edit menu opens the file without changing the run
    // list; "Add to List" puts the active document at the head.
    void editMenuChoices() {
        const QString a = makeFile("ea.oss"), b = makeFile("eb.oss");
        m_window->addFileToActionList(a);
        m_window->addFileToActionList(b);
        QAction open("x");
        open.setData(a);
        QMetaObject::invokeMethod(m_window.get(), "editFileFromMenu", Q_ARG(QAction*, &open));
        QCOMPARE(m_editor.opened, QStringList{a});
        QCOMPARE(m_window->runList().mid(0, 2), (QStringList{b, a}));

        const QString doc = makeFile("edoc.oss");
        m_editor.activePath = doc;
        QAction add("Add to List");
        QMetaObject::invokeMethod(m_window.get(), "editFileFromMenu", Q_ARG(QAction*, &add));
        QCOMPARE(m_window->runList().front(), doc);
        QCOMPARE(m_editor.opened, QStringList{a});

        // A document that is not a file on disk adds nothing.
        m_editor.activePath = m_dir->filePath("unsaved.oss");
        QMetaObject::invokeMethod(m_window.get(), "editFileFromMenu", Q_ARG(QAction*, &add));
        QCOMPARE(m_window->runList().front(), doc);
    }

    // Edit Main File takes the head of the run list and opens it; with an
    // empty run list nothing happens.
    void editMainFileTakesTheHead() {
        const QString a = makeFile("main.oss");
        m_window->addFileToActionList(a);
        QMetaObject::invokeMethod(m_window.get(), "editMainFile", Q_ARG(QString, QString()));
        QCOMPARE(m_editor.opened, QStringList{a});
    }

    void recentFileList() {
        QStringList files;
        for (int i = 0; i < 21; ++i) files << makeFile(QStringLiteral("r%1.oss").arg(i));
        for (const QString& f : files) m_window->addFileToRecentList(f);
        QCOMPARE(m_window->recentFiles().size(), 20);
        QCOMPARE(m_window->recentFiles().front(), files[20]);
        QVERIFY(!m_window->recentFiles().contains(files[0]));
        // Moved to the front, the length unchanged.
        m_window->addFileToRecentList(files[5]);
        QCOMPARE(m_window->recentFiles().front(), files[5]);
        QCOMPARE(m_window->recentFiles().size(), 20);
        QCOMPARE(m_window->recentFiles().count(files[5]), 1);
        // A relative name of an existing file is the same entry as its
        // absolute path.
        const QString old = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        m_window->addFileToRecentList("r7.oss");
        QDir::setCurrent(old);
        QCOMPARE(m_window->recentFiles().front(), files[7]);
        QCOMPARE(m_window->recentFiles().count(files[7]), 1);
        QCOMPARE(m_window->recentFiles().size(), 20);

        QMenu menu;
        QMetaObject::invokeMethod(m_window.get(), "updateRecentFilesMenu", Q_ARG(QWidget*, &menu));
        QCOMPARE(menu.actions().size(), 20);
        QCOMPARE(menu.actions().front()->text(), files[7]);
    }

    void runListDropsWhatIsNoProgramFile() {
        const QStringList before = m_window->runList();
        m_window->addFileToActionList(m_dir->filePath("missing.oss"));
        m_window->addFileToActionList(QString());
        QCOMPARE(m_window->runList(), before);
        QStringList files;
        for (int i = 0; i < 21; ++i) files << makeFile(QStringLiteral("p%1.oss").arg(i));
        for (const QString& f : files) m_window->addFileToActionList(f);
        QCOMPARE(m_window->runList().size(), 20);
        QCOMPARE(m_window->runList().front(), files[20]);
        QCOMPARE(m_window->runList().back(), files[1]);
    }

    void clearRunListAsksFirst() {
        m_window->addFileToActionList(makeFile("keep.oss"));
        QString question;
        answerNextBox(QMessageBox::No, &question);
        QMetaObject::invokeMethod(m_window.get(), "clearActionList");
        QCOMPARE(question,
                 QStringLiteral("Would you like to clear the action list? This can not be undone"));
        QVERIFY(!m_window->runList().isEmpty());
        answerNextBox(QMessageBox::Yes);
        QMetaObject::invokeMethod(m_window.get(), "clearActionList");
        QVERIFY(m_window->runList().isEmpty());
    }

    void workingDirectoryHistory() {
        QStringList dirs;
        for (int i = 0; i < 12; ++i) {
            dirs << QDir::toNativeSeparators(m_dir->filePath(QStringLiteral("wd%1").arg(i)));
            QDir().mkpath(dirs.back());
        }
        QSignalSpy changes(m_window.get(), &MainWindow::currentWorkingDirectoryUpdated);
        for (const QString& d : dirs) m_window->setWorkingDirectory(d);
        QCOMPARE(changes.count(), 12);
        QCOMPARE(QDir::currentPath(), dirs[11]);
        QStringList expected;
        for (int i = 11; i >= 2; --i) expected << dirs[i];
        QCOMPARE(m_window->workingDirectories(), expected);
        // The widest item plus 40 pixels.
        int widest = 0;
        for (const QString& d : expected)
            widest = std::max(widest, m_window->workDirCombo()->fontMetrics().horizontalAdvance(d));
        QCOMPARE(m_window->workDirCombo()->width(), widest + 40);
        // The current directory again: the same items, the box untouched,
        // and the directory announced as before.
        QSignalSpy inserted(m_window->workDirCombo()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(m_window->workDirCombo()->model(), &QAbstractItemModel::rowsRemoved);
        m_window->setWorkingDirectory(dirs[11] + "  ");
        QCOMPARE(m_window->workingDirectories(), expected);
        QCOMPARE(inserted.count() + removed.count(), 0);
        QCOMPARE(changes.count(), 13);
        // An older one moves to the front.
        m_window->setWorkingDirectory(dirs[5]);
        QCOMPARE(m_window->workingDirectories().front(), dirs[5]);
        QCOMPARE(m_window->workingDirectories().size(), 10);
        QCOMPARE(m_window->workDirCombo()->currentText(), dirs[5]);

        QMenu menu;
        QMetaObject::invokeMethod(m_window.get(), "updateWorkingDirMenu", Q_ARG(QWidget*, &menu));
        QCOMPARE(menu.actions().size(), 10);

        QMetaObject::invokeMethod(m_window.get(), "clearWorkingDirectoryList");
        QCOMPARE(m_window->workingDirectories(), QStringList{dirs[5]});
    }

    // A directory that cannot be made current changes nothing; only a
    // change through a signal says so.
    void unusableDirectory() {
        const QString good = m_dir->filePath("good");
        QDir().mkpath(good);
        m_window->setWorkingDirectory(good);
        const QStringList before = m_window->workingDirectories();
        const QString missing = m_dir->filePath("no/such/dir");
        m_window->setWorkingDirectory(missing);
        QCOMPARE(m_window->workingDirectories(), before);
        QCOMPARE(QDir::currentPath(), good);

        QString text;
        answerNextBox(QMessageBox::Ok, &text);
        // Through the combo box's signal, as a user's choice arrives.
        QMetaObject::invokeMethod(m_window->workDirCombo(), "activated", Q_ARG(QString, missing));
        QCOMPARE(text, "Could not set current working directory to: " + missing);
        QCOMPARE(QDir::currentPath(), good);

        // A listed directory that has gone since, chosen in the box with the
        // arrow key: the box, which made the item current as it emitted
        // its choice, shows the directory that stays current again.
        const QString gone = m_dir->filePath("gone");
        QDir().mkpath(gone);
        m_window->setWorkingDirectory(gone);
        m_window->setWorkingDirectory(good);
        QVERIFY(QDir(gone).removeRecursively());
        QComboBox* box = m_window->workDirCombo();
        const QStringList listed = m_window->workingDirectories();
        QCOMPARE(listed.value(0), good);
        QCOMPARE(listed.value(1), gone);
        text.clear();
        answerNextBox(QMessageBox::Ok, &text);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(text, "Could not set current working directory to: " + gone);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), good);
        QCOMPARE(m_window->workingDirectories(), listed);
        QCOMPARE(QDir::currentPath(), good);
    }

    // Every road by which a user or the engine names a listed directory
    // that has gone since: the message comes, and the box keeps its items
    // with the current directory shown as item 0.
    void goneDirectoryByEveryRoad_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("box, arrow key") << "key";
        QTest::newRow("box, list chosen") << "popup";
        QTest::newRow("Recent Working Directories") << "menu";
    }
    void goneDirectoryByEveryRoad() {
        QFETCH(QString, road);
        const QString good = m_dir->filePath("road-good");
        const QString gone = m_dir->filePath("road-gone-" + road);
        QDir().mkpath(good);
        QDir().mkpath(gone);
        m_window->setWorkingDirectory(gone);
        m_window->setWorkingDirectory(good);
        QVERIFY(QDir(gone).removeRecursively());
        QComboBox* box = m_window->workDirCombo();
        const QStringList listed = m_window->workingDirectories();
        QCOMPARE(listed.value(1), gone);

        QString text;
        answerNextBox(QMessageBox::Ok, &text);
        if (road == "key") {
            QTest::keyClick(box, Qt::Key_Down);
        } else if (road == "popup") {
            // The item made current and announced as the list does when
            // the user clicks it.
            box->setCurrentIndex(1);
            QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(QString, gone)));
        } else {
            QMenu menu;
            QVERIFY(QMetaObject::invokeMethod(m_window.get(), "updateWorkingDirMenu",
                                              Q_ARG(QWidget*, &menu)));
            QCOMPARE(menu.actions().size(), listed.size());
            QCOMPARE(menu.actions().value(1)->text(), gone);
            // The page menus hand the chosen item on through their signal.
            connect(&menu, SIGNAL(triggered(QAction*)), m_window.get(),
                    SLOT(setWorkDirFromMenu(QAction*)));
            menu.actions().value(1)->trigger();
        }
        QCOMPARE(text, "Could not set current working directory to: " + gone);
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), good);
        QCOMPARE(m_window->workingDirectories(), listed);
        QCOMPARE(QDir::currentPath(), good);
    }

    // The folders below the shell (the project view, the search in files)
    // follow the working directory through the registered window's page
    // host, for as long as their receiver lives.
    void workingDirectoryFollowedThroughThePageHost() {
        PageHost* host = PageHost::registered();
        QVERIFY(host == static_cast<PageHost*>(m_window.get()));
        const QString a = m_dir->filePath("follow/a"), b = m_dir->filePath("follow/b");
        QDir().mkpath(a);
        QDir().mkpath(b);
        QStringList seen;
        auto receiver = std::make_unique<QObject>();
        host->followWorkingDirectory(receiver.get(),
                                     [&seen](const QString& path) { seen << path; });
        m_window->setWorkingDirectory(a);
        QCOMPARE(seen, QStringList{a});
        receiver.reset();
        m_window->setWorkingDirectory(b);
        QCOMPARE(seen, QStringList{a});
    }

    void clearWorkingDirectoriesOfAnEmptyBox() {
        m_window->workDirCombo()->clear();
        QMetaObject::invokeMethod(m_window.get(), "clearWorkingDirectoryList");
        QCOMPARE(m_window->workingDirectories(), QStringList{QString()});
    }

    // The lists, the working directory and the mode go to the settings at
    // closing and come back, in their order, in a new window.
    void settingsWrittenAndReadBack() {
        const QString a = makeFile("s/a.oss"), b = makeFile("s/b.oss"),
                      gone = makeFile("s/gone.oss");
        const QString d1 = m_dir->filePath("s"), d2 = m_dir->filePath("home");
        m_window->addFileToRecentList(a);
        m_window->addFileToRecentList(b);
        for (const QString& f : {gone, a, b}) m_window->addFileToActionList(f);
        m_window->setWorkingDirectory(d2);
        m_window->setWorkingDirectory(d1);
        const QStringList recent = m_window->recentFiles();
        m_window->writeSettings(Core::Id("Data"));
        QFile::remove(gone);

        QSettings file(m_dir->filePath("config/Tavmor Systems, Inc./ORVIK.conf"),
                       QSettings::IniFormat);
        QCOMPARE(file.value("26/x64/Main/NavId").toString(), QStringLiteral("Data"));
        QCOMPARE(file.value("26/x64/Main/RecentFileList").toStringList(), recent);
        QCOMPARE(file.value("26/x64/Main/CurrentWorkDir").toString(), d1);
        QVERIFY(!file.value("26/x64/Main/Geometry").toByteArray().isEmpty());

        MainWindow second({"orvik"});
        second.readSettings();
        QCOMPARE(second.recentFiles(), recent);
        // The deleted file does not come back.
        QCOMPARE(second.runList(), (QStringList{b, a}));
        // The two folders just used lead the list, the latest first (what an
        // earlier function of the run left may follow, or be gone).
        QCOMPARE(second.workingDirectories().mid(0, 2), (QStringList{d1, d2}));
        QCOMPARE(QDir::currentPath(), d1);
    }

    // Values of the wrong type count as absent; nothing breaks.
    void settingsOfTheWrongType() {
        {
            std::unique_ptr<QSettings> settings(MainWindow::createSettings());
            settings->clear();
            settings->setValue("26/x64/Main/RecentFileList", 42);
            settings->setValue("26/x64/Main/WindowState", "maybe");
            settings->setValue("26/x64/Main/Geometry", "not a geometry");
            settings->setValue("26/x64/Main/CurrentWorkDir", m_dir->filePath("nowhere"));
        }
        const QString before = QDir::currentPath();
        MainWindow second({"orvik"});
        second.readSettings();
        QCOMPARE(second.recentFiles(), QStringList());
        QVERIFY(!second.isMaximized());
        QCOMPARE(QDir::currentPath(), before);
    }

    // A fresh start works in orvik26 of the home directory.
    void freshStartWorksInOrvik26() {
        {
            std::unique_ptr<QSettings> settings(MainWindow::createSettings());
            settings->clear();
        }
        const QString home = QDir::toNativeSeparators(m_dir->filePath("home/orvik26"));
        QDir().mkpath(home);
        MainWindow second({"orvik"});
        second.readSettings();
        QCOMPARE(QDir::currentPath(), home);
        QVERIFY(second.recentFiles().isEmpty());
        QVERIFY(second.runList().isEmpty());
    }

    // After a factory reset the window's layout is not written, the lists
    // are.
    void afterAFactoryResetOnlyTheListsAreWritten() {
        {
            std::unique_ptr<QSettings> settings(MainWindow::createSettings());
            settings->setValue("26/x64/Main/State", QByteArray("old"));
            settings->setValue("Other/Key", 1);
        }
        m_window->addFileToRecentList(makeFile("reset.oss"));
        answerNextBox(QMessageBox::Cancel);
        m_window->resetAllSettings();
        QVERIFY(!CommandAction::instance()->settingsReset);
        {
            std::unique_ptr<QSettings> settings(MainWindow::createSettings());
            QCOMPARE(settings->value("Other/Key").toInt(), 1);
        }
        m_window->show();
        QString text;
        answerNextBox(QMessageBox::Ok, &text);
        m_window->resetAllSettings();
        QCOMPARE(text, QStringLiteral(
                           "ORVIK must be restarted. This operation will close the application."));
        QVERIFY(CommandAction::instance()->settingsReset);
        QVERIFY(!m_window->isVisible());
        std::unique_ptr<QSettings> settings(MainWindow::createSettings());
        QVERIFY(!settings->contains("Other/Key"));
        QVERIFY(!settings->contains("26/x64/Main/State"));
        QVERIFY(!settings->contains("26/x64/Main/Geometry"));
        QCOMPARE(settings->value("26/x64/Main/RecentFileList").toStringList().front(),
                 m_dir->filePath("reset.oss"));
        CommandAction::instance()->settingsReset = false;
    }

    // The editor's save question: Cancel keeps the IDE open.
    void closingWithAnUnsavedDocument() {
        m_window->show();
        m_editor.allowClose = false;
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_editor.closeQuestions, 1);
        m_editor.allowClose = true;
        QVERIFY(m_window->close());
        QVERIFY(!m_window->isVisible());
    }

    // Files sent by another process: relative names against the sender's
    // directory, for editing; before the argument pass they join it.
    void filesFromAnotherProcess() {
        const QString x = makeFile("sent/x.oss");
        auto* socket = new QObject;
        QPointer<QObject> guard(socket);
        m_window->remoteArguments(":pwd|" + m_dir->filePath("sent") + "|:arguments|x.oss", socket);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QVERIFY(m_editor.opened.isEmpty());
        QCOMPARE(m_window->arguments(), (QStringList{"orvik", "--edit", x}));

        // Messages that name no file release their socket too, and add
        // nothing to the arguments.
        for (const QString& text : {QString(), QStringLiteral("|"), QStringLiteral(":pwd|/tmp"),
                                    QStringLiteral(":arguments")}) {
            QPointer<QObject> other(new QObject(this));
            m_window->remoteArguments(text, other);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(other.isNull(), qPrintable(text));
        }
        QCOMPARE(m_window->arguments(), (QStringList{"orvik", "--edit", x}));
    }

    // A local client that floods the IDE's socket with empty and short
    // messages: the IDE closes every connection even while the client holds
    // its end open, and its descriptors and memory stay where they were.
    void floodOfEmptyMessages() {
        // The socket and its lock file go into the test's folder.
        const QByteArray oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
        const auto restore = qScopeGuard([&oldTemporary] {
            if (oldTemporary.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemporary);
        });
        SharedTools::QtLocalPeer peer(
            nullptr, QStringLiteral("ORVIK-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(!peer.ownedByOtherProcess());
        connect(&peer, &SharedTools::QtLocalPeer::messageReceived, m_window.get(),
                &MainWindow::remoteArguments);
        // The client of peer_client.py in one of its modes, on this process's
        // socket, with empty and short messages in turn.
        const auto startClient = [](QProcess& client, const char* mode, int count) {
            client.start(
                QStringLiteral("python3"),
                {QStringLiteral(PEER_CLIENT), QString::number(QCoreApplication::applicationPid()),
                 QLatin1String(mode), QString::number(count), QString(), QStringLiteral("|"),
                 QStringLiteral(":pwd"), QStringLiteral(":arguments"), QStringLiteral("x")});
        };
        const QStringList arguments = m_window->arguments();
        const int descriptors = openDescriptors();
        QProcess hold;
        startClient(hold, "hold", 400);
        QVERIFY(serveUntil(hold, [&hold] { return hold.canReadLine(); }));
        QCOMPARE(hold.readLine().trimmed(), QByteArray("held 400"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The client's pipes and a socket still in hand may add a few.
        QVERIFY2(openDescriptors() < descriptors + 20,
                 qPrintable(QString::number(openDescriptors() - descriptors)));
        QVERIFY(serveUntil(hold, [&hold] { return hold.state() == QProcess::NotRunning; }));
        QCOMPARE(hold.readAll().trimmed(), QByteArray("closed 400"));

        const qint64 kept = keptBytes();
        QProcess flood;
        startClient(flood, "flood", 5000);
        QVERIFY(serveUntil(flood, [&flood] { return flood.state() == QProcess::NotRunning; }));
        QCOMPARE(flood.readAll().trimmed(), QByteArray("acked 5000"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A socket kept per message is about 12 KB: 5000 of them are 60 MB.
        QVERIFY2(keptBytes() - kept < 20 * 1024 * 1024,
                 qPrintable(QString::number(keptBytes() - kept)));
        QVERIFY(openDescriptors() < descriptors + 20);
        QCOMPARE(m_window->arguments(), arguments);
    }
};

ORVIK_QT_TEST(MainWindowPagesTest)

// The one console moves into the program-output dock of the page in front
// and leaves a still picture in the dock of the page it left.
class MainWindowConsoleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
    CommandPage* m_command = nullptr;
    OrvikPage* m_data = nullptr;

  private slots:
    void initTestCase() {
        m_dir = std::make_unique<QTemporaryDir>(
            orvik_qttest::scratchPath(QStringLiteral("con-XXXXXX")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
        m_command = new CommandPage(m_window.get());
        m_window->insertPage(Core::Id("Command"), m_command);
        m_data = new WindowTestPage(m_window.get(), "Data", "Data Window");
        m_window->insertPage(Core::Id("Data"), m_data);
        auto* central = new QWidget;
        auto* layout = new QHBoxLayout(central);
        layout->addWidget(m_command);
        layout->addWidget(m_data);
        m_window->setCentralWidget(central);
        m_window->resize(1200, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanupTestCase() { m_window.reset(); }

    void consoleMovesAndLeavesAPicture() {
        QWidget* console = m_command->consoleWidget();
        m_window->movePgmToPage(nullptr, m_command);
        QCOMPARE(m_command->pgmDock()->widget(), console);
        QCOMPARE(m_window->pgmPage(), m_command);
        QVERIFY(MainWindow::isDockShown(m_command->pgmDock(), m_command->innerWindow()));

        // The data page in front, its dock shown: the console goes there.
        m_data->pgmDock()->show();
        QVERIFY(MainWindow::isDockShown(m_data->pgmDock(), m_data->innerWindow()));
        const QSize before = console->size();
        m_window->movePgmToPage(m_command, m_data);
        QCOMPARE(m_data->pgmDock()->widget(), console);
        QCOMPARE(m_window->pgmPage(), m_data);
        QCOMPARE(m_window->activePage(), m_data);
        auto* picture = qobject_cast<QLabel*>(m_command->pgmDock()->widget());
        QVERIFY(picture);
        QCOMPARE(picture->pixmap(Qt::ReturnByValue).size(), before * m_window->devicePixelRatioF());

        // Back: the picture goes, the console returns.
        QPointer<QLabel> gone(picture);
        m_window->movePgmToPage(m_data, m_command);
        QCOMPARE(m_command->pgmDock()->widget(), console);
        QVERIFY(gone.isNull());
    }

    // A page whose dock is hidden does not take the console.
    void hiddenDockKeepsTheConsoleWhereItIs() {
        QWidget* console = m_command->consoleWidget();
        m_window->movePgmToPage(nullptr, m_command);
        m_data->pgmDock()->hide();
        m_window->movePgmToPage(m_command, m_data);
        QCOMPARE(m_command->pgmDock()->widget(), console);
        QCOMPARE(m_window->activePage(), m_data);
    }
};

ORVIK_QT_TEST(MainWindowConsoleTest)
#include "window_test.moc"
