// "Installed Packages": the packages of the active conda environment with
// newer builds marked; refresh, remove, update one or all, install from the
// repository dialog, hide the public repository's packages, and a log of
// conda's answers. When conda is missing it lists the application packages
// of the package directory and offers the conda installer.
#pragma once

#include <QtCore/QJsonDocument>
#include <QtCore/QModelIndex>
#include <QtWidgets/QDialog>

#include "common/loadingindicator.h"

class InstalledPackagesModel;
class InstalledPackagesView;
class PackageFilterProxyModel;
class QAction;
class QLineEdit;
class QSortFilterProxyModel;
class QTextEdit;

class PackageMainDialog : public QDialog, public LoadingIndicator {
    Q_OBJECT

  public:
    explicit PackageMainDialog(QWidget* parent = nullptr);
    ~PackageMainDialog() override;

  signals:
    void packageAdded(QString name);
    void packageRemoved(QString name);
    void packageUpdated(QString name);
    void allPackagesUpdated();

  private slots:
    void init();
    void refreshPackages();
    void deleteSelectedPackage();
    void updateSelectedPackage();
    void toggleFilterPackages(bool checked);
    void updateAllPackages();
    void showRepoDialog();
    void handlePackageSelected(QModelIndex index);
    void appendLog(QJsonDocument document);

  private:
    void setupUi();
    // The application packages of the package directory, for a list without
    // conda.
    void showApplicationPackages();
    QModelIndex currentSourceIndex() const;

    QLineEdit* searchEdit = nullptr;
    InstalledPackagesModel* model = nullptr;
    PackageFilterProxyModel* searchProxy = nullptr;
    QSortFilterProxyModel* channelProxy = nullptr;
    InstalledPackagesView* view = nullptr;
    QTextEdit* log = nullptr;
    QAction* removeAction = nullptr;
    QAction* updateAction = nullptr;
    QAction* filterAction = nullptr;
};
