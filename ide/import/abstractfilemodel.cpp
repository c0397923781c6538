// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "datetime.h"
#include "import_sniff.h"
#include "value.h"

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "import/abstractfilemodel.h"
#include "import/abstractimportreader.h"
#include "preferences/preferencesdata.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFutureWatcher>
#include <QtCore/QFileInfo>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QVector>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Caps how many rows sampleColumnTexts reads, so guessing a type costs the same for a long file as
// for a short one. Building a mapping has no such cap and walks all rows.
constexpr int SampleRows = 200;

// The engine's missing value (code 0).
double missingValue() {
    // The exponent bits are all ones and the fraction is not zero, so this is a NaN. That is why
    // backgroundColor can find missing cells with isfinite. The bits are copied with memcpy
    // because a numeric conversion would give a large ordinary number instead.
    const quint64 bits = 0x7FFFFFFF00000000ull;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

QColor translucent(QColor colour) {
    colour.setAlphaF(0.6);
    return colour;
}

} // namespace

// Signals sent from the worker reach the GUI thread queued, and Qt can queue an argument only when
// its type is registered under the name the signal uses. An unregistered type makes Qt drop the
// call with a warning. ProcessingStep is registered both plain and qualified because a signature
// may spell it either way.
AbstractFileModel::AbstractFileModel(const QString& filePath, QObject* parent)
    : AbstractSymbolModel(parent), m_filePath(filePath) {
    qRegisterMetaType<QHash<quint64, quint64>>("QHash<quint64,quint64>");
    qRegisterMetaType<ProcessingStep>("ProcessingStep");
    qRegisterMetaType<ProcessingStep>("AbstractFileModel::ProcessingStep");
    qRegisterMetaType<ImportFlags>("ImportFlags");
    qRegisterMetaType<QVector<int>>("QVector<int>");
    qRegisterMetaType<QList<QPersistentModelIndex>>("QList<QPersistentModelIndex>");
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>("QAbstractItemModel::LayoutChangeHint");
    qRegisterMetaType<Qt::Orientation>("Qt::Orientation");
    m_missingValueText = SymbolUtil::missingValueText();
}

// The model owns the three views it took from the reader; pointers handed out by headerView(),
// textView() and numberView() end with it, or earlier with the next load.
AbstractFileModel::~AbstractFileModel() {
    delete m_headerView;
    delete m_textView;
    delete m_numberView;
}

// A flat table: no item has rows or columns under it, or views would walk
// an endless tree.
int AbstractFileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows);
}

int AbstractFileModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cols);
}

Qt::ItemFlags AbstractFileModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = AbstractSymbolModel::flags(index);
    if (index.isValid()) f |= Qt::ItemIsEditable;
    return f;
}

QVariant AbstractFileModel::headerData(int section, Qt::Orientation orientation, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        // The names change with the worker's scan (see data()).
        if (m_running.load()) return QVariant();
        return headerText(section, orientation, role);
    case Qt::TextAlignmentRole:
        if (orientation == Qt::Horizontal) return int(Qt::AlignLeft);
        return QVariant();
    case Qt::BackgroundRole:
        return QGuiApplication::palette().color(QPalette::Dark);
    default:
        return QVariant();
    }
}

// Rows, and columns beyond the name list, are numbered from 1: section 0 reads "1".
QString AbstractFileModel::headerText(int section, Qt::Orientation orientation, int) const {
    if (orientation == Qt::Horizontal && section >= 0 && section < m_headerNames.size())
        return columnName(section);
    return QString::number(section + 1);
}

QVariant AbstractFileModel::data(const QModelIndex& index, int role) const {
    // While a run's worker loads the file it frees and replaces the loaded
    // views: a view painted meanwhile (process() handles paint events) gets
    // nothing until the run's model reset.
    if (index.row() < 0 || m_running.load()) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return cellData(index.row(), index.column(), role);
    case Qt::BackgroundRole:
        return backgroundColor(index.row(), index.column());
    default:
        return QVariant();
    }
}

// Leaves text untouched when it returns false, which happens before the first load and after
// clearLoadedData.
bool AbstractFileModel::cellText(int row, int column, QVariant* text) const {
    if (!m_textView) return false;
    *text = m_textView->cellValue(row, column, Compact, 15, cellPlaneOffset());
    return true;
}

// The role decides what a cell means. The edit role gives the value an import would see, as a
// number for dates and labels; the other roles give text to show. With nothing loaded the result
// is an empty string, not an invalid variant.
QVariant AbstractFileModel::cellData(int row, int column, int role) const {
    QVariant v;
    if (!cellText(row, column, &v)) return QString();
    const int type = columnType(column);
    if (type == DateColumn) {
        // The display keeps the file's own text, so date guessing can sample a column that already
        // counts as a date. Only the edit role parses, and a text that does not fit the format
        // becomes the missing value.
        if (role != Qt::EditRole) return v;
        const PreferencesData& prefs = PreferencesData::instance();
        const QByteArray text = prefs.encode(v.toString());
        const QByteArray format = prefs.encode(columnDateFormat(column));
        DateTimeFields fields{};
        if (parse_date_time(text.constData(), format.constData(), &fields))
            return tm_to_posix(&fields, 0);
        return missingValue();
    }
    if (type == StringColumn || type == CategoryColumn) {
        const QString s = v.toString();
        // Tested before the mapping, so a text listed as missing stays missing even when the
        // mapping has an entry for it.
        if (m_stringMissings.contains(s))
            return role == Qt::EditRole ? QVariant(missingValue())
                                        : QVariant(SymbolUtil::missingValueText());
        const CategoryDefinitions mapping = columnMapping(column);
        if (role == Qt::EditRole) {
            // The key that the label code gives this label: its place in a
            // scanned file's list, the file's own key in a statistics file.
            const int i = mapping.indexOf(s);
            return i < 0 ? QVariant(missingValue())
                         : QVariant(mapping.entries().at(i).effectiveKey());
        }
        const QString label = mapping.displayLabel(s);
        return label.isEmpty() ? s : label;
    }
    const double x = v.toDouble();
    if (m_numericMissings.contains(x))
        return role == Qt::EditRole ? QVariant(missingValue())
                                    : QVariant(SymbolUtil::missingValueText());
    // Text that is no number is passed on unchanged in the edit role too; backgroundColor relies
    // on the failed conversion to mark such a cell.
    return v;
}

// The tests run from strongest to weakest: type highlighting, rows outside the data range, cells
// the reader reported, import as text, and last the cell's own value. Moving one changes which
// colour wins.
QVariant AbstractFileModel::backgroundColor(int row, int column) const {
    const int type = columnType(column);
    if (highlightActive && highlightedTypes.contains(ColumnType(type)))
        return translucent(SymbolUtil::columnTypeColor(type));
    // A negative last row means no lower limit. Header rows and rows after the end get no colour,
    // whatever they hold.
    if (row < m_columnInfo.firstDataRow() ||
        (m_columnInfo.lastRow() >= 0 && row > m_columnInfo.lastRow()))
        return QVariant();
    if (m_errorCells.contains(qMakePair(row, column)))
        return translucent(QColor(QStringLiteral("#969696")));
    if ((m_importFlags & ImportAsStringArray) ||
        ((m_importFlags & ImportWithoutSymbol) && (type == StringColumn || type == CategoryColumn)))
        return translucent(QColor(QStringLiteral("#bddbfa")));
    // The edit role turns good dates and labels into numbers, so one test serves all types. In a
    // numeric column "12.5" converts and gets the type's colour, while "abc" fails and a missing
    // value is not finite, so both turn grey.
    bool ok = false;
    const double x = cellData(row, column, Qt::EditRole).toDouble(&ok);
    if (!ok || !std::isfinite(x)) return translucent(QColor(QStringLiteral("#969696")));
    return translucent(SymbolUtil::columnTypeColor(columnType(column)));
}

QString AbstractFileModel::columnName(int column) const {
    const auto it = nameEdits.constFind(column);
    return it != nameEdits.constEnd() ? *it : sourceColumnName(column);
}

QString AbstractFileModel::sourceColumnName(int column) const {
    return m_headerNames.value(column);
}

// The loaded name is empty for a repeated header text, and for all columns when there is no header
// view; both cases fall back to the listed name.
QString AbstractFileModel::loadedColumnName(int column) const {
    const QString loaded = m_loadedNames.value(column);
    return loaded.isEmpty() ? sourceColumnName(column) : loaded;
}

int AbstractFileModel::columnType(int column) const {
    const auto it = typeEdits.constFind(column);
    return it != typeEdits.constEnd() ? *it : m_columnInfo.columnType(column);
}

QString AbstractFileModel::columnDateFormat(int column) const {
    const auto it = dateFormatEdits.constFind(column);
    if (it != dateFormatEdits.constEnd()) return *it;
    return QString::fromStdString(m_columnInfo.dateFormat(column));
}

CategoryDefinitions AbstractFileModel::columnMapping(int column) const {
    const auto it = mappingEdits.constFind(column);
    if (it != mappingEdits.constEnd()) return *it;
    return m_columnMappings.value(column);
}

// The name is made valid first and the clash tests use that form. A false return leaves the old
// name in place and sends no signal.
bool AbstractFileModel::setColumnName(int column, const QString& name) {
    if (column < 0 || column >= m_headerNames.size()) return false;
    const QString candidate = SymbolUtil::validColumnName(name);
    if (candidate.isEmpty()) return false;
    // Pending names of all columns count, this column's own included, so giving the same pending
    // name twice returns false.
    for (const QString& pending : qAsConst(nameEdits))
        if (pending == candidate) return false;
    // Going back to the file's name drops the edit instead of storing it, so nameEdits holds real
    // changes only.
    if (name == sourceColumnName(column)) {
        nameEdits.remove(column);
    } else {
        // A source name stays taken even while its own column has a pending new name; otherwise
        // dropping that edit later would leave two columns with one name.
        if (m_headerNames.contains(candidate)) return false;
        nameEdits.insert(column, candidate);
    }
    emit headerDataChanged(Qt::Horizontal, column, column);
    return true;
}

// Records a pending type and fills in what that type needs: a date format or a category mapping.
// Returns false, with no signal, when the same edit is already pending, or for -1 when there is no
// edit to replace.
bool AbstractFileModel::setColumnType(int column, int type) {
    const auto it = typeEdits.constFind(column);
    if (it != typeEdits.constEnd()) {
        if (*it == type) return false;
    } else if (type == -1) {
        return false;
    }
    // The edit must be stored before the steps below, because they read cells through cellData,
    // which asks columnType. A type equal to the sniffed one removes the edit, so
    // typeChangedColumns lists real differences only.
    if (type != m_columnInfo.columnType(column))
        typeEdits.insert(column, type);
    else
        typeEdits.remove(column);
    if (type == DateColumn && m_columnInfo.dateFormat(column).empty()) {
        const QString format = detectDateFormat(column);
        if (!format.isEmpty()) m_columnInfo.setDateFormat(column, format.toStdString());
    }
    if (type == StringColumn || type == CategoryColumn) {
        // A mapping that already has entries is kept, so switching a column away and back does not
        // lose its labels.
        if (m_columnMappings.value(column).entries().isEmpty()) {
            prepareColumnMapping(column);
            setColumnDateFormat(column, QString());
        }
    }
    emit columnTypeChanged(column);
    emit dataChanged(index(0, column), index(int(m_rows) - 1, column));
    return true;
}

void AbstractFileModel::setColumnDateFormat(int column, const QString& format) {
    // An empty format, or the one already in the column information, clears the edit;
    // columnDateFormat then falls back to that information.
    if (!format.isEmpty() && format != QString::fromStdString(m_columnInfo.dateFormat(column)))
        dateFormatEdits.insert(column, format);
    else
        dateFormatEdits.remove(column);
    emit dataChanged(index(0, column), index(int(m_rows) - 1, column));
}

// Stored twice on purpose. The edit is what columnMapping returns first; the copy in
// m_columnMappings keeps prepareColumnMapping and the next run from seeing an empty mapping and
// building a new one.
void AbstractFileModel::setColumnMapping(int column, const CategoryDefinitions& mapping) {
    mappingEdits.insert(column, mapping);
    m_columnMappings.insert(column, mapping);
    emit dataChanged(index(0, column), index(int(m_rows) - 1, column));
}

void AbstractFileModel::setImportFlags(ImportFlags flags) {
    // A run (a reader sets the kind its file fixes) is inside the model's
    // reset, whose end tells the views; a layout signal sent then from the
    // worker would reach them queued, during the next run.
    const bool announce = !isProcessing();
    if (announce) emit layoutAboutToBeChanged();
    m_importFlags = flags;
    // The matrix bit is tested first and wins over the string bit: flags 5 give kind 1, flags 4
    // give 0, and flags 2 give 2.
    m_columnInfo.setImportKind((flags & ImportAsMatrix)        ? 1
                               : (flags & ImportAsStringArray) ? 0
                                                               : 2);
    if (announce) emit layoutChanged();
}

QString AbstractFileModel::defaultSymbolName() const {
    // baseName stops at the first dot, so "sales.north.csv" gives "sales" before it is made a
    // valid name.
    QString base = QFileInfo(m_filePath).baseName();
    return SymbolUtil::validSymbolName(base);
}

void AbstractFileModel::setError(const QString& message, int code) {
    m_errorMessage = message;
    m_errorCode = code;
}

void AbstractFileModel::clearError() {
    m_errorMessage.clear();
    m_errorCode = 0;
}

void AbstractFileModel::setHeaderInfo(const ImportHeaderColumnInfo& info) {
    // Types, header flag and rows, reader mode and date formats: all of it.
    m_columnInfo = info;
    // The mappings were built from the cells as the old information described them. Clearing them
    // lets the next run sample the columns again; pending edits in mappingEdits stay.
    m_columnMappings.clear();
}

void AbstractFileModel::setNumericMissings(const QSet<double>& values) {
    // A change to this set can alter the text, value and colour of cells anywhere in the table, so
    // the views are reset as a whole.
    beginResetModel();
    m_numericMissings = values;
    endResetModel();
}

void AbstractFileModel::setStringMissings(const QSet<QString>& values) {
    beginResetModel();
    m_stringMissings = values;
    endResetModel();
}

std::vector<std::string> AbstractFileModel::sampleColumnTexts(int column) const {
    std::vector<std::string> texts;
    const int first = std::max(m_columnInfo.firstDataRow(), 0);
    // The limit is worked out in 64 bits and cut to the loaded rows. With the first data row at 1
    // and 1000 rows, rows 1 to 200 are read; a start row past the end gives an empty sample.
    const int last = int(std::min<qint64>(m_rows, qint64(first) + SampleRows));
    for (int r = first; r < last; ++r)
        texts.push_back(cellData(r, column, Qt::DisplayRole).toString().toUtf8().toStdString());
    return texts;
}

QString AbstractFileModel::detectDateFormat(int column) const {
    return QString::fromStdString(guess_date_formats(sampleColumnTexts(column), 0.15));
}

// Builds a column's label list unless it has one. Returns true for a new list, even when no text
// was found, and for an existing one that is unmodified; false means the existing list was
// modified, and processFile then leaves the column's type alone.
bool AbstractFileModel::prepareColumnMapping(int column) {
    const auto it = m_columnMappings.constFind(column);
    if (it != m_columnMappings.constEnd() && !it->entries().isEmpty()) return !it->isModified();
    const QString missing = SymbolUtil::missingValueText();
    QSet<QString> distinct;
    // All rows from the first data row on are read, not a sample: a text without an entry would
    // turn into the missing value in the edit role.
    for (qint64 r = std::max(m_columnInfo.firstDataRow(), 0); r < m_rows; ++r) {
        const QString text = cellData(int(r), column, Qt::DisplayRole).toString();
        if (text != missing) distinct.insert(text);
    }
    QStringList sorted(distinct.begin(), distinct.end());
    // A QSet has no fixed order. Sorting makes the keys depend on the texts alone: cells b, a, b
    // give a the key 0 and b the key 1.
    std::sort(sorted.begin(), sorted.end());
    QList<CategoryDefinition> entries;
    entries.reserve(sorted.size());
    for (int i = 0; i < sorted.size(); ++i) entries.append(CategoryDefinition(i, i, sorted.at(i)));
    if (!entries.isEmpty()) m_columnMappings.insert(column, CategoryDefinitions(entries));
    return true;
}

// The step is stored before the signal, so a directly connected slot that asks processingStep()
// gets the new one. StepFinished is reported and then followed at once by StepNone, so the model
// does not stay in it.
void AbstractFileModel::setProcessingStep(ProcessingStep step, double progress) {
    m_processingStep = step;
    emit performingStep(step, progress);
    if (step == StepFinished) {
        m_processingStep = StepNone;
        emit performingStep(StepNone, 0);
    }
}

void AbstractFileModel::updateProcessingStepProgress(double stepProgress) {
    emit performingStep(m_processingStep.load(), stepProgress);
}

void AbstractFileModel::replaceHeaderView(SymbolView* view) {
    // Without this test, handing in the view already held would delete it and keep a dangling
    // pointer.
    if (m_headerView == view) return;
    delete m_headerView;
    m_headerView = view;
}

void AbstractFileModel::replaceTextView(SymbolView* view) {
    if (m_textView == view) return;
    delete m_textView;
    m_textView = view;
}

void AbstractFileModel::clearLoadedData() {
    delete m_headerView;
    m_headerView = nullptr;
    delete m_textView;
    m_textView = nullptr;
    delete m_numberView;
    m_numberView = nullptr;
    // Sizes go to zero together with the views, so rowCount never offers rows that no view backs.
    // The old errors go as well, so what a failed load leaves behind is its own.
    m_rows = m_cols = 0;
    m_errorCells.clear();
    clearError();
}

bool AbstractFileModel::load() {
    clearLoadedData();
    const int kept = m_columnInfo.importKind();
    // The read runs with kind 0, and each way out puts the earlier kind back. A kept value of -1
    // means there was none to restore.
    m_columnInfo.setImportKind(0);
    AbstractImportReader* reader = loadData();
    auto restore = [&] {
        if (kept != -1) m_columnInfo.setImportKind(kept);
    };
    if (!reader) {
        restore();
        return false;
    }
    // A reader without text or numbers is still a success: sizes that loadData set itself stay as
    // they are.
    if (!reader->stringArrayData() && !reader->matrixData()) {
        restore();
        return true;
    }
    if (SymbolView* header = reader->takeHeader()) replaceHeaderView(header);
    if (SymbolView* texts = reader->takeStringArrayData()) {
        replaceTextView(texts);
        // A row count set during loadData is kept; otherwise the first view gives it. Columns add
        // up instead: 3 text columns and 2 number columns make 5.
        if (m_rows == 0) m_rows = texts->rows;
        m_cols += texts->cols;
    }
    if (SymbolView* numbers = reader->takeMatrixData()) {
        delete m_numberView;
        m_numberView = numbers;
        if (m_rows == 0) m_rows = numbers->rows;
        m_cols += numbers->cols;
    }
    restore();
    return true;
}

// Blocks the caller until the run has ended, yet keeps painting and timers alive. False means
// either that a run was already active or that the load failed; the reason for a failed load, if
// one was set, is in lastError.
bool AbstractFileModel::process(ProcessFlags flags) {
    // The flag is set here, on the GUI thread, before the worker starts: an
    // event handled by the loop below cannot start a second run.
    if (m_running.exchange(true)) return false;
    beginResetModel();
    QFuture<bool> run = QtConcurrent::run([this, flags] { return processFile(flags); });
    // Every event but user input is handled while the worker runs; the loop
    // sleeps between events instead of polling. It runs even when the worker
    // has already ended: the watcher's end is posted after every signal the
    // worker sent to this thread, so all of them are handled before the run
    // returns, not after what the caller does next.
    QEventLoop loop;
    QFutureWatcher<bool> watcher;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(run);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    endResetModel();
    const bool result = run.result();
    // Cleared only after the reset has ended, so a slot called by the reset that asks for another
    // run gets false instead of starting one inside this one.
    m_running = false;
    return result;
}

// Runs on the worker thread. The order is fixed: the scan gives the column information, the load
// gives the cells, type guessing samples those cells, and the headers need the loaded header view
// and column count.
bool AbstractFileModel::processFile(ProcessFlags flags) {
    // Must be read before the scan fills the column information. Later runs use it to keep the
    // header, start and end rows already chosen.
    const bool firstRun = m_columnInfo.isEmpty();
    // A new scan reads every text column as text again, and a column's texts
    // are only sampled while it has no mapping: the category columns found
    // before are kept.
    QSet<int> categories;
    for (int32_t c : m_columnInfo.columnsOfType(CategoryColumn)) categories.insert(c);
    if (!skipsPreviewScan() && !(flags & SkipPreviewScan)) {
        setProcessingStep(StepReadingHeader);
        ImportHeaderColumnInfo scanned = loadPreviewRows();
        // Only the base part is exchanged. The header and start rows still come from the scan and
        // are copied below on the first run alone.
        m_columnInfo.HeaderColumnInfo::swap(scanned);
        if (firstRun) {
            if (scanned.hasHeader()) {
                m_columnInfo.setHasHeader(true);
                m_columnInfo.setHeaderRow(scanned.headerRow());
                m_detectedHeaderRow = scanned.headerRow();
            } else {
                m_detectedHeaderRow = -1;
            }
            m_columnInfo.setFirstDataRow(scanned.firstDataRow());
        }
    }
    setProcessingStep(StepReadingRows);
    const bool loaded = load();
    if (!loaded) {
        setProcessingStep(StepNone);
        return false;
    }
    if (firstRun) {
        // Rows count from 0, so 1000 loaded rows end at row 999. This waits for the load because
        // the scan does not set the end row here.
        m_columnInfo.setLastRow(int(m_rows) - 1);
        emit headerChanged(m_columnInfo.headerRow(), m_columnInfo.firstDataRow());
    }
    setProcessingStep(StepAnalyzingColumnTypes);
    for (int c = 0; c < m_cols; ++c) {
        updateProcessingStepProgress(double(c) / double(m_cols));
        std::vector<std::string> sample;
        // A known format settles the type without sampling. A column with a mapping is not sampled
        // either, so its labels are never tried as dates.
        if (!m_columnInfo.dateFormat(c).empty()) {
            m_columnInfo.setColumnType(c, DateColumn);
        } else if (m_columnMappings.value(c).entries().isEmpty()) {
            sample = sampleColumnTexts(c);
            const std::string format = guess_date_formats(sample, 0.15);
            if (!format.empty()) {
                m_columnInfo.setColumnType(c, DateColumn);
                m_columnInfo.setDateFormat(c, format);
                // Skips the category steps, so a column now recognised as a date does not return
                // to being a category.
                continue;
            }
        }
        const int type = m_columnInfo.columnType(c);
        if (type == StringColumn || type == CategoryColumn) {
            // String columns get a mapping too, even when they stay strings, because cellData
            // looks up their keys and labels in it.
            const bool changed = prepareColumnMapping(c);
            if (changed && !keepsStringColumns() && type == StringColumn &&
                looksCategorical(sample, SymbolUtil::missingValueText().toUtf8().toStdString()))
                m_columnInfo.setColumnType(c, CategoryColumn);
        }
        // The scan reported this column as plain text again; the set saved before the scan makes
        // it a category once more.
        if (categories.contains(c) && m_columnInfo.columnType(c) == StringColumn)
            m_columnInfo.setColumnType(c, CategoryColumn);
    }
    setProcessingStep(StepBuildingHeaders);
    resetHeaders();
    setProcessingStep(StepNone);
    return loaded;
}

// The end signal is sent after a failed or refused run too, so whatever the begin signal started
// can stop; only the return value tells success.
bool AbstractFileModel::loadPreview() {
    emit beginLoadPreview();
    const bool result = process();
    emit endLoadPreview();
    return result;
}

void AbstractFileModel::setHeaderRow(int row) {
    if (m_columnInfo.headerRow() == row) return;
    m_columnInfo.setHeaderRow(row);
    // The file is read again but not scanned, so the column information from the last scan stays
    // while the names are made from the new header row.
    process(SkipPreviewScan);
}

void AbstractFileModel::setStartRow(int row) {
    if (m_columnInfo.firstDataRow() == row) return;
    m_columnInfo.setFirstDataRow(row);
    // Scans again, since the types depend on which rows count as data. The new start row survives
    // because only a first run takes it from the scan.
    process();
}

void AbstractFileModel::setEndRow(int row) {
    // A negative row stands for the last loaded row. No read is needed here: the end row does not
    // change the cells, only which of them count as data.
    if (row < 0) row = int(m_rows) - 1;
    if (row == m_columnInfo.lastRow()) return;
    if (isProcessing()) {
        m_columnInfo.setLastRow(row);
        return;
    }
    emit layoutAboutToBeChanged();
    m_columnInfo.setLastRow(row);
    emit layoutChanged();
}

// Only stores the two rows: no run starts and no view is told, unlike setStartRow and setEndRow.
void AbstractFileModel::setRange(int startRow, int endRow) {
    m_columnInfo.setLastRow(endRow);
    m_columnInfo.setFirstDataRow(startRow);
}

QString AbstractFileModel::generateControlCode(QString) {
    return QString();
}

void AbstractFileModel::resetHeaders() {
    m_headerNames.clear();
    m_loadedNames.clear();
    if (!m_headerView) {
        // The loaded names stay empty here, so loadedColumnName gives these same names, X1
        // onwards.
        for (int i = 1; i <= m_cols; ++i) m_headerNames << QStringLiteral("X%1").arg(i);
    } else {
        QStringList texts;
        QHash<QString, int> repeats;
        for (int i = 1; i <= m_cols; ++i) {
            texts << m_headerView->cellValue(0, i - 1, General, 15).toString();
            // Counted in a pass of its own: the first of two equal texts must already be known as
            // a repeat when its loaded name is chosen below.
            ++repeats[texts.last()];
        }
        QHash<QString, int> seen;
        for (int i = 1; i <= m_cols; ++i) {
            const QString& text = texts.at(i - 1);
            // Empty: the loader's own X and number; a repeat: the listed name.
            m_loadedNames << (text.isEmpty()       ? QStringLiteral("X%1").arg(i)
                              : repeats[text] == 1 ? text
                                                   : QString());
            QString name = SymbolUtil::validColumnName(text);
            if (name.isEmpty()) {
                m_headerNames << QStringLiteral("X%1").arg(i);
                continue;
            }
            // Keyed by the name before any suffix, so the count goes on from the first use. Three
            // columns whose valid name is rate become rate, rate_2 and rate_3; a second n_ becomes
            // n_2, since the underscore is already there.
            auto it = seen.find(name);
            if (it == seen.end()) {
                seen.insert(name, 1);
            } else {
                const int k = ++*it;
                if (!name.endsWith(QLatin1Char('_'))) name += QLatin1Char('_');
                name += QString::number(k);
            }
            m_headerNames << name;
        }
    }
    // The names are made on the worker thread inside the model's reset, whose
    // end tells the views of the new headers: a signal from here would reach
    // the views later, queued, while a next run changes the model under them.
}
