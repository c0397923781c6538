// Tabbed pages: tabs added, closed and vetoed, groups made, moved between,
// merged and removed, the tab menu by a group's place, modified markers and
// the tab-list button, drops of the tab payload and of other data, and the
// placeholder while no tab is open.
#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>

#include <memory>

#include "pages/opmainwindow.h"
#include "pages/ovtabbar.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "qttest.h"
#include "standin/standinwindow.h"

namespace {

class Tabs : public TabbedPage {
  public:
    explicit Tabs(MainWindow* window) : TabbedPage(window) { setPageName(QStringLiteral("Tabs")); }
    Core::Id pageId() const override { return Core::Id("TestTabs"); }
    bool canCloseWidget(QWidget* w) override { return !vetoed.contains(w); }
    QList<QWidget*> vetoed;

    QLabel* add(const QString& title, OVTabWidget* group = nullptr, int index = -1) {
        auto* label = new QLabel(title);
        addTab(label, group, index);
        setTabText(label, title);
        return label;
    }
    QStringList titles(int group) const {
        QStringList result;
        OVTabWidget* g = tabGroups().at(group);
        for (int i = 0; i < g->count(); ++i) result << g->tabText(i);
        return result;
    }
    QStringList menuTexts() const {
        QStringList result;
        for (QAction* a : tabMenu()->actions()) result << (a->isSeparator() ? "-" : a->text());
        return result;
    }
};

QByteArray payload(qint32 index) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << index;
    return bytes;
}

} // namespace

class TabbedPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;

  private slots:
    void initTestCase() { m_window = std::make_unique<MainWindow>(QStringList{"orvik"}); }
    void cleanupTestCase() { m_window.reset(); }

    void addAndPlaceholder() {
        Tabs page(m_window.get());
        auto* empty = new QLabel("no documents");
        page.setEmptyPageWidget(empty);
        QCOMPARE(page.innerWindow()->centralWidget(), empty);
        QCOMPARE(page.splitter()->orientation(), Qt::Vertical);
        QVERIFY(!page.splitter()->childrenCollapsible());
        QCOMPARE(page.splitter()->handleWidth(), 1);

        auto* a = new QLabel("a");
        QCOMPARE(page.addTab(a), 0);
        QCOMPARE(page.innerWindow()->centralWidget(), page.splitter());
        QCOMPARE(page.tabGroups().size(), 1);
        // Provisional title before the page sets its own.
        QCOMPARE(page.tabText(a), QStringLiteral("Tab 0"));
        page.setTabText(a, "a");
        page.add("b");
        QLabel* c = page.add("c");
        QCOMPARE(page.titles(0), (QStringList{"a", "b", "c"}));
        // With an active widget the new tab lands right after it.
        page.setActiveWidget(a);
        page.add("after a");
        QCOMPARE(page.titles(0), (QStringList{"a", "after a", "b", "c"}));
        QCOMPARE(page.findTabByTitle("AFTER A").second, 1);
        QCOMPARE(page.findTabGroup(c).second, 3);

        page.closeAllWindows();
        QCOMPARE(page.tabGroups().size(), 1);
        QCOMPARE(page.tabGroups().first()->count(), 0);
        QCOMPARE(page.innerWindow()->centralWidget(), empty);
    }

    void closeVetoAndGroups() {
        Tabs page(m_window.get());
        QLabel* a = page.add("a");
        QLabel* b = page.add("b");
        page.vetoed << a;
        QSignalSpy closed(&page, &TabbedPage::tabClosed);
        QVERIFY(!page.tabRemoveTab(page.tabGroups().first(), 0));
        QCOMPARE(page.titles(0), (QStringList{"a", "b"}));
        QCOMPARE(closed.count(), 0);
        page.vetoed.clear();

        // b into a group of its own, then closed: that group goes.
        page.showTabContextMenu(page.tabGroups().first(), 1, QPoint());
        page.tabCreateVerticalGroup();
        QCOMPARE(page.splitter()->orientation(), Qt::Horizontal);
        QCOMPARE(page.tabGroups().size(), 2);
        QCOMPARE(page.titles(1), QStringList{"b"});
        QVERIFY(page.tabRemoveTab(page.tabGroups().at(1), 0));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed[0][0].value<QWidget*>(), b);
        QCOMPARE(page.tabGroups().size(), 1);
        // The last group stays, empty.
        QVERIFY(page.tabRemoveTab(page.tabGroups().first(), 0));
        QCOMPARE(page.tabGroups().size(), 1);
        QVERIFY(!page.activeWidget());

        // Closing all goes on past a vetoed tab.
        QLabel* keep = page.add("keep");
        page.add("go");
        page.vetoed << keep;
        page.closeAllWindows();
        QCOMPARE(page.titles(0), QStringList{"keep"});
    }

    void menusByGroupPlace() {
        Tabs page(m_window.get());
        page.add("a");
        QPointer<QMenu> before;
        // One group with one tab: nothing to offer, no menu shown.
        page.showTabContextMenu(page.tabGroups().first(), 0, QPoint());
        QVERIFY(page.tabMenu()->actions().isEmpty());
        QCOMPARE(page.tabMenu()->title(), QStringLiteral("Tab Menu"));
        before = page.tabMenu();
        page.add("b");
        page.add("c");
        page.add("d");
        page.showTabContextMenu(page.tabGroups().first(), 0, QPoint());
        QVERIFY(!before);
        QCOMPARE(page.menuTexts(),
                 (QStringList{"New Horizontal Tab Group", "New Vertical Tab Group", "-",
                              "Close Group Except Current"}));
        // Three stacked groups: a goes into a new group at the end, then b
        // into a group inserted after the first.
        page.tabCreateHorizontalGroup();
        page.showTabContextMenu(page.tabGroups().first(), 0, QPoint());
        page.tabInsertGroup();
        QCOMPARE(page.tabGroups().size(), 3);
        QCOMPARE(page.titles(0), (QStringList{"c", "d"}));
        QCOMPARE(page.titles(1), QStringList{"b"});
        QCOMPARE(page.titles(2), QStringList{"a"});
        page.showTabContextMenu(page.tabGroups().at(0), 0, QPoint());
        QCOMPARE(page.menuTexts(),
                 (QStringList{"Move To Next Group", "-", "New Horizontal Tab Group", "-",
                              "Close Group Except Current"}));
        page.showTabContextMenu(page.tabGroups().at(1), 0, QPoint());
        QCOMPARE(page.menuTexts(),
                 (QStringList{"Move To Previous Group", "Move To Next Group", "-"}));
        page.showTabContextMenu(page.tabGroups().at(2), 0, QPoint());
        QCOMPARE(page.menuTexts(), (QStringList{"Move To Previous Group", "-"}));
        page.tabMovePreviousGroup();
        QCOMPARE(page.tabGroups().size(), 2);
        QCOMPARE(page.titles(1), (QStringList{"b", "a"}));
    }

    void removeSplitOverThreeGroups() {
        Tabs page(m_window.get());
        QLabel* one = page.add("1");
        page.add("2");
        QLabel* three = page.add("3");
        page.add("4");
        page.add("5");
        // Groups: [1 2] [3 4] [5] by inserting groups after the first.
        page.showTabContextMenu(page.tabGroups().at(0), 4, QPoint());
        page.tabCreateHorizontalGroup();
        page.showTabContextMenu(page.tabGroups().at(0), 2, QPoint());
        page.tabInsertGroup();
        page.showTabContextMenu(page.tabGroups().at(0), 2, QPoint());
        page.tabMoveNextGroup();
        QCOMPARE(page.tabGroups().size(), 3);
        QCOMPARE(page.titles(0), (QStringList{"1", "2"}));
        QCOMPARE(page.titles(1), (QStringList{"3", "4"}));
        QCOMPARE(page.titles(2), QStringList{"5"});
        page.setActiveWidget(three);
        page.removeSplit();
        QCOMPARE(page.tabGroups().size(), 1);
        QCOMPARE(page.titles(0), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(page.tabGroups().first()->currentWidget(), three);
        QCOMPARE(page.activeWidget(), three);
        page.cycleActiveDocStack();
        QCOMPARE(page.tabGroups().first()->currentIndex(), 3);
        page.setActiveWidget(one);
        page.reverseCycleActiveDocStack();
        QCOMPARE(page.tabGroups().first()->currentIndex(), 4);
    }

    void markersAndTabList() {
        Tabs page(m_window.get());
        QLabel* a = page.add("Alpha");
        page.add("alpha*");
        page.add("Beta");
        page.setTabModified(a, true);
        page.setTabModified(a, true);
        QCOMPARE(page.tabText(a), QStringLiteral("Alpha*"));
        page.setTabModified(a, false);
        page.setTabModified(a, false);
        QCOMPARE(page.tabText(a), QStringLiteral("Alpha"));
        OVTabWidget* group = page.tabGroups().first();
        // Titles that differ in case and "*" count once.
        QCOMPARE(group->tabListButton()->text(), QStringLiteral("2"));
        QStringList entries;
        for (QAction* action : group->tabListMenu()->actions()) entries << action->text();
        QCOMPARE(entries, (QStringList{"alpha", "Beta"}));
        QCOMPARE(group->tabListButton()->width(),
                 int(QFontMetricsF(group->tabListButton()->font()).horizontalAdvance("2") + 35));
        group->tabListMenu()->actions().at(1)->trigger();
        QCOMPARE(group->currentIndex(), 2);
    }

    void dropsOfTabsAndOtherData() {
        Tabs page(m_window.get());
        page.resize(600, 400);
        page.add("a");
        page.add("b");
        page.add("c");
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        OVTabWidget* group = page.tabGroups().first();
        const QPoint overA =
            group->tabBar()->tabRect(0).center() + group->tabBar()->mapTo(group, QPoint());
        QSignalSpy ends(group, &OVTabWidget::tabDragEnd);

        QMimeData other;
        other.setText("not a tab");
        QDragEnterEvent otherEnter(overA, Qt::MoveAction, &other, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(group, &otherEnter);
        QVERIFY(!otherEnter.isAccepted());

        QMimeData tab;
        tab.setData(OVTabWidget::MimeType, payload(2));
        QCOMPARE(tab.data(OVTabWidget::MimeType), QByteArray("\x00\x00\x00\x02", 4));
        QDragEnterEvent enter(overA, Qt::MoveAction, &tab, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(group, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(group->highlightedTab(), 0);
        QCOMPARE(group->tabBar()->tabTextColor(0), QColor(Qt::darkGreen));
        QDropEvent drop(overA, Qt::MoveAction, &tab, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(group, &drop);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends[0][1].toInt(), 2);
        QCOMPARE(ends[0][2].value<OVTabWidget*>(), group);
        QCOMPARE(ends[0][3].toInt(), 0);
        QVERIFY(group->tabBar()->tabTextColor(0) != QColor(Qt::darkGreen));

        // The page moves the dragged tab within its group; a drop at its own
        // place or beside the tabs changes nothing.
        page.tabHandleDragEnd(group, 2, group, 0);
        QCOMPARE(page.titles(0), (QStringList{"c", "a", "b"}));
        page.tabHandleDragEnd(group, 1, group, 1);
        page.tabHandleDragEnd(group, 1, group, -1);
        QCOMPARE(page.titles(0), (QStringList{"c", "a", "b"}));
        // A tab group of another page is not a source.
        Tabs other_page(m_window.get());
        other_page.add("x");
        page.tabHandleDragEnd(other_page.tabGroups().first(), 0, group, 0);
        QCOMPARE(page.titles(0), (QStringList{"c", "a", "b"}));
        QCOMPARE(other_page.titles(0), QStringList{"x"});
    }

    // A drag starts once the left button has moved the drag distance
    // (Manhattan) from where it was pressed, with the tab pressed on.
    void dragStartsAtTheDragDistance() {
        OVTabBar bar;
        bar.addTab("first");
        bar.addTab("second");
        bar.resize(300, 30);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy drags(&bar, &OVTabBar::requestDrag);
        const QPoint press = bar.tabRect(1).center();
        const int distance = QApplication::startDragDistance();
        const auto move = [&bar](QPoint to, Qt::MouseButtons buttons) {
            QMouseEvent event(QEvent::MouseMove, to, Qt::NoButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(&bar, &event);
        };
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, press);
        move(press + QPoint(distance / 2, distance - distance / 2 - 1), Qt::LeftButton);
        QCOMPARE(drags.count(), 0);
        move(press + QPoint(distance / 2, distance - distance / 2), Qt::LeftButton);
        QCOMPARE(drags.count(), 1);
        QCOMPARE(drags[0][0].toInt(), 1);
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, press);
        // Without the left button nothing starts.
        move(press + QPoint(3 * distance, 0), Qt::NoButton);
        QCOMPARE(drags.count(), 1);
    }
};

ORVIK_QT_TEST(TabbedPageTest)
#include "tabbedpage_test.moc"
