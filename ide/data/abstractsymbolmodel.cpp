#include "data/abstractsymbolmodel.h"

#include <QtCore/QDateTime>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

#include "data/dateformat.h"
#include "data/filtercondition.h"
#include "data/transformationstep.h"

bool AbstractSymbolModel::isColumnModified(int column) const {
    return filteredColumns.contains(column) || transformedColumns.contains(column) ||
           typeEdits.contains(column) || nameEdits.contains(column) ||
           mappingEdits.contains(column) || dateFormatEdits.contains(column);
}

void AbstractSymbolModel::setColumnFiltered(int column, bool filtered) {
    if (filtered)
        filteredColumns.insert(column);
    else
        filteredColumns.remove(column);
}

void AbstractSymbolModel::setColumnTransformed(int column, bool transformed) {
    if (transformed)
        transformedColumns.insert(column);
    else
        transformedColumns.remove(column);
}

void AbstractSymbolModel::setHighlightedColumns(const QSet<int>& columns) {
    highlightedColumns = columns;
    highlightActive = !columns.isEmpty();
    highlightedTypes.clear();
    announceHighlight();
}

void AbstractSymbolModel::setHighlightedColumnTypes(const QList<ColumnType>& types) {
    highlightedTypes = types;
    highlightActive = !types.isEmpty();
    highlightedColumns.clear();
    announceHighlight();
}

void AbstractSymbolModel::clearHighlight() {
    if (!highlightActive) return;
    highlightActive = false;
    highlightedColumns.clear();
    highlightedTypes.clear();
    announceHighlight();
}

bool AbstractSymbolModel::isColumnHighlighted(int column) const {
    if (!highlightActive) return false;
    if (!highlightedColumns.isEmpty()) return highlightedColumns.contains(column);
    // A column the model does not have answers -1, which is no ColumnType:
    // it is never one of the highlighted types.
    const int type = columnType(column);
    if (type < StringColumn || type > DateColumn) return false;
    return highlightedTypes.contains(ColumnType(type));
}

void AbstractSymbolModel::announceHighlight() {
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows < 1 || columns < 1) return;
    // Only the backgrounds change: views repaint without re-reading texts.
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1), {Qt::BackgroundRole});
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

namespace {

// The template with its one "%1" (which stands before any search text the
// template holds) replaced by the target; a "%1" or "%0" inside a search
// text stays as it is.
QString fillTarget(const QString& expression, const QString& target) {
    QString text = expression;
    const int at = text.indexOf(QLatin1String("%1"));
    if (at >= 0) text.replace(at, 2, target);
    return text;
}

// Milliseconds since 1970 of a decimal count of seconds, truncated toward
// zero; computed from the digits, so that "1700000000.001" keeps its
// millisecond. False for a text that is not a plain decimal number.
bool decimalSecondsToMsecs(const QString& text, qint64* msecs) {
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*([-+]?)(\\d+)(?:\\.(\\d*))?\\s*$"));
    const QRegularExpressionMatch m = decimal.match(text);
    if (!m.hasMatch()) {
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        if (!ok || !std::isfinite(seconds)) return false;
        *msecs = qint64(std::trunc(seconds * 1000.0));
        return true;
    }
    bool ok = false;
    const qint64 whole = m.captured(2).toLongLong(&ok);
    if (!ok) return false;
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    const qint64 value = whole * 1000 + fraction.toLongLong();
    *msecs = m.captured(1) == QLatin1String("-") ? -value : value;
    return true;
}

} // namespace

QStringList AbstractSymbolModel::filterExpressions(const QString& target,
                                                   QList<FilterCondition> conditions) const {
    QStringList expressions;
    // Equality groups by template and operator, in order of first use.
    QList<QPair<QPair<QString, QString>, QStringList>> groups;
    // Date values become date texts, which join as strings like the values
    // of a "$" operator.
    QSet<QPair<QString, QString>> textGroups;
    for (FilterCondition& condition : conditions) {
        // A condition without operator (its comparison does not suit the
        // column's type) would test the column for non-zero: leave it out.
        if (condition.comparison.isEmpty()) continue;
        if (columnType(condition.variableIndex) == DateColumn &&
            !condition.value.startsWith(QLatin1String("error"))) {
            qint64 msecs = 0;
            if (decimalSecondsToMsecs(condition.value, &msecs)) {
                condition.value = QStringLiteral("\"%1\"").arg(
                    formatDateTimeShortest(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC)));
                textGroups.insert({condition.expression, condition.comparison});
            }
        }
        if (condition.comparison.endsWith(QLatin1String("==")) ||
            condition.comparison.endsWith(QLatin1String("!="))) {
            const QPair<QString, QString> key(condition.expression, condition.comparison);
            auto it = std::find_if(groups.begin(), groups.end(),
                                   [&](const auto& group) { return group.first == key; });
            if (it == groups.end())
                groups.append({key, {condition.value}});
            else
                it->second << condition.value;
            continue;
        }
        expressions << QStringLiteral("%1 %2 %3")
                           .arg(fillTarget(condition.expression, target), condition.comparison,
                                condition.value);
    }
    for (const auto& group : groups) {
        const QString tested = fillTarget(group.first.first, target);
        const QString& op = group.first.second;
        if (group.second.size() == 1) {
            expressions << QStringLiteral("%1 %2 %3").arg(tested, op, group.second.first());
            continue;
        }
        const QString values =
            group.second.join(op.contains(QLatin1Char('$')) || textGroups.contains(group.first)
                                  ? QStringLiteral("$|")
                                  : QStringLiteral("|"));
        expressions << QStringLiteral("%1rowcontains(%2, %3)")
                           .arg(op.contains(QLatin1Char('!')) ? QStringLiteral(".not ") : QString(),
                                tested, values);
    }
    return expressions;
}

QStringList AbstractSymbolModel::transformationCode(const QString& symbol,
                                                    QList<TransformationStep> steps) const {
    const auto name = [this](int column) { return columnName(column); };
    const QList<int> starts = TransformationStatements::runStarts(
        steps.size(),
        [&](int first, int next) {
            return TransformationStatements::joinsRun(steps[first], steps[next]);
        },
        [&](int i) { return steps[i].column; });
    QStringList statements;
    for (int r = 0; r < starts.size(); ++r) {
        const int end = r + 1 < starts.size() ? starts[r + 1] : steps.size();
        statements << TransformationStatements::runLines(
            symbol, steps.mid(starts[r], end - starts[r]), name);
    }
    return statements;
}
