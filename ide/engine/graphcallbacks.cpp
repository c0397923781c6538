// The engine's graph host table as the IDE answers it: the graph requests
// travel as blocking queued signals of the bridge to its GUI-thread slots,
// which hand them to the graphics page found in the object registry by its
// class name (the engine bridge stands without the page's library) and
// called through the interface it implements.
#include "graph_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include "common/idehelpers.h"
#include "engine/commandaction.h"
#include "engine/graphcallbacks.h"
#include "engine/screencallbacks.h"
#include "pages/graphicspageaccess.h"
#include "preferences/preferencesdata.h"

namespace {
QObject* graphicsPageObject() {
    return registeredObjectNamed("GfxPage");
}

// Null both when no page is registered and when the registered object doesn't implement the
// interface, since dynamic_cast passes a null pointer through. Callers check just this one result.
GraphicsPageAccess* graphicsPage() {
    return dynamic_cast<GraphicsPageAccess*>(graphicsPageObject());
}

bool onGuiThread(const QObject* object) {
    return QThread::currentThread() == object->thread();
}
} // namespace

// To be called once per bridge: a second call would connect every signal again, and each request
// would then run its slot twice. The blocking connections hold the emitting thread until the slot
// has returned, so the raw graph and annotation pointers need to stay valid only for the length of
// the emit.
void CommandAction::connectGraphRequests() {
    // Queued connections carry their arguments through Qt's meta-type system, which has to know
    // these pointer types by the names used in the signals.
    qRegisterMetaType<qwtGraph*>("qwtGraph*");
    qRegisterMetaType<plotAnnotation*>("plotAnnotation*");
    connect(this, &CommandAction::requestGraph, this, &CommandAction::processGraph,
            Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::requestAddCurves, this, &CommandAction::processAddCurves,
            Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::requestAddAnnotation, this,
            &CommandAction::processAddGraphAnnotation, Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::requestNewGraphTab, this, &CommandAction::processNewGraphTab,
            Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::requestCloseAllGraphs, this,
            &CommandAction::processCloseAllGraphs, Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::requestSaveGraph, this, &CommandAction::processSaveGraph,
            Qt::BlockingQueuedConnection);
}

// A blocking queued signal sent to one's own thread would wait for ever: on
// the GUI thread the slot runs directly.
void CommandAction::emitRequestGraph(qwtGraph* graph) {
    if (onGuiThread(this))
        processGraph(graph);
    else
        emit requestGraph(graph);
}

void CommandAction::emitRequestAddCurves(qwtGraph* graph) {
    if (onGuiThread(this))
        processAddCurves(graph);
    else
        emit requestAddCurves(graph);
}

void CommandAction::emitRequestAddAnnotation(plotAnnotation* annotation) {
    if (onGuiThread(this))
        processAddGraphAnnotation(annotation);
    else
        emit requestAddAnnotation(annotation);
}

void CommandAction::emitRequestNewGraphTab() {
    if (onGuiThread(this))
        processNewGraphTab();
    else
        emit requestNewGraphTab();
}

void CommandAction::emitRequestCloseAllGraphs() {
    if (onGuiThread(this))
        processCloseAllGraphs();
    else
        emit requestCloseAllGraphs();
}

void CommandAction::emitRequestSaveGraph(const QString& file, double width, double height, int unit,
                                         int dpi) {
    if (onGuiThread(this))
        processSaveGraph(file, width, height, unit, dpi);
    else
        emit requestSaveGraph(file, width, height, unit, dpi);
}

// Returns the page's own status, or 1 when there is no page to take the graph. That value goes no
// further than this slot: emitRequestGraph returns nothing, and gui_requestGraph answers 0 in
// either case.
int CommandAction::processGraph(qwtGraph* graph) {
    GraphicsPageAccess* page = graphicsPage();
    return page ? page->addGraph(graph) : 1;
}

int CommandAction::processAddCurves(qwtGraph* graph) {
    GraphicsPageAccess* page = graphicsPage();
    return page ? page->addCurves(graph) : 1;
}

int CommandAction::processAddGraphAnnotation(plotAnnotation* annotation) {
    GraphicsPageAccess* page = graphicsPage();
    return page ? page->addGraphAnnotation(annotation) : 1;
}

void CommandAction::processNewGraphTab() {
    if (GraphicsPageAccess* page = graphicsPage()) page->newGraphContainer();
}

// Calls the page by method name, so a change to exportActiveGraph's name or parameter types shows
// up when the call is made and not when this is compiled. The arguments must stay in the order
// file, width, height, unit, dpi. The connection is direct because this slot already runs on the
// GUI thread. Without a page nothing is saved.
void CommandAction::processSaveGraph(QString file, double width, double height, int unit, int dpi) {
    if (QObject* page = graphicsPageObject())
        QMetaObject::invokeMethod(page, "exportActiveGraph", Qt::DirectConnection,
                                  Q_ARG(QString, file), Q_ARG(double, width), Q_ARG(double, height),
                                  Q_ARG(int, unit), Q_ARG(int, dpi));
}

void CommandAction::processCloseAllGraphs() {
    if (QObject* page = graphicsPageObject())
        QMetaObject::invokeMethod(page, "closeAllWindows", Qt::DirectConnection);
}

// The page reads its widgets on the GUI thread whoever asks: the engine
// thread waits for the answer.
int CommandAction::similarGraphCount(qwtGraph* graph) {
    // Stays 0 when there is no page. The lambda may capture this local by reference because both
    // connection types below return only after it has run.
    int count = 0;
    QObject* object = graphicsPageObject();
    GraphicsPageAccess* page = graphicsPage();
    if (object && page)
        QMetaObject::invokeMethod(
            object, [&] { count = page->similarGraphCount(graph); },
            onGuiThread(object) ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    return count;
}

void CommandAction::installGraphHost() {
    const GraphHostTable table = gui_graph_host_table();
    graph_host_install(&table);
    installScreenCallbacks();
}

extern "C" {

// Fills the caller's graph record from a preferences profile and returns what applyGraphProfile
// reports, or 1 for a null graph. The profile name is decoded before any change of thread, so the
// lambda carries its own QString and not the caller's char pointer. The record itself is written
// in place while the caller waits.
int gui_getPlotDefaults(void* graph, const char* profile, int option) {
    if (!graph) return 1;
    PreferencesData& prefs = PreferencesData::instance();
    const QString name = prefs.decode(profile);
    auto* record = static_cast<qwtGraph*>(graph);
    const auto apply = [&prefs, record, name, option] {
        return prefs.applyGraphProfile(record, name, option);
    };
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to post to, and on its own thread a
    // blocking call would deadlock, so both cases apply the profile directly.
    if (!app || onGuiThread(app)) return apply();
    // Stands as the answer if the call can't be delivered.
    int result = 1;
    QMetaObject::invokeMethod(app, apply, Qt::BlockingQueuedConnection, &result);
    return result;
}

int gui_requestNewGraphTab(void) {
    CommandAction::instance()->emitRequestNewGraphTab();
    return 0;
}

int gui_requestCloseAllGraphs(void) {
    CommandAction::instance()->emitRequestCloseAllGraphs();
    return 0;
}

int gui_requestAddCurves(void* graph) {
    CommandAction::instance()->emitRequestAddCurves(static_cast<qwtGraph*>(graph));
    return 0;
}

// The engine passes graphs as void pointers through this C interface, and the cast checks nothing:
// the pointer must really be a qwtGraph. By the time 0 is returned, the slot has finished with the
// graph, whichever thread asked.
int gui_requestGraph(void* graph) {
    CommandAction::instance()->emitRequestGraph(static_cast<qwtGraph*>(graph));
    return 0;
}

int gui_similarGraphCount(void* graph) {
    return CommandAction::instance()->similarGraphCount(static_cast<qwtGraph*>(graph));
}

int gui_requestAddAnnotation(void* annotation) {
    CommandAction::instance()->emitRequestAddAnnotation(static_cast<plotAnnotation*>(annotation));
    return 0;
}

// Height comes before width here, while the bridge takes width first, so the two change places in
// the call: height 4 and width 6 go on as 6, 4. The file name is decoded to a QString before the
// request may cross threads.
int gui_requestSaveGraph(const char* file, int unit, int dpi, double height, double width) {
    const QString name = PreferencesData::instance().decode(file);
    CommandAction::instance()->emitRequestSaveGraph(name, width, height, unit, dpi);
    return 0;
}

int gui_showOldGraphic(const char* file, const char* viewer) {
    return CommandAction::instance()->showOldGraphic(file, viewer);
}
}
