// The import preview of delimited text: the dialect sniffed before every
// preview, a scan of 200 records for the type guessing, the whole file read
// through the run-time library's loader, and its errors as messages and grey
// cells.
#pragma once

#include "import/abstractfilemodel.h"

#include <QtCore/QMetaType>

class CSVReader;

Q_DECLARE_METATYPE(CSVDialect)

class CSVFileModel : public AbstractFileModel {
    Q_OBJECT

  public:
    explicit CSVFileModel(const QString& filePath, QObject* parent = nullptr);
    ~CSVFileModel() override;

    bool initializeReader() override;
    // The delimiter and quote (a code of 256 or more stands for none), then
    // a new first run.
    void setDialect(QChar delimiter, QChar quote);
    CSVDialect dialect() const { return m_dialect; }

  public slots:
    QString generateControlCode(QString structName) override;

  private slots:
    void readDialect();

  signals:
    void dialectChanged(CSVDialect dialect);

  protected:
    ImportHeaderColumnInfo loadPreviewRows() override;
    AbstractImportReader* loadData() override;

  private:
    CSVDialect m_dialect;
    CSVReader* m_reader;
};
