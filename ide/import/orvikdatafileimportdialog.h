// The import dialog of the language's own data sets and matrix files: no
// "&Import" group and no header row, and for an N-dimensional array a plane
// selector for the preview (the import always takes every plane).
#pragma once

#include "import/abstractfileimportdialog.h"

#include <QtCore/QMap>

class ORVIKDataFileImportDialog : public AbstractFileImportDialog {
    Q_OBJECT

  public:
    ORVIKDataFileImportDialog(const QString& filePath, QWidget* parent = nullptr);

    static QMap<QString, QStringList> fileTypes();
    int supportedImportTypes() const override { return 12; }
    QList<QWidget*> createViewWidgets() override;

  private slots:
    void checkModelType();
    void updateActivePlane();

  private:
    QWidget* planePanel = nullptr;
    QComboBox* planeCombo = nullptr;
};
