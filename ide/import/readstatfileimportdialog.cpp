#include "import/readstatfileimportdialog.h"

#include "import/readstatfilemodel.h"

ReadStatFileImportDialog::ReadStatFileImportDialog(const QString& filePath, QWidget* parent)
    : AbstractFileImportDialog(new ReadStatFileModel(filePath), parent) {
    setupUi();
}

QMap<QString, QStringList> ReadStatFileImportDialog::fileTypes() {
    return {{QStringLiteral("SAS Dataset"), {QStringLiteral("sas7bdat")}},
            {QStringLiteral("Stata Dataset"), {QStringLiteral("dta")}},
            {QStringLiteral("SPSS Dataset"), {QStringLiteral("por"), QStringLiteral("sav")}}};
}
