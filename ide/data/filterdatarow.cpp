/*
 * Holds one row of the filter table as a cheaply copied value: copies share one data object, and a
 * setter detaches its own copy before it writes. The setters store what they are given, so keeping
 * operation and column type in step is up to the caller.
 */
#include "data/filterdatarow.h"

#include <QtCore/QSharedData>

#include "data/abstractsymbolmodel.h"

class FilterDataRowData : public QSharedData {
  public:
    int column = -1;
    int operation = 0;
    QVariant value;
    bool enabled = true;
};

FilterDataRow::FilterDataRow(int columnType) : d(new FilterDataRowData) {
    // Text columns start with 8, the first of their codes, and other types with 0. The type itself
    // is not stored.
    d->operation = (columnType == StringColumn || columnType == CategoryColumn) ? 8 : 0;
}

FilterDataRow::FilterDataRow(const FilterDataRow& other) = default;
FilterDataRow& FilterDataRow::operator=(const FilterDataRow& other) = default;
FilterDataRow::~FilterDataRow() = default;

int FilterDataRow::column() const {
    return d->column;
}

int FilterDataRow::operation() const {
    return d->operation;
}

QVariant FilterDataRow::value() const {
    return d->value;
}

bool FilterDataRow::isEnabled() const {
    return d->enabled;
}

void FilterDataRow::setColumn(int column) {
    d->column = column;
}

void FilterDataRow::setOperation(int operation) {
    d->operation = operation;
}

void FilterDataRow::setValue(const QVariant& value) {
    d->value = value;
}

void FilterDataRow::setEnabled(bool enabled) {
    d->enabled = enabled;
}

bool FilterDataRow::needsValue(int operation) {
    // The codes left out, 6, 7 and 16 to 19, test for missing or empty.
    return (operation >= 0 && operation <= 5) || (operation >= 8 && operation <= 15);
}

bool FilterDataRow::hasRequiredValue() const {
    // The value is judged by its text, so a numeric 0 counts as present because it reads "0".
    return !needsValue(d->operation) || !d->value.toString().isEmpty();
}
