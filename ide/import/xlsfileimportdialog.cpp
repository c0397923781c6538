#include "import/xlsfileimportdialog.h"

#include <QtWidgets/QComboBox>

#include "import/xlsfilemodel.h"

XLSFileImportDialog::XLSFileImportDialog(const QString& filePath, QWidget* parent)
    : AbstractFileImportDialog(new XLSFileModel(filePath), parent) {
    // The worker waits until the box is refilled; the model emits this
    // signal only on its worker thread.
    connect(static_cast<XLSFileModel*>(model), &XLSFileModel::sheetsFound, this,
            &XLSFileImportDialog::showSheets, Qt::BlockingQueuedConnection);
    setupUi();
    connect(sheetCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &XLSFileImportDialog::updateXlsSettings);
}

QList<FormWidget> XLSFileImportDialog::customOptions() {
    sheetCombo = new QComboBox;
    sheetCombo->setObjectName(QStringLiteral("sheetCombo"));
    sheetCombo->setEditable(false);
    return {{QStringLiteral("Sheets"), sheetCombo}};
}

void XLSFileImportDialog::updateXlsSettings() {
    if (auto* xls = qobject_cast<XLSFileModel*>(model)) xls->setSheet(sheetCombo->currentIndex());
}

void XLSFileImportDialog::showSheets(const QStringList& sheets) {
    if (sheets.isEmpty()) return;
    const QSignalBlocker blocker(sheetCombo);
    sheetCombo->clear();
    sheetCombo->addItems(sheets);
    if (sheetCombo->count() > 0) {
        int index = static_cast<XLSFileModel*>(model)->currentSheet();
        index = qBound(0, index, sheetCombo->count() - 1);
        sheetCombo->setCurrentIndex(index);
    }
}
