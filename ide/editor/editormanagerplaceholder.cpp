/*
 * Lets several places in the window share the one registered editor page: a placeholder takes the
 * page into its layout whenever it is shown.
 */
#include "editor/editormanagerplaceholder.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "common/idehelpers.h"
#include "editor/editorwindow.h"

EditorManagerPlaceHolder::EditorManagerPlaceHolder(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusProxy(findRegisteredObject<EditorWindow>());
}

EditorManagerPlaceHolder::~EditorManagerPlaceHolder() {
    EditorWindow* page = findRegisteredObject<EditorWindow>();
    // The page is detached because a widget deletes its children; one that another placeholder has
    // taken since is left alone.
    if (page && page->parentWidget() == this) {
        page->hide();
        page->setParent(nullptr);
    }
}

void EditorManagerPlaceHolder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    EditorWindow* page = findRegisteredObject<EditorWindow>();
    if (!page) return;
    // Moving the page to a new parent can lose the keyboard focus, so it is restored if the page
    // held it.
    QWidget* focus = page->focusWidget();
    if (focus && !focus->hasFocus()) focus = nullptr;
    layout()->addWidget(page);
    page->show();
    if (focus) focus->setFocus();
}
