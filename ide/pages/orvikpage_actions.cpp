// The page actions and page menus: one table gives each action's text,
// status tip, shortcut, icon, receiver and further setup; actions are made
// on their first request and kept until they are destroyed.
#include <QtCore/QPointer>
#include <QtCore/QSignalMapper>
#include <QtGui/QShortcutEvent>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QShortcut>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "pages/opmainwindow.h"
#include "pages/orvikpage.h"
#include "pages/pagehost.h"

namespace {

enum class Receiver { None, Main, Page, Editor, Data, Graphics, Debugger, HelpViewer };

enum Setup : unsigned {
    Plain = 0,
    IconInMenu = 1u << 0,
    Disabled = 1u << 1,
    Checkable = 1u << 2,
    Checked = 1u << 3,
    // Text and status tip are used as they stand (not translated).
    Literal = 1u << 4,
    LiteralTip = 1u << 5,
};

struct Key {
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    const char* text = nullptr;
    bool ctrlW = false;
};

struct ActionRow {
    int id;
    const char* text;
    const char* tip;
    Key key;
    int icon;
    Receiver receiver;
    const char* slot; // the receiver's slot, as SLOT() writes it
    unsigned setup;
    int submenu;
    int data; // -1: the id
    int type; // the property "type", -1: none
};

constexpr Key none{};
constexpr Key std_(QKeySequence::StandardKey k) {
    return Key{k, nullptr, false};
}
constexpr Key text(const char* t) {
    return Key{QKeySequence::UnknownKey, t, false};
}
constexpr Key ctrlW{QKeySequence::UnknownKey, nullptr, true};

using R = Receiver;
using QK = QKeySequence;

// clang-format off
const ActionRow actionRows[] = {
    {1, "&Undo", "Undo last action", std_(QK::Undo), 33, R::Main, SLOT(genericUndo()), Literal | LiteralTip, 0, -1, -1},
    {2, "&Redo", "Redo last selection", std_(QK::Redo), 32, R::Main, SLOT(genericRedo()), Literal | LiteralTip, 0, -1, -1},
    {3, "Cu&t", "Cut the current selection's contents to the clipboard", std_(QK::Cut), 20, R::Main, SLOT(genericCut()), Literal | LiteralTip, 0, -1, -1},
    {4, "&Copy", "Copy the current selection's contents to the clipboard", std_(QK::Copy), 19, R::Main, SLOT(genericCopy()), Literal | LiteralTip, 0, -1, -1},
    {5, "&Paste", "Paste the clipboard's contents into the current selection", std_(QK::Paste), 21, R::Main, SLOT(genericPaste()), Literal | LiteralTip, 0, -1, -1},
    {6, "&Print", "Print the active text window", std_(QK::Print), 24, R::Main, SLOT(genericPrint()), Literal | LiteralTip, 0, -1, -1},
    {7, QT_TRANSLATE_NOOP("OrvikPage", "&Find"), "Locate text in current document", std_(QK::Find), 6, R::Page, SLOT(doFind()), LiteralTip, 0, -1, -1},
    {8, QT_TRANSLATE_NOOP("OrvikPage", "Find Ne&xt"), "Find next result from current search", text(QT_TRANSLATE_NOOP("OrvikPage", "F3")), 109, R::Page, SLOT(doFindNext()), LiteralTip, 0, -1, -1},
    {9, QT_TRANSLATE_NOOP("OrvikPage", "Ad&vanced Search"), "Advanced Search", text(QT_TRANSLATE_NOOP("OrvikPage", "Ctrl+Shift+F")), 5, R::Editor, SLOT(showSourceBrowser()), LiteralTip, 0, -1, -1},
    {10, QT_TRANSLATE_NOOP("OrvikPage", "&Recent Files"), QT_TRANSLATE_NOOP("OrvikPage", "List recent files"), none, 0, R::None, nullptr, Plain, 3, -1, -1},
    {11, QT_TRANSLATE_NOOP("OrvikPage", "&Locate"), QT_TRANSLATE_NOOP("OrvikPage", "Locate file"), text(QT_TRANSLATE_NOOP("OrvikPage", "Ctrl+K")), 0, R::Editor, SLOT(projectViewLocate()), Plain, 0, -1, -1},
    {12, QT_TRANSLATE_NOOP("OrvikPage", "&Preferences"), QT_TRANSLATE_NOOP("OrvikPage", "Change Preferences"), none, 0, R::Main, SLOT(changePreferences()), Plain, 0, -1, -1},
    {13, QT_TRANSLATE_NOOP("OrvikPage", "Change &Font"), QT_TRANSLATE_NOOP("OrvikPage", "Change editor font and styling"), none, 0, R::Main, SLOT(changeFontPreferences()), Plain, 0, -1, -1},
    {14, QT_TRANSLATE_NOOP("OrvikPage", "&Install Application"), QT_TRANSLATE_NOOP("OrvikPage", "Install a ORVIK Application"), none, 0, R::Main, SLOT(installApplication()), Plain, 0, -1, -1},
    {15, QT_TRANSLATE_NOOP("OrvikPage", "&Package Manager"), QT_TRANSLATE_NOOP("OrvikPage", "View ORVIK package manager"), none, 0, R::Main, SLOT(showPackageManager()), Plain, 0, -1, -1},
    {16, QT_TRANSLATE_NOOP("OrvikPage", "&Clear Action List"), QT_TRANSLATE_NOOP("OrvikPage", "Clears the action list"), none, 0, R::Main, SLOT(clearActionList()), Plain, 0, -1, -1},
    {17, QT_TRANSLATE_NOOP("OrvikPage", "Change Working Directory"), QT_TRANSLATE_NOOP("OrvikPage", "Change the current working directory"), none, 0, R::Main, SLOT(setWorkingDirectory()), Plain, 0, -1, -1},
    {18, QT_TRANSLATE_NOOP("OrvikPage", "Clear Working Directory History"), QT_TRANSLATE_NOOP("OrvikPage", "Clears the working directory history"), none, 0, R::Main, SLOT(clearWorkingDirectoryList()), Plain, 0, -1, -1},
    {19, QT_TRANSLATE_NOOP("OrvikPage", "Recent Working Directories"), QT_TRANSLATE_NOOP("OrvikPage", "List recent working directories"), none, 0, R::None, nullptr, Plain, 4, -1, -1},
    {20, QT_TRANSLATE_NOOP("OrvikPage", "Reset to Factory Layout"), "", none, 0, R::Main, SLOT(resetAllSettings()), Plain, 0, -1, -1},
    {21, QT_TRANSLATE_NOOP("OrvikPage", "E&xit"), QT_TRANSLATE_NOOP("OrvikPage", "Exit ORVIK"), std_(QK::Quit), 0, R::Main, SLOT(exitOrvik()), Plain, 0, -1, -1},
    {23, QT_TRANSLATE_NOOP("OrvikPage", "Run &Main File"), QT_TRANSLATE_NOOP("OrvikPage", "Run Main File"), none, 8, R::Main, SLOT(runMainFileClicked()), Plain, 5, -1, -1},
    {24, QT_TRANSLATE_NOOP("OrvikPage", "Debug &Main File"), QT_TRANSLATE_NOOP("OrvikPage", "Debug Main File"), none, 18, R::Main, SLOT(debugMainFileClicked()), Plain, 6, -1, -1},
    {25, QT_TRANSLATE_NOOP("OrvikPage", "Edit &Main File"), QT_TRANSLATE_NOOP("OrvikPage", "Edit File"), none, 2, R::Main, SLOT(editMainFile()), Plain, 7, -1, -1},
    {26, QT_TRANSLATE_NOOP("OrvikPage", "&Stop Program"), QT_TRANSLATE_NOOP("OrvikPage", "Stop Current Program"), none, 4, R::Main, SLOT(stopProgram()), Disabled, 0, -1, -1},
    {27, QT_TRANSLATE_NOOP("OrvikPage", "&New"), QT_TRANSLATE_NOOP("OrvikPage", "Create a new file"), std_(QK::New), 12, R::Editor, SLOT(newFile()), Plain, 0, -1, -1},
    {28, QT_TRANSLATE_NOOP("OrvikPage", "&Open"), QT_TRANSLATE_NOOP("OrvikPage", "Open an existing file"), std_(QK::Open), 11, R::Editor, SLOT(open()), Plain, 0, -1, -1},
    {29, QT_TRANSLATE_NOOP("OrvikPage", "Open Project &Folder"), QT_TRANSLATE_NOOP("OrvikPage", "Open a project folder"), none, 3, R::Editor, SLOT(openFolder()), Plain, 0, -1, -1},
    {30, QT_TRANSLATE_NOOP("OrvikPage", "Cl&ose"), QT_TRANSLATE_NOOP("OrvikPage", "Close the active window"), ctrlW, 0, R::Editor, SLOT(closeActiveWindow()), Plain, 0, -1, -1},
    {31, QT_TRANSLATE_NOOP("OrvikPage", "Close &All"), QT_TRANSLATE_NOOP("OrvikPage", "Close all the windows"), none, 0, R::Editor, SLOT(closeAllWindows()), Plain, 0, -1, -1},
    {32, QT_TRANSLATE_NOOP("OrvikPage", "&Save"), QT_TRANSLATE_NOOP("OrvikPage", "Save the document to disk"), std_(QK::Save), 35, R::Editor, SLOT(saveActiveFile()), Plain, 0, -1, -1},
    {33, QT_TRANSLATE_NOOP("OrvikPage", "Save &As..."), QT_TRANSLATE_NOOP("OrvikPage", "Save the document under a new name"), std_(QK::SaveAs), 36, R::Editor, SLOT(saveAs()), Plain, 0, -1, -1},
    {34, QT_TRANSLATE_NOOP("OrvikPage", "&Go to Line..."), QT_TRANSLATE_NOOP("OrvikPage", "Go to line in current document"), text(QT_TRANSLATE_NOOP("OrvikPage", "Ctrl+G")), 0, R::Editor, SLOT(gotoLineActiveDocument()), Plain, 0, -1, -1},
    {35, QT_TRANSLATE_NOOP("OrvikPage", "Split Tab Stack Horizontally"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows horizontally"), none, 14, R::Editor, SLOT(splitDocumentHorizontal()), IconInMenu, 0, -1, -1},
    {36, QT_TRANSLATE_NOOP("OrvikPage", "Split Tab Stack Vertically"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows vertically"), none, 15, R::Editor, SLOT(splitDocumentVertical()), IconInMenu, 0, -1, -1},
    {37, QT_TRANSLATE_NOOP("OrvikPage", "Remove Tab Split"), QT_TRANSLATE_NOOP("OrvikPage", "Remove the buffer split from within a single document."), none, 0, R::Editor, SLOT(removeSplit()), Plain, 0, -1, -1},
    {38, "", QT_TRANSLATE_NOOP("OrvikPage", "Insert new split with current orientation"), none, 0, R::Editor, SLOT(tabInsertGroupOnActive()), Plain, 0, -1, -1},
    {39, QT_TRANSLATE_NOOP("OrvikPage", "Go Back\tAlt+Left"), "", none, 22, R::Editor, SLOT(altNavBack()), IconInMenu, 0, -1, -1},
    {40, QT_TRANSLATE_NOOP("OrvikPage", "Go Forward\tAlt+Right"), "", none, 23, R::Editor, SLOT(altNavForward()), IconInMenu, 0, -1, -1},
    {43, QT_TRANSLATE_NOOP("OrvikPage", "Split File Buffer Horizontally"), QT_TRANSLATE_NOOP("OrvikPage", "Split the buffer within a single document horizontally"), none, 38, R::Editor, SLOT(splitBufferHorizontal()), IconInMenu, 0, -1, -1},
    {44, QT_TRANSLATE_NOOP("OrvikPage", "Split File Buffer Vertically"), QT_TRANSLATE_NOOP("OrvikPage", "Split the buffer within a single document vertically"), none, 37, R::Editor, SLOT(splitBufferVertical()), IconInMenu, 0, -1, -1},
    {45, QT_TRANSLATE_NOOP("OrvikPage", "Remove Buffer Split"), QT_TRANSLATE_NOOP("OrvikPage", "Remove the buffer split from within a single document."), none, 0, R::Editor, SLOT(removeBufferSplit()), Plain, 0, -1, -1},
    {46, QT_TRANSLATE_NOOP("OrvikPage", "Select Encoding..."), QT_TRANSLATE_NOOP("OrvikPage", "Select current document encoding"), none, 0, R::Editor, SLOT(selectEncoding()), Plain, 0, -1, -1},
    {47, QT_TRANSLATE_NOOP("OrvikPage", "&Import Data"), QT_TRANSLATE_NOOP("OrvikPage", "Import dataset from file"), none, 13, R::Data, SLOT(importFile()), Plain, 0, -1, -1},
    {48, QT_TRANSLATE_NOOP("OrvikPage", "&Edit Symbol"), QT_TRANSLATE_NOOP("OrvikPage", "Edit Symbol"), none, 10, R::Data, SLOT(openSymbol()), Plain, 0, -1, -1},
    {49, QT_TRANSLATE_NOOP("OrvikPage", "Cl&ose"), QT_TRANSLATE_NOOP("OrvikPage", "Close the active window"), ctrlW, 0, R::Data, SLOT(closeActiveWindow()), Plain, 0, -1, -1},
    {50, QT_TRANSLATE_NOOP("OrvikPage", "Clos&e All"), QT_TRANSLATE_NOOP("OrvikPage", "Close all the windows"), none, 0, R::Data, SLOT(closeAllWindows()), Plain, 0, -1, -1},
    {51, QT_TRANSLATE_NOOP("OrvikPage", "Split Horizontally"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows horizontally"), none, 14, R::Data, SLOT(splitDocumentHorizontal()), Plain, 0, -1, -1},
    {52, QT_TRANSLATE_NOOP("OrvikPage", "Split Vertically"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows vertically"), none, 15, R::Data, SLOT(splitDocumentVertical()), Plain, 0, -1, -1},
    {53, QT_TRANSLATE_NOOP("OrvikPage", "Remove Split"), QT_TRANSLATE_NOOP("OrvikPage", "Remove split attributes"), none, 0, R::Data, SLOT(removeSplit()), Plain, 0, -1, -1},
    {54, "", QT_TRANSLATE_NOOP("OrvikPage", "Insert new split with current orientation"), none, 0, R::Data, SLOT(tabInsertGroupOnActive()), Plain, 0, -1, -1},
    {57, QT_TRANSLATE_NOOP("OrvikPage", "&Continue (F6)"), QT_TRANSLATE_NOOP("OrvikPage", "Resume Debugging"), none, 7, R::Debugger, SLOT(debugGo()), Disabled, 0, -1, -1},
    {58, QT_TRANSLATE_NOOP("OrvikPage", "&Toggle Breakpoint"), QT_TRANSLATE_NOOP("OrvikPage", "Toggle Breakpoint"), none, 16, R::Debugger, SLOT(toggleBreakpoint()), Plain, 0, -1, -1},
    {59, QT_TRANSLATE_NOOP("OrvikPage", "&Clear Breakpoints"), QT_TRANSLATE_NOOP("OrvikPage", "Clear All Breakpoints"), none, 25, R::Debugger, SLOT(clearAllBreakpoints()), Disabled, 0, -1, -1},
    {61, QT_TRANSLATE_NOOP("OrvikPage", "Step In (F8)"), QT_TRANSLATE_NOOP("OrvikPage", "Step In to Statement"), text(QT_TRANSLATE_NOOP("OrvikPage", "F8")), 26, R::Debugger, SLOT(debugStepIn()), Disabled, 0, -1, -1},
    {62, QT_TRANSLATE_NOOP("OrvikPage", "Step Over (F9)"), QT_TRANSLATE_NOOP("OrvikPage", "Step Over Statement"), text(QT_TRANSLATE_NOOP("OrvikPage", "F9")), 28, R::Debugger, SLOT(debugStepOver()), Disabled, 0, -1, -1},
    {63, QT_TRANSLATE_NOOP("OrvikPage", "Step Out (F10)"), QT_TRANSLATE_NOOP("OrvikPage", "Step Out of Statement"), text(QT_TRANSLATE_NOOP("OrvikPage", "F10")), 27, R::Debugger, SLOT(debugStepOut()), Disabled, 0, -1, -1},
    {64, QT_TRANSLATE_NOOP("OrvikPage", "Run To Cursor"), QT_TRANSLATE_NOOP("OrvikPage", "Run To Cursor"), none, 29, R::Debugger, SLOT(runToCursor()), Disabled, 0, -1, -1},
    {65, QT_TRANSLATE_NOOP("OrvikPage", "Open &Graph"), QT_TRANSLATE_NOOP("OrvikPage", "Load a graph for editing"), none, 100, R::Graphics, SLOT(loadGraphFromFile()), Plain, 0, -1, -1},
    {66, QT_TRANSLATE_NOOP("OrvikPage", "&Save Graph"), QT_TRANSLATE_NOOP("OrvikPage", "Save a graph for re-editing later"), none, 0, R::Graphics, SLOT(saveActiveGraphFile()), Plain, 0, -1, -1},
    {67, QT_TRANSLATE_NOOP("OrvikPage", "&Export Graph"), QT_TRANSLATE_NOOP("OrvikPage", "Export the currently active graph"), none, 0, R::Graphics, SLOT(exportActiveGraph()), Plain, 0, -1, -1},
    {68, QT_TRANSLATE_NOOP("OrvikPage", "Cl&ose"), QT_TRANSLATE_NOOP("OrvikPage", "Close the active window"), ctrlW, 0, R::Graphics, SLOT(closeActiveWindow()), Plain, 0, -1, -1},
    {69, QT_TRANSLATE_NOOP("OrvikPage", "Clos&e All"), QT_TRANSLATE_NOOP("OrvikPage", "Close all the windows"), none, 0, R::Graphics, SLOT(closeAllWindows()), Plain, 0, -1, -1},
    {70, QT_TRANSLATE_NOOP("OrvikPage", "Split Tab Stack Horizontally"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows horizontally"), none, 14, R::Graphics, SLOT(splitDocumentHorizontal()), IconInMenu, 0, -1, -1},
    {71, QT_TRANSLATE_NOOP("OrvikPage", "Split Tab Stack Vertically"), QT_TRANSLATE_NOOP("OrvikPage", "Split windows vertically"), none, 15, R::Graphics, SLOT(splitDocumentVertical()), IconInMenu, 0, -1, -1},
    {72, QT_TRANSLATE_NOOP("OrvikPage", "Remove Tab Split"), QT_TRANSLATE_NOOP("OrvikPage", "Remove the buffer split from within a single document."), none, 0, R::Graphics, SLOT(removeSplit()), Plain, 0, -1, -1},
    {73, QT_TRANSLATE_NOOP("OrvikPage", "&Zoom/Pan Plot"), QT_TRANSLATE_NOOP("OrvikPage", "Zoom/Pan Plot"), none, 34, R::None, nullptr, Checkable, 0, 1, -1},
    {74, QT_TRANSLATE_NOOP("OrvikPage", "&Revise Layout"), QT_TRANSLATE_NOOP("OrvikPage", "Revise Layout"), none, 9, R::None, nullptr, Checkable | Checked, 0, 0, -1},
    {75, QT_TRANSLATE_NOOP("OrvikPage", "Add Line"), QT_TRANSLATE_NOOP("OrvikPage", "Add Line"), none, 39, R::None, nullptr, Checkable | Checked, 0, 2, 2},
    {76, QT_TRANSLATE_NOOP("OrvikPage", "Add Arrow"), QT_TRANSLATE_NOOP("OrvikPage", "Add Arrow"), none, 40, R::None, nullptr, Checkable, 0, 2, 3},
    {77, QT_TRANSLATE_NOOP("OrvikPage", "Add Line"), QT_TRANSLATE_NOOP("OrvikPage", "Add Line"), none, 39, R::None, nullptr, Checkable, 8, -1, -1},
    {78, QT_TRANSLATE_NOOP("OrvikPage", "Add Rectangle"), QT_TRANSLATE_NOOP("OrvikPage", "Add Rectangle"), none, 41, R::None, nullptr, Checkable, 0, 2, 0},
    {79, QT_TRANSLATE_NOOP("OrvikPage", "Add Ellipse"), QT_TRANSLATE_NOOP("OrvikPage", "Add Ellipse"), none, 42, R::None, nullptr, Checkable, 0, 2, 1},
    {80, QT_TRANSLATE_NOOP("OrvikPage", "Add Text"), QT_TRANSLATE_NOOP("OrvikPage", "Add Text"), none, 43, R::None, nullptr, Checkable, 0, 3, -1},
    {81, QT_TRANSLATE_NOOP("OrvikPage", "Graph Settings"), QT_TRANSLATE_NOOP("OrvikPage", "Toggle Graph Settings"), none, 50, R::Graphics, SLOT(toggleGraphSettingsDock()), Checkable, 0, -1, -1},
    {82, QT_TRANSLATE_NOOP("OrvikPage", "&Home"), "", none, 1, R::HelpViewer, SLOT(home()), Plain, 0, -1, -1},
    {83, QT_TRANSLATE_NOOP("OrvikPage", "&Back"), "", std_(QK::Back), 22, R::HelpViewer, SLOT(backward()), Disabled, 0, -1, -1},
    {84, QT_TRANSLATE_NOOP("OrvikPage", "&Forward"), "", std_(QK::Forward), 23, R::HelpViewer, SLOT(forward()), Disabled, 0, -1, -1},
    {85, QT_TRANSLATE_NOOP("OrvikPage", "Go to &Help"), "", none, 0, R::Main, SLOT(gotoHelpAction()), Plain, 0, -1, -1},
    {86, QT_TRANSLATE_NOOP("OrvikPage", "&About ORVIK"), "", none, 0, R::Main, SLOT(aboutOrvik()), Plain, 0, -1, -1},
    {88, QT_TRANSLATE_NOOP("OrvikPage", "&Check for Updates"), "", none, 0, R::Main, SLOT(checkForUpdates()), Plain, 0, -1, -1},
};
// clang-format on

const ActionRow* rowFor(int id) {
    for (const ActionRow& row : actionRows)
        if (row.id == id) return &row;
    return nullptr;
}

QString keyHint(const QKeySequence& keys) {
    return QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
}

// Whether the keyboard focus is in a widget that shows the action (a tool
// button, or the menu bar above one of its menus), where the action's own
// shortcut answers its keys.
bool focusShowsAction(const QAction* action) {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus) return false;
    for (const QWidget* widget : action->associatedWidgets()) {
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            if (focusShowsAction(menu->menuAction())) return true;
        } else if (widget == focus || widget->isAncestorOf(focus)) {
            return true;
        }
    }
    return false;
}

// An action's keys have two owners: the action itself, where it is shown,
// and a shortcut of its page's window, so that they work wherever the page
// has the focus. Where both answer at once (the focus in the menu bar after
// a menu was closed with Escape), Qt calls the keys ambiguous and runs
// neither; they are one command, so it runs once.
class TwinKeys : public QObject {
  public:
    TwinKeys(QAction* action, QShortcut* windowKey)
        : QObject(action), m_action(action), m_windowKey(windowKey) {
        action->installEventFilter(this);
        connect(windowKey, &QShortcut::activatedAmbiguously, this, [this] { runIfTwins(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_action && event->type() == QEvent::Shortcut &&
            static_cast<QShortcutEvent*>(event)->isAmbiguous() && runIfTwins())
            return true;
        return QObject::eventFilter(watched, event);
    }

  private:
    bool runIfTwins() {
        const QWidget* page = m_windowKey ? m_windowKey->parentWidget() : nullptr;
        if (!page || !page->isVisible() || page->window() != QApplication::activeWindow() ||
            !m_action->isEnabled() || !focusShowsAction(m_action))
            return false;
        m_action->trigger();
        return true;
    }

    QAction* m_action;
    QPointer<QShortcut> m_windowKey;
};

} // namespace

void OrvikPage::setupAction(QAction* action, const QString& text, const QString& statusTip,
                            const QKeySequence& shortcut) {
    action->setText(text);
    if (!statusTip.isEmpty()) action->setStatusTip(statusTip);
    if (shortcut.isEmpty()) return;
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (auto* widget = qobject_cast<QWidget*>(action->parent())) {
        auto* window_key = new QShortcut(shortcut, widget);
        window_key->setContext(Qt::WindowShortcut);
        connect(window_key, &QShortcut::activated, action, &QAction::trigger);
        new TwinKeys(action, window_key);
    }
}

QPointer<QAction> OrvikPage::pageAction(int id, QObject* parent) {
    if (id != ActionSeparator) {
        for (const QPointer<QAction>& stored : m_actions.values(id))
            if (stored) return stored;
    }
    auto* action = new QAction(parent ? parent : m_innerWindow);
    action->setMenuRole(QAction::NoRole);
    if (id != ActionSeparator) m_actions.insert(id, action);
    action->setData(id);
    connect(action, SIGNAL(destroyed()), m_actionMapper, SLOT(map()));
    m_actionMapper->setMapping(action, id);
    setupPageAction(id, action);
    return action;
}

void OrvikPage::setupPageAction(int id, QAction* action) {
    if (id == ActionSeparator) {
        action->setSeparator(true);
        return;
    }
    // The key-hint actions: the tabbed pages own the document-cycling keys.
    switch (id) {
    case ActionPreviousSource:
    case ActionNextSource:
    case ActionPreviousSymbol:
    case ActionNextSymbol: {
        const bool previous = id == ActionPreviousSource || id == ActionPreviousSymbol;
        const QString text = previous ? tr("Previous Open Document") : tr("Next Open Document");
        const QKeySequence keys(previous ? int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_AsciiTilde)
                                         : int(Qt::CTRL) | int(Qt::Key_AsciiTilde));
        setupAction(action, text + keyHint(keys), QString(), QKeySequence());
        const char* slot =
            previous ? SLOT(reverseCycleActiveDocStack()) : SLOT(cycleActiveDocStack());
        if (QObject* page =
                registeredObjectNamed(id < ActionPreviousSymbol ? "EditorWindow" : "MatrixEditor"))
            connect(action, SIGNAL(triggered()), page, slot);
        return;
    }
    case ActionExamineVariable: {
        setupAction(action,
                    tr("Examine Variable") + keyHint(QKeySequence(QStringLiteral("Ctrl+E"))),
                    QStringLiteral("View a variable"), QKeySequence());
        action->setIcon(IconFactory::icon(10));
        connect(action, &QAction::triggered, this, &OrvikPage::examineVariableAction);
        return;
    }
    default:
        break;
    }

    const ActionRow* row = rowFor(id);
    if (!row) return; // an id without an entry: a plain action with its id
    const auto translated = [](const char* s, bool literal) {
        return literal ? QString::fromUtf8(s) : tr(s);
    };
    QKeySequence keys;
    if (row->key.standard != QKeySequence::UnknownKey) {
        keys = QKeySequence(row->key.standard);
        // X11 without a desktop's theme binds no key to Save As: the one
        // every desktop gives it.
        if (keys.isEmpty() && row->key.standard == QKeySequence::SaveAs)
            keys = QKeySequence(int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_S));
    } else if (row->key.text)
        keys = QKeySequence(tr(row->key.text));
    else if (row->key.ctrlW)
        keys = QKeySequence(
            QKeySequence(int(Qt::CTRL) | int(Qt::Key_W)).toString(QKeySequence::NativeText),
            QKeySequence::NativeText);
    setupAction(action, translated(row->text, row->setup & Literal),
                translated(row->tip, row->setup & LiteralTip), keys);
    if (row->icon) action->setIcon(IconFactory::icon(row->icon));
    if (row->setup & IconInMenu) action->setIconVisibleInMenu(true);
    if (row->setup & Disabled) action->setEnabled(false);
    if (row->setup & Checkable) action->setCheckable(true);
    if (row->setup & Checked) action->setChecked(true);
    if (row->data >= 0) action->setData(row->data);
    if (row->type >= 0) action->setProperty("type", row->type);
    if (id == ActionPreferences) action->setMenuRole(QAction::PreferencesRole);
    if (id == ActionExit) action->setMenuRole(QAction::QuitRole);
    if (id == ActionAbout) action->setMenuRole(QAction::AboutRole);
    if (id == ActionLineTools) {
        // The tool-bar entry of the line menu takes the line tool's mode.
        QPointer<QAction> line = pageAction(ActionAddLine);
        action->setData(line->data());
        action->setProperty("type", line->property("type"));
    }

    QObject* receiver = nullptr;
    switch (row->receiver) {
    case Receiver::None:
        break;
    case Receiver::Main:
        receiver = m_mainWindow;
        break;
    case Receiver::Page:
        receiver = this;
        break;
    case Receiver::Editor:
        receiver = registeredObjectNamed("EditorWindow");
        break;
    case Receiver::Data:
        receiver = registeredObjectNamed("MatrixEditor");
        break;
    case Receiver::Graphics:
        receiver = registeredObjectNamed("GfxPage");
        break;
    case Receiver::Debugger:
        receiver = registeredObjectNamed("DebugPage");
        break;
    case Receiver::HelpViewer:
        if (QObject* help = registeredObjectNamed("HelpPage")) {
            for (QObject* child : help->findChildren<QObject*>())
                if (qstrcmp(child->metaObject()->className(), "HelpViewer") == 0) {
                    receiver = child;
                    break;
                }
        }
        break;
    }
    if (receiver && row->slot) connect(action, SIGNAL(triggered()), receiver, row->slot);
    if (row->submenu) action->setMenu(pageMenu(row->submenu));
}

QPointer<QMenu> OrvikPage::pageMenu(int id) {
    for (const QPointer<QMenu>& old : m_menus.values(id))
        if (old) delete old.data();
    auto* menu = new QMenu(m_innerWindow);
    menu->setStyleSheet(QStringLiteral("* { menu-scrollable: 1 }"));
    m_menus.insert(id, menu);
    connect(menu, SIGNAL(destroyed()), m_menuMapper, SLOT(map()));
    m_menuMapper->setMapping(menu, id);
    setupPageMenu(id, menu);
    return menu;
}

void OrvikPage::setupPageMenu(int id, QMenu* menu) {
    // The main window fills the menu each time it is about to show.
    PageHost* host = m_mainWindow ? pageHost() : nullptr;
    if (QSignalMapper* mapper = host ? host->menuUpdateMapper(id) : nullptr) {
        connect(menu, SIGNAL(aboutToShow()), mapper, SLOT(map()));
        mapper->setMapping(menu, menu);
    }
    const auto triggers = [this, menu](const char* slot) {
        connect(menu, SIGNAL(triggered(QAction*)), m_mainWindow, slot);
    };
    switch (id) {
    case MenuSourceWindow:
        menu->setTitle(tr("&Window"));
        break;
    case MenuSymbolWindow:
        menu->setTitle(tr("&Window"));
        break;
    case MenuRecentFiles:
        menu->setTitle(tr("&Recent Files"));
        triggers(SLOT(openRecentFile(QAction*)));
        break;
    case MenuRecentWorkingDirectories:
        menu->setTitle(tr("Recent Working Directories"));
        triggers(SLOT(setWorkDirFromMenu(QAction*)));
        break;
    case MenuRun:
        menu->setTitle(tr("Run"));
        triggers(SLOT(runFileFromMenu(QAction*)));
        break;
    case MenuDebug:
        menu->setTitle(tr("Debug"));
        triggers(SLOT(debugFileFromMenu(QAction*)));
        break;
    case MenuEdit:
        menu->setTitle(tr("Edit"));
        triggers(SLOT(editFileFromMenu(QAction*)));
        break;
    case MenuLine:
        menu->setTitle(tr("Line"));
        menu->addAction(pageAction(ActionAddLine));
        menu->addAction(pageAction(ActionAddArrow));
        break;
    case MenuView:
        menu->setTitle(tr("&View"));
        menu->setProperty("pageId", pageId().name());
        break;
    default:
        break;
    }
}

void OrvikPage::setActionEnabled(int id, bool enabled) {
    pageAction(id)->setEnabled(enabled);
}

void OrvikPage::setActionToolTip(int id, const QString& tip) {
    pageAction(id)->setToolTip(tip);
}

void OrvikPage::setActionText(int id, const QString& text) {
    pageAction(id)->setText(text);
}

void OrvikPage::clearAction(int id) {
    m_actions.remove(id);
}

void OrvikPage::clearMenu(int id) {
    m_menus.remove(id);
}

QList<QMenu*> OrvikPage::storedMenus(int id) const {
    QList<QMenu*> menus;
    for (const QPointer<QMenu>& menu : m_menus.values(id))
        if (menu) menus << menu.data();
    return menus;
}
