// Annotation shapes and text boxes drawn into images and probed: fills and
// their opacity, outlines, arrow heads, hit tests, style sheets, typeset TeX
// sizes and the objects of the graph file.
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtSvg/QSvgRenderer>

#include <cmath>

#include "canvas/gfxwindow.h"
#include "canvas/ovgraphellipse.h"
#include "canvas/ovgraphline.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "qttest.h"
#include "texengine.h"

namespace {

// Sets up shapes and text boxes in code, renders them into transparent images and probes single
// pixels, or compares the geometry, style sheets and JSON they report. The shape tests share a
// helper that renders a widget and one that tells a painted pixel from an empty one; text boxes
// are checked through their document, their size and their own print routine. Settings and JSON
// tests write an object from one item and read it into a fresh one, so both directions are
// covered. The alignment map is static state shared by the text boxes, and the test that fills it
// empties it again at its end.
QImage draw(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels the widget does not paint
    // keep alpha 0, which the probes depend on.
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Only an alpha above 100 of 255 counts, so the faint rim of an antialiased edge is not taken for
// paint.
bool painted(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) > 100;
}

} // namespace

class ShapesTest : public QObject {
    Q_OBJECT

  private slots:
    void defaults() {
        OVGraphRect rect;
        OVGraphLine line;
        QCOMPARE(rect.opacity(), 0);
        QCOMPARE(line.opacity(), 100);
        QCOMPARE(rect.penWidth(), 1);
        QCOMPARE(rect.penColor(), QColor(Qt::black));
        QCOMPARE(rect.bgColor(), QColor(Qt::white));
        QCOMPARE(rect.minimumSize(), QSize(20, 20));
        QVERIFY(!rect.isLine());
        // This form takes a type number and needs no object; 3 counts as a line, although an
        // OVGraphLine writes type 2 to its JSON.
        QVERIFY(OVGraphShape::isLine(3));
    }

    // The fill takes (int)(opacity / 100 x 255) as alpha; pen width 0 draws
    // no outline and insets nothing.
    void rectangleFillAndOutline() {
        OVGraphRect rect;
        rect.resize(40, 30);
        rect.setBGColor(Qt::red);
        rect.setOpacity(50);
        rect.setPenWidth(0);
        QCOMPARE(rect.setupPen().style(), Qt::NoPen);
        QCOMPARE(rect.getModifiedRect(false), QRect(0, 0, 40, 30));
        QImage image = draw(rect);
        // 50 / 100 x 255 = 127.5, which the cast cuts to 127. The corner has the same colour
        // because without a pen the fill reaches the widget's edge.
        QCOMPARE(image.pixelColor(20, 15), QColor(255, 0, 0, 127));
        QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0, 127));

        rect.setPenWidth(3);
        rect.setPenColor(Qt::blue);
        // A pen of width 3 insets the rectangle by 2 on each side: 40 - 4 = 36 and 30 - 4 = 26.
        // The stroke runs along x = 2, where the blue pixel is probed.
        QCOMPARE(rect.getModifiedRect(false), QRect(2, 2, 36, 26));
        image = draw(rect);
        QCOMPARE(image.pixelColor(2, 15), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(20, 15), QColor(255, 0, 0, 127));

        rect.setOpacity(0); // an invisible fill
        image = draw(rect);
        QCOMPARE(qAlpha(image.pixel(20, 15)), 0);
    }

    void ellipseFill() {
        OVGraphEllipse ellipse;
        ellipse.resize(40, 40);
        ellipse.setBGColor(Qt::green);
        ellipse.setOpacity(100);
        const QImage image = draw(ellipse);
        QCOMPARE(image.pixelColor(20, 20), QColor(0, 255, 0));
        // The ellipse reaches at most 20 pixels from its centre, and (1, 1) lies about 27 away.
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0); // outside the ellipse
    }

    // A 100 x 60 arrow with end size 15 only: the segment joins (90, 50) and
    // (10, 10) and the one head sits at (10, 10).
    void arrowHeadAtOneEnd() {
        OVGraphLine arrow;
        arrow.resize(100, 60);
        arrow.setArrowEndSize(15);
        // The segment and the heads are read only after a draw, here and again after mirroring, so
        // this test says nothing about their values before painting.
        const QImage image = draw(arrow);
        // Sizes 0 and 15 give a padding of 10, which moves the corners of the widget in to (10,
        // 10) and (100 - 10, 60 - 10).
        QCOMPARE(arrow.line(), QLineF(10, 10, 90, 50));
        // The end head belongs to the first point of line(). For an empty polygon value(0) gives
        // (0, 0), so a missing head fails the comparison instead of reading out of range.
        QCOMPARE(arrow.endArrowHead().value(0), QPointF(10, 10));
        QVERIFY(arrow.startArrowHead().isEmpty());
        QVERIFY(painted(image, 50, 30));  // on the segment
        // At x = 20 the segment is at y = 15, so a point 3 pixels above it is painted only if a
        // head covers it. At the other end (80, 42) is also 3 pixels above the segment, which
        // passes through (80, 45).
        QVERIFY(painted(image, 20, 12));  // inside the head, beside the line
        QVERIFY(!painted(image, 80, 42)); // the same place at the other end
        QVERIFY(!painted(image, 50, 10));

        QVERIFY(arrow.inSelectionArea(QPointF(50, 30)));
        QVERIFY(arrow.inSelectionArea(QPointF(53, 33))); // within the 12-pixel test
        QVERIFY(!arrow.inSelectionArea(QPointF(50, 10)));
        // Mirrored horizontally the segment runs the other diagonal.
        arrow.setMirroredHorizontal(true);
        draw(arrow);
        QCOMPARE(arrow.line(), QLineF(90, 10, 10, 50));
        // Both diagonals cross at (50, 30), so that point stays selectable. The point (20, 12) was
        // beside the old segment, but the new one passes x = 20 at y = 45.
        QVERIFY(arrow.inSelectionArea(QPointF(50, 30)));
        QVERIFY(!arrow.inSelectionArea(QPointF(20, 12)));
    }

    void padding_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("padding");
        // The rows follow half of the larger size with a floor of 10: 40 / 2 = 20, while 15 / 2 =
        // 7.5 is raised to 10.
        QTest::newRow("30, 40") << 30.0 << 40.0 << 20.0;
        QTest::newRow("0, 15") << 0.0 << 15.0 << 10.0;
        QTest::newRow("20, 20") << 20.0 << 20.0 << 10.0;
        // The larger size may be either end, and the half is not rounded.
        QTest::newRow("41, 0") << 41.0 << 0.0 << 20.5;
    }
    void padding() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, padding);
        OVGraphLine line;
        line.setArrowStartSize(start);
        line.setArrowEndSize(end);
        QCOMPARE(line.padding(), padding);
    }

    void shapeSettingsAndJson() {
        OVGraphLine line;
        line.applySetting(GraphSettings::BorderColor, "#123456");
        line.applySetting(GraphSettings::BorderWidth, 4);
        line.applySetting(GraphSettings::BorderStyle, int(Qt::DashLine));
        line.applySetting(GraphSettings::FillColor, "yellow");
        line.applySetting(GraphSettings::FillOpacity, 30);
        line.applySetting(GraphSettings::ArrowStartSize, 7.5);
        line.applySetting(GraphSettings::ArrowEndSize, 12);
        line.applySetting(GraphSettings::ArrowEnabled, false); // changes nothing
        // A title colour does not concern a line; the penColor() check below shows that it leaves
        // the border colour alone.
        line.applySetting(GraphSettings::TitleColor, "red");
        QCOMPARE(line.penColor(), QColor("#123456"));
        QCOMPARE(line.arrowStartSize(), 7.5);
        line.setMirroredVertical(true);
        QJsonObject o;
        line.writeJson(o);
        QCOMPARE(o["type"].toInt(), 2);
        // Colours are written with the alpha first, so the opaque #123456 gains a leading ff and
        // yellow becomes #ffffff00.
        QCOMPARE(o["penColor"].toString(), QString("#ff123456"));
        QCOMPARE(o["bgColor"].toString(), QString("#ffffff00"));
        QCOMPARE(o["penStyle"].toInt(), int(Qt::DashLine));
        // The start head is stored under the plain key "arrowSize"; only the end head's key names
        // its end.
        QCOMPARE(o["arrowSize"].toDouble(), 7.5);
        QCOMPARE(o["arrowEndSize"].toDouble(), 12.0);
        QCOMPARE(o["mirrorVertical"].toBool(), true);

        OVGraphLine copy;
        copy.readJson(o);
        QCOMPARE(copy.penWidth(), 4);
        QCOMPARE(copy.opacity(), 30);
        QCOMPARE(copy.arrowStartSize(), 7.5);
        QCOMPARE(copy.arrowEndSize(), 12.0);
        QVERIFY(copy.isMirroredVertical());
        QVERIFY(!copy.isMirroredHorizontal());

        // Missing keys read as their defaults: no outline, invalid colours.
        OVGraphRect empty;
        // A string where a number belongs reads like a missing key, as 0. Qt::NoPen also has the
        // value 0, so a missing style means no outline.
        empty.readJson(QJsonObject{{"penWidth", "wide"}});
        QCOMPARE(empty.penWidth(), 0);
        QCOMPARE(empty.penStyle(), Qt::NoPen);
        QVERIFY(!empty.penColor().isValid());
        QVERIFY(!empty.bgColor().isValid());
        QCOMPARE(empty.opacity(), 0);
    }

    void textBoxStyleSheet() {
        OVGraphTextItem text;
        text.setOpacity(50);
        text.setBGColor(QColor(0, 255, 0));
        text.setBorderStyle(1);
        text.setBorderWidth(2);
        text.setBorderColor(Qt::red);
        text.setColor(Qt::blue);
        // The whole string is compared, so the order of the declarations matters too. The value of
        // text-align is empty because the alignment map has no entries here.
        QCOMPARE(text.styleSheet(), QString("background-color: rgba(0, 255, 0, 127);"
                                            "border-color: #ffff0000;border-style: solid;"
                                            "border-width: 2px;color: #ff0000ff;text-align: ;"));
        // An index beyond the table is pulled back to 10, the last one when its 11 entries are
        // counted from 0.
        text.setBorderStyle(99);
        QCOMPARE(text.borderStyle(), 10);
        QVERIFY(text.styleSheet().contains("border-style: outset;"));
        // With the library's empty alignment map every key is 0.
        text.setAlignmentKey(3);
        QCOMPARE(text.alignmentKey(), 0);
        QCOMPARE(OVGraphTextItem::CSS_BORDER_STYLES.size(), 11);
        QCOMPARE(OVGraphTextItem::CSS_BORDER_STYLES.value(5), QString("Dot-dot-dash"));
    }

    void textBoxAlignmentFromTheHostMap() {
        // The map must be filled before the text box is built, since the box asks for its
        // alignment key on construction. Sorted by name the keys are Center 0, Justify 1, Left 2
        // and Right 3.
        GfxWindow::ALIGN_MAP = {{"Left", Qt::AlignLeft},
                                {"Center", Qt::AlignHCenter},
                                {"Right", Qt::AlignRight},
                                {"Justify", Qt::AlignJustify}};
        OVGraphTextItem text; // asks for key 1: "Justify" of the sorted keys
        QCOMPARE(text.alignmentKey(), 1);
        QVERIFY(text.styleSheet().endsWith("text-align: justify;"));
        text.setAlignmentKey(3);
        QVERIFY(text.styleSheet().endsWith("text-align: right;"));
        text.setHtml("<p>first</p><p>second</p>");
        // Key 2 is "Left". The alignment reaches the blocks of the document as well as the style
        // sheet, so it is set after the HTML that creates those blocks.
        text.setAlignmentKey(2);
        QCOMPARE(text.document()->firstBlock().blockFormat().alignment(),
                 Qt::Alignment(Qt::AlignLeft));
        // The map outlives this test, and a text box built later would otherwise start out
        // justified.
        GfxWindow::ALIGN_MAP.clear();
    }

    void interpreters() {
        OVGraphTextItem text;
        text.setHtml("<b>bold</b>");
        QCOMPARE(text.toPlainText(), QString("bold"));
        // Switching re-reads the source that was set, not the text shown: 0 treats it as HTML, 1
        // shows it literally and 2 typesets it as TeX.
        text.setInterpreter(1);
        QCOMPARE(text.toPlainText(), QString("<b>bold</b>"));
        QCOMPARE(text.toHtml(), QString("<b>bold</b>"));
        text.setInterpreter(2);
        // A typeset box keeps no text in its document; its extent comes from latexSize(), which is
        // 1 x 1 even for a source that fails.
        QVERIFY(text.toPlainText().isEmpty());
        QVERIFY(text.latexSize().width() >= 1);
    }

    // A LaTeX box measures its typeset size plus twice the margin of 5;
    // a source that cannot be typeset measures 1 x 1.
    void latexSizes_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("fraction") << "\\frac{a}{b}";
        QTest::newRow("power") << "x^2";
    }
    void latexSizes() {
        QFETCH(QString, source);
        OVGraphTextItem text;
        text.setInterpreter(2);
        text.setHtml(source);
        // The expected size is worked out from the same engine with the box's own font and colour,
        // so no pixel sizes need to be written into the test.
        const QString svg =
            TeXEngine::instance()->TeX2SVG(qMakePair(source, text.font()), text.color());
        QVERIFY(!svg.isEmpty());
        QSvgRenderer renderer(svg.toUtf8());
        const double ratio = TeXEngine::instance()->dpiRatio();
        const QSize typeset(int(std::round(renderer.defaultSize().width() * ratio)),
                            int(std::round(renderer.defaultSize().height() * ratio)));
        // Rules out the 1 x 1 size that stands for a failed source.
        QVERIFY(typeset.width() > 1);
        QCOMPARE(text.size(), typeset + QSize(10, 10));
        QCOMPARE(text.sizeHint(), text.size());
    }
    void unbalancedLatex() {
        OVGraphTextItem text;
        text.setInterpreter(2);
        text.setHtml("\\frac{a");
        QCOMPARE(text.latexSize(), QSizeF(1, 1));
        // The margin is added to the fallback size too: 1 + 2 x 5 = 11 on each side.
        QCOMPARE(text.size(), QSize(11, 11));
    }

    void textBoxJson() {
        OVGraphTextItem text;
        text.applySetting(GraphSettings::TextInterpreter, 1);
        // The literal interpreter is chosen first, so the "<" is kept as text and not parsed as
        // the start of a tag.
        text.applySetting(GraphSettings::TextContent, "a < b");
        text.applySetting(GraphSettings::TextColor, "#336699");
        text.applySetting(GraphSettings::FillOpacity, 40);
        text.applySetting(GraphSettings::TextOriginHorizontalPosition, 2);
        text.applySetting(GraphSettings::TextOriginVerticalPosition, 3); // ignored
        QJsonObject o;
        text.writeJson(o);
        QCOMPARE(o["text"].toString(), QString("a < b"));
        QCOMPARE(o["interpreter"].toInt(), 1);
        QCOMPARE(o["textColor"].toString(), QString("#ff336699"));
        QCOMPARE(o["originHorizontalPosition"].toInt(), 2);
        // The refused 3 leaves the vertical origin at its default of 0, while the horizontal one
        // took its 2.
        QCOMPARE(o["originVerticalPosition"].toInt(), 0);

        OVGraphTextItem copy;
        copy.readJson(o);
        QCOMPARE(copy.toPlainText(), QString("a < b"));
        QCOMPARE(copy.color(), QColor("#336699"));
        QCOMPARE(copy.opacity(), 40);
        QCOMPARE(copy.originHorizontalPosition(), 2);
        QCOMPARE(copy.font().toString(), text.font().toString());

        // An older object without interpreter and origins keeps their
        // defaults.
        OVGraphTextItem old;
        old.readJson(QJsonObject{{"text", "<i>x</i>"}, {"opacity", "half"}});
        QCOMPARE(old.interpreter(), 0);
        QCOMPARE(old.originHorizontalPosition(), 0);
        QCOMPARE(old.opacity(), 0);
        // With interpreter 0 the text is read as HTML, so the tags vanish; the opacity "half" is
        // no number and reads as 0.
        QCOMPARE(old.toPlainText(), QString("x"));
        QVERIFY(!old.color().isValid());
    }

    // Printing fills only with a non-zero opacity and draws the border.
    void renderCustom() {
        OVGraphTextItem text;
        text.resize(60, 40);
        text.setBGColor(Qt::red);
        text.setBorderWidth(0);
        QImage image(100, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is probed or filled again.
            QPainter p(&image);
            text.renderCustom(&p, QPointF(20, 30));
        }
        // The box covers (20, 30) to (80, 70), so (50, 50) is its centre. It stays empty because
        // the opacity is still 0, although a background colour is set.
        QCOMPARE(qAlpha(image.pixel(50, 50)), 0);
        text.setOpacity(100);
        text.setBorderWidth(4);
        text.setBorderStyle(1);
        text.setBorderColor(Qt::blue);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            text.renderCustom(&p, QPointF(20, 30));
        }
        QCOMPARE(image.pixelColor(50, 50), QColor(Qt::red));
        // x = 22 is 2 pixels inside the left edge at 20 and so within the border of width 4.
        QCOMPARE(image.pixelColor(22, 50), QColor(Qt::blue));
        QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
    }
};

ORVIK_QT_TEST(ShapesTest)
#include "shapes_test.moc"
