// The editor page's session: the open files with their scroll positions,
// the active file, the function browsers' sorting and the bookmarks, stored
// when the application quits and read back 100 ms after the page was made.
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <memory>

#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/icore.h"
#include "framework/utils/stylehelper.h"
#include "pages/documentstate.h"
#include "pages/opmainwindow.h"

namespace {

// Both writeCustomSettings and readCustomSettings put settingsKeyPrefix() in front of these keys.
// A changed name or prefix makes values stored earlier unreachable, and the reader then falls back
// to its defaults.
const char kOpenFileList[] = "Editor/OpenFileList";
const char kDebugLayout[] = "Editor/DebugLayout";
const char kSortFunctionBrowser[] = "Editor/SortFunctionBrowser";
const char kActiveFileName[] = "Editor/ActiveFileName";

// Fixes a widget to a size, and gives it back its own limits once the
// layout has settled, so that a swap of the central widget keeps the
// window's size.
void holdSize(QWidget* widget, const QSize& size) {
    // The limits are read first because setFixedSize overwrites both of them. A second call before
    // the timer has run would take the fixed size for the widget's own limits and leave it fixed
    // for good.
    const QSize minimum = widget->minimumSize();
    const QSize maximum = widget->maximumSize();
    widget->setFixedSize(size);
    // The widget is the timer's context object, so the call is dropped if the widget is deleted
    // before it fires, as may happen to the short-lived restore notice.
    QTimer::singleShot(0, widget, [widget, minimum, maximum] {
        widget->setMinimumSize(minimum);
        widget->setMaximumSize(maximum);
    });
}

} // namespace

void EditorWindow::writeCustomSettings() {
    std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
    const QString prefix = Core::ICore::settingsKeyPrefix();
    QVariantList states;
    for (SourceWindow* window : allSourceWindows()) {
        SourceDocument* document = window->primaryDocument();
        const QString path = document->filePath().toString();
        // Untitled documents and files that have since gone from the disk are left out, since
        // there would be nothing to open at the next start.
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        states << QVariant::fromValue(DocumentState{path, document->firstVisibleLine()});
    }
    settings->setValue(prefix + kOpenFileList, states);
    settings->setValue(prefix + kSortFunctionBrowser, sortFunctionBrowser);
    // Outside debug mode the layout held in memory is written back as it is. An empty one is not
    // written, so that it cannot replace a layout already in the settings.
    if (debugMode) presentationStates[1] = innerWindow()->saveState();
    if (!presentationStates[1].isEmpty())
        settings->setValue(prefix + kDebugLayout, presentationStates[1]);
    // With no active document the key is not touched and keeps the name from an earlier session.
    if (SourceDocument* active = activeDocument(true))
        settings->setValue(prefix + kActiveFileName, active->filePath().toString());
    // A document never saved is not restored: its marks are not stored.
    QList<Bookmark> marks = bookmarks.marks(QString());
    marks.erase(std::remove_if(marks.begin(), marks.end(),
                               [](const Bookmark& m) { return isUnsavedDocumentName(m.file); }),
                marks.end());
    // The size is written up front, even when it is 0, and the reader goes by it. If five marks
    // were stored before and two are now, entries three to five may stay in the settings but are
    // not read.
    settings->beginWriteArray(prefix + QStringLiteral("bookmarks"), marks.size());
    for (int i = 0; i < marks.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("bkmk-file"), marks.at(i).file);
        settings->setValue(QStringLiteral("bkmk-line"), marks.at(i).line);
    }
    settings->endArray();
    settings->sync();
}

// Puts another widget in the middle of the window at the size of the current one, or at its own
// size when there is none. The widget taken out is only hidden: the caller must put it back or
// delete it.
void EditorWindow::swapCentralWidget(QWidget* widget) {
    OPMainWindow* inner = innerWindow();
    QWidget* current = inner->centralWidget();
    const QSize size = current ? current->size() : widget->size();
    if (current) {
        // setCentralWidget would delete the widget it replaces. Taking it out first keeps the tab
        // area alive while the restore notice stands in its place.
        inner->takeCentralWidget();
        current->hide();
    }
    holdSize(widget, size);
    inner->setCentralWidget(widget);
    widget->show();
}

QWidget* EditorWindow::emptyPageLabel() const {
    const QString line = QStringLiteral("<div style=\"margin-top: 5px;\">%1</div>");
    QString text = QStringLiteral("<body style=\"color: #909090; font-size: 14px;\"><center>");
    text += QStringLiteral("<div style=\"font-size: 20px;\">") + tr("Open a document") +
            QStringLiteral("</div><table><tr><td><hr/>");
    text +=
        line.arg(tr("&bull; File > Open File (%1)")
                     .arg(keyCodeText(int(Qt::CTRL) | int(Qt::Key_O), QKeySequence::NativeText)));
    text += line.arg(tr("&bull; File > Recent Files"));
    // arg() fills the lowest-numbered marker present, so the lone %2 is replaced here just as %1
    // is above. The finished text then goes into the %1 of the line template.
    text +=
        line.arg(tr("&bull; Tools > Locate (%2) and")
                     .arg(keyCodeText(int(Qt::CTRL) | int(Qt::Key_K), QKeySequence::NativeText)));
    text += QStringLiteral("<div style=\"margin-left: 1em;\">") +
            tr("- type to open file from any open project") + QStringLiteral("</div>");
    text += line.arg(tr("&bull; Type <code>edit filename</code> from command widget"));
    text += QStringLiteral("</td></tr></table><br/><div style=\"font-size: 20px;\">") +
            tr("Open a folder") + QStringLiteral("</div><table><tr><td><hr/>");
    text += line.arg(tr("&bull; File > Open Project Folder"));
    text += line.arg(tr("&bull; Right-click Project View widget > Add Folder"));
    text += QStringLiteral("<br/>") +
            line.arg(tr("Can't find 'Project View' widget? Select from View menu"));
    text += QStringLiteral("</td></tr></table></center></body>");
    auto* label = new QLabel(StyleHelper::textScaledHtml(text));
    label->setObjectName(QStringLiteral("editorEmptyPage"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Restores in a fixed order: the files are opened first, then scrolled, and only then is the
// active one chosen, since both later steps need the documents to be open. The bookmarks come
// last.
void EditorWindow::readCustomSettings() {
    std::unique_ptr<QSettings> settings(Core::ICore::createSettings());
    const QString prefix = Core::ICore::settingsKeyPrefix();
    const QVariantList entries = settings->value(prefix + kOpenFileList).toList();
    // The layout is only kept in memory here, not applied to the window.
    presentationStates[1] = settings->value(prefix + kDebugLayout).toByteArray();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const int stateType = qMetaTypeId<DocumentState>();
    QStringList names;
    // An entry is either a DocumentState or a plain path. Both give a name to open, but a plain
    // path carries no scroll position and is passed over by the second loop.
    for (const QVariant& entry : entries) {
        if (entry.userType() == stateType)
            names << entry.value<DocumentState>().filePath;
        else if (entry.canConvert<QString>())
            names << entry.toString();
    }
    if (!names.isEmpty()) {
        QWidget* tabArea = innerWindow()->centralWidget();
        restoreNotice = new QLabel(StyleHelper::textScaledHtml(
            QStringLiteral("<body style=\"color: #909090; font-size: 14px;\"><center>"
                           "<div style=\"font-size: 20px;\">%1</div></center></body>")
                .arg(tr("Restoring previous session"))));
        restoreNotice->setObjectName(QStringLiteral("editorRestoreNotice"));
        static_cast<QLabel*>(restoreNotice)->setAlignment(Qt::AlignCenter);
        swapCentralWidget(restoreNotice);
        // Lets the notice be laid out and painted before the files are opened. User input is held
        // back, so that no click or key press reaches a half-restored page.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        open(names, false);
        for (const QVariant& entry : entries) {
            if (entry.userType() != stateType) continue;
            const DocumentState state = entry.value<DocumentState>();
            // A file that could not be opened has no window here, and its scroll position is
            // dropped.
            if (SourceWindow* window = findDocument(state.filePath))
                window->primaryDocument()->setFirstVisibleLine(state.firstVisibleLine);
        }
        if (tabArea) swapCentralWidget(tabArea);
        // The swap has taken the notice out of the window, which therefore no longer deletes it.
        // The pointer is cleared so that nothing finds the deleted label through it.
        delete restoreNotice;
        restoreNotice = nullptr;
    }

    const QString active = settings->value(prefix + kActiveFileName).toString();
    if (!active.isEmpty() && QFileInfo::exists(active)) setActiveFile(active);

    setEmptyPageWidget(emptyPageLabel());
    CommandAction::instance()->startingUp = false;
    // The command page's console: the one the bridge writes to.
    if (QWidget* console = CommandAction::instance()->console()) console->setFocus();
    updateFunctionBrowserSorting(settings->value(prefix + kSortFunctionBrowser, false).toBool());

    QList<Bookmark> marks;
    // The count is 0 when no array was ever stored, and the loop is then skipped.
    const int count = settings->beginReadArray(prefix + QStringLiteral("bookmarks"));
    for (int i = 0; i < count; ++i) {
        settings->setArrayIndex(i);
        const QString file =
            nativeFilePath(settings->value(QStringLiteral("bkmk-file")).toString());
        const int line = settings->value(QStringLiteral("bkmk-line"), -1).toInt();
        if (!file.isEmpty() && line >= 0 && !isUnsavedDocumentName(file))
            marks << Bookmark(file, line);
    }
    settings->endArray();
    bookmarks.loadMarks(marks);
    if (QWidget* window = activeWidget()) setActiveWidget(window);
    // Set last, because the event processing above can run other code of the page while the
    // session is only partly restored.
    restored = true;
}
