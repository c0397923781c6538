#include "canvas/ov3dsurface.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>
#include <QtGui/QLinearGradient>
#include <QtGui/QScreen>

#include <algorithm>

#include "canvasbase/graphicsutil.h"
#include "preferences/graphpreferencesdata.h"
#include "properties/graphicspropertymanager.h"

using namespace QtDataVisualization;

namespace {

OV3DSurface::Bounds bounds(double minimum, double maximum) {
    OV3DSurface::Bounds b{minimum, maximum};
    if (GraphicsUtil::safeEquals(minimum, maximum)) {
        b.minimum -= 0.5;
        b.maximum += 0.5;
    }
    return b;
}

} // namespace

void OV3DSurface::Bounds::merge(const Bounds& other) {
    if (other.isEmpty()) return;
    if (isEmpty()) {
        *this = other;
        return;
    }
    minimum = std::min(minimum, other.minimum);
    maximum = std::max(maximum, other.maximum);
}

OV3DSurface::OV3DSurface() : Q3DSurface(nullptr, nullptr) {
    setAxisX(new QValue3DAxis);
    setAxisY(new QValue3DAxis);
    setAxisZ(new QValue3DAxis);
    setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    setActiveInputHandler(new Q3DInputHandler);
    setHorizontalAspectRatio(1.0);
}

void OV3DSurface::loadGraph(const qwtGraph* g) {
    xRange = yRange = zRange = Bounds();
    for (QSurface3DSeries* s : seriesList()) {
        removeSeries(s);
        delete s;
    }
    emit renderTitle();
    if (!g) return;
    using P = GraphicsPropertyManager;
    scene()->activeCamera()->setCameraPreset(
        Q3DCamera::CameraPreset(P::readSetting(g, P::SurfaceCameraAngle, 0).toInt()));
    scene()->activeCamera()->setZoomLevel(P::readSetting(g, P::SurfaceZoomLevel, 0).toFloat());
    auto format = [&](P::GraphicsProperty p, QValue3DAxis* axis) {
        const QString f = P::readSetting(g, p, 0).toString();
        if (!f.isEmpty() && GraphicsUtil::isNumberLabelFormat(f)) axis->setLabelFormat(f);
    };
    format(P::XAxisTicLabelFormat, axisX());
    format(P::ZAxisTicLabelFormat, axisY());
    format(P::YAxisTicLabelFormat, axisZ());
    axisX()->setTitle(P::readSetting(g, P::XAxisLabel, 0).toString());
    axisY()->setTitle(P::readSetting(g, P::ZAxisLabel, 0).toString());
    axisZ()->setTitle(P::readSetting(g, P::YAxisLabel, 0).toString());
    axisX()->setTitleVisible(true);
    axisY()->setTitleVisible(true);
    axisZ()->setTitleVisible(true);
    // The labels face the viewer, rather than lying slanted in the floor.
    for (QValue3DAxis* axis : {axisX(), axisY(), axisZ()}) axis->setLabelAutoRotation(90);

    auto* theme = new Q3DTheme(Q3DTheme::ThemeQt);
    theme->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    const QColor background = GraphicsUtil::getColor(g->bkgColor, Qt::white);
    theme->setBackgroundColor(background);
    theme->setWindowColor(background);
    theme->setLabelBackgroundEnabled(false);
    theme->setLabelBorderEnabled(false);
    theme->setLabelTextColor(GraphicsUtil::getColor(g->zAxis.label.color, Qt::black));
    theme->setGridEnabled(g->zAxis.gridLine.style != 0);
    theme->setGridLineColor(GraphicsUtil::getColor(g->zAxis.gridLine.color, Qt::black));
    theme->setLightStrength(float(g->surfaceLighting));
    labelFont = GraphicsUtil::parseFont(g->zAxis.label.font);
    theme->setFont(labelFont);
    addTheme(theme);
    setActiveTheme(theme);
    fitLabels(height());

    colours = GraphicsUtil::getContourColors(g, Qt::black);
    if (g->zColorCount < 1 || !g->zColors) {
        colours.clear();
        for (const QString& name : GraphPreferencesData::VIRIDIS_COLOR_MAP) colours << QColor(name);
    }
    loadCurve(g);
}

void OV3DSurface::fitLabels(int height) {
    Q3DTheme* theme = activeTheme();
    if (!theme || height <= 0) return;
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96.0;
    const double points = labelFont.pointSizeF() > 0 ? labelFont.pointSizeF() : 10.0;
    const double em = points * dpi / 72.0;
    // A label of a font of p points is 0.05 + p / 500 of the scene's units
    // high, and a digit of it comes to about 0.17 of that times the
    // drawing's height in pixels; a digit is about 0.72 of its font's em.
    const double units = 0.72 * em / (0.17 * height);
    QFont font = labelFont;
    font.setPointSizeF(std::clamp(500.0 * (units - 0.05), 4.0, 200.0));
    if (font != theme->font()) theme->setFont(font);
}

void OV3DSurface::resizeEvent(QResizeEvent* event) {
    Q3DSurface::resizeEvent(event);
    fitLabels(height());
}

void OV3DSurface::loadCurve(const qwtGraph* g) {
    if (!g) return;
    xRange.merge(bounds(g->xAxis[0].rangeMin, g->xAxis[0].rangeMax));
    yRange.merge(bounds(g->yAxis[0].rangeMin, g->yAxis[0].rangeMax));
    zRange.merge(bounds(g->zAxis.rangeMin, g->zAxis.rangeMax));
    axisX()->setRange(float(xRange.minimum), float(xRange.maximum));
    axisY()->setRange(float(zRange.minimum), float(zRange.maximum));
    axisZ()->setRange(float(yRange.minimum), float(yRange.maximum));

    QLinearGradient ramp;
    const int n = colours.size();
    for (int k = 0; k < n; ++k)
        ramp.setColorAt(n > 1 ? std::min(1.0, double(k) / (n - 1)) : 0.0, colours[k]);
    activeTheme()->setBaseGradients({ramp});

    for (int c = 0; g->curves && c < g->curveCount; ++c) {
        const qwtCurve& k = g->curves[c];
        const int N = int(k.xLength), M = int(k.yLength);
        if (N < 1 || M < 1 || !k.zData || k.zLength < uint64_t(N) * uint64_t(M)) continue;
        double x0, dx, y0, dy;
        if (k.xData && k.yData) {
            const auto* xs = static_cast<const double*>(k.xData);
            const auto* ys = static_cast<const double*>(k.yData);
            x0 = xs[0];
            dx = N > 1 ? (xs[1] - xs[0]) / (N - 1) : 0;
            y0 = ys[0];
            dy = M > 1 ? (ys[1] - ys[0]) / (M - 1) : 0;
        } else {
            x0 = g->xAxis[0].rangeMin;
            dx = N > 1 ? (g->xAxis[0].rangeMax - x0) / (N - 1) : 0;
            y0 = g->yAxis[0].rangeMin;
            dy = M > 1 ? (g->yAxis[0].rangeMax - y0) / (M - 1) : 0;
        }
        auto* rows = new QSurfaceDataArray;
        rows->reserve(M);
        for (int j = 0; j < M; ++j) {
            auto* row = new QSurfaceDataRow(N);
            for (int i = 0; i < N; ++i)
                (*row)[i].setPosition(
                    QVector3D(float(x0 + i * dx), float(k.zData[j * N + i]), float(y0 + j * dy)));
            rows->append(row);
        }
        auto* proxy = new QSurfaceDataProxy;
        proxy->resetArray(rows);
        auto* series = new QSurface3DSeries(proxy);
        series->setFlatShadingEnabled(true);
        series->setMeshSmooth(true);
        series->setDrawMode(g->surfaceWireframeShow ? QSurface3DSeries::DrawSurfaceAndWireframe
                                                    : QSurface3DSeries::DrawSurface);
        addSeries(series);
    }
}
