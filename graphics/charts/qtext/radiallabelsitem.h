// The labels of a polar chart's radial axis, drawn along the spoke where
// the curves leave them most room. Qt Charts writes them up the line of
// the angle 0, where polar curves often start and cross; this item keeps
// Qt Charts' own labels transparent (the colour asked for through the
// axis becomes this item's) and writes the tick values, in the axis' label
// format and font, beside the spoke that leaves them clear of the curves.
#pragma once

#include <QtCharts/QPolarChart>
#include <QtCharts/QValueAxis>
#include <QtCore/QPointer>
#include <QtCore/QVector>
#include <QtWidgets/QGraphicsObject>

class RadialLabelsItem : public QGraphicsObject {
    Q_OBJECT

  public:
    RadialLabelsItem(QtCharts::QPolarChart* chart, QtCharts::QValueAxis* axis);

    // The angle (degrees clockwise from the top) of the spoke the labels
    // stand along, as last laid out.
    double spokeAngle() const { return m_angle; }
    // The labels' colour, which Qt Charts' own labels do not show.
    QBrush labelsBrush() const { return m_brush; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    void refresh();

  private slots:
    void adoptLabelsBrush();

  private:
    // Room between a spoke (and its ticks) and its labels.
    static constexpr double GAP = 6.0;

    struct Label {
        QString text;
        QRectF box;     // the text's ink
        QPointF origin; // where the text is drawn from
    };
    // The label of tick `tick` beside the spoke at `angle`, on its
    // clockwise side (1) or the other (-1).
    Label label(double angle, int side, int tick) const;
    // The pixels of the curves under a label and a few pixels around it.
    static int under(const Label& label, const QVector<QPointF>& pixels);
    // The boxes of the angles' numbers around the outer circle, every angles
    // degrees.
    QVector<QRectF> angleBoxes(double angles) const;
    // Of the spokes every few degrees, each side, the labels that stand
    // apart from one another and from the angles' numbers and have the
    // fewest pixels of the curves under them; a label that still has some
    // turns about the centre to a clear place nearby.
    QVector<Label> bestLayout();
    // The curves' lines as pixels a few apart.
    QVector<QPointF> curvePixels() const;
    // A point at `radius` (in the axis' values) along the spoke at `angle`.
    QPointF along(double angle, double radius) const;

    QtCharts::QPolarChart* m_chart;
    QPointer<QtCharts::QValueAxis> m_axis;
    QBrush m_brush{Qt::black};
    bool m_adopting = false;
    double m_angle = 0;
};
