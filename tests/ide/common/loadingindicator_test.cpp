// LoadingIndicator: nothing within the delay, then the overlay, the wait
// cursor and a disabled host; each cursor restored once; re-centred on moves
// but not on resizes.
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include "common/loadingindicator.h"
#include "qttest.h"

namespace {

// QDialog must stay the first base: bases are constructed in the order declared, and
// LoadingIndicator is handed this dialog as its host. The delay is in milliseconds.
class BusyDialog : public QDialog, public LoadingIndicator {
  public:
    explicit BusyDialog(int delay) : LoadingIndicator(this, QStringLiteral("Working"), delay) {
        setGeometry(100, 100, 400, 300);
    }
};

// Uses the host's centre pixel as QRect::center() would give it, then steps back half the overlay.
// A 400 x 300 host has its centre at (199, 149), so a 200 x 50 overlay starts at (99, 124) from
// the host's corner.
QPoint expectedOverlayPos(const QWidget& host, const QWidget& overlay) {
    const QPoint centre = host.mapToGlobal(QPoint((host.width() - 1) / 2, (host.height() - 1) / 2));
    return centre - QPoint(overlay.width() / 2, overlay.height() / 2);
}

// Counts the override cursors by popping them, so the stack is empty afterwards. Call it last,
// after any check of the current cursor's shape.
int overrideDepth() {
    int depth = 0;
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
        ++depth;
    }
    return depth;
}

QString overlayText(const LoadingIndicator& indicator) {
    return indicator.overlayFrame()->findChild<QLabel*>()->text();
}

} // namespace

// Each test picks a delay to suit its phase: a minute to stay inside it, a few milliseconds to get
// past it, 400 to tell a kept delay from a restarted one. Waits poll, as the overlay appears only
// once the event loop runs.
class LoadingIndicatorTest : public QObject {
    Q_OBJECT

  private slots:
    void withinTheDelayNothingShows() {
        // Long enough not to run out during the test.
        BusyDialog dialog(60000);
        dialog.show();
        dialog.setLoading(true, QStringLiteral("Reading"));
        // The loading state begins at once, before anything is visible.
        QVERIFY(dialog.isLoading());
        // A second request only replaces the text.
        dialog.setLoading(true, QStringLiteral("Still reading"));
        QCOMPARE(overlayText(dialog), QStringLiteral("Still reading"));
        dialog.setLoading(false);
        QVERIFY(!dialog.isLoading());
        QVERIFY(dialog.overlayFrame()->isHidden());
        QVERIFY(dialog.isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        // Leaving while idle only replaces the text.
        dialog.setLoading(false, QStringLiteral("Idle"));
        QCOMPARE(overlayText(dialog), QStringLiteral("Idle"));
        QVERIFY(!QApplication::overrideCursor());
    }

    void beyondTheDelayTheOverlayShows() {
        BusyDialog dialog(30);
        dialog.show();
        // Lets the window reach the screen before positions are computed from it.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QFrame* overlay = dialog.overlayFrame();
        QCOMPARE(overlay->minimumWidth(), 200);
        // Opacity may be held in 8 bits, so one step of 1/255 is allowed.
        QVERIFY(qAbs(overlay->windowOpacity() - 0.9) <= 1.0 / 255);
        dialog.setLoading(true);
        // Centred when the state begins, with the size the overlay has then.
        const QPoint centred = expectedOverlayPos(dialog, *overlay);
        QVERIFY(overlay->isHidden());
        QTRY_VERIFY(overlay->isVisible());
        QVERIFY(!dialog.isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        QCOMPARE(overlay->pos(), centred);

        // Moving the host re-centres the overlay; resizing it does not.
        dialog.move(dialog.x() + 57, dialog.y() + 31);
        QTRY_COMPARE(overlay->pos(), expectedOverlayPos(dialog, *overlay));
        const QPoint before = overlay->pos();
        dialog.resize(600, 500);
        QTRY_COMPARE(dialog.width(), 600);
        // Handles events still pending after the resize; otherwise a late re-centring would go
        // unnoticed by the comparison below.
        QCoreApplication::processEvents();
        QCOMPARE(overlay->pos(), before);

        dialog.setLoading(false);
        QVERIFY(overlay->isHidden());
        QVERIFY(dialog.isEnabled());
        QCOMPARE(overrideDepth(), 0);
    }

    void aSecondRequestKeepsTheDelay() {
        BusyDialog dialog(400);
        dialog.show();
        QElapsedTimer clock;
        clock.start();
        dialog.setLoading(true, QStringLiteral("Reading"));
        // The first delay ends at 400 ms. Had the second request restarted it, the overlay would
        // appear at about 650 ms, beyond the 600 ms limit below.
        QTest::qWait(250);
        dialog.setLoading(true, QStringLiteral("Still reading"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.overlayFrame()->isVisible(), 5000);
        // Shown at the end of the first delay, not a full delay after the second request.
        QVERIFY2(clock.elapsed() < 600, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(overlayText(dialog), QStringLiteral("Still reading"));
        dialog.setLoading(false);
        QCOMPARE(overrideDepth(), 0);
    }

    void eachCursorIsRestoredOnce() {
        BusyDialog dialog(10);
        dialog.show();
        // A second round shows that the state can be entered again after it was left.
        for (int round = 0; round < 2; ++round) {
            dialog.setLoading(true);
            QTRY_VERIFY(dialog.overlayFrame()->isVisible());
            dialog.setLoading(false);
        }
        // One application cursor set by the test itself survives both rounds.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        dialog.setLoading(true);
        QTRY_VERIFY(dialog.overlayFrame()->isVisible());
        dialog.setLoading(false);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QCOMPARE(overrideDepth(), 1);
    }

    void progressRange() {
        BusyDialog dialog(10);
        auto* bar = dialog.overlayFrame()->findChild<QProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->width(), 195);
        // With the minimum also 0, a maximum of 0 makes QProgressBar show a busy display instead
        // of a percentage. Setting a real maximum switches it to measured progress.
        QCOMPARE(bar->maximum(), 0);
        dialog.setMaximum(10);
        dialog.setValue(4);
        QCOMPARE(bar->maximum(), 10);
        QCOMPARE(bar->value(), 4);
    }
};

ORVIK_QT_TEST(LoadingIndicatorTest)
#include "loadingindicator_test.moc"
