// Legend operations the published Qt Charts lacks: an interpreter for the
// entry labels, a title with font, brush and interpreter, and the size that
// the legend's entries need. Values are readable back, also as the legend's
// dynamic properties "labelInterpreter", "title" and "titleInterpreter".
#pragma once

#include <QtCharts/QLegend>

class LegendEntriesItem;
class LegendTitleItem;

class LegendExt {
  public:
    // Lays every entry's label out under the interpreter from its series'
    // name; called again whenever entries come or names change.
    static void setLabelInterpreter(QtCharts::QLegend* legend, int interpreter);
    static int labelInterpreter(const QtCharts::QLegend* legend);
    static void applyLabelInterpreter(QtCharts::QLegend* legend);

    static void setTitle(QtCharts::QLegend* legend, const QString& text);
    static QString title(const QtCharts::QLegend* legend);
    static void setTitleFont(QtCharts::QLegend* legend, const QFont& font);
    static QFont titleFont(const QtCharts::QLegend* legend);
    static void setTitleBrush(QtCharts::QLegend* legend, const QBrush& brush);
    static QBrush titleBrush(const QtCharts::QLegend* legend);
    static void setTitleInterpreter(QtCharts::QLegend* legend, int interpreter);
    static int titleInterpreter(const QtCharts::QLegend* legend);
    // The title item; null until a title operation made it.
    static LegendTitleItem* titleItem(const QtCharts::QLegend* legend);

    // Lays the entries of a detached legend out and draws them ourselves
    // (LegendEntriesItem); safe to call again. `refreshEntries` follows new
    // or changed markers.
    static void useOwnEntries(QtCharts::QLegend* legend);
    static void refreshEntries(QtCharts::QLegend* legend);
    // The size our entries may take before they wrap (LegendEntriesItem).
    static void setEntriesLimit(QtCharts::QLegend* legend, const QSizeF& limit);
    static LegendEntriesItem* entriesItem(const QtCharts::QLegend* legend);

    // The width and height that the visible entries and the title take.
    static qreal layoutWidth(const QtCharts::QLegend* legend);
    static qreal layoutHeight(const QtCharts::QLegend* legend);

  private:
    static LegendTitleItem* ensureTitle(QtCharts::QLegend* legend);
};
