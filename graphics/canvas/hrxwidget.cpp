/*
 * Paints a vector picture taken from a graph record and runs the mouse handling that zooms into
 * it. The mouse handlers share the rectangle zoom and the state mode; drawIt() reads both and
 * shows the part of the page under the rectangle in any mode but Idle. Changes reach the screen
 * through updateIt(), which also repaints the proxy item when the window is embedded in a canvas.
 */
#include "canvas/hrxwidget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QGraphicsProxyWidget>
#include <QtWidgets/QRubberBand>

#include "canvas/cwqmmeta.h"

namespace {
// A drag shorter than this, across, cancels the zoom.
constexpr int MIN_DRAG = 20;
} // namespace

HrxWidget::HrxWidget()
    : QWidget(nullptr), pen(Qt::white, 1, Qt::DotLine),
      band(new QRubberBand(QRubberBand::Rectangle, this)),
      printer(new QPrinter(QPrinter::HighResolution)) {
    setBackgroundRole(QPalette::Base);
}

HrxWidget::~HrxWidget() {
    // The printer is no QObject and has no parent to delete it; the rubber band is a child widget
    // and goes with this one.
    delete printer;
}

QRectF HrxWidget::graphArea() {
    return QRectF(0, 0, width(), height());
}

int HrxWidget::graphCount(int) {
    return 0;
}

void HrxWidget::loadGraph(const qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1) return;
    const qwtCurve& c = graph->curves[0];
    if (c.xLength < 2 || !c.xData) return;
    // Only the pointer is kept, so the record's data must outlive its use here. A record that
    // fails the checks above leaves the earlier picture in place.
    picture = static_cast<const char*>(c.xData);
    // The length counts units of 8 bytes: an xLength of 100 is a picture of 800 bytes.
    pictureLength = size_t(c.xLength) * 8;
}

void HrxWidget::updateIt() {
    update();
    // On a canvas the window is drawn by the item that embeds it, which
    // learns nothing of its widgets' own repaints: the item is repainted
    // too, or the canvas would go on showing the picture as it was.
    if (QGraphicsProxyWidget* item = window()->graphicsProxyWidget()) item->update();
}

void HrxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    drawIt(&painter, false, 0);
}

void HrxWidget::drawIt(QPainter* painter, bool printing, int cvtopt) {
    if (!picture || !painter) return;
    Rect full;
    SetRect(&full, 0, 0, 4096, 3120);
    const double w = width(), h = height();
    double scale = w / 640;
    Rect z{};
    // A rectangle dragged leftwards or upwards selects nothing: the whole
    // page is drawn, not a mirror image of the rectangle.
    if (mode != Idle && w > 0 && h > 0 && zoom.right > zoom.left && zoom.bottom > zoom.top) {
        // Widget pixels become page units, the page being 4096 by 3120. In a widget of 800 x 600,
        // a rectangle from (200, 150) to (400, 300) selects 1024 to 2048 across and 780 to 1560
        // down, and the scale becomes 1.25 * 800 / 200 = 5.
        SetRect(&z, int64_t(zoom.left * 4096 / w), int64_t(zoom.top * 3120 / h),
                int64_t(zoom.right * 4096 / w), int64_t(zoom.bottom * 3120 / h));
        scale = (w / 640) * (w / double(zoom.right - zoom.left));
    }
    CWqmMeta meta(picture, pictureLength, painter, printing ? printer : nullptr, scale, cvtopt);
    meta.DrawWqm(&z, &full);
}

void HrxWidget::showBand() {
    // A drag to the left or upwards gives a negative size; the band is then drawn one pixel wide
    // or high.
    band->setGeometry(int(zoom.left), int(zoom.top), std::max<int64_t>(1, zoom.right - zoom.left),
                      std::max<int64_t>(1, zoom.bottom - zoom.top));
    band->show();
    updateIt();
}

void HrxWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    if (event->button() == Qt::LeftButton) {
        // A new rectangle can start only from Idle, which a drag that is too short or
        // setZoomMode() brings back.
        if (mode != Idle) return;
        mode = Selecting;
        SetRect(&zoom, p.x(), p.y(), p.x() + 1, p.y() + 1);
        showBand();
    } else if (event->button() == Qt::RightButton) {
        mode = Moving;
        lastX = p.x();
        lastY = p.y();
    }
}

void HrxWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    switch (mode) {
    case Selecting:
        SetRect(&zoom, zoom.left, zoom.top, p.x(), p.y());
        break;
    case Moving:
        // The move is relative to the previous event, hence the last position is stored again
        // after each one.
        MoveRect(&zoom, p.x() - lastX, p.y() - lastY);
        zoom.width = zoom.right - zoom.left;
        zoom.height = zoom.bottom - zoom.top;
        lastX = p.x();
        lastY = p.y();
        break;
    case Zoomed:
        break;
    default:
        return;
    }
    showBand();
}

void HrxWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->pos();
    if (mode == Moving) {
        mode = Selecting;
        band->hide();
        updateIt();
    } else if (mode == Selecting) {
        // Only the distance across counts: 19 pixels cancel the zoom, 20 keep it, however tall the
        // rectangle is.
        if (std::abs(p.x() - int(zoom.left)) < MIN_DRAG) {
            mode = Idle;
            updateIt();
        } else {
            mode = Zoomed;
            showBand();
            band->hide();
            updateIt();
        }
    } else {
        band->hide();
        updateIt();
    }
}
