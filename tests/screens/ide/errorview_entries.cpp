// The error view as a person sees it: three entries appended to an empty
// view, their bold headings, code in the editor font and links in the
// sheet's link colour; a real click on a file link opens that file's line.
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "pages/errorlistmodel.h"
#include "pages/errorview.h"
#include "screentest.h"

namespace {

int pixelsNear(const QImage& image, const QColor& colour, int tolerance) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += qAbs(c.red() - colour.red()) <= tolerance &&
                     qAbs(c.green() - colour.green()) <= tolerance &&
                     qAbs(c.blue() - colour.blue()) <= tolerance;
        }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const QString home = qEnvironmentVariable("ORVIK_SCREEN_WORK", QDir::tempPath()) + "/home";
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    qputenv("HOME", home.toLocal8Bit());
    QApplication app(argc, argv);

    // The view in a window of its own, as in the page's dock.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ErrorView(&window);
    layout->addWidget(view);
    window.resize(600, 220);
    const auto entry = [](const QString& head, const QString& text) {
        return "<table><tr><td><b>" + head + "</b></td><td>" + text + "</td></tr></table>";
    };
    view->appendErrorHtml(entry("G0025", "Undefined symbol: <code>wage</code> <a "
                                         "href=\"file:///work/prog/model.src#12\">model.src, "
                                         "line 12</a>"));
    view->appendErrorHtml(entry("G0036", "Matrices are not conformable: <code>y*x</code> <a "
                                         "href=\"file:///work/prog/model.src#20\">model.src, "
                                         "line 20</a>"));
    view->appendErrorHtml(entry("Note", "see <a href=\"https://example.org/help\">the manual</a>"));
    QString file;
    int line = -1;
    QObject::connect(view, &ErrorView::openFile, [&](const QString& f, int l) {
        file = f;
        line = l;
    });
    if (!screentest::showAndWait(&window)) return screentest::finish();
    const QImage image = screentest::shot(&window, "errorview_entries");
    for (const char* text : {"G0025", "wage", "model.src, line 20", "the manual"})
        screentest::expect(view->toPlainText().contains(text), QString("no text ") + text);
    // All three links in the sheet's colour, not only the first entry's.
    screentest::expect(
        pixelsNear(image, QColor("#337ab7"), 40) > 120,
        QString("%1 link-coloured pixels").arg(pixelsNear(image, QColor("#337ab7"), 40)));
    screentest::expect(pixelsNear(image, QColor(Qt::blue), 40) == 0, "a link in the default blue");
    screentest::expect(pixelsNear(image, QColor("#c7254e"), 40) > 10, "no code-coloured text");

    // A real click on the second file link, in the second entry.
    const int inEntry = view->errorModel()->entryText(1).indexOf("line 20");
    screentest::expect(inEntry >= 0, "the second entry does not name line 20");
    const QPoint at = view->viewport()->mapTo(&window, view->cursorRect(1, inEntry + 2).center());
    screentest::click(&window, at);
    screentest::expect(QTest::qWaitFor([&] { return line >= 0; }, 5000),
                       "the click opened nothing");
    screentest::expect(file == "/work/prog/model.src" && line == 20,
                       QString("opened %1 at %2").arg(file).arg(line));
    return screentest::finish();
}
