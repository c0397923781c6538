// Running, debugging and profiling the active file of the editor page, the
// saving that comes before a run, and opening files at the lines that error
// messages and the profiler point to.
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QMenu>

#include <memory>

#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"
#include "engine/bridgeutils.h"
#include "engine/commandaction.h"
#include "pages/dockroom.h"
#include "pages/editorpagehost.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"
#include "profiler/profilerwidget.h"
#include "qxtlogger.h"

void EditorWindow::setupProfiler() {
    profilerDock = new OVDockWidget(tr("Profiler"), innerWindow());
    profilerDock->setObjectName(QStringLiteral("profilerDock"));
    profiler = new ProfilerWidget;
    profilerDock->setWidget(profiler);
    innerWindow()->addDockWidget(Qt::BottomDockWidgetArea, profilerDock);
    profilerDock->hide();
    connect(profiler, &ProfilerWidget::navigateToSource, this,
            &EditorWindow::onProfilerNavigateToSource);
    connect(profiler, &ProfilerWidget::profileRequested, this, &EditorWindow::profileRequested);
    connect(profiler, &ProfilerWidget::runMenuAboutToShow, this,
            &EditorWindow::fillProfilerRunMenu);
}

// A document that was never written is saved (and named) first; false when
// that failed or was cancelled.
bool EditorWindow::saveBeforeRun(const QString& path) {
    if (QFileInfo::exists(path)) return true;
    return saveActiveFile();
}

void EditorWindow::runActiveFile() {
    SourceDocument* document = activeDocument(true);
    if (!document) {
        showNotification(tr("There is no active file to run"));
        return;
    }
    if (!saveBeforeRun(document->filePath().toString())) return;
    // "run " and the path as the document holds it; a path that holds the
    // statement's own syntax (";", a quote, ...) is quoted, so that a file's
    // name can never add statements of its own.
    if (EditorPageHost* host = editorHost())
        CommandAction::instance()->executeCommand(
            host->runStatement(document->filePath().toString()), false, false);
}

void EditorWindow::debugActiveFile() {
    SourceDocument* document = activeDocument(true);
    if (!document) {
        showNotification(tr("There is no active file to debug"));
        return;
    }
    if (!saveBeforeRun(document->filePath().toString())) return;
    if (EditorPageHost* host = editorHost())
        host->debugMainFile(document->filePath().toString(), true);
}

void EditorWindow::profileActiveFile() {
    SourceDocument* document = activeDocument(true);
    if (!document) {
        showNotification(tr("There is no active file to profile"));
        return;
    }
    if (!saveBeforeRun(document->filePath().toString())) return;
    profileFile(document->filePath().toString());
}

void EditorWindow::profileFile(const QString& filepath) {
    if (filepath.isEmpty()) return;
    // The engine home ends with a separator already: the collector's path is
    // cleaned, since the collector finds its own home from the path it was
    // started by.
    const QString collector = QDir::cleanPath(engineHomeDirectory() + QStringLiteral("/profrun"));
    const QString workingDirectory = editorHost()->currentWorkingDirectory();
    const bool shown = profilerDock->isVisible();
    // The profile's summary and tables widen the dock's least width once
    // they are loaded, which squeezes the side docks: when the run ends the
    // page makes room again and gives them back the widths they have now.
    const DockRoom::SideWidths earlier = DockRoom::sideWidths(innerWindow());
    profilerDock->show();
    profilerDock->raise();
    if (!shown) DockRoom::makeRoom(innerWindow(), profilerDock);
    auto once = std::make_shared<QMetaObject::Connection>();
    const auto refit = [this, earlier, once] {
        QObject::disconnect(*once);
        DockRoom::makeRoom(innerWindow(), profilerDock, earlier);
    };
    *once = connect(profiler, &ProfilerWidget::profilingFinished, this, refit);
    profiler->startProfiling(filepath, collector, workingDirectory);
}

void EditorWindow::profileRequested(const QString& filepath) {
    if (!filepath.isEmpty()) {
        profileFile(filepath);
        return;
    }
    const int behaviour =
        PreferencesData::instance().value(PreferencesData::CmdRunDebugButtonBehavior).toInt();
    const QStringList runList = editorHost()->runList();
    if (behaviour == PreferencesData::RunDebugRunLastFile && !runList.isEmpty())
        profileFile(runList.first());
    else
        profileActiveFile();
}

void EditorWindow::fillProfilerRunMenu(QMenu* menu) {
    if (!menu) return;
    for (const QString& entry : editorHost()->runList()) menu->addAction(entry)->setData(entry);
    SourceDocument* document = activeDocument(true);
    if (document && !document->filePath().toString().isEmpty() && !document->isUntitled())
        menu->addAction(tr("Profile Current File"))->setData(document->filePath().toString());
}

void EditorWindow::onProfilerNavigateToSource(const QString& filepath, int line) {
    SourceWindow* window = open(filepath, true);
    if (!window) return;
    SourceDocument* document = window->primaryDocument();
    document->setCursorPosition(line - 1, 0);
    document->ensureLineVisible(line - 1);
}

void EditorWindow::saveFilesBeforeRun() {
    switch (PreferencesData::instance().value(PreferencesData::CmdSaveFilesBehavior).toInt()) {
    case PreferencesData::SaveOnRunCurrent:
        saveActiveFile();
        break;
    case PreferencesData::SaveOnRunAll:
        saveAllDocuments();
        break;
    default:
        break;
    }
}

void EditorWindow::openFileAtLine(const QString& file, int line, const QString& word) {
    qxtLog->info(QStringLiteral("EditorWindow::openFileAtLine: Opening file ") + file +
                 QStringLiteral(" at line ") + QString::number(line));
    SourceWindow* window = open(file, true);
    qxtLog->info(QStringLiteral("Result of opening file from error: ") +
                 (window ? QStringLiteral("true") : QStringLiteral("false")));
    if (!window) {
        qxtLog->error(QStringLiteral(
            "EditorWindow::runToFileLine: Failed to locate or open existing document"));
        return;
    }
    SourceDocument* view = window->activeDocument();
    if (!view) return;
    if (word.isEmpty())
        view->gotoLine(line);
    else if (line >= 1)
        view->gotoSymbolOnLine(line, word);
}

void EditorWindow::openAtLine(const QString& file, int line) {
    openFileAtLine(file, line, QString());
}
