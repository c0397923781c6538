#include "canvas/gfxwindow2d.h"

#include <QtGui/QImageWriter>

#include "canvasbase/graphicsutil.h"
#include "chartinterface/iovchart.h"

GfxWindow2D::GfxWindow2D(QWidget* parent) : GfxWindow(Gfx2DWin, parent) {}

GfxWindow2D::~GfxWindow2D() {
    delete chartPtr;
}

void GfxWindow2D::setChart(IOVChart* chart) {
    if (chart == chartPtr) return;
    delete chartPtr;
    chartPtr = chart;
}

void GfxWindow2D::applySetting(GraphSettingsField setting, const QVariant& value, int index) {
    // A range edit moves its own bound; the other stays where the axis
    // shows it, also while the axis still finds its range from the data (a
    // record range of equal bounds). Both go to the record, from which the
    // refresh below rebuilds the axis.
    const bool range = setting >= XAxisRangeMin && setting <= YAxisRangeMax;
    if (range && graph() && (index == 0 || index == 1)) {
        const bool x = setting <= XAxisRangeMax;
        const bool low = setting == XAxisRangeMin || setting == YAxisRangeMin;
        const plotAxis& held = x ? graph()->xAxis[index] : graph()->yAxis[index];
        double lo = held.rangeMin, hi = held.rangeMax;
        if (lo == hi) {
            const Qt::Alignment at =
                (x ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS).at(index);
            const Range shown = realAxisRange(at);
            lo = recordAxisValue(at, shown.minValue());
            hi = recordAxisValue(at, shown.maxValue());
        }
        (low ? lo : hi) = value.toDouble();
        GfxWindow::applySetting(x ? XAxisRangeMin : YAxisRangeMin, lo, index);
        GfxWindow::applySetting(x ? XAxisRangeMax : YAxisRangeMax, hi, index);
        emit needRefresh(proxyItem());
        return;
    }
    GfxWindow::applySetting(setting, value, index);
    // A legend switched on for curves that name none would be an empty
    // frame: each curve takes the name the settings give it ("Curve 1",
    // "Curve 2", ...) and the graph is drawn again with its legend.
    if (setting == LegendEnabled && value.toBool() && nameUnnamedCurves()) {
        emit needRefresh(proxyItem());
        return;
    }
    if (setting > StartFullRefreshSettings)
        emit needRefresh(proxyItem());
    else if (chartPtr)
        chartPtr->applySetting(setting, value, index);
}

bool GfxWindow2D::nameUnnamedCurves() {
    qwtGraph* g = graph();
    if (!g || !g->curves || g->curveCount < 1) return false;
    for (int i = 0; i < g->curveCount; ++i) {
        const qwtCurve& c = g->curves[i];
        if (c.legText[0] != '\0' || c.graphType == GRAPH_CONTOUR) return false;
    }
    for (int i = 0; i < g->curveCount; ++i) {
        const QByteArray name = QStringLiteral("Curve %1").arg(i + 1).toUtf8();
        qstrncpy(g->curves[i].legText, name.constData(), sizeof g->curves[i].legText);
    }
    return true;
}

void GfxWindow2D::loadGraph() {
    if (chartPtr) {
        chartPtr->setLegendVisible(false);
        chartPtr->loadGraph(graph());
    }
    applyGraphSettings(graph());
    GfxWindow::loadGraph();
}

int GfxWindow2D::graphCount(int graphType) const {
    return chartPtr ? chartPtr->graphCount(graphType) : 0;
}

bool GfxWindow2D::canResetZoom() const {
    return chartPtr && chartPtr->canResetZoom();
}

void GfxWindow2D::resetZoom() {
    if (chartPtr) chartPtr->resetZoom();
}

void GfxWindow2D::addCurvesExec(const qwtGraph* graph) {
    if (!graph || !graph->curves) return;
    QList<const qwtCurve*> curves;
    for (int i = 0; i < graph->curveCount; ++i) {
        if (graph->curves[i].graphType == GRAPH_POLAR) return;
        curves << &graph->curves[i];
    }
    if (chartPtr) chartPtr->addCurves(this->graph(), curves);
    if (graph->applySettingsOnAdd) applyGraphSettings(graph);
}

void GfxWindow2D::applyGraphSettings(const qwtGraph* graph) {
    for (GraphSettingsField f :
         {TitleFont, TitleColor, TitleInterpreter, TitleCaption, GeneralBGColor})
        applySingleGraphSetting(f, 0, graph);
    // Every axis setting, first for axis 0 and then for axis 1.
    for (int axis = 0; axis < 2; ++axis)
        GraphicsPropertyManager::apply(
            [&](GraphicsPropertyManager::GraphicsProperty p, int) {
                applySingleGraphSetting(GraphSettingsField(p), axis, graph);
            },
            GraphicsPropertyManager::ApplyTargetXAxis | GraphicsPropertyManager::ApplyTargetYAxis,
            0);
}

QStringList GfxWindow2D::getExportFormatList() {
    QStringList formats;
    for (const QByteArray& f : QImageWriter::supportedImageFormats()) formats << QString(f);
    formats << "pdf"
            << "svg";
    return formats;
}
