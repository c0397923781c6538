// The Window menus of the editor page and the data page, filled each time
// they open: the buffer-split entries for the active source window, the
// tab-group entries by the number of groups, their tabs and the splitter's
// orientation, and the navigation entries at the end.
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QSplitter>

#include <memory>

#include "editor/sourcewindow.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "qttest.h"
#include "shell/mainwindow.h"

namespace {

// Fills a real main window's Window menus and compares the outcome, reduced to a short string,
// with the expected one. A row of windowMenus_data describes a page; makePage builds it and
// registers it with the window, the update slot is invoked by name on a local QMenu, and menuItems
// and insertGroupText read the result back. One window serves all the tests, so a test that
// inserts a page ends by putting null in its place. Qt Test runs slots as declared, which lets the
// test without pages come first.
class MenuTestTabs : public TabbedPage {
  public:
    MenuTestTabs(MainWindow* window, const char* id) : TabbedPage(window), m_id(id) {}
    Core::Id pageId() const override { return m_id; }

  private:
    Core::Id m_id;
};

// Derives from OrvikPage directly and not from TabbedPage, so the data menu meets a page without
// tab groups.
class PlainPage : public OrvikPage {
  public:
    explicit PlainPage(MainWindow* window) : OrvikPage(window) {}
    Core::Id pageId() const override { return Core::Id("Data"); }
};

// A menu's entries: action ids, "!" after a disabled one, "-" a separator.
QString menuItems(const QMenu& menu) {
    QStringList items;
    for (QAction* action : menu.actions()) {
        // Separators are told apart first, since without data they would read as 0, just like an
        // ordinary action that carries no id.
        if (action->isSeparator())
            items << QStringLiteral("-");
        else
            items << QString::number(action->data().toInt()) +
                         (action->isEnabled() ? QString() : QStringLiteral("!"));
    }
    return items.join(QLatin1Char(' '));
}

// Finds the entry by its id, 38 in the editor rows and 54 in the data rows, because its text
// changes with the splitter's orientation. Without such an entry the result is a null string,
// which equals an empty one.
QString insertGroupText(const QMenu& menu) {
    for (QAction* action : menu.actions())
        if (!action->isSeparator() &&
            (action->data().toInt() == 38 || action->data().toInt() == 54))
            return action->text();
    return {};
}

} // namespace

class WindowMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;

    // A page of tab groups holding the given numbers of tabs; the active
    // window is the first tab of group `active`, a source window when asked
    // for, split when asked for.
    MenuTestTabs* makePage(const char* id, const QList<int>& groups, Qt::Orientation orientation,
                           int active, int source) {
        auto* page = new MenuTestTabs(m_window.get(), id);
        page->splitter()->setOrientation(orientation);
        QWidget* activeWidget = nullptr;
        for (int g = 0; g < groups.size(); ++g) {
            // Adds a group only when the page has none at this index, so a group it starts with is
            // used first. With {2, 1} and one group at the start, only g = 1 adds one.
            if (g >= page->tabGroups().size()) page->tabAddGroup();
            for (int t = 0; t < groups[g]; ++t) {
                QWidget* widget = nullptr;
                if (g == active && t == 0 && source > 0) {
                    auto* window = new SourceWindow;
                    window->resize(400, 300);
                    if (source == 2) window->split(Qt::Horizontal);
                    widget = window;
                } else {
                    widget = new QLabel(QStringLiteral("tab"));
                }
                page->addTab(widget, page->tabGroups().at(g));
                if (g == active && t == 0) activeWidget = widget;
            }
        }
        // Comes after the loop so that tabs added later cannot change the choice. An empty active
        // group would leave the pointer null here.
        page->TabbedPage::setActiveWidget(activeWidget);
        m_window->insertPage(Core::Id(id), page);
        return page;
    }

  private slots:
    void initTestCase() {
        m_dir =
            std::make_unique<QTemporaryDir>(orvik_qttest::scratchPath(QStringLiteral("wm-XXXXXX")));
        // Has to be set before the window is built, so that on Linux the configuration paths Qt
        // resolves in the constructor already lie in the scratch directory.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
        m_window = std::make_unique<MainWindow>(QStringList{"orvik"});
        // Source windows draw their icons in the theme's colours.
        if (!Utils::applicationTheme())
            Utils::setApplicationTheme(
                Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    }
    void cleanupTestCase() { m_window.reset(); }

    // Before either page exists both menus stay empty; a widget that is
    // not a menu is left as it was.
    void withoutPagesNothingIsAdded() {
        QMenu menu;
        menu.addAction(QStringLiteral("old"));
        // The old entry tells a cleared menu from one never touched. Both objects live in this
        // thread, so the slot runs inside the call and the menu can be checked at once.
        QMetaObject::invokeMethod(m_window.get(), "updateSymbolWindowMenu", Q_ARG(QWidget*, &menu));
        QVERIFY(menu.actions().isEmpty());
        menu.addAction(QStringLiteral("old"));
        QMetaObject::invokeMethod(m_window.get(), "updateSourceWindowMenu", Q_ARG(QWidget*, &menu));
        QVERIFY(menu.actions().isEmpty());

        QWidget notAMenu;
        notAMenu.addAction(new QAction(QStringLiteral("kept"), &notAMenu));
        QMetaObject::invokeMethod(m_window.get(), "updateSourceWindowMenu",
                                  Q_ARG(QWidget*, &notAMenu));
        QMetaObject::invokeMethod(m_window.get(), "updateSymbolWindowMenu",
                                  Q_ARG(QWidget*, &notAMenu));
        QCOMPARE(notAMenu.actions().size(), 1);
    }

    // A data page that has no tab groups offers only its navigation.
    void plainDataPageOffersNavigation() {
        auto page = std::make_unique<PlainPage>(m_window.get());
        m_window->insertPage(Core::Id("Data"), page.get());
        QMenu menu;
        QMetaObject::invokeMethod(m_window.get(), "updateSymbolWindowMenu", Q_ARG(QWidget*, &menu));
        QCOMPARE(menuItems(menu), QStringLiteral("- 55 56"));
        // Unregisters the page before the unique_ptr deletes it at the end of the scope, and
        // leaves Data empty for the rows that follow.
        m_window->insertPage(Core::Id("Data"), nullptr);
    }

    void windowMenus_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("source"); // 0 none, 1 a source window, 2 a split one
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("groupText");
        // Qt Test insists that a value's type match its column's, here int, so the enum values are
        // converted first and cast back in windowMenus.
        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        const QString nav = QStringLiteral("- 39 40 41 42");
        // One tab in one group gives no tab-group entries, yet the separator after the buffer
        // entries stays: the string becomes 43 44 - - 39 40 41 42.
        QTest::newRow("edit: one tab, a source window")
            << "Edit" << QList<int>{1} << v << 0 << 1 << "43 44 - " + nav << "";
        QTest::newRow("edit: one tab, its buffer split")
            << "Edit" << QList<int>{1} << v << 0 << 2 << "45 - " + nav << "";
        QTest::newRow("edit: one group of two tabs, no source window")
            << "Edit" << QList<int>{2} << v << 0 << 0 << "35 36 " + nav << "";
        QTest::newRow("edit: groups side by side") << "Edit" << QList<int>{2, 1} << h << 0 << 0
                                                   << "38 37 " + nav << "New Vertical Tab Group";
        // Group 1 is active and holds a single tab, so 38 is present but disabled; in the row
        // before, group 0 with two tabs leaves it enabled.
        QTest::newRow("edit: groups one above the other, active group of one tab")
            << "Edit" << QList<int>{2, 1} << v << 1 << 1 << "43 44 - 38! 37 " + nav
            << "New Horizontal Tab Group";
        QTest::newRow("data: one tab") << "Data" << QList<int>{1} << v << 0 << 0 << "- 55 56"
                                       << "";
        QTest::newRow("data: one group of three tabs")
            << "Data" << QList<int>{3} << v << 0 << 0 << "51 52 - 55 56"
            << "";
        // The active group decides: group 1 has two tabs, so 54 is enabled although group 0 has
        // one.
        QTest::newRow("data: groups side by side")
            << "Data" << QList<int>{1, 2} << h << 1 << 0 << "54 53 - 55 56"
            << "New Vertical Tab Group";
        QTest::newRow("data: groups one above the other, active group of one tab")
            << "Data" << QList<int>{1, 2} << v << 0 << 0 << "54! 53 - 55 56"
            << "New Horizontal Tab Group";
    }
    void windowMenus() {
        QFETCH(QString, page);
        QFETCH(QList<int>, groups);
        QFETCH(int, orientation);
        QFETCH(int, active);
        QFETCH(int, source);
        QFETCH(QString, items);
        QFETCH(QString, groupText);
        // Kept in a variable because constData() points into it, and the pointer is needed again
        // in the last line.
        const QByteArray id = page.toLatin1();
        std::unique_ptr<MenuTestTabs> tabs(makePage(
            id.constData(), groups, static_cast<Qt::Orientation>(orientation), active, source));
        if (source == 2) {
            auto* window = qobject_cast<SourceWindow*>(tabs->activeWidget());
            QVERIFY(window && window->isSplit());
        }
        QMenu menu;
        // Has no data, so if it survived the update it would show up in the item string as 0.
        menu.addAction(QStringLiteral("from the last opening"));
        QMetaObject::invokeMethod(
            m_window.get(), page == "Edit" ? "updateSourceWindowMenu" : "updateSymbolWindowMenu",
            Q_ARG(QWidget*, &menu));
        QCOMPARE(menuItems(menu), items);
        QCOMPARE(insertGroupText(menu), groupText);
        m_window->insertPage(Core::Id(id.constData()), nullptr);
    }
};

ORVIK_QT_TEST(WindowMenuTest)
#include "windowmenu_test.moc"
