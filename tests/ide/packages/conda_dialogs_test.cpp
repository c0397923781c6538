// The package dialogs as real widgets over the stand-in conda and a
// loopback HTTP server: the output and error dialogs, the package table,
// the installed and repository packages dialogs, the channel dialog and the
// conda installer.
#include <QtCore/QStandardPaths>
#include <QtCore/QRegularExpression>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <time.h>

#include "conda_env.h"
#include "conda_server.h"
#include "packages/condainstaller.h"
#include "packages/condautils.h"
#include "packages/installedpackagesview.h"
#include "packages/managereposdialog.h"
#include "packages/packageerrordialog.h"
#include "packages/packagemaindialog.h"
#include "packages/packageoutputdialog.h"
#include "packages/packagerepodialog.h"
#include "packages/repopackagesmodel.h"
#include "qttest.h"

namespace {

// Searches children at any depth and compares the whole text, mnemonic ampersand included:
// "&Remove Package" matches, "Remove Package" does not. The first match wins.
QAction* actionNamed(QWidget* dialog, const QString& text) {
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == text) return action;
    // Most callers use the result at once without a null check, so the text they pass must be that
    // of an existing action.
    return nullptr;
}

// Matches the text the button has at the moment of the call. A caller that follows a button
// through a change of text, such as "&Cancel" to "&Close", has to keep the pointer and not search
// again.
QPushButton* buttonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The row counts in the view's own model, after filtering and sorting, so it must come from
// view->model(). The click goes to the viewport because visualRect answers in viewport coordinates
// and the cells receive their mouse events there. The row has to be laid out and scrolled into
// view.
void clickRow(QTableView* view, int row) {
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Compares the display text of column 0 exactly. The number holds only until the model is filtered
// or reloaded, so the cases look rows up again after a refresh.
int rowNamed(QAbstractItemModel* model, const QString& name) {
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == name) return row;
    // No row has the name; passed on to index(), -1 gives an invalid index.
    return -1;
}

// One package record as the stand's state holds it. The same url fills base_url and channel, so a
// package's origin reads alike from either key. Version and build appear joined in the tables:
// "2.1" and 3 become "2.1-3".
QJsonObject package(const char* name, const char* version, int build, const QString& url) {
    return QJsonObject{{"name", name},
                       {"version", version},
                       {"build_number", build},
                       {"base_url", url},
                       {"channel", url}};
}

} // namespace

// Each case gives the stand a state, opens a dialog, works it through clicks and actions, and then
// compares both the widgets and the conda command lines that the stand recorded. Preferences,
// credentials and the stand are shared by the whole run, and Qt Test calls the slots in the order
// of declaration. installedListMarksNewerBuilds therefore has to stay the first case that shows a
// PackageMainDialog, because it expects the cache clearing of the run's first opening.
class CondaDialogsTest : public QObject {
    Q_OBJECT

    conda_test::Stand stand;
    // The origin decides what the package filter shows: entries from this channel stay in the
    // filtered list, those from publicChannel are hidden.
    const QString orvikChannel = "https://repo.orvik.test/pkgs/orvik/linux-64";
    const QString publicChannel = "https://repo.anaconda.com/pkgs/main/linux-64";

    // Three installed packages, two of them from the ORVIK channel. The update for orvikstats is
    // newer (1.0 to 1.1) and has no build number, which the table shows as "1.1-0". The one for
    // orvikplot equals the installed 2.1 build 3, so that row must not be marked as outdated.
    void installedState() {
        stand.setState(QJsonObject{
            {"packages", QJsonArray{package("numpy", "1.24", 0, publicChannel),
                                    package("orvikstats", "1.0", 0, orvikChannel),
                                    package("orvikplot", "2.1", 3, orvikChannel)}},
            {"updates",
             QJsonArray{
                 QJsonObject{{"name", "orvikstats"}, {"version", "1.1"}},
                 QJsonObject{{"name", "orvikplot"}, {"version", "2.1"}, {"build_number", 3}}}},
            {"channels", QJsonArray{}}});
    }

  private slots:
    // The time zone is fixed before any dialog formats a time: repositoryDialog expects the
    // timestamp 1700000000 as 22:13:20 on 14 November 2023, which is its UTC reading. tzset makes
    // the C library take up the changed variable.
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
        stand.setUp();
    }

    // Runs before each case. A scenario left by a case that makes conda fail would spoil the next
    // one, and some cases point the conda home elsewhere or empty it, so both are reset here.
    // Packages and channels are up to the case itself.
    void init() {
        stand.clearCalls();
        stand.clearScenario();
        conda_test::Stand::setCondaHome(stand.prefix);
    }

    // One button serves for cancelling and closing, and the dialog's state decides which. The
    // pointer is fetched once, while the text is still "&Cancel".
    void outputDialogStates() {
        PackageOutputDialog dialog;
        QSignalSpy cancels(&dialog, &PackageOutputDialog::cancel);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QPushButton* button = buttonNamed(&dialog, "&Cancel");
        QVERIFY(button);
        QVERIFY(button->isDefault());
        dialog.show();
        // In the starting state a click only emits cancel; the dialog stays open so that the
        // running command can end and report.
        button->click();
        QCOMPARE(cancels.count(), 1);
        QVERIFY(dialog.isVisible());
        dialog.setState(1);
        QCOMPARE(button->text(), QString("&Close"));
        // Going back to state 0 does not bring the "&Cancel" text back.
        dialog.setState(0);
        QCOMPARE(button->text(), QString("&Close"));
        // With a state that is neither 0 nor 1 the click does nothing: accepted stays at 0, and
        // the cancel count is still 1 at the end.
        dialog.setState(5);
        button->click();
        QCOMPARE(accepted.count(), 0);
        dialog.setState(1);
        button->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(cancels.count(), 1);

        dialog.clear();
        // The doubled backslashes put the characters backslash and n into the text, not a line
        // break. append turns that sequence into a real line break and drops the written-out
        // escape character, so "one" and "two" end up on two lines.
        dialog.append("one\\n\\x1btwo");
        // Markup in conda's output has to come out as typed, tags included, and not as bold text.
        dialog.append("<b>not bold</b>");
        dialog.appendBold("Operation completed successfully.");
        QCOMPARE(dialog.outputText(),
                 QString("one\ntwo\n<b>not bold</b>\nOperation completed successfully."));
    }

    // Escape reaches QDialog's own reject without passing through the button, so the dialog closes
    // and nobody is told to cancel the command.
    void escapeRejectsWithoutCancel() {
        PackageOutputDialog dialog;
        QSignalSpy cancels(&dialog, &PackageOutputDialog::cancel);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        // The key press needs a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(cancels.count(), 0);
    }

    // The labels hold rich text, so the command is escaped before it goes into the pre element:
    // "<x>" becomes "&lt;x&gt;". The line break in the message becomes a br element, since rich
    // text would otherwise run both lines together.
    void errorDialogShowsLines() {
        PackageErrorDialog dialog("conda install <x>", "first line\nsecond line");
        QCOMPARE(dialog.windowTitle(), QString("Package Error"));
        QStringList texts;
        for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
        QVERIFY(texts.contains("<pre>conda install &lt;x&gt;</pre>"));
        QVERIFY(texts.contains("<div style='color: red'>first line<br>second line</div>"));
    }

    void tableViewSelectionAndScrolling() {
        // Sixty rows in a view 200 pixels high are far more than fit, which gives the scroll bar a
        // range and leaves a cut-off row at the bottom edge.
        QStandardItemModel model(60, 4);
        for (int r = 0; r < 60; ++r)
            model.setItem(r, 0, new QStandardItem(QString("row %1").arg(r)));
        InstalledPackagesView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy selected(&view, &InstalledPackagesView::selected);
        clickRow(&view, 1);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toModelIndex().row(), 1);
        // Clearing the selection must not emit selected: the count stays at 1, so receivers are
        // not handed an empty choice.
        view.clearSelection();
        QCOMPARE(selected.count(), 1);
        // The last partly visible row: clicking it does not scroll.
        int partial = view.rowAt(view.viewport()->height() - 2);
        // rowAt answers -1 where there is no row, so this also shows that the table fills the
        // viewport.
        QVERIFY(partial > 0);
        const int before = view.verticalScrollBar()->value();
        const QRect cell = view.visualRect(model.index(partial, 0));
        // The click lands two pixels above the bottom edge instead of in the middle of the cell,
        // because the middle of a cut-off row can lie below the viewport.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                          QPoint(cell.center().x(), view.viewport()->height() - 2));
        QCOMPARE(view.currentIndex().row(), partial);
        // A plain item view scrolls a clicked row fully into sight, which would move the rows
        // under the pointer. This view makes the row current and keeps its position.
        QCOMPARE(view.verticalScrollBar()->value(), before);
        // An explicit scrollTo still has to work, so only the scrolling caused by a click is held
        // back.
        view.scrollTo(model.index(50, 0), QAbstractItemView::PositionAtTop);
        QVERIFY(view.verticalScrollBar()->value() > before);
    }

    // A cut-off cell shows the model's tool tip; a cell that fits hides it.
    void tableViewToolTips() {
        QStandardItemModel model(2, 2);
        // Eighty wide letters cannot fit into a column of a 300 pixel view, whereas "ok" does.
        // Both items have a tip, so the difference lies in the fit alone.
        auto* longItem = new QStandardItem(QString(80, QLatin1Char('w')));
        longItem->setToolTip("the long one");
        auto* shortItem = new QStandardItem("ok");
        shortItem->setToolTip("the short one");
        model.setItem(0, 0, longItem);
        model.setItem(1, 0, shortItem);
        InstalledPackagesView view;
        view.setModel(&model);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Sends the event that resting the pointer would cause, with the position in viewport and
        // in screen coordinates, and returns the text of the visible tip, or an empty string if
        // there is none.
        const auto tipAt = [&view](int row) {
            const QPoint at = view.visualRect(view.model()->index(row, 0)).center();
            QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
            QApplication::sendEvent(view.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // QTRY_COMPARE evaluates its expression again on each try, so the event is sent repeatedly
        // until the tip appears. The long cell has to come first: with no tip on the screen, the
        // empty answer for row 1 would prove nothing about hiding.
        QTRY_COMPARE(tipAt(0), QString("the long one"));
        // Hiding runs on a short timer of its own.
        QTRY_COMPARE(tipAt(1), QString());
    }

    void installedListMarksNewerBuilds() {
        installedState();
        // Created before the dialog, so that a modal dialog opened on the way finds an answer
        // instead of blocking the case. It also collects the error reports counted at the end.
        conda_test::ModalAnswerer answerer;
        PackageMainDialog dialog;
        QSignalSpy removed(&dialog, &PackageMainDialog::packageRemoved);
        QSignalSpy updated(&dialog, &PackageMainDialog::packageUpdated);
        dialog.show();
        auto* view = dialog.findChild<InstalledPackagesView*>();
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(), 2); // numpy from the public repository is hidden
        // The first opening of the run clears the cache (the preference is on by default).
        QCOMPARE(stand.argvs().first(), QStringList({"clean", "-a", "-y", "-q", "--json"}));
        QAbstractItemModel* shown = view->model();
        const int stats = rowNamed(shown, "orvikstats");
        const int plot = rowNamed(shown, "orvikplot");
        QCOMPARE(shown->index(stats, 1).data().toString(), QString("1.0-0"));
        QCOMPARE(shown->index(stats, 2).data().toString(), QString("1.1-0"));
        // 75 is QFont::Bold in Qt 5.
        QCOMPARE(shown->index(stats, 2).data(Qt::FontRole).value<QFont>().weight(), 75);
        QColor shade = shown->index(stats, 0).data(Qt::BackgroundRole).value<QColor>();
        // rgb() leaves the alpha out, so the colour and its strength are compared separately. The
        // tint of 26 out of 255 is about a tenth.
        QCOMPARE(shade.rgb(), QColor(Qt::darkGreen).rgb());
        QCOMPARE(shade.alpha(), 26);
        QCOMPARE(shown->index(plot, 2).data().toString(), QString("2.1-3"));
        // For a package that is up to date the model returns no font or background at all, which
        // leaves the drawing to the view's defaults.
        QVERIFY(!shown->index(plot, 2).data(Qt::FontRole).isValid());
        QVERIFY(!shown->index(plot, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(shown->headerData(2, Qt::Horizontal).toString(), QString("Latest Version"));

        QAction* removeAction = actionNamed(&dialog, "&Remove Package");
        QAction* updateAction = actionNamed(&dialog, "&Update Package");
        QVERIFY(!removeAction->isEnabled());
        QVERIFY(!updateAction->isEnabled());
        // Any chosen row may be removed, but only one with a newer build may be updated:
        // orvikstats enables both actions, orvikplot just the removal.
        clickRow(view, stats);
        QVERIFY(removeAction->isEnabled());
        QVERIFY(updateAction->isEnabled());
        clickRow(view, plot);
        QVERIFY(!updateAction->isEnabled());

        // Filter off: every package; the search narrows either way.
        actionNamed(&dialog, "&Filter ORVIK Packages")->trigger();
        // With the filter off numpy joins the two ORVIK packages. The search ignores case, so
        // "NUM" leaves one row, and turning the filter on again leaves none, because a row has to
        // pass both.
        QCOMPARE(view->model()->rowCount(), 3);
        auto* search = dialog.findChild<QLineEdit*>();
        search->setText("NUM");
        QCOMPARE(view->model()->rowCount(), 1);
        actionNamed(&dialog, "&Filter ORVIK Packages")->trigger();
        QCOMPARE(view->model()->rowCount(), 0);
        search->setText("PLOT");
        QCOMPARE(view->model()->rowCount(), 1);

        // Update, then remove, the one row the search leaves.
        clickRow(view, 0);
        stand.clearCalls();
        // orvikplot is up to date, so its action is disabled, and trigger() on a disabled action
        // does nothing. Enabling it by hand lets the update of this row run.
        updateAction->setEnabled(true);
        updateAction->trigger();
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.first().first().toString(), QString("orvikplot"));
        // The update is the second recorded call, at index 1. mid(0, 3) compares the verb, the
        // package and -y and leaves the options after them open.
        QCOMPARE(stand.argvs().at(1).mid(0, 3), QStringList({"update", "orvikplot", "-y"}));
        QVERIFY(!removeAction->isEnabled()); // the refresh after the update
        // The refresh dropped the selection, so the row must be chosen again before the removal.
        clickRow(view, 0);
        removeAction->trigger();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().first().toString(), QString("orvikplot"));
        QVERIFY(stand.argvs().contains(QStringList({"remove", "orvikplot", "-y"})));
        // The record was emptied before the update, so this shows that neither the update nor the
        // removal cleared conda's cache again.
        QCOMPARE(stand.argvs().count(QStringList({"clean", "-a", "-y", "-q", "--json"})), 0);
        QTRY_COMPARE(view->model()->rowCount(), 0);
        // The search for "PLOT" had nothing left to find. Without it orvikstats is back, while
        // numpy is still hidden by the filter.
        search->clear();
        QCOMPARE(view->model()->rowCount(), 1);
        QCOMPARE(answerer.reports.size(), 0);

        // The log pane and its two actions.
        QAction* showLog = actionNamed(&dialog, "&Show Log");
        QAction* hideLog = actionNamed(&dialog, "&Hide Log");
        // Exactly one of the two actions is visible at a time, and triggering it swaps them.
        QVERIFY(showLog->isVisible() && !hideLog->isVisible());
        showLog->trigger();
        QVERIFY(!showLog->isVisible() && hideLog->isVisible());
    }

    void failedRemoveChangesNothing() {
        installedState();
        conda_test::ModalAnswerer answerer;
        PackageMainDialog dialog;
        QSignalSpy removed(&dialog, &PackageMainDialog::packageRemoved);
        dialog.show();
        auto* view = dialog.findChild<InstalledPackagesView*>();
        QTRY_COMPARE(view->model()->rowCount(), 2);
        clickRow(view, 0);
        // Set only after the list has loaded, and only for the verb remove. The expected title
        // comes from the kind of error on stderr: a PermissionError is reported as "Permission
        // Denied".
        stand.setScenario(QJsonObject{
            {"verb", "remove"}, {"exit", 1}, {"stderr", "PermissionError: [Errno 13]"}});
        actionNamed(&dialog, "&Remove Package")->trigger();
        // A failed command must not announce a removal, since listeners would then act on a
        // package that is still installed. The two rows stay as well.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(answerer.reports.size(), 1);
        QCOMPARE(answerer.reports.first().title, QString("Permission Denied"));
        QCOMPARE(view->model()->rowCount(), 2);
    }

    // The preference is read at the first opening only: turned on later, it
    // has no effect in this run. (The first opening with it on is the case
    // of installedListMarksNewerBuilds.)
    void cachePreferenceIsReadOnce() {
        installedState();
        conda_test::ModalAnswerer answerer;
        PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, false);
        // The dialog lives inside the loop, so the second pass is a new opening, made after the
        // preference was switched on. Run alone, this case makes the run's first opening with the
        // preference off; after the earlier cases that opening is already past. Either way no
        // clean call may appear.
        for (int opening = 0; opening < 2; ++opening) {
            PackageMainDialog dialog;
            dialog.show();
            QTRY_COMPARE(dialog.findChild<InstalledPackagesView*>()->model()->rowCount(), 2);
            PreferencesData::instance().setValue(PreferencesData::OptCondaAutoClearCache, true);
        }
        QCOMPARE(stand.argvs().count(QStringList({"clean", "-a", "-y", "-q", "--json"})), 0);
    }

    // Declining the installer (or cancelling its download) leaves the list
    // of what is installed open; nothing runs conda.
    void rejectingTheInstallerKeepsTheDialog() {
        conda_test::ModalAnswerer answerer;
        // A home without conda makes the dialog offer the installer. init() puts the normal home
        // back for the next case.
        conda_test::Stand::setCondaHome(stand.root + "/no-conda");
        bool offered = false;
        answerer.onInstaller = [&](CondaInstaller* installer) {
            offered = true;
            installer->reject();
        };
        PackageMainDialog dialog;
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QTRY_VERIFY(offered);
        // Gives a queued rejection the chance to arrive; without it the checks below could pass
        // too early.
        QCoreApplication::processEvents();
        QCOMPARE(rejected.count(), 0);
        QVERIFY(dialog.isVisible());
        QCOMPARE(stand.calls().size(), 0);
    }

    // Three channels stand for three outcomes: ch1 describes its package, ch2 answers with an
    // empty package list, and ch3 has no folder on the server, so its download fails. The loaded
    // count grows through the whole case, by one for each refresh.
    void repositoryDialog() {
        const QString site = stand.root + "/site";
        conda_test::writeText(
            site + "/ch1/channeldata.json",
            "{\"packages\": {\"orvikstats\": {\"summary\": \"Statistics <b>tools</b>\", "
            "\"version\": \"1.1\", \"home\": \"https://h.test/stats\", \"timestamp\": "
            "1700000000}}}");
        conda_test::writeText(site + "/ch2/channeldata.json", "{\"packages\": {}}");
        // Declared before the dialog and so destroyed after it, which keeps the server up for as
        // long as the dialog may download.
        conda_test::HttpServer server;
        QVERIFY(server.start(site));
        auto entry = [](const char* name, const char* version, const QString& channel) {
            return QJsonObject{
                {"name", name}, {"version", version}, {"channel", channel}, {"build_number", 0}};
        };
        // The last part of a channel address is the platform folder, and channeldata.json lies one
        // level above it: "ch1/linux-64" leads to ch1/channeldata.json.
        const QString ch1 = server.url("ch1/linux-64"), ch2 = server.url("ch2/noarch"),
                      ch3 = server.url("ch3/linux-64");
        stand.setState(QJsonObject{
            {"channels", QJsonArray{}},
            {"packages", QJsonArray{package("orvikplot", "2.0", 0, ch2)}},
            {"search", QJsonObject{{"orvikstats", QJsonArray{entry("orvikstats", "1.0", ch1),
                                                             entry("orvikstats", "1.1", ch1)}},
                                   {"orvikplot", QJsonArray{entry("orvikplot", "2.0", ch2)}},
                                   {"other", QJsonArray{entry("other", "0.1", ch3)}}}}});
        conda_test::ModalAnswerer answerer;
        PackageRepoDialog dialog;
        QSignalSpy installed(&dialog, &PackageRepoDialog::packageInstalled);
        QSignalSpy output(&dialog, &PackageRepoDialog::condaOutput);
        auto* model = dialog.findChild<RepoPackagesModel*>();
        // Connected before show(), so the signal of the first load cannot be missed.
        QSignalSpy loaded(model, &RepoPackagesModel::loadedMetadata);
        dialog.show();
        // One signal stands for the whole list, and it comes even though one of the three
        // downloads fails.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        auto* view = dialog.findChild<InstalledPackagesView*>();
        QAbstractItemModel* shown = view->model();
        // The two versions of orvikstats share one row, which shows the newer 1.1.
        QCOMPARE(shown->rowCount(), 3);
        const int stats = rowNamed(shown, "orvikstats"), plot = rowNamed(shown, "orvikplot"),
                  other = rowNamed(shown, "other");
        QCOMPARE(shown->index(stats, 2).data().toString(), QString("Statistics <b>tools</b>"));
        QCOMPARE(shown->index(plot, 2).data().toString(),
                 QString("Package metadata not found in channeldata.json"));
        QCOMPARE(shown->index(other, 2).data().toString(),
                 QString("Error processing channeldata.json"));
        QCOMPARE(shown->index(stats, 1).data().toString(), QString("1.1"));
        // The green tint marks an installed package, here orvikplot, across the row; 51 of 255 is
        // a fifth. orvikstats is not installed yet and has no background.
        const QColor shade = shown->index(plot, 3).data(Qt::BackgroundRole).value<QColor>();
        QCOMPARE(shade.rgb(), QColor(Qt::green).rgb());
        QCOMPARE(shade.alpha(), 51);
        QVERIFY(!shown->index(stats, 0).data(Qt::BackgroundRole).isValid());

        auto* versionCheck = dialog.findChild<QCheckBox*>();
        auto* versionCombo = dialog.findChild<QComboBox*>();
        QPushButton* install = buttonNamed(&dialog, "&Install Package");
        QVERIFY(!install->isEnabled());
        clickRow(view, plot);
        QVERIFY(install->isEnabled());
        // orvikplot has a single version, so there is nothing to choose. orvikstats has two, which
        // enables the check box; the list of versions itself waits until the box is checked.
        QVERIFY(!versionCheck->isEnabled());
        clickRow(view, stats);
        QVERIFY(versionCheck->isEnabled() && !versionCheck->isChecked());
        QVERIFY(!versionCombo->isEnabled());
        QCOMPARE(versionCombo->count(), 2);
        // The versions run from old to new with the newest preselected: index 0 is 1.0 and index 1
        // is 1.1.
        QCOMPARE(versionCombo->currentText(), QString("1.1"));
        // The pane renders the summary as rich text, so the b tags vanish here, while the table
        // shows them as typed. The last line is the timestamp in the time zone set by
        // initTestCase.
        const QString info = dialog.findChild<QTextEdit*>()->toPlainText();
        QCOMPARE(info, QString("Statistics tools\nVersion\n1.1\nURL\nhttps://h.test/stats\nTue Nov "
                               "14 22:13:20 2023"));

        // A chosen older version is installed as name=version; the signal
        // names the package alone.
        versionCheck->click();
        QVERIFY(versionCombo->isEnabled());
        versionCombo->setCurrentIndex(0);
        stand.clearCalls();
        install->click();
        QCOMPARE(stand.argvs().at(1).mid(0, 3), QStringList({"install", "orvikstats=1.0", "-y"}));
        QCOMPARE(installed.count(), 1);
        QCOMPARE(installed.first().first().toString(), QString("orvikstats"));
        // The refresh after the install: a new list and no current row.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 10000); // the failed channel is fetched again
        // The button stays enabled after the refresh although no row is current. A click then has
        // to do nothing, which the empty record of calls confirms.
        QVERIFY(!view->currentIndex().isValid());
        QVERIFY(install->isEnabled());
        stand.clearCalls();
        install->click();
        QCOMPARE(stand.calls().size(), 0);
        clickRow(view, rowNamed(view->model(), "orvikstats"));
        versionCheck->click();
        // Index 1 is the newest version, and choosing it installs the bare name "orvikstats", not
        // "orvikstats=1.1".
        versionCombo->setCurrentIndex(1);
        install->click();
        QCOMPARE(stand.argvs().at(1).mid(0, 3), QStringList({"install", "orvikstats", "-y"}));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 10000);
        // The row is looked up anew because the refresh replaced the list. orvikstats is installed
        // by now and carries the same tint as orvikplot did.
        const QColor installedShade = view->model()
                                          ->index(rowNamed(view->model(), "orvikstats"), 0)
                                          .data(Qt::BackgroundRole)
                                          .value<QColor>();
        QCOMPARE(installedShade.alpha(), 51);

        // Clearing the cache reports conda's answer and fetches the index files again.
        stand.clearCalls();
        buttonNamed(&dialog, "&Clear Cache")->click();
        // The answer arrives as a signal with conda's JSON document, so whoever shows the log gets
        // it without asking the dialog.
        QCOMPARE(output.count(), 1);
        QVERIFY(CondaUtils::isSuccess(output.first().first().value<QJsonDocument>()));
        QCOMPARE(stand.argvs().first(), QStringList({"clean", "-a", "-y", "-q", "--json"}));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 4, 10000);
        QCOMPARE(view->model()->index(rowNamed(view->model(), "orvikstats"), 2).data().toString(),
                 QString("Statistics <b>tools</b>"));
        QCOMPARE(answerer.reports.size(), 0);

        // Another package clears the version choice; a choice unchecked
        // again installs the bare name.
        view = dialog.findChild<InstalledPackagesView*>();
        clickRow(view, rowNamed(view->model(), "orvikstats"));
        versionCheck->click();
        versionCombo->setCurrentIndex(0);
        // orvikplot has one version, so moving there unchecks and disables the box. Coming back to
        // orvikstats enables it again but does not restore the earlier choice, so an old version
        // cannot be installed by accident.
        clickRow(view, rowNamed(view->model(), "orvikplot"));
        QVERIFY(!versionCheck->isChecked() && !versionCheck->isEnabled());
        QVERIFY(!versionCombo->isEnabled());
        clickRow(view, rowNamed(view->model(), "orvikstats"));
        QVERIFY(!versionCheck->isChecked() && versionCheck->isEnabled());
        // Checked, set to 1.0 and unchecked again: the list still points at the old version, but
        // only a checked box counts, so the bare name is installed.
        versionCheck->click();
        versionCombo->setCurrentIndex(0);
        versionCheck->click();
        stand.clearCalls();
        install->click();
        QCOMPARE(stand.argvs().at(1).mid(0, 3), QStringList({"install", "orvikstats", "-y"}));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 5, 10000);
    }

    void modelDropsLateResults() {
        // A download that ends after its model is gone is dropped.
        const QString site = stand.root + "/late";
        conda_test::writeText(site + "/c/channeldata.json", "{\"packages\": {}}");
        conda_test::HttpServer server;
        QVERIFY(server.start(site));
        auto* model = new RepoPackagesModel;
        model->setPackages(
            QJsonArray{QJsonObject{{"name", "a"}, {"channel", server.url("c/linux-64")}}});
        QCOMPARE(model->pendingDownloadCount(), 1);
        // No event loop has run since setPackages, so the download is still open when its model
        // goes. Its result can only arrive during the wait below, where using the deleted model
        // would show up.
        delete model;
        // A second model's download ends after the first one's would have.
        RepoPackagesModel second;
        QSignalSpy loaded(&second, &RepoPackagesModel::loadedMetadata);
        second.setPackages(
            QJsonArray{QJsonObject{{"name", "a"}, {"channel", server.url("c/linux-64")}}});
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        // All channels cached: the next list is complete at once.
        second.setPackages(
            QJsonArray{QJsonObject{{"name", "a"}, {"channel", server.url("c/noarch")}}});
        // "c/noarch" and "c/linux-64" belong to the same channel c, whose data the model already
        // has. The signal comes from within setPackages, which is why the count is compared
        // without waiting.
        QCOMPARE(loaded.count(), 2);
    }

    // Of the four configured channels the dialog lists two: ORVIK's own address and "default" are
    // left out. The line edits are told apart by order, the user name first and the password
    // second.
    void channelDialog() {
        stand.setState(QJsonObject{{"channels", QJsonArray{"https://repo.orvik.test/pkgs/orvik",
                                                           "X", "defaults", "default"}}});
        CondaUtils::setCredentials("ann", "old");
        conda_test::ModalAnswerer answerer;
        ManageReposDialog dialog;
        auto* list = dialog.findChild<QListWidget*>();
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        QCOMPARE(items, QStringList({"X", "defaults"}));
        QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>();
        QCOMPARE(edits.at(0)->text(), QString("ann"));
        QCOMPARE(edits.at(1)->echoMode(), QLineEdit::PasswordEchoOnEdit);
        QAction* remove = actionNamed(&dialog, "&Remove Channel");
        QAction* edit = actionNamed(&dialog, "&Edit Channel");
        QVERIFY(!remove->isEnabled() && !edit->isEnabled());

        // Six answers, one addition. "x" is new because the comparison respects case and only "X"
        // is there; the second "x" and the "X" are duplicates, the next has a double quote, and
        // the last two are empty and null.
        answerer.answers = QStringList{"x", "x", "X", "a\"b", "", QString()};
        for (int i = 0; i < 6; ++i) actionNamed(&dialog, "&Add Channel")->trigger();
        items.clear();
        for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
        QCOMPARE(items, QStringList({"X", "defaults", "x"}));
        list->setCurrentRow(1);
        QVERIFY(remove->isEnabled() && edit->isEnabled());
        answerer.answers = QStringList{"X"};
        // Row 1 goes from "defaults" to "X" and then to "Defaults", so the list ends as X,
        // Defaults, x.
        edit->trigger(); // an edit may duplicate
        QCOMPARE(list->item(1)->text(), QString("X"));
        answerer.answers = QStringList{"Defaults"};
        edit->trigger();
        edits.at(1)->setText("new-pw");
        // Emptied so that the comparison below covers only what accept() runs.
        stand.clearCalls();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // OK rebuilds the configuration instead of comparing lists: it removes the key, appends
        // the entries in list order and finally removes "defaults". The order matters, as an
        // append before the key is removed would be lost. "Defaults" with a capital survives the
        // last step.
        QCOMPARE(stand.argvs(),
                 (QList<QStringList>{
                     QStringList({"config", "--env", "--remove-key", "channels", "-q", "--json"}),
                     QStringList({"config", "--env", "--append", "channels", "X", "-q", "--json"}),
                     QStringList(
                         {"config", "--env", "--append", "channels", "Defaults", "-q", "--json"}),
                     QStringList({"config", "--env", "--append", "channels", "x", "-q", "--json"}),
                     QStringList({"config", "--env", "--remove", "channels", "defaults", "-q",
                                  "--json"})}));
        QCOMPARE(stand.state().value("channels").toArray(), QJsonArray({"X", "Defaults", "x"}));
        QCOMPARE(CondaUtils::credentials().password, QString("new-pw"));
    }

    // Configured entries that name no channel are not listed; a text with
    // a double quote or a control character would change conda's command
    // line, so the dialog refuses it with a message, in Add, in Edit and,
    // for such a text already configured, on OK before anything changes.
    void channelDialogRefusesUnsafeTexts() {
        const QJsonArray configured{"", QJsonValue(), 5, "X", "a\"b"};
        stand.setState(QJsonObject{{"channels", configured}});
        // This call adds "default" at the end, an entry that the dialog's own list below does not
        // show. The empty text, the null and the number are skipped by both.
        QCOMPARE(CondaUtils::channels(false, true), QStringList({"X", "a\"b", "default"}));
        conda_test::ModalAnswerer answerer;
        ManageReposDialog dialog;
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>();
        const auto items = [list] {
            QStringList texts;
            for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
            return texts;
        };
        QCOMPARE(items(), QStringList({"X", "a\"b"}));

        const QString refusal("A channel cannot hold a double quote or a control character.");
        // The delete character is joined on separately because a hexadecimal escape in a literal
        // takes in as many digits as follow: the f after 7f would become part of the number.
        answerer.answers = QStringList{"q\"r", "c\td", QString("e") + QChar(0x7f) + "f", "ok"};
        for (int i = 0; i < 4; ++i) actionNamed(&dialog, "&Add Channel")->trigger();
        QCOMPARE(items(), QStringList({"X", "a\"b", "ok"}));
        // One message for each refused text and none for "ok".
        QCOMPARE(answerer.messages, QStringList({refusal, refusal, refusal}));
        list->setCurrentRow(0);
        answerer.answers = QStringList{"y\nz"};
        actionNamed(&dialog, "&Edit Channel")->trigger();
        QCOMPARE(list->item(0)->text(), QString("X"));
        QCOMPARE(answerer.messages.size(), 4);

        stand.clearCalls();
        dialog.accept();
        // The list still holds the configured text with the quote, so OK is refused before the
        // first conda call. result() is Rejected simply because that is a QDialog's starting
        // value; being visible shows that the dialog did not close.
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(answerer.messages.size(), 5);
        QCOMPARE(answerer.messages.last(), refusal);
        QCOMPARE(stand.calls().size(), 0);
        QCOMPARE(stand.state().value("channels").toArray(), configured);

        list->setCurrentRow(1);
        actionNamed(&dialog, "&Remove Channel")->trigger();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // With the offending entry gone OK goes through. The rewritten key holds just the listed
        // channels, so the empty text, the null and the number disappear too.
        QCOMPARE(stand.state().value("channels").toArray(), QJsonArray({"X", "ok"}));
        QCOMPARE(answerer.messages.size(), 5);
    }

    // Every channel removed: OK takes the key away, asks conda to drop
    // "defaults" as well (whatever it answers), stores the account, closes.
    void channelDialogEmptyList() {
        stand.setState(QJsonObject{{"channels", QJsonArray{"defaults", "Y"}}});
        CondaUtils::setCredentials("bo", "pw1");
        conda_test::ModalAnswerer answerer;
        ManageReposDialog dialog;
        dialog.show();
        auto* list = dialog.findChild<QListWidget*>();
        QCOMPARE(list->count(), 2);
        for (int i = 0; i < 2; ++i) {
            // Row 0 both times, since the remaining entry moves up after the first removal.
            list->setCurrentRow(0);
            actionNamed(&dialog, "&Remove Channel")->trigger();
        }
        QCOMPARE(list->count(), 0);
        QVERIFY(!actionNamed(&dialog, "&Remove Channel")->isEnabled());
        // Only the user name is changed; the password has to come through as it was.
        dialog.findChildren<QLineEdit*>().at(0)->setText("cy");
        stand.clearCalls();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        // An empty list leaves out the append calls, so just the first and the last step remain.
        QCOMPARE(stand.argvs(),
                 (QList<QStringList>{
                     QStringList({"config", "--env", "--remove-key", "channels", "-q", "--json"}),
                     QStringList({"config", "--env", "--remove", "channels", "defaults", "-q",
                                  "--json"})}));
        // A missing key and an empty array mean the same here, so either is accepted.
        QVERIFY(!stand.state().contains("channels") ||
                stand.state().value("channels").toArray().isEmpty());
        QCOMPARE(CondaUtils::credentials().user, QString("cy"));
        QCOMPARE(CondaUtils::credentials().password, QString("pw1"));
        QVERIFY(answerer.messages.isEmpty());
    }

    void channelDialogStaysOpenOnFailure() {
        stand.setState(QJsonObject{{"channels", QJsonArray{"X"}}});
        conda_test::ModalAnswerer answerer;
        ManageReposDialog dialog;
        dialog.findChildren<QLineEdit*>().at(0)->setText("changed");
        dialog.show();
        // conda answers, but with success set to false in its JSON. The dialog has to judge by
        // that answer, stay open and keep the new user name out of the stored account.
        stand.setScenario(
            QJsonObject{{"verb", "config"}, {"json", QJsonObject{{"success", false}}}});
        dialog.accept();
        QVERIFY(dialog.isVisible());
        // The user stored before depends on the earlier cases, so the check only rules out the
        // typed name.
        QVERIFY(CondaUtils::credentials().user != "changed");
        QCOMPARE(stand.state().value("channels").toArray(), QJsonArray({"X"}));
    }

    // The slots that answer calls by name alone leave the dialogs, the
    // stored account and conda's configuration as they were.
    void channelSlotByNameChangesNothing() {
        stand.setState(QJsonObject{{"channels", QJsonArray{"X"}}});
        CondaUtils::setCredentials("ann", "pw");
        conda_test::ModalAnswerer answerer;
        ManageReposDialog channels;
        channels.show();
        channels.findChildren<QLineEdit*>().at(0)->setText("typed");
        stand.clearCalls();
        // invokeMethod looks the slot up by name at run time and returns false if there is none,
        // so this line also checks that the slot still exists.
        QVERIFY(QMetaObject::invokeMethod(&channels, "testCredentials"));
        QVERIFY(channels.isVisible());
        QCOMPARE(channels.result(), int(QDialog::Rejected));
        QCOMPARE(channels.findChild<QListWidget*>()->count(), 1);
        QCOMPARE(channels.findChildren<QLineEdit*>().at(0)->text(), QString("typed"));
        QCOMPARE(CondaUtils::credentials().user, QString("ann"));
        QCOMPARE(stand.calls().size(), 0);
        QCOMPARE(answerer.reports.size(), 0);
    }

    void repositorySlotByNameChangesNothing() {
        // The dialog is not shown, so it has loaded nothing: the empty model and the empty record
        // of calls are the starting point that the slot must leave alone.
        PackageRepoDialog repository;
        QSignalSpy installed(&repository, &PackageRepoDialog::packageInstalled);
        QSignalSpy output(&repository, &PackageRepoDialog::condaOutput);
        QVERIFY(QMetaObject::invokeMethod(&repository, "getUserFiles"));
        QCOMPARE(stand.calls().size(), 0);
        QCOMPARE(repository.findChild<RepoPackagesModel*>()->rowCount(), 0);
        QCOMPARE(installed.count() + output.count(), 0);
    }

    // One installer dialog goes through four attempts: a refused directory, a failed download, a
    // failing script and a successful run. Each failure has to leave the dialog usable, so the
    // case waits for the Install button before it goes on.
    void installerEndToEnd() {
        const QString site = stand.root + "/installers";
        // A small shell script takes the installer's place on the server. It insists on the
        // arguments -b -p and a directory, exits with 2 otherwise, and copies the test's conda to
        // bin/conda under that directory.
        conda_test::writeText(
            site + "/miniconda/Miniconda3-latest-Linux-x86_64.sh",
            QString(
                "[ \"$1\" = -b ] && [ \"$2\" = -p ] || exit 2\n"
                "mkdir -p \"$3/bin\" && cp '%1' \"$3/bin/conda\" && echo \"installed into $3\"\n")
                .arg(conda_test::standInPath())
                .toUtf8());
        conda_test::writeText(site + "/broken/Miniconda3-latest-Linux-x86_64.sh",
                              "echo nope >&2\nexit 1\n");
        conda_test::HttpServer server;
        QVERIFY(server.start(site));
        // Has to be stored before the dialog is made, because the address field is filled from it.
        QSettings().setValue(PackageAddresses::settingsKey("InstallerAddress"),
                             server.url("").chopped(1));
        const QString dir = stand.root + "/inst";
        // Starts without a conda home, so that the checks below can tell whether an attempt has
        // stored one.
        conda_test::Stand::setCondaHome(QString());
        conda_test::ModalAnswerer answerer;

        CondaInstaller installer;
        QSignalSpy accepted(&installer, &QDialog::accepted);
        QList<QLineEdit*> edits = installer.findChildren<QLineEdit*>();
        QLineEdit* directory = nullptr;
        QLineEdit* url = nullptr;
        // The fields are recognised by how their initial texts end, so this has to happen before
        // the case types into them.
        for (QLineEdit* edit : edits) {
            if (edit->text().endsWith("conda")) directory = edit;
            if (edit->text().endsWith(".sh")) url = edit;
        }
        QVERIFY(directory && url);
        // The user's own data folder, not the engine's home.
        QCOMPARE(directory->text(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     "/orvik26/conda");
        QVERIFY(!directory->text().startsWith(stand.home));
        QPushButton* advanced = buttonNamed(&installer, "Show &Advanced");
        QVERIFY(advanced);
        // The dialog is not shown yet, so isVisible() would be false in any case. isVisibleTo asks
        // whether the field would appear together with the dialog.
        QVERIFY(!url->isVisibleTo(&installer));
        advanced->click();
        QCOMPARE(advanced->text(), QString("Hide &Advanced"));
        QVERIFY(url->isVisibleTo(&installer));
        advanced->click();
        QCOMPARE(advanced->text(), QString("Show &Advanced"));
        installer.show();

        // A blank in the directory: refused, nothing downloaded.
        QPushButton* install = buttonNamed(&installer, "&Install");
        // The blank is caught before anything asynchronous starts, which is why the message and
        // the enabled button are checked without waiting.
        directory->setText(stand.root + "/a b");
        install->click();
        QCOMPARE(
            installer.outputText().trimmed(),
            QString(
                "Installation aborted. Please select a directory that does not contain spaces"));
        QVERIFY(install->isEnabled());

        // A download that fails runs nothing.
        const QString good = url->text();
        // The server has no such path. The download error must end the attempt, with no command
        // line in the output.
        url->setText(server.url("missing/Miniconda3-latest-Linux-x86_64.sh"));
        directory->setText(dir);
        install->click();
        QTRY_VERIFY_WITH_TIMEOUT(installer.outputText().contains("Download failed: "), 10000);
        QVERIFY(!installer.outputText().contains("Running command"));
        QTRY_VERIFY(install->isEnabled());

        // A script that fails, fetched while the temporary directory has a
        // blank in its path: the script is written under the engine home.
        const QByteArray temporary = qgetenv("TMPDIR");
        QVERIFY(QDir().mkpath(stand.root + "/t m p"));
        // The temporary directory is changed for this one attempt and restored once the script has
        // failed. A null value means that the variable was not set, and then it is removed again
        // instead of being set to an empty text.
        qputenv("TMPDIR", QFile::encodeName(stand.root + "/t m p"));
        url->setText(server.url("broken/Miniconda3-latest-Linux-x86_64.sh"));
        directory->setText(dir);
        install->click();
        QTRY_VERIFY_WITH_TIMEOUT(installer.outputText().contains("Installation failed."), 10000);
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
        QVERIFY2(installer.outputText().contains("Running command: sh \"" +
                                                 QDir::cleanPath(stand.home) +
                                                 "/miniconda_installer_"),
                 qPrintable(installer.outputText()));
        QVERIFY(installer.outputText().contains("STDERR: nope"));
        // A failing script must leave no trace: no .condarc in the target directory and no conda
        // home in the preferences.
        QVERIFY(!QFile::exists(dir + "/.condarc"));
        QCOMPARE(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome), QString());
        QTRY_VERIFY(install->isEnabled());

        // The real run.
        url->setText(good);
        // The user name field is the one that follows the directory field in the order of
        // findChildren, while the password fields are found by their echo mode. Inserting a line
        // edit between the first two would break this.
        edits.at(edits.indexOf(directory) + 1)->setText("ann");
        for (QLineEdit* edit : edits)
            if (edit->echoMode() == QLineEdit::Password) edit->setText("s3cret");
        install->click();
        QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
        const QString out = installer.outputText();
        // The steps of the download update one progress line instead of adding a line each.
        QCOMPARE(out.count("Progress:"), 1);
        QVERIFY(out.contains("Progress: 100% complete"));
        QVERIFY(out.contains("installed into " + dir));
        // The script's name has six generated characters. The first capture is its path, needed
        // for the last check, and the second is the directory handed to -p.
        const QRegularExpression script(
            "Running command: sh \"(.*/miniconda_installer_\\w{6}\\.sh)\" -b -p \"(.*)\"");
        const auto match = script.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.captured(2), dir);
        QCOMPARE(answerer.messages, QStringList{"Installation succeeded"});
        QCOMPARE(conda_test::readText(dir + "/.condarc"),
                 QByteArray("channels: \n  - "
                            "https://repo.orvik.test/pkgs/orvik\n\nallow_other_channels: False\n\n"
                            "show_channel_urls: True\n"));
        // Only the successful run stores the conda home, the configuration file and the account.
        QCOMPARE(PreferencesData::instance().stringValue(PreferencesData::OptCondaHome), dir);
        QVERIFY(QFileInfo(dir + "/bin/conda").isExecutable());
        QCOMPARE(CondaUtils::credentials().user, QString("ann"));
        QCOMPARE(CondaUtils::credentials().password, QString("s3cret"));
        // The script is removed after its use, possibly a little later than accepted is emitted,
        // so the check waits.
        QTRY_VERIFY(!QFile::exists(match.captured(1)));
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included after the definition; without
// it the test slots would have no meta-object to be found through.
ORVIK_QT_TEST(CondaDialogsTest)
#include "conda_dialogs_test.moc"
