/*
 * Keeps a list of filter rows and presents it as an editable table, with row 0 as the entry row.
 * Edits come in through setData, which keeps a row's comparison in line with its variable's type;
 * addFilter then moves the entry row in among the filters. filters() turns the enabled rows into
 * code text through filterCondition and drops those that isUsable refuses. Names and types are
 * read from the column model on demand, so its changes are forwarded as dataChanged or a reset.
 * While that model's signals are blocked, data() gives nothing and setData refuses edits.
 */
#include "data/filterdatamodel.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include "data/symbolutil.h"

namespace {

bool isTextType(int type) {
    return type == StringColumn || type == CategoryColumn;
}

bool isNumberType(int type) {
    return type == NumberColumn || type == DateColumn;
}

// Text types take codes 8 to 19, numbers and dates 0 to 7. A type outside these four suits no
// code.
bool suits(int operation, int type) {
    if (isTextType(type)) return operation >= 8 && operation <= 19;
    if (isNumberType(type)) return operation >= 0 && operation <= 7;
    return false;
}

QString quoted(const QString& text) {
    return QStringLiteral("\"%1\"").arg(SymbolUtil::escapeString(text));
}

// A number as the code writes it: digits with an optional sign, point and
// exponent. Anything else (a name, an operator) would change the code.
bool isNumberText(const QString& text) {
    // Accepts "-3", "2.", ".5" and "1e-3"; refuses an empty text, "1,5" and "x+1". The expression
    // is static so that it is built only once.
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    return number.match(text).hasMatch();
}

} // namespace

const QMap<int, QString>& FilterDataModel::numberOperationNames() {
    static const QMap<int, QString> names = {
        {0, QStringLiteral("=")},          {1, QStringLiteral("!=")},
        {2, QStringLiteral("<")},          {3, QStringLiteral("<=")},
        {4, QStringLiteral(">")},          {5, QStringLiteral(">=")},
        {6, QStringLiteral("Is Missing")}, {7, QStringLiteral("Is Not Missing")}};
    return names;
}

const QMap<int, QString>& FilterDataModel::stringOperationNames() {
    static const QMap<int, QString> names = {
        {8, QStringLiteral("Equals")},       {9, QStringLiteral("Not Equals")},
        {10, QStringLiteral("Contains")},    {11, QStringLiteral("Does Not Contain")},
        {12, QStringLiteral("Starts With")}, {13, QStringLiteral("Does Not Start With")},
        {14, QStringLiteral("Ends With")},   {15, QStringLiteral("Does Not End With")},
        {16, QStringLiteral("Is Empty")},    {17, QStringLiteral("Is Not Empty")},
        {18, QStringLiteral("Is Missing")},  {19, QStringLiteral("Is Not Missing")}};
    return names;
}

FilterDataModel::FilterDataModel(SymbolFilterModel* variableModel, QObject* parent)
    : QAbstractTableModel(parent), variables(variableModel) {
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    // A changed layout or a reset of the column model starts the entry row afresh, while a changed
    // name or type only repaints cells. The checks for empty rows keep index() from being asked
    // for row -1.
    connect(variables, &QAbstractItemModel::layoutChanged, this, &FilterDataModel::refreshHeaders);
    connect(variables, &QAbstractItemModel::modelReset, this, &FilterDataModel::refreshHeaders);
    connect(variables, &SymbolFilterModel::headerNameChanged, this, [this] {
        if (!rows.isEmpty())
            emit dataChanged(index(0, VariableColumn), index(rows.size() - 1, ValueColumn));
    });
    connect(variables, &SymbolFilterModel::headerTypeChanged, this, [this] {
        if (!rows.isEmpty())
            emit dataChanged(index(0, OperationColumn), index(rows.size() - 1, ValueColumn));
    });
}

// A table: items have no children, so a valid parent has no rows.
int FilterDataModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows.size();
}

int FilterDataModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

int FilterDataModel::variableCount() const {
    return variables->rowCount();
}

QString FilterDataModel::variableName(int variable) const {
    // A row without a variable shows this prompt in place of a name.
    if (variable < 0) return QStringLiteral("Select");
    if (variable >= variableCount()) return QString();
    return variables
        ->data(variables->index(variable, SymbolFilterModel::NameColumn), Qt::DisplayRole)
        .toString();
}

int FilterDataModel::variableType(int variable) const {
    // A row without a variable counts as a number row, which matches the operation code 0 that new
    // rows start with.
    if (variable < 0) return NumberColumn;
    return variables->data(variables->index(variable, SymbolFilterModel::TypeColumn), Qt::EditRole)
        .toInt();
}

int FilterDataModel::variableIndex(int row) const {
    // The result is -1 both for a row outside the table and for a row with no variable chosen.
    return row >= 0 && row < rows.size() ? rows[row].column() : -1;
}

CategoryDefinitions FilterDataModel::variableMapping(int row) const {
    const int variable = variableIndex(row);
    if (variable < 0) return CategoryDefinitions();
    return variables->sourceModel()->columnMapping(variable);
}

FilterDataRow FilterDataModel::filterRow(int row) const {
    // A row outside the table yields a fresh row with column -1 and operation 0, so callers need
    // no check of their own.
    return row >= 0 && row < rows.size() ? rows[row] : FilterDataRow(NumberColumn);
}

// Builds the three text parts from the row's code and its variable's type. When the two do not
// suit each other, neither branch runs and comparison stays empty, which isUsable takes as the
// sign to drop the row.
FilterCondition FilterDataModel::filterCondition(int row) const {
    FilterCondition condition;
    condition.expression = QStringLiteral("%1");
    condition.variableIndex = variableIndex(row);
    if (row < 0 || row >= rows.size()) return condition;
    const FilterDataRow& filter = rows[row];
    const int type = variableType(condition.variableIndex);
    const int code = filter.operation();
    const QVariant value = filter.value();
    if (isNumberType(type) && code >= 0 && code <= 7) {
        // Indexed by operation code. The last two entries serve the missing tests 6 and 7, which
        // compare with error(0) and ignore the row's value.
        static const char* const comparisons[] = {
            ".==", ".!=", ".<", ".<=", ".>", ".>=", ".==", ".!="};
        condition.comparison = QString::fromLatin1(comparisons[code]);
        if (code >= 6) {
            condition.value = QStringLiteral("error(0)");
        } else if (type == DateColumn) {
            const QDateTime when = value.toDateTime();
            // Dates are written as seconds since the epoch with three decimals, so 1500
            // milliseconds become "1.500". An invalid date gives an empty value, and the row is
            // then left out.
            condition.value = when.isValid()
                                  ? QString::number(when.toMSecsSinceEpoch() / 1000.0, 'f', 3)
                                  : QString();
        } else {
            condition.value = value.toString();
        }
    } else if (isTextType(type) && code >= 8 && code <= 19) {
        const QString text = value.toString();
        // Codes come in pairs: the even one is the positive test and the odd one its negation,
        // with the same expression in both.
        switch (code) {
        case 8:
        case 9:
            condition.comparison = code == 8 ? QStringLiteral(".$==") : QStringLiteral(".$!=");
            condition.value = quoted(text);
            break;
        case 10:
        case 11:
            // The text is joined on with + because arg() would fill in the %1, which has to stay
            // in the expression as the place of the column. A result above 0 means the text was
            // found.
            condition.expression = QStringLiteral("strindx(%1, ") + quoted(text) + QLatin1Char(')');
            condition.comparison = code == 10 ? QStringLiteral(".>") : QStringLiteral(".==");
            condition.value = QStringLiteral("0");
            break;
        case 12:
        case 13:
        case 14:
        case 15:
            // Code 13 with the value ab gives startsWith(%1, "ab") compared by .== with 0, so the
            // negation lies in the right-hand side and not in the operator.
            condition.expression =
                (code < 14 ? QStringLiteral("startsWith(%1, ") : QStringLiteral("endsWith(%1, ")) +
                quoted(text) + QLatin1Char(')');
            condition.comparison = QStringLiteral(".==");
            condition.value =
                (code == 12 || code == 14) ? QStringLiteral("1") : QStringLiteral("0");
            break;
        case 16:
        case 17:
            condition.comparison = code == 16 ? QStringLiteral(".$==") : QStringLiteral(".$!=");
            // The value is the two quote characters of an empty literal. It is not an empty
            // QString, so isUsable accepts it.
            condition.value = QStringLiteral("\"\"");
            break;
        // Only 18 and 19 get here. The missing tests use .== and .!= as for numbers, not the
        // string operators .$== and .$!=.
        default:
            condition.comparison = code == 18 ? QStringLiteral(".==") : QStringLiteral(".!=");
            condition.value = QStringLiteral("error(0)");
            break;
        }
    }
    return condition;
}

// The row must exist, since it is used as an index unchecked; filters() passes only rows from its
// own loop.
bool FilterDataModel::isUsable(const FilterCondition& condition, int row) const {
    if (condition.comparison.isEmpty() || condition.value.isEmpty()) return false;
    // A number row's value is written into the code as it stands.
    const int code = rows[row].operation();
    // Only number rows need the check: date values were formatted by filterCondition, and codes 6
    // and 7 carry error(0), which is not a number text.
    if (variableType(condition.variableIndex) == NumberColumn && code >= 0 && code <= 5)
        return isNumberText(condition.value);
    return true;
}

QList<FilterCondition> FilterDataModel::filters(int variable) const {
    QList<FilterCondition> conditions;
    // Starts at 1 because the entry row is not yet a filter. A negative variable takes the filters
    // of all variables.
    for (int row = 1; row < rows.size(); ++row) {
        if (!rows[row].isEnabled()) continue;
        if (variable >= 0 && rows[row].column() != variable) continue;
        const FilterCondition condition = filterCondition(row);
        if (isUsable(condition, row)) conditions << condition;
    }
    return conditions;
}

void FilterDataModel::setSelection(const QItemSelection& newSelection) {
    // setData uses this copy to apply one click on a check box to all the selected rows, so it has
    // to follow the view's selection.
    selection = newSelection;
}

QVariant FilterDataModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || blocked()) return QVariant();
    const int row = index.row();
    if (row < 0 || row >= rows.size()) return QVariant();
    const FilterDataRow& filter = rows[row];
    switch (index.column()) {
    case EnabledColumn:
        // The entry row has no check box. In the other rows only the variable type request goes on
        // to the shared answer below the switch.
        if (row >= 1) {
            if (role == Qt::CheckStateRole || role == Qt::EditRole)
                return filter.isEnabled() ? int(Qt::Checked) : int(Qt::Unchecked);
            if (role == CheckAlignmentRole) return int(Qt::AlignHCenter);
            if (role != VariableTypeRole) return QVariant();
        }
        break;
    case VariableColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return variableName(filter.column());
        // Editors get the variable's index, while the display role gives its name.
        if (role == Qt::EditRole) return filter.column();
        if (role == Qt::ForegroundRole)
            return filter.column() < 0 ? QVariant(QColor(QStringLiteral("#909090"))) : QVariant();
        break;
    case OperationColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return filter.operation();
        break;
    case ValueColumn:
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
            const int code = filter.operation();
            // These comparisons take no value. A value entered earlier is hidden but stays in the
            // row, so it shows again after a change back to, say, code 0.
            if (code == 6 || code == 7 || code >= 16) return QVariant();
            return filter.value();
        }
        break;
    default:
        break;
    }
    if (role == VariableTypeRole) return variableType(filter.column());
    return QVariant();
}

bool FilterDataModel::setData(const QModelIndex& index, const QVariant& value, int) {
    if (!index.isValid() || blocked()) return false;
    const int row = index.row();
    if (row < 0 || row >= rows.size()) return false;
    FilterDataRow& filter = rows[row];
    switch (index.column()) {
    case EnabledColumn: {
        const bool on = value.toBool();
        // A click inside the selection switches all its rows; a click elsewhere switches just the
        // one row.
        if (selection.contains(index)) {
            for (const QModelIndex& selected : selection.indexes()) {
                const int r = selected.row();
                // The selection may span several columns, so only its check box cells count and a
                // selected row is not handled once per column.
                if (selected.column() != EnabledColumn || r < 0 || r >= rows.size()) continue;
                rows[r].setEnabled(on);
                const QModelIndex cell = this->index(r, EnabledColumn);
                emit dataChanged(cell, cell);
                emit filterModified(rows[r].column());
            }
            // Asks for the same cells to be selected again, so that the selection outlasts the
            // click.
            emit setItemSelection(selection, QItemSelectionModel::Select);
        } else {
            filter.setEnabled(on);
            emit dataChanged(index, index);
            emit filterModified(filter.column());
        }
        return true;
    }
    case VariableColumn: {
        const int v = value.toInt();
        // Choosing the same variable again changes nothing and sends no signals. A negative index
        // is refused, so an edit cannot take a row back to no variable.
        if (v < 0 || v >= variableCount() || v == filter.column()) return false;
        filter.setColumn(v);
        const int type = variableType(v);
        // A code that fits the new type is kept: 3 survives a change from a number to a date.
        // Otherwise the type's first code is set, so 10 becomes 0 when a text variable gives way
        // to a number.
        if (!suits(filter.operation(), type)) filter.setOperation(isTextType(type) ? 8 : 0);
        emit columnSelected(v);
        break;
    }
    case OperationColumn: {
        const int code = value.toInt();
        if (code == filter.operation()) return false;
        filter.setOperation(code);
        break;
    }
    case ValueColumn:
        // An empty value is refused, so an edit can replace a value but not erase it.
        if (value == filter.value() || value.toString().isEmpty()) return false;
        filter.setValue(value);
        break;
    default:
        return false;
    }
    // The whole row is announced because a new variable or operation also changes what the other
    // cells show and whether they can be edited. The entry row sends no filterModified, as it
    // filters nothing yet.
    emit dataChanged(this->index(row, EnabledColumn), this->index(row, ValueColumn));
    if (row >= 1) emit filterModified(filter.column());
    return true;
}

QVariant FilterDataModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        if (orientation == Qt::Horizontal) {
            if (section == VariableColumn) return QStringLiteral("Variable");
            if (section == OperationColumn) return QStringLiteral("Operation");
            if (section == ValueColumn) return QStringLiteral("Value");
            return QVariant();
        }
        // Filters are numbered from 1 by their row; the entry row's header stays blank.
        return section >= 1 ? QVariant(QString::number(section)) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && orientation == Qt::Horizontal) return int(Qt::AlignLeft);
    if (role == Qt::BackgroundRole) return QGuiApplication::palette().dark().color();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FilterDataModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!index.isValid()) return result;
    const int row = index.row();
    switch (index.column()) {
    case EnabledColumn:
        if (row >= 1) result |= Qt::ItemIsUserCheckable;
        break;
    case VariableColumn:
    // A filter's variable and operation are locked while its column is disabled in the column
    // model. The entry row can still be edited.
    case OperationColumn:
        if (row == 0 || variables->isColumnEnabled(variableIndex(row)))
            result |= Qt::ItemIsEditable;
        break;
    case ValueColumn: {
        // While the model is blocked, data() gives nothing and the code reads as 0, which would
        // allow editing; the blocked() test after the switch takes the flag away again.
        const int code = data(this->index(row, OperationColumn), Qt::EditRole).toInt();
        if (!(code == 6 || code == 7 || (code >= 16 && code <= 19))) result |= Qt::ItemIsEditable;
        break;
    }
    default:
        break;
    }
    if (blocked()) result &= ~Qt::ItemIsEditable;
    return result;
}

void FilterDataModel::refreshHeaders() {
    beginResetModel();
    // Only the entry row is replaced, so a half-composed filter is lost but rows 1 and up keep
    // their variable indexes. Without variables the rows stay as they are.
    if (variableCount() > 0) {
        if (rows.isEmpty())
            rows.append(FilterDataRow(NumberColumn));
        else
            rows[0] = FilterDataRow(NumberColumn);
    }
    endResetModel();
}

void FilterDataModel::addFilter() {
    // The entry row moves only once it has the value its comparison needs.
    if (rows.isEmpty() || !rows[0].hasRequiredValue()) return;
    beginResetModel();
    rows.append(FilterDataRow(NumberColumn));
    // With entry row E and filters A and B, appending N gives E, A, B, N and the swap gives N, A,
    // B, E. The composed filter ends up last and a fresh row takes its place at the top.
    rows.swapItemsAt(0, rows.size() - 1);
    endResetModel();
    emit filterModified(rows.last().column());
}

void FilterDataModel::removeFilter(int row) {
    if (row < 1 || row >= rows.size()) return;
    beginResetModel();
    // The variable is read from the row as it is taken out, and the signal waits until the reset
    // is over, so listeners find the filter already gone.
    const int variable = rows.takeAt(row).column();
    endResetModel();
    emit filterModified(variable);
}

void FilterDataModel::clear() {
    beginResetModel();
    rows.clear();
    // The entry row comes back only when there is a variable to choose.
    if (variableCount() > 0) rows.append(FilterDataRow(NumberColumn));
    endResetModel();
}

void FilterDataModel::setInputVariable(const QString& columnName) {
    for (int i = 0; i < variableCount(); ++i) {
        if (variableName(i) == columnName) {
            // Going through setData also adjusts the operation to the type and emits
            // columnSelected. The first column with the name wins, and an unknown name changes
            // nothing.
            setData(index(0, VariableColumn), i, Qt::EditRole);
            return;
        }
    }
}
