// The validator of a new column's name: a name that is already taken
// (compared ignoring case) is Intermediate, never Invalid, so any text can be
// typed; ending the edit on a taken name appends 1, 2, ... until it is free.
#pragma once

#include <QtCore/QStringList>
#include <QtGui/QValidator>

class ReservedNameValidator : public QValidator {
  public:
    explicit ReservedNameValidator(QObject* parent = nullptr) : QValidator(parent) {}

    void setReservedNames(const QStringList& names) { reservedNames = names; }
    QStringList names() const { return reservedNames; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

  private:
    QStringList reservedNames;
};
