// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "import_sniff.h"
#include "rs_orvik.h"
#include "value.h"

#include "common/idehelpers.h"
#include "data/abstractsymbolmodel.h"
#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "import/importsupport.h"
#include "import/readstatreader.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Passed to both layer calls, so labels from the metadata and texts from the data are requested in
// the same encoding.
const char* const kEncoding = "UTF-8";

// A view owning a block of the layer; null (the block freed) when there is
// no block or nothing in it.
SymbolView* ownedView(const char* name, void* block, int64_t rows, int64_t cols, int type) {
    if (!block) return nullptr;
    if (rows < 1 || cols < 1) {
        // The layer's blocks are released with free(), so they must not be deleted; an empty
        // result can still come with a block.
        std::free(block);
        return nullptr;
    }
    return SymbolUtil::rawSymbolView(name, block, rows, cols, type);
}

// Turns column indices counted from 0 into the numbers counted from 1 that the data call takes, as
// doubles: {0, 2} becomes {1, 3}.
std::vector<double> columnNumbers(const std::vector<int32_t>& columns) {
    std::vector<double> list;
    list.reserve(columns.size());
    for (int32_t c : columns) list.push_back(double(c) + 1);
    return list;
}

QVector<int> columnList(const std::vector<int32_t>& columns) {
    return QVector<int>(columns.cbegin(), columns.cend());
}

} // namespace

ReadStatReader::ReadStatReader(const QString& fileName, QObject* parent)
    : AbstractImportReader(fileName, parent) {}

// Views handed out by the take methods are null here, so deleting them does nothing.
ReadStatReader::~ReadStatReader() {
    m_columnMappings.clear();
    delete m_lookupIndexes;
    delete m_errorMessages;
}

// Looks beside the data file for a catalog named after the part before the first dot:
// survey.sas7bdat leads to survey.sas7bcat. The result is empty when there is none, and the
// callers then pass null to the layer.
QByteArray ReadStatReader::catalogFile() const {
    const QFileInfo info(m_fileName);
    const QString name = info.path() + QDir::separator() +
                         info.fileName().section(QLatin1Char('.'), 0, 0) +
                         QStringLiteral(".sas7bcat");
    return QFileInfo::exists(name) ? QFile::encodeName(name) : QByteArray();
}

// Opens the file's context, copies out column types, date-time columns and value labels, and
// closes it. True means only that the context was opened; whether there are types shows in
// matrixData(). It has to run before numberText() and columnMapping() can know about dates and
// labels.
bool ReadStatReader::readMetadata() {
    const QByteArray file = QFile::encodeName(m_fileName);
    const QByteArray catalog = catalogFile();
    clearData();
    m_dateColumns.clear();
    m_dateTimeColumns.clear();
    void* messages = nullptr;
    int32_t messageCount = 0, rows = 0, columns = 0;
    void* context = nullptr;
    const int opened =
        rs_orvik_context_open(file.constData(), catalog.isEmpty() ? nullptr : catalog.constData(),
                              kEncoding, &messages, &messageCount, &rows, &columns, &context);
    std::free(messages);
    if (opened != 0 || !context) return false;

    double* types = nullptr;
    int32_t typeCount = 0;
    rs_orvik_context_get_header_types_extended(context, &types, &typeCount, 0);
    // The types lie in the matrix data only until readData() clears it, so a caller must take them
    // from there first.
    setMatrixData(ownedView("matdata", types, typeCount, 1, MAT));
    // The date columns are remembered apart from the view, since numberText() needs them after the
    // types have been replaced by the data.
    for (qint64 i = 0; matrixData() && i < matrixData()->rows; ++i)
        if (int(viewNumber(matrixData(), i)) == DateColumn) m_dateColumns.insert(int(i));

    double* stamps = nullptr;
    int32_t stampCount = 0;
    rs_orvik_context_get_datetime_idxs(context, &stamps, &stampCount);
    for (int32_t i = 0; stamps && i < stampCount; ++i) m_dateTimeColumns.insert(int(stamps[i]));
    // The indices have been copied into the set, so the block is freed here; the blocks of the
    // types and labelled columns go to views instead.
    std::free(stamps);

    double* indexes = nullptr;
    int32_t indexCount = 0;
    rs_orvik_context_get_lookup_idxs(context, &indexes, &indexCount);
    replace(m_lookupIndexes, ownedView("lookupidxs", indexes, indexCount, 1, MAT));
    // The layer numbers the labelled columns from 0, and its lookups take
    // the same numbers: they are used as they are.
    for (qint64 i = 0; m_lookupIndexes && i < m_lookupIndexes->rows; ++i) {
        const int column = int(viewNumber(m_lookupIndexes, i));
        double* values = nullptr;
        void* labels = nullptr;
        int32_t valueCount = 0, labelCount = 0;
        rs_orvik_context_get_lookups(context, column, &values, &valueCount, &labels, &labelCount);
        // Both blocks get an owner before the check below, so skipping a column frees them as
        // well.
        std::unique_ptr<SymbolView> levels(ownedView("levels", values, valueCount, 1, MAT));
        std::unique_ptr<SymbolView> texts(ownedView("labels", labels, labelCount, 1, STRARRAY));
        // Values and labels are paired by position, so a column with unequal counts is left
        // without a mapping.
        if (!levels || !texts || valueCount != labelCount) continue;
        QList<ColumnMappingEntry> entries;
        entries.reserve(valueCount);
        for (int32_t k = 0; k < valueCount; ++k) {
            const double value = viewNumber(levels.get(), k);
            // Besides the exact value, each entry takes it rounded to an integer, halves upward:
            // 2.4 gives 2, 2.5 gives 3 and -1.5 gives -1.
            entries.append(ColumnMappingEntry(value, int(std::floor(value + 0.5)),
                                              texts->cellValue(k, 0, General, 15).toString()));
        }
        m_columnMappings.insert(column, ColumnMapping(entries));
    }
    // Closed only after the last lookup, since every query above needs the open context.
    rs_orvik_context_close(context);
    return true;
}

// Loads the chosen columns in two blocks, one of numbers and one of texts, and keeps for each
// block the list that leads from its columns back to those of the file. With no column info both
// lists are empty and the layer gets counts of 0.
bool ReadStatReader::readData(const ImportHeaderColumnInfo& columns, int first, int last,
                              bool flag) {
    const QByteArray file = QFile::encodeName(m_fileName);
    const QByteArray catalog = catalogFile();
    std::vector<double> numeric, strings;
    m_numberColumns.clear();
    m_textColumns.clear();
    if (!columns.isEmpty()) {
        // With column types 1, 0, 3, 2 the number block holds file columns 0 and 2 and the text
        // block 1 and 3. m_numberColumns is then {0, 2}, while the layer is given {1, 3}.
        const std::vector<int32_t> numberList = columns.columnsOfTypes({1, 3});
        const std::vector<int32_t> textList = columns.columnsOfTypes({0, 2});
        numeric = columnNumbers(numberList);
        strings = columnNumbers(textList);
        m_numberColumns = columnList(numberList);
        m_textColumns = columnList(textList);
    }
    // Both ends are shifted from counting at 0 to counting at 1: rows 0 to 9 become 1 to 10.
    const double range[2] = {double(first) + 1, double(last) + 1};
    // This also drops the types and labelled columns left by readMetadata(); the mappings and the
    // date sets stay.
    clearData();
    void* messages = nullptr;
    int32_t messageCount = 0;
    double* numbers = nullptr;
    int32_t numberRows = 0, numberCols = 0;
    void* texts = nullptr;
    int32_t textRows = 0, textCols = 0;
    void* names = nullptr;
    int32_t nameCount = 0;
    m_status = rs_orvik_data_ex(
        mainWorkspace(), file.constData(), catalog.isEmpty() ? nullptr : catalog.constData(),
        kEncoding, &messages, &messageCount, &numbers, &numberRows, &numberCols, &texts, &textRows,
        &textCols, flag ? 1 : 0, &names, &nameCount, range, strings.data(), int32_t(strings.size()),
        numeric.data(), int32_t(numeric.size()), &ReadStatReader::progressCallback, this,
        nullptr);
    // The results are wrapped whatever the status, so the messages of a failed read can be shown.
    // Outputs the layer left untouched are still null and give null views.
    replace(m_errorMessages, ownedView("errorMessages", messages, messageCount, 1, STRARRAY));
    setHeader(ownedView("hdrdata", names, 1, nameCount, STRARRAY));
    setMatrixData(ownedView("matdata", numbers, numberRows, numberCols, MAT));
    setStringArrayData(ownedView("sadata", texts, textRows, textCols, STRARRAY));
    return m_status == 0;
}

// The kind passed on is 0 for a plain number, 1 for a date and 2 for a date with time. A column
// counts as date-time only if it is also among the date columns, and column is the file's index,
// not the block's.
QString ReadStatReader::numberText(double x, int column) const {
    const int32_t kind = !m_dateColumns.contains(column) ? 0 : isDateTimeColumn(column) ? 2 : 1;
    char text[64];
    const int32_t length = rs_orvik_cell_text(mainWorkspace(), x, kind, text, sizeof text);
    // The length is capped at 63, the buffer less its terminator, so a longer reported length
    // cannot read past the buffer.
    return QString::fromUtf8(text, std::min<int>(length, int(sizeof text) - 1));
}

// Ownership passes to the caller, and the field becomes null, so neither clearData() nor the
// destructor deletes the view again.
SymbolView* ReadStatReader::takeErrorMessages() {
    return std::exchange(m_errorMessages, nullptr);
}

SymbolView* ReadStatReader::takeLookupIndexes() {
    return std::exchange(m_lookupIndexes, nullptr);
}

// A column without labels, or one whose labels were skipped, gets a default-made mapping.
ColumnMapping ReadStatReader::columnMapping(int column) const {
    return m_columnMappings.value(column);
}

// The pointers are set to null because the reader lives on and is filled again; a second call then
// deletes nothing twice.
void ReadStatReader::clearData() {
    delete m_errorMessages;
    m_errorMessages = nullptr;
    delete m_lookupIndexes;
    m_lookupIndexes = nullptr;
    AbstractImportReader::clearData();
}

// A static function, because the layer takes a plain function pointer; the reader passed as
// context by readData() leads back to the object.
int ReadStatReader::progressCallback(double progress, void* context) {
    if (!context) return 0;
    return static_cast<ReadStatReader*>(context)->onProgress(progress);
}

// The signal is emitted in the thread that runs readData(), in the middle of the layer's call. The
// result is always 0, so receivers cannot influence the read through it.
int ReadStatReader::onProgress(double progress) {
    emit stepProgressChanged(progress);
    return 0;
}
