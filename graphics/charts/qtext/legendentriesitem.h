// The entries of a detached chart legend, laid out and drawn by us: the
// title on top, then one entry per shown marker (its key picture and its
// label), in a column for a left or right legend and in a row for a top or
// bottom one; a row wider (a column taller) than the limit, the graph's
// size, wraps. The size the entries take depends only on the entries and
// that limit, so the legend's frame can be sized from it. Qt Charts' own entry items stay
// in place, fully transparent, so that the markers keep their state; a
// click on an entry is a click on its marker.
#pragma once

#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsObject>

class LegendEntriesItem : public QGraphicsObject {
    Q_OBJECT

  public:
    // Space between a key and its label, and between two entries.
    static constexpr qreal KEY_GAP = 5.0;
    static constexpr qreal ENTRY_GAP = 3.0;
    static constexpr qreal ROW_ENTRY_GAP = 12.0;

    struct Entry {
        QtCharts::QLegendMarker* marker = nullptr;
        QRectF key;
        QRectF label;
    };
    struct Layout {
        QRectF title;
        QList<Entry> entries;
        QSizeF size;
    };

    explicit LegendEntriesItem(QtCharts::QLegend* legend);

    // The side of an entry's key: the height of the legend's picture of a
    // curve (half a line of the legend font and 10 pixels).
    static int keySide(const QFont& font);
    // Where the title and the entries go, in legend coordinates, and the
    // size they take together (without the legend's margins).
    Layout layout() const;
    // The size the legend may take, margins and title included; an empty
    // size sets no limit.
    void setLimit(const QSizeF& limit);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

  public slots:
    // Follows new markers, labels and sizes.
    void refresh();

  protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

  private:
    QtCharts::QLegendMarker* markerAt(const QPointF& at) const;
    qreal margin() const;
    void hideQtEntries();

    QPointer<QtCharts::QLegend> m_legend;
    QPointer<QtCharts::QLegendMarker> m_pressed;
    QSizeF m_limit{0, 0};
};
