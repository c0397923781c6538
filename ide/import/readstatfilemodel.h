// The import preview of SAS, Stata and SPSS files: the column types and
// value labels from the file's metadata, every row read through the
// statistics-file layer (number and date columns as numbers, whose texts
// are made as a cell is shown), its messages reported.
#pragma once

#include "import/abstractfilemodel.h"

#include <QtCore/QVector>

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
    bool cellText(int row, int column, QVariant* text) const override;

  private:
    void reportMessages();

    // Where a column of the file stands: in the number block or the text
    // block, and at which of its columns.
    struct CellSource {
        bool number = false;
        int index = -1;
    };

    ReadStatReader* m_reader;
    QVector<CellSource> m_sources;
};
