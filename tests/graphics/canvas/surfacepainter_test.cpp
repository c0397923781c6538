// The surface painted on the canvas where no OpenGL surface can be made:
// its tick numbers at every camera preset and at small and large sizes,
// as places (no two cover each other, none leaves the plot) and as the
// ink a person sees in the picture (each patch of dark pixels is one
// number, never two drawn over each other).
#include <QtGui/QFontDatabase>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cstring>
#include <vector>

#include "canvas/gfxsurfacewindow.h"
#include "graph_records.h"
#include "qttest.h"

namespace {

// z = x^2 + y^2 over x in [-2, 2] and y in [-1, 1], 11 by 11: heights
// from 0 to 5, so the numbers are -2 -1 0 1 2, -1 -0.5 0 0.5 1 and
// 0 1.25 2.5 3.75 5.
struct Bowl {
    qwtGraph graph{};
    qwtCurve curve{};
    double xs[2] = {-2, 2};
    double ys[2] = {-1, 1};
    double zs[121];
    explicit Bowl(int preset) {
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i) {
                const double x = -2 + 0.4 * i, y = -1 + 0.2 * j;
                zs[j * 11 + i] = x * x + y * y;
            }
        curve.graphType = GRAPH_SURFACE;
        curve.xLength = 11;
        curve.yLength = 11;
        curve.zLength = 121;
        curve.xData = xs;
        curve.yData = ys;
        curve.zData = zs;
        graph.curves = &curve;
        graph.curveCount = 1;
        strcpy(graph.bkgColor, "#ffffff");
        graph.surfaceCameraAngle = preset;
    }
};

const QStringList X_NUMBERS{"-2", "-1", "0", "1", "2"};
const QStringList Y_NUMBERS{"-1", "-0.5", "0", "0.5", "1"};
const QStringList Z_NUMBERS{"0", "1.25", "2.5", "3.75", "5"};

// The patches of near-black, grey pixels (the numbers; the cells are
// coloured and the grid light grey), glyphs closer than three pixels
// joined into one patch: their boxes and dark pixel counts.
struct Patch {
    QRect box;
    int ink = 0;
};
std::vector<Patch> inkPatches(const QImage& image) {
    const int w = image.width(), h = image.height();
    std::vector<char> dark(size_t(w) * size_t(h), 0), seen(dark.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor c = image.pixelColor(x, y);
            const int hi = std::max({c.red(), c.green(), c.blue()});
            const int lo = std::min({c.red(), c.green(), c.blue()});
            dark[size_t(y) * w + x] = hi < 110 && hi - lo < 24;
        }
    std::vector<Patch> patches;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!dark[size_t(y) * w + x] || seen[size_t(y) * w + x]) continue;
            Patch p;
            std::vector<QPoint> stack{{x, y}};
            seen[size_t(y) * w + x] = 1;
            int left = x, right = x, top = y, bottom = y;
            while (!stack.empty()) {
                const QPoint q = stack.back();
                stack.pop_back();
                ++p.ink;
                left = std::min(left, q.x());
                right = std::max(right, q.x());
                top = std::min(top, q.y());
                bottom = std::max(bottom, q.y());
                for (int ny = q.y() - 2; ny <= q.y() + 2; ++ny)
                    for (int nx = q.x() - 2; nx <= q.x() + 2; ++nx)
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h && dark[size_t(ny) * w + nx] &&
                            !seen[size_t(ny) * w + nx]) {
                            seen[size_t(ny) * w + nx] = 1;
                            stack.push_back({nx, ny});
                        }
            }
            p.box = QRect(QPoint(left, top), QPoint(right, bottom));
            patches.push_back(p);
        }
    return patches;
}

// The largest box and ink of one number of the lists drawn alone in the
// numbers' font.
void oneNumber(const QFont& font, QSize& largest, int& ink) {
    largest = QSize();
    ink = 0;
    for (const QStringList* list : {&X_NUMBERS, &Y_NUMBERS, &Z_NUMBERS})
        for (const QString& text : *list) {
            QImage image(120, 60, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, 0, 120, 60), Qt::AlignCenter, text);
            p.end();
            for (const Patch& patch : inkPatches(image)) {
                largest = largest.expandedTo(patch.box.size());
                ink = std::max(ink, patch.ink);
            }
        }
}

} // namespace

class SurfacePainterTest : public QObject {
    Q_OBJECT

  private slots:
    // Every camera preset, in a small cell and a large window: the numbers
    // inside the target, none over another, two axes' numbers apart, and
    // each one of the axes' numbers.
    void numbersApartAndInside() {
        for (const QSize size : {QSize(260, 180), QSize(400, 300), QSize(855, 430)})
            for (int preset = 0; preset < 24; ++preset) {
                Bowl bowl(preset);
                SurfacePainter painter;
                painter.loadGraph(&bowl.graph);
                const QRectF target(QPointF(10, 20), QSizeF(size));
                const QList<SurfacePainter::TickLabel> labels = painter.tickLabels(target);
                const QString at = QString("preset %1 at %2 x %3")
                                       .arg(preset)
                                       .arg(size.width())
                                       .arg(size.height());
                for (int i = 0; i < labels.size(); ++i) {
                    QVERIFY2(target.contains(labels[i].box),
                             qPrintable(at + ": " + labels[i].text));
                    for (int j = i + 1; j < labels.size(); ++j) {
                        QVERIFY2(
                            !labels[i].box.intersects(labels[j].box),
                            qPrintable(at + ": " + labels[i].text + " over " + labels[j].text));
                        // Two axes' numbers side by side ("0 -2") read as one.
                        const double gap = labels[i].box.height() * 0.45;
                        if (labels[i].axis != labels[j].axis)
                            QVERIFY2(!labels[i]
                                          .box.adjusted(-gap, -gap, gap, gap)
                                          .intersects(labels[j].box),
                                     qPrintable(at + ": " + labels[i].text + " beside " +
                                                labels[j].text));
                    }
                }
                for (const SurfacePainter::TickLabel& l : labels)
                    QVERIFY2((X_NUMBERS + Y_NUMBERS + Z_NUMBERS).contains(l.text),
                             qPrintable(at + ": " + l.text));
            }
    }

    // The default view (isometric) and the oblique ones show all fifteen
    // numbers in a window of the Graphics page's size.
    void obliqueViewsShowEveryNumber_data() {
        QTest::addColumn<int>("preset");
        QTest::newRow("isometric left") << 12;
        QTest::newRow("isometric right") << 14;
        QTest::newRow("front") << 1;
        QTest::newRow("right high") << 8;
    }
    void obliqueViewsShowEveryNumber() {
        QFETCH(int, preset);
        Bowl bowl(preset);
        SurfacePainter painter;
        painter.loadGraph(&bowl.graph);
        QStringList texts;
        for (const SurfacePainter::TickLabel& l : painter.tickLabels(QRectF(0, 0, 855, 430)))
            texts << l.text;
        QStringList all = X_NUMBERS + Y_NUMBERS + Z_NUMBERS;
        std::sort(texts.begin(), texts.end());
        std::sort(all.begin(), all.end());
        QCOMPARE(texts, all);
    }

    // An axis seen end on shows no numbers: one or two of them apart on one
    // spot would read as a scale.
    void endOnAxesShowNoNumbers_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QStringList>("absent");
        const QStringList heights{"1.25", "2.5", "3.75", "5"}, depths{"-0.5", "0.5"};
        QTest::newRow("front low: depth") << 0 << depths;
        QTest::newRow("behind low: depth") << 9 << depths;
        QTest::newRow("directly above: heights") << 16 << heights;
        QTest::newRow("directly below: heights") << 23 << heights;
    }
    void endOnAxesShowNoNumbers() {
        QFETCH(int, preset);
        QFETCH(QStringList, absent);
        Bowl bowl(preset);
        SurfacePainter painter;
        painter.loadGraph(&bowl.graph);
        for (const QSize size : {QSize(260, 180), QSize(640, 400)})
            for (const SurfacePainter::TickLabel& l :
                 painter.tickLabels(QRectF(QPointF(0, 0), QSizeF(size))))
                QVERIFY2(!absent.contains(l.text), qPrintable(l.text));
    }

    // The picture itself: a patch of dark ink is never larger or inkier
    // than one number alone, at the views where an axis is seen end on
    // (the depth axis from the front, the heights from above and below)
    // and at the default view.
    void picturesShowSeparateNumbers_data() {
        QTest::addColumn<int>("preset");
        QTest::newRow("front low") << 0;
        QTest::newRow("left low") << 3;
        QTest::newRow("isometric left") << 12;
        QTest::newRow("directly above") << 16;
        QTest::newRow("directly below") << 23;
    }
    void picturesShowSeparateNumbers() {
        QFETCH(int, preset);
        Bowl bowl(preset);
        SurfacePainter painter;
        painter.loadGraph(&bowl.graph);
        QImage image(640, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        painter.paintSurface(&p, QRectF(0, 0, 640, 400));
        p.end();
        QFont font(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        font.setPointSize(8);
        QSize largest;
        int ink = 0;
        oneNumber(font, largest, ink);
        QVERIFY(ink > 0);
        const std::vector<Patch> patches = inkPatches(image);
        QVERIFY(!patches.empty());
        for (const Patch& patch : patches) {
            const QString where = QString("patch at %1,%2 of %3 x %4, %5 dark pixels")
                                      .arg(patch.box.x())
                                      .arg(patch.box.y())
                                      .arg(patch.box.width())
                                      .arg(patch.box.height())
                                      .arg(patch.ink);
            QVERIFY2(patch.box.width() <= largest.width() + 1 &&
                         patch.box.height() <= largest.height() + 1 && patch.ink <= ink + 2,
                     qPrintable(where));
        }
    }
};

ORVIK_QT_TEST(SurfacePainterTest)
#include "surfacepainter_test.moc"
