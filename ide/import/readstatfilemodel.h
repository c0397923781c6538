// The import preview of SAS, Stata and SPSS files: the column types and
// value labels from the file's metadata, every row read through the
// statistics-file layer, its messages reported.
#pragma once

#include "import/abstractfilemodel.h"

class ReadStatReader;

class ReadStatFileModel : public AbstractFileModel {
    Q_OBJECT

  public:
    explicit ReadStatFileModel(const QString& filePath, QObject* parent = nullptr);
    ~ReadStatFileModel() override;

    bool initializeReader() override { return true; }
    bool keepsStringColumns() const override { return true; }

  protected:
    ImportHeaderColumnInfo loadPreviewRows() override { return ImportHeaderColumnInfo(-1); }
    AbstractImportReader* loadData() override;

  private:
    void reportMessages();

    ReadStatReader* m_reader;
};
