// The editor page as the debugger page's host.
#pragma once

#include <QtCore/QPointer>

#include "debugger/debugpagehost.h"

class EditorWindow;

class DebugEditorHost : public DebugPageHost {
  public:
    explicit DebugEditorHost(EditorWindow* editor);

    SourceDocument* activeDocument() const override;
    SourceWindow* findDocument(const QString& file) const override;
    SourceDocument* findSourceDocument(const QString& file) const override;
    void open(const QString& file) override;
    QList<SourceWindow*> allSourceWindows() const override;
    void closeSourceWindow(SourceWindow* window) override;
    void saveFilesBeforeRun() override;
    void setActionEnabled(int id, bool enabled) override;
    void showStatusMessage(const QString& text, int timeout) override;

  private:
    // The editor page deletes the debugger page before it goes itself; the
    // guard keeps the host from a page that is gone all the same.
    QPointer<EditorWindow> m_editor;
};
