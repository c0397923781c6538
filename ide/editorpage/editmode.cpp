/*
 * Sets up the Edit mode's identity, context and placeholder widget; on each switch to this mode it
 * turns the page's debug mode off and gives the active view the keyboard.
 */
#include "editorpage/editmode.h"

#include "common/idehelpers.h"
#include "editor/sourcedocument.h"
#include "editorpage/editormanagerplaceholder.h"
#include "editorpage/editorwindow.h"
#include "framework/icore.h"
#include "framework/modemanager.h"

EditMode::EditMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("EditMode"));
    setDisplayName(tr("Edit"));
    setIcon(QIcon(QStringLiteral(":/images/mode_edit.png")));
    setPriority(90);
    setId(Core::Id("Edit"));
    Core::Context context(Core::Id("Core.EditMode"));
    context.add(Core::Id("Core.NavigationPane"));
    setContext(context);
    if (Core::ModeManager* modes = Core::ModeManager::instance())
        connect(modes, &Core::ModeManager::currentModeChanged, this, &EditMode::handleModeChanged);

    m_placeHolder = newEditorPlaceHolder(this);
    setWidget(m_placeHolder);
}

void EditMode::handleModeChanged(Core::Id id) {
    // The signal reports switches to other modes too, and those must leave the page's debug mode
    // alone.
    if (id != this->id()) return;
    EditorWindow* page = findRegisteredObject<EditorWindow>();
    if (!page) return;
    page->setDebugMode(false);
    // Takes the view in use, which need not be the primary one.
    if (SourceDocument* view = page->activeDocument(false)) view->setFocus();
}
