// The import dialog of spreadsheets: the sheet box of the "&File" group,
// filled from the model's worker while it reads the workbook.
#pragma once

#include "import/abstractfileimportdialog.h"

#include <QtCore/QMap>

class XLSFileImportDialog : public AbstractFileImportDialog {
    Q_OBJECT

  public:
    XLSFileImportDialog(const QString& filePath, QWidget* parent = nullptr);

    static QMap<QString, QStringList> fileTypes();
    QList<FormWidget> customOptions() override;

  private slots:
    void updateXlsSettings();

  private:
    void showSheets(const QStringList& sheets);

    QComboBox* sheetCombo = nullptr;
};
