#include "pages/ovtabbar.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

OVTabBar::OVTabBar(QWidget* parent) : QTabBar(parent) {
    setUsesScrollButtons(true);
}

void OVTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_pressPosition = event->pos();
    QTabBar::mousePressEvent(event);
}

void OVTabBar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    if ((event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    const int index = tabAt(m_pressPosition);
    if (index >= 0) emit requestDrag(index);
    QTabBar::mouseMoveEvent(event);
}
