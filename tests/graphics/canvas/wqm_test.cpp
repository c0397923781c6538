// Vector pictures written by an independent writer (wqm_writer.py, from the
// format's byte tables) painted into images and probed; the loader's
// refusals; damaged and over-long pictures; the HRX widget's mouse zoom; the
// small file, rectangle and value helpers.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "canvas/cwqmmeta.h"
#include "canvas/gfxwindowhrx.h"
#include "canvas/hrxwidget.h"
#include "canvas/wqmfile.h"
#include "qttest.h"

namespace {

// The picture bytes in a buffer of exactly their size, so that a read past
// the end shows under the memory checkers.
struct Picture {
    char* data = nullptr;
    size_t size = 0;
    explicit Picture(const QString& path, size_t limit = SIZE_MAX) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return;
        const QByteArray bytes = f.readAll();
        size = std::min(size_t(bytes.size()), limit);
        data = static_cast<char*>(malloc(size ? size : 1));
        memcpy(data, bytes.constData(), size);
    }
    ~Picture() { free(data); }
};

// The picture drawn on a 410 x 312 image: a tenth of the page.
// A mouse move with the given buttons held, as the window system sends it.
void moveTo(QWidget* w, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, {});
    QApplication::sendEvent(w, &move);
}

// At the HRX widget's own scale for a 410 pixel wide picture.
QImage paint(const Picture& p, double scale = 410 / 640.0) {
    QImage image(410, 312, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    Rect full, zoom{};
    SetRect(&full, 0, 0, 4096, 3120);
    CWqmMeta meta(p.data, p.size, &painter, nullptr, scale, 0);
    meta.DrawWqm(&zoom, &full);
    return image;
}

// Shows picture p in a 640 x 488 picture window through a surface graph
// record, as the graph command hands it over.
HrxWidget* showPicture(Picture& p, qwtGraph& graph, qwtCurve& curve, GfxWindowHrx& window) {
    curve.graphType = GRAPH_SURFACE_2D;
    curve.xLength = p.size / 8;
    curve.xData = p.data;
    graph.curves = &curve;
    graph.curveCount = 1;
    window.resize(640, 488);
    window.show();
    window.processGraph(&graph);
    return window.widget();
}

} // namespace

class WqmTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        QProcess writer;
        writer.start("python3", {QString(ORVIK_TEST_SOURCE_DIR) + "/wqm_writer.py", dir.path()});
        if (!writer.waitForFinished(20000) || writer.exitCode() != 0)
            QSKIP("python3 is needed to write the test pictures");
    }

    // The background is the colour after the second "ZR1"; lines take
    // the ZL colours; y runs up the page.
    void rgbPicture() {
        Picture p(dir.filePath("rgb_lines.wqm"));
        QVERIFY(ValidateWqmHeader(p.data, p.size));
        QCOMPARE(GetWqmBackGroundColor(p.data, p.size), 0x0000FF);
        const QImage image = paint(p);
        QCOMPARE(image.pixelColor(100, 50), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(100, 156), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(300, 156), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(204, 60), QColor(0, 255, 0));
        QCOMPARE(image.pixelColor(204, 250), QColor(0, 255, 0));
        // The second point of the last line came as a low-X byte only.
        QCOMPARE(image.pixelColor(108, 272), QColor(0, 255, 0));
        QCOMPARE(image.pixelColor(120, 272), QColor(0, 0, 255));
    }

    void whiteLines() {
        Picture white(dir.filePath("white_on_white.wqm"));
        QCOMPARE(GetWqmBackGroundColor(white.data, white.size), 0xFFFFFF);
        QImage image = paint(white);
        QCOMPARE(image.pixelColor(100, 50), QColor(Qt::white));
        QCOMPARE(image.pixelColor(100, 156), QColor(Qt::black));
        Picture black(dir.filePath("white_on_black.wqm"));
        QCOMPARE(GetWqmBackGroundColor(black.data, black.size), 0);
        image = paint(black);
        QCOMPARE(image.pixelColor(100, 50), QColor(Qt::black));
        QCOMPARE(image.pixelColor(100, 156), QColor(Qt::white));
    }

    // Indexed colour commands have no effect on screen: black on white.
    void indexedPictureIsBlack() {
        Picture p(dir.filePath("indexed.wqm"));
        const QImage image = paint(p);
        QCOMPARE(image.pixelColor(100, 50), QColor(Qt::white));
        QCOMPARE(image.pixelColor(100, 156), QColor(Qt::black));
    }

    // GT 3 at scale 1: a screen pen of 1; the colour map is classed.
    void penWidthsAndColourClasses() {
        Picture p(dir.filePath("rgb_lines.wqm"));
        QImage image(41, 31, QImage::Format_RGB32);
        QPainter painter(&image);
        Rect full, zoom{};
        SetRect(&full, 0, 0, 4096, 3120);
        CWqmMeta meta(p.data, p.size, &painter, nullptr, 1.0, 0);
        meta.DrawWqm(&zoom, &full);
        QCOMPARE(meta.pen().width(), 1);
        const unsigned expected[16] = {0, 15, 4, 2, 1, 3, 5, 14, 6, 10, 11, 9, 13, 12, 8, 7};
        for (int i = 0; i < 16; ++i) QCOMPARE(meta.colourTable()[i], expected[i]);
        // Without a painter the stream is still parsed.
        CWqmMeta blind(p.data, p.size, nullptr, nullptr, 2.0, 0);
        QCOMPARE(blind.DrawWqm(&zoom, &full), 1);
        QCOMPARE(blind.penWidth(), 6);
    }

    void textIsCentredOnItsPosition() {
        Picture p(dir.filePath("text.wqm"));
        const QImage image = paint(p);
        int left = 410, right = -1;
        for (int y = 120; y < 200; ++y)
            for (int x = 0; x < 410; ++x)
                if (image.pixelColor(x, y).lightness() < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        QVERIFY(right > left);
        QVERIFY2(std::abs((left + right) / 2 - 205) <= 3,
                 qPrintable(QString("%1 %2").arg(left).arg(right)));
    }

    // Over-long font, position and text parameters and a missing end byte:
    // the picture draws what its bytes say and stops at the data's end.
    void damagedPicturesEndAtTheirData() {
        Picture p(dir.filePath("long_texts.wqm"));
        QImage image = paint(p);
        QCOMPARE(image.pixelColor(100, 156), QColor(Qt::black));
        for (size_t cut : {size_t(0), size_t(1), size_t(17), p.size / 2, p.size - 1}) {
            Picture part(dir.filePath("long_texts.wqm"), cut);
            paint(part);
        }
        Picture header(dir.filePath("header_only.wqm"));
        image = paint(header);
        QCOMPARE(image.pixelColor(205, 156), QColor(Qt::white));
    }

    // A GT width of more groups than an int holds: the widest pen, never a
    // wrapped or negative one.
    void overlongPenWidth() {
        const QByteArray bytes = "\x1bGT" + QByteArray(13, '\x7f') + "?\x07";
        Rect full, zoom{};
        SetRect(&full, 0, 0, 4096, 3120);
        CWqmMeta blind(bytes.constData(), size_t(bytes.size()), nullptr, nullptr, 2.0, 0);
        QCOMPARE(blind.DrawWqm(&zoom, &full), 1);
        QCOMPARE(blind.penWidth(), 16383);
    }

    void loader() {
        char message[64] = "";
        const QByteArray good = dir.filePath("rgb_lines.wqm").toLocal8Bit();
        QCOMPARE(LoadWqmFile(good.constData(), message), 0);
        QCOMPARE(gdwFilesize, size_t(QFileInfo(dir.filePath("rgb_lines.wqm")).size()));
        QCOMPARE(gpWqmmembuf[gdwFilesize], '\0');
        const QByteArray foreign = dir.filePath("not_a_picture.wqm").toLocal8Bit();
        QCOMPARE(LoadWqmFile(foreign.constData(), message), -1);
        QCOMPARE(QByteArray(message), QByteArray("File is not a recognized WQM graphic format."));
        QVERIFY(gpWqmmembuf == nullptr);
        for (const QString& name : {QString("empty.wqm"), QString("missing.wqm")}) {
            message[0] = '\0';
            QCOMPARE(LoadWqmFile(dir.filePath(name).toLocal8Bit().constData(), message), -1);
            QCOMPARE(QByteArray(message), QByteArray("Error opening file."));
        }
    }

    void integers_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("value");
        QTest::newRow("0") << QByteArray("\x30") << qint64(0);
        QTest::newRow("15") << QByteArray("\x3f") << qint64(15);
        QTest::newRow("120") << QByteArray("\x47\x38") << qint64(120);
        QTest::newRow("1024") << QByteArray("\x41\x40\x30") << qint64(1024);
        QTest::newRow("-1") << QByteArray("\x21") << qint64(-1);
        QTest::newRow("-5") << QByteArray("\x25") << qint64(-5);
        QTest::newRow("red") << QByteArray("\x43\x7f\x40\x40\x30") << qint64(0xFF0000);
        QTest::newRow("cut short") << QByteArray("\x41\x40") << qint64(1024);
        // More groups than an int holds (12 and more overflowed 64 bits):
        // the value stops at the int range.
        QTest::newRow("12 groups") << QByteArray(12, '\x7f') + "\x3f" << qint64(INT32_MAX);
        QTest::newRow("13 groups, negative")
            << QByteArray(13, '\x7f') + "\x2f" << qint64(-INT32_MAX);
        QTest::newRow("long zeros") << QByteArray(24, '\x40') + "\x41\x30" << qint64(16);
    }
    void integers() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, value);
        const char* next = nullptr;
        QCOMPARE(qint64(decodeq(bytes.constData(), bytes.constData() + bytes.size(), &next)),
                 value);
        QCOMPARE(next, bytes.constData() + bytes.size());
    }

    // Drags of 30 pixels zoom, of 10 cancel; the window's refresh and zoom
    // reset.
    void hrxZoom() {
        Picture p(dir.filePath("rgb_lines.wqm"));
        qwtGraph graph{};
        qwtCurve curve{};
        GfxWindowHrx window;
        HrxWidget* w = showPicture(p, graph, curve, window);
        QVERIFY(w->hasPicture());
        QCOMPARE(w->graphArea(), QRectF(0, 0, w->width(), w->height()));
        QVERIFY(w->canResetZoom());

        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(w->zoomMode(), int(HrxWidget::Selecting));
        moveTo(w, QPoint(130, 140), Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(130, 140));
        QCOMPARE(w->zoomMode(), int(HrxWidget::Zoomed));
        QCOMPARE(w->zoomRect().right, int64_t(130));
        // A zoomed picture draws its rectangle: the red line at page y 1560
        // leaves the view.
        QImage zoomed(w->size(), QImage::Format_RGB32);
        w->render(&zoomed);
        QCOMPARE(zoomed.pixelColor(10, 10), QColor(0, 0, 255));

        window.refresh();
        QCOMPARE(w->zoomMode(), int(HrxWidget::Idle));
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(100, 100));
        moveTo(w, QPoint(110, 140), Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(110, 140));
        QCOMPARE(w->zoomMode(), int(HrxWidget::Idle));

        // The right button moves the rectangle, then selection goes on.
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(50, 50));
        moveTo(w, QPoint(80, 90), Qt::LeftButton);
        QTest::mousePress(w, Qt::RightButton, {}, QPoint(80, 90));
        moveTo(w, QPoint(90, 95), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(w->zoomRect().left, int64_t(60));
        QCOMPARE(w->zoomRect().top, int64_t(55));
        QTest::mouseRelease(w, Qt::RightButton, {}, QPoint(90, 95));
        QCOMPARE(w->zoomMode(), int(HrxWidget::Selecting));

        window.resize(1024, 500);
        window.resetZoom();
        if (window.logicalDpiX() == window.logicalDpiY())
            QCOMPARE(window.height(), 780); // 1024 x 0.76171875
    }

    // A rectangle dragged leftwards or upwards zooms into nothing: the
    // widget shows the whole page as it did before the drag, neither
    // mirrored nor drawn at another scale.
    void backwardDragsShowTheFullPage_data() {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("leftwards") << QPoint(300, 100) << QPoint(100, 200);
        QTest::newRow("upwards") << QPoint(100, 300) << QPoint(300, 100);
        QTest::newRow("both") << QPoint(300, 300) << QPoint(100, 100);
    }
    void backwardDragsShowTheFullPage() {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        Picture p(dir.filePath("rgb_lines.wqm"));
        qwtGraph graph{};
        qwtCurve curve{};
        GfxWindowHrx window;
        HrxWidget* w = showPicture(p, graph, curve, window);
        QImage whole(w->size(), QImage::Format_RGB32);
        w->render(&whole);

        QTest::mousePress(w, Qt::LeftButton, {}, from);
        moveTo(w, to, Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
        QCOMPARE(w->zoomMode(), int(HrxWidget::Zoomed));
        QImage after(w->size(), QImage::Format_RGB32);
        w->render(&after);
        QVERIFY(after == whole);
    }

    void emptyRecordShowsNothing() {
        qwtGraph graph{};
        qwtCurve curve{};
        uint64_t word = 0;
        curve.graphType = GRAPH_SURFACE_2D;
        curve.xLength = 1;
        curve.xData = &word;
        graph.curves = &curve;
        graph.curveCount = 1;
        HrxWidget w;
        w.loadGraph(&graph);
        QVERIFY(!w.hasPicture());
    }

    void formatInteger_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("1234567") << qint64(1234567) << QByteArray("1,234,567");
        QTest::newRow("-123456") << qint64(-123456) << QByteArray("-123,456");
        QTest::newRow("999") << qint64(999) << QByteArray("999");
        QTest::newRow("1000") << qint64(1000) << QByteArray("1,000");
        QTest::newRow("0") << qint64(0) << QByteArray("0");
    }
    void formatInteger() {
        QFETCH(qint64, value);
        QFETCH(QByteArray, text);
        char out[32];
        FormatInteger(long(value), out);
        QCOMPARE(QByteArray(out), text);
    }

    void fileNames() {
        QCOMPARE(QByteArray(GetFilenameNoPath("/tmp/a/graph.wqm")), QByteArray("graph.wqm"));
        QCOMPARE(QByteArray(GetFilenameNoPath("c:graph.wqm")), QByteArray("graph.wqm"));
        QCOMPARE(QByteArray(GetFilenameNoPath("/graph")), QByteArray("/graph"));
        QCOMPARE(FilenameHasPath("dir\\file"), 1);
        QCOMPARE(FilenameHasPath("/file"), 0);
        QString name = "plot";
        AppendFileExt(name, ".wqm");
        QCOMPARE(name, QString("plot.wqm"));
        AppendFileExt(name, ".wqm");
        QCOMPARE(name, QString("plot.wqm"));
        name = "dir.v2/plot.eps";
        AppendFileExt(name, ".wqm");
        QCOMPARE(name, QString("dir.v2/plot.eps"));
        name = "dir.v2/plot";
        AppendFileExt(name, ".wqm");
        QCOMPARE(name, QString("dir.v2/plot.wqm"));
        char strip[] = "graph.wqm";
        StripFileExt(strip, ".WQM");
        QCOMPARE(QByteArray(strip), QByteArray("graph.wqm"));
        StripFileExt(strip, ".wqm");
        QCOMPARE(QByteArray(strip), QByteArray("graph"));
        char meta[32] = "graph.v1.wqm";
        MakeMetafileName(meta);
        QCOMPARE(QByteArray(meta), QByteArray("graph.emf"));
        QCOMPARE(GetTmpPath(), QString("/tmp"));
    }

    void copyFileCounts() {
        const QByteArray source = dir.filePath("rgb_lines.wqm").toLocal8Bit();
        const QByteArray target = dir.filePath("copy.wqm").toLocal8Bit();
        QCOMPARE(copyFile(target.constData(), source.constData()), 274L);
        QCOMPARE(QFileInfo(dir.filePath("copy.wqm")).size(), 274);
        QCOMPARE(copyFile(target.constData(), dir.filePath("none").toLocal8Bit().constData()), -1L);
        QCOMPARE(copyFile("/nonexistent/dir/x", source.constData()), -1L);
    }

    void rectangles() {
        Rect r;
        SetRect(&r, 30, 40, 10, 20);
        QCOMPARE(r.width, int64_t(-20));
        NormalizeRect(&r);
        QCOMPARE(r.left, int64_t(10));
        QCOMPARE(r.bottom, int64_t(40));
        QCOMPARE(r.width, int64_t(-20)); // left as it was
        MoveRect(&r, 5, -5);
        QCOMPARE(r.right, int64_t(35));
        QCOMPARE(r.top, int64_t(15));
        RECT small;
        CopyRect(&small, &r);
        QCOMPARE(small.left, 15);
        Rect copy;
        CopyRect(&copy, &r);
        QCOMPARE(copy.height, r.height);
    }

    void values() {
        int flag = 7, a = 0, b = 0;
        double x = 0, y = 0;
        QCOMPARE(GetIntYesNo("  yes", &flag), 1);
        QCOMPARE(flag, 1);
        QCOMPARE(GetIntYesNo("No", &flag), 0);
        QCOMPARE(flag, 0);
        GetIntPair(" 12,-3", &a, &b);
        QCOMPARE(a, 12);
        QCOMPARE(b, -3);
        GetDoublePair("\t1.5,2e3", &x, &y);
        QCOMPARE(x, 1.5);
        QCOMPARE(y, 2000.0);
        GetDouble(" -0.25", &x);
        QCOMPARE(x, -0.25);
        QCOMPARE(MapColor(15, false), 15);
        QCOMPARE(MapColor(20, false), 0);
        gfPrtWht2Blk = 1;
        QCOMPARE(MapColor(15, true), 0);
        gfPrtWht2Blk = 0;
        initGraphics();
        QCOMPARE(ghpenIbmClr[12].color(), QColor(255, 0, 0));
        QCOMPARE(EpsRgbColors[1][2], 127 / 255.0);
        QCOMPARE(gdotpen.style(), Qt::DotLine);
    }

  private:
    QTemporaryDir dir;
};

ORVIK_QT_TEST(WqmTest)
#include "wqm_test.moc"
