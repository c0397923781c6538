/*
 * Keeps a countdown for each alerted tab and drives them all with one shared timer. startAlert()
 * sets a countdown and starts the timer if none runs; each tick repaints the bar and counts down.
 * A countdown that reaches zero, or the selection of the tab, ends the alert through
 * removeAlert(), which stops the timer with the last one.
 */
#include "common/alerttabbar.h"

#include <QtCore/QTimerEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionTab>
#include <QtWidgets/QStylePainter>

AlertTabBar::AlertTabBar(QWidget* parent) : QTabBar(parent) {
    connect(this, &QTabBar::currentChanged, this, &AlertTabBar::removeAlert);
}

void AlertTabBar::startAlert(int index) {
    alertTicks.insert(index, 7);
    if (timerId == -1) timerId = startTimer(500, Qt::CoarseTimer);
    emit startedAlert(index);
}

void AlertTabBar::removeAlert(int index) {
    if (!alertTicks.remove(index)) return;
    if (alertTicks.isEmpty()) {
        killTimer(timerId);
        timerId = -1;
        blinkPhase = 0;
    }
    repaint();
    emit finishedAlert(index);
}

void AlertTabBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timerId) return;
    repaint();
    QApplication::sendPostedEvents(this, QEvent::Paint);
    // Works on a copy of the keys, because removeAlert() changes the hash and its signal may lead
    // to further changes; hence each index is looked up again.
    const QList<int> alerted = alertTicks.keys();
    for (const int index : alerted) {
        auto found = alertTicks.find(index);
        if (found == alertTicks.end()) continue;
        if (--found.value() < 1) removeAlert(index);
    }
}

void AlertTabBar::paintEvent(QPaintEvent* event) {
    QTabBar::paintEvent(event);
    if (alertTicks.isEmpty()) return;
    for (auto it = alertTicks.cbegin(); it != alertTicks.cend(); ++it) {
        QStylePainter painter(this);
        QStyleOptionTab option;
        initStyleOption(&option, it.key());
        if (!(option.state & QStyle::State_Enabled))
            option.palette.setCurrentColorGroup(QPalette::Disabled);
        if (blinkPhase == 1) option.state |= QStyle::State_Selected;
        blinkPhase = 1 - blinkPhase;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}
