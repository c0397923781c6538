// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "import_sniff.h"

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "import/importsupport.h"
#include "import/csvfilemodel.h"
#include "import/csvreader.h"

#include <QtCore/QFile>

#include <cstring>

namespace {

// A character as the text between the double quotes of a control line.
QString quoted(char c) {
    if (c == '\t') return QStringLiteral("\\t");
    return SymbolUtil::escapeString(QString(QChar::fromLatin1(c)));
}

} // namespace

CSVFileModel::CSVFileModel(const QString& filePath, QObject* parent)
    : AbstractFileModel(filePath, parent), m_reader(new CSVReader(filePath)) {
    qRegisterMetaType<CSVDialect>("struct CSVDialect");
    qRegisterMetaType<CSVDialect>("CSVDialect");
    // Before the first sniff the dialect is the sniffer's default.
    csv_dialect_defaults(&m_dialect);
    connect(this, SIGNAL(beginLoadPreview()), this, SLOT(readDialect()));
}

CSVFileModel::~CSVFileModel() {
    delete m_reader;
}

bool CSVFileModel::initializeReader() {
    if (CSVReader::isLoaderAvailable()) return true;
    setError(QStringLiteral("Could not load dlcsvload symbol"), 0);
    return false;
}

void CSVFileModel::readDialect() {
    CSVSniffer sniffer;
    m_dialect = sniffer.sniffFile(filePath().toUtf8().toStdString(), 200);
    if (m_dialect.delimiter == 0) m_dialect.delimiter = ',';
    emit dialectChanged(m_dialect);
}

void CSVFileModel::setDialect(QChar delimiter, QChar quote) {
    beginResetModel();
    ImportHeaderColumnInfo fresh(m_columnInfo.importKind());
    setHeaderInfo(fresh);
    m_dialect.delimiter = delimiter.unicode() < 256 ? char(delimiter.unicode()) : 0;
    m_dialect.quoteChar = quote.unicode() < 256 ? char(quote.unicode()) : 0;
    process();
    endResetModel();
}

ImportHeaderColumnInfo CSVFileModel::loadPreviewRows() {
    {
        ImportHeaderColumnInfo everyFieldText(0);
        const int start = startRow();
        m_reader->read(everyFieldText, m_dialect, start, start + 200);
    }
    setProcessingStep(StepAnalyzingSample);
    const SniffRows rows = m_reader->stringRows(0, 0);
    try {
        return guess_column_types(rows, m_missingValueText.toUtf8().toStdString(), 1.0);
    } catch (const std::out_of_range&) {
        // Ragged rows the guesser cannot take: no column information.
        return ImportHeaderColumnInfo(-1);
    }
}

AbstractImportReader* CSVFileModel::loadData() {
    if (m_columnInfo.isEmpty()) return nullptr;
    // Category and date columns are read as texts as well: the loader skips
    // fields of no listed kind, and the texts' columns would no longer be
    // the file's.
    ImportHeaderColumnInfo columns = m_columnInfo;
    columns.replaceColumnTypes({CategoryColumn, DateColumn}, StringColumn);
    m_reader->read(columns, m_dialect, 0, 0);
    if (const SymbolView* messages = m_reader->errorMessages()) {
        const SymbolView* codes = m_reader->errorCodes();
        QString text;
        for (qint64 r = 0; r < messages->rows; ++r) {
            const int code = codes && r < codes->rows ? int(viewNumber(codes, r, 0)) : 0;
            // The loader's first report row names the input (code 0): it is
            // no error.
            if (code == 0) continue;
            text += QStringLiteral("Error [%1]: %2:\n\t%3\n")
                        .arg(code)
                        .arg(messages->cellValue(r, 0, General, 15).toString(),
                             messages->cellValue(r, 1, General, 15).toString());
            if (codes && r < codes->rows) {
                const int row = int(viewNumber(codes, r, 3)) - 1;
                const int column = int(viewNumber(codes, r, 4)) - 1;
                if (row > 0 && column > 0) m_errorCells.append(qMakePair(row, column));
            }
        }
        if (!text.isEmpty()) emit loadingError(text);
    }
    if (!m_reader->stringArrayData() && !m_reader->matrixData()) {
        // Nothing the loader could split: the file's first raw lines (as
        // many as a preview shows) as one text column, when there are any.
        SymbolView* lines = m_reader->readLines(200);
        if (lines && lines->rows > 0) {
            setLoadedSize(lines->rows, 1);
            replaceTextView(lines);
            ImportHeaderColumnInfo fresh(m_columnInfo.importKind());
            m_columnInfo = fresh;
            m_columnInfo.setColumnType(0, StringColumn);
        } else {
            delete lines;
        }
    }
    return m_reader;
}

QString CSVFileModel::generateControlCode(QString structName) {
    QString code;
    // A delimiter of 0 is the loader's comma: no line for it either.
    if (m_dialect.delimiter != ',' && m_dialect.delimiter != 0)
        code += structName + QStringLiteral(".csv.delimiter = \"") + quoted(m_dialect.delimiter) +
                QStringLiteral("\";\n");
    if (m_dialect.quoteChar != 0 && m_dialect.quoteChar != '"')
        code += structName + QStringLiteral(".csv.quotechar = \"") + quoted(m_dialect.quoteChar) +
                QStringLiteral("\";\n");
    return code;
}
