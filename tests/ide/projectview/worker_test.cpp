// The locate scan on the thread pool over generated trees: the cap tested
// between folders only, the source-file filter, folders inside others by
// whole path components, the root folder, a time limit that stops a large
// walk midway and still delivers, and links that loop.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QThreadPool>

#include <unistd.h>

#include "preferences/preferencesdata.h"
#include "projectfixture.h"
#include "projectview/projectviewworker.h"
#include "qttest.h"

using namespace projectfixture;

namespace {

// Records the worker's events as the project view receives them.
class Receiver : public QObject {
  public:
    QList<int> events;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Type(AbstractWorker::WorkerStartedEvent) ||
            e->type() == QEvent::Type(AbstractWorker::WorkerFinishedEvent)) {
            events << int(e->type());
            return true;
        }
        return QObject::event(e);
    }
    bool finished() const { return events.contains(AbstractWorker::WorkerFinishedEvent); }
};

void setLimits(int maxItems, int timeout) {
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewLocateMaxItems,
                                            maxItems);
    PreferencesData::instance().setRunValue(PreferencesData::SrcProjectViewLocateTimeout, timeout);
}

} // namespace

class ScanWorkerTest : public QObject {
    Q_OBJECT

    QString dir;

    // Runs one scan to its finished event and returns what it collected.
    QStringList scan(const QStringList& dirs, bool filter = false,
                     const QStringList& nameFilters = {}) {
        Receiver receiver;
        ScanRequest request;
        request.directories = dirs;
        auto* worker = new ProjectViewWorker(&receiver, request, filter, nameFilters);
        QThreadPool::globalInstance()->start(worker, 1);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(receiver.finished(), 20000); }();
        QStringList files;
        for (const QString& f : worker->files()) files << f;
        worker->dispose();
        return files;
    }

    // 100,000 files in a chain of 200 folders, each holding 500 files and
    // the next folder: the walk tests for a stop at every level.
    void makeDeepTree() {
        QString level = dir + "/deep";
        for (int i = 0; i < 200; ++i) {
            touchFiles(level, 500, "f");
            level += "/d";
        }
    }

  private slots:
    void initTestCase() {
        dir = scratch("scan");
        setLimits(10000, 0);
    }

    // The request's fields and their fixed values, in order.
    void requestFields() {
        const ScanRequest r;
        QCOMPARE(r.reserved64, int64_t(0));
        QCOMPARE(r.reservedIndex, -1);
        QCOMPARE(r.reservedDepth, 8);
        QVERIFY(r.reservedNames.isEmpty());
    }

    // The cap is tested before each folder only: one folder of 12000 files
    // passes a cap of 10000 whole.
    void capBetweenFoldersOnly() {
        touchFiles(dir + "/big", 12000, "f");
        touchFiles(dir + "/big/later", 5, "g");
        const QStringList files = scan({dir + "/big"});
        QCOMPARE(files.size(), 12000);
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 12000);
        QVERIFY(files.contains(dir + "/big/f11999"));
        setLimits(0, 0);
        QCOMPARE(scan({dir + "/big"}).size(), 12005);
        setLimits(10000, 0);
    }

    // With the filter on, the extension must match exactly in case; a file
    // named as an extension alone counts. Hidden files and folders never.
    void sourceFilter() {
        for (const char* f : {"A.SRC", "b.src", "src", "c.dat", ".h.src", ".hid/x.src", "s/d.src"})
            QVERIFY(writeFile(dir + "/filter/" + f));
        QStringList on = scan({dir + "/filter"}, true, {"*.src", "*.plot"});
        on.sort();
        QCOMPARE(
            on, (QStringList{dir + "/filter/b.src", dir + "/filter/s/d.src", dir + "/filter/src"}));
        QStringList off = scan({dir + "/filter"}, false, {"*.src"});
        QCOMPARE(off.size(), 5);
    }

    // Folders inside others are walked once, by whole path components.
    void scanRoots_data() {
        QTest::addColumn<QStringList>("request");
        QTest::addColumn<QStringList>("roots");
        QTest::newRow("sibling with a longer name")
            << QStringList{"/w/p", "/w/p2"} << QStringList{"/w/p", "/w/p2"};
        QTest::newRow("subfolder") << QStringList{"/w/p/sub", "/w/p"} << QStringList{"/w/p"};
        QTest::newRow("same twice") << QStringList{"/w/p", "/w/p"} << QStringList{"/w/p"};
        QTest::newRow("under the root") << QStringList{"/w", "/"} << QStringList{"/"};
    }
    void scanRoots() {
        QFETCH(QStringList, request);
        QFETCH(QStringList, roots);
        QCOMPARE(ProjectViewWorker::scanRoots(request), roots);
    }

    // Breadth first, the folders of a level by name ignoring case, each
    // folder's files together, whichever folder's listing ends first (the
    // folder "a" holds many files, its siblings one).
    void breadthFirstInFolderOrder() {
        const QString root = dir + "/bfs";
        QVERIFY(writeFile(root + "/r.src"));
        touchFiles(root + "/a", 3000, "f");
        for (const char* folder : {"a", "B", "c"}) {
            QVERIFY(writeFile(root + "/" + folder + "/x/in.src"));
            if (QLatin1String(folder) != QLatin1String("a"))
                QVERIFY(writeFile(root + "/" + folder + "/one.src"));
        }
        setLimits(0, 0);
        const QStringList files = scan({root});
        setLimits(10000, 0);
        QCOMPARE(files.size(), 3006);
        QStringList folders;
        for (const QString& f : files) {
            const QString folder = f.section('/', 0, -2).mid(root.size());
            if (folders.isEmpty() || folders.last() != folder) folders << folder;
        }
        QCOMPARE(folders, (QStringList{"", "/a", "/B", "/c", "/a/x", "/B/x", "/c/x"}));
    }

    // "p2" beside "p": both walked.
    void siblingFoldersBothWalked() {
        QVERIFY(writeFile(dir + "/sib/p/one.src"));
        QVERIFY(writeFile(dir + "/sib/p2/two.src"));
        QStringList files = scan({dir + "/sib/p", dir + "/sib/p2"});
        files.sort();
        QCOMPARE(files, (QStringList{dir + "/sib/p/one.src", dir + "/sib/p2/two.src"}));
    }

    // The root folder's entries have one separator before them.
    void rootFolder() {
        setLimits(1, 0);
        const QStringList files = scan({"/"});
        setLimits(10000, 0);
        QVERIFY(!files.isEmpty());
        for (const QString& f : files)
            QVERIFY2(f.startsWith('/') && !f.startsWith("//"), qPrintable(f));
    }

    // A 1 ms limit stops a walk of 100,000 files midway; what was found is
    // still delivered with the finished event.
    void timeLimitStopsMidway() {
        makeDeepTree();
        setLimits(0, 1);
        QElapsedTimer clock;
        clock.start();
        const QStringList files = scan({dir + "/deep"});
        QVERIFY2(files.size() < 100000, qPrintable(QString::number(files.size())));
        // Whole folders only.
        QCOMPARE(files.size() % 500, 0);
        setLimits(0, 0);
        QCOMPARE(scan({dir + "/deep"}).size(), 100000);
        setLimits(10000, 0);
    }

    // Links that lead back up end the walk; each file is listed once.
    void linkLoopEnds() {
        QVERIFY(writeFile(dir + "/loop/a/one.src"));
        QVERIFY(writeFile(dir + "/loop/b/two.src"));
        QCOMPARE(::symlink("..", QFile::encodeName(dir + "/loop/a/up").constData()), 0);
        QCOMPARE(::symlink("../a", QFile::encodeName(dir + "/loop/b/toa").constData()), 0);
        setLimits(0, 0);
        QStringList files = scan({dir + "/loop"});
        setLimits(10000, 0);
        QCOMPARE(files.size(), 2);
        files.sort();
        QCOMPARE(files, (QStringList{dir + "/loop/a/one.src", dir + "/loop/b/two.src"}));
    }

    // Released while it runs, a worker deletes itself and reports nothing.
    void releasedWhileRunning() {
        makeDeepTree();
        Receiver receiver;
        ScanRequest request;
        request.directories = QStringList{dir + "/deep"};
        setLimits(0, 0);
        auto* worker = new ProjectViewWorker(&receiver, request, false, {});
        QPointer<ProjectViewWorker> guard(worker);
        QThreadPool::globalInstance()->start(worker, 1);
        QTRY_VERIFY(receiver.events.contains(AbstractWorker::WorkerStartedEvent));
        // The walk of 100,000 files outlasts the start event by far.
        const bool wasRunning = worker->isRunning();
        worker->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        setLimits(10000, 0);
        if (wasRunning) QVERIFY(!receiver.finished());
    }
};
ORVIK_QT_TEST(ScanWorkerTest)

#include "worker_test.moc"
