// The drawing view in the middle of the viewer's window: draws the loaded
// picture, zooms into a rectangle dragged with the mouse, and is the drawing
// entry point for painting, printing and EPS conversion.
#pragma once

#include "canvas/wqmfile.h"

#include <QtWidgets/QWidget>

class AppWindow;
class QPrinter;
class QRubberBand;

class DrawView : public QWidget {
    Q_OBJECT
  public:
    explicit DrawView(AppWindow* owner);
    ~DrawView() override;

    // Zoom states.
    enum Zoom { NO_ZOOM = 0, SELECTING = 1, MOVING = 2, ZOOMED = 3 };
    int zoomState() const { return zoom; }
    void setZoomState(int state) { zoom = state; }
    // False when no painter could be opened on the printer (no printer).
    bool PrintGraph();

  public slots:
    void updateIt();
    void printIt();
    void cmdPrint();
    void PostCmdargDone(int iNotval);
    // False when the EPS file of conversion mode 3 could not be written.
    bool drawIt(QPainter* ppainter, bool fPrinting = false, int iCvtopt = 0);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void DrawRubberRect();

    AppWindow* owner;
    Rect selection = {};
    int zoom = NO_ZOOM;
    int lastX = 0, lastY = 0;
    QRubberBand* band;
    QPrinter* printer = nullptr;
};
