// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "dynarray.h"
#include "import_sniff.h"
#include "value.h"

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/bridgeutils.h"
#include "import/importsupport.h"
#include "import/xlsreader.h"
#include "preferences/preferencesdata.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLibrary>
#include <QtCore/QMutex>

#include <cstdlib>

namespace {

// The workbook library's entries that the reader calls, resolved by name.
struct Workbook {
    using Create = void* (*)();
    Create createBook = nullptr;
    Create createXMLBook = nullptr;
    int (*load)(void*, const char*) = nullptr;
    void (*release)(void*) = nullptr;
    int (*sheetCount)(void*) = nullptr;
    void* (*getSheet)(void*, int) = nullptr;
    int (*dateUnpack)(void*, double, int*, int*, int*, int*, int*, int*, int*) = nullptr;
    int (*lastRow)(void*) = nullptr;
    int (*lastCol)(void*) = nullptr;
    void (*filledExtent)(void*, int, int, int*, int*) = nullptr;
    int (*cellType)(void*, int, int) = nullptr;
    double (*readNum)(void*, int, int, void**) = nullptr;
    int (*isDate)(void*, int, int) = nullptr;
    const char* (*readStr)(void*, int, int, void**) = nullptr;
    int (*readBool)(void*, int, int, void**) = nullptr;
    const char* (*sheetName)(void*) = nullptr;

    // Every book and sheet entry present (the factories are checked where
    // they are used).
    bool complete() const {
        return load && release && sheetCount && getSheet && dateUnpack && lastRow && lastCol &&
               filledExtent && cellType && readNum && isDate && readStr && readBool && sheetName;
    }
};

template <typename F> void resolve(QLibrary& library, F& entry, const char* name) {
    entry = reinterpret_cast<F>(library.resolve(name));
}

// The library's entries, resolved once for the library loaded; null when
// it cannot be loaded or lacks an entry.
const Workbook* workbook() {
    const QString path = QDir::cleanPath(QStringLiteral("%1/libxl").arg(engineHomeDirectory()));
    QLibrary* library = engineHomeLibrary(path);
    if (!library) return nullptr;
    static QMutex mutex;
    static QHash<QLibrary*, Workbook> resolved;
    QMutexLocker lock(&mutex);
    auto it = resolved.find(library);
    if (it == resolved.end()) {
        Workbook w;
        resolve(*library, w.createBook, "xlCreateBookA");
        resolve(*library, w.createXMLBook, "xlCreateXMLBookA");
        resolve(*library, w.load, "xlBookLoadA");
        resolve(*library, w.release, "xlBookReleaseA");
        resolve(*library, w.sheetCount, "xlBookSheetCountA");
        resolve(*library, w.getSheet, "xlBookGetSheetA");
        resolve(*library, w.dateUnpack, "xlBookDateUnpackA");
        resolve(*library, w.lastRow, "xlSheetLastRowA");
        resolve(*library, w.lastCol, "xlSheetLastColA");
        resolve(*library, w.filledExtent, "xlSheetFilledExtentA");
        resolve(*library, w.cellType, "xlSheetCellTypeA");
        resolve(*library, w.readNum, "xlSheetReadNumA");
        resolve(*library, w.isDate, "xlSheetIsDateA");
        resolve(*library, w.readStr, "xlSheetReadStrA");
        resolve(*library, w.readBool, "xlSheetReadBoolA");
        resolve(*library, w.sheetName, "xlSheetNameA");
        it = resolved.insert(library, w);
    }
    return it->complete() ? &*it : nullptr;
}

QString decode(const char* text) {
    return text ? PreferencesData::instance().decode(text) : QString();
}

enum { NumberCell = 1, StringCell = 2, BooleanCell = 3, BlankCell = 4, ErrorCell = 5 };

// The rows and columns from A1 to the last cell that holds a value: blank
// cells that only carry a style (a whole sheet formatted) do not count.
QPair<int, int> usedSize(const Workbook* w, void* sheet) {
    const int rows = w->lastRow(sheet), cols = w->lastCol(sheet);
    if (rows <= 0 || cols <= 0) return {0, 0};
    int row = 0, col = 0;
    w->filledExtent(sheet, rows - 1, cols - 1, &row, &col);
    if (row == 0 && col == 0) {
        const int t = w->cellType(sheet, 0, 0);
        if (t == 0 || t == BlankCell) return {0, 0};
    }
    return {row + 1, col + 1};
}

} // namespace

XLSReader::XLSReader(const QString& fileName, QObject* parent)
    : AbstractImportReader(fileName, parent) {}

XLSReader::~XLSReader() {
    if (m_book)
        if (const Workbook* w = workbook()) w->release(m_book);
    m_sheetCache.clear();
}

void* XLSReader::book() {
    const Workbook* w = workbook();
    if (!w) return nullptr;
    if (m_book) return m_book;
    const bool older =
        QFileInfo(m_fileName).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
    const Workbook::Create create = older ? w->createBook : w->createXMLBook;
    if (!create) return nullptr;
    void* book = create();
    if (!book) return nullptr;
    if (!w->load(book, QFile::encodeName(m_fileName).constData())) {
        w->release(book);
        return nullptr;
    }
    m_book = book;
    return m_book;
}

QList<SheetInfo> XLSReader::sheets(int* firstNonEmpty) {
    QList<SheetInfo> list;
    void* b = book();
    if (!b) return list;
    const Workbook* w = workbook();
    bool found = false;
    const int n = w->sheetCount(b);
    for (int i = 0; i < n; ++i) {
        void* sheet = w->getSheet(b, i);
        if (!sheet) continue;
        const auto [rows, cols] = usedSize(w, sheet);
        if (firstNonEmpty && !found && rows != 0 && cols != 0) {
            *firstNonEmpty = i;
            found = true;
        }
        QString name = decode(w->sheetName(sheet));
        if (name.isEmpty()) name = QStringLiteral("Sheet %1").arg(list.size() + 1);
        list.append({name, rows, cols});
    }
    if (firstNonEmpty && !found && !list.isEmpty()) *firstNonEmpty = 0;
    return list;
}

QString XLSReader::cellText(int row, int column, void* sheet, void* b) {
    const Workbook* w = workbook();
    if (!w) return QString();
    switch (w->cellType(sheet, row, column)) {
    case NumberCell: {
        const double x = w->readNum(sheet, row, column, nullptr);
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
        if (w->isDate(sheet, row, column) &&
            w->dateUnpack(b, x, &year, &month, &day, &hour, &minute, &second, &msec))
            return QString::asprintf("%02d/%02d/%04d %02d:%02d:%02d.%03d", month, day, year, hour,
                                     minute, second, msec);
        return QString::number(x, 'g', 15);
    }
    case StringCell:
        return decode(w->readStr(sheet, row, column, nullptr));
    case BooleanCell:
        return w->readBool(sheet, row, column, nullptr) ? QStringLiteral("1") : QStringLiteral("0");
    case ErrorCell:
        emit errorCellFound(row, column);
        return QString();
    default:
        return QString();
    }
}

bool XLSReader::readSheet(const ImportHeaderColumnInfo& columns, int sheetIndex, int first,
                          int last) {
    Q_UNUSED(first)
    clearData();
    void* b = book();
    if (!b) return false;
    const Workbook* w = workbook();
    void* sheet = w->getSheet(b, sheetIndex);
    if (!sheet) return true;
    auto [rows, cols] = usedSize(w, sheet);
    if (last > 0 && rows > last) rows = last;

    const int headerRow = columns.headerRow();
    if (headerRow >= 0 && rows > headerRow) {
        QStringList names;
        for (int c = 0; c < cols; ++c) names << decode(w->readStr(sheet, headerRow, c, nullptr));
        setHeader(SymbolUtil::stringListView("hdrdata", names));
    }

    if (m_sheetCache.contains(sheetIndex)) {
        for (const QPair<int, int>& cell : m_sheetErrors.value(sheetIndex))
            emit errorCellFound(cell.first, cell.second);
    } else {
        QList<QPair<int, int>> errors;
        const QMetaObject::Connection collect = connect(
            this, &XLSReader::errorCellFound, this,
            [&errors](int row, int col) { errors.append(qMakePair(row, col)); },
            Qt::DirectConnection);
        DynamicStringArray texts{};
        const int64_t wanted = int64_t(columns.columnCount()) * rows;
        if (dynamic_sa_init_n(&texts, uint64_t(std::max<int64_t>(wanted, 1))) != 0) return false;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns.columnCount(); ++c) {
                const QByteArray text = cellText(r, c, sheet, b).toUtf8();
                if (dynamic_sa_add_n(&texts, text.constData(), text.size()) != 0) {
                    dynamic_sa_free(&texts);
                    return false;
                }
            }
            if (r % 10 == 0) emit stepProgressChanged(double(r) / rows);
        }
        disconnect(collect);
        m_sheetErrors.insert(sheetIndex, errors);
        // No engine string array is built from no text: the builder
        // divides by the row count. The sheet then has no string data.
        if (texts.count == 0 || rows < 1) {
            dynamic_sa_free(&texts);
            return true;
        }
        auto* value = new ValueDescriptor{};
        if (dynamic_sa_squeeze_ex(&texts, value, rows) != 0) {
            dynamic_sa_free(&texts);
            delete value;
            return false;
        }
        m_sheetCache.insert(sheetIndex,
                            std::shared_ptr<ValueDescriptor>(value, [](ValueDescriptor* v) {
                                std::free(v->data);
                                delete v;
                            }));
    }
    setStringArrayData(new SymbolView(QStringLiteral("sadata"),
                                      m_sheetCache.value(sheetIndex).get(), false, false, false));
    return true;
}
