/*
 * Refuses each close and reports it, and announces activation, by signals.
 */
#include "pages/opmainwindow.h"

#include <QtGui/QCloseEvent>

OPMainWindow::OPMainWindow(QWidget* parent) : QMainWindow(parent) {}

void OPMainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit windowClosing(false);
}

void OPMainWindow::changeEvent(QEvent* event) {
    // ActivationChange also arrives when activation is lost, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) emit windowActivated();
    QMainWindow::changeEvent(event);
}
