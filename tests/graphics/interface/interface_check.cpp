// The flat graph interface, one situation per process (the argument):
//   no_screen    no display and no platform: the library stays
//                uninitialised and every graph call answers -721;
//   library_app  the offscreen platform: the library makes the application
//                object, keeps its graphs in one off-screen container and
//                writes them to files;
//   host_app     the host made the application object first: the library
//                uses it and leaves it alive at the end;
//   screen_app   an X server (xcb, Mesa's software OpenGL): the library's
//                graph window draws with the raster engine alone and paints
//                nothing of itself, and a surface still draws through its
//                own OpenGL window.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "graph_records.h"
#include "ovgraphics.h"

namespace {

int failures = 0;

void expect(const char* what, int got, int want) {
    if (got != want) {
        fprintf(stderr, "FAIL %s: %d, expected %d\n", what, got, want);
        ++failures;
    }
}

void expectTrue(const char* what, bool ok) {
    if (!ok) {
        fprintf(stderr, "FAIL %s\n", what);
        ++failures;
    }
}

// A one-curve graph record of a type, in a layout cell, as the engine's
// plot commands hand them over.
struct Record {
    qwtGraph graph{};
    qwtCurve curve{};
    explicit Record(int type, double x = 0, double width = 1) {
        curve.graphType = type;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = 1;
        graph.layoutX = x;
        graph.layoutWidth = width;
        graph.layoutHeight = 1;
    }
    void* get() { return &graph; }
};

// Picture graphs take further curves; a type without window kind here (4
// is no graph type) makes no window.
Record picture(GRAPH_SURFACE_2D), secondPicture(GRAPH_SURFACE_2D, 0.5, 0.5), noKind(4);

void noScreen(int argc, char** argv) {
    expect("first init", GUI_InitApplication(&argc, argv), 0);
    expectTrue("no application object", QCoreApplication::instance() == nullptr);
    // A second init finds the first one done, also when it found no screen,
    // and the platform named now changes nothing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    expect("second init", GUI_InitApplication(nullptr, nullptr), 0);
    expectTrue("still no application object", QCoreApplication::instance() == nullptr);
    const struct {
        const char* call;
        int result;
    } calls[] = {
        {"GUI_AddGraph", GUI_AddGraph(picture.get())},
        {"GUI_AddCurveToLastGraph", GUI_AddCurveToLastGraph(picture.get())},
        {"GUI_SaveLastGraph", GUI_SaveLastGraph("g.png", 3, 96, 0, 0)},
        {"GUI_ExistingCurveCount", GUI_ExistingCurveCount(picture.get())},
        {"GUI_ApplyGraphPreferences", GUI_ApplyGraphPreferences(picture.get(), "xy", 0)},
        {"GUI_ClearGraphList", GUI_ClearGraphList()},
        {"GUI_CloseAllGraphs", GUI_CloseAllGraphs()},
        {"GUI_AddGraphAnnotation", GUI_AddGraphAnnotation(nullptr)},
    };
    for (const auto& c : calls) expect(c.call, c.result, GUI_NOT_INITIALISED);
    expectTrue("nothing saved", !QFile::exists("g.png"));
    expect("GUI_QuitApplication", GUI_QuitApplication(), 0);
}

void graphCalls() {
    const QString file = QDir::current().filePath("canvas.png");
    QFile::remove(file);
    // Before any graph there is nothing to save, count or annotate.
    expect("save before a graph", GUI_SaveLastGraph("canvas.png", 3, 96, 0, 0),
           GUI_NO_ACTIVE_GRAPH);
    expect("count before a graph", GUI_ExistingCurveCount(picture.get()), GUI_NO_ACTIVE_GRAPH);
    plotAnnotation box{};
    box.kind = 0;
    expect("annotation before a graph", GUI_AddGraphAnnotation(&box), GUI_NO_ACTIVE_GRAPH);
    // A type without window kind, or no record, makes the container and
    // nothing on it.
    expect("graph without window kind", GUI_AddGraph(noKind.get()), 1);
    expect("graph without a record", GUI_AddGraph(nullptr), 1);
    expect("annotation on an empty container", GUI_AddGraphAnnotation(&box),
           GUI_INCOMPATIBLE_GRAPH);
    expect("count on an empty container", GUI_ExistingCurveCount(picture.get()), 0);
    // Curves before any graph window start a graph; further curves join
    // it, and the count follows the curves of the last window.
    expect("curves as the first graph", GUI_AddCurveToLastGraph(picture.get()), 0);
    expect("count of one picture", GUI_ExistingCurveCount(picture.get()), 1);
    expect("curves joining it", GUI_AddCurveToLastGraph(picture.get()), 0);
    expect("count of two pictures", GUI_ExistingCurveCount(picture.get()), 2);
    // A new graph is the last window now: it starts the count again.
    expect("a second graph", GUI_AddGraph(secondPicture.get()), 0);
    expect("count of the second graph", GUI_ExistingCurveCount(picture.get()), 1);
    // The record stays the caller's, unchanged in its type and count.
    expectTrue("record kept", picture.graph.curves == &picture.curve &&
                                  picture.graph.curveCount == 1 &&
                                  picture.curve.graphType == GRAPH_SURFACE_2D);

    // Saved at the canvas's own size: the container has the primary
    // screen's size, and so has its canvas.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    expect("save at the canvas size", GUI_SaveLastGraph("canvas.png", 3, 96, 0, 0), 0);
    expectTrue("canvas of the screen's size", QImage(file).size() == screen);
    expect("save", GUI_SaveLastGraph("canvas.png", 3, 96, 120, 90), 0);
    const QImage saved(file);
    expectTrue("saved 120 x 90", saved.size() == QSize(120, 90));
    expectTrue("canvas between the graphs is white", saved.pixelColor(60, 2) == QColor(Qt::white));
    expect("save to an unknown type", GUI_SaveLastGraph("canvas.unknown", 3, 96, 0, 0), 1);
    expectTrue("unknown type wrote nothing", !QFile::exists("canvas.unknown"));
    expect("save with a null name", GUI_SaveLastGraph(nullptr, 3, 96, 0, 0), 1);
    expect("unknown profile", GUI_ApplyGraphPreferences(picture.get(), "nosuchprofile", 0),
           GUI_UNKNOWN_PROFILE);
    expect("type without default profile", GUI_ApplyGraphPreferences(noKind.get(), nullptr, 0), -1);
    // After clearing, the graphs are gone.
    expect("clear", GUI_ClearGraphList(), 0);
    expect("save after clear", GUI_SaveLastGraph("canvas.png", 3, 96, 0, 0), GUI_NO_ACTIVE_GRAPH);
    expect("count after clear", GUI_ExistingCurveCount(picture.get()), GUI_NO_ACTIVE_GRAPH);
    expect("graph after clear", GUI_AddGraph(picture.get()), 0);
    expect("a fresh container counts afresh", GUI_ExistingCurveCount(picture.get()), 1);
    expect("close all", GUI_CloseAllGraphs(), 0);
    expect("count after close all", GUI_ExistingCurveCount(picture.get()), GUI_NO_ACTIVE_GRAPH);
    expect("graph before quitting", GUI_AddGraph(picture.get()), 0);
}

void libraryApp(char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object would take the process's locale from here.
    qputenv("LC_ALL", "C.UTF-8");
    // Qt takes its own options out of the vector it is given; the host's
    // vector stays as it was.
    char* before[] = {argv[0], const_cast<char*>("-reverse"), const_cast<char*>("x"), nullptr};
    char* args[] = {argv[0], const_cast<char*>("-reverse"), const_cast<char*>("x"), nullptr};
    int count = 3;
    expect("init", GUI_InitApplication(&count, args), 0);
    expectTrue("application object made", qobject_cast<QApplication*>(qApp) != nullptr);
    expect("argument count unchanged", count, 3);
    for (int i = 0; i < 3; ++i) expectTrue("argument unchanged", args[i] == before[i]);
    expectTrue("-reverse reached Qt", QApplication::isRightToLeft());
    expectTrue("locale left alone", strcmp(setlocale(LC_NUMERIC, nullptr), "C") == 0);
    graphCalls();
    expect("quit", GUI_QuitApplication(), 0);
    expectTrue("application object deleted", QCoreApplication::instance() == nullptr);
}

// The library's top-level windows (its graph container).
QList<QWindow*> libraryWindows() {
    QList<QWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle()) windows << w->windowHandle();
    return windows;
}

// Counts the paint events that widgets receive.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) ++paints;
        return false;
    }
};

void screenApp(int argc, char** argv) {
    expect("init", GUI_InitApplication(&argc, argv), 0);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    expectTrue("on the X server", QGuiApplication::platformName() == "xcb");
    // An xy graph: its container window is a raster surface, not one made
    // ready for OpenGL, which would load the OpenGL driver when shown.
    double xs[3] = {0, 1, 2}, ys[3] = {1, 3, 2};
    Record line(GRAPH_XY);
    line.curve.xLength = line.curve.yLength = 3;
    line.curve.xData = xs;
    line.curve.yData = ys;
    expect("xy graph", GUI_AddGraph(line.get()), 0);
    const QList<QWindow*> windows = libraryWindows();
    expectTrue("a graph window", !windows.isEmpty());
    for (QWindow* w : windows)
        expectTrue("raster graph window", w->surfaceType() == QSurface::RasterSurface);
    // Nobody sees the container: it paints nothing of itself, also when
    // the event loop turns, and its picture is drawn for the file alone.
    expect("second xy graph", GUI_AddCurveToLastGraph(line.get()), 0);
    QCoreApplication::processEvents();
    expect("paint events", counter.paints, 0);
    qApp->removeEventFilter(&counter);
    expect("xy saved", GUI_SaveLastGraph("line.png", 3, 96, 200, 150), 0);
    const QImage xy = QImage("line.png").convertToFormat(QImage::Format_RGB32);
    expectTrue("xy picture", xy.size() == QSize(200, 150));
    int ink = 0;
    for (int y = 0; y < xy.height(); ++y)
        for (int x = 0; x < xy.width(); ++x) ink += qGray(xy.pixel(x, y)) < 160;
    expectTrue("xy picture drawn", ink > 100);
    // Lines on a light background, not a dark (unpainted) one: an unset
    // colour or style in the host's record is the graph type's own.
    expectTrue("xy background light", ink < xy.width() * xy.height() / 4);

    // A surface replaces the canvas and draws its shaded cells: many more
    // colours in the middle of the picture than the background's one.
    double gx[2] = {0, 10}, gy[2] = {0, 1}, gz[6] = {4.5, 5, 5.5, 4.5, 5, 5.5};
    Record surface(GRAPH_SURFACE);
    surface.graph.layoutMode = 0;
    surface.curve.xLength = 3;
    surface.curve.yLength = 2;
    surface.curve.zLength = 6;
    surface.curve.xData = gx;
    surface.curve.yData = gy;
    surface.curve.zData = gz;
    surface.graph.xAxis[0].rangeMax = 10;
    surface.graph.yAxis[0].rangeMax = 1;
    surface.graph.zAxis.rangeMin = 4.5;
    surface.graph.zAxis.rangeMax = 5.5;
    surface.graph.surfaceZoomLevel = 100;
    expect("surface graph", GUI_AddGraph(surface.get()), 0);
    expect("surface saved", GUI_SaveLastGraph("surface.png", 3, 96, 400, 300), 0);
    const QImage picture = QImage("surface.png").convertToFormat(QImage::Format_RGB32);
    expectTrue("surface picture", picture.size() == QSize(400, 300));
    QSet<QRgb> colours;
    for (int y = 100; y < 200 && !picture.isNull(); ++y)
        for (int x = 100; x < 300; ++x) colours.insert(picture.pixel(x, y));
    if (colours.size() <= 20) fprintf(stderr, "surface middle holds %d colours\n", colours.size());
    expectTrue("surface drawn", colours.size() > 20);
    expect("quit", GUI_QuitApplication(), 0);
}

void hostApp(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* app = new QApplication(argc, argv);
    expect("init", GUI_InitApplication(&argc, argv), 0);
    graphCalls();
    expect("quit", GUI_QuitApplication(), 0);
    expectTrue("host's application object kept", QCoreApplication::instance() == app);
    delete app;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    int one = 1;
    if (mode == "no_screen")
        noScreen(one, argv);
    else if (mode == "library_app")
        libraryApp(argv);
    else if (mode == "host_app")
        hostApp(one, argv);
    else if (mode == "screen_app")
        screenApp(one, argv);
    else {
        fprintf(stderr, "usage: %s no_screen|library_app|host_app|screen_app\n", argv[0]);
        return 2;
    }
    if (failures == 0) printf("%s: all checks passed\n", mode.c_str());
    return failures == 0 ? 0 : 1;
}
