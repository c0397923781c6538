#include "filters/editorstyle.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QWidget>

void setOwnedStyle(QWidget* widget, QStyle* style) {
    if (!widget || !style) return;
    style->setParent(widget);
    widget->setStyle(style);
}

void setFusionStyle(QWidget* widget) {
    setOwnedStyle(widget, QStyleFactory::create(QStringLiteral("Fusion")));
}
