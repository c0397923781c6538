#include "canvas/gfxwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVector>
#include <QtWidgets/QGraphicsProxyWidget>

#include <cstring>

#include "canvas/graphicsutil.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovproxywidget.h"
#include "preferences/graphpreferencesdata.h"

QMap<QString, Qt::Alignment> GfxWindow::ALIGN_MAP;

namespace {
// Names untitled graphs across every window of the process.
int untitledCounter = 1;

void copyField(char* to, const char* from, size_t size) {
    size_t n = strnlen(from, size - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}
} // namespace

GfxWindow::GfxWindow(GfxWindowType type, QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()), type(type) {
    setStyleSheet("background: transparent");
}

GfxWindow::~GfxWindow() {
    GraphicsUtil::clearGraph(record);
}

void GfxWindow::processGraph(const qwtGraph* graph) {
    attributes.clear();
    checkStoreCurveAttributes(graph);
    offset = GraphicsUtil::countGraphAttributeOffset(graph, -1);
    GraphicsUtil::copyGraph(record, graph);
    if (graph && graph->usePreferences)
        GraphPreferencesData::instance()->applyGraphPreferences(record, QString(), 0);
    QString title =
        graph ? QString::fromUtf8(graph->title.text,
                                  int(strnlen(graph->title.text, sizeof graph->title.text)))
              : QString();
    if (title.isEmpty()) title = QString("Graph %1").arg(untitledCounter++);
    emit updateTitle(title);
    setUpdatesEnabled(false);
    loadGraph();
    setUpdatesEnabled(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GfxWindow::checkStoreCurveAttributes(const qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1 || graph->curves[0].graphType < 1) return;
    if (graph->curveAttributes && graph->curveAttributeCount > 0) {
        storeCurveAttributes(graph, true);
        return;
    }
    // Otherwise the style curves of the category's profile.
    const QString theme = GraphicsUtil::graphProfileThemeFromType(graph->curves[0].graphType);
    const QMap<QString, GraphProfile> profiles = GraphPreferencesData::instance()->profiles();
    const auto found = profiles.find(theme.toLower());
    if (found == profiles.end() || !found->graph || !found->graph->curves ||
        found->graph->curveCount < 1)
        return;
    const qwtGraph* style = found->graph;
    QVector<qwtCurve> curves(style->curves, style->curves + style->curveCount);
    curves[0].graphType = graph->curves[0].graphType;
    qwtGraph temporary{};
    temporary.curves = curves.data();
    temporary.curveCount = curves.size();
    temporary.curveAttributes = curves.data();
    temporary.curveAttributeCount = curves.size();
    storeCurveAttributes(&temporary, attributes.isEmpty());
}

void GfxWindow::storeCurveAttributes(const qwtGraph* graph, bool replaceGeneral) {
    if (!graph || !graph->curves || graph->curveCount < 1) return;
    const int category = GraphicsUtil::graphCategory(graph->curves[0].graphType);
    QList<qwtCurve> list;
    for (int i = 0; graph->curveAttributes && i < graph->curveAttributeCount; ++i)
        list << graph->curveAttributes[i];
    attributes[category] = list;
    if (replaceGeneral) {
        offset = 0;
        attributes[0] = list;
    }
}

int GfxWindow::similarGraphCount(int graphType) const {
    return GraphicsUtil::countGraphAttributeOffset(record, graphType);
}

int GfxWindow::graphCount(int) const {
    return record ? record->curveCount : 0;
}

void GfxWindow::addCurves(qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1) return;
    if (!record) {
        processGraph(graph);
        return;
    }
    const int n = graph->curveCount;
    const int m = record->curveCount;
    // Grow the curve array, moving the existing curves (their arrays move
    // with them).
    auto* grown = new qwtCurve[m + n]();
    if (m > 0) std::copy(record->curves, record->curves + m, grown);
    delete[] record->curves;
    record->curves = grown;

    const int shift = graphCount(-1);
    for (int i = 0; i < n; ++i)
        graph->curves[i].groupId = int16_t(graph->curves[i].groupId + shift);
    const int similar = similarGraphCount(graph->curves[0].graphType);
    if (similar == 0 || !graph->usePreferences) checkStoreCurveAttributes(graph);
    if (graph->usePreferences) {
        const int category = GraphicsUtil::graphCategory(graph->curves[0].graphType);
        const QList<qwtCurve> styles = attributes.value(category);
        if (!attributes.contains(category)) {
            GraphPreferencesData::instance()->applyGraphPreferences(graph, QString(), 0);
            checkStoreCurveAttributes(graph);
        } else if (!styles.isEmpty()) {
            const int k = styles.size();
            for (int i = 0; i < n; ++i) {
                qwtCurve& c = graph->curves[i];
                const int s = c.graphType == GRAPH_BOX ? similar : similar + i;
                const qwtCurve& e = styles[s % k];
                c.fillPattern = e.fillPattern;
                c.lineStyle = e.lineStyle;
                c.lineSymbol = e.lineSymbol;
                c.symbolSize = e.symbolSize;
                c.symbolThick = e.symbolThick;
                c.barStacked = e.barStacked;
                c.barWidth = e.barWidth;
                c.jitterRange = e.jitterRange;
                c.boxGroupSpacing = e.boxGroupSpacing;
            }
        }
        graph->legendTitle = record->legendTitle;
        graph->legendItem = record->legendItem;
        memcpy(graph->legendBgColor, record->legendBgColor, sizeof graph->legendBgColor);
        graph->legendOpacity = record->legendOpacity;
        graph->legendBorder = record->legendBorder;
        graph->legendEnabled = record->legendEnabled;
        graph->legendPositionVertical = record->legendPositionVertical;
        graph->legendPositionHorizontal = record->legendPositionHorizontal;
        graph->legendPositionInside = record->legendPositionInside;
        graph->legendPositionOrientation = record->legendPositionOrientation;
        const QList<qwtCurve> general = attributes.value(0);
        if (!general.isEmpty()) {
            const int k = general.size();
            for (int i = 0; i < n; ++i) {
                qwtCurve& c = graph->curves[i];
                const int t = c.graphType == GRAPH_BOX ? 0 : i;
                const qwtCurve& e = general[(offset + t) % k];
                copyField(c.lineColor, e.lineColor, sizeof c.lineColor);
                copyField(c.symbolLineColor, e.symbolLineColor, sizeof c.symbolLineColor);
                copyField(c.fillColor, e.fillColor, sizeof c.fillColor);
                c.fillOpacity = e.fillOpacity;
                c.lineThick = e.lineThick;
                c.whichXAxis = e.whichXAxis;
                c.whichYAxis = e.whichYAxis;
                if (offset + t < k)
                    copyField(c.legText, e.legText, sizeof c.legText);
                else
                    c.legText[0] = '\0';
            }
        }
    }
    offset += GraphicsUtil::countGraphAttributeOffset(graph, -1);
    GraphicsUtil::copyCurves(record, graph, m);
    record->curveCount = m + n;
    record->layoutMode = graph->layoutMode;
    record->layoutX = graph->layoutX;
    record->layoutY = graph->layoutY;
    record->layoutWidth = graph->layoutWidth;
    record->layoutHeight = graph->layoutHeight;
    setUpdatesEnabled(false);
    addCurvesExec(graph);
    setUpdatesEnabled(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GfxWindow::applySetting(GraphSettingsField setting, const QVariant& value, int index) {
    GraphicsPropertyManager::writeSetting(
        record, value, GraphicsPropertyManager::GraphicsProperty(setting), index);
}

void GfxWindow::applySingleGraphSetting(GraphSettingsField setting, int index,
                                        const qwtGraph* graph) {
    const QVariant value = GraphicsPropertyManager::readSetting(
        graph ? graph : record, GraphicsPropertyManager::GraphicsProperty(setting), index);
    applySetting(setting, value, index);
}

OVProxyWidget* GfxWindow::proxyItem() const {
    return qobject_cast<OVProxyWidget*>(graphicsProxyWidget());
}

void GfxWindow::loadGraph() {
    OVProxyWidget* item = proxyItem();
    auto* scene = item ? qobject_cast<OVGraphicsScene*>(item->scene()) : nullptr;
    if (!scene) return;
    if (!scene->isLoadingFile()) {
        const QPointF pos = item->manualPosition();
        const QSizeF size = item->manualSize();
        const double factor = pos == QPointF(0, 0) && size == QSizeF(1, 1) ? 0.95 : 0.9;
        const QSizeF shrunk = size * factor;
        const QPointF centred =
            pos + QPointF(size.width() - shrunk.width(), size.height() - shrunk.height()) * 0.5;
        item->setManualRect(QRectF(centred, shrunk));
    }
    if (OVGraphicsView* view = scene->firstView()) view->updateGraphics();
    if (scene->isLoadingFile()) {
        if (scene->pendingZValue() >= 0) item->setZValue(scene->pendingZValue());
        return;
    }
    item->setZValue(scene->maxZOrderValue());
    emit requestCollisionCheck(item, record ? record->layoutMode : 0);
}
