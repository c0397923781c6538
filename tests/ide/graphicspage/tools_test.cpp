// The canvas tools of the graphics page: the tool actions chosen in turn
// and the mode and shape type every 2-D canvas gets, the line tool taking
// the chosen line kind, the canvases' own mode requests, tab changes, and
// undo and redo routed to the active canvas.
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include "canvas/gfxwindow.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "common/idehelpers.h"
#include "framework/imode.h"
#include "gfxpage_env.h"
#include "pages/ovdockwidget.h"

using namespace gfxtest;

// Runs the tool actions of one graphics page, held by env from initTestCase to cleanupTestCase and
// shared by the tests. Each test triggers an action, emits a canvas signal or changes a tab, then
// reads the result from three places: the checked action, the page's sceneMode and shapeType, and
// the mode and shapeKind of the canvas scenes. Qt Test runs the slots in the order they are
// declared, so startState must stay first, before anything has triggered a tool. Tests that add
// graphs call closeAll first, so that container indexes count from 0 again.
class GfxPageToolsTest : public QObject {
    Q_OBJECT

    Environment env;

    QAction* action(int id) { return env.page->pageAction(id); }
    // Follows the container at this index to its view and that view's scene, with no null check on
    // the way, so a graph must already have been added there.
    OVGraphicsScene* scene(int index) { return env.container(0, index)->view()->graphicsScene(); }

  private slots:
    void initTestCase() {
        env.start(QStringLiteral("tools"));
        // Set before the first graph is added, so all the tests here add their graphs under the
        // same setting.
        PreferencesData::instance().setValue(PreferencesData::GfxNewGraphNotification, 2);
    }
    void cleanupTestCase() { env.stop(); }

    void startState() {
        QVERIFY(action(OrvikPage::ActionReviseLayout)->isChecked());
        // Checked at the same time as layout revision above: the line kind is remembered apart
        // from the active tool, so the two cannot share one exclusive group.
        QVERIFY(action(OrvikPage::ActionAddLine)->isChecked());
        QCOMPARE(env.page->sceneMode(), 0);
        QCOMPARE(action(OrvikPage::ActionLineTools)->data().toInt(), 2);
        // The line tool carries its current kind both as data and as a property. The 2 is the
        // shape number that the row "back to the line" expects from the page.
        QCOMPARE(action(OrvikPage::ActionLineTools)->property("type").toInt(), 2);
        // 75 and 76 are missing from this list, yet pageAction still finds them: sequences
        // triggers both as entries of the line menu.
        QCOMPARE(env.page->pageActionIds(), (QVector<int>{73, 74, 77, 78, 79, 80, 81}));
        QVERIFY(env.page->pageId() == Core::Id("Graphics"));
    }

    // The mode the main window adds shows the registered page.
    void graphicsMode() {
        Core::IMode* mode = Core::ModeManager::modeForId(Core::Id("Graphics"));
        QVERIFY(mode);
        QCOMPARE(mode->objectName(), QStringLiteral("GraphicsMode"));
        QCOMPARE(mode->displayName(), QStringLiteral("Graphics"));
        QCOMPARE(mode->priority(), 75);
        QCOMPARE(mode->widget(), env.page);
        QCOMPARE(findRegisteredObject<GfxPage>(), env.page);
    }

    // Each row gives the actions to trigger in turn, then the action that must end up checked, the
    // scene mode, the shape number and the tool tip of the line tool. For 76 the checked action is
    // 77, since picking a kind in the menu activates the line tool itself.
    void sequences_data() {
        QTest::addColumn<QVector<int>>("triggered");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("lineTip");
        QTest::newRow("arrow from the line menu")
            << QVector<int>{76} << 77 << 2 << 3 << "Add Arrow";
        QTest::newRow("back to the line") << QVector<int>{76, 75} << 77 << 2 << 2 << "Add Line";
        QTest::newRow("rectangle") << QVector<int>{78} << 78 << 2 << 0 << "Add Line";
        QTest::newRow("ellipse") << QVector<int>{79} << 79 << 2 << 1 << "Add Line";
        // 79 sets mode 2 and shape 1, then 80 changes the mode to 3 and leaves the shape at 1.
        QTest::newRow("text keeps the shape") << QVector<int>{79, 80} << 80 << 3 << 1 << "Add Line";
        QTest::newRow("zoom and pan") << QVector<int>{78, 73} << 73 << 1 << 0 << "Add Line";
        // Neither 80 nor 74 sets a shape, so the expected 1 is the ellipse triggered during the
        // set-up in sequences.
        QTest::newRow("revise layout") << QVector<int>{80, 74} << 74 << 0 << 1 << "Add Line";
    }
    void sequences() {
        QFETCH(QVector<int>, triggered);
        QFETCH(int, checked);
        QFETCH(int, mode);
        QFETCH(int, shape);
        QFETCH(QString, lineTip);
        env.closeAll();
        for (int i = 0; i < 2; ++i) {
            Record r(8);
            // Gives each graph a tab of its own, so the two canvases are reached as container 0
            // and container 1.
            r.graph.newGraphTab = 1;
            QCOMPARE(env.page->addGraph(&r.graph), 0);
        }
        // Each test starts from the line tool's own kind.
        action(OrvikPage::ActionAddLine)->trigger();
        // The ellipse sets the shape to 1 and layout revision then sets the mode to 0, so a row
        // does not depend on what the row before it left chosen.
        action(OrvikPage::ActionAddEllipse)->trigger();
        action(OrvikPage::ActionReviseLayout)->trigger();
        for (int id : triggered) action(id)->trigger();
        QVERIFY(action(checked)->isChecked());
        QCOMPARE(env.page->sceneMode(), mode);
        QCOMPARE(env.page->shapeType(), shape);
        // Every canvas, not only the active one.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(int(scene(i)->mode()), mode);
            QCOMPARE(scene(i)->shapeKind, shape);
        }
        QCOMPARE(action(OrvikPage::ActionLineTools)->toolTip(), lineTip);
        // A canvas made later starts in the chosen tool.
        Record later(8);
        later.graph.newGraphTab = 1;
        QCOMPARE(env.page->addGraph(&later.graph), 0);
        QCOMPARE(int(scene(2)->mode()), mode);
        QCOMPARE(scene(2)->shapeKind, shape);
    }

    void canvasRequests() {
        env.closeAll();
        Record r(8);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        action(OrvikPage::ActionAddText)->trigger();
        // Only layout revision and zoom/pan may be asked for.
        emit scene(0)->requestMode(OVGraphicsScene::AddShapeMode);
        emit scene(0)->requestMode(OVGraphicsScene::AddTextMode);
        // The text tool was already active, so it is the refused AddShapeMode request that this
        // check and the next one prove: a shape tool would have given mode 2 instead of 3.
        QVERIFY(action(OrvikPage::ActionAddText)->isChecked());
        QCOMPARE(int(scene(0)->mode()), 3);
        emit scene(0)->requestMode(OVGraphicsScene::ReviseLayoutMode);
        QVERIFY(action(OrvikPage::ActionReviseLayout)->isChecked());
        // After an insertion every canvas is in zoom/pan.
        action(OrvikPage::ActionAddRectangle)->trigger();
        // Emitted by hand with a null item, so the page has to react to the signal itself without
        // using the item.
        emit scene(0)->itemInserted(nullptr);
        QVERIFY(action(OrvikPage::ActionZoomPanPlot)->isChecked());
        QCOMPARE(int(scene(0)->mode()), 1);
        // Moves the canvas from mode 1 to mode 3 again; otherwise the last check would pass even
        // if textInserted did nothing.
        action(OrvikPage::ActionAddText)->trigger();
        emit scene(0)->textInserted(nullptr);
        QCOMPARE(int(scene(0)->mode()), 1);
    }

    // Switching to a 2-D tab goes back to layout revision.
    void tabChange() {
        env.closeAll();
        for (int i = 0; i < 2; ++i) {
            Record r(8);
            r.graph.newGraphTab = 1;
            QCOMPARE(env.page->addGraph(&r.graph), 0);
        }
        action(OrvikPage::ActionAddEllipse)->trigger();
        // QTabWidget reports a change only when the index differs, so this step relies on the tab
        // of the second graph being the current one.
        env.page->tabGroups().at(0)->setCurrentIndex(0);
        QVERIFY(action(OrvikPage::ActionReviseLayout)->isChecked());
        // Scene 1 belongs to the tab just left, which shows that the return to layout revision
        // reaches the canvases that are not active too.
        QCOMPARE(int(scene(1)->mode()), 0);
        QVERIFY(action(OrvikPage::ActionReviseLayout)->isEnabled());
        QVERIFY(action(OrvikPage::ActionAddText)->isEnabled());
    }

    void undoAndRedo() {
        env.closeAll();
        // No graph and no focused editor: nothing to act on.
        if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
        QVERIFY(!env.page->genericUndo());
        QVERIFY(!env.page->genericRedo());
        Record r(8);
        QCOMPARE(env.page->addGraph(&r.graph), 0);
        env.container(0, 0)->setFocus();
        // Nothing was changed on the canvas, so true means that a target for the command was
        // found, not that a step was undone.
        QVERIFY(env.page->genericUndo());
        QVERIFY(env.page->genericRedo());
        // A focused line edit takes the commands itself.
        QLineEdit edit;
        edit.show();
        // A widget has the application's focus only inside the active window, and activation may
        // arrive later, hence the wait below.
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &edit);
        // insert keeps the undo history, while setText would clear it and leave nothing to undo.
        // The text goes in as one step, so a single undo empties the field.
        edit.insert("ab");
        QVERIFY(env.page->genericUndo());
        QCOMPARE(edit.text(), QString());
    }

    void settingsDockToggle() {
        // A dock counts as visible only while its parents are shown, so the page's mode has to be
        // active first.
        Core::ModeManager::activateMode(Core::Id("Graphics"));
        QAction* toggle = action(OrvikPage::ActionGraphSettings);
        // The dock's first state is read, not assumed, and the second trigger below puts it back.
        const bool shown = env.page->settingsDock()->isVisible();
        toggle->trigger();
        QTRY_COMPARE(env.page->settingsDock()->isVisible(), !shown);
        QCOMPARE(toggle->isChecked(), !shown);
        toggle->trigger();
        QTRY_COMPARE(env.page->settingsDock()->isVisible(), shown);
        QCOMPARE(env.page->settingsDock()->objectName(), QStringLiteral("graphSettings"));
        QCOMPARE(env.page->settingsTabs()->tabText(0), QStringLiteral("Graph Elements"));
        QCOMPARE(env.page->settingsTabs()->tabText(1), QStringLiteral("Canvas"));
        QCOMPARE(env.page->settingsTabs()->tabPosition(), QTabWidget::South);
        QCOMPARE(env.page->graphSettingsTree()->headerItem()->text(0), QStringLiteral("Field"));
        QCOMPARE(env.page->graphSettingsTree()->headerItem()->text(1), QStringLiteral("Value"));
        // The alignment names the text boxes offer, in key order.
        QCOMPARE(GfxWindow::ALIGN_MAP.keys(), (QStringList{"Center", "Justify", "Left", "Right"}));
        // Center means horizontal centring only; Qt::AlignCenter would add the vertical flag and
        // fail here.
        QCOMPARE(GfxWindow::ALIGN_MAP.value("Center"), Qt::Alignment(Qt::AlignHCenter));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
ORVIK_QT_TEST(GfxPageToolsTest)
#include "tools_test.moc"
