// The flat graph interface for hosts without widgets of their own: one
// container window of graphs per process, kept off screen, built up by
// successive calls and written to a file by GUI_SaveLastGraph.
//
// Qt ends the process when it cannot open its platform (no display), so
// GUI_InitApplication asks whether it can before making the application
// object; without a screen the library stays uninitialised and every graph
// call answers GUI_NOT_INITIALISED.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include <clocale>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "canvas/gfxwindow.h"
#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "canvas/screenprobe.h"
#include "graph_records.h"
#include "ovgraphics.h"
#include "preferences/graphpreferencesdata.h"

namespace {

struct InterfaceState {
    std::recursive_mutex apiMutex;
    GraphicsContainer* graphContainer = nullptr;
    bool initAttempted = false;
    bool initialised = false;
    bool ownsApplication = false;
    // The application object keeps references to its argument count and
    // vector for its whole life: a private copy, so that the host's own
    // vector is never changed by the options Qt takes out of it.
    int argc = 0;
    std::vector<std::string> args;
    std::vector<char*> argv;
    QApplication* application = nullptr;
};

InterfaceState& state() {
    static InterfaceState s;
    return s;
}

void deleteContainer(InterfaceState& s) {
    delete s.graphContainer;
    s.graphContainer = nullptr;
}

// Widgets live on the thread that made the application object; a graph
// call from any other thread (a plot inside a thread of the program) would
// build or destroy them off their thread, so it is refused.
bool onGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString localText(const char* text) {
    return text ? QString::fromLocal8Bit(text) : QString();
}

} // namespace

extern "C" {

// The abort guard's jump point and handler stay exported for hosts that
// name them. The display check of GUI_InitApplication replaced the guard (a
// jump out of the toolkit's abort would leave a half-built application), so
// no jump point is ever armed: the handler restores the default action and
// aborts as the signal asked.
jmp_buf env;

void onSigabrt(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int GUI_InitApplication(int* argc, char** argv) {
    InterfaceState& s = state();
    if (s.initAttempted) return 0;
    s.initAttempted = true;
    if (QCoreApplication::instance()) {
        // The host's application object serves when it can make widgets.
        s.initialised = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        return 0;
    }
    const int count = argc && argv ? *argc : 0;
    const ovgraphics::ScreenProbe probe = ovgraphics::probeScreen(count, argv);
    if (!probe.available) return 0;
    for (int i = 0; i < count && argv[i]; ++i) s.args.emplace_back(argv[i]);
    if (s.args.empty()) s.args.emplace_back("orvik");
    for (std::string& a : s.args) s.argv.push_back(a.data());
    s.argv.push_back(nullptr);
    s.argc = static_cast<int>(s.args.size());
    // The application object sets the process's locale from the environment;
    // the engine formats and reads numbers in the locale it started with.
    const std::string locale = setlocale(LC_ALL, nullptr);
    // The graph windows draw with the raster engine: without this, every
    // top-level window is made ready for OpenGL children, and the first one
    // shown loads and sets up the OpenGL driver (about 0.1 s under Mesa's
    // software renderer) for a canvas that never uses it. A 3-D surface
    // brings its own OpenGL window, embedded as a native child, which this
    // leaves as it is.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    s.application = new QApplication(s.argc, s.argv.data());
    setlocale(LC_ALL, locale.c_str());
    s.initialised = true;
    s.ownsApplication = true;
    return 0;
}

int GUI_QuitApplication(void) {
    InterfaceState& s = state();
    std::lock_guard lock(s.apiMutex);
    deleteContainer(s);
    if (s.initialised && s.ownsApplication && s.application) {
        delete s.application;
        s.application = nullptr;
    }
    return 0;
}

int GUI_AddGraph(void* graph) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    if (!s.graphContainer) {
        s.graphContainer = new GraphicsContainer;
        s.graphContainer->setAttribute(Qt::WA_DontShowOnScreen);
        const QScreen* screen = QGuiApplication::primaryScreen();
        s.graphContainer->setGeometry(screen ? QRect(QPoint(0, 0), screen->size())
                                             : QRect(0, 0, 1920, 1080));
        s.graphContainer->show();
        // Nobody sees this container: its canvas is drawn only into the
        // files it is saved to, so it never paints itself (which drew every
        // graph on it again at each new graph).
        s.graphContainer->setUpdatesEnabled(false);
    }
    // A type without window kind leaves the container as it was.
    return s.graphContainer->addGraph(static_cast<const qwtGraph*>(graph)) ? 0 : 1;
}

int GUI_AddCurveToLastGraph(void* graph) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    auto* record = static_cast<qwtGraph*>(graph);
    if (!s.graphContainer || !s.graphContainer->canAdd(record)) return GUI_AddGraph(graph);
    s.graphContainer->lastWindow()->addCurves(record);
    if (!s.graphContainer->is3D()) s.graphContainer->view()->updateGraphics();
    return 0;
}

int GUI_AddGraphAnnotation(void* annotation) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    if (!s.graphContainer) return GUI_NO_ACTIVE_GRAPH;
    // Shapes and text boxes sit on a canvas: a surface has none.
    if (s.graphContainer->is3D() || s.graphContainer->isEmpty()) return GUI_INCOMPATIBLE_GRAPH;
    OVGraphicsView* view = s.graphContainer->view();
    OVGraphicsScene* scene = view ? view->scene() : nullptr;
    if (!scene) return GUI_INCOMPATIBLE_GRAPH;
    const QList<OVProxyWidget*> items =
        scene->addGraphAnnotation(static_cast<plotAnnotation*>(annotation));
    if (items.isEmpty()) return 1;
    // The new items lie above everything on the canvas, in their order.
    double z = scene->maxZOrderValue();
    for (OVProxyWidget* item : items) {
        z += 0.01;
        item->setZValue(z);
    }
    view->updateGraphics();
    return 0;
}

int GUI_SaveLastGraph(const char* file, int units, int dpi, double width, double height) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    if (!s.graphContainer) return GUI_NO_ACTIVE_GRAPH;
    const QString error = s.graphContainer->saveToFile(localText(file), width, height, units, dpi);
    if (error.isEmpty()) return 0;
    // The caller learns only that nothing was written; the reason goes to
    // the terminal.
    fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
}

int GUI_ExistingCurveCount(void* graph) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    if (!s.graphContainer) return GUI_NO_ACTIVE_GRAPH;
    return s.graphContainer->similarGraphCount(static_cast<const qwtGraph*>(graph));
}

int GUI_ClearGraphList(void) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    if (!onGuiThread()) return GUI_INCOMPATIBLE_GRAPH;
    std::lock_guard lock(s.apiMutex);
    deleteContainer(s);
    return 0;
}

int GUI_ApplyGraphPreferences(void* graph, const char* profile, int offset) {
    InterfaceState& s = state();
    if (!s.initialised) return GUI_NOT_INITIALISED;
    // The profile store has a lock of its own and makes no widgets, so this
    // runs without the interface's mutex and on any thread.
    return GraphPreferencesData::instance()->applyGraphPreferences(static_cast<qwtGraph*>(graph),
                                                                   localText(profile), offset);
}

int GUI_CloseAllGraphs(void) {
    return GUI_ClearGraphList();
}

} // extern "C"
