// "Repository Packages": every package the configured channels offer, with
// the selected one's description, version, home page and date; installs
// the selected package, optionally at a chosen version, opens the channel
// and account dialog and clears conda's cache.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QModelIndex>
#include <QtCore/QStringList>
#include <QtWidgets/QDialog>

#include "common/loadingindicator.h"

class InstalledPackagesView;
class PackageFilterProxyModel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
class RepoPackagesModel;

class PackageRepoDialog : public QDialog, public LoadingIndicator {
    Q_OBJECT

  public:
    explicit PackageRepoDialog(QWidget* parent = nullptr);
    ~PackageRepoDialog() override;

  signals:
    void packageInstalled(QString package);
    void condaOutput(QJsonDocument document);

  private slots:
    void showCurrentPackageInfo();
    // Reachable by name only: nothing in the dialog triggers it and the
    // dialog keeps no files of the user's, so it changes nothing.
    void getUserFiles();
    void refreshPackages(bool advanced = true);
    void installSelectedPackage();
    void manageRepositories();
    void showPackageInfo(QModelIndex index);
    void displayPackageInfoText(QModelIndex index);
    void clearCache();

  private:
    void setupUi();

    QLineEdit* searchEdit = nullptr;
    RepoPackagesModel* model = nullptr;
    PackageFilterProxyModel* searchProxy = nullptr;
    InstalledPackagesView* view = nullptr;
    QTextEdit* infoView = nullptr;
    QCheckBox* versionCheck = nullptr;
    QComboBox* versionCombo = nullptr;
    QPushButton* settingsButton = nullptr;
    QPushButton* installButton = nullptr;
    QHash<QString, QStringList> versions;
};
