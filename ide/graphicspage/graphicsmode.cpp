#include "graphicspage/graphicsmode.h"

#include "common/idehelpers.h"
#include "graphicspage/gfxpage.h"

GraphicsMode::GraphicsMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("GraphicsMode"));
    setDisplayName(tr("Graphics"));
    setIcon(QIcon(QStringLiteral(":/images/graph.png")));
    setPriority(75);
    setId(Core::Id("Graphics"));
    setContext(Core::Context(Core::Id("Core.GraphicsMode")));
    setWidget(findRegisteredObject<GfxPage>());
}
