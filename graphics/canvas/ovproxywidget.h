// The canvas item that puts one widget on the graph canvas: a graph window,
// a legend view, an annotation shape or a text box. Its place is kept as
// fractions of the scene rectangle, so a layout keeps its proportions at any
// canvas size; items with one pair id form a group; an annotation may be
// pinned to data points of its group's graph.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QRect>
#include <QtGui/QCursor>
#include <QtWidgets/QGraphicsProxyWidget>

class GfxWindow2D;
class OVGraphicsScene;

class OVProxyWidget : public QGraphicsProxyWidget {
    Q_OBJECT

  public:
    enum ItemType { GraphItem = 1, LegendItem = 2, ShapeItem = 4, TextItem = 8 };
    Q_DECLARE_FLAGS(ItemTypes, ItemType)
    enum ItemAttribute { Resizable = 1, Detached = 2, UsesDataPoints = 4 };
    Q_DECLARE_FLAGS(ItemAttributes, ItemAttribute)
    enum ResizePoints {
        NoResizePoint = 0,
        TopLeft,
        TopRight,
        BottomRight,
        BottomLeft,
        Top,
        Bottom,
        Left,
        Right
    };

    // The five legend placement values of a graph record, kept by a legend
    // item: enabled, vertical, horizontal, inside, orientation.
    struct LegendPlacement {
        double enabled = 0;
        double vertical = 0;
        double horizontal = 0;
        double inside = 0;
        double orientation = 0;
    };

    explicit OVProxyWidget(OVGraphicsScene* scene);

    ItemType itemType() const { return type; }
    void setItemType(ItemType t) { type = t; }
    OVGraphicsScene* graphicsScene() const { return owner; }

    bool testItemAttribute(ItemAttribute attribute) const;
    void setItemAttribute(ItemAttribute attribute, bool on);
    // Unpins the item.
    void clear();

    QPointF manualPosition() const { return fractionPos; }
    QSizeF manualSize() const { return fractionSize; }
    QRectF manualRect() const { return resetRect; }
    void setManualPosition(const QPointF& p);
    void setManualSize(const QSizeF& s);
    void setManualRect(const QRectF& r);
    void setManualRect(const QPointF& p, const QSizeF& s) { setManualRect(QRectF(p, s)); }
    void setManualRect(double x, double y, double w, double h) {
        setManualRect(QRectF(x, y, w, h));
    }
    void resetSize();
    void calculatePosition();
    virtual void setZValue(double z);

    int pairId() const { return pair; }
    void setPairId(int id) { pair = id; }
    LegendPlacement legendPlacement() const { return placement; }
    void setLegendPlacement(const LegendPlacement& p) { placement = p; }
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool on) { highlighted = on; }

    // The other items of the group, topmost first; with all false only those
    // that follow this one when it moves (not Detached).
    QList<OVProxyWidget*> pairProxyWidgets(bool all) const;
    OVProxyWidget* findItemProxyWidget(ItemType type) const;
    OVProxyWidget* graphProxyWidget() const { return findItemProxyWidget(GraphItem); }
    OVProxyWidget* legendProxyWidget() const { return findItemProxyWidget(LegendItem); }
    QList<OVProxyWidget*> findItemProxyWidgets(ItemAttribute attribute) const;
    QList<OVProxyWidget*> findItemProxyWidgets(ItemTypes types) const;

    void setDataPoints(GfxWindow2D* graph, const QPair<QPointF, QPointF>& points,
                       const QPair<int, int>& axes, const QPair<int, int>& kinds);
    QPair<QPointF, QPointF> dataPoints() const { return points; }
    QPair<int, int> dataPointAxes() const { return axes; }
    QPair<int, int> dataPointTypes() const { return kinds; }
    void calculateDataPointPosition();

    // Mouse states: between drags, resizing by a handle, moving.
    enum MouseState { Idle = 0, Resizing = 1, Moving = 2 };
    int mouseState() const { return state; }
    void setMouseState(int s) { state = s; }

    // The resize handle under a point in item coordinates (the handles the
    // item last painted while selected, lowest id first), or none.
    ResizePoints isInResizeArea(const QPointF& p) const;
    // The rotation zone (1 left, 2 right, 3 top, 4 bottom edge) under a
    // point in item coordinates, or 0. Nothing rotates items.
    int isInRotateArea(const QPointF& p) const;
    // Where b lies around a: 0 up and left (or on it), 1 up and right,
    // 2 down and right, 3 down and left; y grows downwards.
    static int getQuadrant(const QPointF& a, const QPointF& b);
    const QMap<int, QRect>& resizeHandles() const { return handles; }
    // A handle drag to the scene point p.
    void handleResize(const QPointF& p);
    void updateCursor(const QPointF& scenePosition);
    // The scene mouse event as a widget mouse event to the embedded widget;
    // false, sending nothing, for other events.
    bool sendWidgetMouseEvent(QGraphicsSceneMouseEvent* event);
    // A point of the embedded widget in the coordinates of one of its
    // descendants.
    QPointF mapToReceiver(const QPointF& p, const QWidget* receiver) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void handleModeChange(int mode);

    // The placement member "scene" of the item's graph-file object.
    void writeJson(QJsonObject& target) const;
    void readJson(const QJsonObject& scene);

    // The bit pattern of the missing value, which as a pin coordinate stands
    // for the end of the axis range.
    static double missingValue();

  signals:
    void cursorChanged(const QCursor& cursor);
    void requestGraphSettings(OVProxyWidget* item);

  public slots:
    void smartResize();
    void updateDataPointPairs();

  protected:
    // The scene hands drags to the item it chose (in scene coordinates).
    friend class OVGraphicsScene;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

  private:
    bool revisingLayout() const;

    QPointF fractionPos;
    QSizeF fractionSize;
    QRectF resetRect;
    LegendPlacement placement;
    int pair = 0;
    QPair<QPointF, QPointF> points;
    QPair<int, int> axes;
    QPair<int, int> kinds{1, 1};
    ItemType type = GraphItem;
    OVGraphicsScene* owner;
    float handleSize = 6.0f;
    ItemAttributes attributes;
    bool highlighted = false;
    int state = Idle;
    ResizePoints resizePoint = NoResizePoint;
    QPointF anchor;
    int pressQuadrant = 0;
    bool mirroredHorizontalAtPress = false;
    bool mirroredVerticalAtPress = false;
    QMap<int, QRect> handles;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(OVProxyWidget::ItemTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(OVProxyWidget::ItemAttributes)
