// The legend switched on in the settings of a graph that the plot commands
// drew without legend texts (plotBar, plotXY with no plotSetLegend): the
// legend shows a key for every curve, named as the settings name the
// curves, and the picture stays in build/screens/.
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <cstring>

#include "canvas/gfxwindow.h"
#include "canvas/gfxwindow2d.h"
#include "canvas/ovproxywidget.h"
#include "canvasbase/graphicsutil.h"
#include "container/graphicscontainer.h"
#include "chartfixture.h"
#include "preferences/graphpreferencesdata.h"
#include "qttest.h"

using namespace chartfixture;
using Field = GraphSettings::GraphSettingsField;

namespace {

struct Picture {
    QImage image;
    QRectF legendPlace, graphPlace;
    QColor keys[2];
    QString names[2];
};

// Two curves of the type in one cell, styled by the default profile as a
// plot command without a plotControl styles them; the profile's copies are
// cleared with it.
struct ProfiledGraph {
    GraphRecord r{2};
    qwtGraph* g = nullptr;
    explicit ProfiledGraph(int type) {
        r.xy(0, type, {1, 2, 3}, {3, 5, 2});
        r.xy(1, type, {1, 2, 3}, {2, 1, 4}).groupId = 1;
        g = r.graph();
        g->layoutMode = 1;
        g->layoutWidth = 1;
        g->layoutHeight = 1;
        GraphPreferencesData::instance()->applyGraphPreferences(g, QString(), 0);
    }
    ~ProfiledGraph() { GraphicsUtil::clearZInfo(g); }
    ProfiledGraph(const ProfiledGraph&) = delete;
    ProfiledGraph& operator=(const ProfiledGraph&) = delete;
};

// The two curves; the legend switched on when `enable`.
Picture draw(int type, bool enable, const QString& name, bool named = false) {
    Picture out;
    ProfiledGraph profiled(type);
    GraphRecord& r = profiled.r;
    qwtGraph* g = profiled.g;
    if (named) {
        r.legend(0, "Curve 1");
        r.legend(1, "Curve 2");
    }
    // A bar's key is filled as its bars are, at the curve's fill opacity
    // over the white canvas.
    const auto overWhite = [](const QColor& c, double opacity) {
        const auto mix = [&](int v) { return qRound(v * opacity + 255 * (1 - opacity)); };
        return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
    };
    for (int i = 0; i < 2; ++i)
        out.keys[i] = type == GRAPH_BAR ? overWhite(QColor(g->curves[i].fillColor),
                                                    g->curves[i].fillOpacity / 100.0)
                                        : QColor(g->curves[i].lineColor);
    GraphicsContainer c;
    c.resize(480, 360);
    c.create2DView();
    c.show();
    GfxWindow* window = c.addGraph(g);
    if (!window) return out;
    if (enable) window->applySetting(Field::LegendEnabled, true, 0);
    for (int i = 0; i < 2; ++i)
        out.names[i] = QString::fromUtf8(window->graph()->curves[i].legText);
    QCoreApplication::processEvents();
    if (OVProxyWidget* legend = window->proxyItem()->legendProxyWidget())
        out.legendPlace = QRectF(legend->manualPosition(), legend->manualSize());
    out.graphPlace =
        QRectF(window->proxyItem()->manualPosition(), window->proxyItem()->manualSize());
    QDir().mkpath(ORVIK_SCREENS_DIR);
    const QString path = QStringLiteral(ORVIK_SCREENS_DIR "/%1.png").arg(name);
    if (c.saveToFile(path, 480, 360, GraphicsContainer::Pixels, 96).isEmpty())
        out.image = QImage(path).convertToFormat(QImage::Format_RGB32);
    return out;
}

// The pixels of the area within a few steps of the colour.
int near(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (qAbs(p.red() - colour.red()) + qAbs(p.green() - colour.green()) +
                    qAbs(p.blue() - colour.blue()) <
                24)
                ++n;
        }
    return n;
}

} // namespace

class LegendEnabledTest : public QObject {
    Q_OBJECT

  private slots:
    void legendShowsEveryCurve_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("bar") << int(GRAPH_BAR);
        QTest::newRow("xy") << int(GRAPH_XY);
    }
    void legendShowsEveryCurve() {
        QFETCH(int, type);
        const QString kind = type == GRAPH_BAR ? "bar" : "xy";
        const Picture off = draw(type, false, "legend_enabled_" + kind + "_before");
        const Picture on = draw(type, true, "legend_enabled_" + kind);
        QVERIFY(!off.image.isNull() && !on.image.isNull());
        // What switching the legend on added to the picture: the legend.
        QRect legend;
        for (int y = 0; y < on.image.height(); ++y)
            for (int x = 0; x < on.image.width(); ++x)
                if (on.image.pixel(x, y) != off.image.pixel(x, y)) legend |= QRect(x, y, 1, 1);
        QVERIFY2(!legend.isEmpty(), "switching the legend on changed nothing");
        // The legend stands in the plot's upper right: the y axis' numbers
        // at the left, drawn again with the graph, are the same as before.
        QVERIFY2(legend.left() > on.image.width() / 4,
                 qPrintable(QStringLiteral("the picture changed at %1,%2, left of the legend")
                                .arg(legend.left())
                                .arg(legend.bottom())));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(
                near(on.image, legend, on.keys[i]) >= 12,
                qPrintable(QStringLiteral("no key of curve %1 (%6) in the legend at %2,%3 %4x%5")
                               .arg(i + 1)
                               .arg(legend.x())
                               .arg(legend.y())
                               .arg(legend.width())
                               .arg(legend.height())
                               .arg(on.keys[i].name(QColor::HexArgb))));
        QCOMPARE(on.names[0], QStringLiteral("Curve 1"));
        QCOMPARE(on.names[1], QStringLiteral("Curve 2"));
        // On the canvas the legend's item stands where the legend of
        // curves named so from the start does, as large, on the graph: not
        // at the place and size of the hidden legend before.
        const Picture named = draw(type, false, "legend_enabled_" + kind + "_named", true);
        QCOMPARE(on.legendPlace, named.legendPlace);
        QVERIFY2(on.graphPlace.contains(on.legendPlace),
                 qPrintable(QStringLiteral("the legend at %1,%2 %3x%4 reaches past the graph")
                                .arg(on.legendPlace.x())
                                .arg(on.legendPlace.y())
                                .arg(on.legendPlace.width())
                                .arg(on.legendPlace.height())));
        // Curves that were drawn without a legend keep it so.
        QCOMPARE(off.names[0], QString());
    }

    // A shown legend the user moved keeps its place when the graph is
    // drawn again.
    void movedLegendKeepsItsPlace() {
        ProfiledGraph profiled(GRAPH_XY);
        GraphRecord& r = profiled.r;
        qwtGraph* g = profiled.g;
        r.legend(0, "first");
        r.legend(1, "second");
        GraphicsContainer c;
        c.resize(480, 360);
        c.create2DView();
        c.show();
        auto* window = qobject_cast<GfxWindow2D*>(c.addGraph(g));
        QVERIFY(window);
        QCoreApplication::processEvents();
        OVProxyWidget* legend = window->proxyItem()->legendProxyWidget();
        QVERIFY(legend);
        const QSizeF size = legend->manualSize();
        legend->setManualPosition(QPointF(0.125, 0.5));
        emit window->needRefresh(window->proxyItem());
        QCoreApplication::processEvents();
        legend = window->proxyItem()->legendProxyWidget();
        QVERIFY(legend);
        QCOMPARE(legend->manualPosition(), QPointF(0.125, 0.5));
        QCOMPARE(legend->manualSize(), size);
    }
};

ORVIK_QT_TEST(LegendEnabledTest)

#include "legend_enabled_test.moc"
