#include "debugger/debugmode.h"

#include "common/idehelpers.h"
#include "editorpage/editormanagerplaceholder.h"
#include "editorpage/editorwindow.h"
#include "framework/icons/icon.h"
#include "framework/icore.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"

namespace {

// The mode bar's picture, flat in the base colour and in the Debug mode's
// own colour when active; the plain picture without a theme to draw with.
QIcon debugModeIcon() {
    const QString image = QStringLiteral(":/images/mode_debug.png");
    if (!Utils::applicationTheme()) return QIcon(image);
    return Icon::modeIcon(Icon(image), Icon({{image, Utils::Theme::IconsBaseColor}}),
                          Icon({{image, Utils::Theme::IconsModeDebugActiveColor}}));
}

} // namespace

DebugMode::DebugMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("DebugMode"));
    setDisplayName(tr("Debug"));
    setIcon(debugModeIcon());
    setPriority(80);
    setId(Core::Id("Debug"));
    Core::Context context(Core::Id("Core.NavigationPane"));
    context.add(Core::Id("Core.DebugMode"));
    setContext(context);
    if (Core::ModeManager* modes = Core::ModeManager::instance())
        connect(modes, &Core::ModeManager::currentModeChanged, this, &DebugMode::handleModeChanged);

    m_placeHolder = newEditorPlaceHolder(this);
    setWidget(m_placeHolder);
}

void DebugMode::handleModeChanged(Core::Id id) {
    if (id != this->id()) return;
    if (EditorWindow* page = findRegisteredObject<EditorWindow>()) page->setDebugMode(true);
}
