// The import dialog of delimited text: the separator and quote boxes of the
// "&File" group, the dialect the model finds shown in them, and a custom
// separator asked for when "Other" is chosen.
#pragma once

#include "import/abstractfileimportdialog.h"

#include <QtCore/QMap>

#include "import/csvfilemodel.h"

class CSVFileImportDialog : public AbstractFileImportDialog {
    Q_OBJECT

  public:
    CSVFileImportDialog(const QString& filePath, QWidget* parent = nullptr);

    static QMap<QString, QStringList> fileTypes();
    // The separator and quote characters by item id; shared by every dialog
    // of the process, so a custom separator stays for the next one.
    static QMap<int, QChar> separatorCharacters;
    static QMap<int, QChar> quoteCharacters;

    // The separator and quote the two boxes choose, stored as the dialect.
    QPair<QChar, QChar> currentDialect();

  private slots:
    QList<FormWidget> customOptions() override;
    void updateCSVSettings();
    void dialectFound(CSVDialect dialect);

  private:
    QPair<QChar, QChar> dialect{QChar(0), QChar(0)};
    QComboBox* separatorCombo = nullptr;
    QComboBox* quoteCombo = nullptr;
};
