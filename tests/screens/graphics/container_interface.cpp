// The graph functions on the X server, as the terminal programs call them:
// the library makes the application object itself on the xcb platform,
// keeps its graphs in one container off the screen, and a surface record
// turns a canvas of pictures into a surface window that refuses shapes. The
// saves are read back: the surface's PNG by pixels, its graph file by its
// keys and by reading it into a second container; then a picture after the
// surface starts a fresh canvas.
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

#include "container/graphicscontainer.h"
#include "container_records.h"
#include "ovgraphics.h"
#include "screentest.h"

namespace {

QString screensDir() {
    return QString::fromLocal8Bit(qgetenv("ORVIK_SCREENS_DIR"));
}

void expectCode(const char* what, int got, int want) {
    screentest::expect(got == want, QString("%1: %2, expected %3").arg(what).arg(got).arg(want));
}

QJsonObject readDocument(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

} // namespace

int main(int argc, char** argv) {
    expectCode("init", GUI_InitApplication(&argc, argv), 0);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    screentest::expect(app && QGuiApplication::platformName() == "xcb",
                       "the library made no application object on the X server");
    if (!app) return screentest::finish();
    QTemporaryDir dir;
    QProcess writer;
    writer.start("python3", {WQM_WRITER, dir.path()});
    screentest::expect(writer.waitForFinished(20000) && writer.exitCode() == 0,
                       "the picture writer failed");
    PictureRecord blue(dir.filePath("rgb_lines.wqm"), QRectF(0, 0, 0.5, 1));
    SurfaceRecord surface;
    plotAnnotation box{};

    expectCode("picture", GUI_AddGraph(&blue.graph), 0);
    // The container has the X screen's size.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    expectCode("save the canvas",
               GUI_SaveLastGraph(qPrintable(dir.filePath("canvas.png")), 3, 96, 0, 0), 0);
    screentest::expect(QImage(dir.filePath("canvas.png")).size() == screen,
                       "the canvas is not of the screen's size");
    // The container is never put on the screen.
    for (QWidget* w : QApplication::topLevelWidgets())
        screentest::expect(!w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen),
                           "a window of the graphs is on the screen");

    // A surface cannot join a picture: it counts nothing and becomes a new
    // graph, which replaces the canvas and takes no shapes.
    expectCode("surface count on a picture", GUI_ExistingCurveCount(&surface.graph), 0);
    expectCode("surface as curves", GUI_AddCurveToLastGraph(&surface.graph), 0);
    expectCode("surface count", GUI_ExistingCurveCount(&surface.graph), 1);
    expectCode("shape on a surface", GUI_AddGraphAnnotation(&box), GUI_INCOMPATIBLE_GRAPH);

    const QString png = screensDir() + "/container_interface_surface.png";
    expectCode("save the surface", GUI_SaveLastGraph(qPrintable(png), 3, 96, 640, 400), 0);
    const QImage image(png);
    screentest::expect(image.size() == QSize(640, 400), "the surface export is not 640 x 400");
    screentest::expectPixel(image, {3, 3}, QColor("#203040"), 0);
    QSet<QRgb> colours;
    for (int y = 100; y < 400; y += 4)
        for (int x = 0; x < 640; x += 4) colours.insert(image.pixel(x, y));
    screentest::expect(colours.size() > 20, "the surface export shows no surface");

    // The graph file of a surface: the version and its one graph, without
    // placement; read into another container it is a surface again.
    const QString plot = dir.filePath("surface.plot");
    expectCode("save the surface's graph file", GUI_SaveLastGraph(qPrintable(plot), 0, 0, 0, 0), 0);
    const QJsonObject document = readDocument(plot);
    QStringList keys = document.keys();
    keys.sort();
    screentest::expect(keys == QStringList({"graphs", "version"}),
                       "the surface's graph file holds " + keys.join(", "));
    const QJsonArray graphs = document["graphs"].toArray();
    screentest::expect(graphs.size() == 1 && !graphs[0].toObject().contains("scene"),
                       "the surface's graph file does not hold one graph without placement");
    screentest::expect(graphs[0].toObject()["title"].toObject()["text"].toString() == "Heights",
                       "the surface's title is not in its graph file");
    {
        // Gone before the application object is.
        GraphicsContainer reopened;
        reopened.resize(640, 400);
        reopened.readJson(document);
        screentest::expect(reopened.is3D(), "the graph file did not reopen as a surface");
        const QString again = screensDir() + "/container_interface_reopened.png";
        screentest::expect(
            reopened.exportToFile(again, 640, 400, GraphicsContainer::Pixels, 96).isEmpty(),
            "the reopened surface was not exported");
        // The same surface, seen the same way.
        screentest::expect(QImage(again) == image, "the reopened surface looks different");
    }

    // A picture after the surface starts a fresh canvas.
    expectCode("picture after the surface", GUI_AddGraph(&blue.graph), 0);
    expectCode("picture count", GUI_ExistingCurveCount(&blue.graph), 1);
    const QString canvas = screensDir() + "/container_interface_picture.png";
    expectCode("save the picture", GUI_SaveLastGraph(qPrintable(canvas), 3, 96, 800, 500), 0);
    const QImage picture(canvas);
    // The picture's blue background fills 90 % of the left half.
    screentest::expectRegion(picture, QRect(60, 100, 280, 300), QColor(0, 0, 255), 0, 0.9);
    screentest::expectRegion(picture, QRect(500, 100, 200, 300), Qt::white, 0, 1.0);

    expectCode("quit", GUI_QuitApplication(), 0);
    screentest::expect(!QCoreApplication::instance(), "the application object outlived quitting");
    return screentest::finish();
}
