#include "help/helpmode.h"

#include "common/idehelpers.h"
#include "help/helppage.h"

HelpMode::HelpMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("HelpMode"));
    setDisplayName(tr("Help"));
    setIcon(QIcon(QStringLiteral(":/images/mode_help.png")));
    setPriority(70);
    setId(Core::Id("Help"));
    setContext(Core::Context(Core::Id("Core.HelpMode")));
    setWidget(findRegisteredObject<HelpPage>());
}
