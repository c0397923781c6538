// The editor page's navigation history (Alt+Left, Alt+Right), its bookmarks
// with their dock and menu, the breakpoint margin handed to the debugger
// page, and the error and warning markers of the last runs.
#include <QtCore/QFileInfo>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>

#include "editor/editordebugger.h"
#include "editor/sourcedocument.h"
#include "editor/sourcenav.h"
#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"

namespace {

// More entries than this drop one at the end farther from the current one.
constexpr int kHistoryLimit = 99;
constexpr int kHistoryMiddle = 50;

} // namespace

// Navigation history.

void EditorWindow::appendCursorPosition(SourceWindow* win, int firstVisibleLine, int row, int col) {
    if (!win || !win->primaryDocument()) return;
    const QString file = win->primaryDocument()->filePath().toString();
    if (file.isEmpty() || win->primaryDocument()->isUntitled()) return;
    auto* entry = new SourceNav(file, firstVisibleLine, row, col);
    const bool atCurrent = historyIndex >= 0 && historyIndex < history.size() &&
                           entry->equals(history.at(historyIndex));
    const bool atNext = historyIndex + 1 >= 0 && historyIndex + 1 < history.size() &&
                        entry->equals(history.at(historyIndex + 1));
    if (atCurrent || atNext) {
        delete entry;
        return;
    }
    history.insert(historyIndex + 1, entry);
    ++historyIndex;
    while (history.size() > kHistoryLimit) {
        if (historyIndex > kHistoryMiddle) {
            delete history.takeFirst();
            --historyIndex;
        } else {
            delete history.takeLast();
        }
    }
}

void EditorWindow::appendActiveWinPosition() {
    if (suppressNextHistoryEntry) {
        suppressNextHistoryEntry = false;
        return;
    }
    auto* window = qobject_cast<SourceWindow*>(activeWidget());
    SourceDocument* view = window ? window->activeDocument() : nullptr;
    if (!view) return;
    int line = 0;
    int index = 0;
    view->getCursorPosition(&line, &index);
    appendCursorPosition(window, view->firstVisibleLine(), line, index);
}

void EditorWindow::altNavBack() {
    if (historyIndex <= 0) return;
    historyIndex = std::min(static_cast<int>(history.size()), historyIndex) - 1;
    visitHistoryEntry(true);
}

void EditorWindow::altNavForward() {
    if (historyIndex >= history.size() - 1) return;
    ++historyIndex;
    visitHistoryEntry(false);
}

// Entries of files that vanished are walked past in the same direction.
void EditorWindow::visitHistoryEntry(bool back) {
    const SourceNav* entry = history.at(historyIndex);
    if (SourceWindow* window = findDocument(entry->file)) {
        suppressNextHistoryEntry = true;
        setActiveDocumentFocus(window);
        suppressNextHistoryEntry = false;
        applyHistoryPosition(window, entry);
        return;
    }
    if (QFileInfo::exists(entry->file)) {
        open(entry->file, true);
        auto* window = qobject_cast<SourceWindow*>(activeWidget());
        if (window && window->primaryDocument() &&
            window->primaryDocument()->filePath().toString() == entry->file)
            applyHistoryPosition(window, entry);
        return;
    }
    if (back)
        altNavBack();
    else
        altNavForward();
}

void EditorWindow::applyHistoryPosition(SourceWindow* win, const SourceNav* entry) {
    SourceDocument* view = win->activeDocument();
    if (!view) return;
    win->setSkipSourceNav(true);
    view->setCursorPosition(entry->line, entry->column);
    view->setFirstVisibleLine(entry->firstVisibleLine);
    win->setSkipSourceNav(false);
}

// Bookmarks.

void EditorWindow::setupBookmarks() {
    MarginTree* list = bookmarks.tree();
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            &EditorWindow::showBookmarkContextMenu);
    connect(list, &QAbstractItemView::doubleClicked, this, &EditorWindow::jumpToBookmark);
    auto* dock = new OVDockWidget(tr("Bookmarks"), innerWindow());
    dock->setObjectName(QStringLiteral("srcBookmarkDock"));
    dock->setWidget(list);

    bookmarkMenu = new QMenu(tr("Bookmarks"), this);
    bookmarkMenu->addAction(QIcon(QStringLiteral(":/images/plus.png")), tr("&Add New"), this,
                            &EditorWindow::addNewBookmarkItem);
    bookmarkMenu->addAction(QIcon(QStringLiteral(":/images/selectall.png")), tr("&Select All"),
                            list, &QAbstractItemView::selectAll);
    bookmarkMenu->addSeparator();
    bookmarkMenu->addAction(QIcon(QStringLiteral(":/images/minus.png")), tr("&Delete"), this,
                            &EditorWindow::deleteSelectedBookmarkItems);
    bookmarkMenu->addAction(QIcon(QStringLiteral(":/images/clearwindow.png")), tr("&Clear Window"),
                            this, &EditorWindow::deleteAllBookmarkItems);
}

void EditorWindow::showBookmarkContextMenu(const QPoint& pos) {
    bookmarkMenu->popup(bookmarks.tree()->mapToGlobal(pos));
}

void EditorWindow::addNewBookmarkItem() {
    SourceDocument* document = activeDocument(true);
    if (!document) return;
    bool ok = false;
    const int line =
        QInputDialog::getInt(nullptr, tr("New Bookmark"), tr("Line: "), document->currentLine() + 1,
                             1, document->lines(), 1, &ok);
    if (ok) bookmarks.addMark(document, line - 1);
}

void EditorWindow::cycleActiveDocBookmarks() {
    SourceDocument* view = activeDocument(false);
    if (!view) return;
    const int line = bookmarks.nextMarkLine(view);
    if (line >= 0) view->gotoLine(line + 1);
}

void EditorWindow::jumpToBookmark(const QModelIndex& index) {
    const Bookmark mark = bookmarks.item(index.row());
    if (mark.file.isEmpty() || mark.line < 0) return;
    // A document never saved has no file to open: its window comes to front.
    SourceWindow* window = isUnsavedDocumentName(mark.file) ? findDocument(mark.file) : nullptr;
    if (window) {
        setActiveDocumentFocus(window);
        setActiveWidget(window);
    } else {
        window = open(mark.file, true);
    }
    if (window && window->activeDocument()) window->activeDocument()->gotoLine(mark.line + 1);
}

// Saved under a name at last, a document takes along the marks it had under
// the name it was given when new. The marks of a file it was saved from stay
// with that file.
void EditorWindow::followDocumentName(SourceWindow* window, const QString& oldName,
                                      const QString& newName) {
    if (!isUnsavedDocumentName(oldName) || newName.isEmpty()) return;
    bookmarks.renameFile(oldName, newName);
    displayBookmarks(window);
    if (EditorDebugger* dbg = debugger()) {
        dbg->renameBreakpointFile(oldName, newName);
        displayBreakpoints(window);
    }
}

// The marks of a document never saved go with its window: its name names no
// file, and the next new document may be given it again.
void EditorWindow::dropUnsavedDocumentMarks(SourceWindow* window) {
    const QString name =
        window->primaryDocument() ? window->primaryDocument()->filePath().toString() : QString();
    if (!isUnsavedDocumentName(name)) return;
    bookmarks.model()->replaceMarks({}, name);
}

void EditorWindow::deleteSelectedBookmarkItems() {
    bookmarks.deleteSelected();
    refreshDocBookmarks();
}

void EditorWindow::deleteAllBookmarkItems() {
    bookmarks.tree()->selectAll();
    deleteSelectedBookmarkItems();
}

void EditorWindow::refreshDocBookmarks() {
    for (SourceWindow* window : allSourceWindows()) displayBookmarks(window);
}

void EditorWindow::displayBookmarks(SourceWindow* win) {
    if (win && win->primaryDocument()) bookmarks.applyMarkers(win->primaryDocument(), {});
}

void EditorWindow::handleDocMarginModClicked(int, int line) {
    auto* document = qobject_cast<SourceDocument*>(sender());
    if (!document) return;
    if (bookmarks.toggleMark(document, line)) displayBookmarks(document->sourceWindow());
}

void EditorWindow::watchFileReads(SourceWindow* window) {
    SourceDocument* document = window->primaryDocument();
    const auto begin = [this, document] { readingDocuments.insert(document); };
    connect(document, &SourceDocument::aboutToOpen, this, begin);
    connect(document, &SourceDocument::aboutToReload, this, begin);
    connect(document, &SourceDocument::openFinishedSuccessfully, this,
            [this, window] { endFileRead(window); });
    connect(document, &SourceDocument::reloadFinished, this,
            [this, window] { endFileRead(window); });
    connect(document, &QObject::destroyed, this,
            [this, document] { readingDocuments.remove(document); });
}

// The read text has no markers: the marks are placed on it again.
void EditorWindow::endFileRead(SourceWindow* window) {
    if (!readingDocuments.remove(window->primaryDocument())) return;
    displayBookmarks(window);
    displayBreakpoints(window);
}

void EditorWindow::updateDocumentMarkers() {
    SourceDocument* view = activeDocument(false);
    if (!view || view->filePath().toString().isEmpty() || view->holdingLineMarks()) return;
    if (readingDocuments.contains(view->sourceWindow() ? view->sourceWindow()->primaryDocument()
                                                       : view))
        return;
    bookmarks.syncFromDocument(view);
    if (EditorDebugger* dbg = debugger()) dbg->syncBreakpointsFromDocument(view);
}

// Breakpoints, kept by the debugger page.

void EditorWindow::displayBreakpoints(SourceWindow* win) {
    EditorDebugger* dbg = debugger();
    if (dbg && win && win->primaryDocument()) dbg->placeBreakpointMarkers(win->primaryDocument());
}

void EditorWindow::handleDocMarginClicked(int margin, int line) {
    auto* document = qobject_cast<SourceDocument*>(sender());
    EditorDebugger* dbg = debugger();
    if (!document || !dbg) return;
    dbg->marginBreakpointClicked(document, margin, line);
    dbg->placeBreakpointMarkers(document);
}

void EditorWindow::clearAllDocBreakpoints() {
    for (SourceWindow* window : allSourceWindows())
        window->primaryDocument()->markerDeleteAll(SourceDocument::BreakpointMarker);
}

// Error and warning markers of the runs.

void EditorWindow::addLineMarker(const QString& file, const QString& msg, int line, int type) {
    MarkerMessage message;
    message.line = line;
    message.index = -1;
    message.length = 0;
    message.marker = type != 0 ? SourceDocument::RunWarningMarker : SourceDocument::RunErrorMarker;
    message.text = msg;
    lineMarkers.insert(file, message);
    if (SourceWindow* window = findDocument(file))
        for (SourceDocument* view : window->views()) view->addRunMessage(message);
}

void EditorWindow::markupFile(SourceWindow* win) {
    if (!win || !win->primaryDocument()) return;
    const QString file = win->primaryDocument()->filePath().toString();
    const QList<MarkerMessage> messages = lineMarkers.values(file);
    for (SourceDocument* view : win->views()) {
        view->clearRunMessages();
        // values() lists the newest first; the markers go on in report order.
        for (auto it = messages.crbegin(); it != messages.crend(); ++it) view->addRunMessage(*it);
    }
}

void EditorWindow::clearErrorView() {
    OrvikPage::clearErrorView();
    lineMarkers.clear();
    for (SourceWindow* window : allSourceWindows())
        for (SourceDocument* view : window->views()) view->clearRunMessages();
}
