// ProfilerWidget and ProfileData with the real profrun: profiles of small
// programs whose calls are counted by hand, a program whose error the engine
// reports and passes over, failing and missing programs, Stop on an endless
// loop, the filters and the double-click to the source.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>

#include <sys/stat.h>
#include <cmath>
#include <functional>
#include <unistd.h>

#include "profiler/profiledata.h"
#include "profiler/profilerlinemodel.h"
#include "profiler/profilerroles.h"
#include "profiler/profilertreemodel.h"
#include "profiler/profilerwidget.h"
#include "qttest.h"

namespace {

const QString kProfrun = QStringLiteral(PROFRUN);
const QString kTerminalTests = QStringLiteral(ORVIK_TEST_SOURCE_DIR "/../../terminal");

// 300 calls of inner from one call of outer; inner(i) = i + 1, so the sum
// is 1 + ... + 300 = 45150.
const char* const kLoopProgram = R"(proc (1) = inner(x);
    retp(x+1);
endp;
proc (1) = outer(n);
    local i, s;
    s = 0;
    i = 0;
    do while i < n;
        s = s + inner(i);
        i = i + 1;
    endo;
    retp(s);
endp;
y = outer(300);
print y;
)";

// A recursion, 300 calls of a procedure that calls an intrinsic, and a long
// loop. fib(20) makes 2 F(21) - 1 = 21891 calls, F(21) = 10946 of them at
// n < 2; the other 10945 run line 5 once each.
const char* const kRecursionProgram = R"(proc (1) = fib(n);
    if n < 2;
        retp(n);
    endif;
    retp(fib(n - 1) + fib(n - 2));
endp;
proc (1) = fit(y, x);
    retp(inv(x'x) * (x'y));
endp;
x = rndn(50, 3);
y = rndn(50, 1);
for i (1, 300, 1);
    b = fit(y, x);
endfor;
f = fib(20);
s = 0;
for j (1, 200000, 1);
    s = s + j;
endfor;
print f s;
)";

// The call tree hides calls under 0.1% of the run's wall time: a run that a
// loaded machine holds up for some milliseconds would hide the few
// microseconds of inner's calls. The view shows every call.
void showEveryCall(ProfilerWidget& view) {
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(view.callTree()->model());
    QVERIFY(proxy);
    auto* tree = qobject_cast<ProfilerTreeModel*>(proxy->sourceModel());
    QVERIFY(tree);
    tree->setMinimumPercent(0);
}

void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QString treeText(const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0) {
    QString text;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex index = model.index(r, 0, parent);
        text += QString(depth * 2, QLatin1Char(' ')) + index.data().toString() +
                QStringLiteral(" ") + model.index(r, 3, parent).data().toString() +
                QLatin1Char('\n');
        text += treeText(model, index, depth + 1);
    }
    return text;
}

qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// The rows a tree view shows: the top level and what is open below it.
int shownRows(const QTreeView& view, const QModelIndex& parent = {}) {
    int rows = 0;
    for (int r = 0; r < view.model()->rowCount(parent); ++r) {
        ++rows;
        const QModelIndex index = view.model()->index(r, 0, parent);
        if (view.isExpanded(index)) rows += shownRows(view, index);
    }
    return rows;
}

struct Run {
    QStringList errors;
    int finished = 0;
    int started = 0;
};

void watch(ProfilerWidget& view, Run& run) {
    QObject::connect(&view, &ProfilerWidget::profilingError,
                     [&run](const QString& e) { run.errors << e; });
    QObject::connect(&view, &ProfilerWidget::profilingFinished, [&run] { ++run.finished; });
    QObject::connect(&view, &ProfilerWidget::profilingStarted, [&run] { ++run.started; });
}

// Runs profrun as the view does and reads its profile.
bool profileOf(const QString& directory, const QString& program, ProfileData* data) {
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(kProfrun, {QStringLiteral("-b"), QStringLiteral("-profile-json"),
                             directory + QStringLiteral("/out.json"), program});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return false;
    return data->loadFromFile(directory + QStringLiteral("/out.json"));
}

} // namespace

class ProfilerWidgetTest : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir scratch;

    QString program(const char* name, const QByteArray& text) {
        const QString path = scratch.path() + QLatin1Char('/') + QLatin1String(name);
        writeFile(path, text);
        return path;
    }

  private slots:
    void initTestCase() {
        // The runs' private directories, and the profiles that failed runs
        // keep, go to the scratch folder.
        const QString temporary = scratch.path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(temporary));
        qputenv("TMPDIR", temporary.toLocal8Bit());
        QVERIFY(QFile::exists(kProfrun));
        for (const char* name : {"profile_calls.ov", "recursion.ov"})
            QVERIFY(QFile::copy(kTerminalTests + QLatin1Char('/') + QLatin1String(name),
                                scratch.path() + QLatin1Char('/') + QLatin1String(name)));
    }

    void realProfiles() {
        // profile_calls.ov: twice is called twice from the top level, abs
        // (an intrinsic, no file) once.
        ProfileData calls;
        QVERIFY(profileOf(scratch.path(), QStringLiteral("profile_calls.ov"), &calls));
        QCOMPARE(calls.total_calls, qint64(3));
        QCOMPARE(calls.procedureList.size(), 2);
        const ProfileProcedure& abs = calls.procedureList[calls.indexOfProcedure("abs")];
        QCOMPARE(abs.calls, qint64(1));
        QCOMPARE(abs.file_idx, qint64(4294967295));
        QCOMPARE(abs.filePath, QString());
        const ProfileProcedure& twice = calls.procedureList[calls.indexOfProcedure("twice")];
        QCOMPARE(twice.calls, qint64(2));
        QCOMPARE(twice.fileName, QStringLiteral("profile_calls.ov"));
        QCOMPARE(calls.lineList.size(), 6);
        QCOMPARE(calls.edgesFrom(QString()).size(), 2);
        ProfilerTreeModel callTree;
        callTree.setMinimumPercent(0);
        callTree.setProfileData(&calls);
        QCOMPARE(treeText(callTree), QStringLiteral("twice 2\nabs 1\n"));

        // recursion.ov: outer(3) calls fact(3), which recurses to fact(2)
        // and fact(1); fact(2) at the top level recurses once more: fact is
        // called 5 times, 3 of them by itself.
        ProfileData recursion;
        QVERIFY(profileOf(scratch.path(), QStringLiteral("recursion.ov"), &recursion));
        QCOMPARE(recursion.total_calls, qint64(6));
        QCOMPARE(recursion.procedureList[recursion.indexOfProcedure("fact")].calls, qint64(5));
        QCOMPARE(recursion.procedureList[recursion.indexOfProcedure("outer")].calls, qint64(1));
        QCOMPARE(recursion.edgeList.size(), 4);
        QCOMPARE(recursion.edgesInto(QStringLiteral("fact")).size(), 3);
        QCOMPARE(recursion.edgeList[recursion.edgesFrom("fact").value(0)].calls, qint64(3));
        ProfilerTreeModel recursionTree;
        recursionTree.setMinimumPercent(0);
        recursionTree.setProfileData(&recursion);
        // fact's 3 calls of itself shared evenly between its two entries,
        // the odd one to the entry the profile lists first (the top level's):
        // its rows add up to its 5 calls.
        QCOMPARE(treeText(recursionTree), QStringLiteral("outer 1\n  fact 2\nfact 3\n"));
    }

    void runToTheEnd() {
        ProfilerWidget view;
        showEveryCall(view);
        Run run;
        watch(view, run);
        QCOMPARE(view.summary()->text(), QStringLiteral("No profiling data"));
        QVERIFY(view.profile()->isEnabled());
        QVERIFY(!view.stop()->isEnabled());
        view.startProfiling(program("loop.ov", kLoopProgram), kProfrun, scratch.path());
        QCOMPARE(run.started, 1);
        QVERIFY(view.summary()->text().startsWith("Profiling: "));
        QCOMPARE(view.tabWidget()->currentIndex(), 2);
        const QString json = view.profilePath();
        QVERIFY(json.startsWith(scratch.path() + QStringLiteral("/tmp/orvikprof_")));
        // The profile goes to a directory of this run that only its user may enter.
        struct stat info;
        QCOMPARE(stat(QFileInfo(json).path().toLocal8Bit().constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning(), 30000);
        QTRY_COMPARE(run.finished, 1);
        QCOMPARE(run.errors, QStringList());
        QVERIFY(view.output()->toPlainText().contains("45150"));
        QCOMPARE(view.tabWidget()->currentIndex(), 0);
        QVERIFY(!QFile::exists(json));
        QVERIFY(!QFileInfo::exists(QFileInfo(json).path()));

        const ProfileData& data = view.data();
        // The lines, and the time no line holds.
        QCOMPARE(view.hotSpots()->model()->rowCount(),
                 data.lineList.size() + (data.unattributed_ms > 0 ? 1 : 0));
        QCOMPARE(qint64(data.lineList.size()), data.unique_lines);
        QVERIFY(data.lineList.size() >= 8);
        // Top level: outer once; below it inner 300 times.
        QCOMPARE(treeText(*view.callTree()->model()), QStringLiteral("outer 1\n  inner 300\n"));
        QVERIFY(view.callTree()->isExpanded(view.callTree()->model()->index(0, 0)));
        const double overhead =
            data.duration_ms > 0 ? data.profiler_overhead_ms / data.duration_ms * 100 : 0;
        QCOMPARE(view.summary()->text(),
                 QStringLiteral("Total: %1s | Procedures: 2 | Lines: %2 | Overhead: %3ms (%4%)")
                     .arg(QString::number(data.duration_ms / 1000, 'f', 2))
                     .arg(data.lineList.size())
                     .arg(QString::number(data.profiler_overhead_ms, 'f', 1))
                     .arg(QString::number(overhead, 'f', 1)));
        QVERIFY(view.errorIndicator()->isHidden());
        QVERIFY(view.profile()->isEnabled());
        QVERIFY(!view.stop()->isEnabled());

        // The hot spots sorted by self time, largest first.
        const QAbstractItemModel* hot = view.hotSpots()->model();
        for (int r = 1; r < hot->rowCount(); ++r)
            QVERIFY(hot->index(r - 1, 3).data(SortKeyRole).toDouble() >=
                    hot->index(r, 3).data(SortKeyRole).toDouble());

        // Filters: the call tree keeps the ancestors of a match.
        view.procedureFilter()->setText(QStringLiteral("INN"));
        QCOMPARE(treeText(*view.callTree()->model()), QStringLiteral("outer 1\n  inner 300\n"));
        view.procedureFilter()->setText(QStringLiteral("out"));
        QCOMPARE(treeText(*view.callTree()->model()), QStringLiteral("outer 1\n"));
        view.procedureFilter()->setText(QStringLiteral("zzz"));
        QCOMPARE(view.callTree()->model()->rowCount(), 0);
        view.fileFilter()->setText(QStringLiteral("LOOP"));
        QCOMPARE(hot->rowCount(), data.lineList.size());
        view.fileFilter()->setText(QStringLiteral("other"));
        QCOMPARE(hot->rowCount(), 0);
        view.fileFilter()->clear();
        view.procedureFilter()->clear();

        // Double-clicks go to the source: inner is called on line 9.
        QSignalSpy navigate(&view, &ProfilerWidget::navigateToSource);
        QTreeView* tree = view.callTree();
        const QModelIndex inner = tree->model()->index(0, 0, tree->model()->index(0, 0));
        QMetaObject::invokeMethod(&view, "onTreeDoubleClicked", Q_ARG(QModelIndex, inner));
        QCOMPARE(navigate.count(), 1);
        QCOMPARE(navigate.at(0).at(0).toString(), scratch.path() + "/loop.ov");
        QCOMPARE(navigate.at(0).at(1).toInt(), 9);
        // (The row of the time no line holds goes nowhere.)
        int first = 0;
        while (first < hot->rowCount() && hot->index(first, 0).data(NoSourceRole).toBool()) {
            QMetaObject::invokeMethod(&view, "onHotSpotsDoubleClicked",
                                      Q_ARG(QModelIndex, hot->index(first, 0)));
            ++first;
        }
        QCOMPARE(navigate.count(), 1);
        const QModelIndex hottest = hot->index(first, 0);
        QMetaObject::invokeMethod(&view, "onHotSpotsDoubleClicked", Q_ARG(QModelIndex, hottest));
        QCOMPARE(navigate.count(), 2);
        QCOMPARE(navigate.at(1).at(1).toInt(), hottest.data(LineNumberRole).toInt());
    }

    // A loop of a costly line (a product of 400 sines and cosines) beside a
    // cheap one (an assignment): the costly line leads the hot spots, and
    // the rows, with the one of the time no line holds, add up to the run's
    // duration as the profile records it, their shares to 100 %.
    void knownCostPerLine() {
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(program("known.ov", "x = seqa(1, 1, 400);\ns = 0;\n"
                                                "for i (1, 5000, 1);\n"
                                                "    s = s + sumc(sin(x) .* cos(x));\n"
                                                "    t = i;\nendfor;\nprint t;\n"),
                            kProfrun, scratch.path());
        QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning(), 30000);
        QTRY_COMPARE(run.finished, 1);
        QCOMPARE(run.errors, QStringList());
        const ProfileData& data = view.data();
        const QAbstractItemModel* hot = view.hotSpots()->model();
        QHash<int, double> lineMs;
        double sum = 0, percent = 0;
        int unattributedRows = 0;
        for (int r = 0; r < hot->rowCount(); ++r) {
            const double ms = hot->index(r, 3).data(SortKeyRole).toDouble();
            sum += ms;
            percent += hot->index(r, 2).data().toString().chopped(1).toDouble();
            if (hot->index(r, 0).data().toString() == ProfilerLineModel::unattributedText()) {
                ++unattributedRows;
                QVERIFY(hot->index(r, 0).data(NoSourceRole).toBool());
                QCOMPARE(hot->index(r, 1).data().toString(), QString());
                QCOMPARE(ms, data.unattributed_ms);
            } else {
                lineMs.insert(hot->index(r, 1).data().toInt(), ms);
            }
        }
        QCOMPARE(lineMs.size(), data.lineList.size());
        QCOMPARE(hot->index(0, 1).data().toInt(), 4);
        QVERIFY2(lineMs.value(4) > lineMs.value(5) && lineMs.value(4) > lineMs.value(7),
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(lineMs.value(4))
                                .arg(lineMs.value(5))
                                .arg(lineMs.value(7))));
        double lineSum = 0;
        for (const ProfileLine& l : data.lineList) lineSum += l.self_ms;
        QCOMPARE(unattributedRows, lineSum < data.duration_ms ? 1 : 0);
        // The duration has 2 decimals, each line 3.
        QVERIFY2(
            std::fabs(sum - data.duration_ms) <= 0.005 + 0.0005 * data.lineList.size(),
            qPrintable(QStringLiteral("rows %1 ms, run %2 ms").arg(sum).arg(data.duration_ms)));
        // Each share is shown with one decimal.
        QVERIFY2(std::fabs(percent - 100) <= 0.05 * hot->rowCount(),
                 qPrintable(QString::number(percent)));
    }

    // The call tree, the hot spots and the summary tell the profile's own
    // counts, and every share is of the run.
    void recursionAgreesWithTheProfile() {
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(program("fib.ov", kRecursionProgram), kProfrun, scratch.path());
        QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning(), 60000);
        QTRY_COMPARE(run.finished, 1);
        QCOMPARE(run.errors, QStringList());
        QVERIFY(view.output()->toPlainText().contains("6765"));
        const ProfileData& data = view.data();
        QVERIFY(data.duration_ms > 0);
        const int fib = data.indexOfProcedure(QStringLiteral("fib"));
        QVERIFY(fib >= 0);
        QCOMPARE(data.procedureList[fib].calls, qint64(21891));

        // Every row of the tree: each procedure that the summary counts has
        // one, with its self time's share of the run.
        const QAbstractItemModel* tree = view.callTree()->model();
        QSet<QString> names;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < tree->rowCount(parent); ++r) {
                const QModelIndex row = tree->index(r, 0, parent);
                const QString name = row.data().toString();
                names.insert(name);
                const int p = data.indexOfProcedure(name);
                QVERIFY(p >= 0);
                QCOMPARE(
                    tree->index(r, 1, parent).data().toString(),
                    profilerPercentText(data.procedureList[p].self_ms / data.duration_ms * 100));
                walk(row);
            }
        };
        walk({});
        QCOMPARE(qint64(names.size()), data.unique_procs);
        // The for loop's counter reads (vfor) are no procedure of the program's.
        QCOMPARE(names, (QSet<QString>{"fib", "fit", "inv", "rndn"}));
        QVERIFY(view.summary()->text().contains(QStringLiteral("| Procedures: 4 |")));
        // fib's row: all its calls, the recursion folded into it.
        QModelIndex fibRow;
        for (int r = 0; r < tree->rowCount(); ++r)
            if (tree->index(r, 0).data().toString() == QLatin1String("fib"))
                fibRow = tree->index(r, 0);
        QVERIFY(fibRow.isValid());
        QCOMPARE(tree->index(fibRow.row(), 3).data().toString(), QStringLiteral("21891"));
        QCOMPARE(tree->rowCount(fibRow), 0);

        // A line's calls are its runs, whatever calls it makes; fib's
        // declaration once a call and once where the program passes it (the
        // program's start makes line 1 current first, which is no run).
        const QAbstractItemModel* hot = view.hotSpots()->model();
        QHash<int, qint64> runs;
        for (int r = 0; r < hot->rowCount(); ++r)
            if (!hot->index(r, 0).data(NoSourceRole).toBool())
                runs.insert(hot->index(r, 1).data().toInt(), hot->index(r, 4).data().toLongLong());
        const QHash<int, qint64> want{{1, 21892}, {2, 21891}, {3, 10946}, {5, 10945},
                                      {8, 300},   {13, 300},  {15, 1},    {18, 200000}};
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            QCOMPARE(runs.value(it.key()), it.value());
        for (const ProfileLine& l : data.lineList) QCOMPARE(runs.value(int(l.line)), l.calls);
    }

    void engineErrorPassedOver() {
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(program("index.ov", "x = zeros(2,2);\ny = x[5,5];\nprint 7;\n"),
                            kProfrun, scratch.path());
        QTRY_VERIFY_WITH_TIMEOUT(!view.isRunning(), 30000);
        QTRY_COMPARE(run.finished, 1);
        QCOMPARE(view.tabWidget()->currentIndex(), 2); // the output stays in front
        const QString output = view.output()->toPlainText();
        const int heading = output.indexOf("\n--- Errors ---\n");
        QVERIFY2(heading >= 0, qPrintable(output));
        QVERIFY(output.mid(heading + 16).startsWith("error G0058"));
        QVERIFY(!view.errorIndicator()->isHidden());
        QVERIFY(view.summary()->text().endsWith(" | 1 error(s)"));
        QVERIFY(view.summary()->toolTip().startsWith("error G0058"));
    }

    void failures_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        const QByteArray longLine(150, 'x');
        QTest::newRow("error line")
            << QByteArray("#!/bin/sh\necho 'note first' >&2\necho "
                          "'  error G0014 : File not found' >&2\nexit 2\n")
            << "Profiling failed (exit code 2): error G0014 : File not found";
        QTest::newRow("long stderr")
            << "#!/bin/sh\necho '" + longLine + "' >&2\nexit 3\n"
            << "Profiling failed (exit code 3): " + QString(100, QLatin1Char('x')) + "...";
        QTest::newRow("silent failure")
            << QByteArray("#!/bin/sh\nexit 4\n") << "Profiling failed (exit code 4)";
        QTest::newRow("file name before the error is no error line")
            << QByteArray("#!/bin/sh\necho 'a.ov(3) : error G0025 : Undefined' >&2\nexit 0\n")
            << "Profile output file not created. Check that profrun ran correctly.";
        QTest::newRow("empty profile")
            << QByteArray("#!/bin/sh\n: > \"$3\"\nexit 0\n")
            << "Profile output file is empty. No profiling data collected.";
        QTest::newRow("not json") << QByteArray("#!/bin/sh\necho '[1]' > \"$3\"\nexit 0\n")
                                  << "Invalid profile data format (expected JSON object)";
    }

    void failures() {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        const QString fake = scratch.path() + QStringLiteral("/fake_profrun");
        QFile::remove(fake);
        writeFile(fake, script, true);
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(QStringLiteral("prog.ov"), fake, scratch.path());
        QTRY_VERIFY(!view.isRunning());
        QTRY_COMPARE(run.errors, QStringList{message});
        QCOMPARE(view.summary()->text(), message);
        QCOMPARE(run.finished, 0);
        QCOMPARE(view.hotSpots()->model()->rowCount(), 0);
        QVERIFY(view.errorIndicator()->isHidden());
        // A profile that did not load stays for a look; without one the run's
        // directory goes.
        const QFileInfo kept(view.profilePath());
        QCOMPARE(kept.exists(), QTest::currentDataTag() == QByteArray("not json"));
        QCOMPARE(QFileInfo::exists(kept.path()), kept.exists());
    }

    void missingExecutable() {
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(program("loop.ov", kLoopProgram), kProfrun, scratch.path());
        QTRY_COMPARE(run.finished, 1);
        view.procedureFilter()->setText(QStringLiteral("out"));
        const QString missing = scratch.path() + "/no_such_profrun";
        view.startProfiling(QStringLiteral("prog.ov"), missing, QString());
        QCOMPARE(run.errors, QStringList{"profrun not found at: " + missing});
        QCOMPARE(view.summary()->text(), "profrun not found at: " + missing);
        QCOMPARE(run.started, 1);
        // The previous results are gone.
        QCOMPARE(view.callTree()->model()->rowCount(), 0);
        QCOMPARE(view.output()->toPlainText(), QString());
        QCOMPARE(view.procedureFilter()->text(), QString());
        QVERIFY(!QFileInfo::exists(QFileInfo(view.profilePath()).path()));
    }

    void stopAnEndlessLoop() {
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(program("endless.ov", "i = 0;\ndo while 1;\n  i = i + 1;\nendo;\n"),
                            kProfrun, scratch.path());
        QVERIFY(view.isRunning());
        QVERIFY(view.stop()->isEnabled());
        QVERIFY(!view.profile()->isEnabled());
        // A second start while running is ignored.
        view.startProfiling(QStringLiteral("other.ov"), kProfrun, scratch.path());
        QCOMPARE(run.started, 1);
        view.stop()->click();
        QTRY_VERIFY(!view.isRunning());
        QTRY_COMPARE(view.summary()->text(), QStringLiteral("Profiling failed: process crashed"));
        QVERIFY(run.errors.contains(QStringLiteral("Profiler process crashed")));
        QVERIFY(!view.stop()->isEnabled());
        QVERIFY(view.profile()->isEnabled());
    }

    void pointerAndNoSource() {
        // A stand-in for profrun writes a known profile: main with a source,
        // the intrinsic abs without one.
        const QString fake = scratch.path() + QStringLiteral("/known_profrun");
        writeFile(fake,
                  "#!/bin/sh\ncat > \"$3\" <<'END'\n"
                  "{\"session\": {\"duration_ms\": 10}, \"files\": {\"1\": \"/src/m.ov\"},\n"
                  " \"procedures\": [{\"name\": \"main\", \"file_idx\": 1, \"line\": 4,\n"
                  "   \"calls\": 1, \"cumulative_ms\": 9, \"self_ms\": 5},\n"
                  "  {\"name\": \"abs\", \"file_idx\": 4294967295, \"line\": 0, \"calls\": 2,\n"
                  "   \"cumulative_ms\": 4, \"self_ms\": 4}],\n"
                  " \"lines\": [{\"file_idx\": 1, \"line\": 4, \"calls\": 1, \"self_ms\": 9}],\n"
                  " \"edges\": [{\"caller\": null, \"callee\": \"main\", \"calls\": 1,\n"
                  "   \"cumulative_ms\": 9}, {\"caller\": \"main\", \"callee\": \"abs\",\n"
                  "   \"calls\": 2, \"cumulative_ms\": 4}]}\nEND\n",
                  true);
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.resize(800, 400);
        view.show();
        view.startProfiling(QStringLiteral("m.ov"), fake, scratch.path());
        QTRY_COMPARE(run.finished, 1);
        view.tabWidget()->setCurrentIndex(1);
        QTreeView* tree = view.callTree();
        const QModelIndex main = tree->model()->index(0, 0);
        const QModelIndex abs = tree->model()->index(0, 0, main);
        QCOMPARE(abs.data().toString(), QStringLiteral("abs"));
        QSignalSpy navigate(&view, &ProfilerWidget::navigateToSource);
        QMetaObject::invokeMethod(&view, "onTreeDoubleClicked", Q_ARG(QModelIndex, abs));
        QCOMPARE(navigate.count(), 0);
        QMetaObject::invokeMethod(&view, "onTreeDoubleClicked", Q_ARG(QModelIndex, main));
        QCOMPARE(navigate.count(), 1);
        QCOMPARE(navigate.at(0).at(0).toString(), QStringLiteral("/src/m.ov"));
        QCOMPARE(navigate.at(0).at(1).toInt(), 4);

        const auto moveTo = [tree](const QModelIndex& index) {
            const QPoint at = tree->visualRect(index).center();
            QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(tree->viewport(), &move);
            return tree->viewport()->cursor().shape();
        };
        QCOMPARE(moveTo(main), Qt::PointingHandCursor);
        QCOMPARE(moveTo(abs), Qt::ArrowCursor);
        QCOMPARE(moveTo(main.siblingAtColumn(3)), Qt::PointingHandCursor);
    }

    void requests() {
        ProfilerWidget view;
        QSignalSpy requested(&view, &ProfilerWidget::profileRequested);
        QSignalSpy menuShown(&view, &ProfilerWidget::runMenuAboutToShow);
        QVERIFY(view.profile()->toolTip().startsWith(QStringLiteral("Profile Main File (")));
        QMetaObject::invokeMethod(&view, "onRerunClicked");
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QString());
        view.menu()->addAction(QStringLiteral("stale"));
        QMetaObject::invokeMethod(&view, "onRunMenuAboutToShow");
        QCOMPARE(menuShown.count(), 1);
        QVERIFY(view.menu()->actions().isEmpty());
        QAction* file = view.menu()->addAction(QStringLiteral("b.ov"));
        file->setData(QStringLiteral("/src/b.ov"));
        QAction* empty = view.menu()->addAction(QStringLiteral("nothing"));
        QMetaObject::invokeMethod(&view, "onRunMenuTriggered", Q_ARG(QAction*, empty));
        QCOMPARE(requested.count(), 1);
        QMetaObject::invokeMethod(&view, "onRunMenuTriggered", Q_ARG(QAction*, file));
        QCOMPARE(requested.count(), 2);
        QCOMPARE(requested.at(1).at(0).toString(), QStringLiteral("/src/b.ov"));
    }

    // Eleven procedures that all call one another: the call tree has a row
    // per simple path (about 10^8), so it is made as the view asks. The run
    // loads, opens and filters in a few seconds and a little memory.
    void denseCallGraph() {
        const int count = 11;
        QByteArray procedures, edges;
        for (int i = 0; i < count; ++i) {
            const QByteArray name = "p" + QByteArray::number(i);
            procedures += QByteArray(i ? "," : "") + "{\"name\": \"" + name +
                          "\", \"file_idx\": 1, \"line\": " + QByteArray::number(i + 1) +
                          ", \"calls\": 100, \"cumulative_ms\": 50, \"self_ms\": 5}";
            edges += QByteArray(i ? "," : "") + "{\"caller\": null, \"callee\": \"" + name +
                     "\", \"calls\": 1, \"cumulative_ms\": 50}";
            for (int j = 0; j < count; ++j)
                if (j != i)
                    edges += ",{\"caller\": \"" + name + "\", \"callee\": \"p" +
                             QByteArray::number(j) + "\", \"calls\": 9, \"cumulative_ms\": 2}";
        }
        const QString json = scratch.path() + QStringLiteral("/dense.json");
        writeFile(json, "{\"session\": {\"duration_ms\": 57}, \"files\": {\"1\": \"/src/d.ov\"}, "
                        "\"procedures\": [" +
                            procedures + "], \"lines\": [], \"edges\": [" + edges + "]}");
        const QString fake = scratch.path() + QStringLiteral("/dense_profrun");
        writeFile(fake, "#!/bin/sh\ncp '" + json.toUtf8() + "' \"$3\"\n", true);

        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.resize(800, 600);
        view.show();
        const qint64 resident = residentBytes();
        QElapsedTimer clock;
        clock.start();
        view.startProfiling(QStringLiteral("d.ov"), fake, scratch.path());
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(run.errors, QStringList());
        QTreeView* tree = view.callTree();
        QAbstractItemModel* model = tree->model();
        QCOMPARE(model->rowCount(), count);
        // A finished run opens the tree as far as a bounded number of rows.
        QVERIFY(tree->isExpanded(model->index(0, 0)));
        QVERIFY(shownRows(*tree) <= 1000);
        // Down one path: each level calls every procedure not yet on it, and
        // the eleventh has nowhere left to go.
        QModelIndex at = model->index(0, 0);
        QSet<QString> path{at.data().toString()};
        for (int depth = 1; depth <= count; ++depth) {
            QCOMPARE(model->rowCount(at), count - depth);
            if (depth == count) break;
            at = model->index(0, 0, at);
            QVERIFY(!path.contains(at.data().toString()));
            path.insert(at.data().toString());
        }
        // A filter that matches nothing and one that every branch reaches.
        view.procedureFilter()->setText(QStringLiteral("nothing"));
        QCOMPARE(model->rowCount(), 0);
        view.procedureFilter()->setText(QStringLiteral("P7"));
        QCOMPARE(model->rowCount(), count);
        // A bound against work that grows with the paths, not a speed goal:
        // the sanitizer build runs several times slower.
        QVERIFY2(clock.elapsed() < 10000 * orvik_qttest::kWaitScale,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(residentBytes() - resident < 200 * 1024 * 1024,
                 qPrintable(QString::number(residentBytes() - resident)));
    }

    // A failed run names the program's own last words, not the banner or a
    // library's warning before them, and keeps its whole error output on
    // the Output page.
    void failedRunShowsItsErrorOutput() {
        const QString fake = scratch.path() + QStringLiteral("/homeless_profrun");
        writeFile(fake,
                  "#!/bin/sh\necho \"QStandardPaths: XDG_RUNTIME_DIR not set\" >&2\n"
                  "echo 'ORVIK Profiler Collector' >&2\necho >&2\n"
                  "echo 'Cannot determine home directory' >&2\nexit 1\n",
                  true);
        ProfilerWidget view;
        Run run;
        watch(view, run);
        view.startProfiling(QStringLiteral("prog.ov"), fake, scratch.path());
        QTRY_VERIFY(!view.isRunning());
        QTRY_COMPARE(
            run.errors,
            QStringList{"Profiling failed (exit code 1): Cannot determine home directory"});
        QCOMPARE(view.tabWidget()->currentWidget(), static_cast<QWidget*>(view.output()));
        const QString output = view.output()->toPlainText();
        QVERIFY2(output.contains("XDG_RUNTIME_DIR not set") &&
                     output.endsWith("Cannot determine home directory\n"),
                 qPrintable(output));
    }

    void outputKeepsTheLastLines() {
        ProfilerWidget view;
        const QString fake = scratch.path() + QStringLiteral("/chatty_profrun");
        writeFile(fake, "#!/bin/sh\nseq 1 20500\nexit 4\n", true);
        view.startProfiling(QStringLiteral("prog.ov"), fake, scratch.path());
        QTRY_VERIFY(!view.isRunning());
        QTRY_VERIFY(view.summary()->text().startsWith("Profiling failed (exit code 4)"));
        const QString text = view.output()->toPlainText();
        QCOMPARE(view.output()->document()->blockCount(), 20000);
        QVERIFY(text.endsWith("20500\n") || text.endsWith("20500"));
        QVERIFY(!text.startsWith("1\n"));
    }
};

ORVIK_QT_TEST(ProfilerWidgetTest)
#include "profilerwidget_test.moc"
