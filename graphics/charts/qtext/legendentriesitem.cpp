/*
 * Works out where a legend's title and entries go and paints the entries itself, with the legend's
 * own items made transparent. The positions come from layout() alone: refresh() places the title
 * by it, paint() draws by it and markerAt() tests clicks against it. Each computes it afresh, so
 * no stored positions can go stale. Signals of the legend, its markers and their series lead to
 * refresh(), which asks for a repaint; the legend's size is read here and not set.
 */
#include "charts/qtext/legendentriesitem.h"

#include <QtCharts/QAbstractSeries>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsLayout>
#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <algorithm>

#include "charts/qtext/legendtitleitem.h"

using QtCharts::QLegend;
using QtCharts::QLegendMarker;

namespace {

// Entries of a hidden series stay in the legend, faded.
constexpr qreal HIDDEN_OPACITY = 0.35;

// Measuring and painting both set their document up here, so a label is drawn at the size it was
// given room for. With no document margin, that size is the text's alone.
void prepare(QTextDocument& doc, const QFont& font, const QString& label) {
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setHtml(label);
}

} // namespace

LegendEntriesItem::LegendEntriesItem(QLegend* legend) : QGraphicsObject(legend), m_legend(legend) {
    setZValue(10.0);
    setAcceptedMouseButtons(Qt::LeftButton);
    connect(legend, &QGraphicsWidget::geometryChanged, this, &LegendEntriesItem::refresh);
    connect(legend, &QLegend::fontChanged, this, &LegendEntriesItem::refresh);
    connect(legend, &QLegend::labelColorChanged, this, &LegendEntriesItem::refresh);
    refresh();
}

// The halving is in whole numbers: a font height of 17 gives 8 + 10 = 18.
int LegendEntriesItem::keySide(const QFont& font) {
    return QFontMetrics(font).height() / 2 + 10;
}

void LegendEntriesItem::setLimit(const QSizeF& limit) {
    m_limit = limit;
    refresh();
}

// The top margin stands for all four sides in the layout; it is 0 while the legend has no layout.
qreal LegendEntriesItem::margin() const {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (m_legend && m_legend->layout())
        m_legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
    return top;
}

void LegendEntriesItem::hideQtEntries() {
    // Qt Charts' entry items live in one group under the legend; they keep
    // their visibility (a marker's) and only stop being seen.
    for (QGraphicsItem* child : m_legend->childItems())
        if (child != this && !dynamic_cast<LegendTitleItem*>(child)) child->setOpacity(0.0);
}

LegendEntriesItem::Layout LegendEntriesItem::layout() const {
    Layout out;
    if (!m_legend) return out;
    const qreal m = margin();
    const QFont font = m_legend->font();
    const qreal side = keySide(font);
    const bool row = m_legend->alignment() & (Qt::AlignTop | Qt::AlignBottom);

    QSizeF title(0, 0);
    const LegendTitleItem* titleItem = nullptr;
    for (QGraphicsItem* child : m_legend->childItems())
        if (auto* t = dynamic_cast<const LegendTitleItem*>(child)) titleItem = t;
    if (titleItem && !titleItem->sourceText().isEmpty()) title = titleItem->boundingRect().size();

    // Entries go on in their row (or column) until the limit, then wrap.
    const qreal most = row ? m_limit.width() - 2 * m : m_limit.height() - 2 * m - title.height();
    // x and y are where the next entry starts, band is the height of the current row (the width of
    // the current column) so far, and width and height are the extent of all entries.
    qreal x = 0, y = 0, width = 0, height = 0, band = 0;
    for (QLegendMarker* marker : m_legend->markers()) {
        // The marker's visibility decides here, not its series': a shown marker of a hidden series
        // keeps its place.
        if (!marker->isVisible()) continue;
        QTextDocument doc;
        prepare(doc, font, marker->label());
        const QSizeF label = doc.size();
        const qreal line = std::max(side, label.height());
        const qreal wide = side + KEY_GAP + label.width();
        Entry e;
        e.marker = marker;
        if (row) {
            const bool first = out.entries.isEmpty() || x == 0;
            // With `most` at 200, an entry 80 wide after one ending at 120 would reach 212 and
            // starts a new row. The first entry of a row is placed even if it is too wide, and a
            // `most` of zero or less, as from an empty limit, turns wrapping off.
            if (!first && most > 0 && x + ROW_ENTRY_GAP + wide > most) {
                y += band + ENTRY_GAP;
                x = band = 0;
            } else if (!first) {
                x += ROW_ENTRY_GAP;
            }
            band = std::max(band, line);
        } else {
            const bool first = out.entries.isEmpty() || y == 0;
            if (!first && most > 0 && y + ENTRY_GAP + line > most) {
                // The next column starts beyond the widest entry of this one, so that no label
                // runs into it.
                x += band + ROW_ENTRY_GAP;
                y = band = 0;
            } else if (!first) {
                y += ENTRY_GAP;
            }
            band = std::max(band, wide);
        }
        // Key and label are both centred on the entry's line: a key of 18 beside a label 24 high
        // starts 3 down, the label at 0.
        e.key = QRectF(x, y + (line - side) / 2, side, side);
        e.label = QRectF(QPointF(x + side + KEY_GAP, y + (line - label.height()) / 2), label);
        width = std::max(width, e.label.right());
        height = std::max(height, y + line);
        if (row)
            x = e.label.right();
        else
            y += line;
        out.entries.append(e);
    }
    const qreal titleGap = !title.isEmpty() && !out.entries.isEmpty() ? ENTRY_GAP : 0.0;
    const qreal total = std::max(width, title.width());
    out.size = QSizeF(total, title.height() + titleGap + height);
    out.title = QRectF(QPointF(m + (total - title.width()) / 2, m), title);
    // Entries narrower than the title are centred under it in a row but stay at the left margin in
    // a column: 100 wide under a title of 160, they start at m + 30 or at m.
    const QPointF shift(m + (total - width) / 2 * (row ? 1 : 0), m + title.height() + titleGap);
    for (Entry& e : out.entries) {
        e.key.translate(shift);
        e.label.translate(shift);
    }
    return out;
}

void LegendEntriesItem::refresh() {
    if (!m_legend) return;
    // Repeated at each refresh, since items the legend has gained in the meantime would show
    // beside ours.
    hideQtEntries();
    const Layout l = layout();
    // Moved by setPos() and not by place(), which would find this item and call refresh() again
    // without end.
    for (QGraphicsItem* child : m_legend->childItems())
        if (auto* title = dynamic_cast<LegendTitleItem*>(child)) title->setPos(l.title.topLeft());
    for (const Entry& e : l.entries) {
        // Markers come with series added later, so each refresh connects the ones it finds; a
        // unique connection keeps the repeats from adding a further call per signal.
        connect(e.marker, &QLegendMarker::labelChanged, this, &LegendEntriesItem::refresh,
                Qt::UniqueConnection);
        connect(e.marker, &QLegendMarker::brushChanged, this, &LegendEntriesItem::refresh,
                Qt::UniqueConnection);
        connect(e.marker, &QLegendMarker::penChanged, this, &LegendEntriesItem::refresh,
                Qt::UniqueConnection);
        connect(e.marker, &QLegendMarker::visibleChanged, this, &LegendEntriesItem::refresh,
                Qt::UniqueConnection);
        if (e.marker->series())
            connect(e.marker->series(), &QtCharts::QAbstractSeries::visibleChanged, this,
                    &LegendEntriesItem::refresh, Qt::UniqueConnection);
    }
    prepareGeometryChange();
    update();
}

QRectF LegendEntriesItem::boundingRect() const {
    return m_legend ? QRectF(QPointF(0, 0), m_legend->size()) : QRectF();
}

void LegendEntriesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!m_legend) return;
    const QFont font = m_legend->font();
    for (const Entry& e : layout().entries) {
        painter->save();
        // Multiplied, so that the legend's own opacity still counts: at 0.5 a faded entry is drawn
        // at 0.175.
        if (e.marker->series() && !e.marker->series()->isVisible())
            painter->setOpacity(painter->opacity() * HIDDEN_OPACITY);
        const QBrush brush = e.marker->brush();
        if (brush.style() == Qt::TexturePattern) {
            // The curve's own picture: its line with its symbol.
            const QImage image = brush.textureImage();
            // The picture keeps its own size: 36 pixels at a device pixel ratio of 2 cover 18
            // units.
            painter->drawImage(QRectF(e.key.topLeft(), image.size() / image.devicePixelRatio()),
                               image);
        } else {
            // A filled shape: the bar's, area's or box's pen and fill.
            painter->setPen(e.marker->pen());
            painter->setBrush(brush);
            // A pen straddles the rectangle's edge, so half its width keeps the outline inside the
            // key: 2 for a pen of 4, and at least 1 for thin ones.
            const qreal inset = std::max<qreal>(1.0, e.marker->pen().widthF() / 2.0);
            painter->drawRect(e.key.adjusted(inset, inset, -inset, -inset));
        }
        QTextDocument doc;
        prepare(doc, font, e.marker->label());
        QAbstractTextDocumentLayout::PaintContext context;
        // Text to which the label's HTML gives no colour is drawn in this one.
        context.palette.setColor(QPalette::Text, m_legend->labelColor());
        painter->translate(e.label.topLeft());
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }
}

QLegendMarker* LegendEntriesItem::markerAt(const QPointF& at) const {
    // The united box takes in the gap between key and label, so a click there counts too.
    for (const Entry& e : layout().entries)
        if (e.key.united(e.label).contains(at)) return e.marker;
    return nullptr;
}

void LegendEntriesItem::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    m_pressed = markerAt(event->pos());
    // Accepting the press is what brings the release to this item. Beside the entries it is
    // ignored, and goes on to what lies beneath.
    if (m_pressed)
        event->accept();
    else
        event->ignore();
}

void LegendEntriesItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    // A click, as on Qt Charts' own entries: released on the entry pressed,
    // without a drag between.
    QLegendMarker* pressed = m_pressed;
    // m_pressed is a QPointer, so a marker deleted since the press reads as null and no click is
    // sent.
    m_pressed = nullptr;
    // Measured on the screen, so the view's zoom does not matter. With a drag distance of 10, 6
    // across and 4 down already count as a drag.
    const bool moved =
        (event->screenPos() - event->buttonDownScreenPos(Qt::LeftButton)).manhattanLength() >=
        QApplication::startDragDistance();
    if (pressed && !moved && markerAt(event->pos()) == pressed) emit pressed->clicked();
    event->accept();
}
