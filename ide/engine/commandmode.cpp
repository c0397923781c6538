/*
 * Sets the mode's fixed properties; the command page has to be registered before a CommandMode is
 * made, or the lookup cannot find it.
 */
#include "engine/commandmode.h"

#include "common/idehelpers.h"
#include "engine/commandpage.h"

CommandMode::CommandMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("CommandMode"));
    setDisplayName(tr("Command"));
    setIcon(QIcon(QStringLiteral(":/images/command.png")));
    setPriority(100);
    setId(Core::Id("Command"));
    setContext(Core::Context(Core::Id("Core.CommandMode")));
    setWidget(findRegisteredObject<CommandPage>());
}
