/*
 * Shows the installed packages through a chain of two filters: the model feeds searchProxy, which
 * matches the search text, and that feeds channelProxy, which hides the public repository's
 * packages. The view sits on the end of the chain or, with the channel filter off, on searchProxy.
 * Conda is run through CondaUtils, and a successful remove or update emits a signal that the
 * constructor has tied to refreshPackages, so the list is reloaded from conda and not patched in
 * place. Rows taken from the view must pass through currentSourceIndex before the model is asked
 * about them.
 */
#include "packages/packagemaindialog.h"

#include <QtCore/QDir>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegExp>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "canvasbase/iconfactory.h"
#include "common/idehelpers.h"
#include "manager.h"
#include "packages/condainstaller.h"
#include "packages/condautils.h"
#include "packages/installedpackagesmodel.h"
#include "packages/installedpackagesview.h"
#include "packages/packageaddresses.h"
#include "packages/packagefilterproxymodel.h"
#include "packages/packagerepodialog.h"
#include "packages/textappend.h"
#include "preferences/preferencesdata.h"
#include "framework/utils/stylehelper.h"

namespace {

// Read from the preferences at the first opening with conda present, then
// kept for the run of the program.
bool clearCacheOnOpen = false;
bool clearCacheOnOpenRead = false;

} // namespace

// The three signals a successful change emits lead back to refreshPackages, whose missing
// parameters let the package name be dropped. The zero timer puts init off until the event loop
// runs, so the constructor returns before conda is called or the installer dialog opens.
PackageMainDialog::PackageMainDialog(QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, QStringLiteral("Processing..."), 1000) {
    setWindowTitle(QStringLiteral("Installed Packages"));
    resize(StyleHelper::textScaledWindowSize(700, 600));
    setupUi();
    connect(this, &PackageMainDialog::packageRemoved, this, &PackageMainDialog::refreshPackages);
    connect(this, &PackageMainDialog::packageUpdated, this, &PackageMainDialog::refreshPackages);
    connect(this, &PackageMainDialog::allPackagesUpdated, this,
            &PackageMainDialog::refreshPackages);
    QTimer::singleShot(0, this, &PackageMainDialog::init);
}

// The two proxies have no parent, so they are deleted here, while the model is a child of the
// dialog and goes later with the other children. The order runs from the view inwards: the view
// lets go first, then channelProxy, then searchProxy, which is channelProxy's source.
PackageMainDialog::~PackageMainDialog() {
    view->setModel(nullptr);
    delete channelProxy;
    delete searchProxy;
}

// Builds the filter chain before the view and the actions, because the connections below need the
// finished objects. The proxies stay without a parent and belong to the destructor.
void PackageMainDialog::setupUi() {
    searchEdit = new QLineEdit(this);
    searchEdit->setPlaceholderText(QStringLiteral("Type to search"));
    model = new InstalledPackagesModel(this);
    searchProxy = new PackageFilterProxyModel;
    searchProxy->setSourceModel(model);
    channelProxy = new QSortFilterProxyModel;
    channelProxy->setSourceModel(searchProxy);
    channelProxy->setFilterKeyColumn(3);
    channelProxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A channel passes when the public repository's host prefix occurs
    // nowhere in it.
    const QString prefix = QRegExp::escape(PackageAddresses::publicRepositoryPrefix());
    // The pattern tests the lookahead before each character, so one occurrence of the prefix at
    // any position makes the match fail. With the prefix "repo.anaconda", a channel text
    // containing "repo.anaconda" is hidden, while "conda-forge" and an empty text pass. Escaping
    // keeps the dot literal, so "repoXanaconda" passes as well.
    channelProxy->setFilterRegExp(
        QRegExp(QStringLiteral("^((?!%1).)*$").arg(prefix), Qt::CaseInsensitive, QRegExp::RegExp));

    view = new InstalledPackagesView(this);
    view->setModel(channelProxy);
    log = new QTextEdit(this);
    log->setReadOnly(true);
    QFont fixed;
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    log->setFont(fixed);
    log->hide();

    connect(searchEdit, &QLineEdit::textChanged, searchProxy,
            &QSortFilterProxyModel::setFilterFixedString);
    // Connected after the proxies were given their sources, and slots run in the order of
    // connection, so the proxies have already taken in the reset when the column widths are
    // measured.
    connect(model, &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
    connect(view, &InstalledPackagesView::selected, this,
            &PackageMainDialog::handlePackageSelected);

    auto* actions = new QToolBar(this);
    actions->setOrientation(Qt::Vertical);
    actions->setIconSize(QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
    actions->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(actions->addAction(IconFactory::icon(44), QStringLiteral("Refresh &Packages")),
            &QAction::triggered, this, &PackageMainDialog::refreshPackages);
    connect(actions->addAction(IconFactory::icon(56), QStringLiteral("&Install Package")),
            &QAction::triggered, this, &PackageMainDialog::showRepoDialog);
    removeAction = actions->addAction(IconFactory::icon(54), QStringLiteral("&Remove Package"));
    removeAction->setEnabled(false);
    connect(removeAction, &QAction::triggered, this, &PackageMainDialog::deleteSelectedPackage);
    updateAction = actions->addAction(IconFactory::icon(69), QStringLiteral("&Update Package"));
    updateAction->setEnabled(false);
    connect(updateAction, &QAction::triggered, this, &PackageMainDialog::updateSelectedPackage);
    connect(actions->addAction(IconFactory::icon(70), QStringLiteral("Update &All Packages")),
            &QAction::triggered, this, &PackageMainDialog::updateAllPackages);
    filterAction =
        actions->addAction(IconFactory::icon(68), QStringLiteral("&Filter ORVIK Packages"));
    filterAction->setCheckable(true);
    // Checked before the signal is connected: the view already has channelProxy as its model, so
    // the first state needs no call of toggleFilterPackages.
    filterAction->setChecked(true);
    connect(filterAction, &QAction::toggled, this, &PackageMainDialog::toggleFilterPackages);

    auto* logBar = new QToolBar(this);
    logBar->setOrientation(Qt::Vertical);
    logBar->setIconSize(QSize(StyleHelper::textScaled(16), StyleHelper::textScaled(16)));
    logBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(logBar->addAction(IconFactory::icon(49), QStringLiteral("&Copy Log")),
            &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(log->toPlainText()); });
    connect(logBar->addAction(IconFactory::icon(91), QStringLiteral("C&lear Log")),
            &QAction::triggered, log, &QTextEdit::clear);
    QAction* showLog = logBar->addAction(IconFactory::icon(71), QStringLiteral("&Show Log"));
    QAction* hideLog = logBar->addAction(IconFactory::icon(72), QStringLiteral("&Hide Log"));
    // The log starts hidden, so its hide action does too. The two handlers below swap the actions,
    // which keeps exactly one of them visible and matching the log's state.
    hideLog->setVisible(false);
    connect(showLog, &QAction::triggered, this, [this, showLog, hideLog] {
        showLog->setVisible(false);
        hideLog->setVisible(true);
        log->show();
    });
    connect(hideLog, &QAction::triggered, this, [this, showLog, hideLog] {
        hideLog->setVisible(false);
        showLog->setVisible(true);
        log->hide();
    });

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(searchEdit);
    upperLayout->addWidget(view);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(upper);
    splitter->addWidget(log);
    auto* column = new QVBoxLayout;
    column->addWidget(actions, 0, Qt::AlignTop);
    column->addStretch();
    column->addWidget(logBar, 0, Qt::AlignBottom);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter, 4);
    layout->addLayout(column);
}

// Turns the view's current row into a row of the model, undoing as many filters as are in use.
// With the channel filter on, view row 0 may be row 2 of searchProxy and row 5 of the model; with
// it off, the first step must be left out, because the index already belongs to searchProxy. The
// result is invalid when nothing is current, which the remove and update slots test for.
QModelIndex PackageMainDialog::currentSourceIndex() const {
    QModelIndex index = view->currentIndex();
    if (!index.isValid()) return {};
    if (view->model() == channelProxy) index = channelProxy->mapToSource(index);
    return searchProxy->mapToSource(index);
}

// Runs once per dialog, from the constructor's timer. Without conda it returns before the
// preference is read, so clearCacheOnOpenRead stays false and a later opening with conda still
// reads it.
void PackageMainDialog::init() {
    if (!CondaUtils::isInstalled()) {
        refreshPackages();
        return;
    }
    if (!clearCacheOnOpenRead) {
        clearCacheOnOpenRead = true;
        clearCacheOnOpen = PreferencesData::instance()
                               .value(PreferencesData::OptCondaAutoClearCache, false)
                               .toBool();
    }
    if (clearCacheOnOpen) {
        setLoading(true, QStringLiteral("Clearing cache"));
        CondaUtils::cleanCache();
        // Dropping the flag limits the automatic cleaning to one per run of the program: later
        // dialogs find the preference already read and the flag false. A change of the preference
        // therefore counts from the next run.
        clearCacheOnOpen = false;
        setLoading(false);
    }
    refreshPackages();
}

// Without conda the list still shows what is installed: the application
// packages of the package directory. The installer is offered over it, and
// declining it (or cancelling its download) leaves the list open.
void PackageMainDialog::refreshPackages() {
    if (!CondaUtils::isInstalled()) {
        showApplicationPackages();
        CondaInstaller installer(this);
        if (installer.exec() == QDialog::Rejected) return;
    }
    // Reached with conda present or after the installer dialog was accepted. From here to the end
    // there is no early return, so the indicator turned on here is turned off again.
    setLoading(true, QStringLiteral("Loading installed packages"));
    const QHash<QString, QString> latest = CondaUtils::latestVersions();
    const QJsonDocument document = CondaUtils::listPackages();
    // Logged before the result is looked at, so an answer that holds no packages can still be read
    // in the log.
    appendLog(document);
    const QJsonArray packages =
        InstalledPackagesModel::withLatestVersions(document.array(), latest);
    // An answer that is an object and not an array gives an empty array here. The rows and buttons
    // then stay as they were, so a failed listing doesn't wipe the list.
    if (!packages.isEmpty()) {
        model->setPackages(packages);
        // The buttons were enabled for a row of the old list, so they wait until
        // handlePackageSelected has judged a row of the new one.
        removeAction->setEnabled(false);
        updateAction->setEnabled(false);
    }
    setLoading(false);
}

void PackageMainDialog::showApplicationPackages() {
    // The manager names each installed package by its directory.
    ovpkg::Manager manager;
    const QString directory = manager.packageDirectory();
    // An empty directory must not reach QDir, which takes an empty path as the current directory
    // and would list the folders found there as packages.
    const QStringList names =
        directory.isEmpty()
            ? QStringList()
            : QDir(directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QJsonArray packages;
    for (const ovpkg::Package& package : manager.packageInfo(names)) {
        if (!package.isValid()) continue;
        QJsonObject record{{QStringLiteral("name"), package.name()},
                           {QStringLiteral("version"), package.version()},
                           {QStringLiteral("build_number"), 0},
                           {QStringLiteral("base_url"), nativeDirPath(directory)}};
        // No channel is asked here, so the record's own version key serves as its latest version.
        // The key is made from the record, so the fields above have to be in place first.
        record.insert(QStringLiteral("latest_version"), InstalledPackagesModel::versionKey(record));
        packages.append(record);
    }
    // Unlike refreshPackages, this sets the list even when it is empty, so an empty package
    // directory gives an empty list.
    model->setPackages(packages);
    removeAction->setEnabled(false);
    updateAction->setEnabled(false);
}

// The index passed in only tells whether something is selected; the row itself comes from
// currentSourceIndex, which reads the view's current index.
void PackageMainDialog::handlePackageSelected(QModelIndex index) {
    // Removing and updating are conda's: without it there is nothing to run.
    if (!index.isValid() || !CondaUtils::isInstalled()) {
        removeAction->setEnabled(false);
        updateAction->setEnabled(false);
        return;
    }
    removeAction->setEnabled(true);
    const QModelIndex source = currentSourceIndex();
    const QString version = model->displayValue(source.row(), 1).toString().toLower();
    const QString latest = model->displayValue(source.row(), 2).toString().toLower();
    // Any difference between the two texts enables the update, not just a higher number: "1.2"
    // against "1.3" does, "1.2" against "1.2" does not. Both were put in lower case, so letter
    // case alone makes no difference.
    updateAction->setEnabled(version != latest);
}

// A result of 0 counts as success. Only then does packageRemoved go out, and with it the reload;
// after any other result the list stays as it is.
void PackageMainDialog::deleteSelectedPackage() {
    const QModelIndex source = currentSourceIndex();
    if (!source.isValid()) return;
    const QString name = model->displayValue(source.row(), 0).toString().toLower();
    if (CondaUtils::removePackage(name, this) == 0) emit packageRemoved(name);
}

// Follows the same course as deleteSelectedPackage: take the row's name in lower case, run conda,
// and emit only on 0.
void PackageMainDialog::updateSelectedPackage() {
    const QModelIndex source = currentSourceIndex();
    if (!source.isValid()) return;
    const QString name = model->displayValue(source.row(), 0).toString().toLower();
    if (CondaUtils::updatePackage(name, this) == 0) emit packageUpdated(name);
}

// Needs no selection, as it works on the whole environment.
void PackageMainDialog::updateAllPackages() {
    if (CondaUtils::updateAllPackages(this) == 0) emit allPackagesUpdated();
}

// The connections are made before exec, which blocks until the repository dialog closes, so this
// list is reloaded after each install while that dialog is still open. refreshPackages is
// connected ahead of packageAdded, so listeners of packageAdded are told after the reload. The
// connections end with the local dialog.
void PackageMainDialog::showRepoDialog() {
    PackageRepoDialog dialog(this);
    connect(&dialog, &PackageRepoDialog::packageInstalled, this,
            &PackageMainDialog::refreshPackages);
    connect(&dialog, &PackageRepoDialog::packageInstalled, this, &PackageMainDialog::packageAdded);
    connect(&dialog, &PackageRepoDialog::condaOutput, this, &PackageMainDialog::appendLog);
    dialog.exec();
}

// The search filter stays in force either way, since searchProxy is part of both arrangements.
// currentSourceIndex asks the view which model it has, so no separate flag has to be kept in step.
void PackageMainDialog::toggleFilterPackages(bool checked) {
    view->setModel(checked ? static_cast<QAbstractItemModel*>(channelProxy)
                           : static_cast<QAbstractItemModel*>(searchProxy));
}

void PackageMainDialog::appendLog(QJsonDocument document) {
    // An account password in a channel address never shows.
    const QString text = QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    // Masking works on the finished text, so it covers a channel address in whichever field it
    // stands. The added line feed sets one answer apart from the next.
    appendPlainParagraph(log, CondaUtils::maskPasswords(text) + QLatin1Char('\n'));
    log->ensureCursorVisible();
}
