/*
 * Draws a button as its bare icon, without frame or background, at an opacity that can be
 * animated. sizeHint gives the size the icon is asked for when painting, and animateShow drives
 * the iconOpacity property, whose setter repaints.
 */
#include "framework/utils/iconbutton.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFocusRect>

#include <cmath>

namespace Utils {

IconButton::IconButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::paintEvent(QPaintEvent*) {
    QWindow* window = this->window()->windowHandle();
    const QPixmap iconPixmap = icon().pixmap(window, sizeHint(), QIcon::Normal, QIcon::Off);
    QPainter painter(this);
    const qreal ratio = window ? window->devicePixelRatio() : 1.0;
    // Pixmap pixels divided by the ratio give the size on screen: 32 pixels at ratio 2 take 16.
    QRect pixmapRect(QPoint(), QSize(int(std::lround(iconPixmap.width() / ratio)),
                                     int(std::lround(iconPixmap.height() / ratio))));
    pixmapRect.moveCenter(rect().center());
    // Without auto-hide the opacity is ignored and the icon is drawn in full.
    if (m_autoHide) painter.setOpacity(m_iconOpacity);
    painter.drawPixmap(pixmapRect, iconPixmap);
    if (hasFocus()) {
        QStyleOptionFocusRect focusOption;
        focusOption.initFrom(this);
        focusOption.rect = pixmapRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, &painter, this);
    }
}

void IconButton::animateShow(bool visible) {
    // With no start value the animation begins at the current opacity, so a reversal halfway does
    // not jump.
    auto* animation = new QPropertyAnimation(this, "iconOpacity");
    animation->setDuration(160);
    animation->setEndValue(visible ? 1.0 : 0.0);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QSize IconButton::sizeHint() const {
    QWindow* window = this->window()->windowHandle();
    // An upper bound: actualSize may return less, but not more.
    return icon().actualSize(window, QSize(32, 16));
}

// Keys stay with the button: they never reach the line edit.
void IconButton::keyPressEvent(QKeyEvent* ke) {
    QAbstractButton::keyPressEvent(ke);
    if (!ke->modifiers() && (ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Return)) click();
    ke->accept();
}

void IconButton::keyReleaseEvent(QKeyEvent* ke) {
    QAbstractButton::keyReleaseEvent(ke);
    ke->accept();
}

} // namespace Utils
