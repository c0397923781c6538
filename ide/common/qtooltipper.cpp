#include "common/qtooltipper.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QToolTip>

bool QToolTipper::eventFilter(QObject* object, QEvent* event) {
    Q_UNUSED(object);
    if (event->type() != QEvent::ToolTip) return false;
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    if (!view) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    if (!index.isValid()) return false;
    const QString text = view->model()->data(index, Qt::DisplayRole).toString();
    const QString tip = view->model()->data(index, Qt::ToolTipRole).toString();
    const int width = QFontMetrics(view->font()).horizontalAdvance(text);
    const QRect rect = view->visualRect(index);
    if (width > rect.right() - rect.left() && !tip.isEmpty())
        QToolTip::showText(help->globalPos(), tip, view, rect);
    else
        QToolTip::showText(QPoint(), QString());
    return true;
}
