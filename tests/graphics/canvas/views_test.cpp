// Canvas views: sizes in pixels, millimetres and inches, refused sizes,
// the aspect ratio, the checkerboard under a transparent canvas, the
// canvas object of the graph file and the legend view.
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsWidget>

#include <cmath>

#include "canvas/legendgraphicsview.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovunitgraphicsview.h"
#include "qttest.h"

namespace {

bool near(double a, double b, double tolerance = 0.005) {
    return std::fabs(a - b) < tolerance;
}

// A fixed canvas of w x h pixels at 96 dpi.
struct FixedView {
    QGraphicsScene* scene = new QGraphicsScene(0, 0, 400, 300);
    OVUnitGraphicsView view{scene, true};
    FixedView() {
        view.setDpi(96);
        view.saveSceneSize();
    }
};

} // namespace

class ViewsTest : public QObject {
    Q_OBJECT

  private slots:
    void unitNames() {
        FixedView f;
        QCOMPARE(f.view.units(), (QStringList{"pixels", "millimeters", "inches"}));
        QVERIFY(OVUnitGraphicsView::unitSortKey("pixels", "inches"));
        QVERIFY(!OVUnitGraphicsView::unitSortKey("inches", "millimeters"));
    }

    // 100 x 50 mm at 96 dpi is 100 / 25.4 x 96 by 50 / 25.4 x 96 pixels;
    // in inches the same pixels read 3.937 x 1.969.
    void millimetresAndInches() {
        FixedView f;
        f.view.setFixedAspectRatio(false);
        f.view.applySetting(GraphSettings::SceneUnits, 1);
        QCOMPARE(f.view.unit(), OVUnitGraphicsView::Millimeters);
        f.view.applySetting(GraphSettings::SceneWidth, 100);
        f.view.applySetting(GraphSettings::SceneHeight, 50);
        QVERIFY(near(f.view.pixelSize().width(), 377.95));
        QVERIFY(near(f.view.pixelSize().height(), 188.98));
        QVERIFY(near(f.scene->sceneRect().width(), 377.95));
        f.view.applySetting(GraphSettings::SceneUnits, 2);
        QVERIFY(near(f.view.unitWidth(), 3.937, 0.0005));
        QVERIFY(near(f.view.unitHeight(), 1.969, 0.001));
        QVERIFY(near(f.view.pixelSize().width(), 377.95));
        QCOMPARE(f.view.convertFromPixels(7), QSizeF(-1, -1));

        // A new resolution keeps the pixels and changes the unit sizes.
        f.view.applySetting(GraphSettings::SceneDPI, 192);
        QVERIFY(near(f.view.unitWidth(), 1.9685, 0.0005));
        QSignalSpy refused(&f.view, &OVUnitGraphicsView::sceneSizeUpdated);
        f.view.applySetting(GraphSettings::SceneDPI, 0);
        f.view.applySetting(GraphSettings::SceneDPI, "many");
        QCOMPARE(refused.count(), 2);
        QCOMPARE(f.view.dpi(), 192.0);
    }

    void aspectRatioAndRefusedSizes() {
        FixedView f;
        f.scene->setSceneRect(0, 0, 400, 200);
        f.view.saveSceneSize();
        QCOMPARE(f.view.aspectRatio(), 2.0);
        f.view.applySetting(GraphSettings::SceneWidth, 300);
        QCOMPARE(f.view.pixelSize(), QSizeF(300, 150));

        // Below 100 pixels, zero, negative or not a number: refused with
        // the signal, the size stays.
        QSignalSpy updated(&f.view, &OVUnitGraphicsView::sceneSizeUpdated);
        for (const QVariant& v : {QVariant(80), QVariant(0), QVariant(-5), QVariant("wide")}) {
            f.view.applySetting(GraphSettings::SceneWidth, v);
            QCOMPARE(f.view.pixelSize(), QSizeF(300, 150));
        }
        QCOMPARE(updated.count(), 4);
        QCOMPARE(f.scene->sceneRect(), QRectF(0, 0, 300, 150));
        // With the ratio fixed a width of 180 would make the height 90.
        f.view.applySetting(GraphSettings::SceneWidth, 180);
        QCOMPARE(f.view.pixelSize(), QSizeF(300, 150));
        f.view.applySetting(GraphSettings::SceneFixedRatio, false);
        f.view.applySetting(GraphSettings::SceneWidth, 180);
        QCOMPARE(f.view.pixelSize(), QSizeF(180, 150));
    }

    void freeCanvasFollowsTheView() {
        auto* scene = new OVGraphicsScene;
        OVGraphicsView view(scene);
        view.resize(500, 400);
        view.show();
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 500, 400));
        QCOMPARE(view.pixelSize(), QSizeF(500, 400));
        view.applySetting(GraphSettings::SceneFixedSize, true);
        view.resize(600, 300);
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 500, 400));
        view.applySetting(GraphSettings::SceneFixedSize, false);
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 600, 300));
        // A free canvas ignores a width.
        view.applySetting(GraphSettings::SceneWidth, 250);
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 600, 300));
        view.applySetting(GraphSettings::SceneBGColor, "#80ff0000");
        QCOMPARE(scene->backgroundBrush().color(), QColor(255, 0, 0, 128));
    }

    // "aspectRatio" keeps the height (ratio up to 1) or the width.
    void readsTheAspectRatio_data() {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("0.5") << 0.5 << QSizeF(300, 600);
        QTest::newRow("2.0") << 2.0 << QSizeF(800, 400);
    }
    void readsTheAspectRatio() {
        QFETCH(double, ratio);
        QFETCH(QSizeF, size);
        auto* scene = new QGraphicsScene(0, 0, 800, 600);
        OVUnitGraphicsView view(scene, false);
        QSignalSpy updated(&view, &OVUnitGraphicsView::sceneSizeUpdated);
        view.readJson(QJsonObject{{"aspectRatio", ratio}}, 0);
        QVERIFY(view.fixedScene());
        QVERIFY(view.fixedAspectRatio());
        QCOMPARE(scene->sceneRect().size(), size);
        QCOMPARE(updated.count(), 0);
    }

    void canvasObjectRoundTrip() {
        FixedView f;
        f.scene->setBackgroundBrush(QColor(10, 20, 30, 40));
        f.view.setFixedAspectRatio(false);
        f.view.applySetting(GraphSettings::SceneWidth, 640);
        QJsonObject o;
        f.view.writeJson(o);
        QCOMPARE(o["aspectRatio"].toDouble(), 0.0);
        QCOMPARE(o["fixedScene"].toBool(), true);
        QCOMPARE(o["bkgColor"].toString(), QString("#280a141e"));
        QCOMPARE(o["width"].toDouble(), 640.0);
        QCOMPARE(o["height"].toDouble(), 300.0);

        auto* scene = new QGraphicsScene(0, 0, 200, 200);
        OVUnitGraphicsView copy(scene, false);
        copy.readJson(o, 0);
        QVERIFY(copy.fixedScene());
        QVERIFY(!copy.fixedAspectRatio());
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 640, 300));
        QCOMPARE(scene->backgroundBrush().color(), QColor(10, 20, 30, 40));

        // A free canvas writes no size; a fixed ratio is written as w / h.
        OVUnitGraphicsView free(new QGraphicsScene(0, 0, 300, 100), false);
        QJsonObject p;
        free.writeJson(p);
        QVERIFY(!p.contains("width"));
        QCOMPARE(p["fixedScene"].toBool(), false);
        free.setFixedScene(true);
        free.writeJson(p);
        QCOMPARE(p["aspectRatio"].toDouble(), 3.0);
        // Missing keys change nothing; a non-bool "fixedScene" reads false.
        free.readJson(QJsonObject{{"fixedScene", "yes"}}, 0);
        QVERIFY(!free.fixedScene());
    }

    // Under a transparent background the canvas shows squares of 10
    // pixels, grey at the top left, on white; outside it, grey.
    void checkerboard() {
        auto* scene = new OVGraphicsScene;
        scene->setBackgroundBrush(QColor(0, 0, 0, 0));
        OVGraphicsView view(scene);
        view.resize(60, 40);
        view.show();
        view.applySetting(GraphSettings::SceneFixedSize, true);
        scene->setSceneRect(0, 0, 40, 30);
        view.saveSceneSize();
        const QImage image = view.grab().toImage();
        const QColor square("#e8e8e8"), white(Qt::white), outside(Qt::gray);
        QCOMPARE(image.pixelColor(5, 5), square);
        QCOMPARE(image.pixelColor(15, 5), white);
        QCOMPARE(image.pixelColor(5, 15), white);
        QCOMPARE(image.pixelColor(15, 15), square);
        QCOMPARE(image.pixelColor(25, 25), square);
        QCOMPARE(image.pixelColor(35, 25), white);
        QCOMPARE(image.pixelColor(50, 5), outside);
        QCOMPARE(image.pixelColor(5, 35), outside);

        // An opaque background hides it; a disabled view is greyed and
        // tells nothing.
        scene->setBackgroundBrush(QColor(0, 0, 255));
        QCOMPARE(view.grab().toImage().pixelColor(5, 5), QColor(0, 0, 255));
        QSignalSpy updated(&view, &OVUnitGraphicsView::sceneSizeUpdated);
        view.setEnabled(false);
        view.saveSceneSize();
        QCOMPARE(updated.count(), 0);
        const QColor greyed = view.grab().toImage().pixelColor(5, 5);
        QVERIFY(greyed.red() > 60 && greyed.blue() < 230);
    }

    void focusAndProxyItems() {
        auto* scene = new OVGraphicsScene;
        OVGraphicsView view(scene);
        view.resize(200, 100);
        view.show();
        QSignalSpy focus(&view, &OVGraphicsView::receivingFocus);
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&view, &in);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.value(0).value(0).value<QWidget*>(), static_cast<QWidget*>(&view));

        OVProxyWidget* low = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem);
        OVProxyWidget* high = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem);
        OVProxyWidget* hidden = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem);
        scene->addGraphicItem(new QWidget, OVProxyWidget::TextItem);
        high->setZValue(2);
        hidden->hide();
        QCOMPARE(view.proxyItems(OVProxyWidget::GraphItem), (QList<OVProxyWidget*>{high, low}));
        QCOMPARE(view.proxyItems(OVProxyWidget::ItemTypes(OVProxyWidget::GraphItem |
                                                          OVProxyWidget::TextItem))
                     .size(),
                 3);
    }

    void legendView() {
        // The view lets go of the legend when it goes: the legend is the
        // test's, as a chart's legend is its chart's.
        QGraphicsWidget legendItem;
        QGraphicsWidget* legend = &legendItem;
        LegendGraphicsView view;
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        auto* scene = new QGraphicsScene(&view);
        scene->addItem(legend);
        view.setScene(scene);
        view.setLegend(legend);
        legend->installEventFilter(&view);
        view.resize(120, 60);
        view.show();
        QCOMPARE(legend->geometry(), QRectF(1, 1, 118, 58));
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 120, 60));
        legend->hide();
        QVERIFY(!view.isVisible());
        legend->show();
        QVERIFY(view.isVisible());
    }

    // The view lets go of the legend, which belongs to its chart.
    void legendOutlivesItsView() {
        QGraphicsScene chart;
        auto* legend = new QGraphicsWidget;
        {
            LegendGraphicsView view;
            auto* scene = new QGraphicsScene(&view);
            scene->addItem(legend);
            view.setScene(scene);
            view.setLegend(legend);
        }
        QVERIFY(legend->scene() == nullptr);
        chart.addItem(legend);
    }
};

ORVIK_QT_TEST(ViewsTest)
#include "views_test.moc"
