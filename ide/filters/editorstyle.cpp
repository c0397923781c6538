#include "filters/editorstyle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QWidget>

void setOwnedStyle(QWidget* widget, QStyle* style) {
    if (!widget || !style) return;
    style->setParent(widget);
    widget->setStyle(style);
}

void setFusionStyle(QWidget* widget) {
    // One style for every cell editor: the tables open editors by the
    // dozen as they scroll, and a style of its own for each is slow to make.
    static QPointer<QStyle> fusion;
    if (!fusion) {
        fusion = QStyleFactory::create(QStringLiteral("Fusion"));
        if (fusion) fusion->setParent(QCoreApplication::instance());
    }
    if (widget && fusion) widget->setStyle(fusion);
}
