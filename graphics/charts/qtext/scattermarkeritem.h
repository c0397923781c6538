// Draws every marker of one scatter series over its chart in one item: the
// series' brush (the symbol picture) cached as a pixmap and drawn at each
// point. Qt Charts would make one graphics item a point, which a scatter of
// 10^5 points cannot afford to create, lay out and paint; the series itself
// holds no points (ScatterExt keeps them) and still gives the
// legend entry, the axes and the domain. Hovering a marker emits the series'
// hovered signal as Qt Charts' markers do.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QScatterSeries>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsObject>

class ScatterMarkerItem : public QGraphicsObject {
    Q_OBJECT

  public:
    ScatterMarkerItem(QtCharts::QChart* chart, QtCharts::QScatterSeries* series);

    QtCharts::QScatterSeries* series() const { return m_series.data(); }
    // The topmost shown marker that covers `area` (item coordinates; an
    // empty area is a point), or -1.
    int markerAt(const QRectF& area) const;

    QRectF boundingRect() const override;
    bool contains(const QPointF& point) const override;
    bool collidesWithPath(const QPainterPath& path, Qt::ItemSelectionMode mode) const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

  private:
    void watchAxes();
    void updateGeometry() const;
    void setHovered(int marker);

    QtCharts::QChart* m_chart;
    QPointer<QtCharts::QScatterSeries> m_series;
    // The top left corners of the shown markers and the indices of their
    // points, in drawing order; rebuilt when the points, the axes or the
    // plot area change.
    mutable QVector<QPointF> m_corners;
    mutable QVector<int> m_indices;
    mutable QVector<QPointF> m_points;
    mutable bool m_dirty = true;
    // The marker pictures by sub-pixel place (made when first drawn, the
    // only one for aliased painters), remade when the brush, the size or the
    // painter's render hints change.
    QVector<QPixmap> m_symbols;
    QBrush m_symbolBrush;
    qreal m_symbolSize = -1;
    QPainter::RenderHints m_symbolHints;
    // The hovered point's index in the series and its value.
    int m_hovered = -1;
    QPointF m_hoveredPoint;
};
