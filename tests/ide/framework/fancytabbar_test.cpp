// The mode tabs: geometry, enabling, the current index on insertion, the
// menu zone, hover fades and the shared selected-tab pixmap.
#include <QtCore/QPointer>
#include <QtGui/QPixmapCache>

#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

using Core::Internal::FancyTabBar;
using Core::Internal::FancyTabWidget;

namespace {

// Gives geometry() the font it measures labels with: the widget's own family at a fixed size and
// weight. The expected sizes hold only as long as the bar lays out its tabs with the same size and
// weight.
QFont tabFont(const QWidget& w) {
    QFont font = w.font();
    font.setPointSizeF(8.5);
    font.setWeight(75);
    return font;
}

// A tab widget filled with up to six tabs, and a shortcut to its bar, which stays the widget's
// property. The order of the members matters: bar is initialised from widget, and pages, declared
// last, are destroyed first, so a page that has become a child of the widget leaves it before the
// widget deletes its children.
struct Bar {
    FancyTabWidget widget;
    FancyTabBar* bar = widget.tabBar();
    QWidget pages[6];

    // Theme and base colour are set before the first tab goes in. Only tab 1 gets a menu, which
    // menuZone() relies on. With enable false the tabs keep the state that insertion gave them.
    // More than six tabs would run past the end of pages.
    explicit Bar(int tabs, bool enable = true) {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        StyleHelper::setBaseColor(QColor(102, 102, 102));
        for (int i = 0; i < tabs; ++i) {
            widget.insertTab(i, &pages[i], QIcon(), QStringLiteral("Tab %1").arg(i), i == 1);
            if (enable) widget.setTabEnabled(i, true);
        }
    }
};

} // namespace

// Checks the tab bar mostly through FancyTabWidget: the tests insert, enable and select tabs on
// the widget, send mouse events to the bar, and read the outcome from the bar's rectangles, the
// faders of its tabs, signals or QPixmapCache. A selection made by mouse arrives later through the
// event loop, one made with setCurrentIndex() arrives at once, so the two need different waiting.
// The painting tests clear the global pixmap cache first, so that a hit proves the paint they have
// just triggered.
class FancyTabBarTest : public QObject {
    Q_OBJECT

  private slots:
    void geometry() {
        Bar b(3);
        const QFontMetrics fm(tabFont(*b.bar));
        // The smallest height of a tab; the preferred one is 32 more. With a font height of 14
        // that is 30 and 62, so three tabs ask for 186 pixels and accept 90.
        const int height = fm.height() + 16;
        QCOMPARE(b.bar->sizeHint(), QSize(78, 3 * (height + 32)));
        QCOMPARE(b.bar->minimumSizeHint(), QSize(78, 3 * height));
        // A wide label widens every tab.
        b.widget.insertTab(3, &b.pages[3], QIcon(), QStringLiteral("A rather long mode label"),
                           false);
        QCOMPARE(b.bar->sizeHint().width(),
                 qMax(78, fm.horizontalAdvance(QStringLiteral("A rather long mode label")) + 4));
        // Short bars share their height.
        b.bar->resize(100, 4 * 30);
        // 120 pixels over four tabs give 30 each, so tab 2 starts at 60. The width of a tab comes
        // from the size hint and not from the 100 pixels of the bar.
        QCOMPARE(b.bar->tabRect(2), QRect(0, 60, b.bar->sizeHint().width(), 30));
        b.bar->resize(100, 4000);
        // Spare height is not handed out: a tab stops growing at its preferred height.
        QCOMPARE(b.bar->tabRect(1).height(), height + 32);
    }

    void newTabsAreDisabled() {
        Bar b(2, false);
        QVERIFY(!b.widget.isTabEnabled(0));
        // An index past the last tab simply counts as disabled.
        QVERIFY(!b.widget.isTabEnabled(7));
        QSignalSpy changed(&b.widget, &FancyTabWidget::currentChanged);
        b.widget.setCurrentIndex(0);
        QCOMPARE(b.widget.currentIndex(), -1);
        b.widget.resize(300, 400);
        b.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.widget));
        QTest::mouseClick(b.bar, Qt::LeftButton, Qt::NoModifier, b.bar->tabRect(0).center());
        // A mouse selection would arrive only with the event loop, so without this the unchanged
        // index would prove nothing.
        QCoreApplication::processEvents();
        QCOMPARE(b.widget.currentIndex(), -1);
        b.widget.setTabEnabled(0, true);
        b.widget.setCurrentIndex(0);
        // From setCurrentIndex the signal comes at once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(b.widget.currentIndex(), 0);
    }

    void insertionAndRemovalKeepTheCurrentTab() {
        Bar b(3);
        b.widget.setCurrentIndex(1);
        // Like the pages of Bar, this widget is declared after the tab widget and therefore
        // destroyed before it.
        QWidget extra;
        b.widget.insertTab(1, &extra, QIcon(), QStringLiteral("New"), false);
        // Inserting at the current position pushes the current tab from 1 to 2, and the index
        // follows it. The insertion at 4 further down lies behind it and changes nothing.
        QCOMPARE(b.widget.currentIndex(), 2);
        QCOMPARE(b.bar->tab(2)->text, QStringLiteral("Tab 1"));
        QWidget after;
        b.widget.insertTab(4, &after, QIcon(), QStringLiteral("Last"), false);
        QCOMPARE(b.widget.currentIndex(), 2);
        b.widget.removeTab(0);
        QCOMPARE(b.widget.currentIndex(), 2);
        QCOMPARE(b.bar->count(), 4);
    }

    void menuZone() {
        Bar b(3);
        b.widget.resize(300, 400);
        b.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.widget));
        // Done before the spies exist, so this selection is not in their counts.
        b.widget.setCurrentIndex(0);
        QSignalSpy menu(&b.widget, &FancyTabWidget::menuTriggered);
        QSignalSpy changed(&b.widget, &FancyTabWidget::currentChanged);
        // Tab 1 has a menu: its rightmost 17 pixels open it.
        const QRect withMenu = b.bar->tabRect(1);
        // right() is the last column inside the rectangle, so right() - 16 is the first of the 17.
        // On a tab 78 pixels wide the zone covers x = 61 to 77, and x = 60 already selects.
        QTest::mousePress(b.bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(withMenu.right() - 16, withMenu.center().y()));
        // Checked before the release: the press alone opens the menu, and the current tab stays.
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toInt(), 1);
        QCOMPARE(b.widget.currentIndex(), 0);
        QTest::mouseRelease(b.bar, Qt::LeftButton);
        // One pixel further left selects the tab.
        QTest::mousePress(b.bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(withMenu.right() - 17, withMenu.center().y()));
        QTest::mouseRelease(b.bar, Qt::LeftButton);
        QCOMPARE(menu.count(), 1);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(b.widget.currentIndex(), 1);
        // The same press on a tab without a menu selects it.
        const QRect plain = b.bar->tabRect(2);
        QTest::mouseClick(b.bar, Qt::LeftButton, Qt::NoModifier,
                          QPoint(plain.right() - 2, plain.center().y()));
        QTRY_COMPARE(b.widget.currentIndex(), 2);
        QCOMPARE(menu.count(), 1);
    }

    void fades() {
        Bar b(3);
        b.widget.resize(300, 400);
        b.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.widget));
        QTest::mouseMove(b.bar, b.bar->tabRect(0).center());
        // The clock starts only when the bar has noticed the pointer, so the measured fade is a
        // little shorter than the real one.
        QTRY_COMPARE(b.bar->hoverIndex(), 0);
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE(b.bar->tab(0)->fader(), 1.0f);
        const qint64 fadeIn = clock.elapsed();
        QTest::mouseMove(b.bar, b.bar->tabRect(1).center());
        QTRY_COMPARE(b.bar->hoverIndex(), 1);
        clock.restart();
        // Tab 0 fades out over 160 ms while tab 1 fades in over 80 ms.
        QTRY_COMPARE(b.bar->tab(1)->fader(), 1.0f);
        // When tab 1 is done after about 80 ms, tab 0 is about half way through its 160. Polling
        // makes the moment inexact, so any value strictly between 0 and 1 will do.
        const float halfway = b.bar->tab(0)->fader();
        QTRY_COMPARE(b.bar->tab(0)->fader(), 0.0f);
        const qint64 fadeOut = clock.elapsed();
        // The lower bound leaves 10 ms of slack below 160; the upper one is wide enough for a slow
        // machine.
        QVERIFY2(fadeIn < 1000 && fadeOut >= 150, qPrintable(QString::number(fadeOut)));
        QVERIFY2(halfway > 0.0f && halfway < 1.0f, qPrintable(QString::number(halfway)));
        // Never hovered, so it must not have taken part in either fade.
        QCOMPARE(b.bar->tab(2)->fader(), 0.0f);
    }

    void selectedTabPixmapIsShared() {
        Bar b(3);
        b.widget.resize(300, 400);
        QPixmapCache::clear();
        b.widget.setCurrentIndex(0);
        QImage image(b.bar->size(), QImage::Format_ARGB32_Premultiplied);
        b.bar->render(&image);
        const QRect r = b.bar->tabRect(0);
        // Has to match the painter's cache key to the letter; a tab of 78 by 62 ends in 78x62@1.
        const QString key =
            QStringLiteral("void paintSelectedTabBackground(QPainter*, const QRect&)%1x%2@1")
                .arg(r.width())
                .arg(r.height());
        QPixmap first;
        QVERIFY(QPixmapCache::find(key, &first));
        QCOMPARE(first.size(), QSize(r.width(), r.height() + 4));
        b.widget.setCurrentIndex(2);
        b.bar->render(&image);
        QPixmap second;
        QVERIFY(QPixmapCache::find(key, &second));
        // Equal cache keys mean the same pixmap data. Tabs 0 and 2 have the same size, so the
        // second paint must reuse the entry and not draw a new one.
        QCOMPARE(second.cacheKey(), first.cacheKey());
        // The white ramp: alpha 140 at the left edge to 210 at the right,
        // two pixels below the top of the pixmap.
        const QImage ramp = first.toImage().convertToFormat(QImage::Format_ARGB32);
        const int y = 2 + r.height() / 2;
        // Read one pixel in from each edge, with a tolerance of 3. The middle of a straight ramp
        // is (140 + 210) / 2 = 175, which the bounds 160 and 190 enclose.
        QVERIFY(qAbs(qAlpha(ramp.pixel(1, y)) - 140) <= 3);
        QVERIFY(qAbs(qAlpha(ramp.pixel(r.width() - 2, y)) - 210) <= 3);
        QVERIFY(qAlpha(ramp.pixel(r.width() / 2, y)) > 160);
        QVERIFY(qAlpha(ramp.pixel(r.width() / 2, y)) < 190);
    }

    void iconsOnlyOnTallTabs() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        StyleHelper::setBaseColor(QColor(102, 102, 102));
        QPixmap red(34, 34);
        red.fill(Qt::red);
        // A bar of its own: no layout changes its height.
        FancyTabBar bar;
        for (int i = 0; i < 6; ++i) {
            bar.insertTab(i, QIcon(red), QStringLiteral("T%1").arg(i), false);
            bar.setTabEnabled(i, true);
        }
        // Paints the bar at the given height on black and counts clearly red pixels, which can
        // come only from the icons. The bar keeps that height afterwards, and the tabRect() check
        // below depends on it.
        auto redPixels = [&](int barHeight) {
            bar.resize(80, barHeight);
            QImage image(bar.size(), QImage::Format_ARGB32);
            image.fill(Qt::black);
            bar.render(&image);
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (QColor(image.pixel(x, y)).red() > 200 &&
                        QColor(image.pixel(x, y)).green() < 80)
                        ++count;
            return count;
        };
        // Six tabs of 36 pixels: labels only; of 37 pixels: icons too.
        QCOMPARE(redPixels(6 * 36), 0);
        QCOMPARE(bar.tabRect(5), QRect(0, 5 * 36, bar.sizeHint().width(), 36));
        // On average more than 100 red pixels for each icon, a low bar for a pixmap of 34 by 34 =
        // 1156.
        QVERIFY(redPixels(6 * 37) > 6 * 100);
    }

    void theBarOwnsItsTabs() {
        QPointer<Core::Internal::FancyTab> kept, removed;
        {
            Bar b(3);
            kept = b.bar->tab(0);
            removed = b.bar->tab(2);
            b.widget.removeTab(2);
            // A QPointer turns null when its object is deleted. No event loop runs in between, so
            // removeTab() has to delete the tab at once and not later.
            QVERIFY(!removed);
            QVERIFY(kept);
        }
        // The remaining tab goes with the bar at the end of the block.
        QVERIFY(!kept);
    }

    void hiddenSelectionPaintsNoColumn() {
        Bar b(2);
        b.widget.resize(300, 200);
        b.widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b.widget));
        QVERIFY(b.widget.isSelectionWidgetVisible());
        // The column's gradient spans the selection column plus one pixel.
        const QWidget* column = b.bar->parentWidget();
        // Built after the window is shown, when the layout has given the column its final size. A
        // changed size or base colour would make another key.
        const QString key = QString::asprintf(
            "mh_vertical %d %d %d %d %d", column->width() + 1, column->height(),
            column->width() + 1, column->height(), int(StyleHelper::baseColor().rgb()));
        QPixmap unused;
        QPixmapCache::clear();
        b.widget.repaint();
        // Proves that the key is the right one. Without it a misspelt key would let the negative
        // check at the end pass.
        QVERIFY(QPixmapCache::find(key, &unused));
        QPixmapCache::clear();
        b.widget.setSelectionWidgetVisible(false);
        QVERIFY(!b.widget.isSelectionWidgetVisible());
        // repaint() paints before it returns, so the cache can be looked at straight away.
        b.widget.repaint();
        QVERIFY(!QPixmapCache::find(key, &unused));
    }
};

ORVIK_QT_TEST(FancyTabBarTest)
#include "fancytabbar_test.moc"
