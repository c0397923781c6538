// The import dialog of SAS, Stata and SPSS files: no header-row option and
// no format rows of its own.
#pragma once

#include "import/abstractfileimportdialog.h"

#include <QtCore/QMap>

class ReadStatFileImportDialog : public AbstractFileImportDialog {
    Q_OBJECT

  public:
    ReadStatFileImportDialog(const QString& filePath, QWidget* parent = nullptr);

    static QMap<QString, QStringList> fileTypes();
    int supportedImportTypes() const override { return 13; }
};
