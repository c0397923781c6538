// Editing the canvas with the mouse and keys on a shown view: drawing text
// boxes, shapes and lines, moving groups with one undo step, handles and
// their drags, cursors, keys by mode, the item menu's composition, z order,
// and undo and redo of deletions.
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QUndoStack>

#include "canvas/gfxwindow2d.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "chartinterface/iovchart.h"
#include "qttest.h"

#include <cmath>

namespace {

// A scene shown 1:1 by a view of the given size, as in a container.
struct Canvas {
    OVGraphicsScene* scene = new OVGraphicsScene;
    OVGraphicsView view{scene};
    Canvas(int w, int h) {
        view.resize(w, h);
        view.show();
        scene->setSceneRect(0, 0, w, h);
        view.setSceneRect(0, 0, w, h);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.updateGraphics();
    }
    QWidget* port() { return view.viewport(); }
    QPoint at(const QPointF& scenePoint) { return view.mapFromScene(scenePoint); }
    void send(QEvent::Type type, const QPointF& p, Qt::MouseButton button,
              Qt::MouseButtons buttons) {
        const QPoint local = at(p);
        QMouseEvent e(type, local, port()->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(port(), &e);
    }
    void press(const QPointF& p, Qt::MouseButton b = Qt::LeftButton) {
        send(QEvent::MouseButtonPress, p, b, b);
    }
    void move(const QPointF& p, Qt::MouseButtons held = Qt::LeftButton) {
        send(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    void release(const QPointF& p, Qt::MouseButton b = Qt::LeftButton) {
        send(QEvent::MouseButtonRelease, p, b, Qt::NoButton);
    }
    void drag(const QPointF& from, const QPointF& to) {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    void key(int k, const QString& text = QString()) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(scene, &e);
    }
    // Paints the scene once, as the view would: selected items store their
    // handles.
    void paint() {
        QImage image(int(scene->width()), int(scene->height()), QImage::Format_ARGB32);
        QPainter painter(&image);
        scene->render(&painter);
    }
    OVProxyWidget* addRect(const QRectF& fractions) {
        OVProxyWidget* item = scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem,
                                                    fractions.topLeft(), fractions.size());
        view.updateGraphics();
        return item;
    }
};

class FixedChart : public IOVChart {
  public:
    int graphCount(int) override { return 1; }
    QtCharts::QLegend* graphLegend() override { return nullptr; }
    void loadGraph(const qwtGraph*) override {}
    void addCurves(const qwtGraph*, const QList<const qwtCurve*>&) override {}
    void applySetting(GraphSettings::GraphSettingsField, const QVariant&, const int&) override {}
    QPointF dataPointPos(const QPointF& p, const QPair<int, int>&,
                         const QPair<int, int>&) override {
        return p * 10;
    }
    bool canResetZoom() override { return zoomed; }
    void resetZoom() override { zoomed = false; }
    bool zoomed = false;
};

class ChartWindow : public GfxWindow2D {
  public:
    ChartWindow() { setChart(chart = new FixedChart); }
    Range axisRange(Qt::Alignment) const override { return Range(0, 10, -1); }
    void renderPlot(QPainter*, const QRectF&, double, double) override {}
    FixedChart* chart;
};

// Group members move by a fraction of the canvas in single precision.
bool near(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
}

QStringList texts(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) out << a->text();
    return out;
}

} // namespace

class EditingTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { qRegisterMetaType<OVGraphicsScene::Mode>(); }

    // A click without a drag makes a 25 x 25 text box at the click, selected,
    // current and announced.
    void clickMakesTextBox() {
        Canvas c(800, 600);
        c.scene->setMode(OVGraphicsScene::AddTextMode);
        QSignalSpy inserted(c.scene, &OVGraphicsScene::itemInserted);
        c.press(QPointF(100, 200));
        c.release(QPointF(100, 200));
        QCOMPARE(inserted.size(), 1);
        auto* item = inserted[0][0].value<OVProxyWidget*>();
        QVERIFY(item);
        QVERIFY(qobject_cast<OVGraphTextItem*>(item->widget()));
        QCOMPARE(item->geometry(), QRectF(100, 200, 25, 25));
        QVERIFY(item->isSelected());
        QCOMPARE(c.scene->currentItem, item);
    }

    // Kind 0 clicked without a drag makes nothing; dragged 10 x 300 it is
    // 25 x 300; an unknown kind draws nothing.
    void drawnRectangles() {
        Canvas c(800, 600);
        c.scene->setMode(OVGraphicsScene::AddShapeMode);
        c.scene->shapeKind = 0;
        QSignalSpy inserted(c.scene, &OVGraphicsScene::itemInserted);
        c.press(QPointF(50, 50));
        c.release(QPointF(50, 50));
        QCOMPARE(inserted.size(), 1);
        QVERIFY(!inserted[0][0].value<OVProxyWidget*>());
        c.drag(QPointF(100, 100), QPointF(110, 400));
        QCOMPARE(inserted.size(), 2);
        auto* item = inserted[1][0].value<OVProxyWidget*>();
        QVERIFY(item);
        QCOMPARE(item->geometry(), QRectF(100, 100, 25, 300));
        c.scene->shapeKind = 9;
        c.drag(QPointF(300, 300), QPointF(400, 400));
        QCOMPARE(inserted.size(), 3);
        QVERIFY(!inserted[2][0].value<OVProxyWidget*>());
        QCOMPARE(c.scene->items().size(), 1);
    }

    void drawnLineMirrors_data() {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // From (300, 300); scene y grows downwards.
        QTest::newRow("up right") << QPointF(400, 200) << true << false;
        QTest::newRow("down right") << QPointF(400, 400) << false << true;
        QTest::newRow("down left") << QPointF(200, 400) << true << true;
        QTest::newRow("up left") << QPointF(200, 200) << false << false;
    }
    void drawnLineMirrors() {
        QFETCH(QPointF, to);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        Canvas c(800, 600);
        c.scene->setMode(OVGraphicsScene::AddShapeMode);
        c.scene->shapeKind = 3;
        QSignalSpy inserted(c.scene, &OVGraphicsScene::itemInserted);
        c.drag(QPointF(300, 300), to);
        auto* item = inserted.value(0).value(0).value<OVProxyWidget*>();
        QVERIFY(item);
        auto* line = qobject_cast<OVGraphLine*>(item->widget());
        QVERIFY(line);
        QCOMPARE(line->isMirroredHorizontal(), horizontal);
        QCOMPARE(line->isMirroredVertical(), vertical);
        QCOMPARE(
            item->geometry(),
            QRectF(200, 200, 100, 100).translated(to.x() > 300 ? 100 : 0, to.y() > 300 ? 100 : 0));
    }

    // Dragging one member of a group moves the attached members; one undo
    // step puts both back, redo moves them again; a press without a move
    // records nothing.
    void groupMoveIsOneUndoStep() {
        Canvas c(800, 600);
        OVProxyWidget* a = c.addRect(QRectF(0.1, 0.1, 0.25, 0.25)); // (80, 60) 200 x 150
        OVProxyWidget* b = c.addRect(QRectF(0.5, 0.5, 0.25, 0.25)); // (400, 300)
        b->setPairId(a->pairId());
        b->setItemAttribute(OVProxyWidget::Detached, false);
        QUndoStack* undo = c.scene->undoStack();
        c.press(QPointF(150, 100));
        c.release(QPointF(150, 100));
        QCOMPARE(undo->count(), 0);
        c.drag(QPointF(150, 100), QPointF(230, 140));
        QCOMPARE(undo->count(), 1);
        QCOMPARE(undo->text(0), QString("Move widgets as a group"));
        QCOMPARE(a->pos(), QPointF(160, 100));
        QVERIFY(near(b->pos(), QPointF(480, 340)));
        c.scene->undo();
        QCOMPARE(a->pos(), QPointF(80, 60));
        QCOMPARE(b->pos(), QPointF(400, 300));
        QCOMPARE(a->manualPosition(), QPointF(0.1, 0.1));
        c.scene->redo();
        QCOMPARE(a->pos(), QPointF(160, 100));
        QVERIFY(near(b->pos(), QPointF(480, 340)));
        // A detached member stays.
        b->setItemAttribute(OVProxyWidget::Detached, true);
        c.drag(QPointF(200, 150), QPointF(210, 150));
        QCOMPARE(a->pos(), QPointF(170, 100));
        QVERIFY(near(b->pos(), QPointF(480, 340)));
    }

    // The handles of a 200 x 100 item, stored when it is painted selected.
    void handles() {
        Canvas c(800, 600);
        OVProxyWidget* item = c.addRect(QRectF(0, 0, 0.25, 1.0 / 6)); // 200 x 100
        QCOMPARE(item->boundingRect(), QRectF(0, 0, 200, 100));
        QCOMPARE(item->isInResizeArea(QPointF(3, 3)), OVProxyWidget::NoResizePoint);
        item->setSelected(true);
        c.paint();
        const auto& h = item->resizeHandles();
        QCOMPARE(h.value(OVProxyWidget::TopLeft), QRect(QPoint(1, 1), QPoint(6, 6)));
        QCOMPARE(h.value(OVProxyWidget::TopRight), QRect(QPoint(193, 1), QPoint(198, 6)));
        QCOMPARE(h.value(OVProxyWidget::Top), QRect(QPoint(97, 1), QPoint(102, 6)));
        QCOMPARE(h.value(OVProxyWidget::Left), QRect(QPoint(1, 47), QPoint(6, 52)));
        QCOMPARE(h.value(OVProxyWidget::BottomRight), QRect(QPoint(193, 93), QPoint(198, 98)));
        QCOMPARE(item->isInResizeArea(QPointF(198, 3)), OVProxyWidget::TopRight);
        QCOMPARE(item->isInResizeArea(QPointF(199, 3)), OVProxyWidget::NoResizePoint);
        QCOMPARE(item->isInResizeArea(QPointF(100, 98.4)), OVProxyWidget::Bottom);
        QCOMPARE(item->isInRotateArea(QPointF(2, 50)), 1);
        QCOMPARE(item->isInRotateArea(QPointF(201, 50)), 2);
        QCOMPARE(item->isInRotateArea(QPointF(100, -2)), 3);
        QCOMPARE(item->isInRotateArea(QPointF(50, 50)), 0);
        // Quadrants of b around a.
        QCOMPARE(OVProxyWidget::getQuadrant(QPointF(5, 5), QPointF(5, 5)), 0);
        QCOMPARE(OVProxyWidget::getQuadrant(QPointF(5, 5), QPointF(9, 1)), 1);
        QCOMPARE(OVProxyWidget::getQuadrant(QPointF(5, 5), QPointF(9, 9)), 2);
        QCOMPARE(OVProxyWidget::getQuadrant(QPointF(5, 5), QPointF(1, 9)), 3);
    }

    // The Bottom handle dragged above top + 20 changes nothing; dragged down
    // it resizes and is one undo step. The cursor is the closed hand while
    // dragging and the handle's own cursor after the release.
    void edgeAndCornerDrags() {
        Canvas c(800, 600);
        OVProxyWidget* item = c.addRect(QRectF(0.125, 0.1, 0.25, 1.0 / 6)); // (100, 60) 200 x 100
        item->setSelected(true);
        c.paint();
        QList<Qt::CursorShape> cursors;
        connect(item, &OVProxyWidget::cursorChanged, this,
                [&](const QCursor& k) { cursors << k.shape(); });
        const QPointF bottom(200, 60 + 97);
        c.press(bottom);
        c.move(QPointF(200, 70));
        QCOMPARE(item->geometry(), QRectF(100, 60, 200, 100));
        QCOMPARE(cursors.last(), Qt::ClosedHandCursor);
        c.move(QPointF(200, 260));
        c.release(QPointF(200, 260));
        QCOMPARE(item->geometry(), QRectF(100, 60, 200, 200));
        QCOMPARE(c.scene->undoStack()->count(), 1);
        c.paint();
        item->updateCursor(QPointF(200, 60 + 197));
        QCOMPARE(cursors.last(), Qt::SizeVerCursor);
        c.scene->undo();
        QCOMPARE(item->geometry(), QRectF(100, 60, 200, 100));
    }

    void cornerDragFlipsLine_data() {
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // The line (100, 100)-(300, 200) has no flags; its TopLeft handle
        // dragged around the anchor (300, 200).
        QTest::newRow("same quadrant") << QPointF(150, 120) << false << false;
        QTest::newRow("across the vertical") << QPointF(400, 120) << true << false;
        QTest::newRow("across the horizontal") << QPointF(150, 300) << true << true;
        QTest::newRow("opposite") << QPointF(400, 300) << false << true;
    }
    void cornerDragFlipsLine() {
        QFETCH(QPointF, to);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        Canvas c(800, 600);
        auto* line = new OVGraphLine;
        OVProxyWidget* item = c.scene->addGraphicItem(
            line, OVProxyWidget::ShapeItem, QPointF(0.125, 1.0 / 6), QSizeF(0.25, 1.0 / 6));
        c.view.updateGraphics();
        item->setSelected(true);
        c.paint();
        c.press(QPointF(103, 103));
        c.move(to);
        c.release(to);
        QCOMPARE(line->isMirroredHorizontal(), horizontal);
        QCOMPARE(line->isMirroredVertical(), vertical);
        QCOMPARE(item->geometry(), QRectF(QPointF(300, 200), to).normalized());
    }

    // Keys in the layout mode: letters reach no item, Delete hides the
    // selection (undoable), Escape clears it or hides the settings.
    void keys() {
        Canvas c(800, 600);
        OVProxyWidget* item = c.addRect(QRectF(0.1, 0.1, 0.25, 0.25));
        QSignalSpy hide(c.scene, &OVGraphicsScene::requestSettingsHide);
        QSignalSpy show(c.scene, &OVGraphicsScene::requestSceneSettingsShow);
        c.key(Qt::Key_Escape);
        QCOMPARE(hide.size(), 1);
        item->setSelected(true);
        c.key(Qt::Key_Escape);
        QVERIFY(!item->isSelected());
        QCOMPARE(show.size(), 1);
        QCOMPARE(show[0][0].toBool(), false);
        item->setSelected(true);
        QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QVERIFY(QApplication::sendEvent(c.scene, &letter));
        QVERIFY(item->isVisible());
        c.key(Qt::Key_Delete);
        QVERIFY(!item->isVisible());
        c.scene->undo();
        QVERIFY(item->isVisible());
        // In ZoomPanMode Escape asks for the layout mode.
        QSignalSpy mode(c.scene, &OVGraphicsScene::requestMode);
        c.scene->setMode(OVGraphicsScene::ZoomPanMode);
        c.key(Qt::Key_Escape);
        QCOMPARE(mode.size(), 1);
        QCOMPARE(mode[0][0].value<OVGraphicsScene::Mode>(), OVGraphicsScene::ReviseLayoutMode);
    }

    // A graph with its legend and a pinned arrow: the menus by item, z order
    // of the group, and a deletion of graph and legend that hides all three
    // in one undo step.
    void graphGroupMenusAndDeletion() {
        Canvas c(800, 600);
        auto* window = new ChartWindow;
        OVProxyWidget* graph = c.scene->addGraphicItem(window, OVProxyWidget::GraphItem,
                                                       QPointF(0, 0), QSizeF(0.5, 0.5));
        OVProxyWidget* legend = c.scene->addGraphicItem(new QWidget, OVProxyWidget::LegendItem,
                                                        QPointF(0.3, 0.1), QSizeF(0.1, 0.1));
        legend->setPairId(graph->pairId());
        OVProxyWidget* arrow = c.scene->addGraphicItem(new OVGraphLine, OVProxyWidget::ShapeItem,
                                                       QPointF(0.1, 0.1), QSizeF(0.1, 0.1));
        arrow->setDataPoints(window, qMakePair(QPointF(1, 1), QPointF(3, 3)), {0, 0}, {1, 1});
        OVProxyWidget* other = c.addRect(QRectF(0.6, 0.6, 0.2, 0.2));
        c.view.updateGraphics();

        c.scene->composeItemMenu(legend, legend);
        QCOMPARE(texts(c.scene->itemContextMenu()),
                 QStringList({"&Properties", "&Copy to Clipboard", "Bring to &Front",
                              "Send to &Back", "&Regroup"}));
        legend->setSelected(true);
        c.scene->regroupItem();
        c.scene->composeItemMenu(legend, legend);
        QCOMPARE(texts(c.scene->itemContextMenu()).last(), QString("&Ungroup"));
        c.scene->composeItemMenu(arrow, arrow);
        QCOMPARE(texts(c.scene->itemContextMenu()),
                 QStringList({"&Properties", "&Copy to Clipboard"}));
        c.scene->composeItemMenu(graph, graph);
        QVERIFY(!texts(c.scene->itemContextMenu()).contains("Reset &Zoom/Pan"));
        QVERIFY(texts(c.scene->itemContextMenu()).contains("&Delete"));
        window->chart->zoomed = true;
        c.scene->composeItemMenu(graph, graph);
        QVERIFY(texts(c.scene->itemContextMenu()).contains("Reset &Zoom/Pan"));
        c.scene->currentItem = graph;
        c.scene->resetGraphZoom();
        QVERIFY(!window->chart->zoomed);

        // Bring to Front of the legend: graph 1, arrow 2... the legend last.
        graph->setZValue(1);
        legend->setZValue(2);
        arrow->setZValue(3);
        other->setZValue(5 - 0.01);
        c.scene->clearSelection();
        legend->setSelected(true);
        c.scene->bringToFront();
        QCOMPARE(graph->zValue(), 5.0);
        QCOMPARE(arrow->zValue(), 5.1);
        QCOMPARE(legend->zValue(), 5.2);

        // Deleting the graph and the legend: only the graph is deleted, and
        // with it the legend and the arrow; one undo step.
        c.scene->clearSelection();
        graph->setSelected(true);
        legend->setSelected(true);
        c.scene->deleteItem();
        QCOMPARE(c.scene->undoStack()->count(), 1);
        QVERIFY(!graph->isVisible() && !legend->isVisible() && !arrow->isVisible());
        QVERIFY(other->isVisible());
        QVERIFY(!c.scene->lastGraphWindow);
        c.scene->undo();
        QVERIFY(graph->isVisible() && legend->isVisible() && arrow->isVisible());
        c.scene->redo();
        QVERIFY(!graph->isVisible() && !legend->isVisible() && !arrow->isVisible());
    }

    // Send to Back of a graph puts it lowest with its members above it and
    // below every other item; two graphs deleted are two undo steps; in
    // ZoomPanMode a right click shows no menu and selects nothing.
    void backDeleteAndZoomPanMenu() {
        Canvas c(800, 600);
        auto* window = new ChartWindow;
        OVProxyWidget* graph = c.scene->addGraphicItem(window, OVProxyWidget::GraphItem,
                                                       QPointF(0, 0), QSizeF(0.5, 0.5));
        OVProxyWidget* legend = c.scene->addGraphicItem(new QWidget, OVProxyWidget::LegendItem,
                                                        QPointF(0.3, 0.1), QSizeF(0.1, 0.1));
        legend->setPairId(graph->pairId());
        OVProxyWidget* member = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem,
                                                        QPointF(0.1, 0.1), QSizeF(0.1, 0.1));
        member->setPairId(graph->pairId());
        OVProxyWidget* other = c.addRect(QRectF(0.6, 0.6, 0.2, 0.2));
        graph->setZValue(1);
        legend->setZValue(2);
        member->setZValue(3);
        other->setZValue(0.5);
        c.scene->clearSelection();
        graph->setSelected(true);
        c.scene->sendToBack();
        // The lowest z is 0.49: the member takes it, the graph 0.1 below
        // the legend's place, which lies between them.
        QVERIFY(std::abs(member->zValue() - 0.49) < 1e-9);
        QVERIFY(graph->zValue() < legend->zValue() && legend->zValue() < member->zValue());
        QVERIFY(member->zValue() < other->zValue());
        QVERIFY(std::abs(graph->zValue() - 0.29) < 1e-9);
        QCOMPARE(c.scene->undoStack()->count(), 0);

        OVProxyWidget* second = c.scene->addGraphicItem(new ChartWindow, OVProxyWidget::GraphItem,
                                                        QPointF(0.5, 0.5), QSizeF(0.3, 0.3));
        c.scene->clearSelection();
        graph->setSelected(true);
        second->setSelected(true);
        c.scene->deleteItem();
        QCOMPARE(c.scene->undoStack()->count(), 2);
        QVERIFY(!graph->isVisible() && !second->isVisible() && !legend->isVisible());
        c.scene->undo();
        QCOMPARE(int(graph->isVisible()) + int(second->isVisible()), 1);

        c.scene->setMode(OVGraphicsScene::ZoomPanMode);
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        menu.setScenePos(other->geometry().center());
        QApplication::sendEvent(c.scene, &menu); // would block in a shown menu
        QVERIFY(!c.scene->itemContextMenu()->isVisible());
        QVERIFY(!other->isSelected());
    }

    // A pinned rectangle dragged drags its graph; it stays on its data
    // points. A double click asks for ZoomPanMode; a press there on another
    // item asks for the layout mode, on the same item again nothing.
    void pinnedDragAndModes() {
        Canvas c(800, 600);
        auto* window = new ChartWindow;
        OVProxyWidget* graph = c.scene->addGraphicItem(window, OVProxyWidget::GraphItem,
                                                       QPointF(0, 0), QSizeF(0.5, 0.5));
        OVProxyWidget* pinned = c.scene->addGraphicItem(new OVGraphRect, OVProxyWidget::ShapeItem);
        pinned->setDataPoints(window, qMakePair(QPointF(10, 10), QPointF(30, 30)), {0, 0}, {1, 1});
        pinned->setZValue(1);
        c.view.updateGraphics();
        QCOMPARE(pinned->geometry(), QRectF(100, 100, 200, 200));
        c.drag(QPointF(200, 200), QPointF(240, 220));
        QVERIFY(near(graph->pos(), QPointF(40, 20)));
        QVERIFY(near(pinned->pos(), QPointF(140, 120)));

        QSignalSpy mode(c.scene, &OVGraphicsScene::requestMode);
        c.press(QPointF(200, 200));
        c.release(QPointF(200, 200));
        c.send(QEvent::MouseButtonDblClick, QPointF(200, 200), Qt::LeftButton, Qt::LeftButton);
        c.release(QPointF(200, 200));
        QStringList asked;
        for (const QList<QVariant>& args : mode)
            asked << QString::number(int(args[0].value<OVGraphicsScene::Mode>()));
        QCOMPARE(asked.join(','), QString("1"));
        QVERIFY(pinned->isSelected());
        c.scene->setMode(OVGraphicsScene::ZoomPanMode);
        mode.clear();
        c.press(QPointF(60, 40)); // the graph, not the pinned rectangle
        c.release(QPointF(60, 40));
        QCOMPARE(mode.size(), 1);
        QCOMPARE(mode[0][0].value<OVGraphicsScene::Mode>(), OVGraphicsScene::ReviseLayoutMode);
        QCOMPARE(c.scene->currentItem, graph);
        c.press(QPointF(60, 40));
        c.release(QPointF(60, 40));
        QCOMPARE(mode.size(), 1);
    }

    // A pinned text box is not flipped through its data point by a corner
    // drag past it; a free one is.
    void pinnedTextBoxKeepsItsCorner() {
        Canvas c(800, 600);
        auto* window = new ChartWindow;
        c.scene->addGraphicItem(window, OVProxyWidget::GraphItem, QPointF(0, 0), QSizeF(1, 1));
        auto* text = new OVGraphTextItem;
        // The box's top-left corner on its data point.
        text->setOriginHorizontalPosition(2);
        text->setOriginVerticalPosition(2);
        OVProxyWidget* box = c.scene->addGraphicItem(text, OVProxyWidget::TextItem, QPointF(0, 0),
                                                     QSizeF(100.0 / 800, 50.0 / 600));
        box->setDataPoints(window, qMakePair(QPointF(20, 20), QPointF(0, 0)), {0, 0}, {1, 1});
        box->resize(100, 50);
        box->setZValue(1);
        c.view.updateGraphics();
        QCOMPARE(box->geometry(), QRectF(200, 200, 100, 50));
        box->setSelected(true);
        c.paint();
        // The BottomRight handle past the anchor (200, 200): refused.
        c.drag(QPointF(297, 247), QPointF(150, 150));
        QCOMPARE(box->geometry(), QRectF(200, 200, 100, 50));
        c.drag(QPointF(297, 247), QPointF(320, 280));
        QCOMPARE(box->geometry(), QRectF(200, 200, 120, 80));
    }

    // One item to the clipboard: its widget's picture at the item's size;
    // nothing without a current item.
    void copyOneItem() {
        Canvas c(800, 600);
        QGuiApplication::clipboard()->clear();
        c.scene->copyItemToClipboard();
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        auto* shape = new OVGraphRect;
        shape->setBGColor(QColor(0, 200, 0));
        shape->setOpacity(100);
        OVProxyWidget* item = c.scene->addGraphicItem(
            shape, OVProxyWidget::ShapeItem, QPointF(0, 0), QSizeF(0.125, 1.0 / 12)); // 100 x 50
        c.view.updateGraphics();
        c.scene->currentItem = item;
        c.scene->copyItemToClipboard();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(100, 50));
        QCOMPARE(QColor(copied.pixel(50, 25)), QColor(0, 200, 0));
    }

    // A press on a handle of an item that cannot be resized neither moves
    // nor resizes it; the scene menu over empty canvas has its five entries.
    void fixedItemAndSceneMenu() {
        Canvas c(800, 600);
        OVProxyWidget* item = c.addRect(QRectF(0.125, 0.1, 0.25, 1.0 / 6));
        item->setItemAttribute(OVProxyWidget::Resizable, false);
        item->setSelected(true);
        item->setItemAttribute(OVProxyWidget::Resizable, true);
        c.paint(); // the handles, painted while it was resizable
        item->setItemAttribute(OVProxyWidget::Resizable, false);
        c.press(QPointF(103, 63));
        c.move(QPointF(50, 20));
        c.release(QPointF(50, 20));
        QCOMPARE(item->geometry(), QRectF(100, 60, 200, 100));
        QCOMPARE(c.scene->undoStack()->count(), 0);
        QCOMPARE(texts(c.scene->sceneContextMenu()),
                 QStringList({"&Properties", "&Copy to Clipboard", "&Undo", "&Redo"}));
    }
};

ORVIK_QT_TEST(EditingTest)
#include "editing_test.moc"
