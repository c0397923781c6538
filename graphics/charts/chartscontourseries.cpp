/*
 * Turns a grid of z values into contour lines. The curve is checked first and an ascending list of
 * levels worked out; conrec then cuts grid cells into short segments, which conrec_sort collects
 * by level index, and createCurve makes a line series of each collected polyline. Levels, extents,
 * steps and cell counts are members that process has to fill before conrec reads them, and the
 * strips are used only between initStrips and freeStrips.
 */
#include "charts/chartscontourseries.h"

#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>

#include <algorithm>
#include <cmath>

#include "canvasbase/graphicsutil.h"
#include "charts/chartsmanager.h"
#include "charts/qtext/seriesext.h"
#include "preferences/graphpreferencesdata.h"

using namespace QtCharts;

ChartsContourSeries::ChartsContourSeries() : AbstractChartsSeries(ContourSeries) {}

// Values lie row by row, xLength to a row: with xLength 4, column 1 of row 2 is index 9.
double ChartsContourSeries::z(int column, int row) const {
    return curve()->zData[std::size_t(row) * curve()->xLength + std::size_t(column)];
}

// Rounding to 15 decimals and reading back drops binary noise, so 0.30000000000000004 is labelled
// 0.3 even at 16 digits. A letter outside the five accepted ones falls back to g.
QString ChartsContourSeries::levelLabel(double level, char format, int precision) {
    const double clean = QString::number(level, 'f', 15).toDouble();
    if (!QByteArray("eEfgG").contains(format)) format = 'g';
    return QString::number(clean, format, std::min(precision, 16));
}

// Blends the two stops around the level's share t of the range. With three colours, zmin 0, range
// 10 and level 7.5, t is 0.75 and the stops are 0, 0.5 and 1, so the result lies halfway between
// the second and third. Levels at or beyond an end take the end colour. The list must hold at
// least one colour.
QColor ChartsContourSeries::levelColour(double level, double zmin, double range,
                                        const QList<QColor>& colours) {
    const int n = int(colours.size());
    if (n == 1) return colours.first();
    auto position = [&](int i) { return double(i) / (n - 1); };
    const double t = range > 0 ? (level - zmin) / range : 0.0;
    if (range <= 0 || t <= 0) return colours.first();
    if (t >= 1) return colours.last();
    int hi = n - 1;
    for (int i = 0; i < n; ++i)
        if (position(i) > t) {
            hi = i;
            break;
        }
    const int lo = std::max(hi - 1, 0);
    const double f = (t - position(lo)) / (position(hi) - position(lo));
    const QColor a = colours.at(lo), b = colours.at(hi);
    // Rounds to the nearest value for falling channels too: from 10 to 5 at 0.75 adds floor(-3.25)
    // = -4 and gives 6, where a bare cast to int would give 7.
    auto mix = [&](int from, int to) { return from + int(std::floor((to - from) * f + 0.5)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

void ChartsContourSeries::process() {
    const qwtCurve* c = curve();
    const qwtGraph* g = chart()->graph();
    if (!g || c->xLength == 0 || !c->xData || !c->yData || !c->zData) return;
    // A grid needs two columns and two rows for its steps, and z values for
    // all of its points; anything less draws nothing.
    if (c->xLength < 2 || c->yLength < 2 || c->zLength / c->xLength < c->yLength) return;

    const double zmin = g->zAxis.rangeMin;
    const double zmax = g->zAxis.rangeMax;
    const double range = zmax - zmin;
    // A flat field crosses no level: every level would equal its one
    // height and trace every cell's edges.
    if (!(range > 0) || GraphicsUtil::safeEquals(zmin, zmax)) return;
    // Texts are no grid positions.
    if (c->useStringLabelsX || c->useStringLabelsY) return;
    const auto* x = static_cast<const double*>(c->xData);
    const auto* y = static_cast<const double*>(c->yData);
    // Only the first two x and y values are read, as the ends of an evenly spaced grid. With ends
    // 0 and 10 and 6 columns, the 5 cells are each 2 wide.
    m_extents = {x[0], x[1], y[0], y[1]};

    m_levels.clear();
    if (!g->zLevels) {
        // Without a list the levels start at zmin and stop one step below zmax: for 0 to 10 and a
        // count of 4 the step is 2 and the levels are 0, 2, 4, 6 and 8. A count below 1 acts as 1.
        const int n = g->zLevelCount < 1 ? 1 : g->zLevelCount;
        const double step = range / (n + 1);
        for (int i = 0; i <= n; ++i) m_levels.append(zmin + i * step);
    } else {
        // Levels outside the z range move to its nearer end, which can make several equal: -5, -1
        // and 3 over 0 to 10 become 0, 0 and 3. Sorting lets unique drop the repeats, which would
        // trace a line twice, and gives conrec the ascending order it relies on.
        for (int i = 0; i < g->zLevelCount; ++i) {
            const double v = g->zLevels[i];
            if (GraphicsUtil::safeLessThan(v, zmin))
                m_levels.append(zmin);
            else if (GraphicsUtil::safeMoreThan(v, zmax))
                m_levels.append(zmax);
            else
                m_levels.append(v);
        }
        std::sort(m_levels.begin(), m_levels.end());
        m_levels.erase(std::unique(m_levels.begin(), m_levels.end()), m_levels.end());
    }
    // Reached when a list is given with a count of zero or less: one level midway is used.
    if (m_levels.isEmpty()) m_levels.append(zmin + range * 0.5);

    initStrips(int(m_levels.size()));
    const QList<QColor> colours = GraphicsUtil::getContourColors(g, Qt::black);

    m_columnCells = int(c->xLength) - 1;
    m_rowCells = int(c->yLength) - 1;
    m_xStep = (m_extents[1] - m_extents[0]) / m_columnCells;
    m_yStep = (m_extents[3] - m_extents[2]) / m_rowCells;

    conrec();
    // Goes from the highest level down; a level without strips gets no series. createCurve copies
    // the points, so the strips can be freed afterwards.
    for (int k = int(m_levels.size()) - 1; k >= 0; --k)
        if (strips(k)) createCurve(k, levelColour(m_levels.at(k), zmin, range, colours));
    freeStrips();
}

// Splits a cell into four triangles that meet at its centre, whose height is the mean of the
// corners. A triangle is treated as flat, so a level gives at most one straight segment in it,
// chosen by whether each vertex lies below, on or above the level.
void ChartsContourSeries::conrec() {
    static const int im[4] = {0, 1, 1, 0};
    static const int jm[4] = {0, 0, 1, 1};
    // Indexed by the signs of vertices 1, 2 and 3, each plus 1; 0 means no segment. Two vertices
    // below and the third above read castab[0][0][2] = 8, a segment between sides 2-3 and 3-1.
    static const int castab[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                        {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                        {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};
    const int nc = int(m_levels.size());
    if (nc == 0) return;
    auto xAt = [&](int i) { return m_extents[0] + i * m_xStep; };
    auto yAt = [&](int j) { return m_extents[2] + j * m_yStep; };
    double h[5], xh[5], yh[5];
    int sh[5];
    // Interpolates linearly to height zero: heights -1 at x 0 and 3 at x 4 give (0 + 4) / 4 = 1.
    // The table asks for this only on sides whose ends have opposite signs, so the divisor is not
    // zero.
    auto xsect = [&](int p1, int p2) {
        return (h[p2] * xh[p1] - h[p1] * xh[p2]) / (h[p2] - h[p1]);
    };
    auto ysect = [&](int p1, int p2) {
        return (h[p2] * yh[p1] - h[p1] * yh[p2]) / (h[p2] - h[p1]);
    };

    for (int j = m_rowCells - 1; j >= 0; --j) {
        for (int i = 0; i <= m_columnCells - 1; ++i) {
            const double dmin =
                std::min(std::min(z(i, j), z(i, j + 1)), std::min(z(i + 1, j), z(i + 1, j + 1)));
            const double dmax =
                std::max(std::max(z(i, j), z(i, j + 1)), std::max(z(i + 1, j), z(i + 1, j + 1)));
            if (dmax < m_levels.first() || dmin > m_levels.last()) continue;
            for (int k = 0; k < nc; ++k) {
                const double level = m_levels.at(k);
                if (level < dmin || level > dmax) continue;
                // Counting down fills corners 1 to 4 before the centre at index 0 averages them.
                for (int m = 4; m >= 0; --m) {
                    if (m > 0) {
                        h[m] = z(i + im[m - 1], j + jm[m - 1]) - level;
                        xh[m] = xAt(i + im[m - 1]);
                        yh[m] = yAt(j + jm[m - 1]);
                    } else {
                        h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
                        xh[0] = 0.5 * (xAt(i) + xAt(i + 1));
                        yh[0] = 0.5 * (yAt(j) + yAt(j + 1));
                    }
                    sh[m] = h[m] > 0.0 ? 1 : (h[m] < 0.0 ? -1 : 0);
                }
                for (int m = 1; m <= 4; ++m) {
                    // Each triangle joins corner m, the centre and the next corner; after corner 4
                    // the next is corner 1 again.
                    const int m1 = m, m2 = 0, m3 = m != 4 ? m + 1 : 1;
                    const int caseValue = castab[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
                    if (caseValue == 0) continue;
                    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                    switch (caseValue) {
                    case 1: // vertices 1 and 2
                        x1 = xh[m1], y1 = yh[m1], x2 = xh[m2], y2 = yh[m2];
                        break;
                    case 2: // vertices 2 and 3
                        x1 = xh[m2], y1 = yh[m2], x2 = xh[m3], y2 = yh[m3];
                        break;
                    case 3: // vertices 3 and 1
                        x1 = xh[m3], y1 = yh[m3], x2 = xh[m1], y2 = yh[m1];
                        break;
                    case 4: // vertex 1 and side 2-3
                        x1 = xh[m1], y1 = yh[m1], x2 = xsect(m2, m3), y2 = ysect(m2, m3);
                        break;
                    case 5: // vertex 2 and side 3-1
                        x1 = xh[m2], y1 = yh[m2], x2 = xsect(m3, m1), y2 = ysect(m3, m1);
                        break;
                    case 6: // vertex 3 and side 1-2
                        x1 = xh[m3], y1 = yh[m3], x2 = xsect(m1, m2), y2 = ysect(m1, m2);
                        break;
                    case 7: // sides 1-2 and 2-3
                        x1 = xsect(m1, m2), y1 = ysect(m1, m2), x2 = xsect(m2, m3),
                        y2 = ysect(m2, m3);
                        break;
                    case 8: // sides 2-3 and 3-1
                        x1 = xsect(m2, m3), y1 = ysect(m2, m3), x2 = xsect(m3, m1),
                        y2 = ysect(m3, m1);
                        break;
                    case 9: // sides 3-1 and 1-2
                        x1 = xsect(m3, m1), y1 = ysect(m3, m1), x2 = xsect(m1, m2),
                        y2 = ysect(m1, m2);
                        break;
                    default:
                        break;
                    }
                    conrec_sort(QPointF(x1, y1), QPointF(x2, y2), k);
                }
            }
        }
    }
}

void ChartsContourSeries::createCurve(int level, const QColor& colour) {
    bool first = true;
    for (Seq_s* s = strips(level); s; s = s->next) {
        QList<QPointF> points;
        for (Point_s* node = s->first; node; node = node->next) points.append(node->p);
        // A closed strip is drawn back to its start by adding its first point once more.
        if (s->closed && s->first) points.append(s->first->p);
        addSubSeries(points, colour, level, first);
        first = false;
    }
}

void ChartsContourSeries::addSubSeries(const QList<QPointF>& points, const QColor& colour,
                                       int level, bool first) {
    const qwtGraph* g = chart()->graph();
    QPen pen = defaultPen();
    pen.setColor(colour);
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(Qt::RoundJoin);
    const QString label =
        levelLabel(m_levels.at(level), char(g->contourLabelsFormat), g->contourLabelsPrecision);

    auto* line = new QLineSeries;
    line->setPen(pen);
    const QString face = GraphPreferencesData::fromEncoding(g->contourLabelsFont.face);
    if (!face.isEmpty())
        line->setPointLabelsFont(
            QFont(face, GraphicsUtil::drawnFontSize(g->contourLabelsFont.size) > 0
                            ? g->contourLabelsFont.size
                            : -1));
    if (first) line->setName(label);
    line->replace(points.toVector());
    setSeries(line);
    if (g->contourLabelsShow) SeriesExt::setLineLabel(chart()->chart(), line, label);

    QColor fill = colour;
    fill.setAlphaF(0.75);
    for (QLegendMarker* marker : chart()->chart()->legend()->markers(line)) {
        marker->setPen(QPen(colour, 1));
        marker->setBrush(fill);
    }
}
