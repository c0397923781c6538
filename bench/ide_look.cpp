// The IDE look's hot paths against their goals: repainting the mode selector
// (six tabs) and a 24-pixel panel bar when nothing changed (under 0.5 ms,
// cached pixmaps only), reading and installing the default theme (under
// 5 ms) and one fade frame of a tab (under 0.3 ms). Each runs for at least
// half a second; the times are the mean per repaint or per read.
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <cstdio>
#include <functional>

#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/icons/icon.h"
#include "framework/manhattanstyle.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"

namespace {

// Mean milliseconds per call over at least half a second.
double timeIt(const std::function<void()>& work) {
    long runs = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.nsecsElapsed() < 500'000'000) {
        for (int i = 0; i < 20; ++i) work();
        runs += 20;
    }
    return double(clock.nsecsElapsed()) / 1e6 / double(runs);
}

void report(const char* name, double ms, double goal) {
    std::printf("%-28s %9.4f ms   goal < %.1f ms   %s\n", name, ms, goal,
                ms < goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Utils::setApplicationTheme(Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    QApplication::setStyle(new ManhattanStyle(QStringLiteral("fusion")));
    StyleHelper::setBaseColor(QColor(102, 102, 102));

    Core::Internal::FancyTabWidget tabs;
    QLabel pages[6];
    const char* masks[] = {"command", "edit", "data", "debug", "graphics", "help"};
    for (int i = 0; i < 6; ++i) {
        const QString mask = QStringLiteral(":/images/mode_%1.png").arg(QLatin1String(masks[i]));
        tabs.insertTab(i, &pages[i], Icon({{mask, Utils::Theme::IconsBaseColor}}).icon(),
                       QLatin1String(masks[i]), i == 4);
        tabs.setTabEnabled(i, true);
    }
    tabs.setCurrentIndex(2);
    tabs.resize(600, 600);
    Utils::StyledBar bar;
    bar.resize(600, 24);
    tabs.show();
    bar.show();
    QApplication::processEvents();

    // The selector's column (strip, tabs, corner) and the bar; the page
    // beside the column is not part of the look.
    QImage canvas(600, 600, QImage::Format_ARGB32_Premultiplied);
    const QRegion column(QRect(0, 0, tabs.tabBar()->width() + 1, tabs.height()));
    auto repaint = [&] {
        QPainter p(&canvas);
        tabs.render(&p, QPoint(), column);
        bar.render(&p);
    };
    repaint();
    // The pixmaps that a repaint copies; the same ones must serve every later
    // repaint.
    Core::Internal::FancyTabBar* tabBar = tabs.tabBar();
    const QRect tab = tabBar->tabRect(2);
    const QStringList keys = {
        QStringLiteral("void paintSelectedTabBackground(QPainter*, const QRect&)%1x%2@1")
            .arg(tab.width())
            .arg(tab.height()),
        QString::asprintf("mh_horizontal %d %d %d %d %d %d", 600, 24, 600, 24,
                          int(StyleHelper::baseColor().rgb()), 0)};
    QList<qint64> before;
    for (const QString& key : keys) {
        QPixmap pixmap;
        before << (QPixmapCache::find(key, &pixmap) ? pixmap.cacheKey() : -1);
    }
    const double repaintMs = timeIt(repaint);
    int misses = 0;
    for (int i = 0; i < keys.size(); ++i) {
        QPixmap pixmap;
        if (!QPixmapCache::find(keys.at(i), &pixmap) || pixmap.cacheKey() != before.at(i)) ++misses;
    }
    report("ide_look_repaint", repaintMs, 0.5);
    std::printf("%-28s %9d\n", "ide_look_repaint_misses", misses);

    const double themeMs = timeIt([] {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    });
    report("ide_look_theme", themeMs, 5.0);

    QImage barCanvas(tabBar->size(), QImage::Format_ARGB32_Premultiplied);
    float fader = 0;
    const double fadeMs = timeIt([&] {
        fader = fader > 0.9f ? 0.1f : fader + 0.1f;
        tabBar->tab(5)->setFader(fader);
        QPainter p(&barCanvas);
        tabBar->paintTab(&p, 5);
    });
    report("ide_look_fade_frame", fadeMs, 0.3);
    return misses == 0 ? 0 : 1;
}
