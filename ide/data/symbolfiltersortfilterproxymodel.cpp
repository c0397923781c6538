/*
 * Sits between the symbol model and a view and decides which rows and columns appear, which are
 * greyed and which values are replaced. Setters store masks, enabled columns and transformed
 * values, all keyed by source column and source row. Those that affect filtering mark the filter
 * as changed, and updateFilter() re-filters once for the marks gathered so far. Transformed values
 * do not filter; they are announced as cell changes, either at once or in runs between
 * beginTransformationUpdate() and endTransformationUpdate(). data() and headerData() then combine
 * the stored state with the source.
 */
#include "data/symbolfiltersortfilterproxymodel.h"

#include <QtCore/QDateTime>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <algorithm>
#include <cmath>

#include "data/abstractsymbolmodel.h"
#include "data/dateformat.h"
#include "data/symbolutil.h"

SymbolFilterSortFilterProxyModel::SymbolFilterSortFilterProxyModel(AbstractSymbolModel* symbolModel,
                                                                   QObject* parent)
    : QSortFilterProxyModel(parent), m_symbolModel(symbolModel) {
    // Rows pass or fail by the stored masks, never by the cells' values: an
    // edit or a highlight repaint must not test every row again.
    setDynamicSortFilter(false);
    // A null symbol model is accepted; the readers of m_symbolModel below test for it.
    if (symbolModel) setSourceModel(symbolModel);
}

void SymbolFilterSortFilterProxyModel::setSourceModel(QAbstractItemModel* model) {
    QSortFilterProxyModel::setSourceModel(model);
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this,
                &SymbolFilterSortFilterProxyModel::updateFilter, Qt::DirectConnection);
}

void SymbolFilterSortFilterProxyModel::updateFilter() {
    // An edit of the data leaves the masks as they are: the O(rows) re-filter
    // waits until the engine stores new ones.
    if (m_filterChanged) {
        // Cleared before the re-filter, so a call that comes back here through a signal does not
        // filter again, and a mark set meanwhile is kept.
        m_filterChanged = false;
        invalidateFilter();
    }
    emit filterUpdated();
}

// The reset makes views read the cells again, because greying depends on this switch even when no
// row is hidden.
void SymbolFilterSortFilterProxyModel::setLivePreview(bool checked) {
    beginResetModel();
    m_livePreview = checked;
    markFilterChanged();
    endResetModel();
    updateFilter();
}

// isGreyed() does not read this switch, so what changes is which rows and columns are accepted,
// and the re-filter settles that without a reset.
void SymbolFilterSortFilterProxyModel::setHideFiltered(bool checked) {
    m_hideFiltered = checked;
    markFilterChanged();
    updateFilter();
}

void SymbolFilterSortFilterProxyModel::setTransformationPreview(bool checked) {
    if (checked == m_transformationPreview) return;
    m_transformationPreview = checked;
    markFilterChanged();
    updateFilter();
}

void SymbolFilterSortFilterProxyModel::setTransformations(TransformationDataModel* model) {
    m_transformations = model;
    markFilterChanged();
    updateFilter();
}

// Replaces an earlier mask of the same column. Without live preview the masks have no effect on
// rows, so the mark just waits for the next updateFilter().
void SymbolFilterSortFilterProxyModel::setRowFilter(int column, const QVector<bool>& flags) {
    beginResetModel();
    m_rowFilters.insert(column, flags);
    markFilterChanged();
    endResetModel();
    if (m_livePreview) updateFilter();
}

void SymbolFilterSortFilterProxyModel::removeRowFilter(int column) {
    beginResetModel();
    // Removing a mask that does not exist leaves the filter unmarked and so costs no re-filter.
    if (m_rowFilters.remove(column)) markFilterChanged();
    endResetModel();
    if (m_livePreview) updateFilter();
}

void SymbolFilterSortFilterProxyModel::setRowFilters(const QHash<int, QVector<bool>>& filters) {
    beginResetModel();
    m_rowFilters = filters;
    markFilterChanged();
    endResetModel();
    if (m_livePreview) updateFilter();
}

void SymbolFilterSortFilterProxyModel::clearRowFilters() {
    beginResetModel();
    m_rowFilters.clear();
    markFilterChanged();
    endResetModel();
    updateFilter();
}

QList<int> SymbolFilterSortFilterProxyModel::rowFilterColumns() const {
    QList<int> columns = m_rowFilters.keys();
    // Hash keys come in no fixed order; sorting gives callers a stable one.
    std::sort(columns.begin(), columns.end());
    return columns;
}

// The set answers membership tests and the sorted list serves sourceColumn(), so both must be
// replaced together. Duplicates drop out: 3, 1, 3 is kept as 1, 3.
void SymbolFilterSortFilterProxyModel::setEnabledColumns(const QList<int>& columns) {
    beginResetModel();
    m_enabledColumns = QSet<int>(columns.begin(), columns.end());
    m_sortedEnabledColumns = m_enabledColumns.values();
    std::sort(m_sortedEnabledColumns.begin(), m_sortedEnabledColumns.end());
    markFilterChanged();
    endResetModel();
    updateFilter();
}

bool SymbolFilterSortFilterProxyModel::fails(const QVector<bool>& flags, int row) {
    return row >= 0 && row < flags.size() && !flags.at(row);
}

// Hiding needs both switches; with live preview alone, rows are greyed instead. A row must pass
// each mask: true, true, false on one column and true, false, true on another leave only row 0.
bool SymbolFilterSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (!m_livePreview || !m_hideFiltered) return true;
    for (const QVector<bool>& flags : m_rowFilters)
        if (fails(flags, sourceRow)) return false;
    return true;
}

bool SymbolFilterSortFilterProxyModel::filterAcceptsColumn(int sourceColumn,
                                                           const QModelIndex&) const {
    if (!m_livePreview || !m_hideFiltered) return true;
    // The enabled set starts empty, so with both switches on a column shows only after
    // setEnabledColumns() has named it.
    return m_enabledColumns.contains(sourceColumn);
}

// Finds the source column behind a header section, counting the enabled columns in ascending order
// as the filter shows them. With columns 1, 3 and 4 enabled, section 1 is column 3 and section 3
// gives -1.
int SymbolFilterSortFilterProxyModel::sourceColumn(int section) const {
    if (!m_livePreview || !m_hideFiltered) return section;
    const int columns = sourceModel() ? sourceModel()->columnCount() : 0;
    int shown = 0;
    for (const int column : m_sortedEnabledColumns) {
        // An enabled number outside the source has no section, so counting it would shift the ones
        // after it.
        if (column < 0 || column >= columns) continue;
        if (shown++ == section) return column;
    }
    return -1;
}

// Takes source coordinates. Start and end rows are inclusive and negative when unset: a start of
// 10 greys rows 0 to 9, an end of 20 greys from row 21. They apply without live preview too,
// whereas switched-off columns and masks grey only with it.
bool SymbolFilterSortFilterProxyModel::isGreyed(int row, int column) const {
    if (m_livePreview && !m_enabledColumns.contains(column)) return true;
    const int start = m_symbolModel ? m_symbolModel->startRow() : -1;
    const int end = m_symbolModel ? m_symbolModel->endRow() : -1;
    if (start >= 0 && start > row) return true;
    if (end >= 0 && end < row) return true;
    if (!m_livePreview) return false;
    // A mask on a switched-off column greys no rows.
    for (auto it = m_rowFilters.cbegin(); it != m_rowFilters.cend(); ++it)
        if (m_enabledColumns.contains(it.key()) && fails(it.value(), row)) return true;
    return false;
}

QVariant SymbolFilterSortFilterProxyModel::data(const QModelIndex& index, int role) const {
    const QModelIndex source = mapToSource(index);
    const int r = source.row();
    const int c = source.column();
    // Only text and edit values are replaced; other roles, such as colours, still come from the
    // source. A row beyond the transformed vector falls through to the source value.
    if (m_transformationPreview && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const auto values = m_transformedValues.constFind(c);
        if (values != m_transformedValues.cend() && r >= 0 && r < values->size()) {
            const double v = values->at(r);
            // NaN stands for a missing value: shown as the missing-value text, but handed to an
            // editor as the number.
            if (std::isnan(v))
                return role == Qt::EditRole ? QVariant(v)
                                            : QVariant(SymbolUtil::missingValueText());
            const int type = m_symbolModel ? m_symbolModel->columnType(c) : -1;
            // The bound of 2 to the power 31 keeps the conversion to int defined. The conversion
            // truncates, so 2.7 looks up key 2. A transformed mapping takes precedence over the
            // column's own, and a key without a label goes on to the formats below.
            if ((type == StringColumn || type == CategoryColumn) && std::fabs(v) < 2147483648.0) {
                const auto mapping = m_transformedMappings.constFind(c);
                const CategoryDefinitions labels =
                    mapping != m_transformedMappings.cend()
                        ? *mapping
                        : (m_symbolModel ? m_symbolModel->columnMapping(c) : CategoryDefinitions());
                const QString label = labels.labelForKey(int(v));
                if (!label.isEmpty()) return label;
            }
            // Values are seconds since the epoch in UTC, so 86400 becomes 86400000 ms, the start
            // of 2 January 1970. The bound stays below the qint64 maximum of about 9.22e18, beyond
            // which the conversion would be undefined.
            const auto format = m_transformedDateFormats.constFind(c);
            if (format != m_transformedDateFormats.cend() && std::fabs(v * 1000.0) < 9.0e18)
                return formatDateTime(QDateTime::fromMSecsSinceEpoch(qint64(v * 1000.0), Qt::UTC),
                                      *format);
            return v;
        }
    }
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
        return QSortFilterProxyModel::data(index, role);
    if (!isGreyed(r, c)) return QSortFilterProxyModel::data(index, role);
    // A greyed cell takes the disabled text colour and no background, so a highlight from the
    // source does not show through.
    if (role == Qt::ForegroundRole)
        return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text).color();
    return QVariant();
}

QVariant SymbolFilterSortFilterProxyModel::headerData(int section, Qt::Orientation orientation,
                                                      int role) const {
    const QVariant base = QSortFilterProxyModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical) return base;
    if (role != Qt::DisplayRole && role != Qt::FontRole) return base;
    // The stored state is keyed by source column, while the view asks by section.
    const int column = sourceColumn(section);
    if (column < 0 || !(isColumnTransformed(column) || m_rowFilters.contains(column))) return base;
    if (role == Qt::DisplayRole) {
        // Only a real title gets the mark: "Age" becomes "Age *", and a missing title stays
        // missing.
        if (!base.isValid()) return base;
        return base.toString() + QLatin1String(" *");
    }
    // Starts from the source's font, if it has one, so that only the slant changes.
    QFont font = base.canConvert<QFont>() ? base.value<QFont>() : QFont();
    font.setStyle(QFont::StyleItalic);
    return font;
}

void SymbolFilterSortFilterProxyModel::announceColumns(int first, int last, bool header) {
    // Columns past the shown ones have no cells to repaint.
    const int columns = columnCount();
    if (first < 0 || first >= columns) return;
    // Clips the range to the shown columns: 2 to 9 in a table of four becomes 2 to 3.
    last = std::min(last, columns - 1);
    const int rows = rowCount();
    if (rows > 0) emit dataChanged(index(0, first), index(rows - 1, last));
    if (header) emit headerDataChanged(Qt::Horizontal, first, last);
}

void SymbolFilterSortFilterProxyModel::setTransformedValues(int column,
                                                            const QVector<double>& values) {
    m_transformedValues.insert(column, values);
    // During a collected update the column is only noted. Otherwise the header is announced too,
    // since having values is what marks a column as transformed.
    if (m_collecting)
        m_changedColumns.insert(column);
    else
        announceColumns(column, column, true);
}

void SymbolFilterSortFilterProxyModel::setTransformedMapping(int column,
                                                             const CategoryDefinitions& mapping) {
    // data() consults mappings and date formats only for a column that also has transformed
    // values, so neither marks the header by itself.
    m_transformedMappings.insert(column, mapping);
    if (m_collecting)
        m_changedColumns.insert(column);
    else
        announceColumns(column, column, false);
}

void SymbolFilterSortFilterProxyModel::setTransformedDateFormat(int column, const QString& format) {
    m_transformedDateFormats.insert(column, format);
    if (m_collecting)
        m_changedColumns.insert(column);
    else
        announceColumns(column, column, false);
}

QVector<double> SymbolFilterSortFilterProxyModel::transformedValues(int column) const {
    return m_transformedValues.value(column);
}

CategoryDefinitions SymbolFilterSortFilterProxyModel::transformedMapping(int column) const {
    return m_transformedMappings.value(column);
}

bool SymbolFilterSortFilterProxyModel::isColumnTransformed(int column) const {
    return m_transformationPreview && m_transformedValues.contains(column);
}

void SymbolFilterSortFilterProxyModel::clearTransformedData() {
    m_transformedValues.clear();
    m_transformedMappings.clear();
    m_transformedDateFormats.clear();
    // The stores are emptied first, so views that react to the signals already read source values.
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows < 1 || columns < 1) return;
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

// Pairs do not nest: a second begin forgets the columns noted so far.
void SymbolFilterSortFilterProxyModel::beginTransformationUpdate() {
    m_collecting = true;
    m_changedColumns.clear();
}

void SymbolFilterSortFilterProxyModel::endTransformationUpdate() {
    m_collecting = false;
    if (m_changedColumns.isEmpty()) return;
    const int rows = rowCount();
    if (rows < 1) {
        m_changedColumns.clear();
        return;
    }
    QList<int> columns = m_changedColumns.values();
    std::sort(columns.begin(), columns.end());
    int first = columns.first();
    int last = first;
    // Joins neighbouring columns into one announcement: 2, 3, 4, 7 is sent as 2 to 4 and then 7.
    // The loop runs one step past the end so that the last run is sent as well.
    for (int i = 1; i <= columns.size(); ++i) {
        if (i < columns.size() && columns.at(i) == last + 1) {
            last = columns.at(i);
            continue;
        }
        announceColumns(first, last, true);
        if (i < columns.size()) first = last = columns.at(i);
    }
    m_changedColumns.clear();
}
