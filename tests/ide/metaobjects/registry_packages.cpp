// The meta-objects of the packages/ classes that the tables describe.
#include "classregistry.h"

#include "common/qtooltipper.h"
#include "packages/appinstallwizard.h"
#include "packages/appinstallwizardpage.h"
#include "packages/condainstaller.h"
#include "packages/enhancederrordialog.h"
#include "packages/installedpackagesmodel.h"
#include "packages/installedpackagesview.h"
#include "packages/managereposdialog.h"
#include "packages/packagemaindialog.h"
#include "packages/packageoutputdialog.h"
#include "packages/packagerepodialog.h"
#include "packages/repopackagesmodel.h"

// Fills a caller's hash from class name to the address of that class's staticMetaObject, so that a
// class can be looked up by its name as text. The key is typed by hand beside the class, and the
// two must agree: a wrong key still compiles and files the entry under another name. QHash::insert
// replaces the value of a key already present, so a repeated name keeps the later entry. The
// stored pointers refer to static objects, so the hash owns nothing.
void addMetaObjects_packages(QHash<QString, const QMetaObject*>& all) {
    all.insert(QStringLiteral("AppInstallWizard"), &AppInstallWizard::staticMetaObject);
    all.insert(QStringLiteral("AppInstallWizardPage"), &AppInstallWizardPage::staticMetaObject);
    all.insert(QStringLiteral("CondaInstaller"), &CondaInstaller::staticMetaObject);
    all.insert(QStringLiteral("EnhancedErrorDialog"), &EnhancedErrorDialog::staticMetaObject);
    all.insert(QStringLiteral("InstalledPackagesModel"), &InstalledPackagesModel::staticMetaObject);
    all.insert(QStringLiteral("InstalledPackagesView"), &InstalledPackagesView::staticMetaObject);
    all.insert(QStringLiteral("ManageReposDialog"), &ManageReposDialog::staticMetaObject);
    all.insert(QStringLiteral("PackageMainDialog"), &PackageMainDialog::staticMetaObject);
    all.insert(QStringLiteral("PackageOutputDialog"), &PackageOutputDialog::staticMetaObject);
    all.insert(QStringLiteral("PackageRepoDialog"), &PackageRepoDialog::staticMetaObject);
    // This class comes from common/, unlike its neighbours.
    all.insert(QStringLiteral("QToolTipper"), &QToolTipper::staticMetaObject);
    all.insert(QStringLiteral("RepoPackagesModel"), &RepoPackagesModel::staticMetaObject);
}
