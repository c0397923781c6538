/*
 * Stacks action buttons in a vertical layout and paints a separator along the bar's top edge. The
 * buttons go into an inner layout, nested in an outer one that adds the space below them, so
 * insertion indices count buttons only.
 */
#include "framework/fancyactionbar.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QVBoxLayout>

#include "framework/fancytoolbutton.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

using Utils::Theme;

namespace Core::Internal {

FancyActionBar::FancyActionBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("actionbar"));
    m_actionsLayout = new QVBoxLayout;
    auto* spacerLayout = new QVBoxLayout;
    spacerLayout->addLayout(m_actionsLayout);
    spacerLayout->addSpacing(8);
    spacerLayout->setContentsMargins(0, 0, 0, 0);
    spacerLayout->setSpacing(0);
    setLayout(spacerLayout);
    // The top margin of 2 keeps the buttons clear of the separator rows painted in paintEvent.
    setContentsMargins(0, 2, 0, 0);
}

void FancyActionBar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal w = width();
    if (Utils::applicationTheme()->flag(Theme::FlatToolBars)) {
        painter.fillRect(event->rect(), StyleHelper::baseColor());
        painter.setPen(Utils::applicationTheme()->color(Theme::FancyToolBarSeparatorColor));
        painter.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, 0.5));
    } else {
        painter.setPen(QColor(0, 0, 0, 40));
        // The half-pixel offsets centre the one-pixel pen on a pixel row: y 0.5 is row 0 and y 1.5
        // is row 1.
        painter.drawLine(QPointF(0.5, 0.5), QPointF(w - 0.5, 0.5));
        painter.setPen(QColor(255, 255, 255, 40));
        painter.drawLine(QPointF(1.5, 1.5), QPointF(w - 0.5, 1.5));
    }
}

void FancyActionBar::insertAction(int index, QAction* action) {
    // A negative index appends the button at the end.
    m_actionsLayout->insertWidget(index, new FancyToolButton(action, this));
}

void FancyActionBar::addSelectorAction(QAction* action) {
    // Each selector goes in at index 0, so the last one added ends up on top.
    insertAction(0, action);
}

QLayout* FancyActionBar::actionsLayout() const {
    return m_actionsLayout;
}

QSize FancyActionBar::minimumSizeHint() const {
    return sizeHint();
}

} // namespace Core::Internal
