// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "dynarray.h"
#include "enorvik_args.h"
#include "value.h"

#include "data/symbolview.h"
#include "import/abstractimportreader.h"

#include <QtCore/QFile>

#include <algorithm>
#include <utility>

AbstractImportReader::AbstractImportReader(const QString& fileName, QObject* parent)
    : QObject(parent), m_fileName(fileName) {}

AbstractImportReader::~AbstractImportReader() {
    // Deleting a null slot does nothing, so views already taken by a caller are not touched here.
    delete m_stringArrayData;
    delete m_matrixData;
    delete m_header;
}

void AbstractImportReader::clearData() {
    delete m_header;
    // Each slot is nulled so that neither a second clear nor the destructor deletes the same view
    // again.
    m_header = nullptr;
    delete m_matrixData;
    m_matrixData = nullptr;
    delete m_stringArrayData;
    m_stringArrayData = nullptr;
}

void AbstractImportReader::replace(SymbolView*& slot, SymbolView* view) {
    // Without this test, setting the view already held would delete it and keep a dangling
    // pointer.
    if (slot == view) return;
    delete slot;
    slot = view;
}

// The exchange empties the slot as it returns the pointer, so a later clear, replacement or
// destructor cannot delete what the caller now owns; a second take returns null.
SymbolView* AbstractImportReader::takeHeader() {
    return std::exchange(m_header, nullptr);
}

SymbolView* AbstractImportReader::takeMatrixData() {
    return std::exchange(m_matrixData, nullptr);
}

SymbolView* AbstractImportReader::takeStringArrayData() {
    return std::exchange(m_stringArrayData, nullptr);
}

void AbstractImportReader::setHeader(SymbolView* view) {
    replace(m_header, view);
}

void AbstractImportReader::setMatrixData(SymbolView* view) {
    replace(m_matrixData, view);
}

void AbstractImportReader::setStringArrayData(SymbolView* view) {
    replace(m_stringArrayData, view);
}

SymbolView* AbstractImportReader::readLines(int maxLines) const {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    DynamicStringArray lines{};
    if (dynamic_sa_init(&lines) != 0) return nullptr;
    // A shorter file ends the loop early; a maxLines of 0 or less reads nothing and leads to the
    // null return below.
    for (int i = 1; i <= maxLines && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine();
        if (dynamic_sa_add_n(&lines, line.constData(), line.size()) != 0) {
            dynamic_sa_free(&lines);
            return nullptr;
        }
    }
    // No engine string array is built from no line: the builder divides by
    // the row count.
    const int64_t count = int64_t(lines.count);
    if (count == 0) {
        dynamic_sa_free(&lines);
        return nullptr;
    }
    auto* value = new ValueDescriptor{};
    if (dynamic_sa_squeeze_ex(&lines, value, count) != 0) {
        dynamic_sa_free(&lines);
        delete value;
        return nullptr;
    }
    return new SymbolView(QStringLiteral("sadata"), value, true, false, false);
}

std::vector<std::vector<std::string>> AbstractImportReader::stringRows(int first, int last) const {
    std::vector<std::vector<std::string>> rows;
    const SymbolView* view = m_stringArrayData;
    if (!view) return rows;
    const qint64 count = view->rows;
    const qint64 start = std::max(first, 0);
    // With 10 rows, (0, 0) gives all of them, (5, 3) gives 5 to 9, (2, 6) gives 2 to 5, and a last
    // of 20 stops after row 9.
    const qint64 end = (start < last && last < count) ? last : count;
    // A first at or beyond the row count yields no rows; returning here also keeps a negative
    // difference from becoming a huge size_t in the reserve below.
    if (start >= end) return rows;
    rows.reserve(size_t(end - start));
    for (qint64 r = start; r < end; ++r) {
        std::vector<std::string> row;
        row.reserve(size_t(view->cols));
        for (qint64 c = 0; c < view->cols; ++c)
            row.push_back(view->cellValue(r, c, Character, 15).toString().toUtf8().toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}
