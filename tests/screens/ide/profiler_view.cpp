// The profiler view after a real run of profrun, as a person sees it: the
// summary line, the call tree with its bold top-level row, its grey child row
// and the blue time bars drawn with their light-to-dark gradient.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeView>

#include "profiler/profilertreemodel.h"
#include "profiler/profilerwidget.h"
#include "screentest.h"

using namespace screentest;

namespace {

const char* const kProgram = R"(proc (1) = inner(x);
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

// The darkest pixel of a rectangle, by its sum of channels.
int darkest(const QImage& image, const QRect& area) {
    int best = 3 * 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::min(best, c.red() + c.green() + c.blue());
        }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString work = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath());
    const QString program = work + "/loop.ov";
    QFile file(program);
    file.open(QIODevice::WriteOnly);
    file.write(kProgram);
    file.close();

    ProfilerWidget view;
    // The tree hides calls under 0.1% of the run's wall time: a run that a
    // loaded machine holds up for some milliseconds would hide inner's row.
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(view.callTree()->model());
    qobject_cast<ProfilerTreeModel*>(proxy->sourceModel())->setMinimumPercent(0);
    view.resize(900, 420);
    if (!showAndWait(&view)) return finish();
    bool done = false;
    QObject::connect(&view, &ProfilerWidget::profilingFinished, [&done] { done = true; });
    view.startProfiling(program, QStringLiteral(PROFRUN), work);
    for (int i = 0; i < 600 && !done; ++i) QTest::qWait(50);
    expect(done, "the run did not finish: " + view.summary()->text());
    expectText(&view, QStringLiteral("Hot Spots"));
    expect(view.summary()->text().startsWith("Total: "), "summary: " + view.summary()->text());
    shot(&view, "profiler_view_hotspots");

    view.tabWidget()->setCurrentIndex(1);
    QTreeView* tree = view.callTree();
    tree->header()->resizeSection(0, 200);
    const QImage picture = shot(&view, "profiler_view");
    const QAbstractItemModel* model = tree->model();
    const QModelIndex top = model->index(0, 0);
    const QModelIndex child = model->index(0, 0, top);
    const auto inWindow = [&](const QModelIndex& index) {
        const QRect r = tree->visualRect(index);
        return QRect(tree->viewport()->mapTo(&view, r.topLeft()), r.size());
    };

    // The bars: light at the top, dark at the bottom, inside a 2-pixel inset.
    for (const QModelIndex& row : {top, child}) {
        const QRect cell = inWindow(row.siblingAtColumn(5));
        const QRect bar(cell.left() + 2, cell.top() + 2, 8, cell.height() - 4);
        expectPixel(picture, QPoint(bar.left() + 4, bar.top() + 1), QColor(135, 180, 220), 30);
        expectPixel(picture, QPoint(bar.left() + 4, bar.bottom() - 1), QColor(70, 130, 180), 30);
    }
    // outer has the largest cumulative time: its bar fills the cell.
    const QRect topBar = inWindow(top.siblingAtColumn(5));
    expectPixel(picture, QPoint(topBar.right() - 6, topBar.center().y()), QColor(100, 155, 200),
                45);

    // The top-level name in the view's (black) text, the child's in grey 80.
    const int topInk = darkest(picture, inWindow(top));
    const int childInk = darkest(picture, inWindow(child));
    expect(topInk < 3 * 50, QStringLiteral("the top-level row is not dark: %1").arg(topInk));
    expect(childInk >= 3 * 60 && childInk <= 3 * 110,
           QStringLiteral("the child row is not grey 80: %1").arg(childInk));
    return finish();
}
