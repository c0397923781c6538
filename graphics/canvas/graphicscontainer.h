// The window that holds one canvas of graphs: empty, or a canvas view over
// its scene. The graph function interface keeps one of these off screen for
// the terminal programs; the IDE's graphics page shows one per graph tab.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

class OVGraphicsScene;
class OVGraphicsView;

class GraphicsContainer : public QMainWindow {
    Q_OBJECT

  public:
    // The size units of saveToFile.
    enum Units { Centimeters = 0, Millimeters = 1, Inches = 2, Pixels = 3 };

    explicit GraphicsContainer(QWidget* parent = nullptr);

    // The central canvas view, or null while the container is empty.
    OVGraphicsView* view() const;
    bool isEmpty() const;
    // A new, empty canvas of the container's size in place of the old one.
    OVGraphicsView* create2DView();

    // Writes the canvas to fileName in the format its suffix names; width and
    // height are in units (0: the canvas's own size), dpi <= 0 is the
    // screen's logical resolution. The error text, or empty when written.
    QString saveToFile(const QString& fileName, double width, double height, int units,
                       int dpi) const;

  signals:
    void titleChanged(const QString& title);
    void receivingFocus(QWidget* container);
    void sceneChanged(OVGraphicsScene* scene);
    void sceneSizeUpdated();
    void graphAdded();

  protected:
    void focusInEvent(QFocusEvent* event) override;
};
