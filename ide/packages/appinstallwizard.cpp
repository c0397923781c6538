// The wizard's three pages and the installation run when its progress page
// is entered. The core's messages reach the console through the calling
// thread's engine hooks, which the output guard points at the console.
#include "packages/appinstallwizard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QPixmap>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "engine/orvikthread.h"
#include "engine/workspaceaccess.h"
#include "manager.h"
#include "packages/appinstallwizardpage.h"
#include "projectview/ovlibutil.h"
#include "framework/utils/stylehelper.h"

namespace {

const char* const kAppIcon = ":/images/orvik11_appicon.png";

enum PageId { IntroPageId = 0, SelectionPageId = 1, ProgressPageId = 2 };

} // namespace

AppInstallWizard::AppInstallWizard(QWidget* parent) : QWizard(parent) {
    setWindowTitle(tr("ORVIK Application Installation"));
    setWindowIcon(QIcon(QString::fromLatin1(kAppIcon)));
    // The logo and watermark grow with the text on a screen of more dots per
    // inch, as the pages' labels do.
    const QPixmap picture(QString::fromLatin1(kAppIcon));
    const QPixmap icon = picture.isNull()
                             ? picture
                             : picture.scaled(StyleHelper::textScaled(picture.width()),
                                              StyleHelper::textScaled(picture.height()),
                                              Qt::KeepAspectRatio, Qt::SmoothTransformation);

    introPage = new AppInstallWizardPage;
    introPage->setTitle(tr("Introduction"));
    introPage->setPixmap(QWizard::LogoPixmap, icon);
    introPage->setPixmap(QWizard::WatermarkPixmap, icon);
    auto* introText = new QLabel(tr("This wizard will help you install a ORVIK Application."));
    introText->setWordWrap(true);
    auto* introLayout = new QVBoxLayout(introPage);
    introLayout->addWidget(introText);

    selectionPage = new AppInstallWizardPage;
    selectionPage->setTitle(tr("Installation"));
    selectionPage->setSubTitle(
        tr("Please select the application ZIP file(s) (e.g. app_dvrqa_2.0.zip)."));
    auto* fileLabel = new QLabel(tr("File:"));
    auto* fileEdit = new QLineEdit;
    fileEdit->setReadOnly(true);
    // Choose... fills the field; it takes no keyboard focus, where typing
    // would be ignored, and says how it is filled.
    fileEdit->setFocusPolicy(Qt::NoFocus);
    fileEdit->setPlaceholderText(tr("Use Choose... to select the file(s)"));
    fileLabel->setBuddy(fileEdit);
    auto* chooseButton = new QPushButton(tr("Choose..."));
    connect(chooseButton, &QPushButton::clicked, this, &AppInstallWizard::selectApplicationZip);
    auto* fileRow = new QHBoxLayout(selectionPage);
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(fileEdit);
    fileRow->addWidget(chooseButton);
    selectionPage->setButtonText(QWizard::NextButton, tr("&Install"));
    selectionPage->registerField(QStringLiteral("file*"), fileEdit);

    progressPage = new AppInstallWizardPage;
    progressPage->setTitle(tr("Installing..."));
    progressPage->setPixmap(QWizard::LogoPixmap, icon);
    progressPage->setPixmap(QWizard::WatermarkPixmap, icon);
    auto* statusLine = new QLineEdit;
    statusLine->setReadOnly(true);
    statusLine->setCursor(Qt::ArrowCursor);
    statusLine->setStyleSheet(QStringLiteral("background-color: transparent; border: none"));
    auto* progressLayout = new QVBoxLayout(progressPage);
    progressLayout->addWidget(statusLine);
    progressPage->registerField(QStringLiteral("status"), statusLine);

    addPage(introPage);
    addPage(selectionPage);
    addPage(progressPage);
    connect(this, &QWizard::currentIdChanged, this, &AppInstallWizard::installApplication);
    adjustSize();
}

void AppInstallWizard::selectApplicationZip() {
    const QStringList files =
        QFileDialog::getOpenFileNames(this, tr("Select ORVIK Application package(s)"), QString(),
                                      tr("ORVIK Applications (*.zip)"));
    if (files.isEmpty()) return;
    QStringList native;
    for (const QString& file : files) native << QDir::toNativeSeparators(file);
    setField(QStringLiteral("file"), native.join(QLatin1Char(';')));
}

void AppInstallWizard::handleError(const QString& message) {
    engineErrorOutput(QStringLiteral("ovpkg [error]: %1\n").arg(message));
    setField(QStringLiteral("status"), tr("Error: %1").arg(message));
    m_failed = true;
}

void AppInstallWizard::handleWarning(const QString& message) {
    engineErrorOutput(QStringLiteral("ovpkg [warning]: %1\n").arg(message));
    setField(QStringLiteral("status"), tr("Warning: %1").arg(message));
}

void AppInstallWizard::handleInfo(const QString& message) {
    engineOutput(QStringLiteral("ovpkg [info]: %1\n").arg(message));
    setField(QStringLiteral("status"), message);
    // The wizard repaints while the installation goes on; the user's input
    // waits until it ends.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void AppInstallWizard::installApplication(int id) {
    if (id != ProgressPageId) return;
    const QStringList files =
        field(QStringLiteral("file")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_failed = false;
    progressPage->setTitle(tr("Installing..."));
    {
        EngineOutputGuard guard(false);
        auto* manager = new ovpkg::Manager;
        connect(
            manager, &ovpkg::Manager::error, manager, [this](const QString& m) { handleError(m); },
            Qt::DirectConnection);
        connect(
            manager, &ovpkg::Manager::warning, manager,
            [this](const QString& m) { handleWarning(m); }, Qt::DirectConnection);
        connect(
            manager, &ovpkg::Manager::info, manager, [this](const QString& m) { handleInfo(m); },
            Qt::DirectConnection);
        manager->install(files);
        setField(QStringLiteral("status"),
                 m_failed ? tr("An error occurred while installing the application(s).")
                          : tr("All applications were successfully extracted. Building "
                               "libraries..."));
        OVLibUtil::instance()->refreshLibraries();
        if (!m_failed)
            setField(QStringLiteral("status"), tr("All applications were successfully installed"));
        progressPage->setTitle(tr("Complete"));
        delete manager;
    }
}
