/*
 * Keeps an ordered list of column transformations and shows each row as the statement text
 * generated for it. Neighbouring entries of the same kind can merge into one statement, which
 * appears on the first row of the group while the others stay blank. Groups are not stored but
 * worked out from the list on each request, so an edit only has to change the list and announce
 * that the texts may differ. Column numbers are turned into names through a separate column model.
 * Callers wanting data instead of text take steps(), which leaves out disabled entries.
 */
#include "data/transformationdatamodel.h"

#include <QtCore/QSet>

#include "data/symbolfiltermodel.h"
#include "data/symbolutil.h"
#include "data/transformationoperations.h"

// The column model is used without a null test when names are looked up, so it must be valid
// whenever columnNames() or a statement text is asked for.
TransformationDataModel::TransformationDataModel(QAbstractItemModel* columns, QObject* parent)
    : QAbstractListModel(parent), columnModel(columns) {}

// A list: items have no children, so a valid parent has no rows.
int TransformationDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : transformations.size();
}

QVariant TransformationDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.column() < 0 ||
        index.row() >= transformations.size())
        return QVariant();
    // The edit role carries the whole DataTransformation; the text roles carry the statement,
    // which is empty for a row merged into an earlier one.
    if (role == Qt::EditRole) return QVariant::fromValue(transformations[index.row()]);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return statementText(index.row());
    return QVariant();
}

DataTransformation TransformationDataModel::transformationAt(int row) const {
    return row >= 0 && row < transformations.size() ? transformations[row] : DataTransformation();
}

void TransformationDataModel::addTransformation(const DataTransformation& transformation) {
    const int n = transformations.size();
    beginInsertRows(QModelIndex(), n, n);
    transformations.append(transformation);
    endInsertRows();
    announceTexts();
    // A bulk add holds back only this signal. The row insertions are still announced one by one,
    // as attached views need them to stay in step with the list.
    if (!bulkAdding) emit transformationsModified();
}

void TransformationDataModel::updateTransformation(int row,
                                                   const DataTransformation& transformation) {
    if (row < 0 || row >= transformations.size()) return;
    transformations[row] = transformation;
    // The empty role list tells views that every role changed, the edit role included;
    // announceTexts() names only the two text roles.
    emit dataChanged(index(row, 0), index(row, 0), {});
    announceTexts();
    emit transformationsModified();
}

// Removing a row can bring two entries of one kind together, so the rows that remain are announced
// again as well.
void TransformationDataModel::removeTransformation(int row) {
    if (row < 0 || row >= transformations.size()) return;
    beginRemoveRows(QModelIndex(), row, row);
    transformations.removeAt(row);
    endRemoveRows();
    announceTexts();
    emit transformationsModified();
}

void TransformationDataModel::moveTransformation(int from, int to) {
    const int n = transformations.size();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    // Qt wants the row before which the item lands, counted while the item is still in its old
    // place; QList::move() wants the final index. Moving 1 to 3 therefore announces 4, while
    // moving 3 to 1 announces 1. A move onto itself is refused above because beginMoveRows() does
    // not accept it.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
    transformations.move(from, to);
    endMoveRows();
    announceTexts();
    emit transformationsModified();
}

void TransformationDataModel::announceTexts() {
    // A row's text depends on its neighbours (a merged statement grows,
    // shrinks or splits): every row may show another text now.
    if (!transformations.isEmpty())
        emit dataChanged(index(0, 0), index(transformations.size() - 1, 0),
                         {Qt::DisplayRole, Qt::ToolTipRole});
}

void TransformationDataModel::clear() {
    // Clearing an empty list sends no signals, so listeners are not told of a change that did not
    // happen.
    if (transformations.isEmpty()) return;
    beginResetModel();
    transformations.clear();
    endResetModel();
    emit transformationsModified();
}

// Must be paired with endBulkAdd(), or additions stay unreported. The state is a flag and not a
// counter: with nested calls the first end already switches the signal back on.
void TransformationDataModel::beginBulkAdd() {
    bulkAdding = true;
}

void TransformationDataModel::endBulkAdd() {
    bulkAdding = false;
    // Sent once for the whole batch, even if nothing was added in between.
    emit transformationsModified();
}

// The names that exist before step upTo: the model's columns, then those created by earlier steps.
// With upTo = 2 only steps 0 and 1 contribute, and a negative upTo takes them all. A step that
// overwrites its column adds no name.
QStringList TransformationDataModel::columnNames(int upTo) const {
    QStringList names;
    const int columns = columnModel->rowCount();
    for (int r = 0; r < columns; ++r)
        names << columnModel->data(columnModel->index(r, 1), Qt::DisplayRole).toString();
    const int n = upTo < 0 ? transformations.size() : std::min(upTo, int(transformations.size()));
    for (int i = 0; i < n; ++i) {
        const DataTransformation& t = transformations[i];
        if (!t.overwrite() && !t.newColumnName().isEmpty()) names << t.newColumnName();
    }
    return names;
}

// Writes the parameters as source text, in the order of the add() calls, since the map itself is
// sorted by key. A key absent from the map adds nothing, and operations not listed have no
// arguments.
QStringList TransformationDataModel::argumentTexts(const DataTransformation& transformation) {
    const QMap<QString, QVariant> parameters = transformation.parameters();
    QStringList arguments;
    const auto add = [&](const char* key, const auto& write) {
        const auto it = parameters.constFind(QLatin1String(key));
        if (it != parameters.constEnd()) arguments << write(it.value());
    };
    const auto integer = [](const QVariant& v) { return QString::number(v.toInt()); };
    const auto escaped = [](const QVariant& v) {
        return QStringLiteral("\"%1\"").arg(SymbolUtil::escapeString(v.toString()));
    };
    switch (transformation.operation()) {
    case TransformationOperations::Lag:
        add("N", integer);
        break;
    case TransformationOperations::ReplaceText:
        add("Find", escaped);
        add("Replace", escaped);
        break;
    case TransformationOperations::ReplaceMissing:
        add("method", [](const QVariant& v) { return QStringLiteral("\"%1\"").arg(v.toString()); });
        break;
    case TransformationOperations::MovingAverage:
        add("d", integer);
        break;
    default:
        break;
    }
    return arguments;
}

TransformationStep TransformationDataModel::stepOf(const DataTransformation& t) const {
    TransformationStep step;
    step.column = t.column();
    step.function = DataTransformation::operationFunction(t.operation());
    // An operation without a function gets an empty string that is not null, so isNull() is false
    // for every step handed out.
    if (step.function.isNull()) step.function = QString(QLatin1String(""));
    step.arguments = argumentTexts(t);
    step.newColumnName = t.newColumnName();
    step.overwrite = t.overwrite();
    return step;
}

QList<TransformationStep> TransformationDataModel::steps() const {
    QList<TransformationStep> list;
    for (const DataTransformation& t : transformations)
        if (t.isEnabled()) list << stepOf(t);
    return list;
}

// The name is known only if the column model is a SymbolFilterModel with a source; otherwise it is
// empty.
QString TransformationDataModel::symbolName() const {
    const auto* filterModel = qobject_cast<const SymbolFilterModel*>(columnModel);
    return filterModel && filterModel->sourceModel() ? filterModel->sourceModel()->symbolName()
                                                     : QString();
}

QString TransformationDataModel::columnName(int column) const {
    if (column < 0 || column >= columnModel->rowCount()) return QString();
    return columnModel->data(columnModel->index(column, 1), Qt::DisplayRole).toString();
}

// Both indexes must be valid, as nothing is checked here. The first entry has to overwrite its
// column; whether a column repeats is left to groupEnd().
bool TransformationDataModel::joins(int a, int b) const {
    const DataTransformation& first = transformations[a];
    const DataTransformation& next = transformations[b];
    return first.overwrite() && first.sameTransformation(next);
}

// Returns the index after the group's last row. With one overwriting operation on columns 0, 1, 0,
// the group from row 0 ends at 2, because column 0 is already taken. The result is at least start
// + 1, which keeps the loops that step from group to group moving forward.
int TransformationDataModel::groupEnd(int start) const {
    QSet<int> columns{transformations[start].column()};
    int end = start + 1;
    while (end < transformations.size() && joins(start, end) &&
           !columns.contains(transformations[end].column())) {
        columns.insert(transformations[end].column());
        ++end;
    }
    return end;
}

int TransformationDataModel::groupStart(int row) const {
    // Rows of one kind form a chain; within it, a repeated column starts a
    // new group, so walk the chain's groups from its first row.
    int chain = row;
    while (chain > 0 && joins(chain - 1, chain)) --chain;
    int start = chain;
    for (;;) {
        const int end = groupEnd(start);
        if (row < end) return start;
        start = end;
    }
}

// Takes the range start to end - 1, which must be a group found by groupEnd(). Several lines of
// one statement are joined by newlines into a single item text.
QString TransformationDataModel::groupText(int start, int end) const {
    QList<TransformationStep> run;
    for (int i = start; i < end; ++i) run << stepOf(transformations[i]);
    return TransformationStatements::runLines(symbolName(), run,
                                              [this](int c) { return columnName(c); })
        .join(QLatin1Char('\n'));
}

QString TransformationDataModel::statementText(int row) const {
    if (row < 0 || row >= transformations.size()) return QString();
    // Only the first row of a group carries the statement; the empty text of the others tells that
    // they are covered above.
    if (groupStart(row) != row) return QString();
    return groupText(row, groupEnd(row));
}

// Gives the same texts as statementText() for each row, but in one pass from group to group. The
// blanks keep the list parallel to the rows: a group of three adds its text and two null strings.
QStringList TransformationDataModel::statementTexts() const {
    QStringList texts;
    int start = 0;
    while (start < transformations.size()) {
        const int end = groupEnd(start);
        texts << groupText(start, end);
        for (int i = start + 1; i < end; ++i) texts << QString();
        start = end;
    }
    return texts;
}
