// The catalogue of the 25 column transformations as the transformation form
// offers them: labels, group headings, the column types each is offered
// for and which a bulk add from "All Columns" takes, the operation lists of
// the form's combo box, the parameter editors' ranges and defaults, and the
// suffix of a proposed output column name.
#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QComboBox;

namespace TransformationOperations {

enum Operation {
    LogNatural = 0,
    SquareRoot,
    Exponential,
    AbsoluteValue,
    Standardize,
    Normalize,
    Uppercase,
    Lowercase,
    TrimWhitespace,
    ReplaceText,
    ExtractYear,
    ExtractMonth,
    ExtractDayName,
    ExtractDayOfMonth,
    ExtractHour,
    ExtractMinute,
    ExtractQuarter,
    ExtractSecond,
    ExtractWeek,
    Lag,
    FirstDifference,
    PercentChange,
    CumulativeSum,
    ReplaceMissing,
    MovingAverage,
    OperationCount
};

// The label of an operation; empty outside 0-24.
QString label(int operation);
// "Numeric", "String", "Date" or "Other"; empty outside 0-24.
QString heading(int operation);
// Whether the form offers the operation for a single column of the type.
bool offeredFor(int operation, int columnType);
// Whether a bulk add from "All Columns" gives a column of the type a
// record for the operation.
bool bulkTakes(int operation, int columnType, bool excludeDateColumns);

// The operations listed for a column type (also for the bulk entries "All
// Numeric", "All String/Category" and "All Date"); empty for other types.
QList<int> operationsFor(int columnType);
// The grouped list of "All Columns": each heading with its operations.
QList<QPair<QString, QList<int>>> groupedOperations();

// Fills a combo box (cleared first) with the operations for a type, each
// entry carrying its code as user data (Qt::UserRole).
void fillOperations(QComboBox* combo, int columnType);
// Fills it with the grouped list: bold headings without user data that
// cannot be chosen, and the operations under them after two spaces.
void fillGroupedOperations(QComboBox* combo);

// The parameter editors: key, row label, range and the value after
// construction (integers for "N" and "d", texts for the others).
struct Parameter {
    QString key;
    QString label;
    int minimum = 0;
    int maximum = 0;
    QVariant initial;
};
QList<Parameter> parameters(int operation);
// The methods of Replace Missing: (shown text, stored word), in order.
QList<QPair<QString, QString>> imputeMethods();

// The suffix of a proposed output name ("new" outside 0-24), with N of
// Lag and the window of Moving Average read from the parameters.
QString nameSuffix(int operation, const QMap<QString, QVariant>& parameters);
// "base_suffix".
QString proposedName(const QString& base, int operation, const QMap<QString, QVariant>& parameters);

} // namespace TransformationOperations
