// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "import_sniff.h"

#include "data/symbolview.h"
#include "import/importsupport.h"
#include "import/readstatfilemodel.h"
#include "import/readstatreader.h"

ReadStatFileModel::ReadStatFileModel(const QString& filePath, QObject* parent)
    : AbstractFileModel(filePath, parent), m_reader(new ReadStatReader(filePath)) {
    connect(m_reader, &AbstractImportReader::stepProgressChanged, this,
            &ReadStatFileModel::updateProcessingStepProgress);
}

ReadStatFileModel::~ReadStatFileModel() {
    delete m_reader;
}

void ReadStatFileModel::reportMessages() {
    const SymbolView* messages = m_reader->errorMessages();
    QString text;
    for (qint64 r = 0; messages && r < messages->rows; ++r)
        text +=
            QStringLiteral("Error: %1:\n").arg(messages->cellValue(r, 0, General, 15).toString());
    if (!text.isEmpty()) emit loadingError(text);
}

AbstractImportReader* ReadStatFileModel::loadData() {
    if (!m_reader->readMetadata()) {
        reportMessages();
        return nullptr;
    }
    const SymbolView* types = m_reader->matrixData();
    if (!types) return nullptr;
    for (qint64 i = 0; i < types->rows; ++i)
        m_columnInfo.setColumnType(int(i), int(viewNumber(types, i)));
    // The layer numbers its labelled columns from 0, as the reader's
    // mappings do.
    const SymbolView* labelled = m_reader->lookupIndexes();
    for (qint64 i = 0; labelled && i < labelled->rows; ++i) {
        const int column = int(viewNumber(labelled, i));
        m_columnInfo.setColumnType(column, CategoryColumn);
        m_columnMappings.insert(column, m_reader->columnMapping(column));
    }
    // Every column as text, dates too: a date column read as numbers would
    // land in the numeric block, and the texts' columns would no longer be
    // the file's.
    ImportHeaderColumnInfo copy = m_columnInfo;
    copy.replaceColumnTypes({NumberColumn, DateColumn}, StringColumn);
    m_reader->readData(copy, 0, 0, true);
    if (!m_reader->matrixData() && !m_reader->stringArrayData()) return nullptr;
    reportMessages();
    return m_reader;
}
