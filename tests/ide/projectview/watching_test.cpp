// The project tree kept current while other programs change its folders:
// a burst of changes re-reads a folder once, a quiet period after the last
// change; a delay that is not a number means none; and with the
// working-directory row hidden the working directory is never scanned.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>

#include <memory>

#include "preferences/preferencesdata.h"
#include "projectfixture.h"
#include "projectview/filetreeitem.h"
#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/projectview.h"
#include "qttest.h"

using namespace projectfixture;

class WatchingTest : public QObject {
    Q_OBJECT

    QString dir;
    std::unique_ptr<ProjectView> view;

    void setRun(PreferencesData::PreferenceProperty key, const QVariant& value) {
        PreferencesData::instance().setRunValue(key, value);
    }

    // The row of the path among the rows the model has read.
    QModelIndex indexOf(const QString& path, const QModelIndex& parent = QModelIndex()) const {
        FileTreeModel* model = view->fileTreeModel();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            const QString p = view->itemPath(i);
            if (p == path) return i;
            if (path.startsWith(p + '/')) return indexOf(path, i);
        }
        return {};
    }

    QStringList locateFiles() const {
        LocateTreeModel* m = view->locateTreeModel();
        QStringList files;
        for (int r = 0; r < m->rowCount(); ++r)
            files << m->index(r, 0).data(LocateTreeModel::LocateFullPathRole).toString();
        return files;
    }

    // Re-reads by path, with the time of each since the timer started.
    struct Reads {
        QStringList paths;
        QList<qint64> times;
    };
    void recordReads(Reads* reads, const QElapsedTimer* clock) {
        connect(view->fileTreeModel(), &FileTreeModel::itemRefreshed, this,
                [reads, clock](FileTreeItem* item) {
                    reads->paths << item->path();
                    reads->times << clock->elapsed();
                });
    }

    void makeView() {
        view = std::make_unique<ProjectView>();
        view->resize(400, 500);
        view->show();
        QVERIFY(view->addPath(dir + "/p"));
        QTRY_VERIFY_WITH_TIMEOUT(!view->isScanning(), 20000);
    }

  private slots:
    void initTestCase() {
        dir = scratch("watching");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir + "/config"));
        QCoreApplication::setOrganizationName("OrvikTests");
        QCoreApplication::setApplicationName("watching");
        for (const char* f : {"p/top.src", "p/a/one.src", "p/a/sub/deep.src", "c/here.src"})
            QVERIFY(writeFile(dir + "/" + f));
        QDir::setCurrent(dir + "/c");
    }

    void init() {
        setRun(PreferencesData::SrcProjectViewShowCurrentWorkingDir, false);
        setRun(PreferencesData::SrcProjectViewWatcherRefreshDelay, 400);
        setRun(PreferencesData::SrcProjectViewWatcherAuditDelay, 0);
    }

    void cleanup() { view.reset(); }

    void burstReadsTheFolderOnceAfterTheQuietPeriod() {
        makeView();
        const QString a = dir + "/p/a";
        view->expand(indexOf(dir + "/p"));
        view->expand(indexOf(a));
        QTRY_VERIFY(view->watchedDirectories().contains(a));
        QElapsedTimer clock;
        clock.start();
        Reads reads;
        recordReads(&reads, &clock);
        QVERIFY(writeFile(a + "/first.src"));
        QTest::qWait(150);
        const qint64 second = clock.elapsed();
        QVERIFY(writeFile(a + "/second.src"));
        QTRY_VERIFY_WITH_TIMEOUT(reads.paths.contains(a), 5000);
        QTest::qWait(800);
        QCOMPARE(reads.paths.count(a), 1);
        // The timer is a coarse one (5 % early at most); timed from the
        // first change the read would come 150 ms sooner.
        QVERIFY2(reads.times[reads.paths.indexOf(a)] >= second + 360,
                 "the folder was read before the quiet period ended");
        QVERIFY(indexOf(a + "/first.src").isValid());
        QVERIFY(indexOf(a + "/second.src").isValid());
        QFile::remove(a + "/first.src");
        QFile::remove(a + "/second.src");
    }

    // With the working-directory row hidden the first row is a project
    // folder, scanned with the others, and the working directory never is.
    void hiddenWorkingDirectoryIsNeverScanned() {
        makeView();
        const QStringList files = locateFiles();
        QVERIFY(files.contains(dir + "/p/top.src"));
        QVERIFY(files.contains(dir + "/p/a/sub/deep.src"));
        QVERIFY(!files.contains(dir + "/c/here.src"));
        QCOMPARE(view->itemPath(view->fileTreeModel()->index(0, 0)), dir + "/p");
    }

    // A refresh delay that is not a number acts as none: the change is
    // shown at once.
    void delayThatIsNotANumberActsAsNone() {
        setRun(PreferencesData::SrcProjectViewWatcherRefreshDelay, QStringLiteral("soon"));
        makeView();
        const QString p = dir + "/p";
        view->expand(indexOf(p));
        QTRY_VERIFY(view->watchedDirectories().contains(p));
        QVERIFY(writeFile(p + "/quick.src"));
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(p + "/quick.src").isValid(), 1000);
        QFile::remove(p + "/quick.src");
    }
};

ORVIK_QT_TEST(WatchingTest)

#include "watching_test.moc"
