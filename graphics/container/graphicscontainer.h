// The window that holds one canvas of graphs: empty, a canvas view over its
// scene on which any number of 2-D graph windows sit beside legends, shapes
// and text boxes, or one surface window filling it alone. It turns graph
// records into windows of the right kind, places them, and draws the whole
// canvas onto any painter for export, printing and the clipboard. The graph
// function interface keeps one of these off screen for the terminal
// programs; the IDE's graphics page shows one per graph tab.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QMainWindow>

class Gfx3DWindow;
class GraphExportDialog;
class GfxWindow;
class GfxWindow2D;
class OVGraphicsScene;
class OVGraphicsView;
class QPainter;
class QPrinter;
struct GraphFileContents;
struct SceneSettings;
struct qwtGraph;

class GraphicsContainer : public QMainWindow {
    Q_OBJECT

  public:
    // The size units of saveToFile and exportToFile; any other code reads as
    // centimetres.
    enum Units { Centimeters = 0, Millimeters = 1, Inches = 2, Pixels = 3 };

    explicit GraphicsContainer(QWidget* parent = nullptr);

    // The export settings of the container's canvas; it lives as long as
    // the container.
    GraphExportDialog* exportDialog() const { return exportSettings; }

    // The central widget when it is a canvas view, or a surface window.
    OVGraphicsView* view() const;
    Gfx3DWindow* surface() const;
    bool is3D() const { return surface() != nullptr; }
    bool isEmpty() const { return !view() && !surface(); }
    // A new, empty canvas of the container's size in place of the old one.
    OVGraphicsView* create2DView();

    // A new, empty graph window for the graph type, or null when the type
    // has no window kind here. The window has no parent yet.
    GfxWindow* createGraph(int graphType);
    // Makes, places and fills the window of a record (the window copies
    // it); settings, when given, place it as a graph file stored it. Null,
    // with the container unchanged, for a type without window kind.
    GfxWindow* addGraph(const qwtGraph* graph, const SceneSettings* settings = nullptr);
    // The most recently added window still on the canvas, or the surface.
    GfxWindow* lastWindow() const;
    GfxWindow2D* last2DWindow() const;
    // Whether the record's curves may join lastWindow.
    bool canAdd(const qwtGraph* graph) const;
    int similarGraphCount(const qwtGraph* graph) const;
    int existingCurveCount(const qwtGraph* graph) const;
    // Lays out every item of the canvas again.
    void renderNow();

    // Draws the canvas into (0, 0, size) of the painter's device and ends
    // the painter.
    void renderGraph(QPainter* painter, const QSizeF& size);
    // An image of the canvas at the size (the canvas's own size when a side
    // is 0 or less); null for an empty container. On screen (the clipboard,
    // previews) it has the screen's device pixel ratio; a file asks for
    // ratio 1, so that its pixels are the size asked on every screen.
    QImage renderImage(const QSizeF& size, int ratio = 0);
    // The same drawn scaled by a factor: the canvas laid out at the size,
    // the image that size times the factor.
    QImage renderImage(const QSizeF& size, int ratio, double scale);
    // Writes the canvas as PDF, SVG or an image format by the file's suffix,
    // width and height in units (a zero side: the canvas's own size and
    // resolution), dpi <= 0 the screen's logical resolution. The error
    // text, or empty when written or when there is nothing to write.
    QString exportToFile(const QString& fileName, double width, double height, int units, int dpi);
    // By suffix: "plot" (any case) the graph file, else exportToFile.
    QString saveToFile(const QString& fileName, double width, double height, int units, int dpi);

    // The graph-file document of the canvas: nothing for an empty
    // container, the surface's one graph, or the canvas settings, graphs,
    // shapes and text boxes of a 2-D canvas (hidden items left out).
    void writeJson(QJsonObject& o) const;
    // Adds the document's canvas settings, graphs and items to the
    // container, after what it holds. Keys of the wrong type are skipped,
    // and so are the graphs that no chart can show: the reason for each,
    // "graph N: ...", is returned.
    QStringList readJson(const QJsonObject& o);
    // The same for a graph file read by GraphJSONLoader::readGraphFile: its
    // top level without "graphs" and the records of its graphs, which the
    // container takes and frees.
    QStringList readGraphFile(GraphFileContents& contents);
    // Writes the document as compact JSON; the error text, empty when
    // written. The file is replaced only once it was written whole.
    QString saveToPlot(const QString& fileName) const;

  public slots:
    void copyToClipboard();
    void print();

  signals:
    void titleChanged(const QString& title);
    void receivingFocus(QWidget* container);
    void sceneChanged(OVGraphicsScene* scene);
    void sceneSizeUpdated();
    void graphAdded();

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private slots:
    void doPrint(QPrinter* printer);

  private:
    GraphExportDialog* exportSettings;
    // How much larger than on the screen a surface's texts are drawn: an
    // export's resolution over the screen's while it is drawn, else 1.
    double surfaceTextScale = 1.0;
    // The canvas size in pixels that the last print used.
    double printWidth = -1;
    double printHeight = -1;
    bool printFixedSize = false;
};
