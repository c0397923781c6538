// A graph container on the screen, built from graph records as the graph
// functions build it: two vector pictures (written by the independent
// picture writer) in the two halves of the canvas with a rectangle over
// them, the canvas exported to PNG; then a surface record that replaces the
// canvas and is exported too; then a picture record that starts a fresh
// canvas after the surface.
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtDataVisualization/Q3DTheme>
#include <QtTest/QSignalSpy>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <cstring>
#include <vector>

#include "canvas/gfx3dwindow.h"
#include "canvas/gfxsurfacewindow.h"
#include "canvas/gfxwindowhrx.h"
#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "canvas/ov3dsurface.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "container_records.h"
#include "screentest.h"

namespace {

QString screensDir() {
    return QString::fromLocal8Bit(qgetenv("ORVIK_SCREENS_DIR"));
}

void pictures(GraphicsContainer& c, const QTemporaryDir& dir) {
    PictureRecord blue(dir.filePath("rgb_lines.wqm"), QRectF(0, 0, 0.5, 1)),
        black(dir.filePath("white_on_black.wqm"), QRectF(0.5, 0, 0.5, 1));
    GfxWindow* left = c.addGraph(&blue.graph);
    GfxWindow* right = c.addGraph(&black.graph);
    screentest::expect(qobject_cast<GfxWindowHrx*>(left) && qobject_cast<GfxWindowHrx*>(right),
                       "the picture records made no picture windows");
    screentest::expect(c.lastWindow() == right, "the second picture is not the last window");
    screentest::expect(c.canAdd(&blue.graph), "a picture may not join the last picture");
    OVGraphicsScene* scene = c.view()->graphicsScene();
    auto* rect = new OVGraphRect;
    rect->setBGColor(QColor(255, 128, 0));
    rect->setOpacity(100);
    rect->setPenWidth(2);
    scene->addGraphicItem(rect, OVProxyWidget::ShapeItem, QPointF(0.4, 0.1), QSizeF(0.2, 0.2))
        ->setZValue(scene->maxZOrderValue());
    c.renderNow();
    QApplication::processEvents();

    const QImage image = screentest::shot(&c, "container_pictures");
    screentest::expect(image.size() == QSize(800, 500), "the container is not 800 x 500");
    // Each picture fills 90 % of its half: its background inside, white
    // canvas between the halves below the rectangle.
    screentest::expectRegion(image, QRect(60, 300, 120, 100), QColor(0, 0, 255), 0, 0.9);
    screentest::expectRegion(image, QRect(620, 300, 120, 100), QColor(0, 0, 0), 0, 0.9);
    screentest::expectPixel(image, {400, 400}, Qt::white, 0);
    screentest::expectRegion(image, QRect(340, 70, 120, 60), QColor(255, 128, 0), 0, 1.0);

    // The export at twice the size: the rectangle scaled, the canvas white
    // around it.
    const QString file = screensDir() + "/container_pictures_export.png";
    const QString error = c.exportToFile(file, 1600, 1000, GraphicsContainer::Pixels, 96);
    screentest::expect(error.isEmpty(), "the export failed: " + error);
    const QImage exported(file);
    screentest::expect(exported.size() == QSize(1600, 1000), "the export is not 1600 x 1000");
    screentest::expectRegion(exported, QRect(680, 140, 240, 120), QColor(255, 128, 0), 0, 1.0);
    screentest::expectPixel(exported, {800, 800}, Qt::white, 0);
    // The pictures themselves, scaled: their backgrounds fill their cells.
    screentest::expectRegion(exported, QRect(120, 600, 240, 200), QColor(0, 0, 255), 0, 0.9);
    screentest::expectRegion(exported, QRect(1240, 600, 240, 200), QColor(0, 0, 0), 0, 0.9);
}

// Where OpenGL 2.1 is missing (Xvfb's Mesa told to report less, the offscreen
// platform) the surface is painted on a canvas of its own instead of the
// OpenGL window; either way it fills the container alone.
bool paintedOnCanvas(const GraphicsContainer& c) {
    return !c.is3D() && qobject_cast<GfxSurfaceWindow*>(c.lastWindow());
}

void surface(GraphicsContainer& c) {
    QSignalSpy added(&c, &GraphicsContainer::graphAdded);
    SurfaceRecord record;
    GfxWindow* window = c.addGraph(&record.graph);
    screentest::expect(window != nullptr, "the surface record made no window");
    if (qobject_cast<GfxSurfaceWindow*>(window)) {
        screentest::expect(c.view() && c.view()->proxyItems(OVProxyWidget::GraphItem).size() == 1,
                           "the painted surface does not stand alone on a fresh canvas");
        screentest::expect(c.view()->proxyItems(OVProxyWidget::ShapeItem).isEmpty(),
                           "the rectangle of the earlier canvas stayed beside the surface");
    } else {
        screentest::expect(c.is3D() && c.surface() == window,
                           "the surface record did not replace the canvas");
        screentest::expect(!c.view(), "the canvas outlived the surface");
    }
    screentest::expect(added.count() == 1, "graphAdded was not emitted once");
    screentest::expect(c.lastWindow() == window, "the surface is not the last window");
    screentest::expect(c.canAdd(&record.graph), "a surface may not join the surface");
    QApplication::processEvents();
    const QImage shown = screentest::shot(&c, "container_surface");
    screentest::expectPixel(shown, {5, 5}, QColor("#203040"), 0);

    const QString file = screensDir() + "/container_surface_export.png";
    const QString error = c.exportToFile(file, 640, 400, GraphicsContainer::Pixels, 96);
    screentest::expect(error.isEmpty(), "the surface export failed: " + error);
    const QImage exported(file);
    screentest::expect(exported.size() == QSize(640, 400), "the surface export is not 640 x 400");
    // The title band in the graph's background colour, then the surface:
    // more than the background's one colour.
    screentest::expectPixel(exported, {3, 3}, QColor("#203040"), 0);
    QSet<QRgb> colours;
    for (int y = 100; y < 400; y += 4)
        for (int x = 0; x < 640; x += 4) colours.insert(exported.pixel(x, y));
    screentest::expect(colours.size() > 20, "the exported surface shows no surface");
}

// Printing a surface first asks for its size in the export settings, in
// print mode; cancelled there, nothing is printed and no preview opens.
void printSurfaceCancelled(GraphicsContainer& c) {
    // A surface painted on the canvas prints as any canvas does, at the
    // canvas's own size: the print preview comes at once, with no export
    // settings asked first.
    if (paintedOnCanvas(c)) {
        QString first;
        QTimer::singleShot(300, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                first = w->metaObject()->className();
                w->close();
            }
        });
        c.print();
        QTest::qWait(300);
        screentest::expect(first == "QPrintPreviewDialog",
                           "printing the painted surface opened " + first);
        return;
    }
    QString next;
    bool fitShown = false;
    QStringList laterModals;
    QTimer::singleShot(300, [&] {
        auto* d = qobject_cast<GraphExportDialog*>(QApplication::activeModalWidget());
        screentest::expect(d == c.exportDialog(), "printing a surface opened no export settings");
        if (!d) {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
            return;
        }
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->isDefault()) next = b->text();
        for (QCheckBox* box : d->findChildren<QCheckBox*>())
            if (box->text() == "Fit Printer Page") fitShown = box->isVisible();
        screentest::shot(d, "container_print_settings");
        d->reject();
        QTimer::singleShot(300, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                laterModals << w->metaObject()->className();
                w->close();
            }
        });
    });
    c.print();
    QTest::qWait(600);
    screentest::expect(next == "&Next", "the print settings go on with " + next);
    screentest::expect(fitShown, "the print settings do not offer to fit the page");
    screentest::expect(laterModals.isEmpty(), "a cancelled print opened " + laterModals.join(", "));
}

void pictureAfterSurface(GraphicsContainer& c, const QTemporaryDir& dir) {
    PictureRecord blue(dir.filePath("rgb_lines.wqm"), QRectF(0, 0, 1, 1));
    GfxWindow* window = c.addGraph(&blue.graph);
    screentest::expect(window && !c.is3D() && c.view(), "the picture did not start a canvas");
    screentest::expect(c.view()->proxyItems(OVProxyWidget::GraphItem).size() == 1,
                       "the fresh canvas does not hold the one picture");
    QApplication::processEvents();
    const QImage image = screentest::shot(&c, "container_after_surface");
    screentest::expectRegion(image, QRect(100, 100, 600, 300), QColor(0, 0, 255), 0, 0.9);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QProcess writer;
    writer.start("python3", {WQM_WRITER, dir.path()});
    screentest::expect(writer.waitForFinished(20000) && writer.exitCode() == 0,
                       "the picture writer failed");
    GraphicsContainer c;
    c.setWindowTitle("Graphs");
    c.resize(800, 500);
    if (screentest::showAndWait(&c)) {
        pictures(c, dir);
        surface(c);
        printSurfaceCancelled(c);
        pictureAfterSurface(c, dir);
    }
    return screentest::finish();
}
