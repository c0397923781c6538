/*
 * Holds at most one canvas view as the window's central widget and exports its scene to an image
 * file. The central widget is the only record of the canvas: view() reads it back, and isEmpty()
 * and saveToFile() go through view(). create2DView() builds a scene and a view, announces the
 * scene and then swaps out the old canvas. The scene rectangle it sets is the size saveToFile()
 * falls back on when the caller gives no width or height.
 */
#include "canvas/graphicscontainer.h"

#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

#include <cmath>

#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"

GraphicsContainer::GraphicsContainer(QWidget* parent) : QMainWindow(parent) {}

OVGraphicsView* GraphicsContainer::view() const {
    return qobject_cast<OVGraphicsView*>(centralWidget());
}

bool GraphicsContainer::isEmpty() const {
    return view() == nullptr;
}

OVGraphicsView* GraphicsContainer::create2DView() {
    // The scene belongs to its view, so replacing the central widget deletes
    // the old canvas with everything on it.
    auto* scene = new OVGraphicsScene;
    auto* view = new OVGraphicsView(scene, this);
    scene->setParent(view);
    connect(view, &OVGraphicsView::sceneSizeUpdated, this, &GraphicsContainer::sceneSizeUpdated);
    // Sent while the old canvas still exists and view() still returns it, so a receiver can let go
    // of the old scene before it is deleted below.
    emit sceneChanged(scene);
    // The old canvas goes now, not at the next turn of the event loop: the
    // terminal programs run none.
    delete takeCentralWidget();
    setCentralWidget(view);
    // The size is set by hand because a window that is not shown need not have laid out its
    // central widget; view and scene start with the container's size.
    view->setGeometry(QRect(QPoint(0, 0), size()));
    scene->setSceneRect(0, 0, width(), height());
    return view;
}

namespace {

// A length in the given units as pixels at dpi; -1 for unknown units.
double toPixels(double value, int units, double dpi) {
    // For example, 16 cm at 300 dpi is 16 / 2.54 * 300, about 1889.8 pixels; the caller rounds.
    // The -1 for unknown units fails the caller's minimum of one pixel and so ends in its size
    // error.
    switch (units) {
    case GraphicsContainer::Centimeters:
        return value / 2.54 * dpi;
    case GraphicsContainer::Millimeters:
        return value / 25.4 * dpi;
    case GraphicsContainer::Inches:
        return value * dpi;
    case GraphicsContainer::Pixels:
        return value;
    default:
        return -1;
    }
}

} // namespace

QString GraphicsContainer::saveToFile(const QString& fileName, double width, double height,
                                      int units, int dpi) const {
    const OVGraphicsView* canvas = view();
    if (!canvas) return tr("There is no graph to save.");
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return tr("Unsupported file type: %1").arg(fileName);
    double resolution = dpi;
    if (dpi <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        resolution = screen ? screen->logicalDotsPerInch() : 96.0;
    }
    QGraphicsScene* scene = canvas->scene();
    const QRectF source = scene->sceneRect();
    // Each side falls back on its own, so a width given without a height stretches the picture:
    // the render below ignores the aspect ratio.
    const double w = width > 0 ? toPixels(width, units, resolution) : source.width();
    const double h = height > 0 ? toPixels(height, units, resolution) : source.height();
    // Beyond 32767 pixels a side the raster engine draws nothing.
    if (w < 1 || h < 1 || w > 32767 || h > 32767)
        return tr("Invalid image size %1 x %2 pixels").arg(w).arg(h);
    QImage image(static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return tr("Not enough memory for an image of %1 x %2").arg(w).arg(h);
    // Dots per inch become dots per metre, 300 dpi giving 11811, so that programs reading the file
    // can recover the physical size.
    const int dotsPerMeter = static_cast<int>(std::lround(resolution / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is written.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene->render(&painter, QRectF(image.rect()), source, Qt::IgnoreAspectRatio);
    }
    QImageWriter writer(fileName, format);
    if (!writer.write(image)) return writer.errorString();
    return QString();
}

void GraphicsContainer::focusInEvent(QFocusEvent* event) {
    emit receivingFocus(this);
    QMainWindow::focusInEvent(event);
}
