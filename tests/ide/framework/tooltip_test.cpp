// The tooltip service: one tip at a time, replacement of the same kind,
// show times, placement near the screen edges, interactive tips and the
// ways a tip closes.
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "framework/utils/tooltip/tips.h"
#include "framework/utils/tooltip/tooltip.h"
#include "qttest.h"

using Utils::ToolTip;
using TipLabel = Utils::Internal::QTipLabel;

namespace {

// The whole screen, including any part that panels take up; the placement checks count from these
// edges.
QRect screen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Asked for anew after a show() that may replace the tip, because the label from before can be
// gone by then.
TipLabel* tip() {
    return ToolTip::instance()->tipLabel();
}

} // namespace

// The service is a single object for the process, so a tip left by one test would be seen by the
// next. Tests of the tip classes themselves build the tips directly and don't go through the
// service.
class ToolTipTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this after each test function and each data row. The delayed hide would let the
    // tip live on into the next one.
    void cleanup() { ToolTip::hideImmediately(); }

    void showTimes_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("time");
        // Times are in milliseconds. Lengths of 5 and 100 share the base time; the 50 characters
        // past 100 add 2000, which is 40 for each.
        QTest::newRow("short") << 5 << 10000;
        QTest::newRow("100") << 100 << 10000;
        QTest::newRow("150") << 150 << 12000;
    }
    void showTimes() {
        QFETCH(int, length);
        QFETCH(int, time);
        Utils::Internal::TextTip text(nullptr);
        text.setContent(QString(length, QLatin1Char('x')));
        QCOMPARE(text.showTime(), time);
        QVERIFY(!text.isInteractive());
        Utils::Internal::ColorTip color(nullptr);
        QCOMPARE(color.showTime(), 4000);
        Utils::Internal::WidgetTip widget;
        QCOMPARE(widget.showTime(), 30000);
        QVERIFY(widget.isInteractive());
    }

    void sameKindIsUpdatedInPlace() {
        QWidget owner;
        owner.resize(200, 200);
        owner.show();
        // The window has to be in place before its position is turned into screen coordinates.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QPoint at = owner.mapToGlobal(QPoint(20, 20));
        // The rectangle is in the owner's coordinates, and the tip is asked for at (20, 20) in
        // them.
        ToolTip::show(at, QStringLiteral("first"), &owner, QString(), QRect(0, 0, 100, 100));
        TipLabel* label = tip();
        QVERIFY(ToolTip::isVisible());
        const QPoint placed = label->pos();
        // A tip stands 2 pixels right of the point and 16 below it when there is room.
        QCOMPARE(placed, at + QPoint(2, 16));
        // Same text and widget inside the rectangle: nothing changes.
        ToolTip::show(at + QPoint(30, 0), QStringLiteral("first"), &owner, QString(),
                      QRect(0, 0, 100, 100));
        QCOMPARE(tip(), label);
        QCOMPARE(label->pos(), placed);
        // Outside the rectangle the same label is placed again.
        ToolTip::show(at + QPoint(150, 0), QStringLiteral("first"), &owner, QString(),
                      QRect(0, 0, 100, 100));
        QCOMPARE(tip(), label);
        QCOMPARE(label->pos(), at + QPoint(152, 16));
        // Another text: updated in place.
        ToolTip::show(at, QStringLiteral("second"), &owner);
        // Pointer equality is the proof of reuse: a new label would have another address while the
        // old one is still there.
        QCOMPARE(tip(), label);
        QCOMPARE(label->text(), QStringLiteral("second"));
        // A colour replaces the text tip.
        QSignalSpy hidden(ToolTip::instance(), &ToolTip::hidden);
        ToolTip::show(at, QColor(Qt::red), &owner);
        // Replacing a tip by another kind closes the old one, which is what emits the signal.
        // After this label is compared as an address and not used.
        QCOMPARE(hidden.count(), 1);
        QVERIFY(tip() != label);
        QVERIFY(dynamic_cast<Utils::Internal::ColorTip*>(tip()));
    }

    void widgetTipsAreNeverReused() {
        auto* first = new QLabel(QStringLiteral("one"));
        ToolTip::show(QPoint(100, 100), first);
        TipLabel* label = tip();
        QVERIFY(qobject_cast<Utils::Internal::WidgetTip*>(label));
        // The tip becomes the parent of the widget shown in it and deletes it with itself, so the
        // test doesn't delete first or second.
        QCOMPARE(first->parentWidget(), label);
        auto* second = new QLabel(QStringLiteral("two"));
        ToolTip::show(QPoint(100, 100), second);
        // The kind is the same as before, yet a new label is made, unlike with text tips.
        QVERIFY(tip() != label);
        // A widget tip survives a click inside it and goes on one elsewhere.
        QWidget elsewhere;
        elsewhere.show();
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(ToolTip::isVisible());
        QTest::mouseClick(&elsewhere, Qt::LeftButton);
        QVERIFY(!ToolTip::isVisible());
        // Pinning needs a widget inside a widget tip.
        QLabel outside;
        QVERIFY(!ToolTip::pinToolTip(&outside, nullptr));
        QVERIFY(!ToolTip::pinToolTip(nullptr, nullptr));
    }

    void placementNearTheEdges() {
        const QRect s = screen();
        ToolTip::show(QPoint(s.right() - 5, s.bottom() - 5), QStringLiteral("corner tip"));
        // Read from the shown tip, because the size depends on the font and style in use.
        const QSize size = tip()->size();
        // Left of the point by its width + 4, above by its height + 24.
        QCOMPARE(tip()->pos(), QPoint(s.right() - 5 + 2 - size.width() - 4,
                                      s.bottom() - 5 + 16 - size.height() - 24));
        // Hiding at once makes the next call start with a new tip, not an update of the one with
        // the same text.
        ToolTip::hideImmediately();
        // The usual offset still leaves the point outside, at -48 and -34 from the corner, so the
        // tip is moved to the corner itself.
        ToolTip::show(QPoint(s.left() - 50, s.top() - 50), QStringLiteral("corner tip"));
        QCOMPARE(tip()->pos(), s.topLeft());
        ToolTip::hideImmediately();
        ToolTip::show(QPoint(s.left() + 10, s.top() + 10), QStringLiteral("corner tip"));
        // Enough room here, so the plain offset applies: 10 + 2 across and 10 + 16 down.
        QCOMPARE(tip()->pos(), QPoint(s.left() + 12, s.top() + 26));
    }

    void wideTextWraps() {
        // The text has 400 characters with a blank at index 20. Joined twice it holds runs of 379
        // letters without a break, too wide for one line.
        const QString text = QString(400, QLatin1Char('w')).replace(20, 1, QLatin1Char(' '));
        ToolTip::show(QPoint(10, 10), text.left(3000) + QStringLiteral(" ") + text);
        QVERIFY(tip()->wordWrap());
        // A wrapping tip gets half the screen's width, 960 on a screen of 1920.
        QCOMPARE(tip()->width(), int(screen().width() * 0.5));
    }

    void helpIdShowsTheF1Image() {
        ToolTip::show(QPoint(10, 10), QStringLiteral("Plot it"), nullptr, QStringLiteral("plot"));
        QCOMPARE(tip()->text(),
                 QStringLiteral("<table><tr><td valign=middle>Plot it</td><td>&nbsp;&nbsp;<img "
                                "src=\":/utils/images/qtc/tooltip/f1.png\"></td></tr></table>"));
        QCOMPARE(ToolTip::contextHelpId(), QStringLiteral("plot"));
        Utils::Internal::TextTip links(nullptr);
        // The upper-case attribute shows that links are found whatever the case. A tip with a link
        // has to be interactive, or the link couldn't be clicked.
        links.setContent(QStringLiteral("<a HREF=\"x\">x</a>"));
        QVERIFY(links.isInteractive());
        QVERIFY(links.openExternalLinks());
    }

    void closing() {
        QSignalSpy hidden(ToolTip::instance(), &ToolTip::hidden);
        ToolTip::hideImmediately();
        // The signal comes even though no tip was showing. The spy is made first, so the count
        // starts at 0 whatever the earlier tests did.
        QCOMPARE(hidden.count(), 1);
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToolTip::show(QPoint(10, 10), QStringLiteral("tip"), &window);
        QVERIFY(ToolTip::isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!ToolTip::isVisible());
        QCOMPARE(hidden.count(), 2);
        // Empty text, invalid colours, null widgets and empty layouts hide
        // with a delay.
        ToolTip::show(QPoint(10, 10), QStringLiteral("tip"), &window);
        // None of these calls shows anything. They ask for the hide that runs on a timer, so the
        // tip stays visible until events are handled, which the last line does while it waits.
        ToolTip::show(QPoint(10, 10), QString());
        ToolTip::show(QPoint(10, 10), QColor());
        // The cast picks the widget overload; a bare nullptr would fit the layout one as well.
        ToolTip::show(QPoint(10, 10), static_cast<QWidget*>(nullptr));
        QVBoxLayout empty;
        ToolTip::show(QPoint(10, 10), &empty);
        QVERIFY(ToolTip::isVisible());
        QTRY_VERIFY(!ToolTip::isVisible());
    }

    void colourSwatch() {
        Utils::Internal::ColorTip swatch(nullptr);
        // Blue with alpha 0, so whatever is painted under the colour shows through in full.
        swatch.setContent(QColor(0, 0, 255, 0));
        QImage image(40, 40, QImage::Format_ARGB32);
        swatch.render(&image);
        // A transparent colour shows the checkerboard tile.
        QCOMPARE(QColor(image.pixel(5, 5)), QColor(220, 220, 220));
        QCOMPARE(QColor(image.pixel(15, 5)), QColor(255, 255, 255));
        // The colour and the help id are the same in both calls; the number of the kind alone
        // decides.
        QVERIFY(swatch.equals(0, QVariant(QColor(0, 0, 255, 0)), QString()));
        QVERIFY(!swatch.equals(1, QVariant(QColor(0, 0, 255, 0)), QString()));
    }
};

ORVIK_QT_TEST(ToolTipTest)
#include "tooltip_test.moc"
