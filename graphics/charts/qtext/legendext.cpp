/*
 * Static functions that keep a legend's added state in its dynamic properties and in two child
 * items, one for the title and one for the entries. Texts and interpreters are stored as
 * properties and handed on; the title's font and brush live in its item alone. The items are found
 * by scanning the legend's children: a title setter makes the title item when it is missing, while
 * the entries item comes only from useOwnEntries(). Until then, refreshes and limits do nothing
 * and sizes are measured from the visible children.
 */
#include "charts/qtext/legendext.h"

#include <QtCharts/QAbstractSeries>
#include <QtCharts/QLegendMarker>

#include "charts/qtext/legendentriesitem.h"
#include "charts/qtext/legendtitleitem.h"
#include "charts/qtext/textinterpreter.h"

using QtCharts::QLegend;
using QtCharts::QLegendMarker;

namespace {
const char* const LABEL_INTERPRETER = "labelInterpreter";
const char* const TITLE = "title";
const char* const TITLE_INTERPRETER = "titleInterpreter";

// What the visible entries and the title cover, in legend coordinates.
QRectF entriesArea(const QLegend* legend) {
    // Starts empty, so a legend without visible children measures 0 by 0. A child's own children
    // may reach past its box, so both are counted.
    QRectF area;
    for (const QGraphicsItem* child : legend->childItems())
        if (child->isVisible())
            area |= child->mapRectToParent(child->childrenBoundingRect() | child->boundingRect());
    return area;
}
} // namespace

void LegendExt::setLabelInterpreter(QLegend* legend, int interpreter) {
    legend->setProperty(LABEL_INTERPRETER, interpreter);
    applyLabelInterpreter(legend);
}

int LegendExt::labelInterpreter(const QLegend* legend) {
    // A property that was never set reads as 0.
    return legend->property(LABEL_INTERPRETER).toInt();
}

void LegendExt::applyLabelInterpreter(QLegend* legend) {
    const int interpreter = labelInterpreter(legend);
    for (QLegendMarker* marker : legend->markers()) {
        if (!marker->series()) continue;
        // Bar and box markers name their sets, not the series: those keep
        // the label Qt gave them.
        if (marker->type() != QLegendMarker::LegendMarkerTypeXY &&
            marker->type() != QLegendMarker::LegendMarkerTypeArea)
            continue;
        // Made from the series' name and not from the present label, so that running again does
        // not interpret text that is already rich.
        marker->setLabel(TextInterpreter::toRichText(marker->series()->name(), interpreter));
    }
    // A changed label reaches the entries item by signal only for markers it already follows; this
    // call picks up new ones.
    refreshEntries(legend);
}

LegendEntriesItem* LegendExt::entriesItem(const QLegend* legend) {
    for (QGraphicsItem* child : legend->childItems())
        if (auto* item = dynamic_cast<LegendEntriesItem*>(child)) return item;
    return nullptr;
}

void LegendExt::useOwnEntries(QLegend* legend) {
    // A second item would draw the entries twice.
    if (entriesItem(legend)) return;
    new LegendEntriesItem(legend);
    // The frame is sized from our entries: Qt Charts' own layout of its
    // (unseen) entries may not hold the legend larger.
    legend->setMinimumSize(0, 0);
}

void LegendExt::setEntriesLimit(QLegend* legend, const QSizeF& limit) {
    if (LegendEntriesItem* item = entriesItem(legend)) item->setLimit(limit);
}

void LegendExt::refreshEntries(QLegend* legend) {
    if (LegendEntriesItem* item = entriesItem(legend)) item->refresh();
}

LegendTitleItem* LegendExt::titleItem(const QLegend* legend) {
    // The title is the legend's child item, not its child object.
    for (QGraphicsItem* child : legend->childItems())
        if (auto* item = dynamic_cast<LegendTitleItem*>(child)) return item;
    return nullptr;
}

LegendTitleItem* LegendExt::ensureTitle(QLegend* legend) {
    LegendTitleItem* item = titleItem(legend);
    // The legend becomes the new item's parent and owns it.
    return item ? item : new LegendTitleItem(legend);
}

void LegendExt::setTitle(QLegend* legend, const QString& text) {
    legend->setProperty(TITLE, text);
    ensureTitle(legend)->setSourceText(text);
}

QString LegendExt::title(const QLegend* legend) {
    return legend->property(TITLE).toString();
}

void LegendExt::setTitleFont(QLegend* legend, const QFont& font) {
    LegendTitleItem* item = ensureTitle(legend);
    item->setFont(font);
    // A new font changes the title's size but does not place it anew, as a new text or interpreter
    // does.
    item->place();
}

QFont LegendExt::titleFont(const QLegend* legend) {
    const LegendTitleItem* item = titleItem(legend);
    return item ? item->font() : legend->font();
}

void LegendExt::setTitleBrush(QLegend* legend, const QBrush& brush) {
    ensureTitle(legend)->setBrush(brush);
}

QBrush LegendExt::titleBrush(const QLegend* legend) {
    const LegendTitleItem* item = titleItem(legend);
    // The black a new title item starts with, so making one does not change the answer.
    return item ? item->brush() : QBrush(Qt::black);
}

void LegendExt::setTitleInterpreter(QLegend* legend, int interpreter) {
    legend->setProperty(TITLE_INTERPRETER, interpreter);
    ensureTitle(legend)->setInterpreter(interpreter);
}

int LegendExt::titleInterpreter(const QLegend* legend) {
    return legend->property(TITLE_INTERPRETER).toInt();
}

qreal LegendExt::layoutWidth(const QLegend* legend) {
    // Measuring the children would not do here: the entries item's box is the whole legend, so the
    // result could not fall below the legend's present size.
    if (const LegendEntriesItem* item = entriesItem(legend)) return item->layout().size.width();
    return entriesArea(legend).width();
}

qreal LegendExt::layoutHeight(const QLegend* legend) {
    if (const LegendEntriesItem* item = entriesItem(legend)) return item->layout().size.height();
    return entriesArea(legend).height();
}
