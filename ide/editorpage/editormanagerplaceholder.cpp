/*
 * Moves the single editor page between the mode widgets: the holder being shown takes the page
 * over, and a dying holder releases it if it still has it.
 */
#include "editorpage/editormanagerplaceholder.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "common/idehelpers.h"
#include "editorpage/editorwindow.h"
#include "framework/icore.h"

EditorManagerPlaceHolder::EditorManagerPlaceHolder(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusProxy(findRegisteredObject<EditorWindow>());
}

EditorManagerPlaceHolder::~EditorManagerPlaceHolder() {
    EditorWindow* page = findRegisteredObject<EditorWindow>();
    // Without a parent the page escapes QWidget's destructor, which deletes children; a page that
    // has moved to another holder is left there.
    if (page && page->parentWidget() == this) {
        page->hide();
        page->setParent(nullptr);
    }
}

void EditorManagerPlaceHolder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EditorWindow* page = findRegisteredObject<EditorWindow>();
    if (!page) return;
    // Changing the parent takes the focus away, so it is noted beforehand and restored only if the
    // page really had it.
    QWidget* focus = page->focusWidget();
    if (focus && !focus->hasFocus()) focus = nullptr;
    layout()->addWidget(page);
    page->show();
    if (focus) focus->setFocus();
}

EditorManagerPlaceHolder* newEditorPlaceHolder(QObject* owner) {
    auto* holder = new EditorManagerPlaceHolder;
    auto* editorContext = new Core::IContext(owner);
    editorContext->setContext(Core::Context(Core::Id("Core.EditorManager")));
    editorContext->setWidget(holder);
    Core::ICore::addContextObject(editorContext);
    return holder;
}
