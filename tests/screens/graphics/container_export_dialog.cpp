// The export settings dialog of a graph container on the screen: it opens
// with the canvas's size and shows the canvas in its preview; a width typed
// with real keys changes the height with the aspect ratio kept; a width too
// small for a canvas is not taken; Escape cancels, and the next opening shows
// the values of before.
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include "container/graphexportdialog.h"
#include "container/graphicscontainer.h"
#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovunitgraphicsview.h"
#include "container_records.h"
#include "screentest.h"

namespace {

// Where a point of a widget lies in the picture of its window.
QPoint inWindow(QWidget* widget, QPoint at) {
    QWidget* window = widget->window();
    return widget->mapTo(window, at) +
           (window->geometry().topLeft() - window->frameGeometry().topLeft());
}

// The picture's name, with the screen's dots per inch when the run sets them.
QString shotName(const QString& name) {
    const QByteArray dpi = qgetenv("ORVIK_SCREEN_DPI");
    return dpi.isEmpty() ? name : name + "_dpi" + QString::fromLatin1(dpi);
}

QLineEdit* edit(GraphExportDialog* d, int index) {
    return d->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).value(index);
}

void firstOpening(GraphExportDialog* d) {
    QLineEdit* width = edit(d, 0);
    QLineEdit* height = edit(d, 1);
    screentest::expect(width && height, "the dialog has no size edits");
    if (!width || !height) return;
    screentest::expect(width->text() == "800.00" && height->text() == "500.00",
                       "the dialog opened at " + width->text() + " x " + height->text());
    for (const char* text : {"Export Settings", "Width: ", "Height: ", "DPI: ", "Keep Aspect Ratio",
                             "&Cancel", "&Export"})
        screentest::expectText(d, text);
    // Each size edit shows its whole text, on a screen of 144 dots per inch
    // as of 96.
    for (int i = 0; i < 3; ++i) {
        QLineEdit* e = edit(d, i);
        if (!e) continue;
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        const int room = e->width() - 2 * (frame + 2);
        const int needed = e->fontMetrics().horizontalAdvance(e->text());
        screentest::expect(needed <= room, "the edit " + QString::number(i) + " shows " +
                                               QString::number(room) + " of the " +
                                               QString::number(needed) + " pixels of \"" +
                                               e->text() + "\"");
    }
    QImage image = screentest::shot(d, shotName("container_export_dialog"));
    // The preview shows the canvas from its top left corner: the blue
    // picture at 90 % of the left half, the orange rectangle over the middle.
    OVUnitGraphicsView* preview = d->previewView();
    const QPoint origin = inWindow(preview->viewport(), preview->mapFromScene(QPointF(0, 0)));
    screentest::expectRegion(image, QRect(origin + QPoint(60, 300), QSize(100, 60)),
                             QColor(0, 0, 255), 0, 0.9);
    screentest::expectRegion(image, QRect(origin + QPoint(340, 70), QSize(100, 40)),
                             QColor(255, 128, 0), 0, 1.0);

    // A width typed with real keys: the height follows the canvas's
    // proportions.
    screentest::click(d, inWindow(width, width->rect().center()));
    screentest::keys(d, "ctrl+a 4 0 0 Tab");
    screentest::expect(height->text() == "250.00", "the height after typing is " + height->text());
    screentest::expect(preview->scene()->sceneRect().size() == QSizeF(400, 250),
                       "the preview canvas did not follow the width");
    image = screentest::shot(d, shotName("container_export_dialog_typed"));
    // The smaller canvas in the preview: the picture at half the size.
    screentest::expectRegion(image, QRect(origin + QPoint(30, 150), QSize(50, 30)),
                             QColor(0, 0, 255), 0, 0.9);

    // A width that would make a canvas below 100 pixels is not taken: the
    // edit shows the width of before.
    screentest::click(d, inWindow(width, width->rect().center()));
    screentest::keys(d, "ctrl+a 0 period 5 Tab");
    screentest::expect(width->text() == "400.00", "the width after typing 0.5 is " + width->text());
    screentest::keys(d, "Escape");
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
    c.resize(800, 500);
    PictureRecord blue(dir.filePath("rgb_lines.wqm"), QRectF(0, 0, 0.5, 1));
    c.addGraph(&blue.graph);
    auto* rect = new OVGraphRect;
    rect->setBGColor(QColor(255, 128, 0));
    rect->setOpacity(100);
    rect->setPenWidth(0);
    rect->setPenColor(QColor(255, 128, 0));
    OVGraphicsScene* scene = c.view()->graphicsScene();
    scene->addGraphicItem(rect, OVProxyWidget::ShapeItem, QPointF(0.4, 0.1), QSizeF(0.2, 0.2))
        ->setZValue(scene->maxZOrderValue());
    if (!screentest::showAndWait(&c)) return screentest::finish();
    c.renderNow();
    GraphExportDialog* d = c.exportDialog();

    QTimer::singleShot(300, d, [d] { firstOpening(d); });
    const int first = d->exec(false);
    screentest::expect(first == QDialog::Rejected, "Escape did not cancel the dialog");

    // Cancelled: the next opening shows the size of before.
    QString width;
    QTimer::singleShot(300, d, [&] {
        width = edit(d, 0)->text();
        d->reject();
    });
    d->exec(false);
    screentest::expect(width == "800.00", "after cancelling the dialog opened at width " + width);
    return screentest::finish();
}
