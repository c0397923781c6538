// Fancy line edits: side buttons with and without menus, the filter mode,
// validation colours, margins and the history option.
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QIntValidator>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QMenu>

#include "framework/utils/execmenu.h"
#include "framework/utils/fancylineedit.h"
#include "framework/utils/historycompleter.h"
#include "framework/utils/iconbutton.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

using Utils::FancyLineEdit;

// Each slot builds its own FancyLineEdit on the stack, so no edit state passes from one test to
// the next; the exception is the settings pointer of HistoryCompleter, which is static and is
// reset by the test that sets it. Tests that need real mouse, key or popup handling show the edit
// and wait for its window first, while the colour and history tests work on an edit that is never
// shown.
class FancyLineEditTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init() before every test function, so each one starts with a newly created
    // default theme.
    void init() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    }

    void sideButtonsAndMargins() {
        FancyLineEdit edit;
        QPixmap pix(16, 16);
        pix.fill(Qt::blue);
        edit.setButtonIcon(FancyLineEdit::Left, QIcon(pix));
        // An icon alone reserves no room; the margin appears only once the button is made visible.
        QCOMPARE(edit.textMargins(), QMargins());
        edit.setButtonVisible(FancyLineEdit::Left, true);
        // The margin is the button's size hint + 8.
        QCOMPARE(edit.textMargins(), QMargins(24, 0, 0, 0));
        // The fixed height of 30 is what the button's height is compared with below. The width
        // follows from the 16 pixel icon: 16 + 8 = 24 for the margin, 24 + 4 = 28 for the button.
        edit.resize(200, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Each button is its margin plus 4 pixels wide.
        QCOMPARE(edit.button(FancyLineEdit::Left)->geometry(), QRect(0, 0, 28, 30));
        // One click is reported twice: by a general signal that carries the side and by a signal
        // of that side alone.
        QSignalSpy clicked(&edit, &FancyLineEdit::buttonClicked);
        QSignalSpy left(&edit, &FancyLineEdit::leftButtonClicked);
        QTest::mouseClick(edit.button(FancyLineEdit::Left), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<FancyLineEdit::Side>(), FancyLineEdit::Left);
        QCOMPARE(left.count(), 1);

        // With a menu the click opens it and emits nothing.
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        edit.setButtonMenu(FancyLineEdit::Left, &menu);
        // Queued before the click, because the open menu holds up the code after it: the timer
        // fires from the event loop that runs meanwhile, waits for the menu and closes it. With
        // the menu as context object the call is dropped if the menu is gone.
        QTimer::singleShot(0, &menu, [&menu] {
            QTRY_VERIFY(menu.isVisible());
            menu.close();
        });
        QTest::mouseClick(edit.button(FancyLineEdit::Left), Qt::LeftButton);
        // Still the one click from before the menu was set.
        QCOMPARE(clicked.count(), 1);
    }

    void filterMode() {
        FancyLineEdit edit;
        edit.setFiltering(true);
        QCOMPARE(edit.placeholderText(), QStringLiteral("Filter"));
        QCOMPARE(edit.button(FancyLineEdit::Right)->toolTip(), QStringLiteral("Clear text"));
        QVERIFY(edit.isButtonVisible(FancyLineEdit::Right));
        QVERIFY(edit.hasAutoHideButton(FancyLineEdit::Right));
        QVERIFY(!edit.buttonIcon(FancyLineEdit::Right).isNull());
        // The opacity belongs to IconButton, hence the cast. An auto-hide button counts as visible
        // even while it is fully transparent, so both values are checked.
        auto* button = static_cast<Utils::IconButton*>(edit.button(FancyLineEdit::Right));
        QCOMPARE(button->iconOpacity(), 0.0f);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QSignalSpy filter(&edit, &FancyLineEdit::filterChanged);
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        // One signal for each typed key.
        QCOMPARE(filter.count(), 2);
        // Typing into the empty field fades the clear button in.
        QTRY_COMPARE(button->iconOpacity(), 1.0f);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(edit.text(), QString());
        QCOMPARE(filter.last().at(0).toString(), QString());
        // Clearing starts a fade, so the opacity is polled and not read once.
        QTRY_COMPARE(button->iconOpacity(), 0.0f);
        // Off: the button stays and still signals, but clears no more.
        edit.setFiltering(false);
        edit.setText(QStringLiteral("kept"));
        QSignalSpy right(&edit, &FancyLineEdit::rightButtonClicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(right.count(), 1);
        QCOMPARE(edit.text(), QStringLiteral("kept"));
    }

    void validationColours() {
        FancyLineEdit edit;
        // Read from the edit before any validation, so the expected colour does not depend on the
        // theme's values.
        const QColor ok = edit.okColor();
        QCOMPARE(edit.errorColor(), QColor(Qt::red));
        QIntValidator validator(1, 99);
        edit.setValidator(&validator);
        QSignalSpy valid(&edit, &FancyLineEdit::validChanged);
        // setText() is not held back by a validator, unlike typed input, which is how 420 can get
        // into a field limited to 1 to 99 further down.
        edit.setText(QStringLiteral("42"));
        QVERIFY(edit.isValid());
        QCOMPARE(valid.count(), 1);
        // The colour group is named because the edit is never shown: the result must not depend on
        // whether its window is active.
        QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), ok);
        edit.setText(QStringLiteral("420"));
        QCOMPARE(edit.state(), FancyLineEdit::Invalid);
        QCOMPARE(valid.last().at(0).toBool(), false);
        QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
        // A new error colour shows only at the next change of state.
        edit.setErrorColor(Qt::magenta);
        QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
        // Going through the valid 4 makes two changes of state. From 420 straight to 400 the edit
        // would stay invalid and keep the old red.
        edit.setText(QStringLiteral("4"));
        edit.setText(QStringLiteral("400"));
        QCOMPARE(edit.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::magenta));
        // A validation function and its message as tool tip.
        edit.setValidationFunction([](FancyLineEdit* e, QString* message) {
            *message = QStringLiteral("no x");
            return !e->text().contains(QLatin1Char('x'));
        });
        edit.setText(QStringLiteral("x"));
        QCOMPARE(edit.errorMessage(), QStringLiteral("no x"));
        QCOMPARE(edit.toolTip(), QStringLiteral("no x"));
        edit.setPlaceholderText(QStringLiteral("type"));
        // The validation function accepts an empty text, yet with a placeholder set the state is
        // the separate placeholder one and not the valid one.
        edit.clear();
        QCOMPARE(edit.state(), FancyLineEdit::DisplayingPlaceholderText);
    }

    void historyOption() {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("h.ini")), QSettings::IniFormat);
        // The pointer is shared by all history completers, so it is set before the edit is made
        // and taken back before the local settings object is destroyed.
        Utils::HistoryCompleter::setSettings(&settings);
        settings.setValue(QStringLiteral("CompleterHistory/Expr"), QStringList{"last", "older"});
        {
            FancyLineEdit edit;
            // With true as second argument the newest stored entry becomes the text at once.
            edit.setHistoryCompleter(QStringLiteral("Expr"), true);
            QCOMPARE(edit.text(), QStringLiteral("last"));
            QCompleter* first = edit.completer();
            // The first completer wins: neither a second history key nor a special completer
            // replaces it, and the text is later stored under Expr.
            edit.setHistoryCompleter(QStringLiteral("Other"));
            auto* special = new QCompleter(&edit);
            edit.setSpecialCompleter(special);
            QCOMPARE(edit.completer(), first);
            // Ends up in front of the two stored entries when the block closes and the edit is
            // destroyed.
            edit.setText(QStringLiteral("newest"));
        }
        // The text is recorded when the edit goes.
        QCOMPARE(settings.value(QStringLiteral("CompleterHistory/Expr")).toStringList(),
                 (QStringList{"newest", "last", "older"}));
        Utils::HistoryCompleter::setSettings(nullptr);
    }

    void keysOfTheCompletionPopup() {
        FancyLineEdit edit;
        auto* completer = new QCompleter(QStringList{"alpha", "beta"}, &edit);
        edit.setSpecialCompleter(completer);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Down opens the list even though nothing has been typed.
        QTest::keyClick(&edit, Qt::Key_Down);
        QTRY_VERIFY(completer->popup()->isVisible());
        // Escape with the popup open is taken by the edit, not a shortcut.
        QKeyEvent escape(QEvent::ShortcutOverride, Qt::Key_Escape, Qt::NoModifier);
        // A new event starts out accepted, so without this the last check would pass even if the
        // edit did nothing.
        escape.ignore();
        QVERIFY(QCoreApplication::sendEvent(&edit, &escape));
        QVERIFY(escape.isAccepted());
    }

    void menusStayOnTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget anchor(nullptr, Qt::FramelessWindowHint);
        // Leaves too little room below and to the right. On an area of 1920 by 1080 at the origin,
        // right() is 1919 and bottom() 1079, so the anchor starts at 1899, 1059.
        anchor.setGeometry(screen.right() - 20, screen.bottom() - 20, 10, 10);
        anchor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&anchor));
        QMenu menu;
        menu.addAction(QStringLiteral("A fairly wide menu item"));
        menu.addAction(QStringLiteral("Another"));
        // The checks run from the timer, since execMenuAtWidget() is called last and the menu has
        // to be open while its position is read.
        QTimer::singleShot(0, &menu, [&] {
            QTRY_VERIFY(menu.isVisible());
            // Above the widget, shifted left to stay on the screen.
            QVERIFY(menu.geometry().bottom() <= anchor.mapToGlobal(QPoint(0, 0)).y() + 1);
            QVERIFY(menu.geometry().right() <= screen.right() + 1);
            menu.close();
        });
        Utils::execMenuAtWidget(&menu, &anchor);
    }
};

ORVIK_QT_TEST(FancyLineEditTest)
#include "fancylineedit_test.moc"
