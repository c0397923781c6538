#include "canvas/gfxwindowhrx.h"

#include <QtGui/QCloseEvent>

#include "canvas/hrxwidget.h"
#include "canvas/wqmfile.h"

GfxWindowHrx::GfxWindowHrx(QWidget* parent) : GfxWindow2D(parent) {
    initGraphics();
    hrx = new HrxWidget();
    setChart(hrx);
    setCentralWidget(hrx);
}

// The widget is the chart: GfxWindow2D deletes it, and the central widget
// slot lets go of it first.
GfxWindowHrx::~GfxWindowHrx() {
    takeCentralWidget();
}

void GfxWindowHrx::renderPlot(QPainter*, const QRectF&, double, double) {}

void GfxWindowHrx::refresh() {
    hrx->setZoomMode(HrxWidget::Idle);
    hrx->update();
}

void GfxWindowHrx::resetZoom() {
    const double ratio = logicalDpiY() / double(logicalDpiX());
    resize(width(), int(ratio * width() * 0.76171875));
}

void GfxWindowHrx::closeEvent(QCloseEvent* event) {
    event->accept();
}
