// The conda package dialogs against their interactive goals, offscreen:
// an installed list of 5000 packages from conda's answer to a painted
// table (300 ms: parsed, logged, merged with the latest versions, set into
// the model, columns fitted and painted); a search answer of 20000 entries
// reduced, marked and painted (300 ms); a keystroke in the search field
// over 5000 rows (30 ms); and the classification of 10 MB of output that
// matches no kind of failure, the slowest case (100 ms).
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegExp>
#include <QtCore/QSet>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTextEdit>

#include <cstdio>

#include "median_time.h"
#include "packages/condautils.h"
#include "packages/enhancederrordialog.h"
#include "packages/installedpackagesmodel.h"
#include "packages/installedpackagesview.h"
#include "packages/packagefilterproxymodel.h"
#include "packages/repopackagesmodel.h"
#include "packages/textappend.h"

namespace {

// Takes the goal in seconds and prints both figures in milliseconds. A ratio below 1 meets the
// goal: 0.15 s against 0.3 prints 0.500. A missed goal shows only in that ratio; the exit status
// does not change.
void report(const char* what, const MedianTime& time, double goal) {
    std::printf("%-30s %9.1f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n", what,
                time.seconds * 1e3, goal * 1e3, time.seconds / goal, time.runs);
}

// Every fourth package, from 0 on, carries the repo.anaconda.com address, 1250 of 5000, so the
// list mixes both sources.
QByteArray installedAnswer(int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(
            QJsonObject{{"name", QString("package%1").arg(i)},
                        {"version", QString("1.%1.%2").arg(i % 17).arg(i % 5)},
                        {"build_number", i % 3},
                        {"base_url", i % 4 ? "https://repo.orvik.test/pkgs/orvik/linux-64"
                                           : "https://repo.anaconda.com/pkgs/main/linux-64"},
                        {"channel", "pkgs/main"}});
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// One key per name, each holding ten versions: 20000 entries give 2000 names, and a remainder
// below ten is dropped. The version comes from v, so v = 7 gives "3.1" and the ten run from "0.0"
// to "4.1".
QByteArray searchAnswer(int entries) {
    QJsonObject answer;
    for (int p = 0; p < entries / 10; ++p) {
        QJsonArray versions;
        for (int v = 0; v < 10; ++v)
            versions.append(QJsonObject{{"name", QString("pkg%1").arg(p)},
                                        {"version", QString("%1.%2").arg(v / 2).arg(v % 2)},
                                        {"build_number", v},
                                        {"channel", "http://127.0.0.1:1/pkgs/orvik/linux-64"}});
        answer.insert(QString("pkg%1").arg(p), versions);
    }
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Installed list: the same models, proxies and view as the dialog.
    const QByteArray installed = installedAnswer(5000);
    QHash<QString, QString> latest;
    // Only every seventh package has a newer version, 715 in all, so the merge meets both hits and
    // misses.
    for (int i = 0; i < 5000; i += 7) latest.insert(QString("package%1").arg(i), "9.9-0");
    // Model, proxies and view are declared in source order, so they are destroyed in reverse and
    // none outlives what it reads from.
    InstalledPackagesModel model;
    PackageFilterProxyModel searchProxy;
    searchProxy.setSourceModel(&model);
    QSortFilterProxyModel channelProxy;
    channelProxy.setSourceModel(&searchProxy);
    channelProxy.setFilterKeyColumn(3);
    // The lookahead is tested before each character, so a row passes only if its text in column 3
    // nowhere contains "repo.anaconda", in any case. Empty text passes too.
    channelProxy.setFilterRegExp(QRegExp("^((?!repo\\.anaconda).)*$", Qt::CaseInsensitive));
    InstalledPackagesView view;
    view.setModel(&channelProxy);
    // Connected after the proxies have attached to the model, so they handle a reset first and the
    // columns are fitted to the new rows. The fitting runs inside the timed call.
    QObject::connect(&model, &QAbstractItemModel::modelReset, &view,
                     &QTableView::resizeColumnsToContents);
    QTextEdit log;
    view.resize(700, 500);
    view.show();
    const MedianTime list = medianTime([&] {
        const QJsonDocument document = QJsonDocument::fromJson(installed);
        // Without this the log would grow with each run and later runs would time a longer
        // document.
        log.clear();
        appendPlainParagraph(&log, QString::fromUtf8(document.toJson(QJsonDocument::Indented)));
        model.setPackages(InstalledPackagesModel::withLatestVersions(document.array(), latest));
        // repaint() paints before it returns; update() would only queue the work, and no event
        // loop runs here to do it within the timing.
        view.viewport()->repaint();
    });
    report("installed list, 5000 rows", list, 0.3);

    int key = 0;
    const MedianTime filter = medianTime([&] {
        // The text alternates so that each run really changes the filter. By name, "package12"
        // begins 111 of the packages and "package1" 1111.
        searchProxy.setFilterFixedString((key++ % 2) ? QString("package1") : QString("package12"));
        view.viewport()->repaint();
    });
    report("filter keystroke, 5000 rows", filter, 0.03);

    // Search: reduced per name, installed ones marked, shown.
    const QByteArray search = searchAnswer(20000);
    RepoPackagesModel repo;
    PackageFilterProxyModel repoProxy;
    repoProxy.setSourceModel(&repo);
    InstalledPackagesView repoView;
    repoView.setModel(&repoProxy);
    QObject::connect(&repo, &QAbstractItemModel::modelReset, &repoView,
                     &QTableView::resizeColumnsToContents);
    repoView.resize(800, 500);
    repoView.show();
    QSet<QString> names;
    for (int i = 0; i < 2000; i += 3) names.insert(QString("pkg%1").arg(i));
    const MedianTime reduce = medianTime([&] {
        // Parsed and reduced afresh in each run, so no mark from the previous run is left.
        CondaUtils::SearchResult result =
            CondaUtils::searchResultOf(QJsonDocument::fromJson(search));
        QJsonArray packages = result.packages;
        for (int i = 0; i < packages.size(); ++i) {
            QJsonObject p = packages.at(i).toObject();
            if (!names.contains(p.value("name").toString())) continue;
            p.insert("installed_local", true);
            // p is a copy of the array's element, so the mark is lost unless it is written back.
            packages.replace(i, p);
        }
        repo.setPackages(packages);
        repoView.viewport()->repaint();
    });
    report("search answer, 20000 entries", reduce, 0.3);

    // 10 MB of conda output that no expression matches.
    QString output;
    const QString line =
        QStringLiteral("Collecting package metadata (current_repodata.json): done 0123456789\n");
    while (output.size() < 10 * 1024 * 1024) output += line;
    // An untimed call first, to keep any first-use cost out of the measured runs.
    EnhancedErrorDialog::classifyError(QStringLiteral("warm up"));
    const MedianTime classify = medianTime([&] {
        const EnhancedErrorDialog::ErrorInfo info = EnhancedErrorDialog::analyzeError(
            1, output, QString(), QStringLiteral("conda install x"));
        if (info.category != EnhancedErrorDialog::UnknownError)
            std::printf("unexpected category\n");
    });
    report("classification, 10 MB", classify, 0.1);
    return 0;
}
