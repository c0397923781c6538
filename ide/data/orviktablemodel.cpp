// The engine's headers come first: they use a word that Qt defines as a macro.
#include "datetime.h"
#include "value.h"

#include "data/orviktablemodel.h"

#include "data/dateformat.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QDateTime>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The missing value the IDE writes (code 0).
constexpr quint64 MissingValueBits = 0x7FFFFFFF00000000ULL;

// The header's blue at an alpha of 25 out of 255, so that the cell's own background shows through
// the tint.
const QColor highlightBackground(66, 133, 244, 25);
const QColor highlightHeader(66, 133, 244);

// The bits are copied with memcpy because reading a quint64 through a double pointer would break
// the aliasing rules.
bool isNaN(quint64 bits) {
    double d = 0;
    std::memcpy(&d, &bits, 8);
    return std::isnan(d);
}

double asDouble(quint64 bits) {
    double d = 0;
    std::memcpy(&d, &bits, 8);
    return d;
}

// A QHash has no defined order, so the pairs are sorted to give the edits by ascending column.
// Keys are unique, hence no ties to settle.
template <typename T> QList<QPair<int, T>> sortedByColumn(const QHash<int, T>& table) {
    QList<QPair<int, T>> list;
    list.reserve(table.size());
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        list << qMakePair(it.key(), it.value());
    std::sort(list.begin(), list.end(),
              [](const QPair<int, T>& a, const QPair<int, T>& b) { return a.first < b.first; });
    return list;
}

} // namespace

OrvikTableModel::OrvikTableModel(SymbolView* view, QObject* parent) : AbstractSymbolModel(parent) {
    setSymbol(view);
    // Every change of plane is a model reset.
    connect(this, &OrvikTableModel::dimensionsAboutToChange, this,
            &OrvikTableModel::beginResetModel, Qt::DirectConnection);
    // Both connections are direct because the reset has to begin before planeOffset moves and end
    // right after it. A queued call would run when the plane had already changed.
    connect(this, &OrvikTableModel::dimensionsChanged, this, &OrvikTableModel::endResetModel,
            Qt::DirectConnection);
}

// The model owns its view and deletes it here and in releaseSymbol.
OrvikTableModel::~OrvikTableModel() {
    clearDimensions();
    delete m_view;
}

// A cell has no children: a table is one level deep.
int OrvikTableModel::rowCount(const QModelIndex& parent) const {
    return m_hasData && !parent.isValid() ? m_rows : 0;
}

int OrvikTableModel::columnCount(const QModelIndex& parent) const {
    return m_hasData && !parent.isValid() ? m_columns : 0;
}

// Takes ownership of the view; null is ignored and the current value stays. The view must not be
// the one already held, since releaseSymbol deletes that one before the new pointer is stored.
void OrvikTableModel::setSymbol(SymbolView* view) {
    if (!view) return;
    beginResetModel();
    releaseSymbol(true);
    m_view = view;
    // Addresses recorded for the previous value stop matching from here on, even if the new value
    // has the same name.
    ++m_generation;
    emit symbolTypeChanged(int(view->type));
    const quint32 type = view->type;
    const bool loaded =
        type != KEYWORD && type != PROC && type != FUN && type != GSTRUCT && type != PGSTRUCT;
    if (loaded) updateFromView();
    endResetModel();
    // After the reset: views that size their columns to the cells hear of
    // the new texts.
    if (loaded) refreshData();
}

// Both callers load inside a model reset, which tells every view all that
// changed: layout or data signals inside it would only make a proxy build its
// row mapping once more (a tenth of a second for 10^6 rows). The callers
// announce the new texts after the reset.
void OrvikTableModel::updateFromView() {
    // The engine keeps an empty matrix as one word: no cells to show.
    m_hasData = m_view->data != nullptr && !m_view->isEmpty;
    // A value without data under an unchanged name keeps the last m_rows and m_columns, while
    // rowCount and columnCount report 0 through m_hasData. A new name takes the new sizes in
    // either case.
    const QString oldName = m_symbolName;
    m_symbolName = m_view->name;
    if (m_hasData || m_symbolName != oldName) {
        m_rows = int(m_view->rows);
        // A complex column takes two table columns, so 3 complex columns are shown as 6.
        m_columns = int(m_view->isComplex ? 2 * m_view->cols : m_view->cols);
    }
    // Reads the sizes through dimensionSource, so m_view must already be the new view.
    initDimensions();
    // Formats are built only when there are none, which lets a reload of the same shape keep the
    // formats chosen for its columns.
    if (m_formats.isEmpty() && m_rows > 0 && m_columns > 0) resetColumnFormats();
    emit captionChanged(m_symbolName);
    emit stateChanged();
}

// Gives every column the same format. Strings are always shown as characters; for other values the
// kind comes from the preferences, and a setting that is not a number counts as 0.
void OrvikTableModel::resetColumnFormats() {
    const PreferencesData& preferences = PreferencesData::instance();
    ColumnFormat format;
    if (isStringSymbol()) {
        format.kind = Character;
    } else {
        bool ok = false;
        const int kind = preferences.value(PreferencesData::MtxFormat).toInt(&ok);
        format.kind = qint8(ok ? kind : 0);
    }
    bool ok = false;
    const uint precision = preferences.value(PreferencesData::MtxPrecision).toUInt(&ok);
    format.precision = quint8(ok ? precision : 0);
    m_formats = QVector<ColumnFormat>(m_columns, format);
}

// Looks the value up again by name and swaps the view inside one reset. Type, shape and dimensions
// are noted first because releaseSymbol deletes the old view and clears the dimensions.
void OrvikTableModel::reloadSymbol() {
    const int oldType = m_view ? int(m_view->type) : -1;
    const int oldRows = m_rows;
    const int oldColumns = m_columns;
    // Needed besides rows and columns: an array going from 2, 3, 4, 5 to 3, 2, 4, 5 still has 4 by
    // 5 planes, yet its elements have moved.
    const QList<int> oldDimensions = dimensions();
    beginResetModel();
    SymbolView* view = SymbolUtil::symbolView(m_symbolName);
    const bool found = view && view->type != SymbolView::NoValueType;
    if (found) {
        const int columns = int(view->isComplex ? 2 * view->cols : view->cols);
        const bool reshaped =
            int(view->rows) != oldRows || columns != oldColumns || int(view->type) != oldType;
        // Formats are dropped only for a value with data whose type, rows or columns changed. A 5
        // by 3 matrix reloaded as 5 by 3 keeps them; as 5 by 4 it gets a new set, one per column.
        releaseSymbol(view->data && reshaped);
        m_view = view;
        if (int(view->type) != oldType) emit symbolTypeChanged(int(view->type));
        updateFromView();
        // Recorded edits follow the value only while its elements keep
        // their places.
        if (reshaped || dimensions() != oldDimensions) ++m_generation;
        endResetModel();
        refreshData();
        return;
    }
    // The lookup may have given a view without a value, which is not kept. For null the delete
    // does nothing.
    delete view;
    // The symbol name survives, so a later reload can find the value again. The generation moves
    // on, and edits recorded before the loss are no longer replayed.
    releaseSymbol(false);
    ++m_generation;
    m_hasData = false;
    emit symbolTypeChanged(-1);
    emit stateChanged();
    emit captionChanged(m_symbolName);
    endResetModel();
}

// Leaves m_view null. Both slow paths, setSymbol and reloadSymbol, call it inside a model reset,
// so no view holds indexes into the old table.
void OrvikTableModel::releaseSymbol(bool resetFormats) {
    if (resetFormats) m_formats.clear();
    clearDimensions();
    delete m_view;
    m_view = nullptr;
}

void OrvikTableModel::refreshData() {
    const int rows = rowCount();
    const int columns = columnCount();
    // An empty table has no first or last cell, and the signal would carry invalid indexes.
    if (rows < 1 || columns < 1) return;
    emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
}

// Changes only how the column is shown and how typed text is stored; the elements stay. setData
// reads this kind to choose between character bytes and a number.
void OrvikTableModel::setColumnFormat(int column, int kind) {
    if (m_formats.isEmpty() || column < 0 || column >= m_formats.size()) return;
    m_formats[column].kind = qint8(kind);
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void OrvikTableModel::setColumnPrecision(int column, int precision) {
    if (m_formats.isEmpty() || column < 0 || column >= m_formats.size()) return;
    // The digits are kept in one byte, so the usable range is 0 to 255.
    m_formats[column].precision = quint8(precision);
    emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

ColumnFormat OrvikTableModel::columnFormat(int column) const {
    return column >= 0 && column < m_formats.size() ? m_formats.at(column) : ColumnFormat();
}

bool OrvikTableModel::isStringSymbol() const {
    return m_view && (m_view->type == STRING || m_view->type == STRARRAY);
}

void OrvikTableModel::notifyCaption() {
    emit captionChanged(m_symbolName);
}

// Pending edits are laid over the engine's text here and nothing is written back.
// MetaInfo::fromValue takes a record only from a dataframe matrix, which has no leading
// dimensions, so the two edit branches pass no plane offset.
QVariant OrvikTableModel::cellText(int row, int column, int kind, int precision) const {
    const ColumnMeta meta = m_view->metaInfo.column(column);
    if (meta.isValid()) {
        const int type = meta.type();
        if ((type == StringColumn || type == CategoryColumn) && mappingEdits.contains(column)) {
            QString text = m_view->cellValue(row, column, kind, 15).toString();
            // The mapping is searched by text; where the formatted text is empty, the raw one
            // serves as the key.
            if (text.isEmpty()) text = m_view->cellValue(row, column, Raw, 15).toString();
            // A key without a label keeps showing its decimal text.
            const QString label = mappingEdits.value(column).displayLabel(text);
            return label.isNull() ? text : label;
        }
        if (type == DateColumn && dateFormatEdits.contains(column)) {
            QString format = dateFormatEdits.value(column);
            // An empty pending format stands for the engine's default.
            if (format.isEmpty()) format = QString::fromLatin1(default_date_format());
            bool ok = false;
            const double seconds = m_view->cellValue(row, column, Raw, 15).toDouble(&ok);
            if (!ok) return SymbolUtil::missingValueText();
            // Rounds to the nearest millisecond. floor is used because a plain cast cuts toward
            // zero: -1.2346 s becomes -1234.6 + 0.5 = -1234.1 and then -1235, where a cast would
            // give -1234.
            const double ms = std::floor(seconds * 1000 + 0.5);
            // Far beyond any calendar (or not finite): no date to write.
            if (!(std::fabs(ms) < 9.0e18)) return SymbolUtil::missingValueText();
            // The cast cannot overflow: the bound of 9.0e18 lies below the largest qint64, about
            // 9.22e18, and a NaN fails the comparison too.
            return formatDateTime(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC), format);
        }
    }
    return m_view->cellValue(row, column, kind, precision, planeOffset);
}

QVariant OrvikTableModel::data(const QModelIndex& index, int role) const {
    if (signalsBlocked() || index.row() < 0 || index.column() < 0 || !index.model() || !m_hasData ||
        !m_view || m_formats.isEmpty() || index.column() >= m_formats.size())
        return QVariant();
    // The tests above have shown that the column has a format. They also refuse any read while the
    // model's signals are blocked, as addressValid does.
    const ColumnFormat format = m_formats.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::UserRole:
        return cellText(index.row(), index.column(), format.kind, format.precision);
    case Qt::EditRole:
        // An editor gets the raw element at 15 digits, without the column's format or pending
        // edits, so that opening and closing it does not round the value.
        return m_view->cellValue(index.row(), index.column(), Raw, 15, planeOffset);
    case Qt::BackgroundRole:
        return isColumnHighlighted(index.column()) ? QVariant(highlightBackground) : QVariant();
    case ColumnIdRole: {
        const ColumnMeta meta = m_view->metaInfo.column(index.column());
        // 0 tells the caller that the column has no record.
        return uint(meta.isValid() ? meta.id() : 0);
    }
    case CopyTextRole:
        return cellText(index.row(), index.column(), format.kind, 15);
    default:
        return QVariant();
    }
}

QVariant OrvikTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical)
        return QAbstractItemModel::headerData(section, orientation, role);
    // Row headers are answered before this test because Qt numbers them without touching the view.
    if (signalsBlocked()) return QVariant();
    const bool highlighted = isColumnHighlighted(section);
    switch (role) {
    case Qt::FontRole: {
        if (!highlighted) return QVariant();
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
    }
    case Qt::ForegroundRole:
        return highlighted ? QVariant(highlightHeader) : QVariant();
    case Qt::DisplayRole: {
        // A pending name hides the one in the value until it is reverted.
        const auto edit = nameEdits.constFind(section);
        if (edit != nameEdits.cend()) return *edit;
        if (!m_view) return QString::number(section + 1);
        return m_view->headerText(section, orientation);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags OrvikTableModel::flags(const QModelIndex& index) const {
    // The root is no item: views take its flags for the table's background.
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.row() < 0 || index.column() < 0 || !index.model() || signalsBlocked())
        return Qt::ItemIsEnabled;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Compares the element to be stored with the present one first, so that confirming an unchanged
// cell returns false and neither writes nor signals.
bool OrvikTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_hasData || !m_view || signalsBlocked() || index.row() < 0 || index.column() < 0 ||
        !index.model() || role != Qt::EditRole)
        return false;
    quint64 present = 0;
    // Fetches the old bits for the comparison; a cell whose element cannot be read is refused.
    if (!m_view->elementBits(index.row(), index.column(), planeOffset, &present)) return false;
    const int kind = columnFormat(index.column()).kind;
    const QString text = value.toString();
    // The element the writer would store, to tell a change from none.
    quint64 next = 0;
    bool exact = false;
    if (text == SymbolUtil::missingValueText()) {
        next = MissingValueBits;
    } else if (kind == Character) {
        // Text fills one 8-byte element: 3 encoded bytes are followed by 5 zero bytes, and a tenth
        // byte is cut off. Such bits mean nothing as a number, so only the exact comparison
        // applies to them.
        const QByteArray encoded = PreferencesData::instance().encode(text);
        char bytes[8] = {};
        std::memcpy(bytes, encoded.constData(), size_t(std::min<int>(encoded.size(), 8)));
        std::memcpy(&next, bytes, 8);
        exact = true;
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok) return false;
        std::memcpy(&next, &d, 8);
    }
    // Equal bits cover a missing value typed over a missing one. The test below adds 1 to both
    // sides because qFuzzyCompare does not work against 0: going from 0 to 1e-13 counts as no
    // change, while 1e-9 is written.
    if (next == present) return false;
    // A missing value or NaN on either side equals only its own pattern;
    // numbers within a relative 1e-12 count as no change.
    if (!exact && !isNaN(present) && !isNaN(next) &&
        qFuzzyCompare(asDouble(present) + 1, asDouble(next) + 1))
        return false;
    // The writer gets the typed value and the kind, not the bits worked out above, which serve the
    // comparison alone.
    if (!m_view->setCellValue(value, index.row(), index.column(), kind, planeOffset)) return false;
    emit dataChanged(index, index);
    return true;
}

// Records plane indices as well as the offset: the offset finds the element, the indices let
// setElementBits show its plane again.
ElementAddress OrvikTableModel::address(int row, int column) const {
    ElementAddress a;
    a.symbol = m_symbolName;
    a.generation = m_generation;
    a.planeIndices = planeIndices();
    a.planeOffset = planeOffset;
    a.row = row;
    a.column = column;
    return a;
}

bool OrvikTableModel::addressValid(const ElementAddress& address) const {
    // While blocked the engine is at work on its values: nothing is touched.
    return m_view && m_hasData && !signalsBlocked() && address.generation == m_generation &&
           address.symbol == m_symbolName;
}

bool OrvikTableModel::elementBits(const ElementAddress& address, quint64* bits) const {
    // The validity test comes first because it also guards against a null m_view.
    return addressValid(address) &&
           m_view->elementBits(address.row, address.column, address.planeOffset, bits);
}

bool OrvikTableModel::setElementBits(const ElementAddress& address, quint64 bits) {
    if (!addressValid(address)) return false;
    // Changing the plane resets the model, which invalidates earlier indexes, so the cell's index
    // is made only afterwards.
    if (address.planeOffset != planeOffset) setPlaneIndices(address.planeIndices);
    if (!m_view->setElementBits(address.row, address.column, address.planeOffset, bits))
        return false;
    const QModelIndex cell = index(address.row, address.column);
    emit dataChanged(cell, cell);
    return true;
}

// Pending column edits.

bool OrvikTableModel::setColumnName(int column, const QString& name) {
    // Duplicates are tested and stored in the cleaned form. A name with nothing left after
    // cleaning is refused.
    const QString cleaned = SymbolUtil::validColumnName(name);
    if (cleaned.isEmpty()) return false;
    for (const QString& pending : qAsConst(nameEdits))
        if (pending == cleaned) return false;
    const bool withRecord = m_view && !signalsBlocked();
    const QString own = withRecord ? m_view->metaInfo.column(column).name() : QString();
    // Typing the column's recorded name withdraws the pending one. This has to precede the
    // duplicate test below, which would find the name in the column's own record and refuse it.
    if (withRecord && !own.isEmpty() && name == own) {
        nameEdits.remove(column);
        emit headerDataChanged(Qt::Horizontal, column, column);
        return true;
    }
    // Recorded names stay taken even while a rename is pending: with columns a and b, renaming a
    // to c does not free a for b.
    if (withRecord && m_view->metaInfo.columnNames().contains(cleaned)) return false;
    nameEdits.insert(column, cleaned);
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

// A pending name is returned even while signals are blocked, since only the record lives in the
// engine.
QString OrvikTableModel::columnName(int column) const {
    if (column < 0 || column >= m_columns) return QString();
    const auto edit = nameEdits.constFind(column);
    if (edit != nameEdits.cend()) return *edit;
    if (signalsBlocked() || !m_view) return QString();
    return m_view->metaInfo.column(column).name();
}

bool OrvikTableModel::setColumnType(int column, int type) {
    // Only notes the type, which columnType then reports; the engine's column is not converted
    // here.
    typeEdits.insert(column, type);
    return true;
}

int OrvikTableModel::columnType(int column) const {
    // -1 stands for no known type, here and when the view cannot be read.
    if (column < 0 || column >= m_columns) return -1;
    const auto edit = typeEdits.constFind(column);
    if (edit != typeEdits.cend()) return *edit;
    if (signalsBlocked() || !m_view) return -1;
    return m_view->metaInfo.column(column).type();
}

void OrvikTableModel::setColumnDateFormat(int column, const QString& format) {
    QString own;
    if (column >= 0 && column < m_columns && !signalsBlocked() && m_view) {
        const ColumnMeta meta = m_view->metaInfo.column(column);
        if (meta.type() == DateColumn) own = meta.dateFormat();
    }
    // Only a real difference from the column's own format stays pending. A column without a format
    // has an empty one here, so an empty text removes its edit.
    if (format == own)
        dateFormatEdits.remove(column);
    else
        dateFormatEdits.insert(column, format);
}

QString OrvikTableModel::columnDateFormat(int column) const {
    if (column < 0 || column >= m_columns) return QString();
    const auto edit = dateFormatEdits.constFind(column);
    if (edit != dateFormatEdits.cend()) return *edit;
    if (signalsBlocked() || !m_view) return QString();
    const ColumnMeta meta = m_view->metaInfo.column(column);
    return meta.type() == DateColumn ? meta.dateFormat() : QString();
}

void OrvikTableModel::setColumnMapping(int column, const CategoryDefinitions& mapping) {
    if (mapping.isModified())
        mappingEdits.insert(column, mapping);
    else
        mappingEdits.remove(column);
}

CategoryDefinitions OrvikTableModel::columnMapping(int column) const {
    if (column < 0 || column >= m_columns) return CategoryDefinitions();
    const auto edit = mappingEdits.constFind(column);
    if (edit != mappingEdits.cend()) return *edit;
    if (signalsBlocked() || !m_view) return CategoryDefinitions();
    const ColumnMeta meta = m_view->metaInfo.column(column);
    // Other column types have no labels, so they get an empty mapping.
    if (meta.type() != StringColumn && meta.type() != CategoryColumn) return CategoryDefinitions();
    return CategoryDefinitions(meta.labels());
}

void OrvikTableModel::revertColumnChanges() {
    // Header and cell texts may change in many columns at once, so one reset replaces separate
    // signals. The engine's value is untouched; only the pending edits and filter marks go.
    beginResetModel();
    filteredColumns.clear();
    typeEdits.clear();
    nameEdits.clear();
    dateFormatEdits.clear();
    mappingEdits.clear();
    endResetModel();
}

QList<QPair<int, QString>> OrvikTableModel::sortedNameEdits() const {
    return sortedByColumn(nameEdits);
}

QList<QPair<int, QString>> OrvikTableModel::sortedDateFormatEdits() const {
    return sortedByColumn(dateFormatEdits);
}

QList<QPair<int, CategoryDefinitions>> OrvikTableModel::sortedMappingEdits() const {
    QHash<int, CategoryDefinitions> modified;
    // Tests each mapping again, so the result holds modified ones only, whatever else the table
    // contains.
    for (auto it = mappingEdits.cbegin(); it != mappingEdits.cend(); ++it)
        if (it->isModified()) modified.insert(it.key(), *it);
    return sortedByColumn(modified);
}
