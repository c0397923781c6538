// The package dialogs on screens of 96 and 144 dots per inch: the installed
// packages list, the conda installer, the output dialog, the failure report
// and the application installation wizard each grow with the text (and so
// do the date format dialog and the preferences, which open at a size of
// their own too), so that
// a dialog at 144 dpi is about half as large again as at 96, with its tool
// bar icons and pictures, instead of keeping its pixel size around text that
// grew.
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolBar>

#include "conda_env.h"
#include "filters/dateformatdialog.h"
#include "packages/appinstallwizard.h"
#include "packages/condainstaller.h"
#include "packages/enhancederrordialog.h"
#include "packages/installedpackagesview.h"
#include "packages/packagemaindialog.h"
#include "packages/packageoutputdialog.h"
#include "preferences/orvikpreferences.h"
#include "screentest.h"

namespace {

// The text's growth over 96 dpi, measured on the font rather than taken
// from the code under test.
double textGrowth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen->logicalDotsPerInchY() / 96.0;
}

QString suffix() {
    return QStringLiteral("_%1dpi").arg(
        qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
}

// The window is at least the size it has at 96 dpi grown by the text's
// growth (within a few per cent, for the rounding of the steps).
void expectGrown(QWidget* window, const char* what, int width, int height) {
    const double growth = textGrowth();
    const QSize size = window->size();
    screentest::expect(size.width() >= int(width * growth * 0.97) &&
                           (height == 0 || size.height() >= int(height * growth * 0.97)),
                       QString("%1 is %2 x %3 at %4 dpi, short of %5 x %6 grown by %7")
                           .arg(what)
                           .arg(size.width())
                           .arg(size.height())
                           .arg(QGuiApplication::primaryScreen()->logicalDotsPerInchY())
                           .arg(width)
                           .arg(height)
                           .arg(growth));
}

void installedPackages() {
    PackageMainDialog dialog;
    if (!screentest::showAndWait(&dialog)) return;
    auto* view = dialog.findChild<InstalledPackagesView*>();
    screentest::expect(QTest::qWaitFor([&] { return view->model()->rowCount() == 1; }, 20000),
                       "the installed list did not load");
    screentest::shot(&dialog, "package_installed" + suffix());
    expectGrown(&dialog, "Installed Packages", 700, 600);
    for (QToolBar* bar : dialog.findChildren<QToolBar*>())
        screentest::expect(bar->iconSize().width() >= int(16 * textGrowth() * 0.97),
                           QString("a tool bar of Installed Packages has %1-pixel icons")
                               .arg(bar->iconSize().width()));
}

void installer() {
    CondaInstaller dialog;
    if (!screentest::showAndWait(&dialog)) return;
    screentest::shot(&dialog, "package_installer" + suffix());
    expectGrown(&dialog, "Install Package Manager", 640, 480);
}

void output() {
    PackageOutputDialog dialog;
    if (!screentest::showAndWait(&dialog)) return;
    dialog.append("Collecting package metadata\n");
    screentest::shot(&dialog, "package_output" + suffix());
    expectGrown(&dialog, "the output dialog", 600, 400);
}

void report() {
    const EnhancedErrorDialog::ErrorInfo info = EnhancedErrorDialog::analyzeError(
        1, "", "conda not found: no conda program in the conda folder\n", "/c/bin/conda list");
    EnhancedErrorDialog dialog(info, "/c/bin/conda");
    if (!screentest::showAndWait(&dialog)) return;
    screentest::shot(&dialog, "package_report" + suffix());
    screentest::expectText(&dialog, "Conda Not Installed");
    expectGrown(&dialog, "the failure report", 600, 0);
    // The kind's icon grows too.
    int icon = 0;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            icon = std::max(icon, label->pixmap(Qt::ReturnByValue).width());
    screentest::expect(icon >= int(48 * textGrowth() * 0.97),
                       QString("the report's icon is %1 pixels wide").arg(icon));
}

void wizard() {
    AppInstallWizard dialog;
    if (!screentest::showAndWait(&dialog)) return;
    screentest::shot(&dialog, "package_wizard" + suffix());
    const QPixmap original(":/images/orvik11_appicon.png");
    const QPixmap shown = dialog.page(0)->pixmap(QWizard::WatermarkPixmap);
    screentest::expect(!original.isNull() &&
                           shown.width() >= int(original.width() * textGrowth() * 0.97),
                       QString("the wizard's picture is %1 pixels wide, the image %2")
                           .arg(shown.width())
                           .arg(original.width()));
}

// The other dialogs that open at a size of their own: each grows as the
// package dialogs do.
void otherDialogs() {
    {
        DateFormatDialog dialog(QStringLiteral("%Y-%m-%d"));
        if (screentest::showAndWait(&dialog)) {
            screentest::shot(&dialog, "dialog_dateformat" + suffix());
            expectGrown(&dialog, "Specify Date Format", 600, 400);
        }
    }
    {
        OrvikPreferences dialog;
        if (screentest::showAndWait(&dialog)) {
            screentest::shot(&dialog, "dialog_preferences" + suffix());
            expectGrown(&dialog, "Preferences", 620, 490);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    conda_test::Stand stand;
    stand.setUp();
    stand.setState(QJsonObject{
        {"packages", QJsonArray{QJsonObject{{"name", "orvikstats"},
                                            {"version", "1.0"},
                                            {"build_number", 0},
                                            {"base_url", "https://repo.orvik.test/pkgs/orvik"},
                                            {"channel", "https://repo.orvik.test/pkgs/orvik"}}}},
        {"channels", QJsonArray{}}});
    PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
    installedPackages();
    installer();
    output();
    report();
    wizard();
    otherDialogs();
    return screentest::finish();
}
