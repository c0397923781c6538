// The editor page's status labels, editing commands, function browser in the
// group corner, help keys, tab context menu entries, fonts, preferences and
// the debug presentation.
#include <QtCore/QFileInfo>
#include <QtCore/QTextCodec>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolTip>

#include <Qsci/qsciscintillabase.h>

#include "common/idehelpers.h"
#include "editor/editordebugger.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/utils/widgets.h"
#include "pages/editorpagehost.h"
#include "pages/helppageaccess.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovtabwidget.h"
#include "projectview/projectview.h"
#include "projectview/projectviewfilter.h"
#include "search/sourcebrowser.h"

// Status labels and messages.

void EditorWindow::setCursorPositionLabel(int line, int index) {
    cursorLabel->setText(tr("Ln %1, Col %2").arg(line + 1).arg(index + 1));
}

void EditorWindow::updateStatusLabelOne(const QString& text) {
    cursorLabel->setText(text);
}

void EditorWindow::updateStatusLabelTwo(const QString& text) {
    encodingLabel->setText(text);
}

void EditorWindow::updateStatusLabelThree(const QString& name) {
    procLabel->setText(tr("Proc: ") + (name.isEmpty() ? tr("None") : name));
}

void EditorWindow::updateStatus(const QString& msg, int timeout) {
    statusBar->showMessage(msg, timeout);
}

void EditorWindow::updateTextCodecLabel(SourceWindow* win) {
    if (!win) win = qobject_cast<SourceWindow*>(activeWidget());
    // A window taken out of its group while it closes is active no more.
    if (win != activeWidget() || !win || !win->primaryDocument() || !findTabGroup(win).first)
        return;
    SourceDocument* document = win->primaryDocument();
    const QTextCodec* codec = document->codec();
    const Utils::TextFileFormat format = document->format();
    QString text = codec ? QString::fromLatin1(codec->name()) : QString();
    if (format.flag)
        text += tr(" (Auto-detect)");
    else if (codec && codec == QTextCodec::codecForLocale() && codec->name() != "System")
        text += tr(" (System)");
    encodingLabel->setText(text, text);
}

void EditorWindow::selectEncoding() {
    if (auto* window = qobject_cast<SourceWindow*>(activeWidget())) window->selectEncoding();
}

// Editing commands.

void EditorWindow::undo() {
    if (SourceDocument* view = activeDocument(false)) view->undo();
}

void EditorWindow::redo() {
    if (SourceDocument* view = activeDocument(false)) view->redo();
}

void EditorWindow::formatActiveDoc() {
    if (SourceDocument* view = activeDocument(false)) view->formatText();
}

void EditorWindow::blockCommentActiveDoc() {
    if (SourceDocument* view = activeDocument(false)) view->toggleBlockComment();
}

void EditorWindow::gotoLineActiveDocument() {
    SourceDocument* view = activeDocument(false);
    if (!view) return;
    const int line = QInputDialog::getInt(innerWindow(), tr("Goto Line"), tr("Line: "), 0,
                                          -2147483647, 2147483647, 1);
    if (line > 0) view->gotoLine(line);
}

void EditorWindow::splitBufferHorizontal() {
    if (auto* window = qobject_cast<SourceWindow*>(activeWidget())) window->split(Qt::Vertical);
}

void EditorWindow::splitBufferVertical() {
    if (auto* window = qobject_cast<SourceWindow*>(activeWidget())) window->split(Qt::Horizontal);
}

void EditorWindow::removeBufferSplit() {
    if (auto* window = qobject_cast<SourceWindow*>(activeWidget())) window->unsplit();
}

void EditorWindow::projectViewLocate() {
    ProjectViewFilter* filter = projectView->locateFilter();
    if (!filter) return;
    filter->selectAll();
    filter->setFocus();
}

void EditorWindow::showSourceBrowser() {
    SourceBrowser::showBrowser(true);
}

void EditorWindow::openFolder(const QString& folder) {
    const bool added =
        folder.isEmpty() ? projectView->openFolder() : projectView->openFolder(folder);
    if (!added) return;
    activatePageMode();
    projectDock->show();
    projectDock->raise();
}

void EditorWindow::handleProjectViewChanged() {
    sourceBrowser->setDirectoryChoicePaths(SourceBrowser::ProjectLocationsChoice,
                                           projectView->projectDirectories().join(';'));
}

// The function browser in the group corner.

void EditorWindow::setFunctionBrowserWidget(SourceWindow* win) {
    if (!win) return;
    const auto [group, index] = findTabGroup(win);
    if (!group) return;
    group->setCornerWidgetContent(win->functionBrowserButton(), Qt::TopRightCorner);
}

void EditorWindow::checkFunctionBrowserUpdate(SourceWindow* win) {
    if (win && win == activeWidget()) setFunctionBrowserWidget(win);
}

void EditorWindow::updateFunctionBrowserSorting(bool sort) {
    sortFunctionBrowser = sort;
    for (SourceWindow* window : allSourceWindows()) window->setFunctionBrowserSorting(sort);
}

// Help keys.

void EditorWindow::updateHelpSymbol(const QString& symbol, const QUrl& url, const QPoint& pos) {
    helpSymbol = symbol;
    helpUrl = url;
    helpPosition = pos;
}

bool EditorWindow::handleF1() {
    if (QToolTip::isVisible() && !helpSymbol.isEmpty()) {
        if (auto* help = dynamic_cast<HelpPageAccess*>(registeredObjectNamed("HelpPage"))) {
            help->showIntrinsicHelp(helpSymbol);
            return true;
        }
    }
    return OrvikPage::handleF1();
}

bool EditorWindow::handleShiftF1() {
    if (QToolTip::isVisible() && !helpSymbol.isEmpty()) {
        if (QObject* help = registeredObjectNamed("HelpPage")) {
            QMetaObject::invokeMethod(help, "showIntrinsicTooltip", Q_ARG(QUrl, helpUrl),
                                      Q_ARG(QPoint, helpPosition));
            return true;
        }
    }
    return OrvikPage::handleShiftF1();
}

bool EditorWindow::handleCtrlF1() {
    SourceDocument* view = activeDocument(false);
    if (view && view->findLibrarySymbol()) return true;
    return OrvikPage::handleCtrlF1();
}

// Tab context menu.

QList<QAction*> EditorWindow::extraTabMenuActions() {
    OVTabWidget* group = contextGroup();
    if (!group || contextTab() < 0) return {};
    auto* window = qobject_cast<SourceWindow*>(group->widget(contextTab()));
    if (!window || !window->primaryDocument()) return {};
    // A document never saved (an untitled name) has no file to name.
    const QString path = window->primaryDocument()->filePath().toString();
    if (path.isEmpty() || window->primaryDocument()->isUntitled()) return {};
    auto* copy =
        new QAction(QIcon(QStringLiteral(":/images/copy.png")), tr("&Copy file path"), nullptr);
    connect(copy, &QAction::triggered, this,
            [path] { QApplication::clipboard()->setText(nativeFilePath(path)); });
    const QString dir = nativeDirPath(path);
    auto* workDir = new QAction(tr("&Set working directory to '%1'").arg(dir), nullptr);
    connect(workDir, &QAction::triggered, this,
            [this, dir] { editorHost()->setWorkingDirectory(dir); });
    return {copy, workDir};
}

// Fonts and preferences.

void EditorWindow::setPageFont(const QFont& font) {
    editorFont = font;
    for (SourceWindow* window : allSourceWindows()) window->setEditorFont(font);
}

void EditorWindow::applyPreferences() {
    EditorDebugger* dbg = debugger();
    for (SourceWindow* window : allSourceWindows()) {
        for (SourceDocument* view : window->views()) applyDocumentSettings(view);
        if (dbg && dbg->currentDocument() && dbg->currentDocument() == window->primaryDocument())
            window->primaryDocument()->SendScintilla(QsciScintillaBase::SCI_SETCARETLINEBACKALPHA,
                                                     80L);
    }
    projectView->applyPreferences();
}

// The debug presentation.

Core::Id EditorWindow::currentModeId() const {
    if (debugMode)
        if (auto* page = dynamic_cast<IOrvikPage*>(debugPage.data())) return page->pageId();
    return pageId();
}

QVector<int> EditorWindow::pageActionIds() const {
    if (debugMode)
        if (auto* page = dynamic_cast<IOrvikPage*>(debugPage.data())) return page->pageActionIds();
    return {ActionNewFile,    ActionOpenFile,  ActionOpenFolder, ActionSave, ActionSeparator,
            ActionEditSymbol, ActionSeparator, ActionUndo,       ActionRedo, ActionCut,
            ActionCopy,       ActionPaste,     ActionFind};
}

void EditorWindow::setDebugMode(bool on) {
    static bool ranBefore = false;
    if (ranBefore && debugMode == on) return;
    if (ranBefore) presentationStates[debugMode ? 1 : 0] = innerWindow()->saveState();
    ranBefore = true;
    debugMode = on;
    if (EditorDebugger* dbg = debugger()) dbg->showDebugDocks(on);
    if (QLayout* layout = innerWindow()->layout()) {
        layout->update();
        layout->activate();
    }
    // Shown and hidden again, the docks of the other presentation would
    // take their space from these a little differently each time.
    if (!presentationStates[on ? 1 : 0].isEmpty())
        innerWindow()->restoreState(presentationStates[on ? 1 : 0]);
    if (innerWindow()->isWindow() && innerWindow()->parentWidget() != this) {
        editorHost()->buildMenuBar(currentModeId(), innerWindow());
        setupUndockedToolBars(false);
        setupUndockedToolBars(true);
    } else if (EditorPageHost* host = editorHost()) {
        // The main window filled its tool bars for the new mode before the
        // mode told this page: fill them again from the actions of the
        // mode the page is in now.
        host->updateToolBars(pageId());
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The docks of the other presentation took or gave back height: the
    // console in this page's dock shows the end of its text again, where
    // the change of mode put it.
    if (auto* commandPage = findRegisteredObject<CommandPage>())
        if (pgmDock()->widget() == commandPage->consoleWidget())
            if (OVProgramOutput* console = commandPage->console()) console->gotoEnd();
}
