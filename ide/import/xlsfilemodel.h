// The import preview of a spreadsheet: the sheet list read once, the chosen
// sheet's texts scanned for the type guessing and read whole (from the
// reader's cache), its error cells grey.
#pragma once

#include "import/abstractfilemodel.h"
#include "import/xlsreader.h"

class XLSFileModel : public AbstractFileModel {
    Q_OBJECT

  public:
    explicit XLSFileModel(const QString& filePath, QObject* parent = nullptr);
    ~XLSFileModel() override;

    bool initializeReader() override;
    // Chooses a sheet and starts a new first run for it.
    void setSheet(int index);
    int currentSheet() const { return m_sheet; }
    QList<SheetInfo> sheets() const { return m_sheets; }

  public slots:
    QString generateControlCode(QString structName) override;

  signals:
    void sheetsFound(QStringList sheets);

  protected:
    ImportHeaderColumnInfo loadPreviewRows() override;
    AbstractImportReader* loadData() override;

  private:
    int m_sheet = -1;
    QList<SheetInfo> m_sheets;
    XLSReader* m_reader;
};
