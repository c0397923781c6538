// What the two-dimensional and the polar chart windows share: the chart view
// as central widget, the chart's legend detached into a view of its own that
// the canvas places beside the graph, late axes given the record's axis
// settings, mouse and wheel events handed to the chart first, the window's
// axis ranges, and rendering onto a painter for export and print.
#pragma once

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCore/QPointer>

#include <memory>

#include "canvas/gfxwindow2d.h"
#include "canvas/legendgraphicsview.h"
#include "charts/abstractchartsaxis.h"
#include "charts/qtext/linedecimator.h"

class ChartsManager;

class AbstractGfxWindowCharts : public GfxWindow2D {
    Q_OBJECT

  public:
    explicit AbstractGfxWindowCharts(QWidget* parent = nullptr);
    ~AbstractGfxWindowCharts() override;

    QtCharts::QChart* qchart() const { return m_chart; }
    QtCharts::QChartView* chartView() const { return m_view; }
    LegendGraphicsView* legendView() const { return m_legendView; }

    bool event(QEvent* event) override;
    // Moves of a drag on the chart view: its scene takes them, so they never
    // reach the window; they are handed to the chart from here.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void loadGraph() override;
    Range axisRange(Qt::Alignment alignment) const override;
    Range realAxisRange(Qt::Alignment alignment) const override;
    QString axisValueText(Qt::Alignment alignment, double value) const override;
    bool axisValueFromText(Qt::Alignment alignment, const QString& text,
                           double* value) const override;
    double recordAxisValue(Qt::Alignment alignment, double value) const override;
    void renderPlot(QPainter* painter, const QRectF& target, double xFactor,
                    double yFactor) override;

    void updateLegendPosition(const qwtGraph* graph, bool keep);
    // The legend's side from the record's placement values; an automatic
    // orientation (-1) is written back as the choice made (1 top, 0 left).
    Qt::Alignment findBestLegendAlignment();

  signals:
    void axisAdded(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                   const plotAxis* axis);
    void backgroundChanged(const QColor& color);

  public slots:
    void setAxisInfo(AbstractChartsAxis::AxisOrientation orientation, Qt::Alignment alignment,
                     const plotAxis* axis);
    void handleBackgroundChanged(QColor color);

  protected:
    void addCurvesExec(const qwtGraph* graph) override;
    // Installs the chart item: it becomes the window's chart interface and
    // replaces the chart view's own chart.
    void installChart(QtCharts::QChart* chart, ChartsManager* manager);

  private:
    ChartsManager* manager() const;
    // Runs the chart's pending layout passes now, for a picture drawn at once.
    void settleChartLayout();
    // Gives the long lines their screen points again after an export.
    void releaseLines();

    QtCharts::QChart* m_chart = nullptr;
    QtCharts::QChartView* m_view;
    // The canvas may delete the legend view's item (and the view) first.
    QPointer<LegendGraphicsView> m_legendView;
    // The long lines' hold that an export leaves (see renderPlot): released
    // before the chart is next painted or handed a mouse event, at the next
    // turn of the event loop at the latest; the next export takes it over.
    std::unique_ptr<LineDecimator::Hold> m_linesHeld;
};
