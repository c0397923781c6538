// Slot bodies reached through the meta-objects, on the real classes: the
// table view's cell sizes for models with and without rows, and the search
// worker's walk over a real tree of folders (where it reports the path it is
// in, the roots of one request, a size limit beyond 32 bits).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeWidgetItem>

#include <memory>

#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "preferences/preferencesdata.h"
#include "qttest.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"

namespace {

// A table model of a fixed shape and no symbol behind it.
class ShapedModel : public OrvikTableModel {
  public:
    ShapedModel(int rows, int columns)
        : OrvikTableModel(nullptr), m_rows(rows), m_columns(columns) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return m_rows; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return m_columns; }

  private:
    int m_rows;
    int m_columns;
};

QString scratchFolder() {
    return orvik_qttest::scratchPath(QStringLiteral("bodies-")) +
           QLatin1String(QTest::currentTestFunction());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// Folders d000 ... below the root, each holding one file with the term.
void makeTree(const QString& root, int folders) {
    for (int i = 0; i < folders; ++i)
        writeFile(root + QStringLiteral("/d%1/f.src").arg(i, 3, 10, QLatin1Char('0')), "term\n");
}

struct Walk {
    QStringList paths; // every searchingPath text
    QStringList files; // every file item, in order
    int over = 0;      // searchOver count
};

Walk walk(const SearchRequest& request) {
    SourceBrowser::instance().prepareRequest(request);
    SourceSearchThread worker(PreferencesData::instance().defaultTextCodec());
    Walk out;
    QObject::connect(&worker, &SourceSearchThread::searchingPath,
                     [&](const QString& path) { out.paths << path; });
    QObject::connect(&worker, &SourceSearchThread::matchesReady, [&] {
        const QList<QTreeWidgetItem*> items = worker.takeMatches();
        for (QTreeWidgetItem* item : items) out.files << item->text(0);
        qDeleteAll(items);
    });
    QObject::connect(&worker, &SourceSearchThread::searchOver, [&] { ++out.over; });
    worker.startSearch(SourceBrowser::instance().currentRequest());
    return out;
}

SearchRequest request(const QString& directories) {
    SearchRequest r;
    r.searchTerm = QStringLiteral("term");
    r.directories = directories;
    r.filePatterns = QStringLiteral("*.*");
    r.matchCase = true;
    return r;
}

} // namespace

class SlotBodiesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const QString config = orvik_qttest::scratchPath(QStringLiteral("bodies-config-")) +
                               QString::number(QCoreApplication::applicationPid());
        QDir(config).removeRecursively();
        QDir().mkpath(config);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    void init() {
        QDir(scratchFolder()).removeRecursively();
        QDir().mkpath(scratchFolder());
    }

    // Only the rows and columns the table model has are sized; without a
    // model nothing changes.
    void changeCellSize_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("withModel");
        QTest::newRow("0 rows, 3 columns") << 0 << 3 << true;
        QTest::newRow("2 rows, 3 columns") << 2 << 3 << true;
        QTest::newRow("no table model") << 2 << 3 << false;
    }
    void changeCellSize() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(bool, withModel);
        ShapedModel model(rows, columns);
        // What the view shows: one row and one column more than the table
        // model, so that sizing beyond the model would show.
        QStandardItemModel shown(rows + 1, columns + 1);
        OrvikTableView view(withModel ? &model : nullptr, &shown);
        const int row = view.rowHeight(0);
        const int column = view.columnWidth(0);
        QVERIFY(row != 37 && column != 91);
        QVERIFY(QMetaObject::invokeMethod(&view, "changeCellSize", Q_ARG(int, 91), Q_ARG(int, 37)));
        for (int c = 0; c <= columns; ++c)
            QCOMPARE(view.columnWidth(c), withModel && c < columns ? 91 : column);
        for (int r = 0; r <= rows; ++r)
            QCOMPARE(view.rowHeight(r), withModel && r < rows ? 37 : row);
    }

    // 301 folders: "..." when the walk starts, then the path of the 128th
    // and the 256th folder entered. Each root has its own count (101
    // folders more report none); empty parts of the root list are dropped,
    // blanks around a root trimmed.
    void walkReportsEvery128thFolder() {
        const QString first = scratchFolder() + "/one";
        const QString second = scratchFolder() + "/two";
        makeTree(first, 300);
        makeTree(second, 100);
        const Walk w = walk(request(first + ";;  " + second + " ;"));
        QCOMPARE(w.over, 1);
        QCOMPARE(w.files.size(), 400);
        QCOMPARE(w.paths.size(), 4);
        QCOMPARE(w.paths.at(0), QStringLiteral("..."));
        QCOMPARE(w.paths.at(3), QStringLiteral("..."));
        for (int i : {1, 2})
            QVERIFY2(QFileInfo(w.paths.at(i)).isDir() &&
                         QFileInfo(w.paths.at(i)).path() == QDir(first).absolutePath(),
                     qPrintable(w.paths.at(i)));
        // Depth first, one root after the other: every file of the first
        // root comes before any of the second.
        for (int i = 0; i < 300; ++i) QVERIFY(w.files.at(i).startsWith(QDir(first).absolutePath()));
    }

    // 3000 MB is more than 32 bits hold: a file just over it is skipped,
    // a small one searched.
    void sizeLimitBeyond32Bits() {
        writeFile(scratchFolder() + "/small.src", "term\n");
        const QString big = scratchFolder() + "/big.src";
        writeFile(big, "term\n");
        // Sparse: the size without the disk space.
        QVERIFY(QFile::resize(big, qint64(3000) * 1048576 + 1));
        SearchRequest r = request(scratchFolder());
        r.maxFileSizeMB = 3000;
        const Walk w = walk(r);
        QCOMPARE(w.files.size(), 1);
        QVERIFY2(w.files.first().endsWith("small.src"), qPrintable(w.files.join(',')));
        QFile::remove(big);
    }
};

ORVIK_QT_TEST(SlotBodiesTest)
#include "bodies_test.moc"
