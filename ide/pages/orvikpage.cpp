#include "pages/orvikpage.h"

#include <Qsci/qsciscintilla.h>
#include <QtCore/QSignalMapper>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QShortcut>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTreeWidget>

#include "common/idehelpers.h"
#include "pages/dockroom.h"
#include "pages/caretwordaccess.h"
#include "pages/editorpageaccess.h"
#include "pages/errorview.h"
#include "pages/finddraweraccess.h"
#include "pages/helppageaccess.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovpushbutton.h"
#include "qxtlogger.h"
#include "pages/pagehost.h"

namespace {
// The icons of the two status-bar buttons.
constexpr int UndockIconId = 46;
constexpr int ErrorIconId = 45;
} // namespace

OrvikPage::OrvikPage(QMainWindow* parent) : QMainWindow(parent), m_mainWindow(parent) {
    connect(this, SIGNAL(requestPGM()), parent, SLOT(setPGMActivePage()));
    connect(this, SIGNAL(requestNavTabCycle(Core::Id, bool)), parent,
            SLOT(cycleNavTab(Core::Id, bool)));
    connect(this, SIGNAL(requestNextPage(Core::Id)), parent, SLOT(findNextDockedPage(Core::Id)));

    m_pgmDock = new OVPGMDockWidget(tr("Command Window"));
    m_pgmDock->setObjectName(QStringLiteral("pgmDock"));
    m_pgmDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    connect(m_pgmDock, &OVPGMDockWidget::requestPGM, this, &OrvikPage::requestPGM);
    // The console itself is moved in by the main window.
    m_pgmDock->setWidget(new QLabel);

    m_actionMapper = new QSignalMapper(this);
    connect(m_actionMapper, &QSignalMapper::mappedInt, this, &OrvikPage::clearAction);
    m_menuMapper = new QSignalMapper(this);
    connect(m_menuMapper, &QSignalMapper::mappedInt, this, &OrvikPage::clearMenu);

    m_innerWindow = new OPMainWindow;
    m_innerWindow->setObjectName(QStringLiteral("winPage"));
    setFocusProxy(m_innerWindow);
    connect(m_innerWindow, &OPMainWindow::windowActivated, this, &OrvikPage::notifyActivated);
    connect(m_innerWindow, &OPMainWindow::windowClosing, this, &OrvikPage::dockBtnToggled);

    m_dockButton = new OVPushButton(UndockIconId, 25, nullptr);
    m_dockButton->setToolTip(tr("(Un)Dock Page"));
    m_dockButton->setCheckable(true);
    m_errorButton = new OVPushButton(ErrorIconId, 25, nullptr);
    m_errorButton->setToolTip(tr("Toggle Error Output"));
    m_errorButton->setCheckable(true);
    connect(m_dockButton, &QPushButton::clicked, this, &OrvikPage::dockBtnToggled);
    connect(m_errorButton, &QPushButton::clicked, this, [this](bool on) { errorBtnToggled(on); });
    m_innerWindow->statusBar()->addPermanentWidget(m_dockButton);
    m_innerWindow->statusBar()->addPermanentWidget(m_errorButton);

    m_innerWindow->setDockNestingEnabled(true);
    m_innerWindow->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    m_innerWindow->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    DockRoom::watch(m_innerWindow);
    setCentralWidget(m_innerWindow);

    m_errorView = new ErrorView;
    connect(m_errorView, SIGNAL(openFile(QString, int)), parent,
            SLOT(openFileAtLine(QString, int)));
    initializeErrorView();

    m_errorDock = new OVDockWidget(tr("Error Output"));
    m_errorDock->setObjectName(QStringLiteral("winPageErrorDock"));
    connect(m_errorDock, &OVDockWidget::toggleView, m_errorButton, &QPushButton::setChecked);
    connect(m_errorView, &ErrorView::escapePressed, m_errorDock, &QWidget::hide);
    m_errorDock->setMinimumSize(50, 100);
    m_errorDock->setWidget(m_errorView);
    m_innerWindow->addDockWidget(Qt::BottomDockWidgetArea, m_errorDock);
}

OrvikPage::~OrvikPage() {
    // A floating inner window has no parent; docked, it goes with the page.
    if (m_innerWindow && !m_innerWindow->parent()) delete m_innerWindow;
    // The command window's dock joins the inner window when the page is
    // named; a page that never was still owns it.
    if (m_pgmDock && !m_pgmDock->parent()) delete m_pgmDock;
}

void OrvikPage::setPageName(const QString& name) {
    if (name == QLatin1String("Command Window"))
        m_pgmDock->setFeatures(QDockWidget::DockWidgetMovable);
    else if (name == QLatin1String("Help Window"))
        m_pgmDock->hide();
    m_innerWindow->addDockWidget(Qt::BottomDockWidgetArea, m_pgmDock);
    // Side by side in the bottom area the console takes nearly all the width
    // and leaves the error list a sliver; stacked, each gets the whole width,
    // the errors above the console so that its prompt stays where it was.
    m_innerWindow->splitDockWidget(m_errorDock, m_pgmDock, Qt::Vertical);

    const auto shortcut = [this](const QString& keys, bool (OrvikPage::*slot)()) {
        auto* s = new QShortcut(QKeySequence(keys), m_innerWindow);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(tr("Ctrl+F1"), &OrvikPage::handleCtrlF1);
    shortcut(tr("F1"), &OrvikPage::handleF1);
    shortcut(tr("Shift+F1"), &OrvikPage::handleShiftF1);

    m_innerWindow->setWindowTitle(name);
    m_innerWindow->setObjectName(name.toLower().remove(QLatin1Char(' ')));
    qxtLog->debug(QStringLiteral("OrvikPage::setPageName completed for ") +
                  m_innerWindow->objectName());
}

void OrvikPage::completeSetup() {
    const auto shortcut = [this](const QKeySequence& keys, QObject* receiver, const char* slot) {
        auto* s = new QShortcut(keys, m_innerWindow);
        s->setContext(Qt::WindowShortcut);
        connect(s, SIGNAL(activated()), receiver, slot);
    };
    shortcut(QKeySequence(int(Qt::CTRL) | int(Qt::Key_Tab)), this, SLOT(navTabCycleNext()));
    shortcut(QKeySequence(int(Qt::CTRL) | int(Qt::SHIFT) | int(Qt::Key_Tab)), this,
             SLOT(navTabCyclePrev()));
    shortcut(QKeySequence(tr("F5")), m_mainWindow, SLOT(runMainFile()));
    shortcut(QKeySequence(tr("F6")), m_mainWindow, SLOT(debugMainFile()));
    shortcut(QKeySequence(tr("F7")), m_mainWindow, SLOT(editMainFile()));
    shortcut(QKeySequence(tr("Ctrl+Pause")), m_mainWindow, SLOT(stopProgram()));
    connectPages();
}

void OrvikPage::connectPages() {}
void OrvikPage::applyPreferences() {}
void OrvikPage::setPageFont(const QFont&) {}

void OrvikPage::navTabCycleNext() {
    emit requestNavTabCycle(currentModeId(), true);
}

void OrvikPage::navTabCyclePrev() {
    emit requestNavTabCycle(currentModeId(), false);
}

void OrvikPage::notifyActivated() {
    emit requestPGM();
}

void OrvikPage::showStatusMessage(const QString& message, int timeout) {
    m_innerWindow->statusBar()->showMessage(message, timeout);
}

bool OrvikPage::isDocked() const {
    return !m_dockButton->isChecked();
}

FindDrawerAccess* OrvikPage::focusedFindWindow() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* window = dynamic_cast<FindDrawerAccess*>(w)) return window;
    return nullptr;
}

void OrvikPage::doFind() {
    if (FindDrawerAccess* window = focusedFindWindow()) window->showFind();
}

void OrvikPage::doFindNext() {
    FindDrawerAccess* window = focusedFindWindow();
    if (!window) return;
    if (window->findText().isEmpty()) window->showFind();
    if (window->findNextAction(true)) window->focusEditor();
}

// The help page and the editor page live in libraries above this one: they
// are found in the object registry by class name and called through the
// interfaces they implement; without them a key does nothing.
bool OrvikPage::handleCtrlF1() {
    auto* editor = dynamic_cast<CaretWordAccess*>(QApplication::focusWidget());
    if (!editor) return false;
    if (editor->gotoDefinitionAtCaret()) return true;
    if (auto* page = dynamic_cast<EditorPageAccess*>(registeredObjectNamed("EditorWindow")))
        page->selectFunctionInBrowser(editor->wordAtCaret());
    return true;
}

bool OrvikPage::handleF1() {
    auto* editor = dynamic_cast<CaretWordAccess*>(QApplication::focusWidget());
    if (!editor) return false;
    if (auto* help = dynamic_cast<HelpPageAccess*>(registeredObjectNamed("HelpPage")))
        help->showIntrinsicHelp(editor->wordAtCaret());
    return true;
}

bool OrvikPage::handleShiftF1() {
    QWidget* focus = QApplication::focusWidget();
    if (!dynamic_cast<CaretWordAccess*>(focus)) return false;
    if (auto* help = dynamic_cast<HelpPageAccess*>(registeredObjectNamed("HelpPage")))
        help->showIntrinsicTooltipAtCursor(qobject_cast<QsciScintilla*>(focus));
    return true;
}

bool OrvikPage::genericCut() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        if (editor->isReadOnly())
            editor->copy();
        else
            editor->cut();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (line->isReadOnly())
            line->copy();
        else
            line->cut();
        return true;
    }
    return false;
}

bool OrvikPage::genericCopy() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        editor->copy();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->copy();
        return true;
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(focus)) {
        QStringList items;
        for (QTreeWidgetItem* item : tree->selectedItems()) {
            QString text;
            for (int column = 0; column < item->columnCount(); ++column)
                text += item->text(column) + QLatin1Char(' ');
            items << text;
        }
        QApplication::clipboard()->setText(items.join(QLatin1Char('\n')));
        return true;
    }
    if (auto* list = qobject_cast<QListWidget*>(focus)) {
        QStringList items;
        for (QListWidgetItem* item : list->selectedItems()) items << item->text();
        QApplication::clipboard()->setText(items.join(QLatin1Char('\n')));
        return true;
    }
    if (focus && (focus == m_errorView || m_errorView->isAncestorOf(focus))) {
        m_errorView->copy();
        return true;
    }
    return false;
}

bool OrvikPage::genericPaste() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        if (!editor->isReadOnly()) editor->paste();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (!line->isReadOnly()) line->paste();
        return true;
    }
    return false;
}

bool OrvikPage::genericUndo() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        if (editor->isUndoAvailable()) editor->undo();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->undo();
        return true;
    }
    return false;
}

bool OrvikPage::genericRedo() {
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        editor->redo();
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->redo();
        return true;
    }
    return false;
}

// Printing an editor goes through the main window's print routine, which
// comes with its printing commands; until then nothing is printed, and
// nothing is reported as handled.
// The data page is looked up when the action runs: it may be made after
// the page's actions.
void OrvikPage::examineVariableAction() {
    if (QObject* data = registeredObjectNamed("MatrixEditor"))
        QMetaObject::invokeMethod(data, "openSymbol", Q_ARG(QString, QString()), Q_ARG(bool, true));
}

// A text view in focus (an editor or the console) is printed by the main
// window, the page's own or the registered one.
bool OrvikPage::genericPrint() {
    auto* view = qobject_cast<QsciScintilla*>(QApplication::focusWidget());
    if (!view) return false;
    PageHost* host = pageHost();
    if (!host) return false;
    host->printTextView(view);
    return true;
}

PageHost* OrvikPage::pageHost() const {
    if (m_mainWindow) return dynamic_cast<PageHost*>(m_mainWindow);
    return PageHost::registered();
}

void OrvikPage::clearErrorView() {
    m_errorView->clearErrors();
    m_pendingErrors.clear();
}

// The view opens the external links it deems safe itself and reports the
// file links, which open in the editor: Qt's own opening of links would
// bypass both.
void OrvikPage::initializeErrorView() {
    m_errorView->clearErrors();
}
