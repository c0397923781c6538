// Reads SAS, Stata and SPSS data files through the statistics-file layer:
// a metadata step (column types, the labelled columns and their value
// labels, from a SAS catalogue beside the file when there is one) and a data
// step (names, numbers and texts of a row range).
#pragma once

#include "import/abstractimportreader.h"

#include "data/categorydefinitions.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

class ImportHeaderColumnInfo;

class ReadStatReader : public AbstractImportReader {
  public:
    explicit ReadStatReader(const QString& fileName, QObject* parent = nullptr);
    ~ReadStatReader() override;

    // The catalogue beside the file (its folder, its name up to the first
    // dot, ".sas7bcat") in the local 8-bit encoding; empty when it does not
    // exist.
    QByteArray catalogFile() const;
    // Column types into "matdata", the labelled columns into "lookupidxs"
    // and their value labels into the column mappings; false when the file
    // cannot be opened.
    bool readMetadata();
    // Number and date columns as numbers, string and category columns as
    // texts, rows first to last (0-based, last excluded; to the end when not
    // above first), the names with flag. True on success; the layer's
    // messages are in errorMessages either way.
    bool readData(const ImportHeaderColumnInfo& columns, int first, int last, bool flag);

    SymbolView* errorMessages() const { return m_errorMessages; }
    SymbolView* lookupIndexes() const { return m_lookupIndexes; }
    SymbolView* takeErrorMessages();
    SymbolView* takeLookupIndexes();
    // A copy of the column's value labels; empty when it has none.
    ColumnMapping columnMapping(int column) const;

    void clearData() override;

    static int progressCallback(double progress, void* context);
    int onProgress(double progress);

  private:
    SymbolView* m_errorMessages = nullptr;
    SymbolView* m_lookupIndexes = nullptr;
    QHash<int, ColumnMapping> m_columnMappings;
};
