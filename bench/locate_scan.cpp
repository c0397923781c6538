// The locate index's scan and its interactive figures (bench/locate_scan).
//
//   bench_locate_scan scan DIR       the scan of DIR (kind 1, no cap, no time
//                                    limit) plus the list's rebuild: prints
//                                    "files N" and "seconds S" (median)
//   bench_locate_scan interactive DIR
//                                    a keystroke in the locate field over
//                                    200,000 entries, the expansion of a
//                                    folder of 10,000 files, and the
//                                    refreshes of a burst of 1,000 file
//                                    creations, each beside its goal
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "median_time.h"
#include "preferences/preferencesdata.h"
#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/projectview.h"
#include "projectview/projectviewcompleter.h"
#include "projectview/projectviewworker.h"
#include "common/textcolorproxymodel.h"

namespace {

// Ends its loop on the worker's finished event, as the project view takes it.
class Receiver : public QObject {
  public:
    QEventLoop loop;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Type(AbstractWorker::WorkerFinishedEvent)) {
            loop.quit();
            return true;
        }
        return QObject::event(e);
    }
};

void touchFiles(const QString& dir, int count) {
    QDir().mkpath(dir);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QFile::encodeName(dir + QStringLiteral("/f%1.src").arg(i));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) ::close(fd);
    }
}

int scan(const QString& dir) {
    size_t files = 0;
    LocateTreeModel model;
    std::vector<double> rebuilds;
    const MedianTime t = medianTime([&] {
        Receiver receiver;
        ScanRequest request;
        request.directories = QStringList{dir};
        auto* worker = new ProjectViewWorker(&receiver, request, false, {});
        QThreadPool::globalInstance()->start(worker, 1);
        receiver.loop.exec();
        files = worker->files().size();
        QElapsedTimer rebuild;
        rebuild.start();
        model.setProjectFiles(worker->files());
        rebuilds.push_back(double(rebuild.nsecsElapsed()) / 1e9);
        worker->dispose();
    });
    std::sort(rebuilds.begin(), rebuilds.end());
    printf("files %zu\nseconds %.6f\nrebuild %.6f\n", files, t.seconds,
           rebuilds[rebuilds.size() / 2]);
    return 0;
}

// The median of `runs` timings of `work`, each after an untimed `reset`.
double medianOf(int runs, const std::function<void()>& reset, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        reset();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int interactive(const QString& dir) {
    // A keystroke in the locate field over 200,000 entries: the typed text
    // grows by one character and the popup shows the new matches.
    {
        ProjectViewFilter filter;
        auto* proxy = new TextColorProxyModel(filter.completer());
        auto* model = new LocateTreeModel(proxy);
        proxy->setSourceModel(model);
        filter.completer()->setModel(proxy);
        std::vector<QString> entries;
        entries.reserve(200000);
        for (int d = 0; d < 2000; ++d)
            for (int f = 0; f < 100; ++f)
                entries.push_back(QStringLiteral("/work/project/d%1/module%2.src").arg(d).arg(f));
        model->setProjectFiles(entries);
        filter.show();
        (void)QTest::qWaitForWindowExposed(&filter);
        filter.setFocus();
        const double keystroke = medianOf(
            21,
            [&] {
                filter.completer()->popup()->hide();
                filter.setText(QStringLiteral("d12/modu"));
                QCoreApplication::processEvents();
            },
            [&] {
                QTest::keyClick(&filter, Qt::Key_L);
                QCoreApplication::processEvents();
            });
        printf("keystroke %.6f goal 0.050 matches %d\n", keystroke,
               filter.completer()->completionCount());
    }
    // Expanding a folder of 10,000 files in the tree, drawn.
    {
        touchFiles(dir + "/wide", 10000);
        std::unique_ptr<FileTreeModel> model;
        QTreeView view;
        view.resize(400, 600);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
        const double expand = medianOf(
            11,
            [&] {
                view.setModel(nullptr);
                model = std::make_unique<FileTreeModel>();
                model->appendTopLevelPath(dir + "/wide");
                view.setModel(model.get());
                QCoreApplication::processEvents();
            },
            [&] {
                view.expand(model->index(0, 0));
                view.viewport()->repaint();
                QCoreApplication::processEvents();
            });
        printf("expand %.6f goal 0.100 rows %d\n", expand, model->rowCount(model->index(0, 0)));
        view.setModel(nullptr);
    }
    // A burst of 1,000 file creations in a watched folder.
    {
        PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewWatcherRefreshDelay,
                                                200);
        // No working-directory row: its scan would walk the benchmark's
        // own working directory.
        PreferencesData::instance().setRunValue(
            PreferencesData::SrcProjectViewShowCurrentWorkingDir, false);
        QDir().mkpath(dir + "/burst");
        ProjectView view;
        view.addPath(dir + "/burst");
        view.expand(view.fileTreeModel()->index(0, 0));
        view.show();
        (void)QTest::qWaitFor([&] { return !view.isScanning(); }, 20000);
        int refreshes = 0;
        QObject::connect(view.fileTreeModel(), &FileTreeModel::itemRefreshed,
                         [&](FileTreeItem* item) {
                             if (item->path() == dir + "/burst") ++refreshes;
                         });
        touchFiles(dir + "/burst", 1000);
        QTest::qWait(1500);
        printf("burst_refreshes %d goal 1 rows %d\n", refreshes,
               view.fileTreeModel()->rowCount(view.fileTreeModel()->index(0, 0)));
        (void)QTest::qWaitFor([&] { return !view.isScanning(); }, 20000);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s scan|interactive DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("OrvikBench");
    QCoreApplication::setApplicationName("locate_scan");
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewLocateMaxItems, 0);
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewLocateTimeout, 0);
    const QString mode = argv[1];
    const QString dir = QFile::decodeName(argv[2]);
    if (mode == "scan") return scan(dir);
    if (mode == "interactive") return interactive(dir);
    fprintf(stderr, "%s: unknown mode %s\n", argv[0], argv[1]);
    return 2;
}
