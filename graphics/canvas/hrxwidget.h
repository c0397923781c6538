// The widget of an HRX picture window: paints the vector picture carried by
// a surface-2D graph record, scaled to its size, and zooms into a rectangle
// dragged with the left button (the right button moves the rectangle).
#pragma once

#include <QtGui/QPen>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include "chartinterface/iovchart.h"
#include "canvas/wqmfile.h"

class QPrinter;
class QRubberBand;

class HrxWidget : public QWidget, public IOVChart {
    Q_OBJECT

  public:
    enum ZoomMode { Idle = 0, Selecting = 1, Moving = 2, Zoomed = 3 };

    HrxWidget();
    ~HrxWidget() override;

    int zoomMode() const { return mode; }
    void setZoomMode(int m) { mode = m; }
    Rect zoomRect() const { return zoom; }
    bool hasPicture() const { return picture != nullptr; }

    QRectF graphArea() override;
    int graphCount(int graphType) override;
    QtCharts::QLegend* graphLegend() override { return nullptr; }
    void loadGraph(const qwtGraph* graph) override;
    void addCurves(const qwtGraph*, const QList<const qwtCurve*>&) override {}
    void applySetting(GraphSettings::GraphSettingsField, const QVariant&, const int&) override {}
    QPointF dataPointPos(const QPointF&, const QPair<int, int>&,
                         const QPair<int, int>&) override {
        return QPointF(0, 0);
    }
    bool isLegendVisible() const override { return false; }
    bool canResetZoom() override { return true; }

  signals:
    void requestZoomReset();

  public slots:
    void updateIt();
    void drawIt(QPainter* painter, bool printing = false, int cvtopt = 0);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void showBand();

    Rect zoom{};
    int mode = Idle;
    int lastX = 0, lastY = 0;
    QPen pen;
    QPixmap pixmap;
    QRubberBand* band;
    QPrinter* printer;
    const char* picture = nullptr;
    size_t pictureLength = 0;
};
