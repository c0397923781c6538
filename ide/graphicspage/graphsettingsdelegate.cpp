#include "graphicspage/graphsettingsdelegate.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

#include "graphicspage/settingroles.h"

void GraphSettingsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // Only the label cell of a separator row carries the mark, so the line
    // is drawn there alone.
    if (!index.data(SettingSeparatorRole).toBool()) return;
    painter->save();
    painter->setPen(
        QPen(QColor(QStringLiteral("#cccccc")), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QRect r = option.rect;
    const int y = r.top() + r.height() / 2;
    painter->drawLine(r.left(), y, r.right(), y);
    painter->restore();
}

QSize GraphSettingsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return QSize(130, index.data(SettingSeparatorRole).toBool() ? 5 : 24);
}

bool GraphSettingsDelegate::eventFilter(QObject* editor, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return false;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}
