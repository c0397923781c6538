// The conda package dialogs as a person sees them, on a real X server and
// over the stand-in conda: the installed list with a newer build marked
// (shaded row, bold latest version), a search typed into it, a failing
// remove with its output dialog during the run and the error report with
// its technical details unfolded (the account's password masked), and the
// repository dialog with installed packages shaded and its legend, and the
// conda installer when its installation has succeeded.
#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>

#include "canvas/ovgraphrect.h"
#include "packages/condainstaller.h"
#include "conda_env.h"
#include "conda_server.h"
#include "packages/condautils.h"
#include "packages/installedpackagesview.h"
#include "packages/packagemaindialog.h"
#include "packages/packagerepodialog.h"
#include "packages/repopackagesmodel.h"
#include "screentest.h"

namespace {

QJsonObject record(const char* name, const char* version, int build, const QString& url) {
    return QJsonObject{{"name", name},
                       {"version", version},
                       {"build_number", build},
                       {"base_url", url},
                       {"channel", url}};
}

int rowNamed(QAbstractItemModel* model, const QString& name) {
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == name) return row;
    return -1;
}

// The centre of a widget in the window's coordinates.
QPoint centreIn(QWidget* window, QWidget* widget) {
    return widget->mapTo(window, widget->rect().center());
}

// A point near the left edge of a cell, where no text is drawn.
QPoint cellEdge(QWidget* window, QTableView* view, int row, int column) {
    const QRect cell = view->visualRect(view->model()->index(row, column));
    return view->viewport()->mapTo(window, QPoint(cell.left() + 2, cell.center().y()));
}

// The share of dark pixels in a cell: bold text leaves more ink.
double ink(const QImage& image, QWidget* window, QTableView* view, int row, int column) {
    QRect cell = view->visualRect(view->model()->index(row, column));
    cell.moveTopLeft(view->viewport()->mapTo(window, cell.topLeft()));
    int dark = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return double(dark) / double(cell.width() * cell.height());
}

QColor blend(const QColor& top, double alpha, const QColor& base) {
    return QColor(int(top.red() * alpha + base.red() * (1 - alpha) + 0.5),
                  int(top.green() * alpha + base.green() * (1 - alpha) + 0.5),
                  int(top.blue() * alpha + base.blue() * (1 - alpha) + 0.5));
}

QToolButton* toolButtonFor(QWidget* dialog, const QString& text) {
    for (QToolBar* bar : dialog->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            if (action->text() == text)
                return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    return nullptr;
}

QPushButton* buttonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

void installedDialog(conda_test::Stand& stand) {
    PackageMainDialog dialog;
    if (!screentest::showAndWait(&dialog)) return;
    auto* view = dialog.findChild<InstalledPackagesView*>();
    screentest::expect(QTest::qWaitFor([&] { return view->model()->rowCount() == 2; }, 20000),
                       "the installed list did not load");
    QTest::qWait(50);
    const int stats = rowNamed(view->model(), "orvikstats");
    const int plot = rowNamed(view->model(), "orvikplot");
    QImage image = screentest::shot(&dialog, "conda_installed");
    const QColor base = view->palette().color(QPalette::Base);
    screentest::expectPixel(image, cellEdge(&dialog, view, stats, 0),
                            blend(Qt::darkGreen, 0.1, base), 3);
    screentest::expectPixel(image, cellEdge(&dialog, view, stats, 3),
                            blend(Qt::darkGreen, 0.1, base), 3);
    screentest::expectPixel(image, cellEdge(&dialog, view, plot, 0), base, 0);
    const double bold = ink(image, &dialog, view, stats, 2);
    const double normal = ink(image, &dialog, view, plot, 2);
    screentest::expect(
        bold > normal * 1.1,
        QString("the newer build is not bold (ink %1 against %2)").arg(bold).arg(normal));
    screentest::expectText(&dialog, "Installed Packages");

    // A search typed into the field narrows the list to one row.
    auto* search = dialog.findChild<QLineEdit*>();
    screentest::click(&dialog, centreIn(&dialog, search));
    screentest::keys(&dialog, "s t a t s");
    screentest::expect(QTest::qWaitFor([&] { return view->model()->rowCount() == 1; }, 5000),
                       "the search did not narrow the list");
    screentest::expectText(&dialog, "stats");
    image = screentest::shot(&dialog, "conda_search");
    screentest::expectPixel(image, cellEdge(&dialog, view, 0, 1), blend(Qt::darkGreen, 0.1, base),
                            3);

    // A remove that fails: its output dialog during the run, then the report.
    stand.setScenario(QJsonObject{
        {"verb", "remove"},
        {"progress", "Preparing transaction"},
        {"delay", 1.0},
        {"exit", 1},
        {"stderr", "CondaHTTPError: HTTP 000 CONNECTION FAILED for url "
                   "<https://ann:Hush-42@repo.orvik.test/pkgs/orvik/linux-64/repodata.json>\n"}});
    screentest::click(&dialog, cellEdge(&dialog, view, 0, 0));
    bool outputShot = false, reportShot = false, finishedShot = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* output = qobject_cast<PackageOutputDialog*>(modal)) {
            if (!outputShot && output->state() == 0 &&
                output->outputText().contains("STDERR: progress")) {
                outputShot = true;
                screentest::shot(output, "conda_output");
                screentest::expectText(output, "&Cancel");
            } else if (output->state() == 1 && !finishedShot) {
                finishedShot = true;
                screentest::expectText(output, "&Close");
                screentest::click(output, centreIn(output, buttonNamed(output, "&Close")));
            }
        } else if (auto* report = qobject_cast<EnhancedErrorDialog*>(modal)) {
            if (reportShot) return;
            reportShot = true;
            driver.stop();
            QPushButton* toggle = buttonNamed(
                report, QString::fromUtf8("\u25B6 Show Technical Details (for support)"));
            screentest::click(report, centreIn(report, toggle));
            screentest::expect(
                QTest::qWaitFor([&] { return report->findChild<QTextEdit*>()->isVisible(); }, 5000),
                "the technical details did not unfold");
            QTest::qWait(100);
            screentest::shot(report, "conda_report");
            screentest::expectText(report, "Network Connection Error");
            screentest::expectText(report, QString::fromUtf8("\u25BC Hide Technical Details"));
            const QString details = report->findChild<QTextEdit*>()->toPlainText();
            screentest::expect(details.contains("ann:********@repo.orvik.test"),
                               "the details do not show the masked account");
            screentest::expect(!details.contains("Hush-42"), "the details show the password");
            screentest::click(report, centreIn(report, buttonNamed(report, "OK")));
        }
    });
    driver.start();
    screentest::click(&dialog, centreIn(&dialog, toolButtonFor(&dialog, "&Remove Package")));
    screentest::expect(
        QTest::qWaitFor([&] { return reportShot && !QApplication::activeModalWidget(); }, 30000),
        "the failing remove did not end in a report");
    screentest::expect(outputShot, "the output dialog was not seen during the run");
    screentest::expect(view->model()->rowCount() == 1, "a failed remove changed the list");
}

void repositoryDialog(conda_test::Stand& stand) {
    const QString site = stand.root + "/site";
    conda_test::writeText(
        site + "/ch1/channeldata.json",
        "{\"packages\": {\"orvikstats\": {\"summary\": \"Statistics for ORVIK\", \"version\": "
        "\"1.1\", \"home\": \"https://www.orvik.test/stats\", \"timestamp\": 1700000000}, "
        "\"orvikplot\": {\"summary\": \"Plots\"}}}");
    conda_test::HttpServer server;
    screentest::expect(server.start(site), "the loopback server did not start");
    const QString ch1 = server.url("ch1/linux-64"), ch3 = server.url("ch3/linux-64");
    auto entry = [](const char* name, const char* version, const QString& channel) {
        return QJsonObject{{"name", name}, {"version", version}, {"channel", channel}};
    };
    stand.setState(QJsonObject{
        {"channels", QJsonArray{}},
        {"packages", QJsonArray{record("orvikplot", "2.0", 0, ch1)}},
        {"search", QJsonObject{{"orvikstats", QJsonArray{entry("orvikstats", "1.0", ch1),
                                                         entry("orvikstats", "1.1", ch1)}},
                               {"orvikplot", QJsonArray{entry("orvikplot", "2.0", ch1)}},
                               {"gone", QJsonArray{entry("gone", "0.1", ch3)}}}}});
    PackageRepoDialog dialog;
    auto* model = dialog.findChild<RepoPackagesModel*>();
    QSignalSpy loaded(model, &RepoPackagesModel::loadedMetadata);
    if (!screentest::showAndWait(&dialog)) return;
    screentest::expect(QTest::qWaitFor([&] { return loaded.count() == 1; }, 20000),
                       "the channel data did not arrive");
    auto* view = dialog.findChild<InstalledPackagesView*>();
    const int stats = rowNamed(view->model(), "orvikstats");
    const int plot = rowNamed(view->model(), "orvikplot");
    screentest::click(&dialog, cellEdge(&dialog, view, stats, 0));
    screentest::expect(
        QTest::qWaitFor(
            [&] { return dialog.findChild<QTextEdit*>()->toPlainText().contains("Statistics"); },
            5000),
        "the selected package's information did not show");
    QTest::qWait(50);
    const QImage image = screentest::shot(&dialog, "conda_repo");
    const QColor base = view->palette().color(QPalette::Base);
    screentest::expectPixel(image, cellEdge(&dialog, view, plot, 0), blend(Qt::green, 0.2, base),
                            3);
    auto* swatch = dialog.findChild<OVGraphRect*>();
    const QColor window = swatch->parentWidget()->palette().color(QPalette::Window);
    screentest::expectRegion(
        image, QRect(swatch->mapTo(&dialog, swatch->rect().center()) - QPoint(3, 3), QSize(7, 7)),
        blend(Qt::green, 0.51, window), 4, 0.9);
    screentest::expectText(&dialog, "Package Installed");
    screentest::expectText(&dialog, "Legend");
    const QString info = dialog.findChild<QTextEdit*>()->toPlainText();
    screentest::expect(info.contains("https://www.orvik.test/stats"),
                       "the information view lacks the home page");
    screentest::expect(view->model()->index(rowNamed(view->model(), "gone"), 2).data().toString() ==
                           "Error processing channeldata.json",
                       "a channel without an index file shows no error text");
}

// The installer end to end: the script served over loopback HTTP, the
// real Install click, the output with its one progress line when the
// success message comes up.
void installerDialog(conda_test::Stand& stand) {
    const QString site = stand.root + "/installers";
    conda_test::writeText(
        site + "/miniconda/Miniconda3-latest-Linux-x86_64.sh",
        QString("mkdir -p \"$3/bin\" && cp '%1' \"$3/bin/conda\" && echo \"installed into "
                "$3\"\n")
            .arg(conda_test::standInPath())
            .toUtf8());
    conda_test::HttpServer server;
    screentest::expect(server.start(site), "the loopback server did not start");
    QSettings().setValue(PackageAddresses::settingsKey("InstallerAddress"),
                         server.url("").chopped(1));
    CondaInstaller installer;
    QSignalSpy accepted(&installer, &QDialog::accepted);
    if (!screentest::showAndWait(&installer)) return;
    for (QLineEdit* edit : installer.findChildren<QLineEdit*>())
        if (edit->text().endsWith("conda")) edit->setText(stand.root + "/miniconda");
    bool shotTaken = false;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || shotTaken || !box->isVisible()) return;
        shotTaken = true;
        QTest::qWait(100);
        screentest::shot(&installer, "conda_installer");
        screentest::expectText(box, "Installation succeeded");
        screentest::expect(box->windowTitle() == "ORVIK 26.1", "the message box has another title");
        const QString out = installer.outputText();
        screentest::expect(out.count("Progress:") == 1 && out.contains("Progress: 100% complete"),
                           "the output does not hold one finished progress line");
        screentest::expect(out.contains("Success. Continuing to package manager..."),
                           "the output lacks the success line");
        box->accept();
    });
    driver.start();
    screentest::click(&installer, centreIn(&installer, buttonNamed(&installer, "&Install")));
    screentest::expect(QTest::qWaitFor([&] { return accepted.count() == 1; }, 30000),
                       "the installer did not finish");
    screentest::expect(shotTaken, "the success message was not seen");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    conda_test::Stand stand;
    stand.setUp();
    const QString orvik = "https://repo.orvik.test/pkgs/orvik/linux-64";
    stand.setState(QJsonObject{
        {"packages",
         QJsonArray{record("numpy", "1.24", 0, "https://repo.anaconda.com/pkgs/main/linux-64"),
                    record("orvikstats", "1.0", 0, orvik), record("orvikplot", "2.1", 3, orvik)}},
        {"updates", QJsonArray{QJsonObject{{"name", "orvikstats"}, {"version", "1.1"}}}},
        {"channels", QJsonArray{}}});
    CondaUtils::setCredentials("ann", "Hush-42");
    PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
    installedDialog(stand);
    repositoryDialog(stand);
    installerDialog(stand);
    return screentest::finish();
}
