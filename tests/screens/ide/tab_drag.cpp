// A tab dragged with the real mouse from one tab group to the group beside
// it: the drag carries "application/x-ovtab" with the tab's index as one
// 32-bit big-endian number, a second drag asked for while the first runs
// starts nothing, and the tab lands before the tab it was dropped on. A
// drag cancelled with Escape moves nothing; both end with the group's check
// for empty groups.
#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QDrag>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>

#include <functional>

#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "screentest.h"
#include "shell/mainwindow.h"

namespace {

class Page : public TabbedPage {
  public:
    explicit Page(MainWindow* window) : TabbedPage(window) { setPageName(QStringLiteral("Tabs")); }
    Core::Id pageId() const override { return Core::Id("Tabs"); }
};

QStringList titles(const OVTabWidget* group) {
    QStringList out;
    for (int i = 0; i < group->count(); ++i) out << group->tabText(i);
    return out;
}

// The centre of a group's tab in the window's coordinates.
QPoint tabCentre(QWidget* window, OVTabWidget* group, int index) {
    auto* bar = group->findChild<QTabBar*>();
    return bar->mapTo(window, bar->tabRect(index).center());
}

QRect tabRectIn(QWidget* window, OVTabWidget* group, int index) {
    auto* bar = group->findChild<QTabBar*>();
    const QRect r = bar->tabRect(index);
    return QRect(bar->mapTo(window, r.topLeft()), r.size());
}

QStringList moveTo(QWidget* window, QPoint at) {
    return {"mousemove", "--window", QString::number(window->winId()), QString::number(at.x()),
            QString::number(at.y())};
}

// Runs xdotool with the arguments while the event loop goes on (a drag runs
// a loop of its own inside it) until it has ended and `done` holds.
void runMouse(const QStringList& args, const std::function<bool()>& done) {
    QProcess mouse;
    mouse.start(QStringLiteral("xdotool"), args);
    QElapsedTimer clock;
    clock.start();
    while ((mouse.state() != QProcess::NotRunning || !done()) && clock.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    mouse.waitForFinished(1000);
    for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    screentest::expect(mouse.exitStatus() == QProcess::NormalExit && mouse.exitCode() == 0,
                       "xdotool " + args.join(' ') + " failed");
}

void tabDrag() {
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    MainWindow window({"orvik"});
    window.resize(800, 400);
    auto* page = new Page(&window);
    window.centralWidget()->layout()->addWidget(page);
    page->splitter()->setOrientation(Qt::Horizontal);
    for (const char* title : {"alpha", "beta", "gamma"}) {
        auto* label = new QLabel(QStringLiteral("document ") + QLatin1String(title));
        page->addTab(label, nullptr);
        page->setTabText(label, QLatin1String(title));
    }
    page->tabAddGroup();
    OVTabWidget* left = page->tabGroups().at(0);
    OVTabWidget* right = page->tabGroups().at(1);
    auto* delta = new QLabel(QStringLiteral("document delta"));
    page->addTab(delta, right);
    page->setTabText(delta, QStringLiteral("delta"));
    page->splitter()->setSizes({400, 400});
    QWidget* beta = left->widget(1);
    if (!screentest::showAndWait(&window)) return;
    screentest::shot(&window, "tab_drag_before");
    screentest::expect(titles(left) == QStringList({"alpha", "beta", "gamma"}) &&
                           titles(right) == QStringList{"delta"},
                       "the groups do not start as built");

    // While the drag runs: its payload, and a second drag asked for.
    QByteArray payload;
    bool hasFormat = false;
    int dragsDuring = -1;
    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<QDrag*> drags = left->findChildren<QDrag*>();
        if (seen || drags.size() != 1 || !drags.first()->mimeData()) return;
        seen = true;
        const QMimeData* mime = drags.first()->mimeData();
        hasFormat = mime->hasFormat(QStringLiteral("application/x-ovtab"));
        payload = mime->data(QStringLiteral("application/x-ovtab"));
        left->startDrag(0);
        dragsDuring = left->findChildren<QDrag*>().size();
    });
    watch.start(10);

    // Press on "beta", move past the drag distance, on to "delta", release.
    const QPoint from = tabCentre(&window, left, 1);
    const QPoint to = tabCentre(&window, right, 0);
    QStringList args = moveTo(&window, from) + QStringList{"mousedown", "1", "sleep", "0.1"};
    for (int step = 1; step <= 4; ++step)
        args += moveTo(&window, from + (to - from) * step / 4) + QStringList{"sleep", "0.1"};
    args += moveTo(&window, to + QPoint(2, 0)) + QStringList{"sleep", "0.2", "mouseup", "1"};
    QSignalSpy deleteChecks(left, &OVTabWidget::requestTabDeleteCheck);
    runMouse(args, [&] { return seen; });
    watch.stop();

    screentest::expect(seen, "no drag started");
    screentest::expect(hasFormat, "the drag does not carry application/x-ovtab");
    screentest::expect(payload == QByteArray("\x00\x00\x00\x01", 4),
                       "the payload is not index 1 as 32-bit big-endian: " +
                           QString::fromLatin1(payload.toHex()));
    screentest::expect(dragsDuring == 1, "a drag asked for while one runs started another");
    screentest::expect(deleteChecks.count() == 1,
                       QStringLiteral("%1 tab checks after one drag").arg(deleteChecks.count()));
    screentest::expect(titles(left) == QStringList({"alpha", "gamma"}),
                       "left group after the drop: " + titles(left).join(','));
    screentest::expect(titles(right) == QStringList({"beta", "delta"}),
                       "right group after the drop: " + titles(right).join(','));
    screentest::expect(page->activeWidget() == beta && right->currentWidget() == beta,
                       "the dropped tab is not the active one");

    const QImage after = screentest::shot(&window, "tab_drag_after");
    // The dropped tab's title is drawn where the right group's first tab is.
    screentest::expectRegion(after, tabRectIn(&window, right, 0).adjusted(4, 4, -4, -4),
                             QColor(0, 0, 0), 90, 0.02);
    screentest::expectText(&window, QStringLiteral("document beta"));

    // Escape during a drag cancels it: the tab stays where it was, and the
    // group still checks for empty groups.
    const QPoint gamma = tabCentre(&window, left, 1);
    const QPoint target = tabCentre(&window, right, 1);
    args = moveTo(&window, gamma) + QStringList{"mousedown", "1", "sleep", "0.1"};
    for (int step = 1; step <= 3; ++step)
        args += moveTo(&window, gamma + (target - gamma) * step / 3) + QStringList{"sleep", "0.1"};
    args += QStringList{"key", "Escape", "sleep", "0.1", "mouseup", "1"};
    runMouse(args, [] { return true; });
    screentest::expect(deleteChecks.count() == 2, "a cancelled drag asks for no tab check");
    screentest::expect(titles(left) == QStringList({"alpha", "gamma"}) &&
                           titles(right) == QStringList({"beta", "delta"}),
                       "a cancelled drag moved a tab: " + titles(left).join(',') + " | " +
                           titles(right).join(','));
    screentest::shot(&window, "tab_drag_cancelled");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tabDrag();
    return screentest::finish();
}
