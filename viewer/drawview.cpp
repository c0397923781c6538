/*
 * Draws the loaded picture for the screen, the printer and the EPS writer through drawIt(), and
 * turns mouse drags into a zoom window. The mouse handlers keep the selection in widget pixels
 * together with a zoom state, and drawIt() converts that selection to picture units whenever it
 * draws. Pending commands run as a chain: PostCmdargDone() starts one, and cmdPrint() calls it
 * again when finished, until giCmdArg is 0.
 */
#include "drawview.h"

#include "appwindow.h"
#include "epswriter.h"
#include "viewermeta.h"
#include "viewerstate.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QRubberBand>

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace {
constexpr int PICTURE_WIDTH = 4096, PICTURE_HEIGHT = 3120;
// A release this close to the press is a click, not a selection.
constexpr int LEAST_SELECTION = 19;
} // namespace

DrawView::DrawView(AppWindow* owner)
    : QWidget(owner), owner(owner), band(new QRubberBand(QRubberBand::Rectangle, this)) {
    // The window must know its view before load() or choose() runs. The printer is created only
    // afterwards, so it is still null during those calls.
    owner->setDrawView(this);
    if (gszWqmfileOrig[0])
        owner->load(QString::fromLocal8Bit(gszWqmfileOrig));
    else
        owner->choose();
    setGeometry(0, 0, owner->width(), owner->height());
    printer = new QPrinter(QPrinter::HighResolution);
}

DrawView::~DrawView() {
    delete printer;
}

void DrawView::updateIt() {
    update();
}

void DrawView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawIt(&p, false, 0);
}

bool DrawView::drawIt(QPainter* ppainter, bool fPrinting, int iCvtopt) {
    // With no picture there is nothing to paint, which counts as success, but an EPS conversion
    // without a picture has failed.
    if (!gszWqmfileOrig[0] || !gpWqmmembuf) return iCvtopt != 3;
    Rect full;
    SetRect(&full, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
    const double w = width(), h = height();
    double scale = w / 640.0;
    Rect zoomRect = {};
    // A selection dragged leftwards has no zoom window (its width is below
    // 1): the whole picture is drawn. One dragged upwards is turned the
    // right way up rather than drawn mirrored.
    if (zoom != NO_ZOOM && selection.width != 0) {
        // The selected width is stretched over the whole widget. In a widget 640 wide, a selection
        // from x 160 to 320 gives scale 1 * 640 / 160 = 4 and a zoom window from 1024 to 2048 in
        // picture units.
        scale = (w / 640.0) * (w / double(selection.width));
        SetRect(
            &zoomRect, int64_t(std::trunc(selection.left * PICTURE_WIDTH / w)),
            int64_t(std::trunc(std::min(selection.top, selection.bottom) * PICTURE_HEIGHT / h)),
            int64_t(std::trunc(selection.right * PICTURE_WIDTH / w)),
            int64_t(std::trunc(std::max(selection.top, selection.bottom) * PICTURE_HEIGHT / h)));
        if (zoomRect.width < 1) scale = w / 640.0;
    }
    // Mode 3 writes to a file and leaves before the painter is used, so ppainter may be null here.
    if (iCvtopt == 3) return WriteEps(gszCvtFilename, scale, zoomRect, full);
    ViewerWqmMeta meta(gpWqmmembuf, gdwFilesize, ppainter, fPrinting ? printer : nullptr, scale,
                       iCvtopt);
    meta.DrawWqm(&zoomRect, &full);
    return true;
}

void DrawView::DrawRubberRect() {
    // Only a copy is normalized: the selection itself must keep the press point in left and top
    // while the drag goes on.
    Rect r = selection;
    NormalizeRect(&r);
    band->setGeometry(int(r.left), int(r.top), std::max<int>(1, int(r.width)),
                      std::max<int>(1, int(r.height)));
}

void DrawView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        if (zoom != NO_ZOOM) return;
        zoom = SELECTING;
        SetRect(&selection, e->x(), e->y(), e->x() + 1, e->y() + 1);
        DrawRubberRect();
        band->show();
    } else if (e->button() == Qt::RightButton) {
        zoom = MOVING;
        lastX = e->x();
        lastY = e->y();
    }
}

void DrawView::mouseMoveEvent(QMouseEvent* e) {
    if (zoom == NO_ZOOM) return;
    if (zoom == SELECTING) {
        SetRect(&selection, selection.left, selection.top, e->x(), e->y());
    } else if (zoom == MOVING) {
        // Shifts by the distance since the last event, so lastX and lastY must follow each time.
        // Moving from x 100 to 103 and then 105 shifts by 3 and 2, not by 3 and 5.
        MoveRect(&selection, e->x() - lastX, e->y() - lastY);
        lastX = e->x();
        lastY = e->y();
    }
    DrawRubberRect();
}

void DrawView::mouseReleaseEvent(QMouseEvent* e) {
    if (zoom == MOVING) {
        zoom = SELECTING;
        band->hide();
    } else if (zoom == SELECTING) {
        // Pressed at x 100, a release at 119 shows the whole picture again and one at 120 zooms.
        if (std::abs(e->x() - int(selection.left)) <= LEAST_SELECTION) {
            zoom = NO_ZOOM;
        } else {
            SetRect(&selection, selection.left, selection.top, e->x(), e->y());
            zoom = ZOOMED;
        }
        band->hide();
        update();
    } else {
        band->hide();
    }
}

void DrawView::printIt() {
    QPrintDialog dialog(printer, this);
    dialog.setWindowTitle("Print Graph");
    if (dialog.exec() == QDialog::Accepted) PrintGraph();
}

void DrawView::cmdPrint() {
    printer->setPageOrientation(giCmdPrintOrientation == 1 ? QPageLayout::Portrait
                                                           : QPageLayout::Landscape);
    printer->setPageSize(QPageSize(giCmdPrintPapertype == 0   ? QPageSize::Letter
                                   : giCmdPrintPapertype == 2 ? QPageSize::A4
                                                              : QPageSize::Legal));
    // A failure is reported but the command still counts as done below; otherwise the remaining
    // commands and the quit would never be reached.
    if (!PrintGraph()) {
        const char* text = "no printer is available: nothing was printed";
        if (BatchMode())
            ReportBatchError(text);
        else
            fprintf(stderr, "wqmview: %s\n", text);
    }
    PostCmdargDone(1);
}

bool DrawView::PrintGraph() {
    QPainter p;
    if (!p.begin(printer)) return false;
    drawIt(&p, true, 0);
    p.end();
    return true;
}

void DrawView::PostCmdargDone(int iNotval) {
    // Queued events run while the finished command's bit is still set in giCmdArg.
    QApplication::processEvents();
    // iNotval is the bit's position counted from 1: with giCmdArg 5, a value of 1 leaves 4. A
    // value of 0 clears nothing and just starts the next command.
    if (iNotval > 0) giCmdArg &= ~(1u << (iNotval - 1));
    if (giCmdArg == 0) {
        if (gbCmdQuit) owner->quitProgram();
        return;
    }
    if (giCmdArg & CMD_PRINT)
        cmdPrint();
    else if (giCmdArg & CMD_JPEG)
        owner->ExportJpeg();
    else if (giCmdArg & CMD_EPS)
        owner->ExportEPS();
}
