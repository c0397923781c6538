// The canvas scene: the graphics scene on which a container's graph
// windows, legends and annotations sit, each in a canvas item. It numbers
// the items into groups, keeps their z order, finds the item at a point,
// reads the annotation items of a graph file, and places legends and
// replaces covered graphs for the graph windows it holds. It starts with a
// unit rectangle; the view gives it the canvas size.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QPair>
#include <QtGui/QCursor>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QUndoStack>

#include "canvas/ovproxywidget.h"

class GfxWindow;
class GfxWindow2D;
class OVGraphShape;
class OVGraphicsView;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QAction;
class QLabel;
class QMenu;
struct SceneSettings;
struct plotAnnotation;
struct qwtGraph;

class OVGraphicsScene : public QGraphicsScene {
    Q_OBJECT

  public:
    enum Mode { ReviseLayoutMode = 0, ZoomPanMode = 1, AddShapeMode = 2, AddTextMode = 3 };
    Q_ENUM(Mode)

    explicit OVGraphicsScene(QObject* parent = nullptr);
    ~OVGraphicsScene() override;

    OVProxyWidget* currentItem = nullptr;
    int shapeKind = 0;
    GfxWindow2D* lastGraphWindow = nullptr;

    Mode mode() const { return currentMode; }
    void setMode(Mode mode);
    bool isLoadingFile() const { return loadingFile; }
    void setLoadingFile(bool on) { loadingFile = on; }
    double pendingZValue() const { return pendingZ; }
    QRectF pendingLegendRect() const { return pendingLegend; }
    void setTempFileOptions(const SceneSettings* settings);
    bool isReloading() const { return reloading; }
    QUndoStack* undoStack() { return &undos; }
    QMenu* sceneContextMenu() const { return sceneMenu; }
    QMenu* itemContextMenu() const { return itemMenu; }
    // Undo and Redo with their standard shortcuts, for the host window to
    // add where its keys reach them.
    QList<QAction*> editActions() const { return {undoAction, redoAction}; }
    // The item menu for an item, as a right click there builds it.
    void composeItemMenu(QGraphicsItem* item, OVProxyWidget* proxy);
    // The first view showing the scene, when it is a canvas view.
    OVGraphicsView* firstView() const;

    void getItemAt(const QPointF& position, OVProxyWidget*& proxy, QGraphicsItem*& item) const;
    bool widgetExists(const OVProxyWidget* item) const;
    double minZOrderValue() const;
    double maxZOrderValue() const;
    void setTempHighlight(OVProxyWidget* item, bool on);
    void readJsonItems(const QJsonObject& items, int version);

    // A data point of a graph window's axes in scene coordinates.
    QPointF graphDataPointPos(GfxWindow2D* window, const QPointF& point,
                              const QPair<int, int>& axes, const QPair<int, int>& types) const;
    QPointF mapDataPointToScene(const QPointF& scenePosition) const;
    QRectF mapDataPointsToScene(const QPointF& p1, const QPointF& p2) const;

    // Annotations of the engine's shape, arrow and text-box commands: items
    // pinned to data points of the last graph window (or placed in canvas
    // fractions when the record says so), in record order. The caller gives
    // them their z values. A null record, a count below 1 or a shape kind
    // without a shape gives no items.
    QList<OVProxyWidget*> addGraphAnnotation(plotAnnotation* annotation);
    QList<OVProxyWidget*> addGraphShape(plotAnnotation* annotation);
    QList<OVProxyWidget*> addGraphTextBox(plotAnnotation* annotation);
    // A data point of a graph window as canvas fractions.
    QPointF annotationDataPosition(GfxWindow2D* window, const QPointF& point,
                                   const QPair<int, int>& axes, const QPair<int, int>& types) const;
    // A scene position on the canvas mapped to [-1, 1] both ways, y upwards.
    QPointF pixelPosToViewPos(const QPointF& scenePosition) const;
    // A grey-scale picture of the first curve's z data, w by h levels that
    // wrap modulo 256; a new label the caller owns.
    Q_INVOKABLE QLabel* addGraphImage(const qwtGraph* graph);

  signals:
    void itemInserted(OVProxyWidget* item);
    void textInserted(QGraphicsTextItem* item);
    void itemSelected(OVProxyWidget* item);
    void itemDeleted();
    void requestMode(OVGraphicsScene::Mode mode);
    void requestSettingsClear();
    void requestSceneSettingsShow(bool force = true);
    void requestSettingsShow(OVProxyWidget* item, bool force = false);
    void requestSettingsHide();
    void requestTitleChange(GfxWindow* window, const QString& title);
    void requestAddXMLGraph(qwtGraph* graph, OVGraphicsView* view);
    void requestCopyToClipboard();

  public slots:
    virtual void clearSelection();
    void undo();
    void redo();
    // Item commands of the context menus.
    void deleteItem();
    void detachItem();
    void regroupItem();
    void bringToFront();
    void sendToBack();
    void resetGraphZoom();
    void copyItemToClipboard();
    OVProxyWidget* addGraphicItem(QWidget* widget, OVProxyWidget::ItemType type,
                                  const QPointF& position = QPointF(0, 0),
                                  const QSizeF& size = QSizeF(1, 1));
    void addLegendItem(QWidget* legend, OVProxyWidget* graphItem);
    void updateLegendPosition(OVProxyWidget* graphItem, const QRectF& plotArea);
    void checkItemCollisions(OVProxyWidget* item, int subPlotType);
    static OVGraphShape* createShape(int kind);
    void showActiveGraphSettings();

  private slots:
    void refreshGraph(OVProxyWidget* graphItem);
    void setViewportCursor(const QCursor& cursor);
    void showGraphSettings(OVProxyWidget* item, bool force = false);

  protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

  private:
    QList<OVProxyWidget*> proxies() const;
    // Whether the item's window draws a graph of the type (GRAPH_CONTOUR,
    // GRAPH_POLAR, ...).
    static bool isGraphOfType(OVProxyWidget* graphItem, int type);
    void createContextMenu();
    void setNetworkedAttribute(OVProxyWidget::ItemAttribute attribute, bool on);
    void changeZValue(bool toFront);
    // The item the mouse drags: the current item while it is being moved or
    // resized (or in ZoomPanMode), else the one under the pointer.
    OVProxyWidget* dragTarget(OVProxyWidget* underPointer) const;
    // After a drawing release: the new item current, shown and announced.
    void finishInsertion(OVProxyWidget* item);
    void finishRelease(QGraphicsSceneMouseEvent* event);

    Mode currentMode = ReviseLayoutMode;
    QGraphicsLineItem* rubberLine = nullptr;
    QGraphicsRectItem* rubberRect = nullptr;
    QGraphicsEllipseItem* rubberEllipse = nullptr;
    bool loadingFile = false;
    double pendingZ = -1;
    QRectF pendingLegend{0, 0, -1, -1};
    int nextItemId = 0;
    bool reloading = false;
    QUndoStack undos;
    QHash<OVProxyWidget*, QPair<QPointF, QSizeF>> startGeometries;

    QMenu* sceneMenu = nullptr;
    QMenu* itemMenu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* scenePropertiesAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* itemPropertiesAction = nullptr;
    QAction* resetZoomAction = nullptr;
    QAction* frontAction = nullptr;
    QAction* backAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* ungroupAction = nullptr;
    QAction* regroupAction = nullptr;
};
