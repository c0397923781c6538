// Reads spreadsheet books (.xls, .xlsx, .xlsm) through the workbook library
// "libxl" in the engine home directory: the sheet list, the names row of a
// sheet and the texts of all its cells. The texts of each sheet read are
// kept, so a later read of the sheet does not touch the file again.
#pragma once

#include "import/abstractimportreader.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <memory>

class ImportHeaderColumnInfo;
struct ValueDescriptor;

struct SheetInfo {
    QString name;
    int rows = 0;
    int cols = 0;
};

class XLSReader : public AbstractImportReader {
    Q_OBJECT

  public:
    explicit XLSReader(const QString& fileName, QObject* parent = nullptr);
    ~XLSReader() override;

    // The open book (opened on first use), or null when the library, its
    // factory or the file cannot be loaded; the next call tries again.
    void* book();
    bool isBookAvailable() { return book() != nullptr; }
    // The sheets in book order; firstNonEmpty (when given) gets the index of
    // the first sheet with rows and columns, 0 when there is none.
    QList<SheetInfo> sheets(int* firstNonEmpty = nullptr);
    // The names row and every cell text of a sheet, up to last rows when
    // last is positive. False without a book; true with no results for a
    // sheet the book does not have.
    bool readSheet(const ImportHeaderColumnInfo& columns, int sheet, int first, int last);
    QString cellText(int row, int column, void* sheet, void* book);

  signals:
    void errorCellFound(int row, int col);

  private:
    void* m_book = nullptr;
    QHash<int, std::shared_ptr<ValueDescriptor>> m_sheetCache;
    // The error cells of each cached sheet, reported again by every read
    // that the cache serves.
    QHash<int, QList<QPair<int, int>>> m_sheetErrors;
};
