// Graph intake of the graphics page over the stand-in main window and a real engine:
// which tab each graph, curve set and annotation goes to, the results the
// bridge gets, the mode switch, the keyboard focus, tabs closed, the
// similar-curve count from another thread, and plot commands typed into the
// engine reaching the page through the bridge.
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QOpenGLContext>

#include <atomic>
#include <thread>

#include "canvas/gfxwindow.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "editor/editordebugger.h"
#include "engine/graphcallbacks.h"
#include "gfxpage_env.h"
#include "pages/ovdockwidget.h"
#include "pages/ovpgmdockwidget.h"

using namespace gfxtest;

namespace {
constexpr int XY = 8, Polar = 6, Surface = 7, NoWindowKind = 40;

int graphItems(GraphicsContainer* c) {
    return c && c->view() ? c->view()->proxyItems(OVProxyWidget::GraphItem).size() : 0;
}

void setPref(PreferencesData::PreferenceProperty key, int value) {
    PreferencesData::instance().setValue(key, value);
}
} // namespace

// The debugger page and the editor page as the graphics page finds them:
// by their class names in the object registry.
class DebugPage : public QObject, public EditorDebugger {
    Q_OBJECT
  public:
    bool debugging = false;
    bool isDebugging() const override { return debugging; }
    bool isPaused() const override { return debugging; }
    void stopDebugging() override { debugging = false; }
    void placeBreakpointMarkers(SourceDocument*) override {}
    void marginBreakpointClicked(SourceDocument*, int, int) override {}
    void syncBreakpointsFromDocument(SourceDocument*) override {}
    void renameBreakpointFile(const QString&, const QString&) override {}
    void showDebugDocks(bool) override {}
    int breakpointCount() const override { return 0; }
    SourceDocument* currentDocument() const override { return nullptr; }
    void forgetDocument(SourceDocument*) override {}
};

class EditorWindow : public OrvikPage {
    Q_OBJECT
  public:
    explicit EditorWindow(QMainWindow* parent) : OrvikPage(parent) {}
    Core::Id pageId() const override { return Core::Id("Edit"); }
    // Undocked as far as the graphics page can tell: its dock button is
    // down (this stand-in has no main window to float from).
    void setDocked(bool docked) {
        for (auto* b : findChildren<QPushButton*>())
            if (b->toolTip() == tr("(Un)Dock Page")) b->setChecked(!docked);
    }
};

class GfxPageIntakeTest : public QObject {
    Q_OBJECT

    Environment env;

    Core::Id mode() const { return Core::ModeManager::currentMode(); }

    // n tabs of one XY graph each; the first is made current.
    void makeTabs(int n) {
        for (int i = 0; i < n; ++i) {
            Record r(XY);
            r.graph.newGraphTab = 1;
            QCOMPARE(env.page->addGraph(&r.graph), 0);
        }
        if (n) env.page->tabGroups().at(0)->setCurrentIndex(0);
    }

  private slots:
    void initTestCase() { env.start(QStringLiteral("intake")); }
    void cleanupTestCase() { env.stop(); }
    void init() {
        env.closeAll();
        setPref(PreferencesData::GfxNewGraphTabBehavior, 0);
        setPref(PreferencesData::GfxNewGraphNotification, 2);
        Core::ModeManager::activateMode(Core::Id("Command"));
    }

    void refusedRecords_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("curves");
        QTest::addColumn<int>("result");
        QTest::newRow("no curves") << XY << 0 << 1;
        for (int type : {0, 4, 5, 9, 17, 18, 19, 31, -1})
            QTest::newRow(qPrintable(QString("type %1").arg(type))) << type << 1 << -1;
    }
    // Nothing happens for a refused record, not even the mode switch.
    void refusedRecords() {
        QFETCH(int, type);
        QFETCH(int, curves);
        QFETCH(int, result);
        setPref(PreferencesData::GfxNewGraphNotification, 0);
        Record r(type, curves);
        QCOMPARE(env.page->addGraph(&r.graph), result);
        QCOMPARE(env.page->addCurves(&r.graph), result);
        QCOMPARE(env.tabCount(), 0);
        QVERIFY(!env.page->activeWidget());
        QVERIFY(mode() == Core::Id("Command"));
    }

    void acceptedTypes() {
        for (int type = -2; type <= 32; ++type) {
            const bool accepted = (type >= 1 && type <= 3) || (type >= 6 && type <= 8) ||
                                  (type >= 10 && type <= 16) || (type >= 20 && type <= 30);
            QVERIFY2(GfxPage::isAcceptedGraphType(type) == accepted,
                     qPrintable(QString::number(type)));
        }
    }

    void placement_data() {
        QTest::addColumn<int>("tabsBefore");
        QTest::addColumn<int>("newTab");
        QTest::addColumn<int>("profile");
        QTest::addColumn<int>("preference");
        QTest::addColumn<int>("tabsAfter");
        QTest::addColumn<int>("activeIndex");
        QTest::newRow("reuse, no tab open") << 0 << 0 << 0 << 0 << 1 << 0;
        QTest::newRow("reuse joins the canvas") << 1 << 0 << 0 << 0 << 1 << 0;
        QTest::newRow("new tab after the active") << 2 << 1 << 0 << 0 << 3 << 1;
        QTest::newRow("profile: preference new tab") << 1 << 0 << 1 << 1 << 2 << 1;
        QTest::newRow("profile: preference reuse") << 1 << 1 << 1 << 0 << 1 << 0;
        QTest::newRow("no profile: own choice") << 1 << 1 << 0 << 0 << 2 << 1;
    }
    void placement() {
        QFETCH(int, tabsBefore);
        QFETCH(int, newTab);
        QFETCH(int, profile);
        QFETCH(int, preference);
        QFETCH(int, tabsAfter);
        QFETCH(int, activeIndex);
        makeTabs(tabsBefore);
        setPref(PreferencesData::GfxNewGraphTabBehavior, preference);
        Record r(XY);
        r.graph.newGraphTab = newTab;
        r.graph.usePreferences = profile;
        std::strcpy(r.graph.title.text, "arrived");
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QCOMPARE(env.tabCount(), tabsAfter);
        GraphicsContainer* active = env.container(0, activeIndex);
        QCOMPARE(env.page->activeWidget(), active);
        QCOMPARE(env.page->tabGroups().at(0)->currentIndex(), activeIndex);
        // The new graph is the active canvas's last one and names its tab
        // (a profile's stored preferences give it their own title).
        if (!profile) {
            QCOMPARE(QString(active->lastWindow()->graph()->title.text), QStringLiteral("arrived"));
            QCOMPARE(env.page->tabGroups().at(0)->tabText(activeIndex), QStringLiteral("arrived"));
        } else {
            QCOMPARE(r.graph.newGraphTab, preference);
        }
    }

    void titleFromTheContainerOnly() {
        makeTabs(1);
        GraphicsContainer* c = env.container(0, 0);
        emit c->titleChanged(QStringLiteral("Squares"));
        QCOMPARE(env.page->tabGroups().at(0)->tabText(0), QStringLiteral("Squares"));
        // A container that is no tab of the page changes nothing.
        GraphicsContainer stranger;
        connect(&stranger, &GraphicsContainer::titleChanged, env.page, &GfxPage::setGraphTitle);
        emit stranger.titleChanged(QStringLiteral("Other"));
        QCOMPARE(env.page->tabGroups().at(0)->tabText(0), QStringLiteral("Squares"));
    }

    void curves_data() {
        QTest::addColumn<int>("firstType");
        QTest::addColumn<int>("curvesType");
        QTest::addColumn<int>("newTab");
        QTest::addColumn<int>("tabsAfter");
        QTest::addColumn<int>("activeIndex");
        QTest::addColumn<QVector<int>>("graphsPerTab");
        QTest::newRow("joins a 2-D graph") << XY << XY << 0 << 1 << 0 << QVector<int>{1};
        QTest::newRow("refused by 2-D, reuse") << XY << Polar << 0 << 2 << 1 << QVector<int>{1, 1};
        QTest::newRow("refused by 2-D, new tab")
            << XY << Polar << 1 << 3 << 2 << QVector<int>{1, 0, 1};
        QTest::newRow("3-D takes every curve") << Surface << XY << 0 << 1 << 0 << QVector<int>{0};
    }
    void curves() {
        QFETCH(int, firstType);
        QFETCH(int, curvesType);
        QFETCH(int, newTab);
        QFETCH(int, tabsAfter);
        QFETCH(int, activeIndex);
        QFETCH(QVector<int>, graphsPerTab);
        // The toolkit's surface needs OpenGL 2.1, which the offscreen
        // platform and an old software display lack: there a surface record
        // makes no window of its own.
        if (firstType == Surface && !surfacesUseOpenGL()) QSKIP("no OpenGL 2.1 here");
        Record first(firstType);
        QCOMPARE(env.page->addGraph(&first.graph), 0);
        const int before = env.container(0, 0)->lastWindow()->graph()->curveCount;
        Record more(curvesType);
        more.graph.newGraphTab = newTab;
        QCOMPARE(env.page->addCurves(&more.graph), 0);
        QCOMPARE(env.tabCount(), tabsAfter);
        QCOMPARE(env.page->activeWidget(), env.container(0, activeIndex));
        for (int i = 0; i < graphsPerTab.size(); ++i)
            QCOMPARE(graphItems(env.container(0, i)), graphsPerTab[i]);
        if (tabsAfter == 1)
            QCOMPARE(env.container(0, 0)->lastWindow()->graph()->curveCount, before + 1);
        // Without a graph the curves make one.
        env.closeAll();
        Record alone(XY);
        QCOMPARE(env.page->addCurves(&alone.graph), 0);
        QCOMPARE(env.tabCount(), 1);
    }

    // A record of a type without a window kind makes no window: its new
    // tab goes again, the active graph stays, and the program hears of the
    // failure.
    void noWindowNoTab() {
        Record surface(NoWindowKind);
        QCOMPARE(env.page->addGraph(&surface.graph), -1);
        QCOMPARE(env.tabCount(), 0);
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        GraphicsContainer* shown = env.container(0, 0);
        surface.graph.newGraphTab = 1;
        QCOMPARE(env.page->addGraph(&surface.graph), -1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(env.tabCount(), 1);
        QCOMPARE(env.page->activeWidget(), shown);
        env.closeAll();
    }

    void annotations() {
        Shapes two(2);
        QCOMPARE(env.page->addGraphAnnotation(&two.annotation), 1); // no graph
        Record surface(Surface);
        // A 3-D surface takes none; without OpenGL the surface is drawn on
        // the canvas, which takes them.
        const bool gl = surfacesUseOpenGL();
        QCOMPARE(env.page->addGraph(&surface.graph), 0);
        QCOMPARE(env.page->addGraphAnnotation(&two.annotation), gl ? 1 : 0);
        env.page->newGraphContainer();
        QCOMPARE(env.page->addGraphAnnotation(&two.annotation), 1); // empty

        env.closeAll();
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        OVGraphicsView* view = env.container(0, 0)->view();
        // The graph at 4.99 puts its legend at 5: items up to z 5.
        for (OVProxyWidget* item : view->proxyItems(OVProxyWidget::GraphItem))
            item->setZValue(4.99);
        QCOMPARE(env.page->addGraphAnnotation(&two.annotation), 0);
        QList<double> zs;
        for (OVProxyWidget* item : view->proxyItems(OVProxyWidget::ShapeItem)) zs << item->zValue();
        std::sort(zs.begin(), zs.end());
        QCOMPARE(zs.size(), 2);
        QVERIFY2(qAbs(zs[0] - 5.02) < 1e-9 && qAbs(zs[1] - 5.03) < 1e-9,
                 qPrintable(QString("%1 %2").arg(zs[0]).arg(zs[1])));
        // One that yields no item is not added, but the user was told.
        setPref(PreferencesData::GfxNewGraphNotification, 0);
        Shapes none(0);
        QCOMPARE(env.page->addGraphAnnotation(&none.annotation), 1);
        QVERIFY(mode() == Core::Id("Graphics"));
    }

    void notification_data() {
        QTest::addColumn<int>("preference");
        QTest::addColumn<bool>("switched");
        QTest::newRow("switch pages") << 0 << true;
        QTest::newRow("alert") << 1 << false;
        QTest::newRow("none") << 2 << false;
        QTest::newRow("unknown") << 7 << false;
    }
    void notification() {
        QFETCH(int, preference);
        QFETCH(bool, switched);
        setPref(PreferencesData::GfxNewGraphNotification, preference);
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QCOMPARE(mode() == Core::Id("Graphics"), switched);
        Core::ModeManager::activateMode(Core::Id("Command"));
        QCOMPARE(env.page->addCurves(&r.graph), 0);
        QCOMPARE(mode() == Core::Id("Graphics"), switched);
    }

    // The console keeps the keyboard while its dock shows on the page;
    // without it the new graph's container takes it.
    void focusAfterAGraph() {
        setPref(PreferencesData::GfxNewGraphNotification, 0);
        QApplication::setActiveWindow(env.window.get());
        OVProgramOutput* console = CommandAction::instance()->console();
        env.page->pgmDock()->show();
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QTRY_COMPARE(QApplication::focusWidget(), console);
        env.page->pgmDock()->hide();
        r.graph.newGraphTab = 1;
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        GraphicsContainer* second = env.container(0, 1);
        QTRY_VERIFY(second->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == second);
        // An empty new tab leaves the focus where it was.
        console->setFocus();
        env.page->newGraphContainer();
        QCOMPARE(QApplication::focusWidget(), console);
        env.page->pgmDock()->show();
    }

    void newTabRequestAndClosing() {
        // Asked on the GUI thread the request runs at once.
        QCOMPARE(gui_requestNewGraphTab(), 0);
        QCOMPARE(env.tabCount(), 1);
        GraphicsContainer* empty = env.container(0, 0);
        QVERIFY(empty->isEmpty());
        // An empty tab keeps the placeholder title.
        QCOMPARE(env.page->tabGroups().at(0)->tabText(0), QStringLiteral("Tab 0"));
        QCOMPARE(env.page->activeWidget(), empty);
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QCOMPARE(env.tabCount(), 1);
        QCOMPARE(graphItems(empty), 1);
        // Closing is never refused; its graph windows go with the events.
        QPointer<GfxWindow> window = empty->lastWindow();
        QVERIFY(window);
        QVERIFY(env.page->canCloseWidget(empty));
        QVERIFY(env.page->tabRemoveTab(env.page->tabGroups().at(0), 0));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCOMPARE(env.tabCount(), 0);
        QVERIFY(!env.page->activeWidget());
        QCOMPARE(env.page->similarGraphCount(&r.graph), 0);
    }

    void similarCountFromAnyThread() {
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QCOMPARE(env.page->addCurves(&r.graph), 0);
        const int expected = env.container(0, 0)->similarGraphCount(&r.graph);
        QCOMPARE(expected, 2);
        QCOMPARE(env.page->similarGraphCount(&r.graph), expected);
        QCOMPARE(gui_similarGraphCount(&r.graph), expected);
        std::atomic<int> fromThread{-1}, fromCallback{-1};
        std::thread other([&] {
            fromThread = env.page->similarGraphCount(&r.graph);
            fromCallback = gui_similarGraphCount(&r.graph);
        });
        QVERIFY(QTest::qWaitFor([&] { return fromCallback != -1; }, 10000));
        other.join();
        QCOMPARE(fromThread.load(), expected);
        QCOMPARE(fromCallback.load(), expected);
    }

    // The size reaches the page width first, as (6, 4) pixels.
    // While a debug session runs with the editor page docked, a new graph
    // undocks the graphics page and hides its settings and console docks;
    // with the session idle, or the editor page undocked, the page stays.
    void undockWhileDebugging() {
        setPref(PreferencesData::GfxNewGraphNotification, 2);
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphUndockPage, true);
        DebugPage debugger;
        EditorWindow editor(env.window.get());
        registerObject(&debugger);
        registerObject(&editor);
        QCOMPARE(registeredObjectNamed("DebugPage"), &debugger);
        QCOMPARE(registeredObjectNamed("EditorWindow"), &editor);
        const struct {
            bool debugging, editorDocked, undocked;
        } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
        for (const auto& c : cases) {
            env.page->dockBtnToggled(false);
            editor.setDocked(c.editorDocked);
            QCOMPARE(editor.isDocked(), c.editorDocked);
            env.page->settingsDock()->show();
            env.page->pgmDock()->show();
            debugger.debugging = c.debugging;
            Record r(XY);
            QCOMPARE(env.page->addGraph(&r.graph), 0);
            QCOMPARE(!env.page->isDocked(), c.undocked);
            QCOMPARE(env.page->settingsDock()->isHidden(), c.undocked);
            QCOMPARE(env.page->pgmDock()->isHidden(), c.undocked);
        }
        // Every graph that arrives while the session runs does it again.
        env.page->dockBtnToggled(false);
        env.page->settingsDock()->show();
        Record again(XY);
        QCOMPARE(env.page->addGraph(&again.graph), 0);
        QVERIFY(!env.page->isDocked());
        QVERIFY(env.page->settingsDock()->isHidden());
        env.page->dockBtnToggled(false);
        env.page->settingsDock()->show();
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphUndockPage, false);
    }

    void saveRequestOrder() {
        Record r(XY);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        QCOMPARE(gui_requestSaveGraph("order.png", 3, 96, 40, 60), 0);
        const QImage image(QDir::current().filePath("order.png"));
        QCOMPARE(image.size(), QSize(60, 40));
        QCOMPARE(gui_getPlotDefaults(nullptr, "xy", 0), 1);
    }

    // Plot commands run on the engine thread; the page gets them through
    // the bridge while the program waits.
    void plotCommandsThroughTheEngine() {
        setPref(PreferencesData::GfxNewGraphNotification, 0);
        QVERIFY2(env.run(QStringLiteral("x = seqa(1, 1, 5); print \"before\";; plotXY(x, x.^2);")),
                 qPrintable(env.report()));
        QVERIFY2(env.tabCount() == 1, qPrintable(env.report()));
        GraphicsContainer* c = env.container(0, 0);
        QCOMPARE(graphItems(c), 1);
        QVERIFY(mode() == Core::Id("Graphics"));
        QVERIFY2(env.run(QStringLiteral("plotAddXY(x, 2 * x);")), qPrintable(env.report()));
        QCOMPARE(env.tabCount(), 1);
        QCOMPARE(c->lastWindow()->graph()->curveCount, 2);
        QVERIFY2(env.run(QStringLiteral("plotAddShape(\"rectangle\", 1, 1, 2, 2);")),
                 qPrintable(env.report()));
        QCOMPARE(c->view()->proxyItems(OVProxyWidget::ShapeItem).size(), 1);
        QVERIFY2(env.run(QStringLiteral("plotSave(\"bare.png\", 120|90, \"px\");")),
                 qPrintable(env.report()));
        QCOMPARE(QImage(QDir::current().filePath("bare.png")).size(), QSize(120, 90));
        QVERIFY2(env.run(QStringLiteral("plotOpenWindow(); plotXY(x, x);")),
                 qPrintable(env.report()));
        QCOMPARE(env.tabCount(), 2);
        QVERIFY2(env.run(QStringLiteral("plotCloseAll();")), qPrintable(env.report()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(env.tabCount(), 0);
        QVERIFY2(!env.consoleText().contains("rror"), qPrintable(env.consoleText()));
    }
};

ORVIK_QT_TEST(GfxPageIntakeTest)
#include "intake_test.moc"
