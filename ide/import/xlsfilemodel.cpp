// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "import_sniff.h"

#include "engine/bridgeutils.h"
#include "import/xlsfilemodel.h"

#include <QtCore/QDir>

#include <stdexcept>

XLSFileModel::XLSFileModel(const QString& filePath, QObject* parent)
    : AbstractFileModel(filePath, parent), m_reader(new XLSReader(filePath)) {
    // Error cells are collected on the reading thread as they are met.
    connect(
        m_reader, &XLSReader::errorCellFound, this,
        [this](int row, int column) { m_errorCells.append(qMakePair(row, column)); },
        Qt::DirectConnection);
    connect(m_reader, &AbstractImportReader::stepProgressChanged, this,
            &XLSFileModel::updateProcessingStepProgress);
}

XLSFileModel::~XLSFileModel() {
    delete m_reader;
}

bool XLSFileModel::initializeReader() {
    clearError();
    if (m_reader->isBookAvailable()) return true;
    const QString library =
        QDir::cleanPath(QStringLiteral("%1/libxl.%2").arg(engineHomeDirectory(), "so"));
    setError(QStringLiteral("Could not load %1").arg(library), 0);
    return false;
}

void XLSFileModel::setSheet(int index) {
    m_sheet = index;
    setHeaderInfo(ImportHeaderColumnInfo(-1));
    beginResetModel();
    process();
    endResetModel();
}

ImportHeaderColumnInfo XLSFileModel::loadPreviewRows() {
    if (m_sheets.isEmpty() && m_sheet < 0) {
        setProcessingStep(StepReadingSheets);
        m_sheets = m_reader->sheets(&m_sheet);
        QStringList labels;
        for (const SheetInfo& sheet : qAsConst(m_sheets))
            labels << QStringLiteral("%1 [%2x%3]").arg(sheet.name).arg(sheet.rows).arg(sheet.cols);
        emit sheetsFound(labels);
    }
    ImportHeaderColumnInfo fresh(-1);
    if (m_sheet < 0 || m_sheet >= m_sheets.size()) return fresh;
    fresh.resetColumnTypes(m_sheets.at(m_sheet).cols, StringColumn);
    setProcessingStep(StepReadingHeader);
    m_reader->readSheet(fresh, m_sheet, 0, 0);
    setProcessingStep(StepAnalyzingSample);
    const int start = startRow();
    const SniffRows rows = m_reader->stringRows(start, start + 200);
    try {
        return guess_column_types(rows, m_missingValueText.toUtf8().toStdString(), 1.0);
    } catch (const std::out_of_range&) {
        return fresh;
    }
}

AbstractImportReader* XLSFileModel::loadData() {
    ImportHeaderColumnInfo copy = m_columnInfo;
    copy.replaceColumnType(NumberColumn, StringColumn);
    m_reader->readSheet(copy, m_sheet, 0, 0);
    return m_reader;
}

QString XLSFileModel::generateControlCode(QString structName) {
    if (m_sheet <= 0) return QString();
    return structName + QStringLiteral(".xls.sheet = ") + QString::number(m_sheet + 1) +
           QStringLiteral(";\n");
}
