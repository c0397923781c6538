// Panel colours derived from the base colour, colour mixing, and the cached
// painting of gradients, arrows and shadowed icons.
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QStyleOption>

#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

namespace {

// Creates the default theme afresh and makes it the application theme. The expected colours
// further down are computed from this theme, so they change with it.
void installDefaultTheme() {
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
}

struct Hsv {
    int h, s, v;
};

// The conversion gives whole numbers, so the expected values below are compared exactly, without a
// tolerance.
Hsv hsv(const QColor& c) {
    return {c.hue(), c.saturation(), c.value()};
}

bool operator==(const Hsv& a, const Hsv& b) {
    return a.h == b.h && a.s == b.s && a.v == b.v;
}

// Searches upwards from the last row and returns the first row holding a pixel that is not fully
// transparent. The result is -1 when nothing was painted, which the arrow test relies on.
int bottomMost(const QImage& image) {
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) return y;
    return -1;
}

// The counterpart from the top, with the same -1 for a blank image.
int topMost(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y))) return y;
    return -1;
}

} // namespace

Q_DECLARE_METATYPE(QColor)

class StyleHelperTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init before each test function and each data row, so a theme is in place
    // before any colour is asked for.
    void init() { installDefaultTheme(); }

    void mixing_data() {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QColor>("mixed");
        QTest::addColumn<QColor>("blended");
        // mixColors: a * f / 100 + b * (100 - f) / 100 per channel, each term
        // truncated, a's alpha. alphaBlendColors: (a (255 - alpha_b) + b alpha_b) / 255.
        QTest::newRow("black over white at 128")
            << QColor(0, 0, 0) << QColor(255, 255, 255, 128) << 50 << QColor(127, 127, 127)
            << QColor(128, 128, 128);
        // Here 64 * 25 / 100 is 16 and 244 * 75 / 100 is 183. The second colour is opaque, so
        // blending returns it unchanged.
        QTest::newRow("menu colour")
            << QColor(64, 66, 68) << QColor(244, 244, 244) << 25
            << QColor(16 + 183, 16 + 183, 17 + 183) << QColor(244, 244, 244);
        // Truncating each term matters: 3 * 33 / 100 and 1 * 67 / 100 are both 0, where rounding
        // would give 1 each. The blended colour is a's, since b is fully transparent, but it comes
        // out opaque rather than with alpha 40.
        QTest::newRow("truncated terms, a's alpha")
            << QColor(3, 7, 199, 40) << QColor(1, 1, 1, 0) << 33 << QColor(0 + 0, 2 + 0, 65 + 0, 40)
            << QColor(3, 7, 199);
        QTest::newRow("transparent b keeps a") << QColor(10, 20, 30) << QColor(200, 100, 0, 0)
                                               << 100 << QColor(10, 20, 30) << QColor(10, 20, 30);
    }
    void mixing() {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(int, factor);
        QFETCH(QColor, mixed);
        QFETCH(QColor, blended);
        const QColor m = StyleHelper::mixColors(a, b, factor);
        QCOMPARE(m.rgba(), mixed.rgba());
        QCOMPARE(StyleHelper::alphaBlendColors(a, b).rgba(), blended.rgba());
    }

    void derivedPanelColours() {
        // Expects that no base colour has been set yet. Slots run in the order they are declared,
        // and the mixing test before this one sets none, so a slot that calls setBaseColor must
        // not be moved ahead of it.
        QVERIFY(!StyleHelper::baseColor(false).isValid());
        // The light variant is the palette's window colour, read once.
        QCOMPARE(StyleHelper::baseColor(true), QApplication::palette().color(QPalette::Window));
        // This grey, of value 102, is the neutral request: it yields the theme's own base colour,
        // including its hue and saturation.
        StyleHelper::setBaseColor(QColor(102, 102, 102));
        const QColor themeBase =
            Utils::applicationTheme()->color(Utils::Theme::PanelStatusBarBackgroundColor);
        QCOMPARE(StyleHelper::baseColor(), themeBase);
        // The default theme's panel colour (64, 66, 68) is hsv (210, 15, 68).
        QVERIFY(hsv(themeBase) == (Hsv{210, 15, 68}));
        // The products are truncated, not rounded: 78.88 becomes 78, 47.6 becomes 47 and 54.4
        // becomes 54.
        QVERIFY(hsv(StyleHelper::highlightColor()) == (Hsv{210, 15, 78}));     // 68 * 1.16
        QVERIFY(hsv(StyleHelper::shadowColor()) == (Hsv{210, 16, 47}));        // 15 * 1.1, 68 * 0.7
        QVERIFY(hsv(StyleHelper::borderColor()) == (Hsv{210, 15, 34}));        // 68 / 2
        QVERIFY(hsv(StyleHelper::toolBarBorderColor()) == (Hsv{210, 15, 54})); // 68 * 0.8
        QCOMPARE(StyleHelper::panelTextColor(), QColor(Qt::white));
        QCOMPARE(StyleHelper::panelTextColor(true), QColor(Qt::black));
        QCOMPARE(StyleHelper::sideBarFontSize(), 8.5);

        // 30 values above the grey: 10 above the theme base, 70 % saturation.
        StyleHelper::setBaseColor(QColor::fromHsv(120, 200, 132));
        // A third of the distance to the grey is added to the theme's value: (132 - 102) / 3 = 10
        // and 68 + 10 = 78. The saturation is 200 * 0.7 = 140, and the requested hue is kept.
        QVERIFY(hsv(StyleHelper::baseColor()) == (Hsv{120, 140, 78}));
        // Far darker requests clamp the value at 0.
        StyleHelper::setBaseColor(QColor::fromHsv(0, 255, 0));
        // A requested value of 0 lies 102 below the grey, so 68 - 34 = 34 remains. The saturation
        // 255 * 0.7 = 178.5 is truncated to 178.
        QVERIFY(hsv(StyleHelper::baseColor()) == (Hsv{0, 178, 34}));
        QCOMPARE(
            StyleHelper::titleTextPalette(QPalette()).color(QPalette::Disabled, QPalette::Text),
            Utils::applicationTheme()->color(Utils::Theme::ProgressBarTitleColor));
    }

    void horizontalBarsAreCachedBySpanX() {
        StyleHelper::setBaseColor(QColor(102, 102, 102));
        // Empties the shared cache, so that each hit below comes from a paint made in this test.
        QPixmapCache::clear();
        QImage target(200, 24, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&target);
        const QRect span(0, 0, 200, 24);
        StyleHelper::drawHorizontalGradient(&p, span, span);
        const int colour = int(StyleHelper::baseColor().rgb());
        // The key must match the one StyleHelper builds, character for character: two sizes, the
        // base colour and the x of the span. A change to its format has to be repeated here.
        const QString key = QString::asprintf("mh_horizontal 200 24 200 24 %d 0", colour);
        QPixmap cached;
        QVERIFY(QPixmapCache::find(key, &cached));
        // A second paint of the same bar copies the cached pixmap.
        const qint64 first = cached.cacheKey();
        StyleHelper::drawHorizontalGradient(&p, span, span);
        QVERIFY(QPixmapCache::find(key, &cached));
        // A newly painted pixmap would have a different cacheKey, so equal keys show that the
        // entry was reused.
        QCOMPARE(cached.cacheKey(), first);
        // Another span x is another entry.
        StyleHelper::drawHorizontalGradient(&p, span.translated(7, 0), span);
        QVERIFY(QPixmapCache::find(QString::asprintf("mh_horizontal 200 24 200 24 %d 7", colour),
                                   &cached));
        // The vertical and menu gradients have no span x at the end of their keys.
        StyleHelper::drawVerticalGradient(&p, QRect(0, 0, 30, 50), QRect(0, 0, 30, 50));
        QVERIFY(
            QPixmapCache::find(QString::asprintf("mh_vertical 30 50 30 50 %d", colour), &cached));
        StyleHelper::drawMenuGradient(&p, span, span);
        QVERIFY(QPixmapCache::find(QString::asprintf("mh_menu 200 24 200 24 %d", colour), &cached));
        // An opaque colour has its top bit set and so is negative as an int, which is why the keys
        // are printed with %d.
        QVERIFY(colour < 0);
    }

    void navigationBarHasTheSharpStep() {
        StyleHelper::setBaseColor(QColor(102, 102, 102));
        // Paints a bar of the given height and returns how much darker row 9 is than row 8, in
        // grey levels. The painter is ended before the pixels are read.
        auto step = [](int height) {
            QImage bar(40, height, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&bar);
            StyleHelper::drawHorizontalGradient(&p, bar.rect(), bar.rect());
            p.end();
            // Rows 8 and 9 lie on either side of 0.4 (at 9.2 of 23), at the middle column.
            return qGray(bar.pixel(20, 8)) - qGray(bar.pixel(20, 9));
        };
        // 24 pixels: highlight at 0.4 meets the base colour at 0.401.
        QVERIFY2(step(24) >= 6, qPrintable(QString::number(step(24))));
        // One pixel more in height and the sharp step is gone: the two rows may differ by 2 levels
        // at most.
        QVERIFY2(qAbs(step(25)) <= 2, qPrintable(QString::number(step(25))));
    }

    void arrows() {
        QImage image(10, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        QStyleOption option;
        option.state = QStyle::State_Enabled;
        // A rectangle one pixel wide is too small for an arrow, so nothing at all may be painted.
        option.rect = QRect(0, 0, 1, 16);
        StyleHelper::drawArrow(QStyle::PE_IndicatorArrowDown, &p, &option);
        QCOMPARE(topMost(image), -1);
        option.rect = QRect(0, 0, 10, 16);
        StyleHelper::drawArrow(QStyle::PE_IndicatorArrowDown, &p, &option);
        p.end();
        // A 10-pixel arrow, 3 pixels down.
        QVERIFY(topMost(image) >= 3);
        // The arrow's square is 10 pixels high and centred in 16, so it covers rows 3 to 12; one
        // further row is tolerated.
        QVERIFY(bottomMost(image) <= 12 + 1);
        QVERIFY(bottomMost(image) > topMost(image));
        QPixmap cached;
        QVERIFY(QPixmapCache::find(QStringLiteral("StyleHelper::drawArrow-%1-10-1-1.000000")
                                       .arg(int(QStyle::PE_IndicatorArrowDown)),
                                   &cached));
    }

    void greyAndTint() {
        QImage image(2, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgba(255, 0, 0, 200));
        image.setPixel(1, 0, qRgba(10, 200, 30, 0));
        // For the red pixel 11 * 255 = 2805, and shifted right by 5 that is 87. Converting back to
        // ARGB32 gives colour and alpha as separate values to compare.
        const QImage grey = StyleHelper::greyedPixmap(QPixmap::fromImage(image))
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        // (11 r + 16 g + 5 b) >> 5, alpha kept.
        QCOMPARE(QColor::fromRgba(grey.pixel(0, 0)), QColor(87, 87, 87, 200));
        QImage tinted(1, 2, QImage::Format_ARGB32);
        tinted.setPixelColor(0, 0, QColor::fromHsl(0, 0, 100, 255));
        tinted.setPixel(0, 1, qRgba(0, 0, 0, 0));
        // The pixel takes its hue from the tint but keeps its own lightness of 100 rather than the
        // tint's 50. The check allows 1 for rounding between HSL and RGB. The transparent pixel
        // must not pick up any colour.
        StyleHelper::tintImage(tinted, QColor::fromHsl(240, 200, 50));
        const QColor t = tinted.pixelColor(0, 0);
        QCOMPARE(t.hslHue(), 240);
        QVERIFY(qAbs(t.lightness() - 100) <= 1);
        QCOMPARE(tinted.pixel(0, 1), qRgba(0, 0, 0, 0));
    }

    void shadowedIconIsCached() {
        QPixmap pix(16, 16);
        pix.fill(Qt::red);
        const QIcon icon(pix);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        StyleHelper::drawIconWithShadow(icon, QRect(10, 10, 16, 16), &p, QIcon::Normal);
        p.end();
        QPixmap cached;
        // The icon's cacheKey is part of the key, so another icon gets an entry of its own.
        QVERIFY(QPixmapCache::find(QStringLiteral("icon %1 0 16 1").arg(icon.cacheKey()), &cached));
        // 16 + 2 * radius 3; the icon is drawn at (3 + 1, 3 - 2) inside it.
        QCOMPARE(cached.size(), QSize(22, 22));
        // The target is centred on the rectangle's centre minus the offset, so
        // the icon lands on the rectangle itself.
        QCOMPARE(QColor(image.pixel(18, 18)), QColor(Qt::red));
        // The rectangle's centre is (17, 17); less the offset (1, -2) that is (16, 19), which puts
        // the 22-pixel pixmap at (6, 9). The icon sits at (4, 1) inside it and so starts at (10,
        // 10), the corner checked here.
        QCOMPARE(QColor(image.pixel(10, 10)), QColor(Qt::red));
    }

    void imageFiles() {
        QCOMPARE(StyleHelper::imageFileForResolution(QStringLiteral("/a/b.c/x.y.png"), 1),
                 QStringLiteral("/a/b.c/x.y.png"));
        // The suffix goes before the last dot of the file name; the dots in the directory and in
        // "x.y" are left alone. At a ratio of 1 the name is returned unchanged.
        QCOMPARE(StyleHelper::imageFileForResolution(QStringLiteral("/a/b.c/x.y.png"), 3),
                 QStringLiteral("/a/b.c/x.y@3x.png"));
    }
};

ORVIK_QT_TEST(StyleHelperTest)
#include "stylehelper_test.moc"
