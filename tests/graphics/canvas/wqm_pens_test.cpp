// The vector renderer's pens on a painter: the picture's width in page units
// turned into device pixels through the page's window, at least one pixel,
// and a one-pixel line drawn on one whole row even with smoothing on.
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>

#include "canvas/cwqmmeta.h"
#include "canvas/wqmfile.h"
#include "qttest.h"

namespace {
// The format's integer (6-bit high groups, then 0x30 plus the low four
// bits) and its five-byte address.
std::string integer(int v) {
    std::string groups;
    for (int rest = v >> 4; rest; rest >>= 6)
        groups.insert(groups.begin(), char(0x40 + (rest & 63)));
    return groups + char(0x30 + (v & 15));
}
std::string address(int x, int y) {
    return {char(0x20 + (y >> 7)), char(0x60 + 4 * (y & 3) + (x & 3)), char(0x60 + ((y >> 2) & 31)),
            char(0x20 + (x >> 7)), char(0x40 + ((x >> 2) & 31))};
}
// A horizontal line across the page at height y drawn with GT width.
std::string line(int width, int y) {
    return "\x1bGT" + integer(width) + "\x1d" + address(0, y) + address(4095, y) + "\x07";
}
} // namespace

class WqmPensTest : public QObject {
    Q_OBJECT

  private slots:
    void widthInPixels_data() {
        QTest::addColumn<int>("imageWidth");
        QTest::addColumn<int>("gt");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("pixels");
        // Half the GT width in page units, times the pixels per unit.
        QTest::newRow("one unit a pixel") << 4096 << 40 << 1.0 << 20;
        QTest::newRow("640 wide") << 640 << 40 << 1.0 << 3;  // 20 x 0.15625
        QTest::newRow("scaled GT") << 640 << 40 << 2.0 << 6; // 40 x 0.15625
        QTest::newRow("thin") << 640 << 3 << 1.0 << 1;       // 0.16 pixel: one
        QTest::newRow("zero") << 640 << 0 << 1.0 << 1;
    }
    void widthInPixels() {
        QFETCH(int, imageWidth);
        QFETCH(int, gt);
        QFETCH(double, scale);
        QFETCH(int, pixels);
        const std::string picture = line(gt, 1000);
        QImage image(imageWidth, imageWidth * 3120 / 4096, QImage::Format_RGB32);
        QPainter painter(&image);
        Rect full, zoom{};
        SetRect(&full, 0, 0, 4096, 3120);
        CWqmMeta meta(picture.data(), picture.size(), &painter, nullptr, scale, 0);
        meta.DrawWqm(&zoom, &full);
        QCOMPARE(meta.pen().width(), pixels);
        QVERIFY(meta.pen().isCosmetic());
    }

    // A thin line halfway between two pixel rows (y 1560 maps to row 240.0
    // of 480) is one row of black, not two of grey; a wide one is smoothed.
    void thinLineIsOneBlackRow() {
        const std::string picture = line(3, 1560);
        QImage image(640, 480, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        Rect full, zoom{};
        SetRect(&full, 0, 0, 4096, 3120);
        CWqmMeta meta(picture.data(), picture.size(), &painter, nullptr, 1.0, 0);
        meta.DrawWqm(&zoom, &full);
        QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
        painter.end();
        int black = 0, other = 0;
        for (int y = 230; y < 250; ++y) {
            const QColor c = image.pixelColor(320, y);
            if (c == QColor(Qt::black))
                ++black;
            else if (c != QColor(Qt::white))
                ++other;
        }
        QCOMPARE(black, 1);
        QCOMPARE(other, 0);
    }
};

ORVIK_QT_TEST(WqmPensTest)
#include "wqm_pens_test.moc"
