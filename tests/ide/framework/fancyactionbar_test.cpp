// The action bar's buttons: size hints, visibility with the action, the
// subtitle split and the hover fade.
#include <QtWidgets/QAction>
#include <QtWidgets/QLayout>

#include "framework/fancyactionbar.h"
#include "framework/fancytoolbutton.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/theme/themeentry.h"
#include "qttest.h"

using Core::Internal::FancyActionBar;
using Core::Internal::FancyToolButton;

class FancyActionBarTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init before each test function and each data row, so the theme is in place
    // before a button or bar is created.
    void init() {
        Utils::setApplicationTheme(
            Utils::ThemeEntry::createTheme(Utils::ThemeEntry::defaultThemeId()));
    }

    void sizeHints() {
        QAction action(QStringLiteral("Run"));
        FancyToolButton button(&action);
        button.setIconSize(QSize(16, 16));
        QCOMPARE(button.sizeHint(), QSize(64, 38));
        QCOMPARE(button.minimumSizeHint(), QSize(8, 8));
        QFont font = button.font();
        // The line height depends on the installed fonts, so it is measured with the same size and
        // weight that the button's titles use instead of being written as a number.
        font.setPointSizeF(8.5);
        font.setWeight(75);
        const int lineHeight = QFontMetrics(font).height();
        action.setProperty("titledAction", true);
        // A titled action reserves two text lines. With a line height of 14 that is 38 + 10 + 28 +
        // 2 = 78, and the heading below adds one more line and 2 pixels, giving 94.
        QCOMPARE(button.sizeHint(), QSize(64, 38 + 10 + 2 * lineHeight + 2));
        action.setProperty("heading", QStringLiteral("Project"));
        QCOMPARE(button.sizeHint(), QSize(64, 38 + 10 + lineHeight + 2 + 2 * lineHeight + 2));
        // The width is 64 or the icon's width, whichever is larger: 16 leaves it at 64, 80 widens
        // it.
        button.setIconSize(QSize(80, 50));
        QCOMPARE(button.sizeHint().width(), 80);
    }

    void buttonsFollowTheirActions() {
        FancyActionBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("actionbar"));
        QAction a(QStringLiteral("a")), b(QStringLiteral("b"));
        bar.insertAction(0, &a);
        // Selector actions go in at the front, so b comes before a in the layout although it was
        // added later.
        bar.addSelectorAction(&b);
        bar.show();
        // The cast is not checked at run time and relies on the layout holding FancyToolButton
        // widgets at these positions.
        auto* first = static_cast<FancyToolButton*>(bar.actionsLayout()->itemAt(0)->widget());
        auto* second = static_cast<FancyToolButton*>(bar.actionsLayout()->itemAt(1)->widget());
        QCOMPARE(first->defaultAction(), &b);
        QCOMPARE(second->defaultAction(), &a);
        a.setVisible(false);
        QVERIFY(second->isHidden());
        a.setVisible(true);
        QVERIFY(!second->isHidden());
        QCOMPARE(bar.minimumSizeHint(), bar.sizeHint());
        QCOMPARE(bar.contentsMargins(), QMargins(0, 2, 0, 0));
    }

    void subtitleLines_data() {
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<int>("width"); // in characters of a fixed-pitch font
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        const QString e(QChar(0x2026));
        QTest::newRow("fits") << "short" << 10 << "short"
                              << "";
        QTest::newRow("two words") << "alpha beta" << 6 << "alpha"
                                   << "beta";
        // The split nearest the end whose first part fits.
        QTest::newRow("latest split that fits") << "one two three" << 9 << "one two"
                                                << "three";
        // The first word has ten characters and the line room for six, so five letters and the
        // ellipsis remain, while the second word still gets its own line.
        QTest::newRow("first line elided") << "abcdefghij xy" << 6 << ("abcde" + e) << "xy";
        // No white space: the remainder after the elided line, cut from the
        // front while longer than three characters and still too wide.
        QTest::newRow("no space") << "abcdefghijklmnop" << 6 << ("abcde" + e) << (e + "lmnop");
        // Of the remainder "cdefghijklmnop" the cut stops at "nop". With the ellipsis that makes
        // four characters on a line meant for three, so the second line may be wider than asked
        // for.
        QTest::newRow("three characters stay")
            << "abcdefghijklmnop" << 3 << ("ab" + e) << (e + "nop");
    }
    void subtitleLines() {
        QFETCH(QString, subtitle);
        QFETCH(int, width);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(10);
        const QFontMetrics fm(font);
        // The expected strings count characters, the ellipsis included, so they hold only if it is
        // as wide as a letter. A substitute font where it is not stops the test here.
        QVERIFY(fm.horizontalAdvance(QStringLiteral("m")) == fm.horizontalAdvance(QChar(0x2026)));
        // Half a character is added as slack against rounding. With 6 pixels per character a width
        // of 6 becomes 39 pixels, which holds six characters (36) but not seven (42).
        const QStringList lines =
            FancyToolButton::subtitleLines(subtitle, fm,
                                           width * fm.horizontalAdvance(QStringLiteral("m")) +
                                               fm.horizontalAdvance(QStringLiteral("m")) / 2);
        QCOMPARE(lines, (QStringList{first, second}));
    }

    void hoverFades() {
        QAction action(QStringLiteral("Run"));
        FancyToolButton button(&action);
        button.resize(64, 38);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // The event is sent directly, so the test does not depend on where the mouse pointer is.
        // sendEvent does not take ownership, which allows an event on the stack.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&button, &enter);
        // The fade takes time and needs the event loop, so the value is polled. It has to land
        // exactly on 1 here, and on 0 after the leave event.
        QTRY_COMPARE(button.fader(), 1.0f);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&button, &leave);
        QTRY_COMPARE(button.fader(), 0.0f);
    }
};

ORVIK_QT_TEST(FancyActionBarTest)
#include "fancyactionbar_test.moc"
