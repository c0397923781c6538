/*
 * Forwards the debugger page's requests about documents, source windows, actions and status
 * messages to the one editor page given at construction. Each call first tests the guarded
 * pointer, which turns null when that page is deleted. From then on lookups give a null pointer or
 * an empty list, and the other calls do nothing, so callers must check what a lookup returns.
 */
#include "debugger/debugeditorhost.h"

#include "editor/sourcewindow.h"
#include "editorpage/editorwindow.h"

DebugEditorHost::DebugEditorHost(EditorWindow* editor) : m_editor(editor) {}

SourceDocument* DebugEditorHost::activeDocument() const {
    return m_editor ? m_editor->activeDocument(true) : nullptr;
}

SourceWindow* DebugEditorHost::findDocument(const QString& file) const {
    return m_editor ? m_editor->findDocument(file) : nullptr;
}

SourceDocument* DebugEditorHost::findSourceDocument(const QString& file) const {
    return m_editor ? m_editor->findSourceDocument(file) : nullptr;
}

void DebugEditorHost::open(const QString& file) {
    if (m_editor) m_editor->open(file);
}

QList<SourceWindow*> DebugEditorHost::allSourceWindows() const {
    return m_editor ? m_editor->allSourceWindows() : QList<SourceWindow*>();
}

void DebugEditorHost::closeSourceWindow(SourceWindow* window) {
    if (m_editor) m_editor->closeSpecificWindow(window);
}

void DebugEditorHost::saveFilesBeforeRun() {
    if (m_editor) m_editor->saveFilesBeforeRun();
}

void DebugEditorHost::setActionEnabled(int id, bool enabled) {
    if (m_editor) m_editor->setActionEnabled(id, enabled);
}

void DebugEditorHost::showStatusMessage(const QString& text, int timeout) {
    if (m_editor) m_editor->showStatusMessage(text, timeout);
}
