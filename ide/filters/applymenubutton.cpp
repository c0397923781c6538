/*
 * Splits one push button into a click area and a menu zone by remembering where the press fell. A
 * left press in the zone is kept from the base class and queues the menu instead, and hitButton
 * then refuses the position, so the release cannot become a click. The state returns to 0 on
 * release or once the menu closes.
 */
#include "filters/applymenubutton.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyleOptionButton>

#include "filters/customapplybuttonstyle.h"

ApplyMenuButton::ApplyMenuButton(QWidget* parent) : QPushButton(parent) {
    // A widget does not own the style set on it: the button parents it, so
    // the style lives exactly as long as the button.
    auto* style = new CustomApplyButtonStyle;
    style->setParent(this);
    setStyle(style);
    if (style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, nullptr)) {
        setText(QStringLiteral("&Apply   "));
        setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    } else {
        setText(QStringLiteral("&Apply"));
    }
}

ApplyMenuButton::~ApplyMenuButton() = default;

QRect ApplyMenuButton::menuZone() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    const int ind = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
    // With a width of 100, an indicator of 12 and a margin of 6, the zone covers x from 81 to 99.
    return QRect(QPoint((width() - 1) - ind - margin, 0), QPoint(width() - 1, height() - 1));
}

void ApplyMenuButton::showCustomMenu() {
    if (!m_menu) return;
    // exec runs its own event loop, in which the button may be deleted; the guarded pointer keeps
    // the last line from writing to a dead object.
    QPointer<ApplyMenuButton> self(this);
    m_menu->exec(mapToGlobal(QPoint(0, height() - 1)));
    if (self) m_pressState = 0;
}

void ApplyMenuButton::mousePressEvent(QMouseEvent* event) {
    const QRect zone = menuZone();
    if (event->button() == Qt::LeftButton && zone.isValid() &&
        zone.contains(event->localPos().toPoint())) {
        m_pressState = 1;
        QTimer::singleShot(0, this, &ApplyMenuButton::showCustomMenu);
        return;
    }
    m_pressState = 2;
    QAbstractButton::mousePressEvent(event);
}

void ApplyMenuButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base handler may ask hitButton, so the press state has to outlast it.
    QAbstractButton::mouseReleaseEvent(event);
    m_pressState = 0;
}

bool ApplyMenuButton::hitButton(const QPoint& pos) const {
    return QPushButton::hitButton(pos) && m_pressState != 1;
}
