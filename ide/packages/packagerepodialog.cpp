/*
 * Loads the packages the channels offer, marks those already installed, and shows details of the
 * selected one beside the list. The view reads the model through searchProxy, so a view index is
 * mapped back before the model is asked for a name or metadata. refreshPackages fills both the
 * model and the versions table, from which showPackageInfo fills the version box. A successful
 * install emits packageInstalled, which reloads this list and tells whoever opened the dialog;
 * condaOutput hands the answer of a cache cleaning to that same owner.
 */
#include "packages/packagerepodialog.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "canvas/ovgraphrect.h"
#include "packages/condautils.h"
#include "packages/installedpackagesview.h"
#include "packages/managereposdialog.h"
#include "packages/packagefilterproxymodel.h"
#include "packages/repopackagesmodel.h"
#include "framework/utils/stylehelper.h"

// The lambdas are needed because refreshPackages has a bool parameter with a default value, which
// a direct connection to the method can't use. The zero timer lets the constructor return before
// the first, possibly long, search starts.
PackageRepoDialog::PackageRepoDialog(QWidget* parent)
    : QDialog(parent), LoadingIndicator(this, QStringLiteral("Processing..."), 1000) {
    setWindowTitle(QStringLiteral("Repository Packages"));
    resize(StyleHelper::textScaledWindowSize(800, 600));
    setupUi();
    connect(this, &PackageRepoDialog::packageInstalled, this, [this] { refreshPackages(); });
    QTimer::singleShot(0, this, [this] { refreshPackages(); });
}

// searchProxy has no parent and is deleted here, before the model and the view go as children of
// the dialog.
PackageRepoDialog::~PackageRepoDialog() {
    delete searchProxy;
}

void PackageRepoDialog::setupUi() {
    auto* layout = new QVBoxLayout(this);
    searchEdit = new QLineEdit(this);
    searchEdit->setPlaceholderText(QStringLiteral("Type to search"));
    layout->addWidget(searchEdit);

    model = new RepoPackagesModel(this);
    searchProxy = new PackageFilterProxyModel;
    searchProxy->setSourceModel(model);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    view = new InstalledPackagesView(splitter);
    view->setModel(searchProxy);
    splitter->addWidget(view);
    auto* pane = new QWidget(splitter);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    infoView = new QTextEdit(pane);
    infoView->setReadOnly(true);
    paneLayout->addWidget(infoView);
    auto* versionRow = new QHBoxLayout;
    versionRow->setAlignment(Qt::AlignLeft);
    versionCheck = new QCheckBox(QStringLiteral("Select version"), pane);
    versionCheck->setEnabled(false);
    versionCombo = new QComboBox(pane);
    versionCombo->setEnabled(false);
    versionRow->addWidget(versionCheck);
    versionRow->addWidget(versionCombo);
    paneLayout->addLayout(versionRow);
    auto* legend = new QGroupBox(QStringLiteral("Legend"), pane);
    auto* legendForm = new QFormLayout(legend);
    legendForm->setFormAlignment(Qt::AlignBottom);
    legendForm->setLabelAlignment(Qt::AlignRight);
    auto* swatch = new OVGraphRect;
    swatch->setFixedWidth(StyleHelper::textScaled(30));
    swatch->setMinimumHeight(16);
    swatch->setBGColor(Qt::green);
    swatch->setOpacity(51);
    swatch->setToolTip(QStringLiteral("Package is installed on your machine"));
    legendForm->addRow(QStringLiteral("Package Installed"), swatch);
    paneLayout->addWidget(legend);
    splitter->addWidget(pane);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 10);

    auto* buttons = new QHBoxLayout;
    installButton = new QPushButton(QStringLiteral("&Install Package"), this);
    installButton->setEnabled(false);
    settingsButton = new QPushButton(QStringLiteral("&Settings"), this);
    auto* clearButton = new QPushButton(QStringLiteral("&Clear Cache"), this);
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    buttons->addWidget(installButton);
    buttons->addWidget(settingsButton);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    connect(searchEdit, &QLineEdit::textChanged, searchProxy,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(model, &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
    // Metadata can arrive after a row was selected, so the pane is filled again for the current
    // row when the model reports it.
    connect(model, &RepoPackagesModel::loadedMetadata, this,
            &PackageRepoDialog::showCurrentPackageInfo);
    connect(view, &InstalledPackagesView::selected, this, &PackageRepoDialog::showPackageInfo);
    connect(view, &InstalledPackagesView::selected, this,
            [this](const QModelIndex& index) { installButton->setEnabled(index.isValid()); });
    // The tick box governs the version box, so code that unticks it also disables the version box.
    connect(versionCheck, &QCheckBox::toggled, versionCombo, &QComboBox::setEnabled);
    connect(installButton, &QPushButton::clicked, this, &PackageRepoDialog::installSelectedPackage);
    connect(settingsButton, &QPushButton::clicked, this, &PackageRepoDialog::manageRepositories);
    connect(clearButton, &QPushButton::clicked, this, &PackageRepoDialog::clearCache);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Goes through showPackageInfo and not just the text, so the version controls are set anew as
// well.
void PackageRepoDialog::showCurrentPackageInfo() {
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) showPackageInfo(current);
}

void PackageRepoDialog::getUserFiles() {}

void PackageRepoDialog::refreshPackages(bool advanced) {
    Q_UNUSED(advanced);
    setLoading(true, QStringLiteral("Retrieving packages"));
    CondaUtils::SearchResult result = CondaUtils::searchPackages();
    versions = result.versions;
    QJsonArray packages = result.packages;
    QSet<QString> installed;
    // The names are gathered in a set first, so the loop below asks conda once and not for each
    // package. An answer that isn't an array leaves the set empty, and then nothing is marked.
    for (const QJsonValue& value : CondaUtils::listPackages().array())
        installed.insert(value.toObject().value(QStringLiteral("name")).toString());
    for (int i = 0; i < packages.size(); ++i) {
        QJsonObject package = packages.at(i).toObject();
        if (!installed.contains(package.value(QStringLiteral("name")).toString())) continue;
        package.insert(QStringLiteral("installed_local"), true);
        // toObject gave a copy, so the marked object has to be written back into the array.
        // Packages that aren't installed keep their record without the added field.
        packages.replace(i, package);
    }
    model->setPackages(packages);
    setLoading(false);
}

// Resets the version controls before filling them, so a choice made for one package doesn't carry
// over to the next.
void PackageRepoDialog::showPackageInfo(QModelIndex index) {
    if (!index.isValid()) return;
    versionCheck->setChecked(false);
    versionCombo->clear();
    const QModelIndex source = searchProxy->mapToSource(index);
    const QString name = model->displayValue(source.row(), 0).toString().toLower();
    // The table is searched by the lower-case name. A name it doesn't hold gives an empty list and
    // so an empty version box.
    versionCombo->addItems(versions.value(name));
    displayPackageInfoText(index);
    // A choice needs at least two versions; with one or none the tick box stays disabled.
    versionCheck->setEnabled(versionCombo->count() >= 2);
    // Preselects the last entry, which installSelectedPackage treats as no particular version.
    // With an empty box this is -1, Qt's value for no selection.
    versionCombo->setCurrentIndex(versionCombo->count() - 1);
}

// Expects an index of searchProxy, not of the model. The timestamp is read as seconds and turned
// into milliseconds: 86400 becomes 86400000, one day after the epoch, and a missing value counts
// as 0. The four texts are put in by a single arg call, so a "%2" inside the summary isn't taken
// for a placeholder.
void PackageRepoDialog::displayPackageInfoText(QModelIndex index) {
    const QModelIndex source = searchProxy->mapToSource(index);
    const QJsonObject entry = model->metadataAt(source.row());
    const qint64 seconds = entry.value(QStringLiteral("timestamp")).toVariant().toLongLong();
    const QString date =
        QDateTime::fromMSecsSinceEpoch(seconds * 1000).toLocalTime().toString(Qt::TextDate);
    // The summary is the channel's own text; the other fields are shown as
    // written, never as markup.
    infoView->setHtml(
        QStringLiteral("<p>%1</p><p><b>Version</b></p><p>%2</p><p><b>URL</b></p><p>%3</p><p>%4</p>")
            .arg(entry.value(QStringLiteral("summary")).toString(),
                 entry.value(QStringLiteral("version")).toString().toHtmlEscaped(),
                 entry.value(QStringLiteral("home")).toString().toHtmlEscaped(), date));
}

void PackageRepoDialog::installSelectedPackage() {
    const QModelIndex current = view->currentIndex();
    if (!current.isValid()) return;
    const QModelIndex source = searchProxy->mapToSource(current);
    const QString name = model->displayValue(source.row(), 0).toString().toLower();
    QString packageVersion = name;
    // A version is named only when the box is ticked and an entry other than the last is chosen.
    // With "1.0", "1.1" and "2.0" listed, index 1 is below 2 and gives "name=1.1"; index 2 is not,
    // so the bare name goes to conda, which picks the version itself.
    if (versionCheck->isChecked() && versionCombo->currentIndex() < versionCombo->count() - 1)
        packageVersion = name + QLatin1Char('=') + versionCombo->currentText();
    // The signal carries the bare name without the version, and only after a result of 0.
    if (CondaUtils::installPackage(packageVersion, this) == 0) emit packageInstalled(name);
}

// Reloads only when the dialog was accepted, since a search over the channels can take long.
void PackageRepoDialog::manageRepositories() {
    ManageReposDialog dialog(this);
    if (dialog.exec() == QDialog::Accepted) refreshPackages();
}

// The model's metadata is dropped along with conda's cache, so both start afresh. The answer is
// passed on whether or not the cleaning worked.
void PackageRepoDialog::clearCache() {
    setLoading(true, QStringLiteral("Clearing cache"));
    model->clearMetadata();
    const QJsonDocument document = CondaUtils::cleanCache();
    emit condaOutput(document);
    // refreshPackages turns the loading indicator off at its end; on failure it isn't called, so
    // that has to be done here.
    if (CondaUtils::isSuccess(document))
        refreshPackages();
    else
        setLoading(false);
}
