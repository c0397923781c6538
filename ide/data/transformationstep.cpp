/*
 * Cuts a list of pending transformations into runs and writes the Orvik statements for a run.
 * runStarts does the cutting with a test supplied by the caller, joinsRun is such a test for
 * steps, and runLines produces the text. For a run of several steps, runLines takes function and
 * arguments from the first step and only the column from the others, so the run must already
 * satisfy joinsRun and name no column twice. No state is kept between calls.
 */
#include "data/transformationstep.h"

#include <QtCore/QSet>

#include <algorithm>

#include "data/symbolutil.h"

namespace TransformationStatements {

namespace {

QString quoted(const QString& text) {
    return QStringLiteral("\"%1\"").arg(SymbolUtil::escapeString(text));
}

// The call of the step's function on a column expression.
QString callOn(const TransformationStep& step, const QString& column) {
    // With function "lag" and arguments {"2"} the result is lag(column, 2); without arguments the
    // comma has to go too. The texts are filled in by one arg call, so a percent sign in a column
    // name is not taken for a placeholder.
    if (step.arguments.isEmpty()) return QStringLiteral("%1(%2)").arg(step.function, column);
    return QStringLiteral("%1(%2, %3)")
        .arg(step.function, column, step.arguments.join(QStringLiteral(", ")));
}

// The column selection of a merged run: stretches of consecutive columns
// as "first":"last", single columns as "name", joined by spaces.
QString selection(QList<int> columns, const std::function<QString(int)>& columnName) {
    // Sorting lets neighbours meet whatever order the steps came in: columns 4, 1, 2 become 1, 2,
    // 4 and give the stretch 1 to 2 followed by 4 alone.
    std::sort(columns.begin(), columns.end());
    QStringList parts;
    for (int i = 0; i < columns.size();) {
        int j = i;
        while (j + 1 < columns.size() && columns[j + 1] == columns[j] + 1) ++j;
        if (i == j)
            parts << quoted(columnName(columns[i]));
        else
            parts << QStringLiteral("%1:%2").arg(quoted(columnName(columns[i])),
                                                 quoted(columnName(columns[j])));
        i = j + 1;
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Both steps must overwrite because a merged statement assigns back to the selection it reads and
// has no place for a new column.
bool joinsRun(const TransformationStep& first, const TransformationStep& next) {
    return next.function == first.function && next.arguments == first.arguments &&
           first.overwrite && next.overwrite &&
           first.newColumnName.isEmpty() == next.newColumnName.isEmpty();
}

QStringList runLines(const QString& symbol, const QList<TransformationStep>& run,
                     const std::function<QString(int)>& columnName) {
    if (run.isEmpty()) return {};
    const TransformationStep& step = run.first();
    const QString& fn = step.function;
    if (run.size() > 1) {
        QList<int> columns;
        for (const TransformationStep& s : run) columns << s.column;
        const QString group =
            QStringLiteral("%1[., %2]").arg(symbol, selection(columns, columnName));
        // Both functions are written as a call of rescale and differ in the method word: "rescale"
        // becomes "range", "standardize" keeps its name.
        if (fn == QLatin1String("standardize") || fn == QLatin1String("rescale"))
            return {QStringLiteral("{ %1, __loc, __scale } = rescale(%1, \"%2\")")
                        .arg(group, fn == QLatin1String("rescale")
                                        ? QStringLiteral("range")
                                        : QStringLiteral("standardize"))};
        if (fn == QLatin1String("firstdiff"))
            return {QStringLiteral("%1 = %1 - lag(%1)").arg(group)};
        if (fn == QLatin1String("pctchange"))
            return {QStringLiteral("%1 = (%1 - lag(%1)) ./ lag(%1) * 100").arg(group)};
        return {QStringLiteral("%1 = %2").arg(group, callOn(step, group))};
    }

    const QString name = columnName(step.column);
    const QString column = QStringLiteral("%1[., %2]").arg(symbol, quoted(name));
    // Used just to name the _loc and _scale results of an in-place rescale, where the column's
    // name becomes part of a variable name; elsewhere the column is addressed by its quoted name.
    const QString identifier = SymbolUtil::validIdentifier(name);
    QString value;
    if (fn == QLatin1String("standardize") || fn == QLatin1String("rescale")) {
        const QString method = fn == QLatin1String("rescale") ? QStringLiteral("range")
                                                              : QStringLiteral("standardize");
        if (step.overwrite)
            return {QStringLiteral("{ %1, %2_loc, %2_scale } = rescale(%1, \"%3\")")
                        .arg(column, identifier, method)};
        value = QStringLiteral("{ __new_col, __loc, __scale } = rescale(%1, \"%2\")")
                    .arg(column, method);
    } else {
        QString expression;
        if (fn == QLatin1String("firstdiff"))
            expression = QStringLiteral("%1 - lag(%1)").arg(column);
        else if (fn == QLatin1String("pctchange"))
            expression = QStringLiteral("(%1 - lag(%1)) ./ lag(%1) * 100").arg(column);
        else
            expression = callOn(step, column);
        if (step.overwrite) return {QStringLiteral("%1 = %2").arg(column, expression)};
        value = QStringLiteral("__new_col = %1").arg(expression);
    }
    // The order matters: the first line sets __new_col, which the insertcols line then reads.
    return {value, QStringLiteral("%1 = insertcols(%1, %2, asdf(__new_col, %3))")
                       .arg(symbol, quoted(name), quoted(step.newColumnName))};
}

// With three entries that may all join, on columns 0, 1 and 0, the starts are 0 and 2: the
// repeated column opens a new run. Each candidate is tested against the run's first entry, not the
// one before it. Since j begins at i + 1, every run holds at least one entry and the loop ends.
QList<int> runStarts(int count, const std::function<bool(int, int)>& joins,
                     const std::function<int(int)>& columnOf) {
    QList<int> starts;
    int i = 0;
    while (i < count) {
        starts << i;
        QSet<int> columns{columnOf(i)};
        int j = i + 1;
        while (j < count && joins(i, j) && !columns.contains(columnOf(j))) {
            columns.insert(columnOf(j));
            ++j;
        }
        i = j;
    }
    return starts;
}

} // namespace TransformationStatements
