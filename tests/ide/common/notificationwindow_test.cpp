// NotificationWindow: its size from the first line and the line breaks, the
// stack slots of a row of notices, the hover opacity, and its release after
// the fade, also when it was clicked during the fade.
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDesktopWidget>
#include <QtWidgets/QGraphicsEffect>

#include "common/notificationwindow.h"
#include "qttest.h"

namespace {

// Drives real notices on the desktop and compares their geometry, opacity, mask and lifetime with
// values worked out here. The tests share the static counters behind openNotices() and
// closedNotices(), so a notice left over from one test would shift the slots expected by the next.
// Most tests therefore end in clickAway(), which hides the notice and then runs its timer slot by
// hand, and cleanup() confirms that both counters are back at zero. The two fade tests instead
// hold a QPointer and wait for it to become null.
int slotY(int slot, int height) {
    const double H = QApplication::desktop()->geometry().height();
    // Slot 0 starts a tenth of the screen height above the bottom, and a higher slot moves up by
    // the notice's height plus a 10 pixel gap. With H = 1000 and height 50, slots 0, 1 and 2 give
    // 900, 840 and 780. H is a double so that H / 20 keeps its fraction until the final cast.
    return int(H - 2 * (H / 20) - (height + 10) * slot);
}

// What the notice's 5-second timer does, without waiting for it.
void timerFires(NotificationWindow* notice) {
    // The slot is looked up by name at run time, so renaming startTimeline still compiles and
    // fails only here. A failed QVERIFY leaves just this helper; the calling test runs on.
    QVERIFY(QMetaObject::invokeMethod(notice, "startTimeline"));
}

void clickAway(NotificationWindow* notice) {
    // QTest hands the click straight to the widget, so it arrives although the notice is set to be
    // transparent for mouse events.
    QTest::mouseClick(notice, Qt::LeftButton);
    QVERIFY(notice->isHidden());
    timerFires(notice);
}

} // namespace

class NotificationWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        // Runs after each test function and data row, also after a failed one. A test that stops
        // before its clickAway() therefore fails here too.
        QCOMPARE(NotificationWindow::openNotices(), 0);
        QCOMPARE(NotificationWindow::closedNotices(), 0);
    }

    void sizes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<int>("lines");
        // The expected height is the number of line breaks plus three, in line spacings: no break
        // gives 3, two breaks give 5.
        QTest::newRow("one line") << "Program finished"
                                  << "Program finished" << 3;
        // The second line is the longest on purpose: a width taken from the widest line would fail
        // here.
        QTest::newRow("two breaks") << "a\nmuch longer second line\nthird"
                                    << "a" << 5;
    }

    void sizes() {
        QFETCH(QString, text);
        QFETCH(QString, firstLine);
        QFETCH(int, lines);
        auto* notice = new NotificationWindow;
        notice->showNotification(text);
        const QFontMetrics metrics(notice->font());
        QCOMPARE(notice->width(), metrics.horizontalAdvance(firstLine) + 80);
        QCOMPARE(notice->height(), metrics.lineSpacing() * lines);
        QVERIFY(notice->text().startsWith(
            QStringLiteral("<img src=\":images/orvik11_appicon.png\" width=16 height=16>"
                           "&nbsp;&nbsp;&nbsp;&nbsp;")));
        QVERIFY(notice->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(notice->windowFlags() & Qt::WindowStaysOnTopHint);
        // QWidget keeps the opacity in steps of 1/255, so 0.7 reads back as 178/255, about 0.698.
        // An exact comparison would fail.
        QVERIFY(qAbs(notice->windowOpacity() - 0.7) <= 1.0 / 255);
        const double W = QApplication::desktop()->geometry().width();
        // The right edge stays 1% of the screen width away from the border: W = 1000 and a width
        // of 200 give x = 790.
        QCOMPARE(notice->x(), int(0.99 * W - notice->width()));
        QCOMPARE(notice->y(), slotY(0, notice->height()));
        clickAway(notice);
    }

    void stackSlots() {
        QList<NotificationWindow*> notices;
        for (int i = 0; i < 3; ++i) {
            notices << new NotificationWindow;
            notices.last()->showNotification(QStringLiteral("notice"));
            QCOMPARE(notices.last()->y(), slotY(i, notices.last()->height()));
        }
        clickAway(notices[0]);
        clickAway(notices[1]);
        // Lower slots are free, but the third notice is still open.
        auto* fourth = new NotificationWindow;
        fourth->showNotification(QStringLiteral("notice"));
        QCOMPARE(fourth->y(), slotY(3, fourth->height()));
        clickAway(notices[2]);
        clickAway(fourth);
        // A notice that is already hidden when its timer slot runs is counted out at once, without
        // a fade to wait for. Only when the last one has gone does numbering restart at slot 0.
        QCOMPARE(NotificationWindow::openNotices(), 0);
        auto* next = new NotificationWindow;
        next->showNotification(QStringLiteral("notice"));
        QCOMPARE(next->y(), slotY(0, next->height()));
        clickAway(next);
    }

    void hoverFadesIt() {
        auto* notice = new NotificationWindow;
        notice->showNotification(QStringLiteral("hover"));
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(notice, &enter);
        QVERIFY(qAbs(notice->windowOpacity() - 0.1) <= 1.0 / 255);
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(notice->graphicsEffect()));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(notice, &leave);
        QVERIFY(qAbs(notice->windowOpacity() - 0.7) <= 1.0 / 255);
        QVERIFY(!notice->graphicsEffect());
        clickAway(notice);
    }

    void livesSixSecondsThenGoes() {
        QPointer<NotificationWindow> notice = new NotificationWindow;
        notice->showNotification(QStringLiteral("finished"));
        QVERIFY(QTest::qWaitForWindowExposed(notice.data()));
        QTest::qWait(4500);
        QVERIFY(notice && notice->isVisible());
        // Testing the pointer first keeps the retry from dereferencing a notice that has already
        // been deleted.
        QTRY_VERIFY_WITH_TIMEOUT(notice && notice->windowOpacity() < 0.6, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!notice, 3000);
    }

    void clickedDuringTheFade() {
        QPointer<NotificationWindow> notice = new NotificationWindow;
        notice->showNotification(QStringLiteral("fading"));
        timerFires(notice);
        QTest::mouseClick(notice.data(), Qt::LeftButton);
        QVERIFY(notice->isHidden());
        // The click only hides a notice whose fade is running; it stays counted until the fade
        // ends.
        QCOMPARE(NotificationWindow::openNotices(), 1);
        // Counted closed and deleted when the fade's time line ends.
        QTRY_VERIFY_WITH_TIMEOUT(!notice, 3000);
    }

    void maskCutsTheCorners() {
        auto* notice = new NotificationWindow;
        notice->showNotification(QStringLiteral("corners"));
        const QRegion mask = notice->mask();
        // These are the last pixel column and row, so w - 3 mirrors x = 3 on the right side.
        const int w = notice->width() - 1;
        const int h = notice->height() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(3, 0), QPoint(1, 1), QPoint(0, 3), QPoint(w, 0),
                               QPoint(w - 3, 0), QPoint(w, 3), QPoint(0, h), QPoint(3, h),
                               QPoint(0, h - 3), QPoint(w, h), QPoint(w - 1, h - 1)})
            QVERIFY2(!mask.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // The nearest pixels that must remain. Together with the list above they pin the top left
        // corner: row 0 loses x = 0 to 3, row 1 loses 0 and 1, and rows 2 and 3 lose only x = 0.
        for (const QPoint p : {QPoint(4, 0), QPoint(2, 1), QPoint(1, 2), QPoint(0, 4),
                               QPoint(w - 4, 0), QPoint(w / 2, h / 2), QPoint(w - 2, h - 1)})
            QVERIFY2(mask.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        clickAway(notice);
    }
};

ORVIK_QT_TEST(NotificationWindowTest)
#include "notificationwindow_test.moc"
