/*
 * Keeps a typed name from clashing with a reserved one: validate marks a clash as Intermediate,
 * which makes QLineEdit call fixup when the edit ends, and fixup finds a free name. Empty input is
 * accepted and left alone.
 */
#include "filters/reservednamevalidator.h"

QValidator::State ReservedNameValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    if (reservedNames.isEmpty() || input.isEmpty()) return Acceptable;
    return reservedNames.contains(input, Qt::CaseInsensitive) ? Intermediate : Acceptable;
}

void ReservedNameValidator::fixup(QString& input) const {
    if (reservedNames.isEmpty() || input.isEmpty()) return;
    // The reserved list is finite, so some suffix is free.
    for (qint64 n = 1;; ++n) {
        // The number is added to the original input, not to the last candidate: with "a" and "A1"
        // reserved, "a" becomes "a2", not "a12".
        const QString candidate = input + QString::number(n);
        if (!reservedNames.contains(candidate, Qt::CaseInsensitive)) {
            input = candidate;
            return;
        }
    }
}
