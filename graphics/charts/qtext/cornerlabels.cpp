#include "charts/qtext/cornerlabels.h"

#include <QtCharts/QAbstractAxis>
#include <QtCharts/QValueAxis>
#include <QtGui/QTextDocument>
#include <QtGui/QTransform>

#include <algorithm>
#include <cmath>

#include "charts/qtext/scattermarkeritem.h"
#include "charts/qtext/seriesoverlayitem.h"

using namespace QtCharts;

namespace {

// The axes' numbers of the chart: its text items other than the title and
// the axes' titles, which stand farther out.
QList<QGraphicsTextItem*> numberItems(QChart* chart) {
    QList<QGraphicsTextItem*> out;
    QList<QGraphicsItem*> pending = chart->childItems();
    for (int i = 0; i < pending.size(); ++i) {
        QGraphicsItem* item = pending.at(i);
        // The legend's texts are no axis' numbers.
        if (item == chart->legend()) continue;
        pending += item->childItems();
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // A date axis' own numbers are blank: its overlay writes them.
        if (text && text->isVisible() && !text->toPlainText().trimmed().isEmpty()) out << text;
    }
    return out;
}

// A number's line of text in the chart's coordinates: its item's box
// without the document's margin.
QRectF lineBox(QChart* chart, QGraphicsTextItem* text) {
    const qreal margin = text->document() ? text->document()->documentMargin() : 0.0;
    return chart->mapRectFromItem(text,
                                  text->boundingRect().adjusted(margin, margin, -margin, -margin));
}

// How far the chart's shown markers reach past a point: half the largest
// marker and a pixel of its antialiased rim; 0 without markers.
qreal markerReach(QChart* chart) {
    qreal side = 0;
    for (QGraphicsItem* item : chart->childItems()) {
        if (!item->isVisible()) continue;
        if (auto* scatter = dynamic_cast<ScatterMarkerItem*>(item)) {
            if (scatter->series() && scatter->series()->isVisible())
                side = std::max(side, scatter->series()->markerSize());
        } else if (auto* overlay = dynamic_cast<SeriesOverlayItem*>(item)) {
            if (overlay->series() && overlay->series()->isVisible())
                side = std::max(side, overlay->symbolSide());
        }
    }
    return side > 0 ? side / 2.0 + 1.0 : 0.0;
}

} // namespace

void CornerLabels::attach(QChart* chart) {
    if (!chart) return;
    auto* labels = chart->findChild<CornerLabels*>(QString(), Qt::FindDirectChildrenOnly);
    if (!labels)
        labels = new CornerLabels(chart);
    else
        // New axes (the graph loaded again) place their numbers afresh,
        // also where the plot area stays as it was.
        QMetaObject::invokeMethod(labels, &CornerLabels::separate, Qt::QueuedConnection);
    // The markers' room is made before the chart's first layout (and
    // again for curves added later), so that the plot is laid out once.
    labels->makeRoom();
}

CornerLabels::CornerLabels(QChart* chart) : QObject(chart), m_chart(chart) {
    // After the layout that moved the plot area has placed the numbers.
    connect(chart, &QChart::plotAreaChanged, this, &CornerLabels::separate, Qt::QueuedConnection);
    watchAxes();
    QMetaObject::invokeMethod(this, &CornerLabels::separate, Qt::QueuedConnection);
}

void CornerLabels::watchAxes() {
    for (QAbstractAxis* axis : m_chart->axes())
        if (auto* v = qobject_cast<QValueAxis*>(axis))
            connect(v, &QValueAxis::rangeChanged, this, &CornerLabels::separate,
                    Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
}

bool CornerLabels::makeRoom() {
    // The sides that show an axis' numbers (the placeholder axes show none).
    Qt::Alignment sides;
    for (QAbstractAxis* axis : m_chart->axes())
        if (axis->isVisible() && axis->labelsVisible()) sides |= axis->alignment();
    const int reach = int(std::ceil(markerReach(m_chart)));
    const QMargins room(sides & Qt::AlignLeft ? reach : 0, sides & Qt::AlignTop ? reach : 0,
                        sides & Qt::AlignRight ? reach : 0, sides & Qt::AlignBottom ? reach : 0);
    m_chart->setProperty("numbersRoom", reach);
    if (room == m_chart->margins()) return false;
    m_chart->setMargins(room);
    return true;
}

void CornerLabels::separate() {
    watchAxes();
    for (const QPointer<QGraphicsTextItem>& item : qAsConst(m_moved))
        if (item) item->setTransform(QTransform());
    m_moved.clear();
    if (makeRoom()) return;
    const QRectF plot = m_chart->plotArea();
    if (plot.isEmpty()) return;
    // Texts wholly beside the plot move out into their side's margin.
    const QMargins room = m_chart->margins();
    auto outward = [&](const QRectF& box) {
        if (box.right() <= plot.left()) return QPointF(-room.left(), 0);
        if (box.left() >= plot.right()) return QPointF(room.right(), 0);
        if (box.bottom() <= plot.top()) return QPointF(0, -room.top());
        if (box.top() >= plot.bottom()) return QPointF(0, room.bottom());
        return QPointF();
    };
    QList<QGraphicsTextItem*> texts = numberItems(m_chart);
    for (QGraphicsTextItem* text : qAsConst(texts)) {
        const QPointF out = outward(lineBox(m_chart, text));
        if (out.isNull()) continue;
        text->setTransform(QTransform::fromTranslate(out.x(), out.y()));
        m_moved << text;
    }
    QList<QGraphicsTextItem*> across, upright;
    QList<QRectF> acrossLines;
    for (QGraphicsTextItem* text : qAsConst(texts)) {
        const QRectF box = lineBox(m_chart, text);
        const QPointF centre = box.center();
        const bool beside = box.right() <= plot.left() + 1 || box.left() >= plot.right() - 1;
        // Numbers under or over the plot, along its width, belong to a
        // horizontal axis; those left or right of it, along its height, to
        // a vertical one.
        if (!beside && (centre.y() > plot.bottom() || centre.y() < plot.top())) {
            across << text;
            acrossLines << box;
        } else if (beside && centre.y() >= plot.top() - box.height() &&
                   centre.y() <= plot.bottom() + box.height()) {
            upright << text;
        }
    }
    for (QGraphicsTextItem* number : qAsConst(upright)) {
        const QRectF box = lineBox(m_chart, number);
        // A line's box holds its digits with room above and below; two
        // pixels more between the boxes of two axes' numbers leave about
        // half a digit's height between the digits.
        const double gap = 2.0;
        double shift = 0;
        for (const QRectF& them : qAsConst(acrossLines)) {
            const QRectF room = them.adjusted(-gap, -gap, gap, gap);
            if (!room.intersects(box)) continue;
            // Up from a number under the plot, down from one above it.
            const double need = them.center().y() > plot.center().y() ? room.top() - box.bottom()
                                                                      : room.bottom() - box.top();
            if (std::fabs(need) > std::fabs(shift)) shift = need;
        }
        if (shift == 0) continue;
        number->setTransform(number->transform() * QTransform::fromTranslate(0, shift));
        if (!m_moved.contains(number)) m_moved << number;
    }
}
