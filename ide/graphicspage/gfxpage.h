// The Graphics page: graph containers as tabs, the graphs, curves and
// annotations of running programs placed into them, graph files saved and
// opened, the active graph exported, printed and copied, the canvas tools,
// and the "Graph Settings" dock.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include "canvas/ovgraphicsscene.h"
#include "pages/tabbedpage.h"
#include "properties/graphicspropertymanager.h"

class GraphicsContainer;
class OVDockWidget;
class OVProxyWidget;
class OVTabWidget;
class QActionGroup;
class QGraphicsTextItem;
class QLabel;
class QTabWidget;
class QTreeWidget;
struct plotAnnotation;
struct qwtGraph;

class GfxPage : public TabbedPage {
    Q_OBJECT

  public:
    explicit GfxPage(MainWindow* parent);
    ~GfxPage() override;

    // The main window's way in: the page with the window as parent,
    // registered in the object registry, where the engine bridge, the page
    // actions and the Graphics mode find it.
    static GfxPage* createAndRegister(MainWindow* parent);

    Core::Id pageId() const override { return Core::Id("Graphics"); }
    QVector<int> pageActionIds() const override { return {73, 74, 77, 78, 79, 80, 81}; }

    // Graph intake from the engine bridge (GUI thread). addGraph and
    // addCurves: 0 shown, 1 a record without curves, -1 a graph type the
    // page does not take. addGraphAnnotation: 0 added, 1 not.
    Q_INVOKABLE int addGraph(qwtGraph* graph);
    Q_INVOKABLE int addCurves(qwtGraph* graph);
    Q_INVOKABLE int addGraphAnnotation(plotAnnotation* annotation);
    Q_INVOKABLE GraphicsContainer* newGraphContainer();
    // The similar-curve count of the active container; any thread may ask,
    // the widgets are read on the GUI thread.
    Q_INVOKABLE int similarGraphCount(qwtGraph* graph);
    void notifyNewGraph();
    void updateInsertActions(GraphicsContainer* container);
    // The export name chosen in the file dialog, with its extension, or
    // empty; `noSvg` leaves the SVG format out.
    QString exportFileName(bool noSvg);
    // The file dialog's filters: PNG first, then one per description.
    static QStringList exportFilters(bool noSvg);
    // A chosen name with the extension of the chosen filter when it has
    // none; empty, after a message, when no offered format fits.
    QString completeExportName(QString name, const QString& filter, bool noSvg);

    bool canCloseWidget(QWidget* widget) override;

    static bool isAcceptedGraphType(int type);
    GraphicsContainer* activeContainer() const;
    int sceneMode() const { return m_sceneMode; }
    int shapeType() const { return m_shapeType; }
    OVDockWidget* settingsDock() const { return m_settingsDock; }
    QTabWidget* settingsTabs() const { return m_settingsTabs; }
    QTreeWidget* graphSettingsTree() const { return m_graphTree; }
    QTreeWidget* sceneSettingsTree() const { return m_sceneTree; }
    QLabel* emptyPageLabel() const { return m_emptyLabel; }
    QLabel* settingsPlaceholder() const { return m_placeholder; }
    // The page's title for its message boxes.
    static QString messageTitle();

  public slots:
    void setActiveWidget(QWidget* widget) override;
    void exportActiveGraph(QString filename = QString(), double width = 0, double height = 0,
                           int unit = 0, int dpi = 0);
    void loadGraphFromFile(QString file = QString());
    GraphicsContainer* loadGraphJson(QJsonObject obj);
    void saveActiveGraphFile();
    void setGraphTitle(QString title);
    void toggleGraphSettingsDock();
    bool genericCopy() override;
    bool genericPrint() override;
    bool genericUndo() override;
    bool genericRedo() override;
    void setMode(OVGraphicsScene::Mode mode);
    void setSelector(QAction* action);
    void setLineInsertType(QAction* action);
    void setReviseLayoutSelector();
    void showSceneSettingsForced(bool force = true);
    void showSceneSettings(OVGraphicsScene* scene = nullptr, bool force = false);
    void showGraphSettings(OVProxyWidget* item, bool force = false);
    void clearGraphSettings();
    void checkGraphSettingsOnTabChange(OVTabWidget* group, int index);
    void updateGraphicsContainerScene(OVGraphicsScene* scene);
    void handleGraphAdded();

  private:
    QWidget* consoleWidget() const;
    bool isDebuggingWithEditorDocked() const;
    void showMessage(bool critical, const QString& text, QWidget* parent = nullptr);
    // The alert of GraphNotificationAlert: nothing is shown yet.
    void alertNewGraph() {}

    int m_sceneMode = 0;
    int m_shapeType = 0;
    GraphicsPropertyManager m_propertyManager;
    QActionGroup* m_lineGroup = nullptr;
    QActionGroup* m_selectorGroup = nullptr;
    QLabel* m_emptyLabel = nullptr;
    OVDockWidget* m_settingsDock = nullptr;
    QTabWidget* m_settingsTabs = nullptr;
    QTreeWidget* m_graphTree = nullptr;
    QTreeWidget* m_sceneTree = nullptr;
    QTreeWidget* m_currentTree = nullptr;
    QLabel* m_placeholder = nullptr;
};
