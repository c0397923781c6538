// The title of a chart legend: a rich-text item above the legend's entries,
// inside the frame of a detached legend (LegendEntriesItem places it),
// following the legend as it moves and resizes.
#pragma once

#include <QtCharts/QLegend>
#include <QtWidgets/QGraphicsTextItem>

class LegendTitleItem : public QGraphicsTextItem {
    Q_OBJECT

  public:
    explicit LegendTitleItem(QtCharts::QLegend* legend);

    void setSourceText(const QString& text);
    QString sourceText() const { return m_source; }
    void setInterpreter(int interpreter);
    int interpreter() const { return m_interpreter; }
    void setBrush(const QBrush& brush);
    QBrush brush() const { return m_brush; }

  public slots:
    void place();

  private:
    void refresh();

    QtCharts::QLegend* m_legend;
    QString m_source;
    int m_interpreter = 0;
    QBrush m_brush{Qt::black};
};
