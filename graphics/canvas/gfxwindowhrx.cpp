#include "canvas/gfxwindowhrx.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>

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

// The picture as the window shows it, scaled into the target: an export or
// a print of a canvas holds its pictures, not empty cells.
void GfxWindowHrx::renderPlot(QPainter* painter, const QRectF& target, double, double) {
    if (!painter || hrx->width() <= 0 || hrx->height() <= 0 || target.isEmpty()) return;
    painter->save();
    painter->translate(target.topLeft());
    painter->scale(target.width() / hrx->width(), target.height() / hrx->height());
    hrx->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}

void GfxWindowHrx::refresh() {
    hrx->setZoomMode(HrxWidget::Idle);
    hrx->updateIt();
}

void GfxWindowHrx::resetZoom() {
    const double ratio = logicalDpiY() / double(logicalDpiX());
    resize(width(), int(ratio * width() * 0.76171875));
}

void GfxWindowHrx::closeEvent(QCloseEvent* event) {
    event->accept();
}
