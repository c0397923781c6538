// A pending transformation as the code generators see it: the column, the
// Orvik function, its further arguments as Orvik text, and where the result
// goes. The statement templates live here once, so that the code the data
// page applies and the code preview of the transformations panel are the
// same text.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

struct TransformationStep {
    int column = -1;
    QString function;
    QStringList arguments;
    QString newColumnName;
    bool overwrite = true;
};

namespace TransformationStatements {

// Whether a step may join a run that began with `first`: the same function
// and arguments, both in place, and new names empty in both or in neither.
bool joinsRun(const TransformationStep& first, const TransformationStep& next);

// The statements (without terminators) of one run over the symbol: a run of
// one step gives one line, or two when it makes a new column; a longer run
// (all in place, no column twice) gives one statement over a column
// selection. columnName gives a column's name, empty for none.
QStringList runLines(const QString& symbol, const QList<TransformationStep>& run,
                     const std::function<QString(int)>& columnName);

// Cuts a list into runs from the front: run i holds the entries from
// starts[i] up to the next start. joins(a, b) says whether entry b may join
// the run begun by entry a; a column already in the run ends it, so that
// each step is applied once per entry, as the per-column preview does.
QList<int> runStarts(int count, const std::function<bool(int, int)>& joins,
                     const std::function<int(int)>& columnOf);

} // namespace TransformationStatements
