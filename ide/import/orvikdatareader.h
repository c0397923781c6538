// Reads the language's own files (matrix, string-array and N-dimensional
// array files, data sets) by letting the engine load them in a private
// workspace of the reader's: the value, the variable names and their types.
#pragma once

#include "import/abstractimportreader.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class ImportHeaderColumnInfo;
struct WorkspaceHandle_struct;

class ORVIKDataReader : public AbstractImportReader {
  public:
    explicit ORVIKDataReader(const QString& filePath, QObject* parent = nullptr);
    ~ORVIKDataReader() override;

    // Loads the whole file: reader mode 1 into the numeric data, 0 into the
    // string data; false (every view empty, the type code kept) when no
    // value was loaded or for another mode.
    bool read(const ImportHeaderColumnInfo& columns);
    // The data set's variable names and type numbers; empty for a file that
    // is no data set.
    QStringList columnNames();
    QList<int> columnTypes();
    // The type code of the last value read; -1 before the first.
    int typeCode() const { return m_typeCode; }
    WorkspaceHandle_struct* workspace() const { return m_workspace; }

    // The path as a string constant of the language.
    static QString pathConstant(const QString& path);

  private:
    int m_typeCode = -1;
    WorkspaceHandle_struct* m_workspace = nullptr;
};
