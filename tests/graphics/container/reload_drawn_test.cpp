// A graph drawn again on its canvas (as a changed setting redraws it) and
// exported at once is the picture it was before: nothing of the axes it
// had before the reload is left in it.
#include <QtCore/QDir>
#include <QtGui/QImage>

#include <cstring>
#include <random>
#include <vector>

#include "canvas/gfxwindow2d.h"
#include "canvasbase/graphicsutil.h"
#include "container/graphicscontainer.h"
#include "chartfixture.h"
#include "preferences/graphpreferencesdata.h"
#include "qttest.h"

using namespace chartfixture;

Q_DECLARE_METATYPE(std::vector<double>)

namespace {

QImage exported(GraphicsContainer& c, const QString& path) {
    if (!c.saveToFile(path, 480, 360, GraphicsContainer::Pixels, 96).isEmpty()) return QImage();
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// The first pixel at which the two pictures differ, or (-1, -1).
QPoint firstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return QPoint(0, 0);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return QPoint(x, y);
    return QPoint(-1, -1);
}

} // namespace

class ReloadDrawnTest : public QObject {
    Q_OBJECT

  private slots:
    // Every kind of two-dimensional graph whose axes the numbers go round,
    // with values drawn from a seeded generator: ranges that start at or
    // near the corner where the two axes' first numbers meet.
    void reloadLeavesNoOldAxes_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::vector<double>>("x");
        QTest::addColumn<std::vector<double>>("y");
        const int types[] = {GRAPH_XY,      GRAPH_BAR,   GRAPH_SCATTER, GRAPH_AREA,
                             GRAPH_LOG_LOG, GRAPH_LOG_X, GRAPH_LOG_Y,   GRAPH_HORIZONTAL_BAR};
        std::mt19937 random(29);
        std::uniform_real_distribution<double> value(0.5, 9.5);
        for (int type : types)
            for (int set = 0; set < 3; ++set) {
                std::vector<double> x, y;
                for (int i = 0; i < 4; ++i) {
                    x.push_back(i + 1 + set);
                    y.push_back(i == 1 ? 1.0 + set : value(random));
                }
                QTest::newRow(qPrintable(QStringLiteral("type %1 set %2").arg(type).arg(set)))
                    << type << x << y;
            }
    }
    void reloadLeavesNoOldAxes() {
        QFETCH(int, type);
        QFETCH(std::vector<double>, x);
        QFETCH(std::vector<double>, y);
        GraphRecord r(1);
        qwtCurve& c = r.xy(0, type, {}, {});
        c.xData = r.array({x[0], x[1], x[2], x[3]});
        c.xLength = 4;
        c.yData = r.array({y[0], y[1], y[2], y[3]});
        c.yLength = 4;
        qwtGraph* g = r.graph();
        g->layoutMode = 1;
        g->layoutWidth = 1;
        g->layoutHeight = 1;
        // Styled by the default profile, as a plot command draws it: its
        // axes show their numbers.
        struct ZInfo {
            qwtGraph* graph;
            ~ZInfo() { GraphicsUtil::clearZInfo(graph); }
        } const profileCopies{g};
        GraphPreferencesData::instance()->applyGraphPreferences(g, QString(), 0);
        GraphicsContainer container;
        container.resize(480, 360);
        container.create2DView();
        container.show();
        auto* window = qobject_cast<GfxWindow2D*>(container.addGraph(g));
        QVERIFY(window);
        const QImage before = exported(container, orvik_qttest::scratchPath("before.png"));
        // As a setting that changes the graph's drawing asks.
        emit window->needRefresh(window->proxyItem());
        const QImage after = exported(container, orvik_qttest::scratchPath("after.png"));
        QVERIFY(!before.isNull() && !after.isNull());
        const QPoint at = firstDifference(before, after);
        // The two pictures of a failure stay in build/screens/.
        if (at != QPoint(-1, -1)) {
            QDir().mkpath(ORVIK_SCREENS_DIR);
            const QString name = QStringLiteral(ORVIK_SCREENS_DIR "/reload_%1_%2.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('_')));
            before.save(name.arg("before"));
            after.save(name.arg("after"));
        }
        QVERIFY2(at == QPoint(-1, -1), qPrintable(QStringLiteral("the picture drawn again differs "
                                                                 "at %1,%2")
                                                      .arg(at.x())
                                                      .arg(at.y())));
    }
};

ORVIK_QT_TEST(ReloadDrawnTest)

#include "reload_drawn_test.moc"
