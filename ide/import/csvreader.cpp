// The engine's headers come before any Qt header (see CMakeLists.txt).
#include "enorvik_args.h"
#include "import_sniff.h"
#include "value.h"

#include "data/symbolutil.h"
#include "data/symbolview.h"
#include "engine/bridgeutils.h"
#include "import/csvreader.h"
#include "import/importsupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLibrary>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// An 8-byte argument cell: a double, or a character as its first byte.
union Cell {
    double number;
    char bytes[8];
    uint64_t bits;
};

Cell number(double x) {
    Cell c{};
    c.number = x;
    return c;
}

Cell character(char ch) {
    Cell c{};
    c.bytes[0] = ch;
    return c;
}

void* address(const Cell& c) {
    return reinterpret_cast<void*>(uintptr_t(c.bits));
}

int64_t count(const Cell& c) {
    return c.number > 0 ? int64_t(c.number) : 0;
}

// The outputs of one loader call: every block address and count.
struct Outputs {
    Cell status, codes, messages, errorCount;
    Cell names, nameCount, lookup, lookupCount;
    Cell strings, stringRows, stringCols, matrix, matrixRows, matrixCols;
};

// A field list as the loader reads it: field numbers from 1 as doubles; a
// single 0 (with count 0) for an empty list, since the loader reads the
// first element of every list it is given.
std::vector<double> fieldList(const std::vector<int32_t>& columns) {
    std::vector<double> list;
    list.reserve(columns.size());
    for (int32_t column : columns) list.push_back(double(column) + 1);
    if (list.empty()) list.push_back(0);
    return list;
}

void freeBlock(const Cell& c) {
    std::free(address(c));
}

// A view that owns the loader's block; null (and the block freed) when the
// block is missing or the size is empty.
SymbolView* ownedView(const char* name, const Cell& block, int64_t rows, int64_t cols, int type) {
    void* data = address(block);
    if (!data) return nullptr;
    if (rows < 1 || cols < 1) {
        std::free(data);
        return nullptr;
    }
    return SymbolUtil::rawSymbolView(name, data, rows, cols, type);
}

} // namespace

CSVReader::CSVReader(const QString& fileName, QObject* parent)
    : AbstractImportReader(fileName, parent) {}

CSVReader::~CSVReader() {
    delete m_errorCodes;
    delete m_errorMessages;
    delete m_lookup;
}

CSVReader::LoaderFunction CSVReader::loaderFunction() {
    const QString name = QStringLiteral("lib") + QStringLiteral("orvik");
    const QString path = QDir::cleanPath(engineHomeDirectory() + QDir::separator() + name);
    QLibrary* library = engineHomeLibrary(path);
    return library ? reinterpret_cast<LoaderFunction>(library->resolve("dlcsvload")) : nullptr;
}

bool CSVReader::read(const ImportHeaderColumnInfo& columns, const CSVDialect& dialect, int first,
                     int last) {
    clearData();
    const LoaderFunction loader = loaderFunction();
    if (!loader) return false;

    QByteArray file = QFile::encodeName(m_fileName);
    const double firstRecord = first + 1 > 0 ? double(first) + 1 : 1;
    const double recordCount = double(last) + 1 > firstRecord ? double(last) + 1 - firstRecord : -1;
    Cell delimiter = character(dialect.delimiter);
    Cell quote = character(dialect.quoteChar);

    // Without typed columns every field is read as kind 0; otherwise only
    // the string and number columns are read (categories and dates not).
    const bool untyped = columns.isEmpty();
    std::vector<double> stringFields =
        fieldList(untyped ? std::vector<int32_t>{} : columns.columnsOfType(0));
    std::vector<double> numberFields =
        fieldList(untyped ? std::vector<int32_t>{} : columns.columnsOfType(1));
    std::vector<double> noFields{0};
    Cell stringCount = number(untyped ? 0 : double(columns.columnsOfType(0).size()));
    Cell numberCount = number(untyped ? 0 : double(columns.columnsOfType(1).size()));
    Cell noCount = number(0);
    Cell defaultKind = number(untyped ? 0 : -1);

    auto call = [&](Outputs& out, double mode, double skip, double headerFlag, double firstRow,
                    double rows) {
        Cell modeCell = number(mode), skipCell = number(skip), headerCell = number(headerFlag);
        Cell firstCell = number(firstRow), rowsCell = number(rows);
        return loader(&out.status, &out.codes, &out.messages, &out.errorCount, file.data(),
                      &modeCell, &defaultKind, stringFields.data(), &stringCount,
                      numberFields.data(), &numberCount, noFields.data(), &noCount, &delimiter,
                      &quote, &skipCell, &headerCell, &firstCell, &rowsCell, &out.names,
                      &out.nameCount, &out.lookup, &out.lookupCount, &out.strings, &out.stringRows,
                      &out.stringCols, &out.matrix, &out.matrixRows, &out.matrixCols);
    };

    // The names line, when the table has a header row.
    if (columns.headerRow() >= 0) {
        Outputs out{};
        m_status = call(out, 0, dialect.skippedLines + columns.headerRow(), 1, 0, 0);
        setHeader(ownedView("hdrdata", out.names, 1, count(out.nameCount), STRARRAY));
        for (const Cell* block :
             {&out.codes, &out.messages, &out.lookup, &out.strings, &out.matrix})
            freeBlock(*block);
    }

    Outputs out{};
    m_status = call(out, columns.importKind(), dialect.skippedLines, 0, firstRecord, recordCount);
    freeBlock(out.names);
    const int64_t errors = count(out.errorCount);
    replace(m_errorCodes, ownedView("errorCodes", out.codes, errors, 5, MAT));
    replace(m_errorMessages, ownedView("errorMessages", out.messages, errors, 2, STRARRAY));
    setStringArrayData(
        ownedView("sadata", out.strings, count(out.stringRows), count(out.stringCols), STRARRAY));
    setMatrixData(
        ownedView("matdata", out.matrix, count(out.matrixRows), count(out.matrixCols), MAT));
    replace(m_lookup, ownedView("lookup", out.lookup, 3, count(out.lookupCount), MAT));
    return m_status < 11;
}

SymbolView* CSVReader::takeErrorCodes() {
    return std::exchange(m_errorCodes, nullptr);
}

SymbolView* CSVReader::takeErrorMessages() {
    return std::exchange(m_errorMessages, nullptr);
}

SymbolView* CSVReader::takeLookup() {
    return std::exchange(m_lookup, nullptr);
}

void CSVReader::clearData() {
    delete m_errorCodes;
    m_errorCodes = nullptr;
    delete m_errorMessages;
    m_errorMessages = nullptr;
    delete m_lookup;
    m_lookup = nullptr;
    AbstractImportReader::clearData();
}
