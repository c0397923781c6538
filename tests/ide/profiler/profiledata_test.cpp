// ProfileData and the two models on hand-written profiles: file numbers,
// percentages, 64-bit counts, the call tree's unrolling (flat list,
// recursion, cycles, the minimum time) and its procedure filter, the number
// texts, the roles, and the load failures.
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include "profiler/profiledata.h"
#include "profiler/profilerlinemodel.h"
#include "profiler/profilerroles.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilertreeproxy.h"
#include "qttest.h"

#include <functional>

namespace {

// Splices the parts into the JSON text as they are, so each must be a comma-separated list of
// objects or empty. Only file numbers 1 and 2 have a path; a record with any other number has no
// source. The default run of 100 ms lets a time in ms be read directly as its percentage.
QByteArray profile(const QByteArray& procedures, const QByteArray& edges,
                   const QByteArray& duration = "100", const QByteArray& lines = "") {
    return "{\"version\": 1, \"session\": {\"duration_ms\": " + duration +
           ", \"unique_procs\": 3, \"profiler_overhead_ms\": 1.5},"
           " \"files\": {\"1\": \"/src/a.ov\", \"2\": \"/src/lib/b.ov\"},"
           " \"procedures\": [" +
           procedures + "], \"lines\": [" + lines + "], \"edges\": [" + edges + "]}";
}

// The record's own call count is fixed at 1, so a different count in a tree row must come from an
// edge.
QByteArray proc(const char* name, int file, double cumulative, double self, int line = 3) {
    return QStringLiteral("{\"name\": \"%1\", \"file_idx\": %2, \"line\": %3, \"calls\": 1, "
                          "\"cumulative_ms\": %4, \"self_ms\": %5, \"max_depth\": 1}")
        .arg(QLatin1String(name))
        .arg(file)
        .arg(line)
        .arg(cumulative)
        .arg(self)
        .toUtf8();
}

// A null caller becomes the JSON value null without quotes, which marks a call from the top level.
// A quoted name would make it a call from a procedure.
QByteArray edge(const char* caller, const char* callee, int calls, double cumulative) {
    const QString from =
        caller ? QStringLiteral("\"%1\"").arg(QLatin1String(caller)) : QStringLiteral("null");
    return QStringLiteral("{\"caller\": %1, \"callee\": \"%2\", \"calls\": %3, "
                          "\"cumulative_ms\": %4}")
        .arg(from, QLatin1String(callee))
        .arg(calls)
        .arg(cumulative)
        .toUtf8();
}

// The tree as indented names, one line per row, depth first.
QString treeText(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0) {
    // Goes down through rowCount and index as a view would, so it also makes the model produce
    // rows it builds on demand. It comes to an end only because the tree model cuts recursion: an
    // endless branch would never return.
    QString text;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        text += QString(depth * 2, QLatin1Char(' ')) + index.data().toString() + QLatin1Char('\n');
        text += treeText(model, index, depth + 1);
    }
    return text;
}

// An invalid index or a cell without data gives an empty text, so an expected empty text does not
// tell a blank cell from a missing one.
QString cell(const QAbstractItemModel& model, int row, int column, const QModelIndex& parent = {},
             int role = Qt::DisplayRole) {
    return model.index(row, column, parent).data(role).toString();
}

} // namespace

// The tests share no state: each makes its own ProfileData from JSON text and, where needed, the
// models on top of it. The models receive the address of the data, so the data is declared before
// them and outlives them.
class ProfileDataTest : public QObject {
    Q_OBJECT

  private slots:
    void readsTheRecords() {
        ProfileData data;
        // The times are chosen to add up. The self times of the procedures are 30, 10, 60 and 0,
        // together 100 ms. The lines hold 30, 10 and 0, together 40 ms, which leaves 60 ms of the
        // 100 ms run to no line.
        const QByteArray bytes =
            profile(proc("main", 1, 80, 30) + "," + proc("abs", -1, 10, 10, 0) + "," +
                        proc("helper", 2, 60, 60) + "," +
                        // A count beyond 32 bits and the writer's "no file".
                        "{\"name\": \"big\", \"file_idx\": 4294967295, \"calls\": 3000000000}",
                    edge(nullptr, "main", 1, 80) + "," + edge("main", "helper", 4, 60), "100",
                    "{\"file_idx\": 1, \"line\": 5, \"calls\": 2147483648, \"self_ms\": 30},"
                    "{\"file_idx\": 2, \"line\": 9, \"calls\": 7, \"self_ms\": 10},"
                    "{\"file_idx\": 9, \"line\": 1, \"calls\": 1, \"self_ms\": 0}");
        QVERIFY(data.parseJson(bytes));
        QCOMPARE(data.duration_ms, 100.0);
        QCOMPARE(data.profiler_overhead_ms, 1.5);
        QCOMPARE(data.unique_procs, qint64(3));
        QCOMPARE(data.procedureList.size(), 4);
        const ProfileProcedure& helper = data.procedureList[2];
        QCOMPARE(helper.filePath, QStringLiteral("/src/lib/b.ov"));
        QCOMPARE(helper.fileName, QStringLiteral("b.ov"));
        // Self times 30 + 10 + 60 + 0 = 100.
        QCOMPARE(helper.selfPercent, 60.0);
        // File number -1 is not in the table, so the path is empty.
        QCOMPARE(data.procedureList[1].filePath, QString());
        const ProfileProcedure& big = data.procedureList[3];
        // 3000000000 is above 2147483647, the largest signed 32-bit number, and 4294967295 would
        // turn into -1 in 32 bits. Both must come through unchanged.
        QCOMPARE(big.calls, qint64(3000000000));
        QCOMPARE(big.file_idx, qint64(4294967295));
        QCOMPARE(big.filePath, QString());
        QCOMPARE(data.lineList[0].calls, qint64(2147483648));
        // A line's share is of the run (100 ms); 60 ms of it no line holds.
        QCOMPARE(data.lineList[0].timePercent, 30.0);
        QCOMPARE(data.unattributed_ms, 60.0);
        QCOMPARE(data.lineList[2].fileName, QString());
        // The largest time of a real line. The 60 ms that no line holds are not part of it,
        // although the bars of the line model are measured against them.
        QCOMPARE(data.maxLineSelfMs, 30.0);
        // The null caller is read as an empty name, so the top-level calls are found by asking for
        // the edges from an empty name. The lists hold positions in edgeList: 0 is the call of
        // main, 1 the call of helper.
        QCOMPARE(data.edgeList[0].caller, QString());
        QCOMPARE(data.edgesFrom(QString()), QVector<int>{0});
        QCOMPARE(data.edgesInto(QStringLiteral("helper")), QVector<int>{1});
        // Unknown names are no error: they give an empty list, or -1 for the index.
        QCOMPARE(data.edgesFrom(QStringLiteral("nobody")), QVector<int>());
        QCOMPARE(data.indexOfProcedure(QStringLiteral("helper")), 2);
        QCOMPARE(data.indexOfProcedure(QStringLiteral("nobody")), -1);

        ProfilerLineModel lines;
        lines.setProfileData(&data);
        // Three lines and one more row for the time that no line holds.
        QCOMPARE(lines.rowCount(), 4);
        QCOMPARE(cell(lines, 0, 0), QStringLiteral("a.ov"));
        QCOMPARE(cell(lines, 0, 2), QStringLiteral("30.0%"));
        QCOMPARE(cell(lines, 0, 3), QStringLiteral("30.0ms"));
        QCOMPARE(cell(lines, 0, 4), QStringLiteral("2147483648"));
        // The bars are of the largest row, the time no line holds here.
        QCOMPARE(lines.index(1, 5).data(TimeBarRole).toDouble(), 10.0 / 60.0);
        // That row, last: its share and time, no line, calls or source.
        QCOMPARE(cell(lines, 3, 0), ProfilerLineModel::unattributedText());
        QCOMPARE(cell(lines, 3, 1), QString());
        QCOMPARE(cell(lines, 3, 2), QStringLiteral("60.0%"));
        QCOMPARE(cell(lines, 3, 3), QStringLiteral("60.0ms"));
        QCOMPARE(cell(lines, 3, 4), QString());
        // Sorting uses the plain number, since the text "60.0ms" would sort by its characters.
        QCOMPARE(lines.index(3, 3).data(SortKeyRole).toDouble(), 60.0);
        QCOMPARE(lines.index(3, 5).data(TimeBarRole).toDouble(), 1.0);
        QVERIFY(lines.index(3, 0).data(NoSourceRole).toBool());
        QVERIFY(!lines.index(0, 0).data(NoSourceRole).toBool());
        QCOMPARE(lines.index(3, 0).data(FilePathRole).toString(), QString());
        QCOMPARE(lines.index(3, 0).data(LineNumberRole).toInt(), 0);
        // Lines that hold the whole run have no such row.
        ProfileData whole;
        // The lines add up to 40.001 ms in a run of 40 ms. The remainder would be -0.001, but it
        // is reported as 0 and adds no row, so rounding in the times does no harm.
        QVERIFY(whole.parseJson(profile("", "", "40",
                                        "{\"file_idx\": 1, \"line\": 5, \"calls\": 1, "
                                        "\"self_ms\": 30},{\"file_idx\": 1, \"line\": 6, "
                                        "\"calls\": 1, \"self_ms\": 10.001}")));
        QCOMPARE(whole.unattributed_ms, 0.0);
        ProfilerLineModel wholeLines;
        wholeLines.setProfileData(&whole);
        QCOMPARE(wholeLines.rowCount(), 2);
        // Back to the first model. The path is asked for in column 0 and the line number in column
        // 3: these roles belong to the row, whichever column is clicked.
        QCOMPARE(lines.index(1, 0).data(FilePathRole).toString(), QStringLiteral("/src/lib/b.ov"));
        QCOMPARE(lines.index(1, 3).data(LineNumberRole).toInt(), 9);
        QCOMPARE(lines.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Time %"));
        QVERIFY(!lines.headerData(2, Qt::Vertical).isValid());
        QCOMPARE(lines.index(0, 1).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
    }

    void laterDuplicatesWin() {
        ProfileData data;
        QVERIFY(data.parseJson(profile(proc("f", 1, 5, 5) + "," + proc("f", 2, 7, 7), "")));
        // Both records stay in the list, and the name leads to the second one, at index 1. An edge
        // that names f can mean only one of them.
        QCOMPARE(data.indexOfProcedure(QStringLiteral("f")), 1);
    }

    void wrongTypesReadAsEmpty() {
        ProfileData data;
        // Each part has a wrong type: the session is an array, a procedure is a number, the name
        // is a number, the call count has a fraction, the line is a text and the edges are an
        // object. Parsing still succeeds, and each of these reads as zero or empty.
        QVERIFY(data.parseJson("{\"session\": [], \"files\": {\"x\": 3, \"2\": \"/b.ov\"},"
                               " \"procedures\": [7, {\"name\": 5, \"calls\": 1.5,"
                               " \"line\": \"3\"}], \"edges\": {}}"));
        QCOMPARE(data.duration_ms, 0.0);
        // The 7 that is no object still takes a place in the list, so the record after it keeps
        // index 1.
        QCOMPARE(data.procedureList.size(), 2);
        QCOMPARE(data.procedureList[0].name, QString());
        QCOMPARE(data.procedureList[1].calls, qint64(0));
        QCOMPARE(data.procedureList[1].line, qint64(0));
        // "x" is no number, and a failed conversion would yield 0. Looking up 0 shows that no path
        // was filed there, while the valid entry 2 beside it is kept.
        QCOMPARE(data.fileTable.value(0), QString());
        QCOMPARE(data.filePathOf(2), QStringLiteral("/b.ov"));
        QVERIFY(data.edgeList.isEmpty());
    }

    void loadFailures_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray("") << "Profile output file is empty";
        QTest::newRow("not json") << QByteArray("{ nope") << "JSON parse error at offset ";
        // Well-formed JSON, but the top level has to be an object, so it fails with a message of
        // its own.
        QTest::newRow("array") << QByteArray("[1, 2]")
                               << "Invalid profile data format (expected JSON object)";
    }

    void loadFailures() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.path() + "/p.json";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes the buffered bytes out; loading before that could find the file still
        // empty.
        file.close();
        ProfileData data;
        QVERIFY(!data.loadFromFile(path));
        // Only the start is compared, because the parse error goes on with the offset.
        QVERIFY2(data.errorString().startsWith(message), qPrintable(data.errorString()));
    }

    void missingAndLinkedFiles() {
        QTemporaryDir dir;
        ProfileData data;
        // Gives the object some content first, so that the failed loads below have something they
        // could destroy.
        QVERIFY(data.parseJson(profile(proc("kept", 1, 5, 5), "")));
        const QString missing = dir.path() + "/none.json";
        QVERIFY(!data.loadFromFile(missing));
        QCOMPARE(data.errorString(), "Profile output file not found: " + missing);
        // The previous content stays after a file that cannot be read.
        QCOMPARE(data.procedureList.size(), 1);

        const QString real = dir.path() + "/real.json";
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(profile(proc("planted", 1, 5, 5), ""));
        file.close();
        const QString link = dir.path() + "/link.json";
        // The link leads to a readable, valid profile, so a refusal can only be due to the link.
        // Loading the same file by its own path then succeeds and replaces the old content.
        QVERIFY(QFile::link(real, link));
        QVERIFY(!data.loadFromFile(link));
        QVERIFY(data.errorString().startsWith("Cannot open profile output file: "));
        QCOMPARE(data.procedureList[0].name, QStringLiteral("kept"));
        QVERIFY(data.loadFromFile(real));
        QCOMPARE(data.procedureList[0].name, QStringLiteral("planted"));
    }

    void numberTexts_data() {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("1000") << 1000.0 << "1.00s";
        QTest::newRow("2500") << 2500.0 << "2.50s";
        QTest::newRow("999.9") << 999.9 << "999.9ms";
        // The unit is chosen before rounding: 999.96 is below 1000 and stays in ms, although one
        // decimal rounds it up to 1000.0. Exactly 1000 is the first value shown in seconds.
        QTest::newRow("999.96") << 999.96 << "1000.0ms";
        QTest::newRow("12.34") << 12.34 << "12.3ms";
        QTest::newRow("0") << 0.0 << "0.0ms";
        // Long runs stay in seconds with two decimals and get no separator between the thousands.
        QTest::newRow("grouping") << 1234567.0 << "1234.57s";
    }

    void numberTexts() {
        QFETCH(double, ms);
        QTEST(profilerTimeText(ms), "text");
        QCOMPARE(profilerPercentText(42.5), QStringLiteral("42.5%"));
    }

    void callTrees_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("tree");
        // The default duration of 100 ms and the default minimum of 0.1 % put the limit at 0.1 ms
        // for these rows, except where a row passes its own duration.
        const QByteArray abc =
            proc("A", 1, 90, 10) + "," + proc("B", 1, 50, 20) + "," + proc("C", 2, 30, 30);
        // Without a call from the top level there is no root to start at. All procedures are
        // listed in record order instead, and the edge from A to B makes no child.
        QTest::newRow("no top-level edge: flat list")
            << profile(abc, edge("A", "B", 1, 50)) << "A\nB\nC\n";
        // The minimum applies to the flat list too: 0.05 ms is below 0.1 ms, so tiny is left out.
        QTest::newRow("no edges at all, one below the minimum")
            << profile(abc + "," + proc("tiny", 1, 0.05, 0.05), "") << "A\nB\nC\n";
        QTest::newRow("direct recursion")
            << profile(abc, edge(nullptr, "A", 1, 90) + "," + edge("A", "A", 5, 40)) << "A\n";
        // B calls A, which is already on the path, so that call makes no row and B has no
        // children.
        QTest::newRow("cycle A-B")
            << profile(abc, edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 1, 50) + "," +
                                edge("B", "A", 1, 20))
            << "A\n  B\n";
        // 0.1 % of 100 ms is 0.1 ms: equal stays, below goes with its subtree.
        QTest::newRow("minimum time")
            << profile(abc, edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 1, 0.1) + "," +
                                edge("A", "C", 1, 0.09) + "," + edge("C", "B", 1, 5))
            << "A\n  B\n";
        // A run of 0 ms gives no limit to compare with, so edges with no time at all are followed.
        QTest::newRow("duration 0 follows every edge")
            << profile(abc, edge(nullptr, "A", 1, 0) + "," + edge("A", "C", 1, 0), "0")
            << "A\n  C\n";
        // C comes before B under A because its edge comes first, not because of name or time. C
        // has a row of its own in each place it is called from: under A, under B within A, and
        // under the top-level B.
        QTest::newRow("children in edge order, shared callee in each branch")
            << profile(abc, edge(nullptr, "A", 1, 90) + "," + edge(nullptr, "B", 1, 40) + "," +
                                edge("A", "C", 2, 20) + "," + edge("A", "B", 1, 10) + "," +
                                edge("B", "C", 3, 9))
            << "A\n  C\n  B\n    C\nB\n  C\n";
        // A for loop's counter is read through the intrinsic the compiler
        // writes for it: no call of the program's, nowhere in the tree.
        QTest::newRow("a for loop's counter reads")
            << profile(abc + "," + proc("vfor", 1, 4, 4) + "," + proc("sumc", 1, 2, 2),
                       edge(nullptr, "vfor", 900, 3) + "," + edge(nullptr, "A", 1, 90) + "," +
                           edge("A", "VFOR", 20, 1) + "," + edge("A", "sumc", 2, 2))
            << "A\n  sumc\n";
        // A three-cycle with a chord, entered at each procedure: every path
        // ends where it would meet a procedure already on it.
        QTest::newRow("three-cycle entered at each")
            << profile(abc, edge(nullptr, "A", 1, 90) + "," + edge(nullptr, "B", 1, 50) + "," +
                                edge(nullptr, "C", 1, 30) + "," + edge("A", "B", 1, 20) + "," +
                                edge("B", "C", 1, 20) + "," + edge("C", "A", 1, 20) + "," +
                                edge("C", "B", 1, 20))
            << "A\n  B\n    C\nB\n  C\n    A\nC\n  A\n    B\n  B\n";
    }

    // The procedure filter keeps a row whose name or any row below it
    // matches, ignoring case, also below rows the tree has not made yet.
    void filterLooksBelowUnmadeRows_data() {
        QTest::addColumn<QByteArray>("edges");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tree");
        const QByteArray chain = edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 1, 50) + "," +
                                 edge("B", "C", 1, 30) + "," + edge("C", "D", 1, 20);
        // The lower-case "d" matches D three levels down, and each row above it is kept so that it
        // can be reached.
        QTest::newRow("deepest row") << chain << "d"
                                     << "A\n  B\n    C\n      D\n";
        // A is kept for the match below it, but C is hidden: a row below a match does not stay
        // unless it matches or leads to a match itself.
        QTest::newRow("middle row") << chain << "B"
                                    << "A\n  B\n";
        QTest::newRow("no match") << chain << "x"
                                  << "";
        QTest::newRow("empty text shows all") << chain << ""
                                              << "A\n  B\n    C\n      D\n";
        // Below B the way back to A is folded, so A under B reaches no C.
        QTest::newRow("folded recursion hides nothing wrongly")
            << edge(nullptr, "A", 1, 90) + "," + edge(nullptr, "B", 1, 50) + "," +
                   edge("A", "B", 1, 40) + "," + edge("B", "A", 1, 10) + "," + edge("B", "C", 1, 20)
            << "c"
            << "A\n  B\n    C\nB\n  C\n";
        // The edge from A to B has 0.01 ms, below the 0.1 ms limit, so the tree has no D to find.
        // The filter must not follow the edges further than the tree does, or A would be shown
        // with nothing under it.
        QTest::newRow("edges below the minimum are not followed")
            << edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 1, 0.01) + "," +
                   edge("B", "D", 1, 20)
            << "d"
            << "";
    }

    void filterLooksBelowUnmadeRows() {
        QFETCH(QByteArray, edges);
        QFETCH(QString, text);
        ProfileData data;
        QVERIFY(data.parseJson(profile(proc("A", 1, 90, 10) + "," + proc("B", 1, 50, 20) + "," +
                                           proc("C", 2, 30, 30) + "," + proc("D", 2, 20, 20),
                                       edges)));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        ProfilerTreeProxy proxy;
        proxy.setSourceModel(&tree);
        // The filter is set before anything has walked the tree, so the proxy must decide about A
        // without relying on child rows that already exist.
        proxy.setProcedureFilter(text);
        QTEST(treeText(proxy), "tree");
    }

    void callTrees() {
        QFETCH(QByteArray, json);
        ProfileData data;
        QVERIFY(data.parseJson(json));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        // QTEST compares with the named column of the current data row.
        QTEST(treeText(tree), "tree");
    }

    void treeCells() {
        ProfileData data;
        // Three kinds of row: A has a file and a line, abs has a record with file number 7, which
        // is not in the table, and ghost appears in an edge but has no procedure record.
        QVERIFY(data.parseJson(profile(proc("A", 1, 90, 10, 12) + "," + proc("abs", 7, 30, 30, 0),
                                       edge(nullptr, "A", 2, 80) + "," + edge("A", "abs", 6, 30) +
                                           "," + edge("A", "ghost", 1, 5))));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        const QModelIndex a = tree.index(0, 0);
        QCOMPARE(tree.rowCount(a), 2);
        // A top-level row: the procedure's self values, the edge's totals;
        // the self time's share is of the run (100 ms), as a line's is.
        QCOMPARE(cell(tree, 0, 1), QStringLiteral("10.0%"));
        QCOMPARE(cell(tree, 0, 2), QStringLiteral("10.0ms"));
        // The count comes from the edge, which has 2 calls, and not from the record, which has 1.
        // In the same way the total is the edge's 80 ms and not the 90 ms of the record.
        QCOMPARE(cell(tree, 0, 3), QStringLiteral("2"));
        QCOMPARE(cell(tree, 0, 4), QStringLiteral("80.0ms"));
        // The bar is 80 ms of the edge over the 90 ms that the record of A holds, not over the 100
        // ms of the run.
        QCOMPARE(tree.index(0, 5).data(TimeBarRole).toDouble(), 80.0 / 90.0);
        QCOMPARE(tree.index(0, 0).data(Qt::FontRole).value<QFont>().weight(), int(QFont::Bold));
        QVERIFY(!tree.index(0, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(tree.index(0, 3).data(FilePathRole).toString(), QStringLiteral("/src/a.ov"));
        QCOMPARE(tree.index(0, 3).data(LineNumberRole).toInt(), 12);
        QCOMPARE(tree.index(0, 0).data(NoSourceRole).toBool(), false);
        // The sort key of the name is in lower case, so that sorting does not separate names by
        // case.
        QCOMPARE(tree.index(0, 0).data(SortKeyRole).toString(), QStringLiteral("a"));

        // An intrinsic without a file and a callee that is no procedure.
        for (const int row : {0, 1}) {
            const QModelIndex name = tree.index(row, 0, a);
            QCOMPARE(name.data(NoSourceRole).toBool(), true);
            QCOMPARE(name.data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
            QCOMPARE(name.data(Qt::ToolTipRole).toString(),
                     QStringLiteral("No source available for %1()").arg(name.data().toString()));
            QCOMPARE(tree.index(row, 2, a).data(Qt::ForegroundRole).value<QColor>(),
                     QColor(80, 80, 80));
            QVERIFY(!name.data(Qt::FontRole).isValid());
        }
        QCOMPARE(cell(tree, 0, 3, a), QStringLiteral("6"));
        QCOMPARE(cell(tree, 1, 0, a), QStringLiteral("ghost"));
        // Self times come from the procedure record, so ghost has none and shows a dash. Its call
        // count comes from the edge and is known.
        QCOMPARE(cell(tree, 1, 1, a), QStringLiteral("-"));
        QCOMPARE(cell(tree, 1, 2, a), QStringLiteral("-"));
        QCOMPARE(cell(tree, 1, 3, a), QStringLiteral("1"));
        // Behind the dash the sort key is still the number 0, so the column sorts as numbers
        // throughout.
        QCOMPARE(tree.index(1, 2, a).data(SortKeyRole).toDouble(), 0.0);
        // Going down to a child and back must give the same index, and a top-level row must have
        // no valid parent; views rely on both.
        QCOMPARE(tree.parent(tree.index(1, 0, a)), a);
        QVERIFY(!tree.parent(a).isValid());
        QCOMPARE(tree.flags(a), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QCOMPARE(tree.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Cumulative"));

        tree.clear();
        QCOMPARE(tree.rowCount(), 0);
    }

    // A call that comes back to a procedure on the row's path makes no row:
    // it counts in the calls of the row it returns to, so that a recursive
    // procedure's row counts all its calls.
    void recursionCountsInItsRow_data() {
        QTest::addColumn<QByteArray>("edges");
        QTest::addColumn<QString>("tree");
        // One call from the top level and five of A by itself make 6.
        QTest::newRow("direct recursion")
            << edge(nullptr, "A", 1, 90) + "," + edge("A", "A", 5, 40) << "A 6\n";
        // The 3 calls from B return to A and are added to its 1, which makes 4. B keeps the 2
        // calls it got from A.
        QTest::newRow("recursion through B")
            << edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 2, 50) + "," + edge("B", "A", 3, 20)
            << "A 4\n  B 2\n";
        // The same applies below the top level: B has 2 calls from A and 7 of its own, together 9.
        QTest::newRow("recursion of a callee")
            << edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 2, 50) + "," + edge("B", "B", 7, 30)
            << "A 1\n  B 9\n";
        // Entered from the top and from B: A's 4 calls of itself shared 1 : 3
        // between its entries, B's call back into A below A.
        QTest::newRow("recursion entered twice")
            << edge(nullptr, "A", 1, 90) + "," + edge(nullptr, "B", 1, 50) + "," +
                   edge("B", "A", 3, 40) + "," + edge("A", "A", 4, 30)
            << "A 2\nB 1\n  A 6\n";
    }

    void recursionCountsInItsRow() {
        QFETCH(QByteArray, edges);
        ProfileData data;
        QVERIFY(data.parseJson(profile(proc("A", 1, 90, 10) + "," + proc("B", 1, 50, 20), edges)));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        // A std::function, because the lambda has to call itself by name for the child rows. It
        // prints the name in column 0 and the calls in column 3.
        std::function<QString(const QModelIndex&, int)> text = [&](const QModelIndex& parent,
                                                                   int depth) {
            QString t;
            for (int r = 0; r < tree.rowCount(parent); ++r) {
                t += QString(depth * 2, QLatin1Char(' ')) + cell(tree, r, 0, parent) +
                     QLatin1Char(' ') + cell(tree, r, 3, parent) + QLatin1Char('\n');
                t += text(tree.index(r, 0, parent), depth + 1);
            }
            return t;
        };
        QTEST(text({}, 0), "tree");
    }

    void zeroSelfTimes() {
        ProfileData data;
        // The duration and all times are 0, so shares and bars would divide by zero if that were
        // not handled. The line record also leaves out its calls.
        QVERIFY(data.parseJson(profile(proc("A", 1, 0, 0), edge(nullptr, "A", 1, 0), "0",
                                       "{\"file_idx\": 1, \"line\": 2, \"self_ms\": 0}")));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        // With no time anywhere there is no bar and every share is 0.0%.
        QCOMPARE(cell(tree, 0, 1), QStringLiteral("0.0%"));
        // The role has no value at all, which is different from a bar of length 0.
        QVERIFY(!tree.index(0, 5).data(TimeBarRole).isValid());
        ProfilerLineModel lines;
        lines.setProfileData(&data);
        QCOMPARE(cell(lines, 0, 2), QStringLiteral("0.0%"));
        QVERIFY(!lines.index(0, 5).data(TimeBarRole).isValid());
    }

    void minimumPercentRebuilds() {
        ProfileData data;
        QVERIFY(data.parseJson(profile(proc("A", 1, 90, 90) + "," + proc("B", 1, 5, 5),
                                       edge(nullptr, "A", 1, 90) + "," + edge("A", "B", 1, 5))));
        ProfilerTreeModel tree;
        tree.setProfileData(&data);
        QCOMPARE(treeText(tree), QStringLiteral("A\n  B\n"));
        // The spy is made after the first fill, so it counts only the resets caused by changing
        // the minimum.
        QSignalSpy resets(&tree, &QAbstractItemModel::modelReset);
        tree.setMinimumPercent(0.1); // the same value: nothing happens
        QCOMPARE(resets.count(), 0);
        // 10 % of the 100 ms run is 10 ms. The edge to B has 5 ms and goes, while A with 90 ms
        // stays, and the model announces the rebuild with a single reset.
        tree.setMinimumPercent(10);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(treeText(tree), QStringLiteral("A\n"));
    }
};

ORVIK_QT_TEST(ProfileDataTest)
#include "profiledata_test.moc"
