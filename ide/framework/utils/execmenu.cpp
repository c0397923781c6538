#include "framework/utils/execmenu.h"

#include <QtGui/QScreen>
#include <QtWidgets/QMenu>

namespace Utils {

QAction* execMenuAtWidget(QMenu* menu, QWidget* widget) {
    QPoint p;
    QScreen* screen = widget->screen();
    const QRect screenRect = screen ? screen->availableGeometry() : QRect();
    const QSize sh = menu->sizeHint();
    const QRect rect = widget->rect();
    if (widget->isRightToLeft()) {
        if (widget->mapToGlobal(QPoint(0, rect.bottom())).y() + sh.height() <= screenRect.height())
            p = widget->mapToGlobal(rect.bottomRight());
        else
            p = widget->mapToGlobal(rect.topRight() - QPoint(0, sh.height()));
        p.rx() -= sh.width();
    } else {
        if (widget->mapToGlobal(QPoint(0, rect.bottom())).y() + sh.height() <= screenRect.height())
            p = widget->mapToGlobal(rect.bottomLeft());
        else
            p = widget->mapToGlobal(rect.topLeft() - QPoint(0, sh.height()));
    }
    p.rx() = qMax(screenRect.left(), qMin(p.x(), screenRect.right() - sh.width()));
    p.ry() += 1;
    return menu->exec(p);
}

} // namespace Utils
