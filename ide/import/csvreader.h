// Reads delimited text through the run-time library's loader (dlcsvload of
// liborvik in the engine home directory) into the header, numeric and string
// views, with the loader's error rows and its field lookup table.
#pragma once

#include "import/abstractimportreader.h"

class ImportHeaderColumnInfo;
struct CSVDialect;

class CSVReader : public AbstractImportReader {
  public:
    // The loader's 29 pointer arguments.
    using LoaderFunction = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*, void*, void*, void*, void*, void*, void*, void*,
                                   void*, void*);

    explicit CSVReader(const QString& fileName, QObject* parent = nullptr);
    ~CSVReader() override;

    // The loader, loaded once and never unloaded; null when the library or
    // its export is missing.
    static LoaderFunction loaderFunction();
    static bool isLoaderAvailable() { return loaderFunction() != nullptr; }

    // Records first (inclusive) to last (exclusive; every record from first
    // on when last is not above it). True when the loader answered with a
    // status below 11; parse failures are rows of the error views. False,
    // with no results, when no loader is available.
    bool read(const ImportHeaderColumnInfo& columns, const CSVDialect& dialect, int first,
              int last);

    SymbolView* errorCodes() const { return m_errorCodes; }
    SymbolView* errorMessages() const { return m_errorMessages; }
    SymbolView* lookup() const { return m_lookup; }
    SymbolView* takeErrorCodes();
    SymbolView* takeErrorMessages();
    SymbolView* takeLookup();

    void clearData() override;

  private:
    SymbolView* m_errorCodes = nullptr;
    SymbolView* m_errorMessages = nullptr;
    SymbolView* m_lookup = nullptr;
};
