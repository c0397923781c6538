// The TeX-math typesetter: what it draws, read back by rendering its SVG
// into an image and measuring the ink.
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtSvg/QSvgRenderer>

#include "qttest.h"
#include "texengine.h"

namespace {

// Sized in pixels rather than points, so the font's size does not depend on the screen's DPI.
QFont testFont(int pixels) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    return f;
}

// Typesets through the shared engine instance. The size and colour defaults keep calls alike, so
// two results can be compared as whole strings or by their ink. An empty string is the engine's
// answer to input that is not well formed.
QString svgOf(const QString& tex, const QColor& colour = Qt::black, int pixels = 20) {
    return TeXEngine::instance()->TeX2SVG({tex, testFont(pixels)}, colour);
}

// The image takes the SVG's own default size and starts fully transparent, since a new QImage is
// uninitialised. After drawing, a pixel's alpha tells how much ink covers it, whatever the colour.
QImage render(const QString& svg) {
    QSvgRenderer r(svg.toUtf8());
    QImage img(r.defaultSize(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    r.render(&p);
    return img;
}

// The rectangle of pixels more than half covered.
QRect inkBounds(const QImage& img, QRect within = QRect()) {
    // A null rectangle, the default, means the whole image.
    if (within.isNull()) within = img.rect();
    // Starts null, and uniting a null rectangle with another yields the other, so the first inked
    // pixel sets the bounds. An image without ink leaves it empty.
    QRect ink;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qAlpha(img.pixel(x, y)) > 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// Two kinds of check work together here: some compare SVG text directly, others render it and
// compare ink rectangles. The geometric ones measure against a plain letter at the same size
// instead of fixed pixel counts.
class TeXEngineTest : public QObject {
    Q_OBJECT

  private slots:
    // Each formula is also its row's name, so a failure shows the input. Mixed text with dollar
    // signs and an unknown command belong here: both must draw something.
    void typesetsEachConstruct_data() {
        QTest::addColumn<QString>("tex");
        for (const char* t :
             {"x", "x^2", "a_i", "x_i^2", "\\frac{1}{2}", "\\sqrt{x}", "\\sqrt[3]{x+1}",
              "\\alpha+\\beta=\\gamma", "\\Omega \\leq \\infty", "\\sin\\theta", "e^{-x^2/2}",
              "\\mathrm{d}x", "\\text{mean } \\mu", "Time $t^2$ in s", "\\left( x \\right)",
              "a\\,b\\quad c", "\\unknowncommand", "100\\%"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void typesetsEachConstruct() {
        QFETCH(QString, tex);
        const QString svg = svgOf(tex);
        QVERIFY2(!svg.isEmpty(), qPrintable(tex));
        // A non-empty string could still be broken or blank, so the SVG must parse and also leave
        // ink.
        QSvgRenderer r(svg.toUtf8());
        QVERIFY(r.isValid());
        QVERIFY(!inkBounds(render(svg)).isEmpty());
    }

    // The rows cover blank input, unbalanced braces, a script without its argument, two scripts of
    // one kind on one base, missing command arguments, an unclosed dollar sign and a lone
    // backslash.
    void emptyWhenNotWellFormed_data() {
        QTest::addColumn<QString>("tex");
        for (const char* t : {"", "   ", "{x", "x}", "x^", "a_", "a^b^c", "a_b_c", "\\frac{1}",
                              "\\sqrt", "\\sqrt[3{x}", "$x", "\\"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void emptyWhenNotWellFormed() {
        QFETCH(QString, tex);
        QVERIFY(svgOf(tex).isEmpty());
    }

    void paintsInTheColourAsked() {
        // Drawn at 80 pixels so that strokes are thick enough to have fully covered pixels.
        const QImage img = render(svgOf("\\frac{a}{b}", QColor(200, 0, 0), 80));
        int solid = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Only opaque pixels are compared: at antialiased edges, rounding with partial
                // alpha can shift the colour channels.
                if (qAlpha(p) == 255) {
                    ++solid;
                    QCOMPARE(qRed(p), 200);
                    QCOMPARE(qGreen(p), 0);
                    QCOMPARE(qBlue(p), 0);
                }
            }
        // Without this, an image with no opaque pixel would pass, as the loop would have compared
        // nothing.
        QVERIFY(solid > 10);
    }

    void superscriptRisesAndSubscriptDrops() {
        const QRect base = inkBounds(render(svgOf("x")));
        const QRect sup = inkBounds(render(svgOf("x^2")));
        const QRect sub = inkBounds(render(svgOf("x_2")));
        // The script's ink reaches above (below) the letter's, and is smaller.
        QVERIFY(sup.height() > base.height());
        QVERIFY(sub.height() > base.height());
        // Isolates the script by searching only the columns right of the letter's width. With a
        // letter 11 wide in an image 30 wide, the search starts at column 12 and spans 18, ending
        // at the last column, 29.
        const QImage supImg = render(svgOf("x^2"));
        const QRect two = inkBounds(
            supImg, QRect(base.width() + 1, 0, supImg.width() - base.width() - 1, supImg.height()));
        QVERIFY(two.height() < base.height() * 1.3);
        // The script must form the top of the whole ink. Its top cannot lie above that of the full
        // bounds, so this allows a gap of 0 or 1 pixel.
        QVERIFY(two.top() < sup.top() + 2);
    }

    void fractionStacksAroundABar() {
        const QImage img = render(svgOf("\\frac{a}{b}"));
        const QRect ink = inkBounds(img);
        const QRect side = inkBounds(render(svgOf("ab")));
        // Taller and narrower than the same letters side by side.
        QVERIFY(ink.height() > side.height() * 1.4);
        QVERIFY(ink.width() < side.width());
        // Some row is covered across the whole width: the bar.
        bool bar = false;
        // Stops at the first row that qualifies. One pixel may be missing for a soft end: ink 12
        // wide needs 11 covered pixels in a row.
        for (int y = ink.top(); y <= ink.bottom() && !bar; ++y) {
            int covered = 0;
            for (int x = ink.left(); x <= ink.right(); ++x)
                covered += qAlpha(img.pixel(x, y)) > 128;
            bar = covered >= ink.width() - 1;
        }
        QVERIFY(bar);
    }

    void rootCoversItsRadicand() {
        const QRect x = inkBounds(render(svgOf("x")));
        const QRect root = inkBounds(render(svgOf("\\sqrt{x}")));
        // The extra width is the radical sign's, and the extra height below comes from the sign
        // reaching past the letter.
        QVERIFY(root.width() > x.width() + 5);
        QVERIFY(root.height() > x.height());
    }

    void namesAndLettersMatchTheirPlainForms() {
        // Greek letters are the Unicode letters; an unknown command is its
        // name set upright, like an operator name.
        QCOMPARE(svgOf("\\alpha"), svgOf(QString::fromUtf8("\\mathrm{\u03b1}")));
        // Whole SVG strings are compared, so glyphs, positions and sizes must all coincide.
        QCOMPARE(svgOf("\\foo"), svgOf("\\mathrm{foo}"));
        QCOMPARE(svgOf("\\sin"), svgOf("\\mathrm{sin}"));
        QVERIFY(svgOf("x") != svgOf("\\mathrm{x}")); // letters are italic in math
    }

    void dpiRatioFollowsTheScreen() {
        // The ratio is relative to 96 DPI: a 96 DPI screen gives 1.0 and a 144 DPI screen 1.5.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
        QCOMPARE(TeXEngine::instance()->dpiRatio(), dpi / 96.0);
        QCOMPARE(TeXEngine::instance(), TeXEngine::instance());
    }
};

ORVIK_QT_TEST(TeXEngineTest)
#include "texengine_test.moc"
