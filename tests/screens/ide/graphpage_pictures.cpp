// A graph on the Graphics page as a person sees it, on a real X server: a
// program run from the console with real keys plots a monthly time series
// with a legend (a title and two entries) and symbols on one curve. The
// window's picture shows the legend's frame holding each curve's key in its
// colour and the title, a green symbol at each point of the curve that has
// them, and the date axis' labels on their months in the graph saved as SVG.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

#include "container/graphicscontainer.h"
#include "engine/commandaction.h"
#include "engine/ovprogramoutput.h"
#include "framework/modemanager.h"
#include "graphicspage/gfxpage.h"
#include "graphicspage/graphicsmode.h"
#include "pages/ovtabwidget.h"
#include "graphpage_fixture.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "uidebug/ide_session.h"

using namespace graphpage_fixture;

namespace {

const char* const PROGRAM = R"(struct plotControl p;
p = plotGetDefaults("xy");
p.lineColors = "#ff0000" $| "#0000ff";
p.lineWidths = 2;
p.symbols = 0 | -1;
p.symbolSizes = 6;
p.symbolWidths = 2;
p.symbolLineColors = "#00b000" $| "";
p.legendBorder.color = "#ff00ff";
p.legendBorder.width = 1;
p.legendBorder.style = 1;
p.legendTitle.text = "Regions";
plotSetLegend(&p, "North" $| "South", "top left");
y = seqa(1, 1, 24) ~ (25 - seqa(1, 1, 24)) * 0.5;
plotTS(p, 200101, 12, y);
)";

// The engine, and the program that the test types the name of.
void prepareEngineAndProgram() {
    prepareEngine();
    QFile program(work() + "/run/pictures.ov");
    // The engine's own folder is its home: the picture goes where the test
    // reads it.
    const QString save =
        QStringLiteral("plotSave(\"%1/run/pictures.svg\", 800|500, \"px\", 96);\n").arg(work());
    if (program.open(QIODevice::WriteOnly)) program.write(PROGRAM + save.toUtf8());
}

bool isRed(QColor c) {
    return c.red() > 170 && c.green() < 80 && c.blue() < 80;
}
bool isBlue(QColor c) {
    return c.blue() > 170 && c.red() < 80 && c.green() < 80;
}
bool isGreen(QColor c) {
    return c.green() > 110 && c.red() < 90 && c.blue() < 90;
}
bool isMagenta(QColor c) {
    return c.red() > 200 && c.blue() > 200 && c.green() < 60;
}
bool isDark(QColor c) {
    return c.lightness() < 80;
}

// The bounding box of the pixels of a colour in an area.
QRect boxOf(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

int countIn(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixelColor(x, y));
    return n;
}

// The separate shapes of a colour in an area (8-neighbour parts), as boxes.
QList<QRect> shapesOf(const QImage& image, const QRect& area,
                      const std::function<bool(QColor)>& test) {
    QVector<bool> seen(area.width() * area.height(), false);
    QList<QRect> shapes;
    auto index = [&](int x, int y) { return (y - area.top()) * area.width() + x - area.left(); };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (seen[index(x, y)] || !test(image.pixelColor(x, y))) continue;
            QRect box;
            QList<QPoint> stack{QPoint(x, y)};
            seen[index(x, y)] = true;
            while (!stack.isEmpty()) {
                const QPoint p = stack.takeLast();
                box |= QRect(p, QSize(1, 1));
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const QPoint n = p + QPoint(dx, dy);
                        if (!area.contains(n) || seen[index(n.x(), n.y())] ||
                            !test(image.pixelColor(n)))
                            continue;
                        seen[index(n.x(), n.y())] = true;
                        stack.append(n);
                    }
            }
            shapes.append(box);
        }
    return shapes;
}

// The texts of an SVG file with their x, in document order.
QList<QPair<QString, double>> svgTexts(const QString& path) {
    QList<QPair<QString, double>> out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return out;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("text")) {
            const double x = xml.attributes().value("x").toDouble();
            out.append({xml.readElementText().trimmed(), x});
        }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    prepareEngineAndProgram();
    CommandAction* bridge = CommandAction::instance();
    {
        GraphicsWindow g = makeGraphicsWindow();
        std::unique_ptr<MainWindow>& window = g.window;
        GfxPage* page = g.page;
        if (!screentest::showAndWait(window.get())) return screentest::finish();
        screentest::expect(waitIdle(), "the start-up did not end");

        Core::ModeManager::activateMode(Core::Id("Command"));
        OVProgramOutput* console = bridge->console();
        console->setFocus();
        screentest::keys(window.get(), keyNames("run " + work() + "/run/pictures.ov") + " Return");
        screentest::expect(QTest::qWaitFor([&] { return !bridge->history().isEmpty(); }, 20000),
                           "the typed command did not start");
        screentest::expect(waitIdle(), "the program did not end");
        screentest::expect(QTest::qWaitFor(
                               [&] {
                                   return !page->tabGroups().isEmpty() &&
                                          page->tabGroups().at(0)->count() == 1;
                               },
                               20000),
                           "the program opened no graph tab: " + console->text());
        auto* canvas = qobject_cast<GraphicsContainer*>(page->activeWidget());
        screentest::expect(canvas && !canvas->isEmpty(),
                           "the program made no graph: " + console->text());
        if (!canvas) return screentest::finish();
        QTest::qWait(300);
        const QImage image = screentest::shot(window.get(), "graphpage_pictures");
        const QRect area(canvas->mapTo(window.get(), QPoint(0, 0)), canvas->size());

        // The legend's frame, and in it each curve's key in its colour (the
        // first with its green symbol) and the title above the entries.
        const QRect frame = boxOf(image, area, isMagenta);
        screentest::expect(frame.width() > 40 && frame.height() > 20,
                           "no legend frame on the canvas");
        if (frame.isValid()) {
            const QRect inner = frame.adjusted(2, 2, -2, -2);
            screentest::expect(countIn(image, inner, isRed) >= 10, "the legend holds no red key");
            screentest::expect(countIn(image, inner, isBlue) >= 10, "the legend holds no blue key");
            screentest::expect(countIn(image, inner, isGreen) >= 6,
                               "the red curve's key shows no symbol");
            const QRect top(inner.left(), inner.top(), inner.width(), inner.height() / 3);
            screentest::expect(countIn(image, top, isDark) >= 20,
                               "no title in the legend's top third");
        }

        // A green symbol at each point of the red curve outside the legend:
        // 24 months, a few of them perhaps under the legend.
        QList<QRect> symbols;
        for (const QRect& s : shapesOf(image, area, isGreen))
            if (!frame.intersects(s.adjusted(-2, -2, 2, 2))) symbols.append(s);
        screentest::expect(
            symbols.size() >= 18 && symbols.size() <= 24,
            QStringLiteral("%1 green symbols on the curve, not one a month").arg(symbols.size()));
        for (const QRect& s : symbols)
            screentest::expect(s.width() >= 8 && s.width() <= 15 && s.height() >= 8 &&
                                   s.height() <= 15,
                               QStringLiteral("a symbol of %1x%2 pixels, not about 11")
                                   .arg(s.width())
                                   .arg(s.height()));

        // The date axis: labels on months, none cut to an ellipsis.
        const auto texts = svgTexts(work() + "/run/pictures.svg");
        QStringList months;
        for (const auto& t : texts) {
            screentest::expect(!t.first.contains("..."), "a label is cut: " + t.first);
            if (QRegularExpression("^200[12]-\\d\\d$").match(t.first).hasMatch()) months << t.first;
        }
        screentest::expect(months.size() >= 4 && months.contains("2001-04"),
                           "the date axis reads " + months.join(", "));
    }
    return screentest::finish();
}
