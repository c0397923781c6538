// Reads SAS, Stata and SPSS data files through the statistics-file layer:
// a metadata step (column types, the labelled columns and their value
// labels, from a SAS catalogue beside the file when there is one) and a data
// step (names, numbers and texts of a row range).
#pragma once

#include "import/abstractimportreader.h"

#include "data/categorydefinitions.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QVector>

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
    // The file's columns (from 0) of the number block and of the text block
    // of the last typed read, in the blocks' order.
    const QVector<int>& numberColumns() const { return m_numberColumns; }
    const QVector<int>& textColumns() const { return m_textColumns; }
    // Whether the metadata made the column a date with a time of day.
    bool isDateTimeColumn(int column) const { return m_dateTimeColumns.contains(column); }
    // The text the layer's text read gives a number of the column as the
    // number block holds it: dates in "%Y-%m-%d" (with the time of a
    // date-time column), other numbers in their shortest exact form, the
    // missing value as the workspace's missing-value text.
    QString numberText(double x, int column) const;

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
    QSet<int> m_dateColumns;
    QSet<int> m_dateTimeColumns;
    QVector<int> m_numberColumns;
    QVector<int> m_textColumns;
};
