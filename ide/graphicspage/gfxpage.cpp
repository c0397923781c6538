// The page itself and its graph intake: which tab a graph goes to, when the
// user is told, where the keyboard goes afterwards.
#include "graphicspage/gfxpage.h"

#include <QtCore/QThread>
#include <QtWidgets/QActionGroup>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "canvas/gfx3dwindow.h"
#include "canvas/gfxwindow.h"
#include "canvas/gfxwindow2d.h"
#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "common/idehelpers.h"
#include "editor/editordebugger.h"
#include "engine/commandpage.h"
#include "engine/ovprogramoutput.h"
#include "framework/utils/stylehelper.h"
#include "graph_records.h"
#include "pages/dockroom.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"

namespace {
// The Graph Settings dock's least width, in average characters: a field's
// name and its value side by side.
constexpr int kSettingsColumns = 44;
} // namespace

GfxPage::GfxPage(QMainWindow* parent) : TabbedPage(parent) {
    qRegisterMetaType<qwtGraph*>("qwtGraph*");
    qRegisterMetaType<plotAnnotation*>("plotAnnotation*");
    connect(this, &TabbedPage::childTabChanged, this, &GfxPage::checkGraphSettingsOnTabChange);

    m_emptyLabel = new QLabel(StyleHelper::textScaledHtml(
        tr("<div style=\"color:#909090; font-size:14px; text-align:center\">"
           "<p style=\"font-size:20px\">Open a graph</p><hr/>"
           "<ul><li>File &gt; Open Graph</li>"
           "<li>Run graph examples<br/><code>run plotar2.e</code><br/><code>run randomwalk.e</code>"
           "<br/><code>run plotbar.e</code></li></ul>"
           "<p>Can't find 'Graph Settings' widget? Select from View menu</p></div>")));
    m_emptyLabel->setTextFormat(Qt::RichText);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    setEmptyPageWidget(m_emptyLabel);

    setPageName(QStringLiteral("Graphics Window"));

    m_lineGroup = new QActionGroup(this);
    m_lineGroup->addAction(pageAction(ActionAddLine, this));
    m_lineGroup->addAction(pageAction(ActionAddArrow, this));
    connect(m_lineGroup, &QActionGroup::triggered, this, &GfxPage::setLineInsertType);
    m_selectorGroup = new QActionGroup(this);
    for (int id : {ActionZoomPanPlot, ActionReviseLayout, ActionLineTools, ActionAddRectangle,
                   ActionAddEllipse, ActionAddText})
        m_selectorGroup->addAction(pageAction(id, this));
    connect(m_selectorGroup, &QActionGroup::triggered, this, &GfxPage::setSelector);

    m_settingsDock = new OVDockWidget(tr("Graph Settings"));
    m_settingsDock->setObjectName(QStringLiteral("graphSettings"));
    m_settingsDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_settingsTabs = new QTabWidget;
    m_graphTree = newSettingsTree();
    m_sceneTree = newSettingsTree();
    m_settingsTabs->addTab(m_graphTree, tr("Graph Elements"));
    m_settingsTabs->addTab(m_sceneTree, tr("Canvas"));
    m_settingsTabs->setTabPosition(QTabWidget::South);
    m_settingsTabs->setDocumentMode(true);
    // A row reads a field's name beside its value (a font's family, a
    // colour's name, a range): the dock is wide enough for both at the
    // text's size on any screen, and the tabs' names show whole.
    m_settingsTabs->setMinimumWidth(kSettingsColumns *
                                    m_settingsTabs->fontMetrics().averageCharWidth());
    m_settingsTabs->tabBar()->setUsesScrollButtons(false);
    m_settingsTabs->tabBar()->setElideMode(Qt::ElideNone);
    connect(m_settingsTabs, &QTabWidget::currentChanged, this, &GfxPage::onSettingsTabChanged);
    m_currentTree = m_graphTree;
    m_settingsDock->setWidget(m_settingsTabs);
    m_settingsDock->hide();
    m_placeholder = new QLabel(tr("<i>Select an item to edit</i>"));
    m_placeholder->setFrameShape(QFrame::Panel);
    m_placeholder->setFrameShadow(QFrame::Sunken);
    m_placeholder->setAlignment(Qt::AlignCenter);
    clearGraphSettings();
    innerWindow()->addDockWidget(Qt::LeftDockWidgetArea, m_settingsDock, Qt::Vertical);
    // The tool action keeps its check mark in step with the dock.
    QPointer<QAction> settingsAction = pageAction(ActionGraphSettings, this);
    connect(settingsAction, &QAction::triggered, this, &GfxPage::toggleGraphSettingsDock);
    connect(m_settingsDock, &QDockWidget::visibilityChanged, settingsAction, &QAction::setChecked);

    GfxWindow::ALIGN_MAP.insert(QStringLiteral("Left"), Qt::AlignLeft);
    GfxWindow::ALIGN_MAP.insert(QStringLiteral("Center"), Qt::AlignHCenter);
    GfxWindow::ALIGN_MAP.insert(QStringLiteral("Right"), Qt::AlignRight);
    GfxWindow::ALIGN_MAP.insert(QStringLiteral("Justify"), Qt::AlignJustify);
}

GfxPage::~GfxPage() {
    // Of the placeholder and the settings tabs, the one out of the dock.
    if (!m_placeholder->parent()) delete m_placeholder;
    if (!m_settingsTabs->parent()) delete m_settingsTabs;
}

GfxPage* GfxPage::createAndRegister(QMainWindow* parent) {
    auto* page = new GfxPage(parent);
    registerObject(page);
    return page;
}

QString GfxPage::messageTitle() {
    return QStringLiteral("ORVIK %1.%2").arg(26).arg(1);
}

void GfxPage::showMessage(bool critical, const QString& text, QWidget* parent) {
    QWidget* owner = parent ? parent : static_cast<QWidget*>(innerWindow());
    if (critical)
        QMessageBox::critical(owner, messageTitle(), text);
    else
        QMessageBox::warning(owner, messageTitle(), text);
}

bool GfxPage::isAcceptedGraphType(int type) {
    return (type >= 1 && type <= 3) || (type >= 6 && type <= 8) || (type >= 10 && type <= 16) ||
           (type >= 20 && type <= 30);
}

GraphicsContainer* GfxPage::activeContainer() const {
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    return container && !container->isEmpty() ? container : nullptr;
}

QWidget* GfxPage::consoleWidget() const {
    if (auto* commandPage = findRegisteredObject<CommandPage>()) return commandPage->console();
    return nullptr;
}

int GfxPage::addGraph(qwtGraph* graph) {
    if (!graph || graph->curveCount < 1 || !graph->curves) return 1;
    if (graph->usePreferences)
        graph->newGraphTab =
            PreferencesData::instance().value(PreferencesData::GfxNewGraphTabBehavior).toInt();
    if (!isAcceptedGraphType(graph->curves[0].graphType)) return -1;
    notifyNewGraph();
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    // A surface fills its container alone and would take the place of
    // every graph there: it gets a tab of its own.
    const bool surface = graph->curves[0].graphType == GRAPH_SURFACE;
    const bool newTab = graph->newGraphTab != 0 || !container || (surface && !container->isEmpty());
    if (newTab) container = newGraphContainer();
    // Whether the Graph Elements rows are in view and show a graph of the
    // tab the new one goes into.
    const bool showingGraph =
        !newTab && m_graphRowsItem && m_graphRowsItem->itemType() == OVProxyWidget::GraphItem &&
        m_currentTree == m_graphTree && m_settingsDock->isVisible() && graphRowsShow(container);
    // No window for the graph (a surface needs OpenGL): a tab opened for it
    // would stay empty, and the program is told the graph was not shown.
    if (!container->addGraph(graph)) {
        if (newTab) closeSpecificWindow(container);
        return -1;
    }
    // A re-plot into the tab whose graph the rows showed, which it replaced:
    // the rows show the new graph at once, not the old one's values, and
    // edit it (the page built the Canvas rows for the new graph meanwhile;
    // when they were in front, Graph Elements rebuilds its rows when chosen).
    if (showingGraph && !m_graphRowsSubject)
        if (GfxWindow* last = container->lastWindow())
            if (last->proxyItem()) showGraphSettings(last->proxyItem(), false);
    if (!pgmDock()->isHidden())
        if (QWidget* console = consoleWidget()) console->setFocus(Qt::OtherFocusReason);
    return 0;
}

int GfxPage::addCurves(qwtGraph* graph) {
    if (!graph || graph->curveCount < 1 || !graph->curves) return 1;
    GraphicsContainer* container = activeContainer();
    if (!container) return addGraph(graph);
    const bool canAdd = container->canAdd(graph);
    GfxWindow* last = container->lastWindow();
    if (!container->is3D()) {
        if (!last) return addGraph(graph);
        if (!canAdd) {
            newGraphContainer();
            return addGraph(graph);
        }
    }
    if (!last) return addGraph(graph);
    last->addCurves(graph);
    if (OVGraphicsView* view = container->view()) {
        OVGraphicsScene* scene = view->graphicsScene();
        scene->clearSelection();
        if (OVProxyWidget* item = last->proxyItem()) item->setSelected(true);
        scene->clearSelection();
        view->updateGraphics();
    }
    notifyNewGraph();
    return 0;
}

int GfxPage::addGraphAnnotation(plotAnnotation* annotation) {
    GraphicsContainer* container = activeContainer();
    if (!container || container->is3D() || !container->view()) return 1;
    notifyNewGraph();
    OVGraphicsView* view = container->view();
    OVGraphicsScene* scene = view->graphicsScene();
    // The top of the canvas before the new items join it: above every
    // item there, each new one above the one before.
    double z = scene->maxZOrderValue();
    const QList<OVProxyWidget*> items = scene->addGraphAnnotation(annotation);
    if (items.isEmpty()) return 1;
    for (OVProxyWidget* item : items) {
        z += 0.01;
        item->setZValue(z);
    }
    view->updateGraphics();
    return 0;
}

// The debugger and the editor are found by their class names: the page
// stands without their headers, and asks the debugger through the editor's
// interface to it.
bool GfxPage::isDebuggingWithEditorDocked() const {
    const auto* debugger = dynamic_cast<const EditorDebugger*>(registeredObjectNamed("DebugPage"));
    if (!debugger || !debugger->isDebugging()) return false;
    auto* editor = qobject_cast<OrvikPage*>(registeredObjectNamed("EditorWindow"));
    return editor && editor->isDocked();
}

void GfxPage::notifyNewGraph() {
    PreferencesData& prefs = PreferencesData::instance();
    if (isDebuggingWithEditorDocked() &&
        prefs.value(PreferencesData::GfxNewGraphUndockPage, false).toBool()) {
        dockBtnToggled(true);
        m_settingsDock->hide();
        if (pgmDock()->isVisible()) pgmDock()->hide();
    }
    switch (prefs.value(PreferencesData::GfxNewGraphNotification, 0).toInt()) {
    case PreferencesData::GraphNotificationSwitchPages:
        activatePageMode();
        break;
    case PreferencesData::GraphNotificationAlert:
        alertNewGraph();
        break;
    default:
        break;
    }
}

GraphicsContainer* GfxPage::newGraphContainer() {
    auto* container = new GraphicsContainer;
    connect(container, &GraphicsContainer::titleChanged, this, &GfxPage::setGraphTitle);
    connect(container, &GraphicsContainer::receivingFocus, this, &GfxPage::setActiveWidget);
    connect(container, &GraphicsContainer::sceneChanged, this,
            &GfxPage::updateGraphicsContainerScene);
    connect(container, &GraphicsContainer::graphAdded, this, &GfxPage::handleGraphAdded);
    connect(container, &GraphicsContainer::sceneSizeUpdated, this,
            &GfxPage::handleSceneSizeUpdated);
    QPointer<QWidget> focus = QApplication::focusWidget();
    addTab(container);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return container;
}

int GfxPage::similarGraphCount(qwtGraph* graph) {
    if (QThread::currentThread() != thread()) {
        // A blocking call into the GUI thread; one made from the GUI thread
        // to itself would never return.
        int count = 0;
        QMetaObject::invokeMethod(
            this, [this, graph] { return similarGraphCount(graph); }, Qt::BlockingQueuedConnection,
            &count);
        return count;
    }
    auto* container = qobject_cast<GraphicsContainer*>(activeWidget());
    return container ? container->similarGraphCount(graph) : 0;
}

void GfxPage::setGraphTitle(QString title) {
    auto* container = qobject_cast<GraphicsContainer*>(sender());
    if (!container) return;
    if (findTabGroup(container).first) setTabText(container, title);
}

void GfxPage::setActiveWidget(QWidget* widget) {
    TabbedPage::setActiveWidget(widget);
    auto* container = qobject_cast<GraphicsContainer*>(widget);
    const bool is3D = container && container->is3D();
    setActionEnabled(ActionReviseLayout, !is3D);
    if (is3D) setMode(OVGraphicsScene::ZoomPanMode);
}

bool GfxPage::canCloseWidget(QWidget* widget) {
    auto* container = qobject_cast<GraphicsContainer*>(widget);
    if (container && !container->isEmpty() && container->view())
        for (OVProxyWidget* item : container->view()->proxyItems(OVProxyWidget::GraphItem))
            if (auto* window = qobject_cast<GfxWindow*>(item->widget())) window->deleteLater();
    return true;
}

void GfxPage::toggleGraphSettingsDock() {
    m_settingsDock->setVisible(m_settingsDock->isHidden());
    if (m_settingsDock->isVisible()) {
        m_settingsDock->raise();
        DockRoom::makeRoom(innerWindow(), m_settingsDock);
    }
}

void GfxPage::updateGraphicsContainerScene(OVGraphicsScene* scene) {
    if (!scene) return;
    connect(scene, &OVGraphicsScene::requestMode, this, &GfxPage::setMode);
    connect(scene, &OVGraphicsScene::itemInserted, this, &GfxPage::setReviseLayoutSelector);
    connect(scene, &OVGraphicsScene::textInserted, this, &GfxPage::setReviseLayoutSelector);
    connect(scene, &OVGraphicsScene::requestSceneSettingsShow, this,
            &GfxPage::showSceneSettingsForced);
    connect(scene, &OVGraphicsScene::requestSettingsClear, this,
            [this, scene] { showSceneSettings(scene); });
    connect(scene, &OVGraphicsScene::requestSettingsShow, this, &GfxPage::showGraphSettings);
    connect(scene, &OVGraphicsScene::requestSettingsHide, m_settingsDock, &QWidget::hide);
    // A new scene has no items yet, so setting its mode is the plain
    // assignment: nothing on it is told of a mode change.
    scene->shapeKind = m_shapeType;
    scene->setMode(OVGraphicsScene::Mode(m_sceneMode));
}

void GfxPage::handleGraphAdded() {
    auto* container = qobject_cast<GraphicsContainer*>(sender());
    if (!container) return;
    updateInsertActions(container);
    if (!container->isVisible()) container->show();
    setActiveWidget(container);
    if (container->is3D()) {
        buildSettingsTree(static_cast<const GfxWindow*>(container->surface()));
        m_settingsDock->show();
    } else {
        buildSettingsTree(static_cast<const OVGraphicsView*>(container->view()));
    }
    if (pgmDock()->isHidden()) container->setFocus(Qt::OtherFocusReason);
}

void GfxPage::checkGraphSettingsOnTabChange(OVTabWidget* group, int index) {
    QWidget* widget = group ? group->widget(index) : nullptr;
    auto* container = qobject_cast<GraphicsContainer*>(widget);
    if (!container || container->isEmpty()) {
        clearGraphSettings();
        return;
    }
    if (!container->is3D()) {
        OVGraphicsScene* scene = container->view()->graphicsScene();
        buildSettingsTree(static_cast<const OVGraphicsView*>(container->view()));
        setMode(OVGraphicsScene::ReviseLayoutMode);
        scene->clearSelection();
    } else {
        buildSettingsTree(static_cast<const GfxWindow*>(container->surface()));
    }
    updateInsertActions(container);
}
