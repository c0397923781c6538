// The editor page as the debugger tests see it: source windows in tabs of
// an inner window that also holds the debugger's docks, margin clicks handed
// to the debugger, the page actions' enabled states (and the actions
// themselves where a test adds them) and the status messages.
#pragma once

#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtWidgets/QAction>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QTabWidget>

#include "debugger/debugpage.h"
#include "debugger/debugpagehost.h"
#include "editor/sourcedocument.h"
#include "editor/sourcewindow.h"

// The editor page as the debugger sees it: tabs of source windows, the
// page actions' enabled states and the status messages.
class TestHost : public DebugPageHost {
  public:
    TestHost() {
        tabs = new QTabWidget;
        inner.setCentralWidget(tabs);
        inner.resize(1000, 700);
    }

    SourceDocument* activeDocument() const override {
        auto* window = qobject_cast<SourceWindow*>(tabs->currentWidget());
        return window ? window->primaryDocument() : nullptr;
    }
    SourceWindow* findDocument(const QString& file) const override {
        for (SourceWindow* window : allSourceWindows())
            if (window->primaryDocument()->filePath().toString() == file) return window;
        return nullptr;
    }
    SourceDocument* findSourceDocument(const QString& file) const override {
        SourceWindow* window = findDocument(file);
        return window ? window->primaryDocument() : nullptr;
    }
    void open(const QString& file) override {
        if (SourceWindow* window = findDocument(file)) {
            tabs->setCurrentWidget(window);
            return;
        }
        auto* window = new SourceWindow;
        SourceDocument* document = window->primaryDocument();
        document->loadFile(file);
        tabs->addTab(window, QFileInfo(file).fileName());
        tabs->setCurrentWidget(window);
        if (page) {
            page->placeBreakpointMarkers(document);
            // The editor page hands margin clicks to the debugger.
            QObject::connect(document, &SourceDocument::breakpointRequested, page,
                             [this, document](int margin, int line) {
                                 page->marginBreakpointClicked(document, margin, line);
                                 page->placeBreakpointMarkers(document);
                             });
        }
    }
    QList<SourceWindow*> allSourceWindows() const override {
        QList<SourceWindow*> windows;
        for (int i = 0; i < tabs->count(); ++i)
            if (auto* window = qobject_cast<SourceWindow*>(tabs->widget(i))) windows << window;
        return windows;
    }
    void closeSourceWindow(SourceWindow* window) override { delete window; }
    void saveFilesBeforeRun() override { ++saves; }
    void setActionEnabled(int id, bool enabled) override {
        actions[id] = enabled;
        if (QAction* action = actionObjects.value(id)) action->setEnabled(enabled);
    }
    void showStatusMessage(const QString& text, int timeout) override {
        statuses << text;
        Q_UNUSED(timeout);
    }

    QMainWindow inner;
    QTabWidget* tabs;
    DebugPage* page = nullptr;
    QMap<int, bool> actions;
    QMap<int, QAction*> actionObjects;
    QStringList statuses;
    int saves = 0;
};
