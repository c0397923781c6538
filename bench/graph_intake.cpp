// The graph_intake benchmark's driver: the IDE's whole road for a graph, in
// a real main window with its Graphics page on an X server. A graph record
// goes through GfxPage::addGraph into a new tab, which is painted and whose
// settings rows are built ("drawn"); the active graph is then exported by
// exportActiveGraph as a 1920 x 1080 PNG ("png"). The same line also comes
// from the plot statement of a program run in the IDE's engine
// ("xy_program_drawn": from the command to the painted tab). And the page's interactive
// timings: the rows of a five-curve XY graph built and loaded, one row
// change applied and repainted, a tab switch with its rows rebuilt.
//
//   bench_graph_intake WORKDIR REPEAT
// prints lines "KEY SECONDS", the best of REPEAT warm runs of each.
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLayout>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "container/graphicscontainer.h"
#include "canvas/gfxwindow.h"
#include "canvas/ovproxywidget.h"
#include "engine/commandaction.h"
#include "framework/modemanager.h"
#include "graph_records.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "shell/mainwindow.h"
#include "uidebug/ide_session.h"

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A scratch engine home and configuration, so that the IDE starts as it
// does for a user without touching the user's own.
void prepareEngine(const QString& work) {
    QDir().mkpath(work + "/home");
    QDir().mkpath(work + "/cfg");
    writeFile(work + "/home/liborvik.so", "not a library\n");
    chmod(QFile::encodeName(work + "/home/liborvik.so").constData(), 0755);
    // The plot procedures are in the standard library beside the programs.
    writeFile(work + "/cfg/orvik.cfg",
              QStringLiteral("src_path = %1\ntmp_path = %1\nerr_path = %1\nuser_lib = off\n"
                             "lib_path = %2/lib\nautoload = on\n")
                  .arg(work, QCoreApplication::applicationDirPath())
                  .toUtf8());
    qputenv("ORVIK26_CFG", QFile::encodeName(work + "/cfg"));
    qputenv("ORVIKHOME26", QFile::encodeName(work + "/home"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work + "/config"));
    QDir::setCurrent(work);
}

// The data of a graph and its record; x, y and z as the engine passes them.
struct Graph {
    std::vector<std::vector<double>> x, y, z;
    std::vector<qwtCurve> curves;
    qwtGraph record{};

    void finish() {
        record.curves = curves.data();
        record.curveCount = int(curves.size());
        record.newGraphTab = 1;
        record.layoutWidth = record.layoutHeight = 1;
        std::strcpy(record.title.text, "intake");
        std::strcpy(record.bkgColor, "#ffffff");
    }
};

// Curves of `points` points: y = c + sin(x) + a little noise-like ripple.
Graph lineGraph(int curveCount, long points) {
    Graph g;
    g.x.resize(curveCount);
    g.y.resize(curveCount);
    g.curves.resize(curveCount);
    for (int c = 0; c < curveCount; ++c) {
        g.x[c].resize(points);
        g.y[c].resize(points);
        for (long i = 0; i < points; ++i) {
            g.x[c][i] = i * 1e-3;
            g.y[c][i] = c + std::sin(i * 1e-4) + 0.1 * std::sin(i * 0.05);
        }
        qwtCurve& r = g.curves[c] = qwtCurve{};
        r.graphType = GRAPH_XY;
        r.groupId = int16_t(c);
        r.xData = g.x[c].data();
        r.yData = g.y[c].data();
        r.xLength = r.yLength = uint64_t(points);
        r.lineThick = 1;
        r.lineStyle = 1;
        r.lineSymbol = -1;
        std::snprintf(r.lineColor, sizeof r.lineColor, "#%06x",
                      (c * 0x3b5f27 + 0x1f77b4) & 0xffffff);
        std::snprintf(r.legText, sizeof r.legText, "curve %d", c);
    }
    g.finish();
    return g;
}

// An n x n grid of z = sin(0.02 i) cos(0.02 j) over [0, 1] x [0, 1].
Graph surfaceGraph(int n) {
    Graph g;
    g.x = {{0, 1}};
    g.y = {{0, 1}};
    g.z.resize(1);
    g.z[0].resize(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            g.z[0][size_t(j) * n + i] = std::sin(i * 0.02) * std::cos(j * 0.02);
    g.curves.resize(1);
    qwtCurve& r = g.curves[0] = qwtCurve{};
    r.graphType = GRAPH_SURFACE;
    r.xData = g.x[0].data();
    r.yData = g.y[0].data();
    r.zData = g.z[0].data();
    r.xLength = r.yLength = uint64_t(n);
    r.zLength = uint64_t(n) * n;
    g.finish();
    g.record.xAxis[0].rangeMax = g.record.yAxis[0].rangeMax = 1;
    g.record.zAxis.rangeMin = -1;
    g.record.zAxis.rangeMax = 1;
    g.record.surfaceZoomLevel = 100;
    return g;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() * 1e-9;
}

double best(int repeat, const std::function<double()>& run) {
    double b = 1e30;
    for (int i = 0; i < repeat; ++i) b = std::min(b, run());
    return b;
}

GraphicsContainer* activeContainer(GfxPage* page) {
    return qobject_cast<GraphicsContainer*>(page->activeWidget());
}

// Paints the active tab now, as the screen shows it.
void paintActive(GfxPage* page) {
    if (GraphicsContainer* c = activeContainer(page)) c->repaint();
    page->settingsDock()->repaint();
}

// The graph's own rows, as a click on it shows them: the page's slot, which
// it keeps private, called as its signal connection calls it.
void showGraphSettings(GfxPage* page, OVProxyWidget* item) {
    QMetaObject::invokeMethod(page, "showGraphSettings", Qt::DirectConnection,
                              Q_ARG(OVProxyWidget*, item), Q_ARG(bool, true));
}

void closeTabs(GfxPage* page) {
    page->closeAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WORKDIR REPEAT\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setOrganizationName(QStringLiteral("OrvikBench"));
    QCoreApplication::setApplicationName(QStringLiteral("orvik"));
    const QString work = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int repeat = std::max(1, std::atoi(argv[2]));
    prepareEngine(work);
    CommandAction* bridge = CommandAction::instance();
    int status = 0;
    {
        auto window = std::make_unique<MainWindow>(QStringList{"orvik"});
        window->initializeIde();
        IdeEngineOptions options{};
        options.orvik_lib = 1;
        options.autoload = 1;
        ide_session_apply_options(bridge->ideSession(), &options);
        GfxPage* page = GfxPage::createAndRegister(window.get());
        Core::ModeManager::instance()->addMode(new GraphicsMode(Core::ModeManager::instance()));
        // Notification as a user's IDE has it: the page comes forward.
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 0);
        window->resize(1600, 1000);
        window->show();
        QElapsedTimer wait;
        wait.start();
        while (bridge->state() != CommandAction::ModeIdle && wait.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Core::ModeManager::activateMode(Core::Id("Graphics"));
        page->settingsDock()->show();
        QCoreApplication::processEvents();

        const QString png = work + "/intake.png";
        auto road = [&](Graph& g, const char* key) {
            double drawn = 1e30, written = 1e30;
            // One warm-up, then the timed runs.
            for (int i = 0; i <= repeat; ++i) {
                closeTabs(page);
                QFile::remove(png);
                const double d = seconds([&] {
                    if (page->addGraph(&g.record) != 0) return;
                    GraphicsContainer* c = activeContainer(page);
                    GfxWindow* w = c ? c->lastWindow() : nullptr;
                    // The graph's own rows, as a click on it shows them.
                    if (w && w->proxyItem()) showGraphSettings(page, w->proxyItem());
                    paintActive(page);
                });
                const double e = seconds([&] {
                    page->exportActiveGraph(png, 1920, 1080, GraphicsContainer::Pixels, 0);
                });
                if (!QFileInfo(png).size()) {
                    std::fprintf(stderr, "graph_intake: %s wrote no PNG\n", key);
                    status = 1;
                }
                if (i > 0) {
                    drawn = std::min(drawn, d);
                    written = std::min(written, e);
                }
            }
            std::printf("%s_drawn %.6f\n%s_png %.6f\n", key, drawn, key, drawn + written);
        };
        Graph xy = lineGraph(1, 1000000);
        road(xy, "xy");
        // The same line from a program's plot statement.
        double program = 1e30;
        for (int i = 0; i <= repeat; ++i) {
            closeTabs(page);
            bridge->clearRunFlags();
            const double d = seconds([&] {
                bridge->executeCommand(
                    QStringLiteral("x = seqa(0, 1e-3, 1000000); "
                                   "plotXY(x, sin(x * 0.1) + 0.1 * sin(x * 50));"),
                    false, true);
                QElapsedTimer limit;
                limit.start();
                while (bridge->state() != CommandAction::ModeIdle && limit.elapsed() < 60000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                paintActive(page);
            });
            if (bridge->testFlags(CommandAction::FlagErrorPosted) || !activeContainer(page)) {
                std::fprintf(stderr, "graph_intake: the plot statement made no graph\n");
                status = 1;
            }
            if (i > 0) program = std::min(program, d);
        }
        std::printf("xy_program_drawn %.6f\n", program);
        Graph surface = surfaceGraph(500);
        road(surface, "surface");

        // Interactive timings on a five-curve XY graph.
        closeTabs(page);
        Graph five = lineGraph(5, 1000);
        page->addGraph(&five.record);
        GraphicsContainer* first = activeContainer(page);
        OVProxyWidget* item = first->lastWindow()->proxyItem();
        const double rows =
            best(repeat * 5, [&] { return seconds([&] { showGraphSettings(page, item); }); });
        std::printf("rows_built %.6f\n", rows);
        // The Line Style combo of curve 3, alternated between two styles.
        QTreeWidget* tree = page->graphSettingsTree();
        QComboBox* style = nullptr;
        for (int i = 0; i < tree->topLevelItemCount() && !style; ++i)
            for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j) {
                QTreeWidgetItem* r = tree->topLevelItem(i)->child(j);
                if (r->data(0, Qt::UserRole).toInt() == GfxWindow::CurveStyle &&
                    r->data(1, Qt::UserRole + 1).toInt() == 3)
                    if (QWidget* box = tree->itemWidget(r, 1))
                        style = qobject_cast<QComboBox*>(box->layout()->itemAt(0)->widget());
            }
        if (!style) {
            std::fprintf(stderr, "graph_intake: no Line Style row for curve 3\n");
            return 1;
        }
        int next = 2;
        const double change = best(repeat * 5, [&] {
            return seconds([&] {
                style->setCurrentIndex(next);
                emit style->activated(next);
                paintActive(page);
                next = next == 2 ? 3 : 2;
            });
        });
        std::printf("row_change %.6f\n", change);
        // A second tab, then switches between the two.
        Graph other = lineGraph(5, 1000);
        page->addGraph(&other.record);
        OVTabWidget* tabs = page->tabGroups().at(0);
        int to = 0;
        const double sw = best(repeat * 5, [&] {
            return seconds([&] {
                tabs->setCurrentIndex(to);
                paintActive(page);
                to = 1 - to;
            });
        });
        std::printf("tab_switch %.6f\n", sw);
        std::fflush(stdout);
        closeTabs(page);
        window->hide();
        window.reset();
    }
    bridge->shutdown();
    return status;
}
