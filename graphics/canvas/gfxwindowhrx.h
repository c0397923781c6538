// The graph window of an HRX picture (graph type 25): a 2-D window whose
// chart and central widget is an HrxWidget.
#pragma once

#include "canvas/gfxwindow2d.h"

class HrxWidget;

class GfxWindowHrx : public GfxWindow2D {
    Q_OBJECT

  public:
    explicit GfxWindowHrx(QWidget* parent = nullptr);
    ~GfxWindowHrx() override;

    HrxWidget* widget() const { return hrx; }
    void renderPlot(QPainter* painter, const QRectF& target, double xFactor,
                    double yFactor) override;
    void resetZoom() override;
    // A picture has no value axes.
    Range axisRange(Qt::Alignment) const override { return Range(); }

  public slots:
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    HrxWidget* hrx;
};
