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
    // Number and date columns as numbers, the rest as texts: each block
    // keeps the file's order of its columns, and a cell's text is made from
    // its number as the layer's text read would make it.
    m_reader->readData(m_columnInfo, 0, 0, true);
    m_sources.clear();
    if (!m_reader->matrixData() && !m_reader->stringArrayData()) return nullptr;
    m_sources.resize(m_reader->numberColumns().size() + m_reader->textColumns().size());
    const auto place = [this](const QVector<int>& columns, bool number) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] >= 0 && columns[i] < m_sources.size())
                m_sources[columns[i]] = CellSource{number, i};
    };
    place(m_reader->numberColumns(), true);
    place(m_reader->textColumns(), false);
    reportMessages();
    return m_reader;
}

bool ReadStatFileModel::cellText(int row, int column, QVariant* text) const {
    // Every column of a read is in one of the blocks; outside them there is
    // no cell.
    if (column < 0 || column >= m_sources.size() || m_sources[column].index < 0) return false;
    const CellSource source = m_sources[column];
    if (source.number) {
        if (!numberView()) return false;
        *text = m_reader->numberText(viewNumber(numberView(), row, source.index), column);
        return true;
    }
    if (!textView()) return false;
    *text = textView()->cellValue(row, source.index, Compact, 15);
    // A labelled column reads its values' texts; the preview shows their
    // labels, as the loaded data does, and takes the label for the key.
    if (columnType(column) == CategoryColumn) {
        bool isNumber = false;
        const double value = text->toString().toDouble(&isNumber);
        const CategoryDefinitions mapping = columnMapping(column);
        if (isNumber) {
            for (const CategoryDefinition& entry : mapping.entries()) {
                if (entry.value() == value) {
                    *text = entry.label();
                    break;
                }
            }
        }
    }
    return true;
}
