// The graph container: records turned into windows and placed on the
// canvas, which records may join the last window, the canvas size a record
// asks for, and the canvas drawn into PNG, SVG and PDF files and read back
// by content with independent readers.
#include <QtCharts/QXYSeries>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QOpenGLContext>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrinter>
#include <QtSvg/QSvgRenderer>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "canvas/gfxwindowhrx.h"
#include "charts/abstractgfxwindowcharts.h"
#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "canvasbase/scenesettings.h"
#include "ovgraphics.h"
#include "qttest.h"

namespace {

// A one-curve record of a graph type in a layout cell, without data.
struct Record {
    qwtGraph graph{};
    qwtCurve curve{};
    explicit Record(int type, QRectF cell = QRectF(0, 0, 1, 1)) {
        curve.graphType = type;
        graph.curves = &curve;
        graph.curveCount = 1;
        graph.layoutMode = 1;
        graph.layoutX = cell.x();
        graph.layoutY = cell.y();
        graph.layoutWidth = cell.width();
        graph.layoutHeight = cell.height();
        strcpy(graph.title.text, "record");
    }
    const qwtGraph* get() const { return &graph; }
};

const QColor orange(255, 128, 0);

// A filled rectangle without outline on the canvas, at canvas fractions.
OVProxyWidget* addRect(OVGraphicsScene* scene, const QRectF& at, const QColor& fill, double z,
                       OVProxyWidget::ItemType type = OVProxyWidget::ShapeItem) {
    auto* rect = new OVGraphRect;
    rect->setBGColor(fill);
    rect->setOpacity(100);
    rect->setPenWidth(0);
    rect->setPenColor(fill);
    OVProxyWidget* item = scene->addGraphicItem(rect, type, at.topLeft(), at.size());
    item->setZValue(z);
    return item;
}

// The share of pixels of an area within the tolerance of a colour.
double share(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 8) {
    int hits = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++hits;
        }
    return double(hits) / (area.width() * area.height());
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A picture record (its first curve has no picture, so it draws nothing)
// that carries every kind of data the graph file holds: a second curve with
// label texts along x, no y, heights and values; z colours with a byte
// beyond ASCII; no contour levels; an empty title; distinct axis settings;
// a third curve of a grid, whose x and y hold only the first and last of its
// 5 columns and 3 rows.
struct FullRecord {
    qwtGraph graph{};
    qwtCurve curves[3]{};
    double gridX[2] = {-1, 1}, gridY[2] = {0, 2};
    char a[2] = "a", b[4] = "b\xc3\xa9";
    char* labels[2] = {a, b};
    double heights[3] = {1.5, -2, 1e-300};
    double values[1] = {42};
    char colour[8] = "\xc3\xa9t\xc3\xa9";
    char* colours[1] = {colour};
    explicit FullRecord(QRectF cell = QRectF(0, 0, 1, 1)) {
        curves[0].graphType = GRAPH_SURFACE_2D;
        curves[1].graphType = GRAPH_SURFACE_2D;
        curves[1].groupId = 1;
        strcpy(curves[1].legText, "second");
        strcpy(curves[1].lineColor, "#ff0000");
        curves[1].lineThick = 3;
        curves[1].barWidth = 0.25;
        curves[1].showMissGap = 1;
        curves[1].useStringLabelsX = 1;
        curves[1].xLength = 2;
        curves[1].xData = labels;
        curves[1].zLength = 3;
        curves[1].zData = heights;
        curves[1].vLength = 1;
        curves[1].vData = values;
        curves[2].graphType = GRAPH_CONTOUR;
        curves[2].xLength = 5;
        curves[2].xData = gridX;
        curves[2].yLength = 3;
        curves[2].yData = gridY;
        graph.curves = curves;
        graph.curveCount = 3;
        strcpy(graph.bkgColor, "#f0f0f0");
        graph.zColors = colours;
        graph.zColorCount = 1;
        graph.contourLabelsFormat = 'g';
        graph.contourLabelsPrecision = 3;
        graph.surfaceLighting = 0.5;
        strcpy(graph.legendTitle.text, "Legend");
        graph.legendOpacity = 80;
        graph.legendPositionOrientation = 1;
        for (int i = 0; i < 2; ++i) {
            graph.xAxis[i].rangeMax = 10 + i;
            graph.yAxis[i].rangeMax = 20 + i;
            graph.yAxis[i].ticMajor = 4 + i;
        }
        graph.zAxis.rangeMin = -1;
        strcpy(graph.xAxis[0].label.text, "time");
        strcpy(graph.yAxis[0].ticLabelFormat, "%.2f");
        graph.layoutMode = 1;
        graph.layoutX = cell.x();
        graph.layoutY = cell.y();
        graph.layoutWidth = cell.width();
        graph.layoutHeight = cell.height();
    }
};

QJsonObject readDocument(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray fileBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs one test function of this program in a child on a screen of device
// pixel ratio 2.
void runOnAScaledScreen(const char* function) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"GraphicsContainerTest", function});
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
}

QStringList sortedKeys(const QJsonObject& o) {
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

} // namespace

class GraphicsContainerTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qRegisterMetaType<OVGraphicsScene*>();
        QVERIFY(dir.isValid());
    }

    // An empty container answers every question with nothing and writes
    // nothing.
    void emptyContainer() {
        GraphicsContainer c;
        QVERIFY(c.isEmpty());
        QVERIFY(!c.view() && !c.surface() && !c.is3D());
        QVERIFY(!c.lastWindow() && !c.last2DWindow());
        Record hrx(GRAPH_SURFACE_2D);
        QVERIFY(!c.canAdd(hrx.get()));
        QCOMPARE(c.similarGraphCount(hrx.get()), 0);
        QCOMPARE(c.existingCurveCount(hrx.get()), 0);
        QVERIFY(c.renderImage(QSizeF(100, 100)).isNull());
        for (const char* name : {"empty.png", "empty.svg", "empty.pdf"}) {
            QCOMPARE(c.saveToFile(dir.filePath(name), 10, 10, 0, 96), QString());
            QVERIFY(!QFile::exists(dir.filePath(name)));
        }
        QGuiApplication::clipboard()->setText("kept");
        c.copyToClipboard();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("kept"));
    }

    void typesWithoutWindow_data() {
        QTest::addColumn<int>("type");
        for (int type : {-1, 0, 4, 5, 9, 17, 19, 31})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }
    void typesWithoutWindow() {
        QFETCH(int, type);
        GraphicsContainer c;
        QSignalSpy added(&c, &GraphicsContainer::graphAdded);
        QVERIFY(!c.createGraph(type));
        Record r(type);
        QVERIFY(!c.addGraph(r.get()));
        QVERIFY(c.isEmpty());
        QCOMPARE(added.count(), 0);
        QVERIFY(!c.addGraph(nullptr));
    }

    // Without OpenGL (the offscreen platform) a surface has no window:
    // the toolkit's surface would fail inside its constructor.
    // Without OpenGL a surface is drawn by the canvas's own painter: it
    // lands on the canvas, and its PNG shows the cells shaded from the
    // first z colour (low) to the last (high) on the white background.
    void surfaceWithoutOpenGL() {
        // Also where the context is older than 2.1, which the toolkit's
        // surface refuses by ending the program.
        QOpenGLContext context;
        if (context.create() &&
            (context.isOpenGLES() || context.format().version() >= qMakePair(2, 1)))
            QSKIP("this platform has OpenGL 2.1 or newer");
        double xs[2] = {0, 3}, ys[2] = {0, 2};
        double heights[12] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
        char low[] = "#ff0000", high[] = "#0000ff";
        char* colours[2] = {low, high};
        Record surface(GRAPH_SURFACE);
        surface.curve.xLength = 4;
        surface.curve.xData = xs;
        surface.curve.yLength = 3;
        surface.curve.yData = ys;
        surface.curve.zLength = 12;
        surface.curve.zData = heights;
        surface.graph.zColors = colours;
        surface.graph.zColorCount = 2;
        surface.graph.title.text[0] = '\0';
        GraphicsContainer c;
        c.resize(400, 300);
        QVERIFY(c.addGraph(surface.get()));
        QVERIFY(c.view() && !c.is3D());
        QCOMPARE(c.view()->proxyItems(OVProxyWidget::GraphItem).size(), 1);
        const QString file = dir.filePath("surface.png");
        QCOMPARE(c.saveToFile(file, 400, 300, GraphicsContainer::Pixels, 96), QString());
        const QImage image(file);
        QCOMPARE(image.size(), QSize(400, 300));
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        const QRect whole(0, 0, 400, 300);
        // The lowest row of cells is red to purple, the highest purple to
        // blue: both ends of the ramp are there, and the cells cover a
        // good part of the picture.
        QVERIFY(share(image, whole, QColor(230, 0, 25), 40) > 0.01);
        QVERIFY(share(image, whole, QColor(25, 0, 230), 40) > 0.01);
        int coloured = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const QColor p = image.pixelColor(x, y);
                coloured += std::max({p.red(), p.green(), p.blue()}) -
                                std::min({p.red(), p.green(), p.blue()}) >
                            100;
            }
        QVERIFY2(coloured > 400 * 300 / 10, qPrintable(QString::number(coloured)));
        QCOMPARE(GUI_InitApplication(nullptr, nullptr), 0);
        QCOMPARE(GUI_AddGraph(&surface.graph), 0);
        QCOMPARE(GUI_QuitApplication(), 0);
    }

    void canvasIsWhiteAndOfTheContainersSize() {
        GraphicsContainer c;
        c.resize(640, 480);
        QSignalSpy changed(&c, &GraphicsContainer::sceneChanged);
        OVGraphicsView* view = c.create2DView();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!c.isEmpty() && !c.is3D());
        QCOMPARE(c.view(), view);
        QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 640, 480));
        QCOMPARE(view->scene()->backgroundBrush().color(), QColor(255, 255, 255));
        // A second canvas replaces the first and everything on it.
        QPointer<QGraphicsScene> first = view->scene();
        c.create2DView();
        QVERIFY(first.isNull());
    }

    // Each record makes a window in its own layout cell; the newest is the
    // last window, and only a record of a conflicting kind may not join it.
    void recordsInLayoutCells() {
        GraphicsContainer c;
        c.resize(800, 600);
        QSignalSpy added(&c, &GraphicsContainer::graphAdded);
        QSignalSpy titles(&c, &GraphicsContainer::titleChanged);
        Record left(GRAPH_SURFACE_2D, QRectF(0, 0, 0.5, 1)),
            right(GRAPH_SURFACE_2D, QRectF(0.5, 0, 0.5, 1));
        GfxWindow* a = c.addGraph(left.get());
        GfxWindow* b = c.addGraph(right.get());
        QVERIFY(qobject_cast<GfxWindowHrx*>(a) && qobject_cast<GfxWindowHrx*>(b));
        QCOMPARE(added.count(), 2);
        QCOMPARE(titles.count(), 2);
        QCOMPARE(titles.value(0).value(0).toString(), QString("record"));
        QCOMPARE(c.lastWindow(), b);
        QCOMPARE(c.last2DWindow(), b);
        // The window copied the record and sits at 90 % of its cell.
        QVERIFY(b->graph() != right.get());
        c.renderNow();
        QCOMPARE(b->proxyItem()->sceneBoundingRect(), QRectF(420, 30, 360, 540));
        QCOMPARE(a->proxyItem()->sceneBoundingRect(), QRectF(20, 30, 360, 540));

        Record picture(GRAPH_SURFACE_2D), polar(GRAPH_POLAR), surface(GRAPH_SURFACE);
        QVERIFY(c.canAdd(picture.get()));
        QVERIFY(!c.canAdd(polar.get()));
        QVERIFY(!c.canAdd(surface.get()));
        QVERIFY(!c.canAdd(nullptr));
        QCOMPARE(c.existingCurveCount(surface.get()), 0);
        QCOMPARE(c.similarGraphCount(surface.get()), 0);
        QCOMPARE(c.similarGraphCount(picture.get()), b->similarGraphCount(GRAPH_SURFACE_2D));

        // A hidden (deleted) last graph item leaves no last window.
        b->proxyItem()->hide();
        QVERIFY(!c.lastWindow());
        QVERIFY(!c.canAdd(picture.get()));
        QCOMPARE(c.existingCurveCount(picture.get()), 0);
        QVERIFY(!c.isEmpty());
        delete a;
        b->proxyItem()->show();
        QCOMPARE(c.lastWindow(), b);
    }

    // Resizing the window of a free canvas lays every item out again: graphs
    // and shapes keep their fractions of the canvas, a text box moves with
    // its place and keeps its own size.
    void freeCanvasFollowsTheWindow() {
        GraphicsContainer c;
        c.setAttribute(Qt::WA_DontShowOnScreen);
        c.resize(800, 600);
        c.show();
        Record r(GRAPH_SURFACE_2D, QRectF(0, 0, 0.5, 1));
        GfxWindow* w = c.addGraph(r.get());
        OVGraphicsScene* scene = c.view()->scene();
        OVProxyWidget* shape = addRect(scene, QRectF(0.5, 0.5, 0.25, 0.25), orange, 5);
        auto* label = new OVGraphTextItem;
        label->setHtml("note");
        OVProxyWidget* text = scene->addGraphicItem(label, OVProxyWidget::TextItem,
                                                    QPointF(0.75, 0.25), QSizeF(0.1, 0.1));
        c.renderNow();
        QCOMPARE(w->proxyItem()->sceneBoundingRect(), QRectF(20, 30, 360, 540));
        QCOMPARE(shape->sceneBoundingRect(), QRectF(400, 300, 200, 150));
        const QSizeF textSize = text->sceneBoundingRect().size();
        QCOMPARE(text->sceneBoundingRect().topLeft(), QPointF(600, 150));

        c.resize(1600, 1200);
        QCoreApplication::processEvents();
        QCOMPARE(scene->sceneRect(), QRectF(0, 0, 1600, 1200));
        QCOMPARE(w->proxyItem()->sceneBoundingRect(), QRectF(40, 60, 720, 1080));
        QCOMPARE(shape->sceneBoundingRect(), QRectF(800, 600, 400, 300));
        QCOMPARE(text->sceneBoundingRect(), QRectF(QPointF(1200, 300), textSize));
    }

    // Placement stored in a graph file wins over the record's cell and is
    // taken as it stands.
    void placementFromSceneSettings() {
        GraphicsContainer c;
        c.resize(800, 600);
        Record r(GRAPH_SURFACE_2D, QRectF(0.5, 0.5, 0.5, 0.5));
        SceneSettings s;
        s.x = 0.25;
        s.y = 0.25;
        s.w = 0.5;
        s.h = 0.25;
        s.pairId = 42;
        s.zOrder = 3;
        GfxWindow* w = c.addGraph(r.get(), &s);
        QVERIFY(w);
        c.renderNow();
        QCOMPARE(w->proxyItem()->sceneBoundingRect(), QRectF(200, 150, 400, 150));
        QCOMPARE(w->proxyItem()->pairId(), 42);
        QCOMPARE(w->proxyItem()->zValue(), 3.0);
        QVERIFY(!c.view()->graphicsScene()->isLoadingFile());
    }

    void canvasSizeOfTheRecord_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QSizeF>("pixels");
        // 120 mm at 100 dpi: 120 / 25.4 * 100 = 472.44 pixels.
        QTest::newRow("millimetres")
            << 3 << 120.0 << 80.0 << 100.0 << true << QSizeF(12000 / 25.4, 8000 / 25.4);
        QTest::newRow("pixels") << 2 << 300.0 << 200.0 << 0.0 << true << QSizeF(300, 200);
        QTest::newRow("inches") << 4 << 2.0 << 1.0 << 50.0 << true << QSizeF(100, 50);
        QTest::newRow("kept") << 0 << 300.0 << 200.0 << 50.0 << false << QSizeF(640, 480);
        QTest::newRow("free") << 1 << 300.0 << 200.0 << 50.0 << false << QSizeF(640, 480);
    }
    void canvasSizeOfTheRecord() {
        QFETCH(int, units);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, dpi);
        QFETCH(bool, fixed);
        QFETCH(QSizeF, pixels);
        GraphicsContainer c;
        c.resize(640, 480);
        c.create2DView();
        Record r(GRAPH_SURFACE_2D);
        r.graph.canvasUnits = units;
        r.graph.canvasWidth = width;
        r.graph.canvasHeight = height;
        r.graph.canvasDpi = dpi;
        QVERIFY(c.addGraph(r.get()));
        const QSizeF got = c.view()->scene()->sceneRect().size();
        QVERIFY2(qAbs(got.width() - pixels.width()) < 1e-6 &&
                     qAbs(got.height() - pixels.height()) < 1e-6,
                 qPrintable(QString("%1 x %2").arg(got.width()).arg(got.height())));
        QCOMPARE(c.view()->fixedScene(), fixed);
        if (units > 0) QVERIFY(!c.view()->fixedAspectRatio());
    }

    void exportedImageSizes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("pixels");
        // 100 x 50 mm at 100 dpi is 393.7 x 196.9 pixels.
        QTest::newRow("centimetres") << "graph.PNG" << 10.0 << 5.0 << 0 << 100 << QSize(394, 197);
        QTest::newRow("pixels at any dpi")
            << "px.png" << 800.0 << 600.0 << 3 << 17 << QSize(800, 600);
        QTest::newRow("inches at 72 dpi") << "in.png" << 2.0 << 1.5 << 2 << 72 << QSize(144, 108);
        QTest::newRow("millimetres") << "mm.bmp" << 40.0 << 20.0 << 1 << 127 << QSize(200, 100);
        QTest::newRow("unknown units as cm")
            << "u.png" << 2.54 << 1.27 << 9 << 100 << QSize(100, 50);
        QTest::newRow("zero width: the canvas")
            << "own.png" << 0.0 << 5.0 << 0 << 300 << QSize(320, 200);
        QTest::newRow("zero height: the canvas")
            << "own2.jpg" << 7.0 << 0.0 << 2 << 300 << QSize(320, 200);
    }
    void exportedImageSizes() {
        QFETCH(QString, file);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, units);
        QFETCH(int, dpi);
        QFETCH(QSize, pixels);
        GraphicsContainer c;
        c.resize(320, 200);
        c.create2DView();
        const QString path = dir.filePath(file);
        QCOMPARE(c.saveToFile(path, width, height, units, dpi), QString());
        QImageReader reader(path);
        QCOMPARE(reader.format(),
                 QFileInfo(file).suffix().toLower().replace("jpg", "jpeg").toLatin1());
        const QImage image = reader.read();
        QCOMPARE(image.size(), pixels);
        for (const QPoint p : {QPoint(0, 0), QPoint(pixels.width() - 1, pixels.height() - 1)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::white));
    }

    // A file is the size asked on a screen of device pixel ratio 2 too: the
    // same table, run in a child on a scaled screen.
    void exportedImageSizesOnAScaledScreen() { runOnAScaledScreen("exportedImageSizes"); }

    // dpi 0 is the screen's logical resolution.
    void screenResolutionForDpiZero() {
        GraphicsContainer c;
        c.resize(100, 100);
        c.create2DView();
        const QString path = dir.filePath("screen.png");
        QCOMPARE(c.saveToFile(path, 4, 1, GraphicsContainer::Inches, 0), QString());
        const int dpi = int(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        QCOMPARE(QImage(path).size(), QSize(4 * dpi, dpi));
    }

    // Shapes land at their place scaled to the export; higher z on top;
    // hidden items, legends and data-pinned items are left out; the shapes
    // keep their canvas geometry afterwards.
    void imageContent() {
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        OVProxyWidget* main = addRect(scene, QRectF(0.25, 0.25, 0.5, 0.5), orange, 1);
        addRect(scene, QRectF(0.5, 0.5, 0.25, 0.25), Qt::blue, 2);
        addRect(scene, QRectF(0, 0, 0.25, 0.25), Qt::red, 0.5); // under nothing
        addRect(scene, QRectF(0, 0.75, 0.2, 0.2), Qt::green, 5)->hide();
        addRect(scene, QRectF(0.8, 0, 0.2, 0.2), Qt::green, 5)
            ->setItemAttribute(OVProxyWidget::UsesDataPoints, true);
        addRect(scene, QRectF(0.8, 0.8, 0.2, 0.2), Qt::green, 5, OVProxyWidget::LegendItem);
        c.renderNow();
        const QRectF before = main->sceneBoundingRect();
        QCOMPARE(before, QRectF(100, 75, 200, 150));

        const QString path = dir.filePath("content.png");
        QCOMPARE(c.saveToFile(path, 800, 600, GraphicsContainer::Pixels, 96), QString());
        const QImage image(path);
        QCOMPARE(image.size(), QSize(800, 600));
        QVERIFY(share(image, QRect(220, 170, 150, 100), orange) > 0.99);
        QVERIFY(share(image, QRect(420, 320, 150, 100), Qt::blue) > 0.99);
        QVERIFY(share(image, QRect(10, 10, 170, 120), Qt::red) > 0.99);
        for (const QRect& left :
             {QRect(10, 460, 140, 100), QRect(650, 10, 140, 100), QRect(650, 490, 140, 100)})
            QVERIFY(share(image, left, Qt::white, 0) > 0.99);
        QCOMPARE(main->sceneBoundingRect(), before);
        QCOMPARE(main->widget()->geometry(), QRect(100, 75, 200, 150));
    }

    // A text box keeps its own size and lands at its scaled place.
    void textBoxContent() {
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        auto* text = new OVGraphTextItem;
        text->setOpacity(100);
        text->setBGColor(Qt::green);
        text->setHtml("<span style='font-size:14pt'>Peak</span>");
        OVProxyWidget* item =
            scene->addGraphicItem(text, OVProxyWidget::TextItem, QPointF(0.5, 0.5));
        item->resize(text->sizeHint() + QSize(12, 12));
        c.renderNow();
        const QRectF box = item->sceneBoundingRect();
        QCOMPARE(box.topLeft(), QPointF(200, 150));
        const QString path = dir.filePath("text.png");
        QCOMPARE(c.saveToFile(path, 800, 600, GraphicsContainer::Pixels, 96), QString());
        const QImage image(path);
        const QRect scaled(400, 300, int(text->width()), int(text->height()));
        QVERIFY(share(image, scaled, Qt::green) > 0.5);
        QVERIFY(share(image, scaled, Qt::green) < 0.99); // the text on it
        QVERIFY(share(image, QRect(QPoint(0, 0), scaled.topLeft() - QPoint(1, 1)), Qt::white, 0) >
                0.99);
    }

    // A transparent canvas exports transparent pixels, not white ones.
    void transparentBackground() {
        GraphicsContainer c;
        c.resize(200, 100);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        scene->setBackgroundBrush(Qt::transparent);
        addRect(scene, QRectF(0.5, 0, 0.5, 1), orange, 1);
        c.renderNow();
        const QString path = dir.filePath("transparent.png");
        QCOMPARE(c.saveToFile(path, 0, 0, 0, 0), QString());
        const QImage image(path);
        QCOMPARE(image.pixelColor(20, 50).alpha(), 0);
        QCOMPARE(image.pixelColor(150, 50), orange);
    }

    // A PNG holds the picture drawn for it, pixel for pixel: an xy graph's
    // antialiased line of 2000 points with its title, and a shape, on an
    // opaque canvas as RGB and on a transparent one as RGBA; with the
    // export's resolution, at which it is drawn. An export leaves the graph where it was on the
    // canvas, so that a second export is the same picture as the first.
    void pngHoldsTheRenderedPicture_data() {
        QTest::addColumn<bool>("transparent");
        QTest::newRow("opaque") << false;
        QTest::newRow("transparent") << true;
    }
    void pngHoldsTheRenderedPicture() {
        QFETCH(bool, transparent);
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        if (transparent) scene->setBackgroundBrush(Qt::transparent);
        Record curve(GRAPH_XY, QRectF(0, 0, 0.7, 1));
        std::vector<double> xs(2000), ys(2000);
        for (size_t i = 0; i < xs.size(); ++i) {
            xs[i] = double(i) / 1999;
            ys[i] = std::sin(xs[i] * 40) * std::exp(-xs[i]);
        }
        curve.curve.xLength = curve.curve.yLength = int(xs.size());
        curve.curve.xData = xs.data();
        curve.curve.yData = ys.data();
        strcpy(curve.curve.lineColor, "#1060c0");
        curve.curve.lineThick = 2;
        curve.curve.lineStyle = 1;
        curve.curve.lineSymbol = -1;
        curve.graph.xAxis[0].showAxis = curve.graph.yAxis[0].showAxis = 1;
        strcpy(curve.graph.bkgColor, "#ffffff");
        GfxWindow* graph = c.addGraph(curve.get());
        QVERIFY(graph);
        addRect(scene, QRectF(0.75, 0.2, 0.2, 0.6), orange, 1);
        c.renderNow();
        const QRectF place = graph->proxyItem()->sceneBoundingRect();

        const QString first = dir.filePath(transparent ? "first_rgba.png" : "first_rgb.png");
        const QString second = dir.filePath(transparent ? "second_rgba.png" : "second_rgb.png");
        QCOMPARE(c.saveToFile(first, 640, 480, GraphicsContainer::Pixels, 150), QString());
        QCOMPARE(graph->proxyItem()->sceneBoundingRect(), place);
        QCOMPARE(c.saveToFile(second, 640, 480, GraphicsContainer::Pixels, 150), QString());
        // At 150 dots per inch the graph is drawn as on the screen, scaled
        // by 150 / the screen's dots per inch.
        // (The size laid out is kept to a millionth of a pixel.)
        const double screen = int(QGuiApplication::primaryScreen()->logicalDotsPerInch());
        const auto fine = [&](double v) { return std::round(v * screen / 150 * 1e6) / 1e6; };
        const QImage want = c.renderImage(QSizeF(fine(640), fine(480)), 1, 150 / screen)
                                .convertToFormat(QImage::Format_ARGB32);
        for (const QString& file : {first, second}) {
            QImageReader reader(file);
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage saved = reader.read();
            QCOMPARE(saved.format(), transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            QCOMPARE(saved.size(), want.size());
            // 150 dots per inch in dots per metre, rounded.
            QCOMPARE(saved.dotsPerMeterX(), 5906);
            QCOMPARE(saved.dotsPerMeterY(), 5906);
            const QImage got = saved.convertToFormat(QImage::Format_ARGB32);
            int differ = 0;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x)
                    differ += got.pixel(x, y) != want.pixel(x, y);
            QVERIFY2(differ == 0,
                     qPrintable(QString("%1: %2 pixels differ").arg(file).arg(differ)));
        }
        // The picture holds the line and the title, and the transparent
        // canvas shows through beside the graph.
        int line = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) {
                const QColor p = want.pixelColor(x, y);
                line += p.alpha() == 255 && p.blue() > 0x90 && p.red() < 0x40;
            }
        QVERIFY2(line > 2000, qPrintable(QString::number(line)));
        QCOMPARE(want.pixelColor(630, 470).alpha(), transparent ? 0 : 255);
    }

    // After exports one after the other, a long line is drawn on screen
    // from its screen points again: when the chart is next painted, or at
    // the next turn of the event loop.
    void longLineBackOnScreenAfterExports() {
        GraphicsContainer c;
        c.setAttribute(Qt::WA_DontShowOnScreen);
        c.resize(600, 400);
        c.show();
        c.create2DView();
        Record curve(GRAPH_XY);
        std::vector<double> xs(20000), ys(20000);
        for (size_t i = 0; i < xs.size(); ++i) {
            xs[i] = double(i);
            ys[i] = std::sin(i * 2e-4) + 0.1 * std::sin(i * 0.05);
        }
        curve.curve.xLength = curve.curve.yLength = int(xs.size());
        curve.curve.xData = xs.data();
        curve.curve.yData = ys.data();
        strcpy(curve.curve.lineColor, "#000000");
        curve.curve.lineThick = 1;
        curve.curve.lineStyle = 1;
        curve.curve.lineSymbol = -1;
        strcpy(curve.graph.bkgColor, "#ffffff");
        auto* window = qobject_cast<AbstractGfxWindowCharts*>(c.addGraph(curve.get()));
        QVERIFY(window);
        auto* series = qobject_cast<QtCharts::QXYSeries*>(window->qchart()->series().value(0));
        QVERIFY(series);
        // Loaded and laid out, the line has its screen points.
        QVERIFY(series->count() > 100);
        QCoreApplication::processEvents();
        const QVector<QPointF> onScreen = series->pointsVector();
        QVERIFY(onScreen.size() > 100 && onScreen.size() < 10000);
        const QImage before = window->grab().toImage();
        int ink = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x) ink += qGray(before.pixel(x, y)) < 100;
        QVERIFY2(ink > 500, qPrintable(QString::number(ink)));

        for (const char* name : {"long.png", "long.svg", "long.pdf"})
            QCOMPARE(c.saveToFile(dir.filePath(name), 1200, 800, GraphicsContainer::Pixels, 192),
                     QString());
        QCOMPARE(window->grab().toImage(), before);
        QCOMPARE(series->pointsVector(), onScreen);

        QCOMPARE(c.saveToFile(dir.filePath("long2.png"), 1200, 800, GraphicsContainer::Pixels, 192),
                 QString());
        QCoreApplication::processEvents();
        QCOMPARE(series->pointsVector(), onScreen);
        QCOMPARE(window->grab().toImage(), before);
    }

    // A line or an arrow is hit where the screen shows it also after the
    // canvas was exported, copied or printed: lines placed at canvas fractions and
    // arrows pinned to data points of the graph, in the four directions
    // (each pair of mirror flags) and with heads at none, one or both ends,
    // each away from the canvas' origin, at the centre of its box, which
    // its segment crosses.
    void linesHitAfterExports() {
        GraphicsContainer c;
        c.setAttribute(Qt::WA_DontShowOnScreen);
        c.resize(600, 400);
        c.show();
        c.create2DView();
        Record curve(GRAPH_XY);
        double xs[] = {0, 10}, ys[] = {0, 10};
        curve.curve.xLength = curve.curve.yLength = 2;
        curve.curve.xData = xs;
        curve.curve.yData = ys;
        QVERIFY(c.addGraph(curve.get()));
        OVGraphicsScene* scene = c.view()->graphicsScene();
        struct Case {
            QString name;
            int sceneCoordinates;
            plotPoint start, end;
            double startSize, endSize;
        };
        QList<Case> cases;
        const plotPoint fractions[][2] = {{{0.3, 0.3}, {0.4, 0.4}},
                                          {{0.3, 0.4}, {0.4, 0.3}},
                                          {{0.4, 0.3}, {0.3, 0.4}},
                                          {{0.4, 0.4}, {0.3, 0.3}}};
        const plotPoint points[][2] = {
            {{3, 3}, {8, 8}}, {{3, 8}, {8, 3}}, {{8, 3}, {3, 8}}, {{8, 8}, {3, 3}}};
        const double sizes[][2] = {{0, 0}, {0, 15}, {30, 40}};
        for (int d = 0; d < 4; ++d)
            for (const auto& size : sizes) {
                const QString heads = QString(", heads %1 and %2").arg(size[0]).arg(size[1]);
                cases << Case{QString("fractions, direction %1").arg(d) + heads,
                              1,
                              fractions[d][0],
                              fractions[d][1],
                              size[0],
                              size[1]};
                cases << Case{QString("data points, direction %1").arg(d) + heads,
                              0,
                              points[d][0],
                              points[d][1],
                              size[0],
                              size[1]};
            }
        for (const Case& k : cases) {
            plotPoint start = k.start, end = k.end;
            plotAnnotation a{};
            a.kind = 2;
            a.count = 1;
            a.startPoints = &start;
            a.endPoints = &end;
            a.sceneCoordinates = k.sceneCoordinates;
            a.lineStyle = 1;
            a.lineWidth = 2;
            a.arrowStartSize = k.startSize;
            a.arrowEndSize = k.endSize;
            const QList<OVProxyWidget*> made = scene->addGraphAnnotation(&a);
            QCOMPARE(made.size(), 1);
            OVProxyWidget* line = made[0];
            line->setZValue(scene->maxZOrderValue());
            c.view()->updateGraphics();
            QCoreApplication::processEvents();
            line->widget()->repaint();
            const QPointF centre = line->sceneBoundingRect().center();
            QVERIFY2(
                centre.x() > 100 && centre.y() > 100,
                qPrintable(QString("%1 at %2, %3").arg(k.name).arg(centre.x()).arg(centre.y())));
            const auto hit = [&] {
                OVProxyWidget* proxy = nullptr;
                QGraphicsItem* item = nullptr;
                scene->getItemAt(centre, proxy, item);
                return proxy == line;
            };
            QVERIFY2(hit(), qPrintable(k.name));
            for (const char* name : {"lines.png", "lines.svg", "lines.pdf"}) {
                QCOMPARE(
                    c.saveToFile(dir.filePath(name), 1200, 800, GraphicsContainer::Pixels, 192),
                    QString());
                QVERIFY2(hit(), qPrintable(k.name + " after " + name));
            }
            QCOMPARE(c.saveToFile(dir.filePath("lines.png"), 600, 400, GraphicsContainer::Pixels,
                                  int(c.view()->dpi())),
                     QString());
            QVERIFY2(hit(), qPrintable(k.name));
            c.copyToClipboard();
            QVERIFY2(hit(), qPrintable(k.name + " after a copy"));
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("lines_printed.pdf"));
            QVERIFY(QMetaObject::invokeMethod(&c, "doPrint", Q_ARG(QPrinter*, &printer)));
            QVERIFY2(hit(), qPrintable(k.name + " after a print"));
            QCoreApplication::processEvents();
            QVERIFY2(hit(), qPrintable(k.name));
        }
    }

    // A picture that cannot be written whole is a failure, not a saved file.
    void pngOnAFullDisk() {
        // Only a real full device refuses the write: where /dev/full is
        // missing or a plain file, the picture would go into /dev.
        if (!QFileInfo("/dev/full").exists() || QFileInfo("/dev/full").isFile())
            QSKIP("/dev/full is no device here");
        const QString path = dir.filePath("full.png");
        QVERIFY(QFile::link("/dev/full", path));
        GraphicsContainer c;
        c.resize(400, 300);
        addRect(c.create2DView()->graphicsScene(), QRectF(0.1, 0.1, 0.5, 0.5), orange, 1);
        c.renderNow();
        QCOMPARE(c.saveToFile(path, 40, 30, GraphicsContainer::Pixels, 96),
                 QString("File export failed"));
        QCOMPARE(c.saveToFile(path, 1200, 900, GraphicsContainer::Pixels, 96),
                 QString("File export failed"));
    }

    // The SVG has the pixel size at the dpi, its view box and title, and
    // draws the canvas as the raster export does.
    void svgContent() {
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        addRect(scene, QRectF(0.25, 0.25, 0.5, 0.5), orange, 1);
        c.renderNow();
        const QString path = dir.filePath("canvas.svg");
        QCOMPARE(c.saveToFile(path, 800, 600, GraphicsContainer::Pixels, 200), QString());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString title;
        QXmlStreamAttributes root;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (xml.name() == QLatin1String("svg")) root = xml.attributes();
            if (xml.name() == QLatin1String("title")) title = xml.readElementText();
        }
        QVERIFY(!xml.hasError());
        QCOMPARE(title, QString("ORVIK Graph"));
        QCOMPARE(root.value("viewBox").toString(), QString("0 0 800 600"));
        // 800 pixels at 200 dpi are 4 inches.
        QCOMPARE(root.value("width").toString(), QString("101.6mm"));
        QCOMPARE(root.value("height").toString(), QString("76.2mm"));
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        renderer.render(&p);
        p.end();
        QVERIFY(share(image, QRect(110, 85, 180, 130), orange) > 0.99);
        QVERIFY(share(image, QRect(5, 5, 80, 60), Qt::white, 0) > 0.99);
    }

    // 800 x 600 pixels at 200 dpi make a 4 x 3 inch page (288 x 216 points)
    // that shows the canvas.
    void pdfContent() {
        if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdfinfo and pdftoppm are needed");
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        addRect(scene, QRectF(0.25, 0.25, 0.5, 0.5), orange, 1);
        c.renderNow();
        const QString path = dir.filePath("canvas.pdf");
        QCOMPARE(c.saveToFile(path, 800, 600, GraphicsContainer::Pixels, 200), QString());
        const QString info = run("pdfinfo", {path});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+288 x 216 pts")),
                 qPrintable(info));
        QVERIFY(info.contains(QRegularExpression("Title:\\s+ORVIK Graph")));
        QVERIFY(info.contains(QRegularExpression("Pages:\\s+1\\b")));
        run("pdftoppm", {"-r", "50", "-png", "-singlefile", path, dir.filePath("pdfpage")});
        const QImage page(dir.filePath("pdfpage.png"));
        QCOMPARE(page.size(), QSize(200, 150));
        QVERIFY(share(page, QRect(55, 42, 90, 65), orange, 10) > 0.99);
        QVERIFY(share(page, QRect(3, 3, 40, 30), Qt::white, 0) > 0.99);
    }

    // Printing draws the canvas onto the printable page.
    void printsOntoThePage() {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) QSKIP("pdftoppm is needed");
        GraphicsContainer c;
        c.resize(400, 300);
        OVGraphicsScene* scene = c.create2DView()->graphicsScene();
        addRect(scene, QRectF(0, 0, 1, 1), orange, 1);
        c.renderNow();
        const QString path = dir.filePath("printed.pdf");
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFullPage(true);
        QVERIFY(QMetaObject::invokeMethod(&c, "doPrint", Q_ARG(QPrinter*, &printer)));
        run("pdftoppm", {"-r", "20", "-png", "-singlefile", path, dir.filePath("printed")});
        const QImage page(dir.filePath("printed.png"));
        QVERIFY(!page.isNull());
        // The canvas fills the whole page.
        QVERIFY(share(page, page.rect().adjusted(3, 3, -3, -3), orange, 10) > 0.99);
    }

    // The clipboard gets the canvas at the screen's pixel ratio: run once
    // as it is and once more in a process of its own on a screen scaled by 2.
    void clipboardImage() {
        GraphicsContainer c;
        c.resize(300, 200);
        addRect(c.create2DView()->graphicsScene(), QRectF(0, 0, 0.5, 1), orange, 1);
        c.renderNow();
        const int r = c.devicePixelRatio();
        if (qgetenv("QT_SCALE_FACTOR") == "2") QCOMPARE(r, 2);
        c.copyToClipboard();
        const QImage image = QGuiApplication::clipboard()->image();
        QCOMPARE(image.size(), QSize(300 * r, 200 * r));
        QCOMPARE(image.pixelColor(50 * r, 100 * r), orange);
        QCOMPARE(image.pixelColor(250 * r, 100 * r), QColor(Qt::white));
    }
    void clipboardImageOnAScaledScreen() { runOnAScaledScreen("clipboardImage"); }

    // The graph functions refuse calls from a thread other than the one
    // that made the application object, and change nothing.
    // The graph object holds exactly its keys, with the value forms of the
    // graph file.
    void graphObject() {
        GraphicsContainer c;
        FullRecord record;
        GfxWindow* window = c.addGraph(&record.graph);
        QVERIFY(window);
        QJsonObject o;
        window->writeJson(o);
        QCOMPARE(sortedKeys(o),
                 QStringList({"axes", "bkgColor", "contour", "curveCount", "curves", "legend",
                              "surface", "title", "zColors", "zLevelCount"}));
        QCOMPARE(o["bkgColor"].toString(), QString("#f0f0f0"));
        QCOMPARE(o["curveCount"].toInt(), 3);
        // No contour levels: a count of 0 and no array.
        QCOMPARE(o["zLevelCount"].toInt(), 0);
        QCOMPARE(o["contour"].toObject()["contourLabelsFormat"].toInt(), int('g'));
        QCOMPARE(o["surface"].toObject()["surfaceLighting"].toDouble(), 0.5);
        // z colours are UTF-8 like every other text of the record.
        QCOMPARE(o["zColors"].toArray(), QJsonArray({QString::fromUtf8("\xc3\xa9t\xc3\xa9")}));
        // An empty text has no "text" key; a set one has.
        QVERIFY(!o["title"].toObject().contains("text"));
        QCOMPARE(sortedKeys(o["title"].toObject()),
                 QStringList({"color", "font-face", "font-size", "interpreter"}));
        const QJsonObject legend = o["legend"].toObject();
        QCOMPARE(legend["title"].toObject()["text"].toString(), QString("Legend"));
        QCOMPARE(legend["background"].toObject()["opacity"].toInt(), 80);
        QCOMPARE(legend["orientation"].toDouble(), 1.0);
        QCOMPARE(sortedKeys(legend),
                 QStringList({"background", "border", "item", "orientation", "title"}));

        const QJsonArray axes = o["axes"].toArray();
        QCOMPARE(axes.size(), 5);
        const struct {
            const char* type;
            int index;
            double rangeMax;
        } order[] = {{"x-axis", 0, 10},
                     {"y-axis", 0, 20},
                     {"x-axis", 1, 11},
                     {"y-axis", 1, 21},
                     {"z-axis", 0, 0}};
        for (int i = 0; i < 5; ++i) {
            const QJsonObject axis = axes[i].toObject();
            QCOMPARE(axis["type"].toString(), QString(order[i].type));
            QCOMPARE(axis["index"].toInt(), order[i].index);
            QCOMPARE(axis["rangeMax"].toDouble(), order[i].rangeMax);
        }
        QCOMPARE(axes[0].toObject()["label"].toObject()["text"].toString(), QString("time"));
        QCOMPARE(axes[1].toObject()["ticLabelFormat"].toString(), QString("%.2f"));
        QCOMPARE(axes[3].toObject()["ticMajor"].toInt(), 5);
        QCOMPARE(axes[4].toObject()["rangeMin"].toDouble(), -1.0);
        QCOMPARE(sortedKeys(axes[4].toObject()),
                 QStringList({"firstLabeled", "gridLine", "index", "label", "line", "minorGridline",
                              "numbers", "rangeMax", "rangeMin", "showAxis", "ticInterval",
                              "ticLabelAngle", "ticLabelFormat", "ticMajor", "ticMinor",
                              "ticsPosition", "type"}));

        const QJsonArray curves = o["curves"].toArray();
        QCOMPARE(curves.size(), 3);
        // Without data there is no data object.
        for (const char* key : {"x", "y", "z", "v"}) QVERIFY(!curves[0].toObject().contains(key));
        const QJsonObject second = curves[1].toObject();
        QCOMPARE(second["legText"].toString(), QString("second"));
        QCOMPARE(second["lineThick"].toInt(), 3);
        QCOMPARE(second["barWidth"].toDouble(), 0.25);
        QCOMPARE(second["x"].toObject(),
                 QJsonObject(
                     {{"length", 2}, {"data", QJsonArray({"a", QString::fromUtf8("b\xc3\xa9")})}}));
        QVERIFY(!second.contains("y"));
        QCOMPARE(second["z"].toObject(),
                 QJsonObject({{"length", 3}, {"data", QJsonArray({1.5, -2, 1e-300})}}));
        QCOMPARE(second["v"].toObject(), QJsonObject({{"length", 1}, {"data", QJsonArray({42})}}));
        QCOMPARE(sortedKeys(second).size(), 27);
        // A grid's two coordinates, then nulls up to its length: nothing is
        // read past the two.
        const QJsonObject grid = curves[2].toObject();
        QCOMPARE(
            grid["x"].toObject(),
            QJsonObject({{"length", 5},
                         {"data", QJsonArray({-1, 1, QJsonValue(), QJsonValue(), QJsonValue()})}}));
        QCOMPARE(grid["y"].toObject(),
                 QJsonObject({{"length", 3}, {"data", QJsonArray({0, 2, QJsonValue()})}}));
    }

    void emptyContainerGraphFile() {
        GraphicsContainer c;
        const QString file = dir.filePath("empty.plot");
        QCOMPARE(c.saveToFile(file, 0, 0, 0, 0), QString());
        QCOMPARE(fileBytes(file), QByteArray("{}"));
    }

    // Two graphs without shapes or text boxes: no "items".
    void graphFileWithoutItems() {
        GraphicsContainer c;
        c.resize(800, 600);
        FullRecord left(QRectF(0, 0, 0.5, 1)), right(QRectF(0.5, 0, 0.5, 1));
        c.addGraph(&left.graph);
        c.addGraph(&right.graph);
        const QString file = dir.filePath("two.Plot");
        QCOMPARE(c.saveToFile(file, 10, 10, GraphicsContainer::Pixels, 96), QString());
        const QByteArray bytes = fileBytes(file);
        QVERIFY(!bytes.contains('\n') && !bytes.contains(": "));
        const QJsonObject o = readDocument(file);
        QCOMPARE(sortedKeys(o), QStringList({"graphs", "scene", "version"}));
        QCOMPARE(o["version"].toInt(), 2);
        QCOMPARE(o["graphs"].toArray().size(), 2);
    }

    // A canvas saved and reopened holds the same graphs at the same places,
    // the same shapes and text boxes, and saves the same document again;
    // a hidden shape is not saved. Version 1 reads as version 2.
    void graphFileRoundTrip() {
        GraphicsContainer c;
        c.resize(800, 600);
        FullRecord left(QRectF(0, 0, 0.5, 1)), right(QRectF(0.5, 0.25, 0.5, 0.5));
        // z colour names beyond ASCII come back as they were.
        strcpy(right.colour, "gr\xc3\xbcn");
        GfxWindow* a = c.addGraph(&left.graph);
        GfxWindow* b = c.addGraph(&right.graph);
        OVGraphicsScene* scene = c.view()->graphicsScene();
        addRect(scene, QRectF(0.1, 0.1, 0.2, 0.2), orange, 5);
        addRect(scene, QRectF(0.6, 0.6, 0.2, 0.2), Qt::green, 6)->hide();
        auto* text = new OVGraphTextItem;
        text->setHtml("note");
        scene->addGraphicItem(text, OVProxyWidget::TextItem, QPointF(0.4, 0.8), QSizeF(0.2, 0.1));
        c.renderNow();
        const QString file = dir.filePath("canvas.plot");
        QCOMPARE(c.saveToPlot(file), QString());
        const QJsonObject saved = readDocument(file);
        QCOMPARE(sortedKeys(saved), QStringList({"graphs", "items", "scene", "version"}));
        const QJsonObject items = saved["items"].toObject();
        QCOMPARE(items["shapes"].toArray().size(), 1);
        QCOMPARE(items["labels"].toArray().size(), 1);
        QCOMPARE(saved["graphs"].toArray().size(), 2);
        for (const QJsonValue& g : saved["graphs"].toArray())
            QVERIFY(g.toObject()["scene"].toObject().contains("position"));

        for (int version : {2, 1}) {
            QJsonObject document = saved;
            document["version"] = version;
            GraphicsContainer reopened;
            reopened.resize(800, 600);
            reopened.readJson(document);
            QVERIFY(reopened.view());
            const QList<OVProxyWidget*> graphs =
                reopened.view()->proxyItems(OVProxyWidget::GraphItem);
            QCOMPARE(graphs.size(), 2);
            // Topmost first: the second graph, then the first.
            QCOMPARE(graphs[0]->sceneBoundingRect(), b->proxyItem()->sceneBoundingRect());
            QCOMPARE(graphs[1]->sceneBoundingRect(), a->proxyItem()->sceneBoundingRect());
            QCOMPARE(reopened.view()->proxyItems(OVProxyWidget::ShapeItem).size(), 1);
            QCOMPARE(reopened.view()->proxyItems(OVProxyWidget::TextItem).size(), 1);
            QJsonObject again;
            reopened.writeJson(again);
            QCOMPARE(again, saved);
            const qwtGraph* first = reopened.lastWindow()->graph();
            QCOMPARE(first->zColorCount, 1);
            QCOMPARE(QByteArray(first->zColors[0]), QByteArray("\xc3\xa9t\xc3\xa9"));
        }
    }

    // A text box at a data point keeps its size in pixels while its canvas
    // changes size: a graph file saved from a large canvas (a terminal
    // program's) and opened on a smaller one brings the box back whole, at
    // the size it was drawn, not at its share of the smaller canvas.
    void textBoxAtADataPointOnASmallerCanvas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("lineWidth");
        QTest::newRow("html") << "<b>bold</b> text" << 2.0;
        QTest::newRow("long") << "a text box with a longer line of text" << -1.0;
    }
    void textBoxAtADataPointOnASmallerCanvas() {
        QFETCH(QString, text);
        QFETCH(double, lineWidth);
        GraphicsContainer big;
        big.resize(1600, 1000);
        Record xy(GRAPH_XY);
        QVERIFY(big.addGraph(xy.get()));
        QByteArray bytes = text.toLocal8Bit();
        char* texts[] = {bytes.data()};
        plotPoint start{0.5, 0.5};
        plotAnnotation a{};
        a.kind = 3;
        a.count = 1;
        a.texts = texts;
        a.startPoints = &start;
        a.endPoints = &start;
        a.opacity = 25;
        a.lineStyle = 1;
        a.lineWidth = lineWidth;
        a.xType = a.yType = 1;
        a.textStyle.interpreter = 3;
        a.originHorizontalPosition = a.originVerticalPosition = 3;
        a.alignmentKey = -1;
        const QList<OVProxyWidget*> made = big.view()->graphicsScene()->addGraphAnnotation(&a);
        QCOMPARE(made.size(), 1);
        big.renderNow();
        const QSizeF drawn = made[0]->size();
        QJsonObject document;
        big.writeJson(document);

        for (const QSize canvas : {QSize(800, 500), QSize(1600, 1000)}) {
            GraphicsContainer reopened;
            reopened.resize(canvas);
            reopened.readJson(document);
            QVERIFY(reopened.view());
            const QList<OVProxyWidget*> boxes =
                reopened.view()->proxyItems(OVProxyWidget::TextItem);
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes[0]->size(), drawn);
        }
    }

    // A text box at a data point stays on it by the corner, edge or centre
    // that its origin positions name, for each of the nine, when its canvas
    // grows or shrinks, and when its graph file is opened on a canvas of
    // another size: the box keeps its size in pixels, and its place goes by
    // that size.
    void textBoxStaysAtItsAnchor_data() {
        QTest::addColumn<int>("horizontal");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        const char* names[] = {"left", "centre", "right"};
        for (int h = 0; h < 3; ++h)
            for (int v = 0; v < 3; ++v)
                for (bool grow : {true, false})
                    QTest::newRow(qPrintable(QString("%1 %2 %3")
                                                 .arg(names[h], names[v])
                                                 .arg(grow ? "growing" : "shrinking")))
                        << h << v << (grow ? QSize(800, 500) : QSize(1600, 1000))
                        << (grow ? QSize(1600, 1000) : QSize(800, 500));
    }
    void textBoxStaysAtItsAnchor() {
        QFETCH(int, horizontal);
        QFETCH(int, vertical);
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        GraphicsContainer c;
        c.setAttribute(Qt::WA_DontShowOnScreen);
        c.resize(first);
        c.show();
        Record xy(GRAPH_XY);
        double ends[2] = {0, 1};
        xy.curve.xData = ends;
        xy.curve.xLength = 2;
        xy.curve.yData = ends;
        xy.curve.yLength = 2;
        GfxWindow* window = c.addGraph(xy.get());
        QVERIFY(window);
        char text[] = "anchored text";
        char* texts[] = {text};
        plotPoint start{0.5, 0.5};
        plotAnnotation a{};
        a.kind = 3;
        a.count = 1;
        a.texts = texts;
        a.startPoints = &start;
        a.endPoints = &start;
        a.lineStyle = -1;
        a.lineWidth = -1;
        a.xType = a.yType = 1;
        a.textStyle.interpreter = 3;
        a.alignmentKey = -1;
        a.originHorizontalPosition = horizontal;
        a.originVerticalPosition = vertical;
        OVGraphicsScene* scene = c.view()->graphicsScene();
        const QList<OVProxyWidget*> made = scene->addGraphAnnotation(&a);
        QCOMPARE(made.size(), 1);
        c.renderNow();
        const QSizeF size = made[0]->sceneBoundingRect().size();
        // On the canvas it was drawn on the box keeps its size; from its graph
        // file it comes back at its share of the canvas, but never smaller.
        auto expectAtPoint = [&](GraphicsContainer& container, OVProxyWidget* box, bool sameSize) {
            OVGraphicsScene* s = container.view()->graphicsScene();
            auto* w = qobject_cast<GfxWindow2D*>(container.lastWindow());
            QVERIFY(w);
            const QPointF point =
                s->graphDataPointPos(w, QPointF(0.5, 0.5), qMakePair(0, 0), qMakePair(1, 1));
            const QRectF r = box->sceneBoundingRect();
            if (sameSize)
                QCOMPARE(r.size(), size);
            else
                QVERIFY(r.width() >= size.width() && r.height() >= size.height());
            // Left of the point, centred on it, right of it; above, centred,
            // below.
            const double x[] = {r.right(), r.center().x(), r.left()};
            const double y[] = {r.bottom(), r.center().y(), r.top()};
            QVERIFY2(std::abs(x[horizontal] - point.x()) < 1.5 &&
                         std::abs(y[vertical] - point.y()) < 1.5,
                     qPrintable(QString("box (%1, %2)-(%3, %4), point (%5, %6)")
                                    .arg(r.left())
                                    .arg(r.top())
                                    .arg(r.right())
                                    .arg(r.bottom())
                                    .arg(point.x())
                                    .arg(point.y())));
        };
        expectAtPoint(c, made[0], true);
        c.resize(second);
        QCoreApplication::processEvents();
        c.renderNow();
        expectAtPoint(c, made[0], true);
        QJsonObject document;
        c.writeJson(document);
        for (const QSize canvas : {QSize(800, 500), QSize(1600, 1000), QSize(1000, 700)}) {
            GraphicsContainer reopened;
            reopened.setAttribute(Qt::WA_DontShowOnScreen);
            reopened.resize(canvas);
            reopened.show();
            reopened.readJson(document);
            reopened.renderNow();
            const QList<OVProxyWidget*> boxes =
                reopened.view()->proxyItems(OVProxyWidget::TextItem);
            QCOMPARE(boxes.size(), 1);
            expectAtPoint(reopened, boxes[0], false);
        }
    }

    // A picture graph's bytes come back whole from its graph file, whatever
    // doubles its 8-byte words would read as (NaN with a payload, infinity,
    // negative zero, the missing value), and a file of the old form, with
    // the words as numbers, still reads.
    void pictureBytesComeBackWhole() {
        const uint64_t words[] = {0x7ff8dead0000beefULL, 0x7ff0000000000000ULL,
                                  0x8000000000000000ULL, 0x7fffffff00000000ULL,
                                  0x0a4d5157ULL,         0xffffffffffffffffULL};
        Record picture(GRAPH_SURFACE_2D);
        picture.curve.xLength = 6;
        picture.curve.xData = const_cast<uint64_t*>(words);
        GraphicsContainer c;
        c.resize(400, 300);
        QVERIFY(c.addGraph(picture.get()));
        const QString file = dir.filePath("picture.plot");
        QCOMPARE(c.saveToPlot(file), QString());
        const QJsonObject saved = readDocument(file);

        GraphicsContainer reopened;
        reopened.resize(400, 300);
        reopened.readJson(saved);
        QVERIFY(reopened.lastWindow());
        const qwtCurve& back = reopened.lastWindow()->graph()->curves[0];
        QCOMPARE(back.xLength, uint64_t(6));
        QCOMPARE(QByteArray(static_cast<const char*>(back.xData), 48),
                 QByteArray(reinterpret_cast<const char*>(words), 48));

        // The old form: the words as numbers.
        QJsonObject old = saved;
        QJsonArray graphs = old["graphs"].toArray();
        QJsonObject graph = graphs[0].toObject();
        QJsonArray curves = graph["curves"].toArray();
        QJsonObject curve = curves[0].toObject();
        double numbers[2];
        const uint64_t oldWords[2] = {0x3ff0000000000000ULL, 0x4000000000000000ULL};
        memcpy(numbers, oldWords, sizeof numbers);
        curve["x"] = QJsonObject{{"length", 2}, {"data", QJsonArray{numbers[0], numbers[1]}}};
        curves[0] = curve;
        graph["curves"] = curves;
        graphs[0] = graph;
        old["graphs"] = graphs;
        GraphicsContainer oldFile;
        oldFile.resize(400, 300);
        oldFile.readJson(old);
        QVERIFY(oldFile.lastWindow());
        const qwtCurve& oldBack = oldFile.lastWindow()->graph()->curves[0];
        QCOMPARE(oldBack.xLength, uint64_t(2));
        QCOMPARE(QByteArray(static_cast<const char*>(oldBack.xData), 16),
                 QByteArray(reinterpret_cast<const char*>(oldWords), 16));
    }

    // A document without canvas settings gives a canvas of the container's
    // size; keys of the wrong type are skipped, graphs without window kind
    // dropped.
    void graphFileReadingDefaults() {
        GraphicsContainer c;
        c.resize(640, 480);
        FullRecord record(QRectF(0, 0, 0.5, 0.5));
        GraphicsContainer source;
        source.resize(640, 480);
        source.addGraph(&record.graph);
        QJsonObject document;
        source.writeJson(document);
        document.remove("scene");
        QJsonArray graphs = document["graphs"].toArray();
        QJsonObject noKind = graphs[0].toObject();
        QJsonArray curves = noKind["curves"].toArray();
        QJsonObject first = curves[0].toObject();
        first["graphType"] = 4;
        curves[0] = first;
        noKind["curves"] = curves;
        graphs.append(noKind);
        document["graphs"] = graphs;
        document["items"] = QJsonArray();
        c.readJson(document);
        QVERIFY(c.view());
        QCOMPARE(c.view()->scene()->sceneRect(), QRectF(0, 0, 640, 480));
        const QList<OVProxyWidget*> items = c.view()->proxyItems(OVProxyWidget::GraphItem);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->sceneBoundingRect(),
                 source.lastWindow()->proxyItem()->sceneBoundingRect());

        GraphicsContainer wrong;
        wrong.resize(640, 480);
        wrong.readJson(QJsonObject{{"version", "x"}, {"scene", 5}, {"graphs", QJsonObject()}});
        QVERIFY(wrong.isEmpty());
    }

    void graphFileRefusal() {
        GraphicsContainer c;
        c.create2DView();
        const QString file = dir.filePath("missing/canvas.plot");
        QCOMPARE(c.saveToFile(file, 0, 0, 0, 0),
                 QString("Can't open file '%1' for writing. Please check permissions").arg(file));
        QVERIFY(!QFile::exists(file));
    }

    // A write that fails part way (here: past the process's file size
    // limit) reports the failure and leaves the earlier file byte for byte,
    // with nothing else left beside it.
    void failedGraphFileWriteKeepsTheOldFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath("kept.plot");
        const QByteArray old = "{\"version\":2,\"graphs\":[]}";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        GraphicsContainer c;
        c.resize(400, 300);
        FullRecord record;
        c.addGraph(&record.graph);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = 256;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString error = c.saveToPlot(file);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(error, QString("File export failed"));
        QCOMPARE(fileBytes(file), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"kept.plot"}));
        // Without the limit the same save replaces the file.
        QCOMPARE(c.saveToPlot(file), QString());
        QCOMPARE(readDocument(file)["graphs"].toArray().size(), 1);
    }

    void graphCallsFromAnotherThread() {
        QCOMPARE(GUI_InitApplication(nullptr, nullptr), 0);
        Record picture(GRAPH_SURFACE_2D);
        QCOMPARE(GUI_AddGraph(&picture.graph), 0);
        std::vector<int> results;
        std::thread other([&] {
            results = {GUI_AddGraph(&picture.graph),
                       GUI_AddCurveToLastGraph(&picture.graph),
                       GUI_AddGraphAnnotation(nullptr),
                       GUI_SaveLastGraph(qPrintable(dir.filePath("thread.png")), 3, 96, 10, 10),
                       GUI_ExistingCurveCount(&picture.graph),
                       GUI_ClearGraphList(),
                       GUI_CloseAllGraphs()};
        });
        other.join();
        QCOMPARE(results, std::vector<int>(7, GUI_INCOMPATIBLE_GRAPH));
        QVERIFY(!QFile::exists(dir.filePath("thread.png")));
        // The container is still there with its one picture.
        QCOMPARE(GUI_ExistingCurveCount(&picture.graph), 1);
        QCOMPARE(GUI_QuitApplication(), 0);
    }

    // Shapes of the plot commands go onto the canvas above everything there:
    // the items of one record 0.01 apart in their order, a later record's
    // above them; a record that makes no item is 1.
    void annotationsOnTheCanvas() {
        QCOMPARE(GUI_InitApplication(nullptr, nullptr), 0);
        Record picture(GRAPH_SURFACE_2D);
        QCOMPARE(GUI_AddGraph(&picture.graph), 0);
        plotPoint starts[2] = {{0.1, 0.1}, {0.5, 0.5}}, ends[2] = {{0.3, 0.4}, {0.7, 0.6}};
        plotAnnotation boxes{};
        boxes.kind = 0;
        boxes.count = 2;
        boxes.startPoints = starts;
        boxes.endPoints = ends;
        boxes.sceneCoordinates = 1;
        boxes.opacity = 100;
        boxes.lineStyle = -1;
        boxes.lineWidth = -1;
        QCOMPARE(GUI_AddGraphAnnotation(&boxes), 0);
        plotAnnotation one = boxes;
        one.count = 1;
        QCOMPARE(GUI_AddGraphAnnotation(&one), 0);
        plotAnnotation none = boxes;
        none.kind = 9;
        QCOMPARE(GUI_AddGraphAnnotation(&none), 1);
        const QString file = dir.filePath("annotated.plot");
        QCOMPARE(GUI_SaveLastGraph(qPrintable(file), 3, 96, 10, 10), 0);
        const QJsonObject o = readDocument(file);
        const QJsonArray shapes = o["items"].toObject()["shapes"].toArray();
        QCOMPARE(shapes.size(), 3);
        const auto zOf = [](const QJsonValue& v) {
            return v.toObject()["scene"].toObject()["zOrder"].toDouble();
        };
        QList<double> z;
        for (const QJsonValue& v : shapes) z << zOf(v);
        std::sort(z.begin(), z.end());
        const double graphZ = zOf(o["graphs"].toArray()[0]);
        QVERIFY2(z[0] > graphZ, qPrintable(QString("%1 %2").arg(z[0]).arg(graphZ)));
        QVERIFY2(std::abs(z[1] - z[0] - 0.01) < 1e-9,
                 qPrintable(QString("%1 %2").arg(z[0]).arg(z[1])));
        QVERIFY(z[2] > z[1]);
        QCOMPARE(GUI_QuitApplication(), 0);
    }

    // A save that writes nothing says why on standard error.
    void graphSaveRefusal() {
        QCOMPARE(GUI_InitApplication(nullptr, nullptr), 0);
        Record picture(GRAPH_SURFACE_2D);
        QCOMPARE(GUI_AddGraph(&picture.graph), 0);
        QCOMPARE(GUI_SaveLastGraph(qPrintable(dir.filePath("canvas.xyz")), 3, 96, 10, 10), 1);
        QCOMPARE(GUI_QuitApplication(), 0);
    }
    void graphSaveRefusalText() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"GraphicsContainerTest", "graphSaveRefusal"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(child.readAllStandardError().contains("Unable to save file with extension: xyz\n"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("error");
        const QString open = "Could not open file '%1' for writing. Check permissions and try "
                             "again.";
        QTest::newRow("unknown suffix")
            << "canvas.xyz" << 10.0 << "Unable to save file with extension: xyz";
        QTest::newRow("no suffix") << "canvas" << 10.0 << "Unable to save file with extension: ";
        QTest::newRow("image in no folder") << "missing/canvas.png" << 10.0 << "File export failed";
        QTest::newRow("beyond the raster limit") << "huge.png" << 1e6 << "File export failed";
        QTest::newRow("pdf in no folder") << "missing/canvas.pdf" << 10.0 << open;
        QTest::newRow("svg in no folder") << "missing/canvas.svg" << 10.0 << open;
    }
    void refusals() {
        QFETCH(QString, file);
        QFETCH(double, width);
        QFETCH(QString, error);
        GraphicsContainer c;
        c.resize(100, 80);
        c.create2DView();
        const QString path = dir.filePath(file);
        QCOMPARE(c.saveToFile(path, width, width, GraphicsContainer::Pixels, 96),
                 error.contains("%1") ? error.arg(path) : error);
        QVERIFY(!QFile::exists(path));
    }

  private:
    QTemporaryDir dir;
};

ORVIK_QT_TEST(GraphicsContainerTest)
#include "graphicscontainer_test.moc"
