// A 2-D graph window: a graph window with a chart behind the chart
// interface. Settings that change the chart's structure rebuild the window's
// whole canvas item instead of reaching the chart.
#pragma once

#include <QtCore/QStringList>

#include "canvas/gfxwindow.h"

class IOVChart;
class QPainter;

class GfxWindow2D : public GfxWindow {
    Q_OBJECT

  public:
    explicit GfxWindow2D(QWidget* parent = nullptr);
    ~GfxWindow2D() override;

    IOVChart* chart() const { return chartPtr; }
    // Installs a chart, deleting the previous one.
    void setChart(IOVChart* chart);

    void applySetting(GraphSettingsField setting, const QVariant& value, int index) override;
    void loadGraph() override;
    int graphCount(int graphType) const override;
    virtual void renderPlot(QPainter* painter, const QRectF& target, double xFactor,
                            double yFactor) = 0;
    virtual bool canResetZoom() const;
    virtual void resetZoom();
    void applyGraphSettings(const qwtGraph* graph);

    // The image formats an export can write: QImageWriter's, then pdf, svg.
    static QStringList getExportFormatList();

  signals:
    void needRefresh(OVProxyWidget* item);

  protected:
    void addCurvesExec(const qwtGraph* graph) override;

  private:
    // Names every curve "Curve N" when none has a legend text (contours
    // name their levels); whether it did.
    bool nameUnnamedCurves();

    IOVChart* chartPtr = nullptr;
};
