#include "charts/qtext/legendtitleitem.h"

#include "charts/qtext/legendentriesitem.h"
#include "charts/qtext/textinterpreter.h"

LegendTitleItem::LegendTitleItem(QtCharts::QLegend* legend)
    : QGraphicsTextItem(legend), m_legend(legend) {
    connect(legend, &QGraphicsWidget::geometryChanged, this, &LegendTitleItem::place);
    setVisible(false);
}

void LegendTitleItem::setSourceText(const QString& text) {
    m_source = text;
    refresh();
}

void LegendTitleItem::setInterpreter(int interpreter) {
    m_interpreter = interpreter;
    refresh();
}

void LegendTitleItem::setBrush(const QBrush& brush) {
    m_brush = brush;
    setDefaultTextColor(brush.color());
}

void LegendTitleItem::refresh() {
    setHtml(TextInterpreter::toRichText(m_source, m_interpreter));
    setVisible(!m_source.isEmpty());
    place();
}

void LegendTitleItem::place() {
    // A detached legend (the canvas's) lays its entries out itself, the
    // title inside its frame above them. A legend in its chart's layout
    // has no room of its own for a title: it stands centred just above.
    for (QGraphicsItem* child : m_legend->childItems())
        if (auto* entries = dynamic_cast<LegendEntriesItem*>(child)) {
            entries->refresh();
            return;
        }
    const QRectF own = boundingRect();
    setPos((m_legend->size().width() - own.width()) / 2.0, -own.height());
}
