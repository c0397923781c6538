#include "container/graphicscontainer.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>
#include <QtDataVisualization/Q3DTheme>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageWriter>
#include <QtGui/QOpenGLContext>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtPrintSupport/QPrintPreviewDialog>
#include <QtPrintSupport/QPrinter>
#include <QtSvg/QSvgGenerator>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cmath>

#include "canvas/gfx3dwindow.h"
#include "canvas/gfxsurfacewindow.h"
#include "canvas/gfxwindowhrx.h"
#include "container/graphexportdialog.h"
#include "canvasbase/graphicsutil.h"
#include "canvas/ov3dsurface.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphshape.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "canvas/pngwriter.h"
#include "canvasbase/scenesettings.h"
#include "charts/gfxwindowcharts.h"
#include "charts/ovchart.h"
#include "charts/ovpolarchart.h"
#include "graph_records.h"
#include "plotfile/graphjsonloader.h"

namespace {

// To the nearest integer, halves away from zero.
int nearest(double v) {
    return static_cast<int>(std::lround(v));
}

// Whether every pixel of an image with an alpha channel is opaque.
bool opaque(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

// The integer rectangle whose right and bottom edges are the last pixels
// inside the rectangle.
QRect innerRect(const QRectF& r) {
    return QRect(QPoint(nearest(r.x()), nearest(r.y())),
                 QPoint(nearest(r.x() + r.width()) - 1, nearest(r.y() + r.height()) - 1));
}

double millimetresPerUnit(int units, int dpi) {
    switch (units) {
    case GraphicsContainer::Millimeters:
        return 1;
    case GraphicsContainer::Inches:
        return 25.4;
    case GraphicsContainer::Pixels:
        return 25.4 / dpi;
    default:
        return 10;
    }
}

int screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInch()) : 96;
}

// Shows the wait cursor for as long as it lives.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const char* const documentTitle = "ORVIK Graph";

} // namespace

GraphicsContainer::GraphicsContainer(QWidget* parent)
    : QMainWindow(parent), exportSettings(new GraphExportDialog(this)) {}

OVGraphicsView* GraphicsContainer::view() const {
    return qobject_cast<OVGraphicsView*>(centralWidget());
}

Gfx3DWindow* GraphicsContainer::surface() const {
    return qobject_cast<Gfx3DWindow*>(centralWidget());
}

OVGraphicsView* GraphicsContainer::create2DView() {
    // The scene belongs to its view, so replacing the central widget deletes
    // the old canvas with everything on it.
    auto* scene = new OVGraphicsScene;
    connect(scene, &OVGraphicsScene::requestCopyToClipboard, this,
            &GraphicsContainer::copyToClipboard);
    auto* view = new OVGraphicsView(scene, this);
    scene->setParent(view);
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    connect(view, &OVGraphicsView::sceneSizeUpdated, this, &GraphicsContainer::sceneSizeUpdated);
    emit sceneChanged(scene);
    // The old canvas goes now, not at the next turn of the event loop: the
    // terminal programs run none.
    delete takeCentralWidget();
    setCentralWidget(view);
    view->setGeometry(QRect(QPoint(0, 0), size()));
    scene->setSceneRect(0, 0, width(), height());
    return view;
}

namespace {

// Surfaces are drawn through OpenGL, and the toolkit's surface fails inside
// its constructor on a platform without it (offscreen), and ends the
// program on one whose desktop OpenGL is older than 2.1 (a remote or
// software display may give 1.4 or 2.0): there a surface is drawn by the
// canvas's own painter instead.
bool surfacesAvailable() {
    static const bool available = [] {
        QOpenGLContext context;
        if (!context.create()) return false;
        return context.isOpenGLES() || context.format().version() >= qMakePair(2, 1);
    }();
    return available;
}

} // namespace

GfxWindow* GraphicsContainer::createGraph(int graphType) {
    GfxWindow* window = nullptr;
    // Surfaces and pictures have windows of their own; polar graphs and
    // every other 2-D type are charts.
    if (graphType == GRAPH_SURFACE && surfacesAvailable())
        window = new Gfx3DWindow;
    else if (graphType == GRAPH_SURFACE)
        window = new GfxSurfaceWindow;
    else if (graphType == GRAPH_SURFACE_2D)
        window = new GfxWindowHrx;
    else if (graphType == GRAPH_POLAR)
        window = new GfxWindowCharts<OVPolarChart>;
    else if (GraphicsUtil::graphCategory(graphType) != GraphicsUtil::NoCategory)
        window = new GfxWindowCharts<OVChart>;
    if (window) connect(window, &GfxWindow::updateTitle, this, &GraphicsContainer::titleChanged);
    return window;
}

namespace {

// The canvas size a record asks for.
void applyCanvasSize(OVGraphicsView* view, const qwtGraph* graph) {
    switch (graph->canvasUnits) {
    case 0:
        return;
    case 1:
        view->setFixedAspectRatio(false);
        view->setFixedScene(false);
        return;
    default:
        break;
    }
    view->setFixedAspectRatio(false);
    view->setFixedScene(true);
    if (graph->canvasUnits == 2)
        view->setUnit(OVUnitGraphicsView::Pixels);
    else if (graph->canvasUnits == 3)
        view->setUnit(OVUnitGraphicsView::Millimeters);
    else if (graph->canvasUnits == 4)
        view->setUnit(OVUnitGraphicsView::Inches);
    if (graph->canvasDpi > 0) view->setDpi(graph->canvasDpi);
    view->setSceneWidth(graph->canvasWidth);
    view->setSceneHeight(graph->canvasHeight);
}

} // namespace

GfxWindow* GraphicsContainer::addGraph(const qwtGraph* graph, const SceneSettings* settings) {
    if (!graph || !graph->curves || graph->curveCount < 1) return nullptr;
    // An earlier surface goes before the new one is made: a surface made
    // while another still lives lost its box, grid and tick numbers once
    // the earlier one was deleted, in the window and in every export.
    if (graph->curves[0].graphType == GRAPH_SURFACE && surface()) delete takeCentralWidget();
    GfxWindow* window = createGraph(graph->curves[0].graphType);
    if (!window) return nullptr;
    // The next export starts from the canvas as it is now.
    exportSettings->reset();
    if (auto* surfaceWindow = qobject_cast<Gfx3DWindow*>(window)) {
        // A surface fills the container alone: it replaces the canvas with
        // all its graphs, or the earlier surface.
        delete takeCentralWidget();
        setCentralWidget(surfaceWindow);
        surfaceWindow->processGraph(graph);
        emit graphAdded();
        return window;
    }
    if (surface()) delete takeCentralWidget();
    // A surface painted on the canvas (where no OpenGL surface can be made)
    // fills the container alone as well: it starts a fresh canvas, and so
    // does the next graph after it. One read back from a graph file keeps
    // the place the file gives it.
    const bool paintedSurface = qobject_cast<GfxSurfaceWindow*>(window) != nullptr;
    if (!settings && (paintedSurface || qobject_cast<GfxSurfaceWindow*>(last2DWindow())))
        delete takeCentralWidget();
    OVGraphicsView* canvas = view();
    if (!canvas) canvas = create2DView();
    applyCanvasSize(canvas, graph);
    OVGraphicsScene* scene = canvas->graphicsScene();
    // Around the painted surface the canvas shows the graph's background,
    // as the whole OpenGL window does.
    if (paintedSurface && !settings)
        scene->setBackgroundBrush(GraphicsUtil::getColor(graph->bkgColor, Qt::white));
    OVProxyWidget* item = nullptr;
    if (settings) {
        scene->setTempFileOptions(settings);
        item = scene->addGraphicItem(window, OVProxyWidget::GraphItem,
                                     QPointF(settings->x, settings->y),
                                     QSizeF(settings->w, settings->h));
        item->setPairId(settings->pairId);
    } else {
        scene->setLoadingFile(false);
        scene->currentItem = nullptr;
        const QPointF at = paintedSurface ? QPointF(0, 0) : QPointF(graph->layoutX, graph->layoutY);
        const QSizeF extent =
            paintedSurface ? QSizeF(1, 1) : QSizeF(graph->layoutWidth, graph->layoutHeight);
        item = scene->addGraphicItem(window, OVProxyWidget::GraphItem, at, extent);
    }
    // A pan or a zoom moves the data under the annotations pinned to it:
    // the item's layout re-places them on their points.
    if (auto* charts = qobject_cast<AbstractGfxWindowCharts*>(window); charts && item)
        if (auto* chart = qobject_cast<OVChart*>(charts->qchart())) {
            connect(chart, &OVChart::panning, item, &OVProxyWidget::smartResize);
            connect(chart, &OVChart::zooming, item, &OVProxyWidget::smartResize);
        }
    window->processGraph(graph);
    scene->setLoadingFile(false);
    emit graphAdded();
    return window;
}

GfxWindow* GraphicsContainer::lastWindow() const {
    if (Gfx3DWindow* s = surface()) return s;
    return last2DWindow();
}

GfxWindow2D* GraphicsContainer::last2DWindow() const {
    const OVGraphicsView* canvas = view();
    if (!canvas || !canvas->graphicsScene()) return nullptr;
    GfxWindow2D* window = canvas->graphicsScene()->lastGraphWindow;
    // A deleted graph item is hidden (its deletion can be undone) or gone.
    if (!window) return nullptr;
    const OVProxyWidget* item = window->proxyItem();
    return item && item->isVisible() ? window : nullptr;
}

bool GraphicsContainer::canAdd(const qwtGraph* graph) const {
    if (!graph || isEmpty()) return false;
    const GfxWindow* window = lastWindow();
    return window && !GraphicsUtil::validateGraphCompatibility(graph, window->graph());
}

int GraphicsContainer::similarGraphCount(const qwtGraph* graph) const {
    if (!canAdd(graph) || !graph->curves || graph->curveCount < 1) return 0;
    return lastWindow()->similarGraphCount(graph->curves[0].graphType);
}

int GraphicsContainer::existingCurveCount(const qwtGraph* graph) const {
    if (!canAdd(graph) || !graph->curves || graph->curveCount < 1) return 0;
    return lastWindow()->graphCount(graph->curves[0].graphType);
}

void GraphicsContainer::renderNow() {
    if (OVGraphicsView* canvas = view()) canvas->updateGraphics();
}

void GraphicsContainer::renderGraph(QPainter* painter, const QSizeF& size) {
    if (isEmpty() || !painter || !painter->isActive() || size.width() <= 0 || size.height() <= 0)
        return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    Gfx3DWindow* surfaceWindow = surface();
    OVGraphicsView* canvas = view();
    const QColor background = surfaceWindow
                                  ? surfaceWindow->plot()->activeTheme()->backgroundColor()
                                  : canvas->scene()->backgroundBrush().color();
    const QSize whole(nearest(size.width()), nearest(size.height()));
    painter->save();
    // Source mode, so that a transparent background replaces what the
    // device held instead of blending over it.
    const QPainter::CompositionMode mode = painter->compositionMode();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRect(QPoint(0, 0), whole), background);
    painter->setCompositionMode(mode);
    painter->restore();
    if (surfaceWindow) {
        surfaceWindow->renderGraph(painter, whole, surfaceTextScale);
        return;
    }

    const QRectF sceneRect = canvas->scene()->sceneRect();
    const double sx = size.width() / sceneRect.width();
    const double sy = size.height() / sceneRect.height();
    QList<QGraphicsItem*> items = canvas->items();
    // The view lists topmost first; reversed and stably sorted, equal
    // z-values keep the reverse of that order.
    std::reverse(items.begin(), items.end());
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](const QGraphicsItem* i) { return !i->isVisible(); }),
                items.end());
    std::stable_sort(
        items.begin(), items.end(),
        [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    canvas->setUpdatesEnabled(false);
    for (QGraphicsItem* i : items) {
        auto* item = dynamic_cast<OVProxyWidget*>(i);
        // Legends and items pinned to data points are drawn by their graph
        // window.
        if (!item || item->itemType() == OVProxyWidget::LegendItem ||
            item->testItemAttribute(OVProxyWidget::UsesDataPoints))
            continue;
        const QRectF bounds = item->sceneBoundingRect();
        const QRectF target(bounds.x() * sx, bounds.y() * sy, bounds.width() * sx,
                            bounds.height() * sy);
        switch (item->itemType()) {
        case OVProxyWidget::GraphItem:
            if (auto* window = qobject_cast<GfxWindow2D*>(item->widget()))
                window->renderPlot(painter, target, sx, sy);
            break;
        case OVProxyWidget::ShapeItem:
            if (auto* shape = qobject_cast<OVGraphShape*>(item->widget())) {
                shape->setGeometry(innerRect(target));
                shape->renderShape(painter, true);
                shape->setGeometry(innerRect(bounds));
            }
            break;
        case OVProxyWidget::TextItem:
            if (auto* text = qobject_cast<OVGraphTextItem*>(item->widget()))
                text->renderCustom(painter, target.topLeft());
            break;
        default:
            break;
        }
    }
    canvas->setUpdatesEnabled(true);
    painter->end();
}

QImage GraphicsContainer::renderImage(const QSizeF& size, int ratio) {
    return renderImage(size, ratio, 1.0);
}

QImage GraphicsContainer::renderImage(const QSizeF& size, int ratio, double scale) {
    if (isEmpty()) return QImage();
    QSizeF s = size;
    if (s.width() <= 0 || s.height() <= 0)
        s = is3D() ? surface()->sceneSize() : view()->scene()->sceneRect().size();
    const int r = ratio > 0 ? ratio : devicePixelRatio();
    QImage image(nearest(s.width() * scale * r), nearest(s.height() * scale * r),
                 QImage::Format_ARGB32);
    // Past the raster engine's limits there is no image to draw into.
    if (image.isNull()) return image;
    image.setDevicePixelRatio(r);
    // Scaled, the background that the drawing fills to its whole pixels
    // may end inside the image's last pixels: they are the background too.
    if (scale != 1.0 && !is3D()) image.fill(view()->scene()->backgroundBrush().color());
    QPainter painter(&image);
    // (A painter given any scale, even 1, draws through a world
    // transform, which places some lines a pixel off.)
    if (scale != 1.0) painter.scale(scale, scale);
    renderGraph(&painter, s);
    return image;
}

QString GraphicsContainer::exportToFile(const QString& fileName, double width, double height,
                                        int units, int dpi) {
    if (isEmpty()) return QString();
    QSizeF millimetres, pixels;
    double scale = 1.0, surfaceScale = 1.0;
    // A side of zero, or one that makes no size, asks for the canvas as it
    // is.
    const auto none = [](double v) { return v <= 0 || std::abs(v) <= 1e-12; };
    if (none(width) || none(height)) {
        if (is3D()) {
            dpi = screenDpi();
            pixels = surface()->sceneSize();
        } else {
            dpi = static_cast<int>(view()->dpi());
            if (dpi <= 0) dpi = screenDpi();
            pixels = view()->scene()->sceneRect().size();
        }
        millimetres = pixels * 25.4 / dpi;
    } else {
        if (dpi <= 0) dpi = screenDpi();
        const double factor = millimetresPerUnit(units, dpi);
        millimetres = QSizeF(width * factor, height * factor);
        pixels = millimetres * dpi / 25.4;
        // A graph is laid out in the screen's pixels, its texts in points
        // at the screen's dots per inch. At another resolution it is laid
        // out at the size the picture has on the screen and drawn scaled
        // by the ratio of the two, texts, lines and margins alike, in
        // every format: a text keeps its size in points at the export's
        // resolution. Within a twentieth of the screen's, the picture is
        // the screen's drawing itself, its lines on whole pixels.
        const double ratio = dpi / double(screenDpi());
        if (std::abs(ratio - 1) >= 0.05) {
            if (is3D())
                surfaceScale = ratio;
            else
                scale = ratio;
        }
    }
    // A surface draws its picture at the size asked, its texts scaled.
    struct SurfaceScale {
        double& held;
        SurfaceScale(double& held, double scale) : held(held) { held = scale; }
        ~SurfaceScale() { held = 1.0; }
    } surfaceTexts(surfaceTextScale, surfaceScale);
    // The size the graph is laid out at, and the resolution of the device
    // it is drawn on: the screen's. (Rounded to a millionth of a pixel, so
    // that a whole number of inches does not fall short of its whole
    // pixels.)
    const auto fine = [](double v) { return std::round(v * 1e6) / 1e6; };
    const QSizeF laid =
        scale == 1.0 ? pixels : QSizeF(fine(pixels.width() / scale), fine(pixels.height() / scale));
    const int laidDpi = scale == 1.0 ? dpi : screenDpi();

    const WaitCursor wait;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "pdf") {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setFullPage(true);
        printer.setDocName(documentTitle);
        printer.setOutputFileName(fileName);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Drawn at the screen's resolution: the page's measures make it
        // the export's size.
        printer.setResolution(laidDpi);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        // Exact: a size near a standard paper keeps its own measures.
        printer.setPageSize(
            QPageSize(millimetres, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        QPainter painter;
        if (!painter.begin(&printer))
            return tr("Could not open file '%1' for writing. Check permissions and try again.")
                .arg(fileName);
        renderGraph(&painter, laid);
        return QString();
    }
    if (suffix == "svg") {
        // The generator says nothing when it cannot write: the file is
        // opened here, so that a refusal reaches the caller.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return tr("Could not open file '%1' for writing. Check permissions and try again.")
                .arg(fileName);
        QSvgGenerator generator;
        generator.setTitle(documentTitle);
        generator.setOutputDevice(&file);
        // The file's measures are the picture's pixels at the export's
        // resolution, its coordinates those pixels; the graph is written at
        // the screen's resolution, at which its texts were laid out, and
        // scaled.
        const QSize whole(nearest(pixels.width()), nearest(pixels.height()));
        generator.setSize(scale == 1.0 ? whole
                                       : QSize(nearest(laid.width()), nearest(laid.height())));
        generator.setViewBox(QRect(QPoint(0, 0), whole));
        generator.setResolution(laidDpi);
        QPainter painter(&generator);
        if (scale != 1.0) painter.scale(scale, scale);
        renderGraph(&painter, laid);
        return QString();
    }
    const QByteArray format = suffix.toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return tr("Unable to save file with extension: ") + suffix;
    QImage image = renderImage(laid, 1, scale);
    if (image.isNull()) return tr("File export failed");
    const int dotsPerMeter = nearest(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // An opaque picture is written without an alpha channel: the same
    // pixels in three bytes each instead of four, which the writer
    // compresses in less time.
    const bool solid = opaque(image);
    if (format == "png")
        return ovgraphics::writePng(image, fileName, !solid) ? QString() : tr("File export failed");
    if (solid) image = image.convertToFormat(QImage::Format_RGB32);
    QImageWriter writer(fileName, format);
    if (!writer.write(image)) return tr("File export failed");
    return QString();
}

QString GraphicsContainer::saveToFile(const QString& fileName, double width, double height,
                                      int units, int dpi) {
    if (QFileInfo(fileName).suffix().toLower() == "plot") return saveToPlot(fileName);
    return exportToFile(fileName, width, height, units, dpi);
}

void GraphicsContainer::writeJson(QJsonObject& o) const {
    if (isEmpty()) return;
    o["version"] = 2;
    if (Gfx3DWindow* surfaceWindow = surface()) {
        QJsonObject graph;
        surfaceWindow->writeJson(graph);
        o["graphs"] = QJsonArray{graph};
        return;
    }
    const OVGraphicsView* canvas = view();
    QJsonObject scene;
    canvas->writeJson(scene);
    o["scene"] = scene;
    QJsonArray graphs, shapes, labels;
    for (const OVProxyWidget* item : canvas->proxyItems(
             OVProxyWidget::GraphItem | OVProxyWidget::ShapeItem | OVProxyWidget::TextItem)) {
        QJsonObject entry;
        item->writeJson(entry);
        if (auto* window = qobject_cast<GfxWindow*>(item->widget())) {
            window->writeJson(entry);
            graphs.append(entry);
        } else if (auto* shape = qobject_cast<OVGraphShape*>(item->widget())) {
            shape->writeJson(entry);
            shapes.append(entry);
        } else if (auto* text = qobject_cast<OVGraphTextItem*>(item->widget())) {
            text->writeJson(entry);
            labels.append(entry);
        }
    }
    o["graphs"] = graphs;
    QJsonObject items;
    if (!shapes.isEmpty()) items["shapes"] = shapes;
    if (!labels.isEmpty()) items["labels"] = labels;
    if (!items.isEmpty()) o["items"] = items;
}

QStringList GraphicsContainer::readJson(const QJsonObject& o) {
    GraphFileContents contents;
    contents.document = o;
    contents.document.remove(QStringLiteral("graphs"));
    if (o.value("graphs").isArray()) {
        auto* loader = new GraphJSONLoader(this);
        contents.graphs =
            loader->readGraphs(o.value("graphs").toArray(), o.value("version").toInt(0));
    }
    return readGraphFile(contents);
}

QStringList GraphicsContainer::readGraphFile(GraphFileContents& contents) {
    QStringList refused;
    const QJsonObject& o = contents.document;
    const int version = o.value("version").toInt(0);
    if (o.value("scene").isObject()) {
        OVGraphicsView* canvas = view();
        if (!canvas) canvas = create2DView();
        canvas->readJson(o.value("scene").toObject(), version);
    }
    int number = 0;
    for (const auto& [graph, settings] : contents.graphs) {
        ++number;
        const QString reason = GraphJSONLoader::refusal(graph);
        if (reason.isEmpty())
            addGraph(graph, &settings);
        else
            refused << tr("graph %1: %2").arg(number).arg(reason);
        GraphicsUtil::clearGraph(graph);
    }
    contents.graphs.clear();
    if (view() && o.value("items").isObject())
        view()->graphicsScene()->readJsonItems(o.value("items").toObject(), version);
    renderNow();
    return refused;
}

QString GraphicsContainer::saveToPlot(const QString& fileName) const {
    // Written beside the file and renamed over it only when whole, so that
    // a failed write leaves an earlier file as it was. Unbuffered, so that a
    // short write shows in the count write returns: flushed from a buffer at
    // commit, the rest of a partly written block would be lost unreported.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return tr("Can't open file '%1' for writing. Please check permissions").arg(fileName);
    QJsonObject document;
    writeJson(document);
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Compact);
    if (file.write(bytes) != bytes.size() || !file.commit()) return tr("File export failed");
    return QString();
}

void GraphicsContainer::copyToClipboard() {
    if (isEmpty()) return;
    QGuiApplication::clipboard()->setImage(renderImage(QSizeF(-1, -1)), QClipboard::Clipboard);
}

void GraphicsContainer::print() {
    if (isEmpty()) return;
    // A surface prints at the size chosen in the export settings; a canvas
    // at its own.
    const OVUnitGraphicsView* source = view();
    if (!source) {
        if (exportSettings->exec(true) != QDialog::Accepted) return;
        source = exportSettings->previewView();
    }
    QPrinter printer(QPrinter::ScreenResolution);
    const QSizeF size = source->scene()->sceneRect().size();
    printWidth = size.width();
    printHeight = size.height();
    printFixedSize = source->fixedScene();
    if (printFixedSize) printer.setResolution(static_cast<int>(source->dpi()));
    printer.setCreator(QString("ORVIK %1.%2").arg(26).arg(1));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &GraphicsContainer::doPrint);
    // The dialog prints through paintRequested before it ends accepted;
    // printing again here would make a second job.
    dialog.exec();
}

void GraphicsContainer::doPrint(QPrinter* printer) {
    QPainter painter;
    if (!printer || !painter.begin(printer)) return;
    if (printFixedSize)
        renderGraph(&painter, QSizeF(printWidth, printHeight));
    else
        renderGraph(&painter, painter.viewport().size());
}

void GraphicsContainer::focusInEvent(QFocusEvent* event) {
    emit receivingFocus(this);
    QMainWindow::focusInEvent(event);
}
