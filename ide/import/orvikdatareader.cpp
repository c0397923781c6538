// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik.h"
#include "import_sniff.h"
#include "value.h"

#include "data/privateworkspace.h"
#include "data/symbolview.h"
#include "engine/bridgeutils.h"
#include "engine/expressionevaluator.h"
#include "import/orvikdatareader.h"

#include <QtCore/QFileInfo>

#include <cmath>
#include <memory>

namespace {

// Both close every file of the workspace, open the data set for reading,
// end the run without a value when it cannot be opened, and return the
// names or the type numbers of its variables.
const char* const NamesPreamble =
    "proc getnameff(dataset);local names,fp; closeall; fp = dataopen(dataset, \"read\"); if fp < "
    "0;end;endif; names = getnamef(fp); call close(fp);retp(names);endp;";
const char* const TypesPreamble =
    "proc vartypeff(dataset);local types,fp; closeall; fp = dataopen(dataset, \"read\"); if fp < "
    "0;end;endif; types = vartypef(fp); call close(fp);retp(types);endp;";

} // namespace

// The private workspace lives as long as the reader and serves its three evaluations: value, names
// and types.
ORVIKDataReader::ORVIKDataReader(const QString& filePath, QObject* parent)
    : AbstractImportReader(filePath, parent) {
    // The random name keeps the workspaces of several readers apart, so the closeall in one
    // reader's procedures leaves the files of another alone.
    m_workspace = ORVIK_NewWorkspace(randomAlphaNumString(16).toLatin1().constData());
}

ORVIKDataReader::~ORVIKDataReader() {
    if (m_workspace) ORVIK_FreeWorkspace(m_workspace);
}

// Backslashes are doubled before quotes are escaped; the other way round, the backslash put before
// a quote would itself be doubled. C:\data\a.dat becomes "C:\\data\\a.dat", with the quotes as
// part of the result.
QString ORVIKDataReader::pathConstant(const QString& path) {
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool ORVIKDataReader::read(const ImportHeaderColumnInfo& columns) {
    AbstractImportReader::clearData();
    // The last suffix decides, in any case: A.DAT is read with loadd, a.fmt with dataload.
    const QString suffix = QFileInfo(m_fileName).suffix().toLower();
    const QString function = (suffix == QLatin1String("dat") || suffix == QLatin1String("odat"))
                                 ? QStringLiteral("loadd")
                                 : QStringLiteral("dataload");
    ExpressionEvaluator evaluator;
    SymbolView* value = evaluateInPrivateWorkspace(
        &evaluator, function + QLatin1Char('(') + pathConstant(m_fileName) + QLatin1Char(')'),
        QString(), m_workspace);
    if (!value) return false;
    // The import kind has to be set before the call. For 1 and 0 the value is handed to the
    // reader's data; any other kind leaves it without an owner, so it is deleted here.
    switch (columns.importKind()) {
    case 1:
        setMatrixData(value);
        break;
    case 0:
        setStringArrayData(value);
        break;
    default:
        delete value;
        return false;
    }
    // Keeps the low seven bits of the type, so 145 (128 + 17) would be stored as 17.
    m_typeCode = int(value->type & 127);
    return true;
}

// Opens the file anew through the procedure in the preamble, independently of read(). A run that
// ends without a value gives an empty list.
QStringList ORVIKDataReader::columnNames() {
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolView> value(evaluateInPrivateWorkspace(
        &evaluator, QStringLiteral("getnameff(%1)").arg(pathConstant(m_fileName)),
        QString::fromLatin1(NamesPreamble), m_workspace));
    QStringList names;
    if (!value) return names;
    names.reserve(int(value->rows));
    for (qint64 r = 0; r < value->rows; ++r) {
        const QVariant cell = value->cellValue(r, 0, General, 15);
        // A cell that has no text still adds an empty name, so that name i stays with column i.
        names << (cell.canConvert<QString>() ? cell.toString() : QString());
    }
    return names;
}

QList<int> ORVIKDataReader::columnTypes() {
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolView> value(evaluateInPrivateWorkspace(
        &evaluator, QStringLiteral("vartypeff(%1)").arg(pathConstant(m_fileName)),
        QString::fromLatin1(TypesPreamble), m_workspace));
    QList<int> types;
    if (!value) return types;
    types.reserve(int(value->rows));
    for (qint64 r = 0; r < value->rows; ++r) {
        bool ok = false;
        const double x = value->cellValue(r, 0, General, 15).toDouble(&ok);
        // The finite check comes before the cast, because converting a NaN or an infinity to int
        // is undefined. Fractions are cut off (2.9 gives 2), and a cell without a usable number
        // counts as 0 and keeps its place.
        types << (ok && std::isfinite(x) ? int(std::trunc(x)) : 0);
    }
    return types;
}
