/*
 * Stores the bar's appearance in dynamic properties rather than members, so that a style can query
 * them on the widget. The setters write the properties, the getters read them back, and painting
 * is left to the style.
 */
#include "framework/utils/styledbar.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionToolBar>
#include <QtWidgets/QStylePainter>

namespace Utils {

StyledBar::StyledBar(QWidget* parent) : QWidget(parent) {
    setProperty("panelwidget", true);
    setProperty("panelwidget_singlerow", true);
    setProperty("lightColored", false);
}

void StyledBar::setSingleRow(bool singleRow) {
    setProperty("panelwidget_singlerow", singleRow);
}

bool StyledBar::isSingleRow() const {
    return property("panelwidget_singlerow").toBool();
}

void StyledBar::setLightColored(bool lightColored) {
    // An unchanged value skips the costly walk. The property is set before polishing, because a
    // style may read it then.
    if (isLightColored() == lightColored) return;
    setProperty("lightColored", lightColored);
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) child->style()->polish(child);
}

bool StyledBar::isLightColored() const {
    return property("lightColored").toBool();
}

void StyledBar::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event)
    QPainter painter(this);
    QStyleOptionToolBar option;
    option.rect = rect();
    option.state = QStyle::State_Horizontal;
    // Passing this lets the style look up the properties.
    style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
}

} // namespace Utils
