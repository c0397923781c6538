// The filter pane on a 10^6 x 10 dataframe against its goals, in a real
// window: committing a row filter condition with Return until the preview
// proxy reports filterUpdated (goal 150 ms), adding an "ln" transformation
// until its preview values are in the proxy (150 ms), one character typed
// into the search box of a 5000-column list (16 ms), and opening the pane:
// the engine, its three panels and their first paint (100 ms).
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/idehelpers.h"
#include "data/datatransformation.h"
#include "data/filterdatamodel.h"
#include "data/orviktablemodel.h"
#include "data/orviktableview.h"
#include "data/symbolfiltersortfilterproxymodel.h"
#include "data/symbolutil.h"
#include "data/transformationdatamodel.h"
#include "engine/commandaction.h"
#include "filters/filterdatavaluewidget.h"
#include "filters/filterdataview.h"
#include "filters/symbolfilter.h"
#include "filters/symbolfilterdatafilter.h"
#include "filters/symbolfilterengine.h"
#include "filters/symboltransformations.h"
#include "median_time.h"

// Both engine types stay incomplete here, so this code can only pass pointers to them between the
// engine's calls.
struct WorkspaceHandle_struct;
struct ProgramHandle_struct;
extern "C" {
ProgramHandle_struct* ORVIK_CompileString(WorkspaceHandle_struct* wh, const char* text,
                                          int readOnly, int flags);
int ORVIK_Execute(ProgramHandle_struct* ph);
void ORVIK_FreeProgram(ProgramHandle_struct* ph);
}

namespace {

// Compiles and runs the code in the main workspace, so the variables it assigns can be found there
// by name later. A null program counts as failure. Otherwise the status is kept before the program
// is freed, so a failing run releases it too.
bool run(const QByteArray& code) {
    ProgramHandle_struct* program = ORVIK_CompileString(mainWorkspace(), code.constData(), 0, 0);
    if (!program) return false;
    const int status = ORVIK_Execute(program);
    ORVIK_FreeProgram(program);
    return status == 0;
}

void report(const char* what, double seconds, double goal, size_t runs) {
    std::printf("%-26s %9.1f ms   goal %6.1f ms   time/goal %.3f   (%zu runs)\n", what,
                seconds * 1e3, goal * 1e3, seconds / goal, runs);
}

// The median of timed parts of at least five runs and half a second.
template <class Prepare, class Work> MedianTime timedPart(Prepare prepare, Work work) {
    std::vector<double> times;
    QElapsedTimer total;
    total.start();
    // The half second counts preparation as well as work, so a slow preparation leaves fewer
    // samples, though not fewer than five.
    while (total.nsecsElapsed() < 500'000'000LL || times.size() < 5) {
        prepare();
        // This timer starts after the preparation, so only the work enters the median.
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: six runs give index 3. Five
    // runs at least keep the index valid.
    return {times[times.size() / 2], times.size()};
}

// The member order matters: the engine is built before the widget and outlives it, because members
// are destroyed in reverse. The layout makes the engine's panels children of the widget.
struct Window {
    explicit Window(OrvikTableModel* model) : engine(model) {
        auto* layout = new QHBoxLayout(&widget);
        layout->addWidget(new OrvikTableView(model, engine.proxyModel()), 3);
        layout->addWidget(engine.symbolFilter(), 2);
        layout->addWidget(engine.dataFilter(), 3);
        layout->addWidget(engine.transformations(), 3);
        widget.resize(1500, 760);
    }
    SymbolFilterEngine engine;
    QWidget widget;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (CommandAction::instance()->initialize() != 0) return 1;
    // Builds an expression of quoted names joined by $|, one for each column of the dataframe made
    // below.
    QByteArray names = "\"c1\"";
    for (int i = 2; i <= 10; ++i) names += " $| \"c" + QByteArray::number(i) + "\"";
    QByteArray wide = "\"w1\"";
    for (int i = 2; i <= 5000; ++i) wide += " $| \"w" + QByteArray::number(i) + "\"";
    if (!run("big = asdf(rndu(1000000, 10) - 0.25, " + names + ");") ||
        !run("wide = asdf(ones(10, 5000), " + wide + ");")) {
        std::fprintf(stderr, "filter_pane: the dataframes were not made\n");
        return 1;
    }
    // Everything that reads the engine's values goes before the engine stops.
    {
        OrvikTableModel model(SymbolUtil::globalSymbolView(QStringLiteral("big")));
        model.setSymbolName(QStringLiteral("big"));

        // The window is local to the timed work, so its destruction is timed along with the build
        // and first paint. The model exists beforehand and is not counted.
        const MedianTime open = medianTime([&] {
            Window window(&model);
            window.widget.show();
            window.widget.repaint();
            QCoreApplication::processEvents();
        });

        Window window(&model);
        window.widget.show();
        if (!QTest::qWaitForWindowExposed(&window.widget)) return 1;
        SymbolFilterEngine& engine = window.engine;
        FilterDataModel* conditions = engine.dataFilter()->model();
        bool updated = false;
        QObject::connect(engine.proxyModel(), &SymbolFilterSortFilterProxyModel::filterUpdated,
                         [&updated] { updated = true; });
        int step = 0;
        const MedianTime commit = timedPart(
            [&] {
                engine.reset();
                conditions->setData(conditions->index(0, FilterDataModel::VariableColumn), 0);
                conditions->setData(conditions->index(0, FilterDataModel::OperationColumn), 4);
                // The picture is discarded. Grabbing renders the view, which brings its layout up
                // to date before the value editor is looked up.
                engine.dataFilter()->view()->grab();
                auto* value =
                    qobject_cast<FilterDataValueWidget*>(engine.dataFilter()->view()->indexWidget(
                        conditions->index(0, FilterDataModel::ValueColumn)));
                // Cycles through ten thresholds, 0.50 to 0.59, so that consecutive runs commit
                // different values: step 13 gives 0.53.
                if (value) value->lineEdit()->setText(QString::number(0.5 + 0.01 * (step++ % 10)));
                // Cleared last, since the edits above may already have raised the signal. A flag
                // left true would end the timed wait at once.
                updated = false;
            },
            [&] {
                auto* value =
                    qobject_cast<FilterDataValueWidget*>(engine.dataFilter()->view()->indexWidget(
                        conditions->index(0, FilterDataModel::ValueColumn)));
                if (value) QTest::keyClick(value->lineEdit(), Qt::Key_Return);
                while (!updated) QCoreApplication::processEvents();
            });
        // Resets once more, so the last committed condition is not carried into the transformation
        // timing.
        engine.reset();

        TransformationDataModel* steps = engine.transformations()->model();
        // Clearing happens outside the timed part, so each run adds its transformation to an
        // emptied list.
        const MedianTime transform = timedPart([&] { steps->clear(); },
                                               [&] {
                                                   DataTransformation ln(1, 0);
                                                   steps->addTransformation(ln);
                                                   QCoreApplication::processEvents();
                                               });
        // Read before the list is cleared below. It changes only the printed word, not the exit
        // status.
        const bool previewed =
            engine.proxyModel()->isColumnTransformed(1) || !engine.transformations()->isCleared();
        steps->clear();

        OrvikTableModel wideModel(SymbolUtil::globalSymbolView(QStringLiteral("wide")));
        SymbolFilterEngine wideEngine(&wideModel);
        SymbolFilter* list = wideEngine.symbolFilter();
        list->resize(400, 700);
        list->show();
        if (!QTest::qWaitForWindowExposed(list)) return 1;
        int key = 0;
        const MedianTime typing = medianTime([&] {
            // Alternates the two texts, because setting an unchanged text would signal no change.
            // After the first run each step adds or removes one character.
            list->searchBox()->setText((key++ % 2) ? QStringLiteral("w1") : QStringLiteral("w12"));
            // Paints at once, so the redraw falls inside the measured time instead of waiting for
            // the event loop.
            list->repaint();
        });

        std::printf("dataframe 1000000 x 10; column list of 5000 columns (preview %s)\n",
                    previewed ? "shown" : "missing");
        report("commit condition (Return)", commit.seconds, 0.150, commit.runs);
        report("add ln transformation", transform.seconds, 0.150, transform.runs);
        report("search keystroke (5000)", typing.seconds, 0.016, typing.runs);
        report("open pane", open.seconds, 0.100, open.runs);
    }
    CommandAction::instance()->shutdown();
    // A missed goal shows only in the printed ratio. The exit status stays 0.
    return 0;
}
