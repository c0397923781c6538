// One row of the row-filter table: the tested column, the comparison code
// (0-7 for number and date columns, 8-19 for string and category columns),
// the value compared with and whether the row takes part. An implicitly
// shared value.
#pragma once

#include <QtCore/QSharedDataPointer>
#include <QtCore/QVariant>

class FilterDataRowData;

class FilterDataRow {
  public:
    // A row without column or value whose comparison is 8 for a string or
    // category column type and 0 for any other.
    explicit FilterDataRow(int columnType);
    FilterDataRow(const FilterDataRow& other);
    FilterDataRow& operator=(const FilterDataRow& other);
    ~FilterDataRow();

    int column() const;
    int operation() const;
    QVariant value() const;
    bool isEnabled() const;

    void setColumn(int column);
    void setOperation(int operation);
    void setValue(const QVariant& value);
    void setEnabled(bool enabled);

    // True when the comparison needs no value (6, 7, 16 and above, and
    // negative codes) or the value's text is not empty.
    bool hasRequiredValue() const;

    // Whether a comparison code needs a value.
    static bool needsValue(int operation);

  private:
    QSharedDataPointer<FilterDataRowData> d;
};
