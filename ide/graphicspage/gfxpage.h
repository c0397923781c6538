// The Graphics page: graph containers as tabs, the graphs, curves and
// annotations of running programs placed into them, graph files saved and
// opened, the active graph exported, printed and copied, the canvas tools,
// and the "Graph Settings" dock.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMultiMap>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "canvas/ovgraphicsscene.h"
#include "graphicspage/graphsettingswidget.h"
#include "pages/graphicspageaccess.h"
#include "pages/tabbedpage.h"
#include "properties/graphicspropertymanager.h"

class GfxWindow;
class GraphicsContainer;
class OVDockWidget;
class OVGraphShape;
class OVGraphTextItem;
class OVGraphicsView;
class OVProxyWidget;
class OVTabWidget;
class QActionGroup;
class QGraphicsTextItem;
class QKeyEvent;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct plotAnnotation;
struct qwtGraph;

class GfxPage : public TabbedPage, public GraphicsPageAccess {
    Q_OBJECT

  public:
    explicit GfxPage(QMainWindow* parent);
    ~GfxPage() override;

    // The main window's way in: the page with the window as parent,
    // registered in the object registry, where the engine bridge, the page
    // actions and the Graphics mode find it.
    static GfxPage* createAndRegister(QMainWindow* parent);

    Core::Id pageId() const override { return Core::Id("Graphics"); }
    QVector<int> pageActionIds() const override { return {73, 74, 77, 78, 79, 80, 81}; }

    // Graph intake from the engine bridge (GUI thread). addGraph and
    // addCurves: 0 shown, 1 a record without curves, -1 a graph type the
    // page does not take or a graph no window could be made for (its new
    // tab is closed again). addGraphAnnotation: 0 added, 1 not.
    int addGraph(qwtGraph* graph) override;
    int addCurves(qwtGraph* graph) override;
    int addGraphAnnotation(plotAnnotation* annotation) override;
    GraphicsContainer* newGraphContainer() override;
    // The similar-curve count of the active container, on the GUI thread
    // (the engine bridge asks from the engine's thread through it).
    int similarGraphCount(qwtGraph* graph) override;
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
    GraphSettingsWidget* graphSettingsTree() const { return m_graphTree; }
    GraphSettingsWidget* sceneSettingsTree() const { return m_sceneTree; }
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

  private slots:
    void setMode(OVGraphicsScene::Mode mode);
    void setSelector(QAction* action);
    void setLineInsertType(QAction* action);
    void setReviseLayoutSelector();
    void buildSettingsTree(const GfxWindow* win);
    void buildSettingsTree(const OVGraphicsView* view);
    void buildSettingsTree(const OVGraphShape* shape);
    void buildSettingsTree(const OVGraphTextItem* textItem);
    void startGraphSettingsEdit(QTreeWidgetItem* item, int column);
    void checkGraphSettingsEdit(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void showSceneSettingsForced(bool force = true);
    void showSceneSettings(OVGraphicsScene* scene = nullptr, bool force = false);
    void showGraphSettings(OVProxyWidget* item, bool force = false);
    void applyComboSettingChange(int index);
    void applyBoolSettingsChange(bool enabled);
    void applySliderSettingChange();
    void selectSettingsColor();
    void selectSettingsFont();
    void clearGraphSettings();
    void restoreGraphSettings();
    void checkGraphSettingsOnTabChange(OVTabWidget* group, int index);
    void selectContourColors();
    void updateGraphicsContainerScene(OVGraphicsScene* scene);
    void handleGraphAdded();
    void handleSceneSizeUpdated();
    void textItemEditingFinished();
    void onSettingsTabChanged(int index);

  protected:
    friend class SettingsGroupBuilder;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // False, with the page's message, for a graph file of no or an unknown
    // version.
    bool acceptsGraphFile(const QJsonObject& obj);
    // Rows and their editors.
    QTreeWidgetItem* createGroupRow(const QString& label);
    QTreeWidgetItem* createSettingRow(const QString& label, int field, const int& index);
    QTreeWidgetItem* createFontRow(const QString& label, int field, const int& index);
    QTreeWidgetItem* createSeparatorRow();
    void attachColorEditor(QTreeWidgetItem* row);
    void attachSliderEditor(QTreeWidgetItem* row, int minimum, int maximum, int divisor);
    void attachCheckEditor(QTreeWidgetItem* row);
    void attachComboEditor(QTreeWidgetItem* row, const QStringList& options);
    QWidget* settingEditor(QTreeWidgetItem* row) const;
    QTreeWidgetItem* settingItemForEditor(QWidget* editor = nullptr) const;
    QTreeWidgetItem* findSettingItem(int field, const int* index) const;
    int rowKind(int field) const;
    void setSettingValue(int field, const QVariant& value, const int* index);
    bool validateSettingText(int field, const QString& text) const;
    GfxWindow* activeGfxWindow() const;
    void applyGraphSetting(int field, const QVariant& value, const int* index);
    void finishGraphSettingsEdit();
    void cancelGraphSettingsEdit();
    void typeStartingKey(const QKeyEvent* event);
    void setSettingRowEnabled(int field, bool enabled);
    // Makes the tree current, its tab the shown one, and empties it.
    void beginSettingsTree(bool sceneTree);
    void populateSettingsTree(const GfxWindow* win);
    void populateViewSettings(const OVGraphicsView* view);
    void populateShapeSettings(const OVGraphShape* shape);
    void populateTextItemSettings(const OVGraphTextItem* textItem);
    // Whether the Graph Elements rows show a graph, shape or text box that
    // is still on the container's canvas (or its surface).
    bool graphRowsShow(const GraphicsContainer* container) const;
    GraphSettingsWidget* newSettingsTree();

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
    GraphSettingsWidget* m_graphTree = nullptr;
    GraphSettingsWidget* m_sceneTree = nullptr;
    GraphSettingsWidget* m_currentTree = nullptr;
    QLabel* m_placeholder = nullptr;
    // Row kind -> the fields of that kind.
    QMultiMap<int, int> m_rowKinds;
    QPointer<OVProxyWidget> m_settingsOwner;
    QPointer<OVGraphicsView> m_settingsView;
    QTreeWidgetItem* m_editedItem = nullptr;
    QString m_editedPreviousText;
    // What the Graph Elements rows were built for: the window, shape or
    // text box, and its item on the canvas (none for a surface). Either
    // goes when the graph does, as a re-plot into its tab replaces it.
    QPointer<QObject> m_graphRowsSubject;
    QPointer<GraphicsContainer> m_lastGraphTabContainer;
    QPointer<OVProxyWidget> m_graphRowsItem;
    QPointer<GraphicsContainer> m_lastCanvasTabContainer;
};
