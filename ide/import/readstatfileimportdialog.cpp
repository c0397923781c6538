/*
 * Creates the model for the path, then calls setupUi() from this constructor, where virtual calls
 * already reach this class's overrides.
 */
#include "import/readstatfileimportdialog.h"

#include "import/readstatfilemodel.h"

ReadStatFileImportDialog::ReadStatFileImportDialog(const QString& filePath, QWidget* parent)
    : AbstractFileImportDialog(new ReadStatFileModel(filePath), parent) {
    setupUi();
}
