// The page base class inside the stand-in main window (standin/), with test pages: the page
// action table and its identity rules, the page menus, the generic edit
// operations with the exact clipboard texts, undocking and docking between
// two pages in their modes, and the page layout in a scratch settings
// folder written by one page and restored by the next.
#include <Qsci/qsciscintilla.h>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QTreeWidget>

#include <memory>

#include "../editor/editor_env.h"
#include "canvasbase/iconfactory.h"
#include "editorbase/abstractqsciscintilla.h"
#include "common/idehelpers.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "pages/editorpageaccess.h"
#include "pages/opmainwindow.h"
#include "pages/orvikpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovpushbutton.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace {

// A minimal page whose id, name and tool bar actions the test chooses. Its search does nothing but
// count, so a test can tell whether an action reached the page.
class TestPage : public OrvikPage {
  public:
    TestPage(MainWindow* window, const char* id, const QString& name, QVector<int> tools = {})
        : OrvikPage(window), m_id(id), m_tools(std::move(tools)) {
        setPageName(name);
    }
    Core::Id pageId() const override { return m_id; }
    // The order given here is the order of the buttons on the page's tool bar once the page is
    // undocked.
    QVector<int> pageActionIds() const override { return m_tools; }
    void doFind() override { ++finds; }
    int finds = 0;

  private:
    Core::Id m_id;
    QVector<int> m_tools;
};

// Portable text reads the same on each platform and in each language, so it can be compared with
// literals; an action without a key gives an empty string.
QString keys(const QAction* action) {
    return action->shortcut().toString(QKeySequence::PortableText);
}

// QIcon has no equality operator, so the rendered 16 by 16 pixels are compared. Two null icons are
// equal, and a null one never equals a drawn one.
bool sameIcon(const QIcon& a, const QIcon& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

} // namespace

// A stand-in for the editor page: registered under the editor page's class
// name, it receives the editor's page actions and the function browser's
// lookups.
class EditorWindow : public QObject, public EditorPageAccess {
    Q_OBJECT
  public:
    int browsers = 0;
    // The names asked for, in call order, so a test sees a repeated lookup as well as a wrong one.
    QStringList lookups;

    void selectFunctionInBrowser(const QString& name) override { lookups << name; }
    SourceDocument* findSourceDocument(const QString&) const override { return nullptr; }
    // There is no active document, so a word lookup has no source document to turn to here.
    SourceDocument* activeDocument(bool) const override { return nullptr; }
    void saveFilesBeforeRun() override {}
    QString activeDocumentPath() const override { return QString(); }
    bool hasActiveDocument() const override { return false; }
    void openAtLine(const QString&, int) override {}
    bool closeAllDocuments() override { return true; }
    void newDocumentWithText(const QString&) override {}

  public slots:
    // It has to be a slot for page actions to be connected to it; the counter shows how many
    // triggers arrived.
    void showSourceBrowser() { ++browsers; }
};

// The tests share one main window and one settings folder, both made in initTestCase, and build
// their own pages on top. Pages that save or read a layout need distinct names, because the
// settings group comes from the name.
class OrvikPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;
    // Declared after the folder, so that even without the explicit reset it is destroyed first,
    // while the folder still exists.
    std::unique_ptr<MainWindow> m_window;

  private slots:
    void initTestCase() {
        // The six X are replaced by random characters, so runs side by side get separate folders;
        // the folder is removed with the object.
        m_config = std::make_unique<QTemporaryDir>(
            orvik_qttest::scratchPath(QStringLiteral("cfg-XXXXXX")));
        // This must come before the first use of QSettings, which works out its base folder once;
        // set later, the tests would read and write the user's own settings.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        // The two names become the folder and the file name of the settings, and the layout test
        // opens the file by that path.
        QCoreApplication::setOrganizationName(QStringLiteral("Tavmor Systems, Inc."));
        QCoreApplication::setApplicationName(QStringLiteral("ORVIK"));
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
    }
    // Widgets must be gone before the application object, so the window is not left to the
    // destructor of the test object.
    void cleanupTestCase() { m_window.reset(); }

    // Each row is an action id with what a freshly made action must carry. In the number columns,
    // icon 0 means no icon, type -1 no "type" property and submenu 0 no menu.
    void actionTable_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("data");
        QTest::addColumn<QString>("flags"); // c checkable, C checked, d disabled, m icon in menu
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("submenu");
        // The standard keys differ between platforms, so they are looked up rather than spelled
        // out, and may turn out empty.
        const QString undo = QKeySequence(QKeySequence::Undo).toString(QKeySequence::PortableText);
        const QString find = QKeySequence(QKeySequence::Find).toString(QKeySequence::PortableText);
        const QString quit = QKeySequence(QKeySequence::Quit).toString(QKeySequence::PortableText);
        QTest::newRow("0") << 0 << ""
                           << ""
                           << "" << 0 << 0 << "" << -1 << 0;
        QTest::newRow("1") << 1 << "&Undo"
                           << "Undo last action" << undo << 33 << 1 << "" << -1 << 0;
        QTest::newRow("4") << 4 << "&Copy"
                           << "Copy the current selection's contents to the clipboard"
                           << QKeySequence(QKeySequence::Copy).toString(QKeySequence::PortableText)
                           << 19 << 4 << "" << -1 << 0;
        QTest::newRow("7") << 7 << "&Find"
                           << "Locate text in current document" << find << 6 << 7 << "" << -1 << 0;
        QTest::newRow("8") << 8 << "Find Ne&xt"
                           << "Find next result from current search"
                           << "F3" << 109 << 8 << "" << -1 << 0;
        QTest::newRow("9") << 9 << "Ad&vanced Search"
                           << "Advanced Search"
                           << "Ctrl+Shift+F" << 5 << 9 << "" << -1 << 0;
        // The last column is a menu id, not an action id: action 10 opens menu 3.
        QTest::newRow("10") << 10 << "&Recent Files"
                            << "List recent files"
                            << "" << 0 << 10 << "" << -1 << 3;
        QTest::newRow("11") << 11 << "&Locate"
                            << "Locate file"
                            << "Ctrl+K" << 0 << 11 << "" << -1 << 0;
        QTest::newRow("19") << 19 << "Recent Working Directories"
                            << "List recent working directories"
                            << "" << 0 << 19 << "" << -1 << 4;
        // No status tip: the status tip stays empty.
        QTest::newRow("20") << 20 << "Reset to Factory Layout"
                            << ""
                            << "" << 0 << 20 << "" << -1 << 0;
        QTest::newRow("21") << 21 << "E&xit"
                            << "Exit ORVIK" << quit << 0 << 21 << "" << -1 << 0;
        QTest::newRow("23") << 23 << "Run &Main File"
                            << "Run Main File"
                            << "" << 8 << 23 << "" << -1 << 5;
        QTest::newRow("25") << 25 << "Edit &Main File"
                            << "Edit File"
                            << "" << 2 << 25 << "" << -1 << 7;
        // Stopping starts out disabled, as does stepping in row 61; something else has to enable
        // them.
        QTest::newRow("26") << 26 << "&Stop Program"
                            << "Stop Current Program"
                            << "" << 4 << 26 << "d" << -1 << 0;
        QTest::newRow("30") << 30 << "Cl&ose"
                            << "Close the active window"
                            << "Ctrl+W" << 0 << 30 << "" << -1 << 0;
        // Save As keeps its key where the platform's standard keys leave
        // it without one.
        QTest::newRow("33") << 33 << "Save &As..."
                            << "Save the document under a new name"
                            << "Ctrl+Shift+S" << 36 << 33 << "" << -1 << 0;
        QTest::newRow("38") << 38 << ""
                            << "Insert new split with current orientation"
                            << "" << 0 << 38 << "" << -1 << 0;
        // The key is written into the label after the tab, and the shortcut column stays empty:
        // the action shows the key without owning it.
        QTest::newRow("39") << 39 << "Go Back\tAlt+Left"
                            << ""
                            << "" << 22 << 39 << "m" << -1 << 0;
        // The label is built with the native spelling of the key, because that is what a user
        // reads in the menu; a literal would fail on a platform that writes keys differently.
        QTest::newRow("41") << 41
                            << "Previous Open Document\t" + QKeySequence(int(Qt::CTRL) |
                                                                         int(Qt::SHIFT) |
                                                                         int(Qt::Key_AsciiTilde))
                                                                .toString(QKeySequence::NativeText)
                            << ""
                            << "" << 0 << 41 << "" << -1 << 0;
        QTest::newRow("56") << 56
                            << "Next Open Document\t" +
                                   QKeySequence(int(Qt::CTRL) | int(Qt::Key_AsciiTilde))
                                       .toString(QKeySequence::NativeText)
                            << ""
                            << "" << 0 << 56 << "" << -1 << 0;
        QTest::newRow("60") << 60
                            << "Examine Variable\t" +
                                   QKeySequence("Ctrl+E").toString(QKeySequence::NativeText)
                            << "View a variable"
                            << "" << 10 << 60 << "" << -1 << 0;
        // Here the key is in the label and is also a real shortcut, unlike the rows with a tab.
        QTest::newRow("61") << 61 << "Step In (F8)"
                            << "Step In to Statement"
                            << "F8" << 26 << 61 << "d" << -1 << 0;
        // From here to row 80 the data is not the id but a small number of its own, so code that
        // reads an id from the data must not be handed these actions.
        QTest::newRow("73") << 73 << "&Zoom/Pan Plot"
                            << "Zoom/Pan Plot"
                            << "" << 34 << 1 << "c" << -1 << 0;
        // The capital C makes this one checked from the start, and so its data is 0 while the zoom
        // action has 1.
        QTest::newRow("74") << 74 << "&Revise Layout"
                            << "Revise Layout"
                            << "" << 9 << 0 << "cC" << -1 << 0;
        // The shapes share data 2 and are told apart by the "type" property: 3 for the arrow, 0
        // for the rectangle, 1 for the ellipse.
        QTest::newRow("76") << 76 << "Add Arrow"
                            << "Add Arrow"
                            << "" << 40 << 2 << "c" << 3 << 0;
        // Type 0 is a real value, which is why a missing property is written as -1 in this table
        // and not as 0.
        QTest::newRow("78") << 78 << "Add Rectangle"
                            << "Add Rectangle"
                            << "" << 41 << 2 << "c" << 0 << 0;
        QTest::newRow("79") << 79 << "Add Ellipse"
                            << "Add Ellipse"
                            << "" << 42 << 2 << "c" << 1 << 0;
        QTest::newRow("80") << 80 << "Add Text"
                            << "Add Text"
                            << "" << 43 << 3 << "c" << -1 << 0;
        QTest::newRow("81") << 81 << "Graph Settings"
                            << "Toggle Graph Settings"
                            << "" << 50 << 81 << "c" << -1 << 0;
        QTest::newRow("83") << 83 << "&Back"
                            << ""
                            << QKeySequence(QKeySequence::Back).toString(QKeySequence::PortableText)
                            << 22 << 83 << "d" << -1 << 0;
        QTest::newRow("88") << 88 << "&Check for Updates"
                            << ""
                            << "" << 0 << 88 << "" << -1 << 0;
        // Ids without an entry: plain actions carrying their id.
        QTest::newRow("87") << 87 << ""
                            << ""
                            << "" << 0 << 87 << "" << -1 << 0;
        // An id far outside the table still yields an action, so callers get no null for an
        // unknown number.
        QTest::newRow("200") << 200 << ""
                             << ""
                             << "" << 0 << 200 << "" << -1 << 0;
    }
    // The page is made anew for each row, so no row sees an action that an earlier one created or
    // changed.
    void actionTable() {
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QFETCH(QString, shortcut);
        QFETCH(int, icon);
        QFETCH(int, data);
        QFETCH(QString, flags);
        QFETCH(int, type);
        QFETCH(int, submenu);
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        QPointer<QAction> action = page.pageAction(id);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->statusTip(), tip);
        QCOMPARE(keys(action), shortcut);
        // The key acts only while the focus is inside the action's window. With a window-wide
        // context, two pages holding the same key would make it ambiguous, and Qt would trigger
        // neither.
        if (!shortcut.isEmpty())
            QCOMPARE(action->shortcutContext(), Qt::WidgetWithChildrenShortcut);
        // Icon number 0 is turned into a null icon here and not passed to the factory.
        QVERIFY(sameIcon(action->icon(), icon ? IconFactory::icon(icon) : QIcon()));
        QCOMPARE(action->data().toInt(), data);
        QCOMPARE(action->isCheckable(), flags.contains('c'));
        QCOMPARE(action->isChecked(), flags.contains('C'));
        QCOMPARE(action->isEnabled(), !flags.contains('d'));
        // Menus show icons here by default; the marked actions insist on it.
        if (flags.contains('m')) QVERIFY(action->isIconVisibleInMenu());
        // An unset property would read as 0 through toInt() and pass for the rectangle's type, so
        // validity is asked first.
        QCOMPARE(action->property("type").isValid() ? action->property("type").toInt() : -1, type);
        // A submenu takes its action's text as its title; it is the page's
        // menu of its id.
        if (submenu)
            QCOMPARE(page.storedMenus(submenu), QList<QMenu*>{action->menu()});
        else
            QVERIFY(!action->menu());
        // The inner window and not the page is the parent, so the actions stay with that window
        // when it floats on its own.
        QCOMPARE(action->parent(), page.innerWindow());
    }

    void receiversAreConnectedWhenRegistered() {
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        // The page itself and the main window.
        page.pageAction(OrvikPage::ActionFind)->trigger();
        QCOMPARE(page.finds, 1);
        // Not registered at creation: no connection, also later.
        QPointer<QAction> early = page.pageAction(OrvikPage::ActionAdvancedSearch);
        EditorWindow editor;
        registerObject(&editor);
        early->trigger();
        QCOMPARE(editor.browsers, 0);
        // Registered: a new action reaches the editor page.
        delete early.data();
        page.pageAction(OrvikPage::ActionAdvancedSearch)->trigger();
        QCOMPARE(editor.browsers, 1);
        // The window-context key of an action triggers it.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The same stored action as at the start of the test, still connected, so its key raises
        // the count from 1 to 2.
        QPointer<QAction> find = page.pageAction(OrvikPage::ActionFind);
        QTest::keySequence(page.innerWindow(), find->shortcut());
        QCOMPARE(page.finds, 2);
    }

    // Ctrl+F1 in an editor that is no source document looks the word at
    // the caret up in the editor page's function browser.
    void ctrlF1LooksTheWordUp() {
        editor_test::installTheme();
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        EditorWindow editor;
        registerObject(&editor);
        // The editor is a window of its own and not a child of the page, so the page has to find
        // it without being told.
        AbstractQsciScintilla text;
        text.setText(QStringLiteral("y = meanc(x);"));
        text.show();
        text.activateWindow();
        text.setFocus();
        // Focus arrives through the event loop, so the test waits for it; calling the handler at
        // once could find no focused editor.
        QTRY_VERIFY(text.hasFocus());
        // "meanc" covers columns 4 to 8, so column 6 puts the caret inside the word, and the whole
        // word must be looked up, not the part after the caret.
        text.setCursorPosition(0, 6);
        QVERIFY(page.handleCtrlF1());
        QCOMPARE(editor.lookups, QStringList{"meanc"});
    }

    // An ordinary id has one action per page, kept until it is deleted; a separator is new on each
    // request and is not kept.
    void actionIdentity() {
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        QCOMPARE(page.pageAction(4), page.pageAction(4));
        // One QAction can stand in a menu or tool bar only once, so a shared separator would move
        // instead of appearing twice.
        QPointer<QAction> a = page.pageAction(22);
        QPointer<QAction> b = page.pageAction(22);
        QVERIFY(a != b);
        QVERIFY(a->isSeparator() && b->isSeparator());
        QVERIFY(!page.hasStoredAction(22));

        QPointer<QAction> find = page.pageAction(7);
        find->setText("changed");
        // Deleting an action must also drop the page's record of it; otherwise the next request
        // would return a dangling pointer. The replacement is built from the table, so the changed
        // text is gone.
        delete find.data();
        QVERIFY(!page.hasStoredAction(7));
        QPointer<QAction> again = page.pageAction(7);
        QCOMPARE(again->text(), QStringLiteral("&Find"));
        QCOMPARE(again->shortcut(), QKeySequence(QKeySequence::Find));

        QVERIFY(!page.hasStoredAction(75) && !page.hasStoredAction(76));
        // Asking for the line tools makes the two actions of their submenu too, which is why both
        // appear in the store after this one call.
        QPointer<QAction> lineTools = page.pageAction(77);
        QVERIFY(page.hasStoredAction(75) && page.hasStoredAction(76));
        QVERIFY(page.pageAction(75)->isChecked());
        QCOMPARE(lineTools->data().toInt(), 2);
        QCOMPARE(lineTools->property("type").toInt(), 2);
        QCOMPARE(page.storedMenus(OrvikPage::MenuLine), QList<QMenu*>{lineTools->menu()});
        // The menu holds the very objects that pageAction returns, so checking one of them shows
        // in the menu as well.
        QCOMPARE(lineTools->menu()->actions(),
                 (QList<QAction*>{page.pageAction(75), page.pageAction(76)}));
    }

    // Menus differ from actions: a second request for the same id replaces the first menu and
    // deletes it.
    void pageMenus() {
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        // The guarded pointer turns null when the menu is deleted; a plain pointer could not be
        // tested afterwards.
        QPointer<QMenu> first = page.pageMenu(3);
        QPointer<QMenu> second = page.pageMenu(3);
        QVERIFY(!first);
        QVERIFY(second);
        QCOMPARE(page.storedMenus(3), QList<QMenu*>{second.data()});
        // The style setting lets a long list of files scroll in one column instead of spreading
        // over several.
        QCOMPARE(second->styleSheet(), QStringLiteral("* { menu-scrollable: 1 }"));
        QCOMPARE(second->title(), QStringLiteral("&Recent Files"));
        // This menu carries the id of the page that made it, so a receiver can tell which page's
        // menu it has.
        QPointer<QMenu> view = page.pageMenu(9);
        QCOMPARE(view->property("pageId").toByteArray(), QByteArray("TestA"));
        // A number without an entry gives an empty menu without a title, not null.
        QPointer<QMenu> other = page.pageMenu(42);
        QCOMPARE(other->title(), QString());
    }

    // The page's name does more than fill the title bar: lower-cased and without blanks it is the
    // inner window's object name and the end of the settings group, so renaming a page loses its
    // stored layout.
    void pageNames() {
        TestPage command(m_window.get(), "TestA", QStringLiteral("Command Window"));
        QCOMPARE(command.innerWindow()->objectName(), QStringLiteral("commandwindow"));
        QCOMPARE(command.innerWindow()->windowTitle(), QStringLiteral("Command Window"));
        // The program dock of this page can be moved but not closed, while the source editor's
        // below allows both.
        QCOMPARE(command.pgmDock()->features(), QDockWidget::DockWidgetMovable);
        QCOMPARE(command.settingsGroup(), QStringLiteral("26/x64/commandwindow"));
        TestPage help(m_window.get(), "TestB", QStringLiteral("Help Window"));
        help.show();
        // Showing the help page must not bring its program dock up with it.
        QVERIFY(help.pgmDock()->isHidden());
        // This page has the same id as the one before but another name, and its group follows the
        // name.
        TestPage source(m_window.get(), "TestB", QStringLiteral("Source Editor"));
        QCOMPARE(source.settingsGroup(), QStringLiteral("26/x64/sourceeditor"));
        QCOMPARE(source.pgmDock()->features(),
                 QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
        QCOMPARE(source.errorDock()->objectName(), QStringLiteral("winPageErrorDock"));
        QCOMPARE(source.dockButton()->toolTip(), QStringLiteral("(Un)Dock Page"));
        QCOMPARE(source.errorButton()->toolTip(), QStringLiteral("Toggle Error Output"));
        QCOMPARE(source.dockButton()->maximumSize(), QSize(25, 25));
    }

    // The generic operations act on the widget that has the focus. Their result says whether that
    // widget is of a kind they handle, not whether anything changed.
    void genericEdit() {
        TestPage page(m_window.get(), "TestA", QStringLiteral("Test Page"));
        // The inner window takes over the host and the host its children, so all of them go with
        // the page and none is deleted here.
        auto* host = new QWidget;
        page.innerWindow()->setCentralWidget(host);
        auto* line = new QLineEdit(host);
        auto* editor = new QsciScintilla(host);
        auto* tree = new QTreeWidget(host);
        auto* list = new QListWidget(host);
        auto* other = new QPushButton(host);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QClipboard* clipboard = QApplication::clipboard();
        // An inactive window gets no focus widget, so the page is activated first, and the focus
        // is then waited for.
        const auto focus = [&page](QWidget* w) {
            QApplication::setActiveWindow(&page);
            w->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), w);
        };

        // A read-only editor's cut copies; paste into it does nothing and
        // still counts; undo with nothing to undo counts too.
        editor->setText("abc def");
        // The selection runs from column 0 up to but not including 3, so it holds "abc".
        editor->setSelection(0, 0, 0, 3);
        editor->setReadOnly(true);
        focus(editor);
        // A known text first, so that the next comparison proves the cut really wrote to the
        // clipboard.
        clipboard->setText("before");
        QVERIFY(page.genericCut());
        QCOMPARE(clipboard->text(), QStringLiteral("abc"));
        QCOMPARE(editor->text(), QStringLiteral("abc def"));
        QVERIFY(page.genericPaste());
        QCOMPARE(editor->text(), QStringLiteral("abc def"));
        editor->setReadOnly(false);
        // Setting the text can itself be undone; without emptying the history the undo below would
        // take the text away instead of finding nothing to do.
        editor->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
        QVERIFY(page.genericUndo());
        QCOMPARE(editor->text(), QStringLiteral("abc def"));
        // The selection is still in place and the editor is writable again, so this time the text
        // goes too, leaving the blank before "def".
        QVERIFY(page.genericCut());
        QCOMPARE(editor->text(), QStringLiteral(" def"));
        QVERIFY(page.genericUndo());
        QCOMPARE(editor->text(), QStringLiteral("abc def"));

        line->setText("line text");
        line->selectAll();
        line->setReadOnly(true);
        focus(line);
        // Same rule as in the editor: a read-only field gives a copy and keeps its text.
        QVERIFY(page.genericCut());
        QCOMPARE(clipboard->text(), QStringLiteral("line text"));
        QCOMPARE(line->text(), QStringLiteral("line text"));
        line->setReadOnly(false);
        QVERIFY(page.genericCut());
        QCOMPARE(line->text(), QString());
        QVERIFY(page.genericPaste());
        QCOMPARE(line->text(), QStringLiteral("line text"));

        // Every column's text and a space, items joined by one line feed.
        tree->setColumnCount(3);
        // In this mode selecting the third item does not clear the first, so two items apart from
        // each other can be copied.
        tree->setSelectionMode(QAbstractItemView::MultiSelection);
        auto* first = new QTreeWidgetItem(tree, QStringList{"a", "b", "c"});
        new QTreeWidgetItem(tree, QStringList{"not", "selected", ""});
        auto* third = new QTreeWidgetItem(tree, QStringList{"x", "", "z"});
        first->setSelected(true);
        third->setSelected(true);
        focus(tree);
        QVERIFY(page.genericCopy());
        // Each of the three columns adds its text and a blank, also when empty: "x", "" and "z"
        // give "x", two blanks, "z" and a closing blank. The unselected middle item leaves no
        // empty line.
        QCOMPARE(clipboard->text(), QStringLiteral("a b c \nx  z "));

        list->addItems({"one", "two", "three"});
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        focus(list);
        QVERIFY(page.genericCopy());
        // A list item has one text, so no blank follows it, unlike in the tree.
        QCOMPARE(clipboard->text(), QStringLiteral("one\nthree"));

        focus(other);
        clipboard->setText("kept");
        // All six calls run, in this order, before the first result is looked at; a button has
        // nothing to edit, so each must decline.
        for (bool handled : {page.genericCut(), page.genericCopy(), page.genericPaste(),
                             page.genericUndo(), page.genericRedo(), page.genericPrint()})
            QVERIFY(!handled);
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));
    }

    // A page moves out into a window of its own and back, twice. The second round fails if the
    // first left a tool bar, a checked button or a wrong mode behind, and it also checks the
    // remembered position.
    void undockAndDockBetweenTwoPages() {
        Core::ModeManager manager(m_window.get(), m_window->modeStack());
        auto* a = new TestPage(m_window.get(), "TestA", QStringLiteral("First Page"),
                               {OrvikPage::ActionCopy, OrvikPage::ActionFind});
        auto* b = new TestPage(m_window.get(), "TestB", QStringLiteral("Second Page"));
        // The vector owns the modes while the manager works with plain pointers to them. Moving a
        // unique_ptr into the vector leaves the object where it is, so those pointers stay valid.
        std::vector<std::unique_ptr<Core::IMode>> modes;
        for (TestPage* page : {a, b}) {
            auto mode = std::make_unique<Core::IMode>();
            mode->setId(page->pageId());
            mode->setDisplayName(page->innerWindow()->windowTitle());
            mode->setWidget(page);
            manager.addMode(mode.get());
            m_window->insertPage(page->pageId(), page);
            modes.push_back(std::move(mode));
        }
        // The main window must be on screen, or the visibility checks on the floating window would
        // mean little.
        m_window->show();
        Core::ModeManager::activateMode(a->pageId());
        QCOMPARE(m_window->nextDockedPageId(a->pageId()), b->pageId());
        // No mode given: the walk starts after the current one.
        QVERIFY(m_window->nextDockedPageId(Core::Id()) == b->pageId());

        QRect lastFloating;
        for (int round = 0; round < 2; ++round) {
            a->dockButton()->click();
            // The window comes back where it was docked from.
            if (round == 1) QCOMPARE(a->innerWindow()->geometry(), lastFloating);
            QVERIFY(a->isUndocked());
            QVERIFY(!a->isDocked());
            // After undocking the inner window is a top-level window, no longer a part of the
            // page.
            QVERIFY(a->innerWindow()->isWindow());
            QVERIFY(a->innerWindow()->isVisible());
            const QList<QToolBar*> bars = a->innerWindow()->findChildren<QToolBar*>();
            // Exactly two bars, also in the second round: if docking left the old ones behind,
            // there would be four.
            QCOMPARE(bars.size(), 2);
            QCOMPARE(a->pageToolBar()->windowTitle(), QStringLiteral("First Page Tool Bar"));
            QCOMPARE(a->pageToolBar()->objectName(), QStringLiteral("pageToolbar"));
            // The page bar follows pageActionIds, here copy (4) and then find (7), and holds the
            // page's own stored actions.
            QCOMPARE(a->pageToolBar()->actions(),
                     (QList<QAction*>{a->pageAction(4), a->pageAction(7)}));
            QCOMPARE(a->runToolBar()->windowTitle(), QStringLiteral("Run Tool Bar"));
            QCOMPARE(a->runToolBar()->objectName(), QStringLiteral("actionToolbar"));
            QCOMPARE(a->runToolBar()->iconSize(), QSize(16, 16));
            // The run bar does not come from the page's list: this page never names these four
            // actions, yet gets them.
            QCOMPARE(a->runToolBar()->actions(),
                     (QList<QAction*>{a->pageAction(23), a->pageAction(24), a->pageAction(25),
                                      a->pageAction(26)}));

            // The last docked page stays: the walk finds only itself.
            QVERIFY(m_window->nextDockedPageId(b->pageId()) == b->pageId());
            // The click checks the button by itself, so refusing to undock also has to uncheck it
            // again.
            b->dockButton()->click();
            QVERIFY(!b->isUndocked());
            QVERIFY(!b->dockButton()->isChecked());
            QCOMPARE(b->centralWidget(), b->innerWindow());

            // Closing the floating window docks the page and shows its mode.
            a->innerWindow()->move(a->innerWindow()->pos() + QPoint(40, 30));
            // Taken after the move and before the close; the next round expects the floating
            // window at exactly this place.
            lastFloating = a->innerWindow()->geometry();
            a->innerWindow()->close();
            QVERIFY(!a->isUndocked());
            QCOMPARE(a->centralWidget(), a->innerWindow());
            QVERIFY(!a->dockButton()->isChecked());
            // The bars belong to the floating state and go away with it; both can be made anew at
            // the next undocking.
            QVERIFY(a->innerWindow()->findChildren<QToolBar*>().isEmpty());
            QVERIFY(Core::ModeManager::currentMode() == a->pageId());
        }
        // The modes are taken out of the manager before the pages they show are deleted, and the
        // objects themselves die with the vector afterwards.
        for (auto& mode : modes) Core::ModeManager::removeMode(mode.get());
        delete a;
        delete b;
        // The window is shared with the other tests, so it is put back out of sight.
        m_window->hide();
    }

    // The inner block ends the first page's life before the second is made, so what the second
    // knows can come only from the settings.
    void layoutWrittenAndRestored() {
        {
            TestPage page(m_window.get(), "TestA", QStringLiteral("Layout Page"));
            page.show();
            page.errorBtnToggled(true);
            QVERIFY(page.errorDock()->isVisible());
            page.saveUndockedState();
        }
        // The file is read directly, by the path made of the scratch folder and the two names set
        // in initTestCase, so this also proves that nothing went to the user's folder.
        QSettings file(m_config->path() + "/Tavmor Systems, Inc./ORVIK.conf",
                       QSettings::NativeFormat);
        // The group is the page's name in lower case without its blank, so "Layout Page" is found
        // under "layoutpage".
        file.beginGroup(QStringLiteral("26/x64/layoutpage"));
        for (const char* key : {"page-isdocked", "page-pos", "page-size", "page-state",
                                "WindowState", "PageState", "PageGeometry", "FloatGeometry"})
            QVERIFY2(file.contains(key), key);
        QCOMPARE(file.value("page-isdocked").toBool(), true);
        QCOMPARE(file.value("WindowState").toBool(), false);
        file.endGroup();

        // The next run's page shows the error dock again; a page without
        // a stored state hides it.
        TestPage next(m_window.get(), "TestA", QStringLiteral("Layout Page"));
        next.show();
        // The method is called by name at run time. Renaming it, or taking it out of the
        // meta-object system, still compiles, and the call then does nothing.
        QMetaObject::invokeMethod(&next, "readSettings");
        QVERIFY(next.errorDock()->isVisible());
        QVERIFY(next.errorButton()->isChecked());
        QVERIFY(!next.dockButton()->isChecked());
        // With no stored group the error dock must end up hidden although the page is shown, and
        // its button must agree.
        TestPage fresh(m_window.get(), "TestA", QStringLiteral("Fresh Page"));
        fresh.show();
        QMetaObject::invokeMethod(&fresh, "readSettings");
        QVERIFY(!fresh.errorDock()->isVisible());
        QVERIFY(!fresh.errorButton()->isChecked());
    }
};

// Two classes above use Q_OBJECT inside a .cpp file, so the generated .moc file has to be included
// after them; without it their meta-object code is missing at link time.
ORVIK_QT_TEST(OrvikPageTest)
#include "orvikpage_test.moc"
