#include "symbolwindow/datamode.h"

#include "common/idehelpers.h"
#include "framework/icons/icon.h"
#include "framework/utils/theme/theme.h"
#include "symbolwindow/matrixeditor.h"

namespace {

// The mode bar's picture, flat in the base colour and in the Data mode's
// own colour when active; the plain picture without a theme to draw with.
QIcon dataModeIcon() {
    const QString image = QStringLiteral(":/images/data_page.png");
    if (!Utils::applicationTheme()) return QIcon(image);
    return Icon::modeIcon(Icon(image), Icon({{image, Utils::Theme::IconsBaseColor}}),
                          Icon({{image, Utils::Theme::IconsModeDataActiveColor}}));
}

} // namespace

DataMode::DataMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("DataMode"));
    setDisplayName(tr("Data"));
    setIcon(dataModeIcon());
    setPriority(85);
    setId(Core::Id("Data"));
    setContext(Core::Context(Core::Id("Core.DataMode")));
    setWidget(findRegisteredObject<MatrixEditor>());
}
