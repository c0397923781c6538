// The graph container: empty until it gets a canvas, a white canvas of its
// own size, and the canvas written to image files at the size asked for.
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include "canvas/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "qttest.h"

// Builds a fresh container in each test, gives it a canvas where one is needed, and checks both
// the state it reports and the image files it writes. Saving goes through one call whose returned
// string is empty on success and holds a message on failure. The tests look at that string first
// and then at the file itself, either decoding it or checking that it does not exist.
class GraphicsContainerTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other slots, so the pointer type is registered by the time a QSignalSpy
    // may have to store a signal argument of it.
    void initTestCase() { qRegisterMetaType<OVGraphicsScene*>(); }

    void startsEmpty() {
        GraphicsContainer c;
        QVERIFY(c.isEmpty());
        QVERIFY(c.view() == nullptr);
        QVERIFY(!c.saveToFile(dir.filePath("empty.png"), 0, 0, GraphicsContainer::Pixels, 96)
                     .isEmpty());
        QVERIFY(!QFile::exists(dir.filePath("empty.png")));
    }

    void canvasIsWhiteAndOfTheContainersSize() {
        GraphicsContainer c;
        c.resize(640, 480);
        // The spy counts only what is emitted after its construction, so the one signal expected
        // below comes from create2DView() and not from the resize.
        QSignalSpy changed(&c, &GraphicsContainer::sceneChanged);
        OVGraphicsView* view = c.create2DView();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!c.isEmpty());
        QCOMPARE(c.view(), view);
        QCOMPARE(view->scene()->sceneRect(), QRectF(0, 0, 640, 480));
        QCOMPARE(view->scene()->backgroundBrush().color(), QColor(255, 255, 255));
        // A second canvas replaces the first and everything on it.
        QPointer<QGraphicsScene> first = view->scene();
        // The QPointer turns null when the scene is destroyed, so the next check shows that the
        // old scene is already deleted when this call returns.
        c.create2DView();
        QVERIFY(first.isNull());
    }

    void savedImageSizes_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // The rows use 0 for centimetres, 1 for millimetres, 2 for inches and 3 for pixels.
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("the canvas's own size") << 0.0 << 0.0 << 3 << 96 << QSize(320, 200);
        QTest::newRow("pixels") << 150.0 << 75.0 << 3 << 96 << QSize(150, 75);
        QTest::newRow("inches at 72 dpi") << 2.0 << 1.5 << 2 << 72 << QSize(144, 108);
        // 2.54 cm is one inch, hence 254 pixels at 254 dpi, and 1.27 cm is half of that.
        QTest::newRow("centimetres at 254 dpi") << 2.54 << 1.27 << 0 << 254 << QSize(254, 127);
        // 40 / 25.4 x 127 = 200 pixels, and 20 mm gives 100.
        QTest::newRow("millimetres at 127 dpi") << 40.0 << 20.0 << 1 << 127 << QSize(200, 100);
        // Each side falls back on its own: a height of 0 takes the container's 200 and is not
        // scaled to keep the proportions, which would give 62.5.
        QTest::newRow("width alone") << 100.0 << 0.0 << 3 << 96 << QSize(100, 200);
    }
    void savedImageSizes() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, units);
        QFETCH(int, dpi);
        QFETCH(QSize, pixels);
        GraphicsContainer c;
        c.resize(320, 200);
        c.create2DView();
        const QString file = dir.filePath(QString("size_%1.png").arg(QTest::currentDataTag()));
        // Comparing with an empty string, rather than testing isEmpty(), prints the message when
        // saving fails.
        QCOMPARE(c.saveToFile(file, width, height, units, dpi), QString());
        const QImage image(file);
        QCOMPARE(image.size(), pixels);
        // An empty canvas is white all over.
        for (const QPoint p : {QPoint(0, 0), QPoint(pixels.width() - 1, pixels.height() - 1),
                               QPoint(pixels.width() / 2, pixels.height() / 2)})
            QCOMPARE(image.pixelColor(p), QColor(Qt::white));
    }

    void formatsBySuffix() {
        GraphicsContainer c;
        c.resize(100, 80);
        c.create2DView();
        for (const char* suffix : {"png", "jpg", "bmp", "PNG"}) {
            const QString file = dir.filePath(QString("canvas.%1").arg(suffix));
            QCOMPARE(c.saveToFile(file, 0, 0, 3, 96), QString());
            // The reader reports lower-case format names and says "jpeg" for "jpg", so the suffix
            // is converted before comparing; "PNG" also expects "png".
            QCOMPARE(QImageReader(file).format(),
                     QByteArray(suffix).toLower().replace("jpg", "jpeg"));
        }
    }

    void refusals_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("units");
        QTest::newRow("no suffix") << "canvas" << 0.0 << 3;
        QTest::newRow("unknown suffix") << "canvas.xyz" << 0.0 << 3;
        QTest::newRow("no such folder") << "missing/canvas.png" << 0.0 << 3;
        QTest::newRow("unknown units") << "canvas.png" << 10.0 << 7;
        QTest::newRow("beyond the raster limit") << "canvas.png" << 1e6 << 3;
    }
    void refusals() {
        QFETCH(QString, file);
        QFETCH(double, width);
        QFETCH(int, units);
        GraphicsContainer c;
        c.resize(100, 80);
        c.create2DView();
        const QString path = dir.filePath(file);
        // The width serves for both sides, so the last row asks for 1e6 x 1e6 pixels, while the
        // rows with 0 keep the canvas's own size and leave only the name to object to.
        const QString error = c.saveToFile(path, width, width, units, 96);
        QVERIFY2(!error.isEmpty(), qPrintable(file));
        QVERIFY(!QFile::exists(path));
    }

  private:
    QTemporaryDir dir;
};

ORVIK_QT_TEST(GraphicsContainerTest)
#include "graphicscontainer_test.moc"
