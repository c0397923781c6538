/*
 * Remembers the text on focus in and on Return, and restores it on leaving if the edited text
 * fails validation.
 */
#include "canvas/lineedit.h"

#include <QtGui/QValidator>

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::returnPressed, this, &LineEdit::handleReturnPressed);
}

void LineEdit::focusInEvent(QFocusEvent* event) {
    lastAccepted = text();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    if (isModified() && validator()) {
        QString current = text();
        int position = cursorPosition();
        if (validator()->validate(current, position) != QValidator::Acceptable)
            setText(lastAccepted);
    }
    QLineEdit::focusOutEvent(event);
}

void LineEdit::handleReturnPressed() {
    // With a validator set, returnPressed comes only for acceptable text.
    lastAccepted = text();
}
