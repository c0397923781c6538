// Two notices of the IDE at once, as a person meets them in the Edit mode
// with no file open: Profile Main File (Shift+F5) with no file to profile,
// then Run Current File (Ctrl+R). Each shows in a notice window of its own at the
// bottom right of the screen, the second stacked above the first, black
// with white text and the program's 16x16 icon before it.
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>

#include "common/idehelpers.h"
#include "common/notificationwindow.h"
#include "editorpage/editorwindow.h"
#include "scenarios.h"
#include "screentest.h"
#include "shell/mainwindow.h"
#include "started.h"

namespace scenarios {

namespace {

// The list is sorted by y from the largest down, so index 0 is the notice lowest on the screen.
// The scenario below relies on that order to tell the first notice from the second. The pointers
// are borrowed from Qt's list of top level widgets.
QList<QWidget*> shownNotices() {
    QList<QWidget*> notices;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<NotificationWindow*>(w) && w->isVisible()) notices << w;
    std::sort(notices.begin(), notices.end(),
              [](QWidget* a, QWidget* b) { return a->y() > b->y(); });
    return notices;
}

int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& is) {
    int count = 0;
    // Clipping to the image keeps pixelColor within its range. An area wholly outside gives an
    // empty rectangle, the loops do not run and the count is 0.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) count += is(image.pixelColor(x, y));
    return count;
}

} // namespace

void notices(MainWindow& window) {
    // The keys go out only after the editor reports its session restored. The result of the wait
    // is not looked at, so a timeout shows only through the expectations below.
    started::waitFor([] {
        auto* editor = findRegisteredObject<EditorWindow>();
        return editor && editor->sessionRestored();
    });
    started::settle(500);
    started::switchMode(window, 2);
    screentest::keys(&window, QStringLiteral("shift+F5"));
    // The first notice has to be up before Ctrl+R is sent, or the place in the stack would not
    // tell which shortcut raised which notice.
    screentest::expect(started::waitFor([] { return shownNotices().size() == 1; }, 5000),
                       QStringLiteral("Shift+F5 with no file shows a notice window"));
    screentest::keys(&window, QStringLiteral("ctrl+r"));
    screentest::expect(started::waitFor([] { return shownNotices().size() == 2; }, 5000),
                       QStringLiteral("Ctrl+R with no file shows a second notice window"));
    started::settle(300);
    const QList<QWidget*> notices = shownNotices();
    const QRect screen = QApplication::desktop()->geometry();
    for (int i = 0; i < notices.size(); ++i) {
        QWidget* notice = notices.at(i);
        const QRect g = notice->frameGeometry();
        // On a desktop of 1920x1080 the frame has to start right of x 960 and below y 540, and lie
        // wholly on the desktop.
        screentest::expect(screen.contains(g) && g.left() > screen.width() / 2 &&
                               g.top() > screen.height() / 2,
                           QStringLiteral("notice %1 lies at %2,%3 (%4x%5), not at the bottom "
                                          "right of the screen")
                               .arg(i + 1)
                               .arg(g.x())
                               .arg(g.y())
                               .arg(g.width())
                               .arg(g.height()));
        const QImage picture =
            screentest::shot(notice,
                             QStringLiteral("notices_%1%2").arg(i + 1).arg(started::dpiSuffix()))
                .convertToFormat(QImage::Format_RGB32);
        // Four pixels come off each side, so the frame's edge is not counted. A picture of 300x80
        // leaves 292x72, which is 21024 pixels, and more than 10512 of them have to be dark.
        const QRect body = picture.rect().adjusted(4, 4, -4, -4);
        const int all = body.width() * body.height();
        const int black = countPixels(picture, body, [](QColor c) { return c.lightness() < 40; });
        // Lightness runs from 0 to 255. The smoothed edges of letters, from 40 to 215, count as
        // neither black nor white.
        const int white = countPixels(picture, body, [](QColor c) { return c.lightness() > 215; });
        screentest::expect(
            black > all / 2,
            QStringLiteral("notice %1 is black: %2 of %3 pixels").arg(i + 1).arg(black).arg(all));
        screentest::expect(
            white > 30,
            QStringLiteral("notice %1 has white text: %2 pixels").arg(i + 1).arg(white));
        // The icon: coloured pixels in a square of 16 on the left of the text.
        int left = picture.width();
        // The break leaves only the inner loop; the changed value of left ends the outer one. When
        // no pixel is bright enough, left stays at the picture's width and the check on it fails.
        for (int x = 0; x < picture.width() && left == picture.width(); ++x)
            for (int y = body.top(); y <= body.bottom(); ++y)
                if (picture.pixelColor(x, y).lightness() >= 40) {
                    left = x;
                    break;
                }
        // White and grey have no saturation, so the text does not count as coloured. The strip
        // takes the full height of the body, so the icon may sit at any height.
        const int coloured = countPixels(picture, QRect(left, body.top(), 16, body.height()),
                                         [](QColor c) { return c.hsvSaturation() > 80; });
        screentest::expect(left < picture.width() / 3 && coloured >= 16,
                           QStringLiteral("notice %1 shows its icon first: %2 coloured pixels "
                                          "at x %3")
                               .arg(i + 1)
                               .arg(coloured)
                               .arg(left));
    }
    // After a timeout above there may be fewer than two notices, and at(1) would be out of range.
    // The static casts hold because shownNotices() keeps only widgets that passed the
    // qobject_cast.
    if (notices.size() == 2) {
        screentest::expect(
            static_cast<NotificationWindow*>(notices.at(0))->message() ==
                    QLatin1String("No file to profile. Open a file or add one to the Run list.") &&
                static_cast<NotificationWindow*>(notices.at(1))->message() ==
                    QLatin1String("There is no active file to run"),
            QStringLiteral("the notices say what is missing, the first one lowest"));
        const QRect first = notices.at(0)->frameGeometry();
        const QRect second = notices.at(1)->frameGeometry();
        // Screen y grows downwards: a second notice ending at y 779 lies above a first one
        // starting at y 790.
        screentest::expect(!first.intersects(second) && second.bottom() < first.top(),
                           QStringLiteral("the second notice stacks above the first"));
    }
    quit(window);
}

} // namespace scenarios
