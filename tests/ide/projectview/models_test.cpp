// The project tree's model over a scratch folder (order, icons, the
// working-directory row, a folder that vanished, lazy reading, name
// filters, the file-system root) and the locate list's model (merging the
// three feeds, duplicates, letter case, "~" paths), each watched by Qt's
// model tester in fatal mode.
#include <QtCore/QFileInfo>
#include <QtGui/QColor>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QTreeView>

#include "projectfixture.h"
#include "projectview/filetreemodel.h"
#include "projectview/locatetreemodel.h"
#include "projectview/projectfileicons.h"
#include "qttest.h"

using namespace projectfixture;

namespace {

QStringList childNames(FileTreeModel& model, const QModelIndex& parent) {
    QStringList names;
    for (int r = 0; r < model.rowCount(parent); ++r)
        names << model.index(r, 0, parent).data().toString();
    return names;
}

qint64 iconKey(const QModelIndex& index) {
    return index.data(Qt::DecorationRole).value<QIcon>().cacheKey();
}

} // namespace

class FileTreeModelTest : public QObject {
    Q_OBJECT

    QString dir;

  private slots:
    void initTestCase() {
        dir = scratch("filetree");
        for (const char* f : {"b.src", "A.src", "c.dat", "MODEL.PLOT", "src", "notes.md",
                              ".hidden.src", "z/inner.src", ".hiddendir/x.src", "gone/g.src"})
            QVERIFY(writeFile(dir + "/p/" + f));
    }

    // Folders first, then files, each sorted ignoring case, hidden ones
    // left out; each kind of file has its own icon.
    void readsInOrderWithIcons() {
        FileTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.appendTopLevelPath(dir + "/p");
        const QModelIndex p = model.index(0, 0);
        QCOMPARE(p.data().toString(), QStringLiteral("p"));
        QCOMPARE(p.data(Qt::ToolTipRole).toString(), dir + "/p");
        model.fetchMore(p);
        QCOMPARE(childNames(model, p), (QStringList{"gone", "z", "A.src", "b.src", "c.dat",
                                                    "MODEL.PLOT", "notes.md", "src"}));
        const struct {
            int row;
            ProjectFileIcons::IconId icon;
        } icons[] = {{1, ProjectFileIcons::DirectoryIcon}, {2, ProjectFileIcons::SourceFileIcon},
                     {4, ProjectFileIcons::ImportIcon},    {5, ProjectFileIcons::GraphIcon},
                     {6, ProjectFileIcons::PlainFileIcon}, {7, ProjectFileIcons::SourceFileIcon}};
        for (const auto& c : icons)
            QCOMPARE(iconKey(model.index(c.row, 0, p)), ProjectFileIcons::icon(c.icon).cacheKey());
        // The four file icons are four different pictures.
        QList<QImage> pictures;
        for (auto id : {ProjectFileIcons::PlainFileIcon, ProjectFileIcons::SourceFileIcon,
                        ProjectFileIcons::ImportIcon, ProjectFileIcons::GraphIcon}) {
            const QImage image = ProjectFileIcons::icon(id).pixmap(16).toImage();
            QVERIFY(!image.isNull());
            QVERIFY(!pictures.contains(image));
            pictures << image;
        }
        QCOMPARE(model.index(2, 0, p).data(Qt::ToolTipRole).toString(), dir + "/p/A.src");
    }

    // Only files go through the name filters: every folder stays.
    void nameFiltersKeepFolders() {
        FileTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setNameFilters({"*.src"});
        model.appendTopLevelPath(dir + "/p");
        model.refreshItem(model.index(0, 0));
        QCOMPARE(childNames(model, model.index(0, 0)),
                 (QStringList{"gone", "z", "A.src", "b.src"}));
    }

    // (No model tester here: it reads every folder it can reach.)
    // A view reads a folder when it is first expanded, and not again on the
    // next expansion; a refresh reads it again, announced to the view.
    void readsLazilyOnce() {
        FileTreeModel model;
        QTreeView view;
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy refreshed(&model, &FileTreeModel::itemRefreshed);
        FileTreeItem* top = model.appendTopLevelPath(dir + "/p");
        QVERIFY(!top->isPopulated());
        const QModelIndex p = model.index(0, 0);
        QVERIFY(model.canFetchMore(p));
        view.expand(p);
        QTRY_COMPARE(refreshed.count(), 1);
        QVERIFY(!model.canFetchMore(p));
        const QModelIndex z = model.index(1, 0, p);
        QCOMPARE(z.data().toString(), QStringLiteral("z"));
        view.expand(z);
        QTRY_COMPARE(refreshed.count(), 2);
        QCOMPARE(childNames(model, z), QStringList{"inner.src"});
        view.collapse(z);
        view.expand(z);
        QTest::qWait(20);
        QCOMPARE(refreshed.count(), 2);
        QVERIFY(writeFile(dir + "/p/z/new.src"));
        model.refreshItem(z);
        QCOMPARE(refreshed.count(), 3);
        QCOMPARE(childNames(model, z), (QStringList{"inner.src", "new.src"}));
        QFile::remove(dir + "/p/z/new.src");
    }

    // The working-directory row: inserted once, shown with "[CWD] ".
    void workingDirectoryRow() {
        FileTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.appendTopLevelPath(dir + "/p");
        model.setShowCurrentWorkingDir(true);
        model.setShowCurrentWorkingDir(true);
        QCOMPARE(model.rowCount(), 2);
        FileTreeItem* row0 = model.topLevelItem(0);
        QVERIFY(row0->flags() & FileTreeItem::WorkingDirItemFlag);
        row0->setPath(dir + "/p/z");
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("[CWD] z"));
        model.setShowCurrentWorkingDir(false);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("p"));
        // The root's own flag word.
        QCOMPARE(model.rootItem()->flags(), int(FileTreeItem::RootItemFlag));
    }

    // A folder renamed away while shown keeps its row, painted red, and
    // after a refresh has no children.
    void vanishedFolderIsRed() {
        FileTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.appendTopLevelPath(dir + "/p/gone");
        const QModelIndex gone = model.index(0, 0);
        model.refreshItem(gone);
        QCOMPARE(model.rowCount(gone), 1);
        QVERIFY(!gone.data(Qt::ForegroundRole).isValid());
        QVERIFY(QDir().rename(dir + "/p/gone", dir + "/gone-away"));
        QCOMPARE(gone.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        model.refreshItem(gone);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.rowCount(gone), 0);
        QVERIFY(!model.hasChildren(gone));
        QCOMPARE(gone.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(iconKey(gone), ProjectFileIcons::icon(ProjectFileIcons::DirectoryIcon).cacheKey());
        QVERIFY(QDir().rename(dir + "/gone-away", dir + "/p/gone"));
    }

    // The root folder is named by its own path; its children's paths have
    // one separator after it.
    void fileSystemRoot() {
        FileTreeModel model;
        model.appendTopLevelPath("/");
        const QModelIndex root = model.index(0, 0);
        QCOMPARE(root.data().toString(), QStringLiteral("/"));
        model.refreshItem(root);
        QVERIFY(model.rowCount(root) > 0);
        for (int r = 0; r < model.rowCount(root); ++r) {
            const QString path = model.index(r, 0, root).data(Qt::ToolTipRole).toString();
            QVERIFY2(path.startsWith('/') && !path.startsWith("//"), qPrintable(path));
        }
        QCOMPARE(model.index(0, 0, root).data(Qt::ToolTipRole).toString(),
                 "/" + model.index(0, 0, root).data().toString());
    }

    // A folder that cannot be listed has no children but counts as read.
    void unreadableFolder() {
        if (geteuid() == 0) QSKIP("root reads every folder");
        QVERIFY(QDir().mkpath(dir + "/locked"));
        QFile::setPermissions(dir + "/locked", QFileDevice::WriteOwner);
        FileTreeModel model;
        model.appendTopLevelPath(dir + "/locked");
        model.fetchMore(model.index(0, 0));
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QVERIFY(model.topLevelItem(0)->isPopulated());
        QFile::setPermissions(dir + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }

    void removesRows() {
        FileTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.appendTopLevelPath(dir + "/p");
        model.appendTopLevelPath(dir + "/p/z");
        QVERIFY(!model.removeItemRow(2, QModelIndex()));
        QVERIFY(model.removeItemRow(0, QModelIndex()));
        QCOMPARE(childNames(model, QModelIndex()), QStringList{"z"});
    }
};
ORVIK_QT_TEST(FileTreeModelTest)

class LocateTreeModelTest : public QObject {
    Q_OBJECT

    QString home;

  private slots:
    void initTestCase() {
        home = scratch("locatehome");
        // Read once, by the first "~" path, so set before any.
        qputenv("HOME", QFile::encodeName(home));
    }

    // Three feeds merged, sorted ignoring case, exact duplicates once; a
    // path that differs only in case stays, next to its twin.
    void mergesFeeds() {
        LocateTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::vector<QString> project{"/w/b.src", "/w/A.src", "/w/c.dat"};
        std::vector<QString> source{"/lib/x.src", "/w/a.src"};
        std::vector<QString> cwd{"/w/b.src", "/lib/x.src"};
        model.setProjectFiles(project);
        QVERIFY(project.empty());
        model.setSourceFiles(source);
        model.setWorkingDirFiles(cwd);
        QStringList shown;
        for (int r = 0; r < model.rowCount(); ++r)
            shown << model.index(r, 0).data(LocateTreeModel::LocateFullPathRole).toString();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown.mid(0, 1), QStringList{"/lib/x.src"});
        QCOMPARE(QSet<QString>(shown.begin() + 1, shown.begin() + 3),
                 (QSet<QString>{"/w/A.src", "/w/a.src"}));
        QCOMPARE(shown.mid(3), (QStringList{"/w/b.src", "/w/c.dat"}));
        // An emptied source feed leaves what the others hold.
        std::vector<QString> none;
        model.setSourceFiles(none);
        QCOMPARE(none.size(), size_t(2));
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(0, 0).data(LocateTreeModel::LocateFullPathRole).toString(),
                 QStringLiteral("/lib/x.src"));
        std::vector<QString> noCwd;
        model.setWorkingDirFiles(noCwd);
        QCOMPARE(model.rowCount(), 3);
    }

    // Columns: the name with its icon; the "~" path in grey-able column 1;
    // the full path in the tool tip and role 258, the "~" path in 257. A
    // flat list: nothing under any row.
    void rowsAndRoles() {
        LocateTreeModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        std::vector<QString> files{home + "/proj/run.src", "/opt/data.v1/README",
                                   home + "2/other.plot"};
        model.setProjectFiles(files);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.rowCount(), 3);
        // The rows follow the case-folded full paths, so where "/opt" falls
        // depends on where the scratch home lies.
        auto rowOf = [&](const QString& path) {
            for (int r = 0; r < model.rowCount(); ++r)
                if (model.index(r, 0).data(LocateTreeModel::LocateFullPathRole).toString() == path)
                    return r;
            return -1;
        };
        const int readmeRow = rowOf("/opt/data.v1/README");
        const int runRow = rowOf(home + "/proj/run.src");
        const int otherRow = rowOf(home + "2/other.plot");
        QVERIFY(readmeRow >= 0 && runRow >= 0 && otherRow >= 0);
        QVERIFY(runRow < otherRow);
        QCOMPARE(readmeRow < runRow, QStringLiteral("/opt").toCaseFolded() < home.toCaseFolded());
        const QModelIndex readme = model.index(readmeRow, 0);
        QCOMPARE(readme.data().toString(), QStringLiteral("README"));
        QCOMPARE(iconKey(readme),
                 ProjectFileIcons::icon(ProjectFileIcons::PlainFileIcon).cacheKey());
        QCOMPARE(model.index(readmeRow, 1).data().toString(),
                 QStringLiteral("/opt/data.v1/README"));
        const QModelIndex run = model.index(runRow, 0);
        QCOMPARE(run.data().toString(), QStringLiteral("run.src"));
        QCOMPARE(iconKey(run), ProjectFileIcons::icon(ProjectFileIcons::SourceFileIcon).cacheKey());
        QCOMPARE(model.index(runRow, 1).data().toString(), QStringLiteral("~/proj/run.src"));
        QCOMPARE(run.data(LocateTreeModel::LocateDisplayPathRole).toString(),
                 QStringLiteral("~/proj/run.src"));
        for (int column : {0, 1}) {
            QCOMPARE(model.index(runRow, column).data(LocateTreeModel::LocateFullPathRole).toString(),
                     home + "/proj/run.src");
            QCOMPARE(model.index(runRow, column).data(Qt::ToolTipRole).toString(),
                     home + "/proj/run.src");
        }
        QVERIFY(!model.index(runRow, 1).data(Qt::DecorationRole).isValid());
        // A folder beside the home folder whose name begins with it is no
        // home path.
        QCOMPARE(model.index(otherRow, 1).data().toString(), home + "2/other.plot");
        QCOMPARE(iconKey(model.index(otherRow, 0)),
                 ProjectFileIcons::icon(ProjectFileIcons::GraphIcon).cacheKey());
        QCOMPARE(model.rowCount(run), 0);
        QVERIFY(!model.index(0, 0, run).isValid());
    }
};
ORVIK_QT_TEST(LocateTreeModelTest)

#include "models_test.moc"
