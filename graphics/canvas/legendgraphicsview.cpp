/*
 * Shows a chart's legend in a scene of the view's own, sizing scene and legend to the view and
 * following the legend's visibility.
 */
#include "canvas/legendgraphicsview.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsWidget>

LegendGraphicsView::LegendGraphicsView(QWidget* parent) : QGraphicsView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet("background: transparent; border: 0px none;");
}

LegendGraphicsView::~LegendGraphicsView() {
    // The legend belongs to its chart: the private scene must not delete it.
    if (legendWidget && scene() && legendWidget->scene() == scene())
        scene()->removeItem(legendWidget);
}

bool LegendGraphicsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == legendWidget) {
        // Reached only when this view is installed as an event filter on the legend.
        if (event->type() == QEvent::Show) show();
        if (event->type() == QEvent::Hide) hide();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void LegendGraphicsView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    const QRectF r(0, 0, event->size().width(), event->size().height());
    if (scene()) scene()->setSceneRect(r);
    // One pixel is left free on each side: a 100 x 40 view gives a 98 x 38 legend.
    if (legendWidget) legendWidget->setGeometry(r.adjusted(1, 1, -1, -1));
}
