// Editing a canvas on the screen with real mouse and key events: a click
// selects a rectangle (its blue frame and handles show), a drag moves it, a
// drag of its bottom-right handle resizes it, the item menu of a right click
// deletes it and Ctrl+Z brings it back; the Delete key removes a text box.
#include <QtCore/QTimer>
#include <QtWidgets/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtCore/QProcess>

#include "canvas/ovgraphicsscene.h"
#include "canvas/ovgraphicsview.h"
#include "canvas/ovgraphrect.h"
#include "canvas/ovgraphtextitem.h"
#include "canvas/ovproxywidget.h"
#include "screentest.h"

using namespace screentest;

namespace {

const QColor FRAME(66, 133, 244);
const QColor FILL(200, 40, 40);

void xdotool(const QStringList& args) {
    expect(QProcess::execute("xdotool", args) == 0, "xdotool " + args.join(' '));
    QApplication::processEvents();
}

// Sees the release of a mouse button anywhere in the application.
class ReleaseSeen : public QObject {
  public:
    bool seen = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) seen = true;
        return false;
    }
};

// A press at one point, a move to another and the release there; it
// returns once the application has handled the release, which a loaded
// machine may deliver some time after xdotool has ended.
void drag(QWidget* window, QPoint from, QPoint to) {
    ReleaseSeen release;
    qApp->installEventFilter(&release);
    const QString id = QString::number(window->winId());
    xdotool({"mousemove", "--window", id, QString::number(from.x()), QString::number(from.y()),
             "mousedown", "1", "mousemove", "--window", id,
             QString::number((from.x() + to.x()) / 2), QString::number((from.y() + to.y()) / 2),
             "mousemove", "--window", id, QString::number(to.x()), QString::number(to.y()),
             "mouseup", "1"});
    expect(QTest::qWaitFor([&] { return release.seen; }, 5000), "the drag's release never came");
    qApp->removeEventFilter(&release);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    auto* scene = new OVGraphicsScene(&window);
    auto* view = new OVGraphicsView(scene);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    window.setCentralWidget(view);
    window.addActions(scene->editActions());
    window.resize(800, 600);
    window.setWindowTitle("Canvas editing");
    if (!showAndWait(&window)) return finish();
    scene->setSceneRect(QRectF(QPointF(0, 0), view->viewport()->size()));
    view->setSceneRect(scene->sceneRect());
    const QSizeF canvas = scene->sceneRect().size();

    auto* shape = new OVGraphRect;
    shape->setBGColor(FILL);
    shape->setOpacity(100);
    shape->setPenColor(Qt::black);
    OVProxyWidget* rect = scene->addGraphicItem(
        shape, OVProxyWidget::ShapeItem, QPointF(100 / canvas.width(), 100 / canvas.height()),
        QSizeF(200 / canvas.width(), 120 / canvas.height()));
    auto* box = new OVGraphTextItem;
    box->setHtml("Note");
    OVProxyWidget* note = scene->addGraphicItem(
        box, OVProxyWidget::TextItem, QPointF(500 / canvas.width(), 350 / canvas.height()),
        QSizeF(120 / canvas.width(), 40 / canvas.height()));
    note->resize(120, 40);
    view->updateGraphics();
    auto at = [&](QPointF scenePoint) {
        return view->viewport()->mapTo(&window, view->mapFromScene(scenePoint));
    };

    QImage image = shot(&window, "canvas_edit_start");
    expectPixel(image, at(QPointF(200, 160)), FILL, 8);

    // A click selects the rectangle: a blue frame and filled handles.
    click(&window, at(QPointF(200, 160)));
    expect(rect->isSelected(), "the click selects the rectangle");
    image = shot(&window, "canvas_edit_selected");
    expectPixel(image, at(QPointF(200, 101)), FRAME, 40);
    expectRegion(image, QRect(at(QPointF(102, 102)), QSize(4, 4)), FRAME, 10);

    // Dragged by (120, 80).
    drag(&window, at(QPointF(200, 160)), at(QPointF(320, 240)));
    expect(rect->pos() == QPointF(220, 180),
           QString("the drag moves the rectangle to (220, 180), not (%1, %2)")
               .arg(rect->pos().x())
               .arg(rect->pos().y()));
    image = shot(&window, "canvas_edit_moved");
    expectPixel(image, at(QPointF(320, 240)), FILL, 8);
    expectPixel(image, at(QPointF(150, 130)), Qt::white, 0);

    // The bottom-right handle (the last pixels inside the frame) dragged to
    // (476, 336): the rectangle runs from its top-left corner, the anchor,
    // to the pointer.
    drag(&window, at(QPointF(220 + 196, 180 + 116)), at(QPointF(476, 336)));
    expect(rect->size() == QSizeF(256, 156), QString("the handle drag makes 256 x 156, not %1 x %2")
                                                 .arg(rect->size().width())
                                                 .arg(rect->size().height()));
    image = shot(&window, "canvas_edit_resized");
    expectPixel(image, at(QPointF(460, 320)), FILL, 8);
    expect(scene->undoStack()->count() == 2, "the move and the resize are two undo steps");

    // The item menu of a right click: its entries, then Delete by its key.
    QStringList entries;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) entries << a->text();
        shot(&window, "canvas_edit_menu");
        xdotool({"key", "d"});
    });
    poll.start(20);
    // The menu runs modally inside the click's event handling; the poll
    // reads and answers it there.
    click(&window, at(QPointF(300, 250)), 3);
    poll.stop();
    expect(entries == QStringList({"&Properties", "&Copy to Clipboard", "&Delete",
                                   "Bring to &Front", "Send to &Back"}),
           "item menu: " + entries.join(", "));
    QApplication::processEvents();
    expect(!rect->isVisible(), "Delete in the menu hides the rectangle");
    image = shot(&window, "canvas_edit_deleted");
    expectPixel(image, at(QPointF(300, 250)), Qt::white, 0);

    keys(&window, "ctrl+z");
    expect(rect->isVisible(), "Ctrl+Z shows the rectangle again");
    image = shot(&window, "canvas_edit_undone");
    expectPixel(image, at(QPointF(300, 250)), FILL, 8);

    // The Delete key on the selected text box.
    click(&window, at(QPointF(560, 370)));
    expect(note->isSelected(), "the click selects the text box");
    keys(&window, "Delete");
    expect(!note->isVisible(), "the Delete key hides the text box");
    keys(&window, "ctrl+z");
    expect(note->isVisible(), "Ctrl+Z shows the text box again");
    image = shot(&window, "canvas_edit_text_back");
    int dark = 0;
    for (int y = 350; y < 390; ++y)
        for (int x = 500; x < 620; ++x)
            if (QColor(image.pixel(at(QPointF(x, y)))).lightness() < 100) ++dark;
    expect(dark > 20, QString("the text box shows its text (%1 dark pixels)").arg(dark));
    return finish();
}
