// An empty graph window of the graphics library on the screen: a container
// with the canvas that the graph interface gives a new graph, 640 by 480
// pixels. The canvas is white over the whole window (no frame, no scroll
// bars), the title is the only text, and the window's Close keys (Ctrl+W,
// pressed for real) close it.
#include <QtGui/QKeySequence>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QShortcut>

#include "container/graphicscontainer.h"
#include "ovgraphics.h"
#include "screentest.h"

int main(int argc, char** argv) {
    GUI_InitApplication(&argc, argv);
    screentest::expect(qApp != nullptr, "the graphics library made no application object");
    if (!qApp) return screentest::finish();
    {
        GraphicsContainer container;
        container.setWindowTitle("Graph 1");
        container.resize(640, 480);
        container.create2DView();
        QShortcut close(QKeySequence::Close, &container, [&container] { container.close(); });
        if (screentest::showAndWait(&container)) {
            const QImage image = screentest::shot(&container, "graph_window");
            screentest::expect(image.size() == QSize(640, 480), "the window is not 640 x 480");
            screentest::expectPixel(image, {320, 240}, Qt::white);
            screentest::expectRegion(image, image.rect(), Qt::white);
            screentest::expect(screentest::visibleTexts(&container) == QStringList{"Graph 1"},
                               "texts other than the title");
            screentest::keys(&container, "ctrl+w");
            screentest::expect(
                QTest::qWaitFor([&container] { return !container.isVisible(); }, 10000),
                "Ctrl+W did not close the window");
        }
    }
    GUI_QuitApplication();
    return screentest::finish();
}
