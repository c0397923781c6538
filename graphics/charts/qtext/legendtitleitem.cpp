#include "charts/qtext/legendtitleitem.h"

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
    // Centred over the legend, its lower edge on the legend's upper edge.
    const QSizeF legendSize = m_legend->size();
    const QRectF own = boundingRect();
    setPos((legendSize.width() - own.width()) / 2.0, -own.height());
}
