// Info bars: the entry list and its signals, per-bar and global
// suppression kept in a real settings file, and the panels of the display
// with their buttons.
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <sys/wait.h>
#include <unistd.h>

#include "framework/infobar.h"
#include "framework/infobardisplay.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

using Core::Id;
using Core::InfoBar;
using Core::InfoBarDisplay;
using Core::InfoBarEntry;

namespace {

// Lists the buttons of a panel from left to right. The panel's layout must hold the button row as
// its first item. A button without text shows up by its tool tip, for example "[icon:Close]".
QStringList buttonTexts(QWidget* panel) {
    QStringList texts;
    const auto buttons = panel->findChildren<QToolButton*>();
    // Children in layout order: the row's item order.
    auto* row = static_cast<QBoxLayout*>(panel->layout()->itemAt(0)->layout());
    // Labels and spacers in the row give a null pointer from the cast and are passed over.
    for (int i = 0; i < row->count(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(row->itemAt(i)->widget()))
            texts << (b->text().isEmpty() ? QStringLiteral("[icon:%1]").arg(b->toolTip())
                                          : b->text());
    return texts;
}

// Returns the text of the first label found, so the panel must have one. The tests use it on
// panels whose details are not shown, where the message is what it finds.
QString labelText(QWidget* panel) {
    return panel->findChild<QLabel*>()->text();
}

// A window with one content label, a bar and a display that puts the bar's panels above that
// label. Members are destroyed in reverse order, so the display goes before the bar it watches,
// and the window with its layout goes last.
struct Shown {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    InfoBar bar;
    InfoBarDisplay display;
    Shown() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
        layout->addWidget(new QLabel(QStringLiteral("content")));
        display.setTarget(layout, 0);
        display.setInfoBar(&bar);
        window.show();
    }
    // Counts layout items and not entries: the newest panel is 0 and the content label comes after
    // all panels.
    QWidget* panel(int layoutIndex) const { return layout->itemAt(layoutIndex)->widget(); }
};

} // namespace

// Most tests here drive an InfoBar and watch its signal or its panels. The list of globally
// suppressed ids belongs to the class and not to one bar, so a test that installs settings affects
// all bars made after it in the same process.
class InfoBarTest : public QObject {
    Q_OBJECT

  private slots:
    void entriesAndSignals() {
        InfoBar bar;
        QSignalSpy changed(&bar, &InfoBar::changed);
        bar.addInfo(InfoBarEntry(Id("N.A"), QStringLiteral("a")));
        bar.addInfo(InfoBarEntry(Id("N.A"), QStringLiteral("a again")));
        bar.addInfo(InfoBarEntry(Id("N.B"), QStringLiteral("b")));
        QCOMPARE(changed.count(), 3);
        // Adding signalled three times, even for the id that was already there. One removal
        // signals once and leaves just N.B, although N.A had been added twice.
        bar.removeInfo(Id("N.A"));
        QCOMPARE(changed.count(), 4);
        QCOMPARE(bar.entries().size(), 1);
        bar.removeInfo(Id("N.Absent"));
        // Removing an id that is not there changes nothing and sends no signal, so the display is
        // not rebuilt for it.
        QCOMPARE(changed.count(), 4);
        // An id that is already shown may not be added again. After clear() the same question gets
        // the answer yes.
        QVERIFY(!bar.canInfoBeAdded(Id("N.B")));
        bar.clear();
        bar.clear();
        // Two calls of clear() give one signal, from 4 to 5, because the second finds the bar
        // already empty.
        QCOMPARE(changed.count(), 5);
        QVERIFY(bar.canInfoBeAdded(Id("N.B")));
        // Suppressed for this bar only.
        InfoBar other;
        bar.suppressInfo(Id("N.B"));
        QVERIFY(!bar.canInfoBeAdded(Id("N.B")));
        QVERIFY(other.canInfoBeAdded(Id("N.B")));
        bar.enableInfo(Id("N.B"));
        QVERIFY(bar.canInfoBeAdded(Id("N.B")));
    }

    void globalSuppressionSurvivesARestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("orvik.ini"));
        {
            QSettings settings(path, QSettings::IniFormat);
            InfoBar::initialize(&settings);
            QVERIFY(!InfoBar::anyGloballySuppressed());
            InfoBar::globallySuppressInfo(Id("News.One"));
            InfoBar::globallySuppressInfo(Id("News.Two"));
            // Suppressed and released again, so News.One should be the only id in the stored list.
            InfoBar::globallyUnsuppressInfo(Id("News.Two"));
            InfoBar bar;
            QVERIFY(!bar.canInfoBeAdded(Id("News.One")));
            // The settings object ends with this block, so the class has to drop its pointer
            // first. Its destructor then writes the file that the child process reads.
            InfoBar::initialize(nullptr);
        }
        // Another process reads the file again.
        const pid_t child = fork();
        if (child == 0) {
            QSettings settings(path, QSettings::IniFormat);
            InfoBar::initialize(&settings);
            InfoBar bar;
            // Evaluated before the list is cleared below, since clearing changes both the answers
            // of the bar and the stored value.
            const bool ok = !bar.canInfoBeAdded(Id("News.One")) &&
                            bar.canInfoBeAdded(Id("News.Two")) &&
                            settings.value(QStringLiteral("SuppressedWarnings")).toStringList() ==
                                QStringList{QStringLiteral("News.One")};
            InfoBar::clearGloballySuppressed();
            // _exit() skips the destructor that would normally write the settings, so the cleared
            // list is written here.
            settings.sync();
            _exit(ok ? 0 : 3);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QSettings settings(path, QSettings::IniFormat);
        // The child's clearing has reached the file. The parent itself had stored News.One there
        // and did not change it since.
        QCOMPARE(settings.value(QStringLiteral("SuppressedWarnings")).toStringList(),
                 QStringList());
        InfoBar::initialize(&settings);
        QVERIFY(!InfoBar::anyGloballySuppressed());
    }

    void panelsAndButtons() {
        Shown s;
        InfoBarEntry first(Id("P.First"), QStringLiteral("first"),
                           InfoBarEntry::GlobalSuppressionEnabled);
        InfoBarEntry second(Id("P.Second"), QStringLiteral("second"),
                            InfoBarEntry::GlobalSuppressionEnabled);
        // A cancel button with a text stands before "Do Not Show Again". Without a text, as for
        // the first entry, it is a close icon at the end of the row.
        second.setCancelButtonInfo(QStringLiteral("Dismiss"), nullptr);
        second.setCustomButtonInfo(QStringLiteral("Reload"), nullptr);
        InfoBarEntry third(Id("P.Third"), QStringLiteral("third"),
                           InfoBarEntry::GlobalSuppressionEnabled);
        third.removeCancelButton();
        s.bar.addInfo(first);
        s.bar.addInfo(second);
        s.bar.addInfo(third);
        // Every panel goes in at index 0: later entries first, content last.
        QCOMPARE(s.layout->count(), 4);
        QCOMPARE(labelText(s.panel(0)), QStringLiteral("third"));
        QCOMPARE(labelText(s.panel(2)), QStringLiteral("first"));
        QCOMPARE(buttonTexts(s.panel(2)), (QStringList{"Do Not Show Again", "[icon:Close]"}));
        QCOMPARE(buttonTexts(s.panel(1)), (QStringList{"Reload", "Dismiss", "Do Not Show Again"}));
        QCOMPARE(buttonTexts(s.panel(0)), (QStringList{"Do Not Show Again"}));
        QCOMPARE(s.panel(0)->palette().color(QPalette::Window), QColor(0xcc, 0xe5, 0xff));
        QCOMPARE(s.panel(0)->palette().color(QPalette::WindowText), QColor(0x00, 0x40, 0x85));

        // Re-attaching the same bar does not rebuild; null removes all.
        QWidget* before = s.panel(0);
        s.display.setInfoBar(&s.bar);
        QCOMPARE(s.panel(0), before);
        s.display.setInfoBar(nullptr);
        // The content label is all that remains in the layout.
        QCOMPARE(s.layout->count(), 1);
        QVERIFY(s.display.infoWidgets().isEmpty());
    }

    void closeRemovesItsOwnPanel() {
        Shown s;
        int cancelled = 0;
        InfoBarEntry entry(Id("C.One"), QStringLiteral("one"));
        // A callback without a text: the button stays an icon and calls this when it is pressed.
        entry.setCancelButtonInfo([&cancelled] { ++cancelled; });
        s.bar.addInfo(entry);
        s.bar.addInfo(InfoBarEntry(Id("C.Two"), QStringLiteral("two")));
        // A QPointer turns null once the widget is deleted, which lets the test tell a hidden
        // panel from a deleted one. The index is 1 because the later entry "two" was put on top.
        QPointer<QWidget> panel = s.panel(1);
        QCOMPARE(labelText(panel), QStringLiteral("one"));
        // This entry has no suppression and no button of its own, so the close button is the only
        // one in the panel.
        auto* close = panel->findChild<QToolButton*>();
        QVERIFY(close);
        // The click rebuilds the panels while the button is still handling it.
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(cancelled, 1);
        QVERIFY(!s.bar.containsInfo(Id("C.One")));
        // Closing does more than remove the entry: its id is also suppressed for this bar, so the
        // same message does not come back at once.
        QVERIFY(!s.bar.canInfoBeAdded(Id("C.One")));
        QCOMPARE(s.layout->count(), 2);
        QCOMPARE(labelText(s.panel(0)), QStringLiteral("two"));
        // Right after the click the old panel is hidden but still exists. Deleting it at once
        // would destroy the button inside its own mouse handler, so that waits for the event loop,
        // which the next line lets run.
        QVERIFY(panel && panel->isHidden());
        QTRY_VERIFY(!panel);

        // A panel deleted from outside leaves the list.
        delete s.panel(0);
        QVERIFY(s.display.infoWidgets().isEmpty());
    }

    void suppressButtonAndDestroyedBar() {
        Shown s;
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        InfoBar::initialize(&settings);
        // Made on the heap so that the test can delete it while the display is still attached to
        // it.
        auto* bar = new InfoBar;
        s.display.setInfoBar(bar);
        bar->addInfo(InfoBarEntry(Id("S.One"), QStringLiteral("one"),
                                  InfoBarEntry::GlobalSuppressionEnabled));
        // The panel also has a close icon, but the suppress button comes first. The check of its
        // text guards this assumption.
        auto* button = s.panel(0)->findChild<QToolButton*>();
        QCOMPARE(button->text(), QStringLiteral("Do Not Show Again"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(settings.value(QStringLiteral("SuppressedWarnings")).toStringList(),
                 QStringList{QStringLiteral("S.One")});
        // A new bar that has not seen the entry refuses it too, so the suppression reaches beyond
        // the bar whose button was pressed.
        QVERIFY(!InfoBar().canInfoBeAdded(Id("S.One")));
        // A destroyed bar leaves its panels until the next update; their
        // buttons then act on nothing.
        bar->addInfo(InfoBarEntry(Id("S.Two"), QStringLiteral("two")));
        QWidget* panel = s.panel(0);
        delete bar;
        QCOMPARE(s.panel(0), panel);
        QTest::mouseClick(panel->findChild<QToolButton*>(), Qt::LeftButton);
        // The display notices here that its bar is gone and removes the panel, which leaves the
        // content label alone in the layout.
        s.display.update();
        QCOMPARE(s.layout->count(), 1);
        InfoBar::clearGloballySuppressed();
        // The settings object is local to this test, so the list is emptied and the pointer
        // dropped while the object still exists.
        InfoBar::initialize(nullptr);
    }

    void details() {
        Shown s;
        int made = 0;
        InfoBarEntry entry(Id("D.One"), QStringLiteral("one"));
        // The details widget is made on demand. The counter shows when a panel asks for one, and a
        // new widget is made for every rebuild that shows details.
        entry.setDetailsWidgetCreator([&made] {
            ++made;
            return new QLabel(QStringLiteral("details"));
        });
        s.bar.addInfo(entry);
        auto* show = s.panel(0)->findChild<QToolButton*>();
        QCOMPARE(show->text(), QStringLiteral("&Show Details"));
        QVERIFY(show->isCheckable());
        QCOMPARE(made, 0);
        QTest::mouseClick(show, Qt::LeftButton);
        QCOMPARE(made, 1);
        // Showing details survives a rebuild, until an entry without details
        // turns it off.
        s.bar.addInfo(InfoBarEntry(Id("D.Two"), QStringLiteral("two")));
        // Adding an entry rebuilds all panels. The one for D.One is made anew with its details
        // open, so the creator ran a second time.
        QCOMPARE(made, 2);
        QVERIFY(s.panel(1)->findChild<QToolButton*>()->isChecked());
        s.bar.removeInfo(Id("D.Two"));
        // Building the panel of D.Two, which has no details, had switched the details off. The
        // rebuild after its removal therefore does not call the creator, and the button of D.One
        // is unchecked again.
        QCOMPARE(made, 2);
        QVERIFY(!s.panel(0)->findChild<QToolButton*>()->isChecked());
    }
};

ORVIK_QT_TEST(InfoBarTest)
#include "infobar_test.moc"
