// A stack of three notices as a person sees them on a real X server: black
// boxes at the bottom right of the screen, one above the other, with their
// cut corners showing the white window behind them.
#include <QtCore/QDir>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>

#include "common/notificationwindow.h"
#include "screentest.h"

using namespace screentest;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // A white backdrop over the whole screen, so that masked pixels show white.
    QWidget backdrop;
    backdrop.setWindowFlags(Qt::FramelessWindowHint);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(white);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(QApplication::desktop()->geometry());
    if (!showAndWait(&backdrop)) return finish();

    QList<NotificationWindow*> notices;
    const QStringList texts{"Program finished", "Waiting for input", "No active file"};
    for (const QString& text : texts) {
        auto* notice = new NotificationWindow;
        notice->showNotification(text);
        expect(QTest::qWaitForWindowExposed(notice, 5000), "a notice was not shown");
        notices << notice;
    }
    QTest::qWait(300);
    QRect stack;
    for (NotificationWindow* n : notices) stack |= n->frameGeometry();
    const QRect area = stack.adjusted(-20, -20, 20, 20);
    const QImage picture = backdrop.screen()
                               ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
    const QString dir = qEnvironmentVariable("ORVIK_SCREENS_DIR", QDir::currentPath());
    expect(picture.save(dir + "/blocks_notices.png"), "cannot write blocks_notices.png");

    const QRect screen = QApplication::desktop()->geometry();
    expect(stack.right() < screen.width() && stack.left() > screen.width() / 2 &&
               stack.top() > screen.height() / 2,
           "the notices are not at the bottom right");
    for (int i = 0; i < notices.size(); ++i) {
        const QRect g = notices[i]->frameGeometry().translated(-area.topLeft());
        // Dark boxes (black, behind white text) ...
        expectRegion(picture, g.adjusted(2, 2, -2, -2), Qt::black, 40, 0.6);
        // ... with cut corners and full edges beside them.
        for (const QPoint corner : {g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()})
            expectPixel(picture, corner, Qt::white, 10);
        expectPixel(picture, g.topLeft() + QPoint(1, 1), Qt::white, 10);
        expectPixel(picture, g.topLeft() + QPoint(4, 0), Qt::black, 40);
        expectPixel(picture, g.bottomRight() - QPoint(4, 0), Qt::black, 40);
        if (i > 0) {
            const QRect below = notices[i - 1]->frameGeometry();
            expect(notices[i]->frameGeometry().bottom() + 10 < below.top() + 1,
                   QStringLiteral("notice %1 is not above notice %2").arg(i).arg(i - 1));
            expectRegion(picture, QRect(g.left() + 10, g.bottom() + 2, g.width() - 20, 6),
                         Qt::white, 10);
        }
    }
    return finish();
}
