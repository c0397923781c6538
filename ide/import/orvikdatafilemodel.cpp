// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "import_sniff.h"
#include "value.h"

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "import/orvikdatafilemodel.h"
#include "import/orvikdatareader.h"

// The reader gets no parent, so the destructor has to delete it.
ORVIKDataFileModel::ORVIKDataFileModel(const QString& filePath, QObject* parent)
    : AbstractFileModel(filePath, parent), m_reader(new ORVIKDataReader(filePath)) {
    // Direct connections make the reset begin and end inside the two emissions, so whatever the
    // emitter changes between them lies within the reset.
    connect(this, &ORVIKDataFileModel::dimensionsAboutToChange, this,
            &ORVIKDataFileModel::beginResetModel, Qt::DirectConnection);
    connect(this, &ORVIKDataFileModel::dimensionsChanged, this, &ORVIKDataFileModel::endResetModel,
            Qt::DirectConnection);
    // The kind is told once the worker is done, on this thread: a dialog
    // that follows it changes the model's flags, which the worker reads.
    connect(
        this, &AbstractFileModel::endLoadPreview, this,
        [this] {
            // The dimensions are set up before the kind is announced, so a receiver of
            // forceImportType finds them ready.
            initDimensions();
            if (m_forcedKind) emit forceImportType(m_forcedKind);
        },
        Qt::DirectConnection);
}

ORVIKDataFileModel::~ORVIKDataFileModel() {
    delete m_reader;
}

SymbolView* ORVIKDataFileModel::dimensionSource() const {
    return const_cast<SymbolView*>(textView());
}

// Reads the value first and asks for names and types only when there is one. The reader is
// returned but stays owned by this model.
AbstractImportReader* ORVIKDataFileModel::loadData() {
    // Cleared first, so that a load that fails does not announce the kind of an earlier one.
    m_forcedKind = 0;
    m_reader->read(m_columnInfo);
    if (!m_reader->matrixData() && !m_reader->stringArrayData()) return nullptr;
    replaceHeaderView(SymbolUtil::stringListView("headers", m_reader->columnNames()));
    const QList<int> types = m_reader->columnTypes();
    // For a file without variable types the list is empty and this loop does nothing; the column
    // info may then still be empty and is filled below with one type for all columns.
    for (int i = 0; i < types.size(); ++i) m_columnInfo.setColumnType(i, types.at(i));
    // read() clears both views and then sets one of them, so this picks the one that was loaded.
    const SymbolView* data =
        m_reader->stringArrayData() ? m_reader->stringArrayData() : m_reader->matrixData();
    const int n = int(data->cols);
    const int code = m_reader->typeCode();
    ImportFlags kind;
    if (code != STRING && code != STRARRAY) {
        if (m_columnInfo.isEmpty()) m_columnInfo.resetColumnTypes(n, NumberColumn);
        kind = ImportAsMatrix;
    } else {
        if (m_columnInfo.isEmpty()) m_columnInfo.resetColumnTypes(n, StringColumn);
        kind = ImportAsStringArray;
    }
    m_forcedKind = kind;
    // The flags are set here during the load, while the signal waits for endLoadPreview through
    // m_forcedKind.
    setImportFlags(kind);
    return m_reader;
}
