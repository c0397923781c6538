#include "common/expandinglineedit.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

ExpandingLineEdit::ExpandingLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &ExpandingLineEdit::resizeToContents);
    updateMinimumWidth();
}

void ExpandingLineEdit::updateMinimumWidth() {
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int width = text.left() + text.right() + 4 + contents.left() + contents.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QSize size = QSize(width, 0).expandedTo(QApplication::globalStrut());
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_LineEdit, &option, size, this).width());
}

void ExpandingLineEdit::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        updateMinimumWidth();
        break;
    default:
        break;
    }
    QLineEdit::changeEvent(event);
}

void ExpandingLineEdit::resizeToContents() {
    const int oldWidth = width();
    if (firstWidth == -1) firstWidth = oldWidth;
    QWidget* parent = parentWidget();
    if (!parent) return;
    const int hint = minimumWidth() + fontMetrics().horizontalAdvance(displayText());
    const bool rightToLeft = isRightToLeft();
    const int limit = rightToLeft ? x() + oldWidth : parent->width() - x();
    const int newWidth = std::max(firstWidth, std::min(hint, limit));
    if (capsMaximumWidth) setMaximumWidth(newWidth);
    if (rightToLeft) move(x() - newWidth + oldWidth, y());
    resize(newWidth, height());
}
