// The canvas tools: the scene mode and shape type the tool actions choose,
// given to every 2-D canvas of the page, and undo and redo on the active one.
#include <QtWidgets/QAction>

#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsview.h"
#include "graphicspage/gfxpage.h"
#include "pages/ovtabwidget.h"

void GfxPage::setSelector(QAction* action) {
    if (!action) return;
    action->setChecked(true);
    m_sceneMode = action->data().toInt();
    if (m_sceneMode == OVGraphicsScene::AddShapeMode)
        m_shapeType = action->property("type").toInt();
    for (OVTabWidget* group : tabGroups())
        for (int i = 0; i < group->count(); ++i) {
            auto* container = qobject_cast<GraphicsContainer*>(group->widget(i));
            if (!container || !container->view()) continue;
            OVGraphicsScene* scene = container->view()->graphicsScene();
            scene->setMode(OVGraphicsScene::Mode(m_sceneMode));
            scene->shapeKind = m_shapeType;
        }
}

void GfxPage::setLineInsertType(QAction* action) {
    QPointer<QAction> lineTool = pageAction(ActionLineTools);
    if (!action || !lineTool) return;
    lineTool->setToolTip(action->toolTip());
    lineTool->setIcon(action->icon());
    lineTool->setProperty("type", action->property("type"));
    setSelector(lineTool);
}

void GfxPage::setMode(OVGraphicsScene::Mode mode) {
    if (mode != OVGraphicsScene::ReviseLayoutMode && mode != OVGraphicsScene::ZoomPanMode) return;
    setSelector(pageAction(mode == OVGraphicsScene::ReviseLayoutMode ? ActionReviseLayout
                                                                     : ActionZoomPanPlot));
}

void GfxPage::setReviseLayoutSelector() {
    setMode(OVGraphicsScene::ZoomPanMode);
}

void GfxPage::updateInsertActions(GraphicsContainer* container) {
    const bool enable = !container || !container->is3D();
    for (int id : {ActionLineTools, ActionAddRectangle, ActionAddEllipse, ActionAddText})
        setActionEnabled(id, enable);
}

bool GfxPage::genericUndo() {
    if (OrvikPage::genericUndo()) return true;
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    if (!container || !container->view()) return false;
    container->view()->graphicsScene()->undo();
    return true;
}

bool GfxPage::genericRedo() {
    if (OrvikPage::genericRedo()) return true;
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    if (!container || !container->view()) return false;
    container->view()->graphicsScene()->redo();
    return true;
}
