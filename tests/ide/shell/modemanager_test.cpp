// The mode manager over a real mode selector: order by priority, commands
// and their Ctrl+digit shortcuts, the mode context in the current context,
// enabling, silent activation and clicks on the tabs.
#include <QtWidgets/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QToolButton>

#include <memory>
#include <vector>

#include "common/idehelpers.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/command.h"
#include "framework/fancyactionbar.h"
#include "framework/fancytabbar.h"
#include "framework/fancytabwidget.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"
#include "shell/mainwindow.h"

using Core::Context;
using Core::Id;
using Core::IMode;
using Core::ModeManager;

namespace {

// A complete mode setup for one test: a main window, a tab widget and a manager joined to both,
// plus the modes and pages a test adds. The static ModeManager calls in the tests act on the
// manager held here, so each test builds its own Modes as a local and it must stay alive while
// those calls are made. The order of the fields matters: the manager is built from the window and
// the tabs, so both come before it and outlive it.
struct Modes {
    MainWindow window{{"orvik"}};
    Core::Internal::FancyTabWidget tabs;
    ModeManager manager{&window, &tabs};
    // Modes and pages are owned here, not handed over to the caller. Fields are destroyed in
    // reverse order, so the pages go first, then the modes, and both before the manager and the
    // tabs.
    std::vector<std::unique_ptr<IMode>> modes;
    std::vector<std::unique_ptr<QWidget>> pages;

    Modes() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        tabs.resize(600, 700);
    }
    ~Modes() {
        // The destructor's body runs before any field is destroyed, so each mode is taken out
        // while the manager, the mode and its page still exist.
        for (auto& mode : modes) ModeManager::removeMode(mode.get());
    }

    // Builds a mode whose id, label and page text are all the given name, and whose context is
    // that name after "Ctx.": "Two" gets "Ctx.Two", which the context checks look for. The mode is
    // filled in completely and stored before the manager sees it. The returned pointer is borrowed
    // and is valid as long as this Modes.
    IMode* add(const char* name, int priority) {
        auto mode = std::make_unique<IMode>();
        auto page = std::make_unique<QLabel>(QString::fromLatin1(name));
        mode->setId(Id(name));
        mode->setDisplayName(QString::fromLatin1(name));
        mode->setPriority(priority);
        mode->setWidget(page.get());
        mode->setContext(Context(Id::fromName(QByteArray("Ctx.") + name)));
        // Taken before the move below, which leaves the local pointer null.
        IMode* result = mode.get();
        modes.push_back(std::move(mode));
        pages.push_back(std::move(page));
        ModeManager::instance()->addMode(result);
        return result;
    }

    // Labels by tab index, so the list shows the order the manager gave the modes, not the order
    // in which they were added.
    QStringList labels() const {
        QStringList result;
        for (int i = 0; i < tabs.tabBar()->count(); ++i) result << tabs.tabBar()->tab(i)->text;
        return result;
    }

    // The current shortcut of a mode's command, found under the prefixed id: "Edit" is looked up
    // as "ORVIK.Mode.Edit". The result is dereferenced unchecked, so the mode must have been added
    // first. The portable form keeps the text the same whatever the platform or language.
    static QString shortcut(const char* name) {
        return Core::ActionManager::command(Id(name).withPrefix("ORVIK.Mode."))
            ->keySequence()
            .toString(QKeySequence::PortableText);
    }

    // These are the ids of the window's whole current context, so tests ask whether an id is
    // contained rather than compare the list.
    QList<Id> low() const { return window.currentContext().ids(); }
};

} // namespace

class ModeManagerTest : public QObject {
    Q_OBJECT

  private slots:
    // The modes are added out of order on purpose, so both tabs and shortcuts must be rearranged
    // as modes arrive: "Data" comes first with 80, but ends fourth behind 100, 90 and 85, with
    // Ctrl+4.
    void orderAndShortcutsByPriority() {
        Modes m;
        m.add("Data", 80);
        m.add("Command", 100);
        m.add("Help", 70);
        m.add("Edit", 90);
        m.add("Graphics", 75);
        m.add("Debug", 85);
        QCOMPARE(m.labels(), (QStringList{"Command", "Edit", "Debug", "Data", "Graphics", "Help"}));
        const char* names[] = {"Command", "Edit", "Debug", "Data", "Graphics", "Help"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(Modes::shortcut(names[i]), QStringLiteral("Ctrl+%1").arg(i + 1));
        Core::Command* cmd = Core::ActionManager::command(Id("ORVIK.Mode.Edit"));
        QCOMPARE(cmd->action()->text(), QStringLiteral("Switch to <b>Edit</b> mode"));
        // New tabs take the modes' enabled flags; pages are registered by class.
        QVERIFY(m.tabs.isTabEnabled(5));
        QVERIFY(findRegisteredObject<QLabel>() != nullptr);
        // Indexes count from 0 and shortcuts from 1: "Debug" is at index 2 and has Ctrl+3.
        QCOMPARE(ModeManager::indexOfMode(Id("Debug")), 2);
        QCOMPARE(ModeManager::modeForId(Id("Nope")), static_cast<IMode*>(nullptr));
    }

    void equalPriorityGoesFirstAndUserShortcutsStay() {
        Modes m;
        m.add("A", 50);
        m.add("B", 40);
        m.add("C", 30);
        Core::Command* c = Core::ActionManager::command(Id("ORVIK.Mode.C"));
        // Set while C is third. Adding A2 in front then moves C to fourth place: its default
        // follows to Ctrl+4, while the sequence set here stays in force.
        c->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Shift+K")));
        m.add("A2", 50);
        QCOMPARE(m.labels(), (QStringList{"A2", "A", "B", "C"}));
        QCOMPARE(Modes::shortcut("A2"), QStringLiteral("Ctrl+1"));
        QCOMPARE(Modes::shortcut("A"), QStringLiteral("Ctrl+2"));
        QCOMPARE(Modes::shortcut("B"), QStringLiteral("Ctrl+3"));
        QCOMPARE(Modes::shortcut("C"), QStringLiteral("Ctrl+Shift+K"));
        QCOMPARE(c->defaultKeySequence(), QKeySequence(QStringLiteral("Ctrl+4")));
    }

    void switchingMovesTheModeContext() {
        Modes m;
        m.add("One", 30);
        m.add("Two", 20);
        m.add("Three", 10);
        for (int i = 0; i < 3; ++i) m.tabs.setTabEnabled(i, true);
        QSignalSpy about(&m.manager, &ModeManager::currentModeAboutToChange);
        // The signal is overloaded, so the two-id form is picked by type. Its first argument is
        // the new mode and its second the one left, which is the invalid id for the first
        // activation.
        QSignalSpy changed(&m.manager, qOverload<Id, Id>(&ModeManager::currentModeChanged));
        QCOMPARE(ModeManager::currentMode(), Id());
        ModeManager::activateMode(Id("Two"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<Id>(), Id("Two"));
        QCOMPARE(changed.at(0).at(1).value<Id>(), Id());
        QCOMPARE(about.at(0).at(0).value<Id>(), Id("Two"));
        QVERIFY(m.low().contains(Id("Ctx.Two")));
        ModeManager::activateMode(Id("Three"));
        QCOMPARE(changed.at(1).at(1).value<Id>(), Id("Two"));
        QVERIFY(m.low().contains(Id("Ctx.Three")));
        QVERIFY(!m.low().contains(Id("Ctx.Two")));
        // Activating the current mode again does nothing.
        ModeManager::activateMode(Id("Three"));
        QCOMPARE(changed.count(), 2);
        // A mode's command switches to it.
        Core::ActionManager::command(Id("ORVIK.Mode.One"))->action()->trigger();
        QCOMPARE(ModeManager::currentMode(), Id("One"));
        // Three changes so far: to Two, to Three and to One. The repeated activation of Three
        // added none.
        QCOMPARE(changed.count(), 3);

        // Silently: the tab and page change, nothing is announced, the
        // context stays.
        ModeManager::activateModeSilently(Id("Two"));
        QCOMPARE(ModeManager::currentMode(), Id("Two"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(about.count(), 3);
        QVERIFY(m.low().contains(Id("Ctx.One")));
        QVERIFY(!m.low().contains(Id("Ctx.Two")));
    }

    void nextAndPreviousWrap() {
        Modes m;
        // With no modes at all, the answer is the invalid id.
        QCOMPARE(ModeManager::nextModeId(Id("X")), Id());
        m.add("P", 3);
        m.add("Q", 2);
        m.add("R", 1);
        // The tab order is P, Q, R, so the mode after the last is P and the one before the first
        // is R.
        QCOMPARE(ModeManager::nextModeId(Id("R")), Id("P"));
        QCOMPARE(ModeManager::nextModeId(Id("P")), Id("Q"));
        QCOMPARE(ModeManager::previousModeId(Id("P")), Id("R"));
        QCOMPARE(ModeManager::previousModeId(Id("X")), Id());
        // Without a current mode the invalid id means nothing in the list.
        QCOMPARE(ModeManager::nextModeId(), Id());
        m.tabs.setTabEnabled(1, true);
        ModeManager::activateMode(Id("Q"));
        // Without an argument the search starts from the current mode, here Q in the middle.
        QCOMPARE(ModeManager::nextModeId(), Id("R"));
        QCOMPARE(ModeManager::previousModeId(), Id("P"));
    }

    void disablingTheCurrentMode() {
        Modes m;
        IMode* a = m.add("A", 3);
        IMode* b = m.add("B", 2);
        IMode* c = m.add("C", 1);
        for (int i = 0; i < 3; ++i) m.tabs.setTabEnabled(i, true);
        ModeManager::activateMode(Id("C"));
        // Not current: only the tab greys.
        a->setEnabled(false);
        QVERIFY(!m.tabs.isTabEnabled(0));
        QCOMPARE(ModeManager::currentMode(), Id("C"));
        // C is current, so disabling it forces a switch. A is already disabled, which leaves B as
        // the one possible target.
        c->setEnabled(false);
        QCOMPARE(ModeManager::currentMode(), Id("B"));
        // No other enabled mode: the disabled one stays current.
        b->setEnabled(false);
        QCOMPARE(ModeManager::currentMode(), Id("B"));
        QSignalSpy enabled(a, &IMode::enabledStateChanged);
        // Goes through Qt's property system, which returns true only for a declared property that
        // accepts the value. A was disabled above, so the first write changes it and the second
        // does not, which is why one signal is expected from two writes.
        QVERIFY(a->setProperty("enabled", true));
        QVERIFY(a->setProperty("enabled", true));
        QCOMPARE(enabled.count(), 1);
        QVERIFY(m.tabs.isTabEnabled(0));
    }

    void clicksOnTabs() {
        Modes m;
        m.add("A", 2);
        m.add("B", 1);
        m.tabs.setTabEnabled(0, true);
        m.tabs.setTabEnabled(1, true);
        m.tabs.show();
        // The tab's rectangle and the click need a bar that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&m.tabs));
        QSignalSpy changed(&m.manager, qOverload<Id, Id>(&ModeManager::currentModeChanged));
        Core::Internal::FancyTabBar* bar = m.tabs.tabBar();
        const QPoint second = bar->tabRect(1).center();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, second);
        // The change comes after the click has been handled.
        QCOMPARE(changed.count(), 0);
        // Runs the event loop until the delayed change arrives; a plain comparison here would
        // still see 0.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(ModeManager::currentMode(), Id("B"));
        // A click on the current tab repeats the change with the same ids.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, second);
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).value<Id>(), Id("B"));
        // Old and new id are both B. This differs from activateMode, which announces nothing when
        // the mode is already current.
        QCOMPARE(changed.at(1).at(1).value<Id>(), Id("B"));
        QVERIFY(m.low().contains(Id("Ctx.B")));
    }

    void actionsByPriority() {
        Modes m;
        QAction low(QStringLiteral("low")), high(QStringLiteral("high")),
            selector(QStringLiteral("sel")), mid(QStringLiteral("mid"));
        // Added as 10, 90, selector, 50 and expected as selector, 90, 50, 10: the selector action
        // takes no priority and stays in front of the others.
        ModeManager::addAction(&low, 10);
        ModeManager::addAction(&high, 90);
        ModeManager::addSelectorAction(&selector);
        ModeManager::addAction(&mid, 50);
        QLayout* layout = ModeManager::actionBar()->actionsLayout();
        QStringList order;
        for (int i = 0; i < layout->count(); ++i)
            order
                << static_cast<QToolButton*>(layout->itemAt(i)->widget())->defaultAction()->text();
        QCOMPARE(order, (QStringList{"sel", "high", "mid", "low"}));
    }

    // Before a manager exists and after it is gone, every class-level call
    // does nothing and answers the empty value instead of reading freed or
    // missing state.
    void withoutAManager() {
        // Run both before a manager exists and after one is destroyed. A failed check leaves only
        // the lambda; the test function itself carries on, though it is recorded as failed.
        const auto checkEmpty = [] {
            QVERIFY(!ModeManager::instance());
            QVERIFY(!ModeManager::currentMode().isValid());
            QVERIFY(!ModeManager::currentModeObject());
            QVERIFY(!ModeManager::modeForId(Id("A")));
            QCOMPARE(ModeManager::indexOfMode(Id("A")), -1);
            QVERIFY(!ModeManager::nextModeId(Id("A")).isValid());
            QVERIFY(!ModeManager::previousModeId().isValid());
            QVERIFY(!ModeManager::isModeSelectorVisible());
            QVERIFY(!ModeManager::actionBar());
            QAction action(QStringLiteral("a"));
            // The calls from here on return nothing to compare; they pass by coming back without a
            // crash, even with a real action and a mode that was never added.
            ModeManager::addAction(&action, 5);
            ModeManager::addSelectorAction(&action);
            ModeManager::activateMode(Id("A"));
            ModeManager::activateModeSilently(Id("A"));
            ModeManager::focusCurrentMode();
            IMode mode;
            ModeManager::removeMode(&mode);
        };
        checkEmpty();
        {
            // The block's end destroys this manager, so the second round of checks runs after its
            // destructor.
            Modes m;
            m.add("A", 10);
            QCOMPARE(ModeManager::indexOfMode(Id("A")), 0);
        }
        checkEmpty();
        // A new manager starts from an empty list, not from the old one's.
        Modes m;
        // The same id as in the block above, so an entry left over from the old manager would be
        // found here.
        QCOMPARE(ModeManager::indexOfMode(Id("A")), -1);
        QVERIFY(ModeManager::isModeSelectorVisible());
    }
};

ORVIK_QT_TEST(ModeManagerTest)
#include "modemanager_test.moc"
