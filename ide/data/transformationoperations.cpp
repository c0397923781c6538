/*
 * Answers which transformations suit a column type, and how they are labelled and named, from the
 * order of one enum. The codes index the entries table and fall into consecutive blocks: 0-5 for
 * numbers, 6-9 for text, 10-18 for dates and 19-24 for the rest. Headings, type checks and
 * operation lists all cut at the same block ends, so a new code has to go inside the right block.
 * The combo box fillers turn the lists into items that carry the code as user data.
 */
#include "data/transformationoperations.h"

#include <QtGui/QFont>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QComboBox>

#include <iterator>

#include "data/abstractsymbolmodel.h"

namespace TransformationOperations {

namespace {

struct Entry {
    const char* label;
    const char* suffix;
};

// Indexed by operation code, so the rows must stay in enum order: entries[19] has to be the Lag
// row. A row out of place would give wrong labels and name suffixes without any error.
const Entry entries[OperationCount] = {
    {"Log (natural)", "ln"},          {"Square Root", "sqrt"},
    {"Exponential", "exp"},           {"Absolute Value", "abs"},
    {"Standardize (Z-score)", "std"}, {"Normalize (0-1)", "norm"},
    {"Uppercase", "upper"},           {"Lowercase", "lower"},
    {"Trim Whitespace", "trim"},      {"Replace Text", "replace"},
    {"Extract Year", "year"},         {"Extract Month", "month"},
    {"Extract Day Name", "dayname"},  {"Extract Day of Month", "day"},
    {"Extract Hour", "hour"},         {"Extract Minute", "minute"},
    {"Extract Quarter", "quarter"},   {"Extract Second", "second"},
    {"Extract Week", "week"},         {"Lag", "lag"},
    {"First Difference", "diff1"},    {"Percent Change", "pct"},
    {"Cumulative Sum", "cumsum"},     {"Replace Missing", "imputed"},
    {"Moving Average", "ma"},
};

bool valid(int operation) {
    return operation >= 0 && operation < OperationCount;
}

bool isText(int type) {
    return type == StringColumn || type == CategoryColumn;
}

bool isTimeOrNumber(int type) {
    return type == NumberColumn || type == DateColumn;
}

// Lag, First Difference, Percent Change, Cumulative Sum, Moving Average and
// Replace Missing, the tail of the number and date lists.
const QList<int> otherOperations = {Lag,           FirstDifference, PercentChange,
                                    CumulativeSum, MovingAverage,   ReplaceMissing};

// Both ends are included: range(6, 9) gives 6, 7, 8, 9.
QList<int> range(int first, int last) {
    QList<int> ids;
    for (int id = first; id <= last; ++id) ids << id;
    return ids;
}

} // namespace

QString label(int operation) {
    return valid(operation) ? QString::fromLatin1(entries[operation].label) : QString();
}

QString heading(int operation) {
    if (!valid(operation)) return QString();
    if (operation <= Normalize) return QStringLiteral("Numeric");
    if (operation <= ReplaceText) return QStringLiteral("String");
    if (operation <= ExtractWeek) return QStringLiteral("Date");
    return QStringLiteral("Other");
}

// The tests climb through the blocks, so each relies on those before it: code 8 is above Normalize
// (5) but not above ReplaceText (9), and so goes to text columns. ReplaceMissing takes text as
// well as numbers and dates, which is why it is tested before the final return.
bool offeredFor(int operation, int columnType) {
    if (!valid(operation)) return false;
    if (operation <= Normalize) return columnType == NumberColumn;
    if (operation <= ReplaceText) return isText(columnType);
    if (operation <= ExtractWeek) return columnType == DateColumn;
    if (operation == ReplaceMissing) return isText(columnType) || isTimeOrNumber(columnType);
    return isTimeOrNumber(columnType);
}

// Lag is the one operation the flag affects: with it set, date columns get no Lag record but can
// still get a First Difference.
bool bulkTakes(int operation, int columnType, bool excludeDateColumns) {
    if (operation == Lag && excludeDateColumns) return columnType == NumberColumn;
    return offeredFor(operation, columnType);
}

// Has to agree with offeredFor, which answers the same question for a single operation; change the
// two together. Text columns get just ReplaceMissing from the last block.
QList<int> operationsFor(int columnType) {
    switch (columnType) {
    case NumberColumn:
        return range(LogNatural, Normalize) + otherOperations;
    case StringColumn:
    case CategoryColumn:
        return range(Uppercase, ReplaceText) << ReplaceMissing;
    case DateColumn:
        return range(ExtractYear, ExtractWeek) + otherOperations;
    default:
        return {};
    }
}

QList<QPair<QString, QList<int>>> groupedOperations() {
    return {{QStringLiteral("Numeric"), range(LogNatural, Normalize)},
            {QStringLiteral("String"), range(Uppercase, ReplaceText)},
            {QStringLiteral("Date"), range(ExtractYear, ExtractWeek)},
            {QStringLiteral("Other"), otherOperations}};
}

void fillOperations(QComboBox* combo, int columnType) {
    combo->clear();
    for (int id : operationsFor(columnType)) combo->addItem(label(id), id);
}

// Headings occupy rows too, so a row number is not an operation code: row 0 is "Numeric" and row 1
// holds code 0. The choice has to be read from the user data.
void fillGroupedOperations(QComboBox* combo) {
    combo->clear();
    for (const auto& group : groupedOperations()) {
        combo->addItem(group.first);
        const int row = combo->count() - 1;
        QFont bold = combo->font();
        bold.setBold(true);
        combo->setItemData(row, bold, Qt::FontRole);
        // The combo box's standard model reads this role as the item
        // flags: zero makes the heading neither selectable nor enabled.
        combo->setItemData(row, 0, Qt::UserRole - 1);
        for (int id : group.second) combo->addItem(QStringLiteral("  ") + label(id), id);
    }
}

// The keys are also those of the parameter map: nameSuffix looks up "N" and "d" by the same
// spelling. Text parameters leave the range at 0, 0.
QList<Parameter> parameters(int operation) {
    switch (operation) {
    case Lag:
        return {
            {QStringLiteral("N"), QStringLiteral("N (periods, -=lead +=lag):"), -1000, 1000, 1}};
    case ReplaceText:
        return {{QStringLiteral("Find"), QStringLiteral("Find:"), 0, 0, QString()},
                {QStringLiteral("Replace"), QStringLiteral("Replace:"), 0, 0, QString()}};
    case ReplaceMissing:
        return {
            {QStringLiteral("method"), QStringLiteral("Method:"), 0, 0, QStringLiteral("mean")}};
    case MovingAverage:
        return {{QStringLiteral("d"), QStringLiteral("Window Size:"), 1, 1000, 5}};
    default:
        return {};
    }
}

QList<QPair<QString, QString>> imputeMethods() {
    return {{QStringLiteral("Mean"), QStringLiteral("mean")},
            {QStringLiteral("Median"), QStringLiteral("median")},
            {QStringLiteral("Mode"), QStringLiteral("mode")},
            {QStringLiteral("Forward Fill"), QStringLiteral("ffill")},
            {QStringLiteral("Backward Fill"), QStringLiteral("bfill")}};
}

QString nameSuffix(int operation, const QMap<QString, QVariant>& parameters) {
    if (!valid(operation)) return QStringLiteral("new");
    if (operation == Lag) {
        // A missing N reads as 0 and gives plain "lag"; N = 3 gives "lag3" and N = -2 gives
        // "lead2".
        const int n = parameters.value(QStringLiteral("N")).toInt();
        if (n > 0) return QStringLiteral("lag%1").arg(n);
        // Widened before negating, since the smallest int has no positive counterpart in int.
        if (n < 0) return QStringLiteral("lead%1").arg(-qint64(n));
        return QStringLiteral("lag");
    }
    if (operation == MovingAverage)
        return QStringLiteral("ma%1").arg(parameters.value(QStringLiteral("d")).toInt());
    return QString::fromLatin1(entries[operation].suffix);
}

QString proposedName(const QString& base, int operation,
                     const QMap<QString, QVariant>& parameters) {
    // One arg call fills both places in a single pass, so a "%2" inside the base name stays as it
    // is. Base "price" with a Moving Average window of 5 gives "price_ma5".
    return QStringLiteral("%1_%2").arg(base, nameSuffix(operation, parameters));
}

} // namespace TransformationOperations
