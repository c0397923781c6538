// AlertTabBar and AlertTabWidget: an alert lasts seven 500 ms ticks, a
// restart resets it, selecting the tab ends it, the timer runs only while an
// alert does, and an alerted tab is drawn normal and selected in turn.
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QLabel>

#include "common/alerttabbar.h"
#include "common/alerttabwidget.h"
#include "qttest.h"

class AlertTabBarTest : public QObject {
    Q_OBJECT

  private slots:
    void alertRunsSevenTicks() {
        AlertTabWidget tabs;
        for (const char* name : {"One", "Two"}) tabs.addTab(new QLabel, QString::fromLatin1(name));
        tabs.show();
        AlertTabBar* bar = tabs.alertTabBar();
        QCOMPARE(tabs.tabBar(), bar);
        QSignalSpy started(bar, &AlertTabBar::startedAlert);
        QSignalSpy finished(bar, &AlertTabBar::finishedAlert);
        QElapsedTimer clock;
        clock.start();
        tabs.startAlert(1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 1);
        QVERIFY(bar->isBlinking());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 6000);
        // Seven ticks of a coarse timer, which may fire 5 % early.
        QVERIFY2(clock.elapsed() >= 7 * 475, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QVERIFY(!bar->isBlinking());
        QVERIFY(!bar->isAlerted(1));
    }

    void restartAndSelection() {
        AlertTabBar bar;
        for (int i = 0; i < 3; ++i) bar.addTab(QString::number(i));
        QSignalSpy started(&bar, &AlertTabBar::startedAlert);
        QSignalSpy finished(&bar, &AlertTabBar::finishedAlert);
        bar.startAlert(1);
        bar.startAlert(2);
        bar.startAlert(1);
        QCOMPARE(started.count(), 3);
        QCOMPARE(started.at(2).at(0).toInt(), 1);
        bar.setCurrentIndex(2);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 2);
        QVERIFY(bar.isBlinking()); // tab 1 still blinks
        QMetaObject::invokeMethod(&bar, "removeAlert",
                                  Q_ARG(int, 0)); // no alert there: nothing happens
        QCOMPARE(finished.count(), 1);
        bar.setCurrentIndex(1);
        QCOMPARE(finished.count(), 2);
        QVERIFY(!bar.isBlinking());
    }

    void oneAlertedTabAlternatesItsDrawing() {
        AlertTabBar bar;
        for (int i = 0; i < 2; ++i) bar.addTab(QStringLiteral("Tab %1").arg(i));
        bar.resize(bar.sizeHint());
        const QImage plain = bar.grab().toImage();
        bar.setCurrentIndex(1);
        const QImage secondSelected = bar.grab().toImage();
        bar.setCurrentIndex(0);
        bar.startAlert(1);
        // Each drawing of the alerted tab flips between its normal and its
        // selected look; the current tab keeps its own.
        const QRect tab = bar.tabRect(1).adjusted(4, 4, -4, -4);
        const QImage first = bar.grab().toImage();
        const QImage second = bar.grab().toImage();
        const QImage third = bar.grab().toImage();
        QVERIFY(plain.copy(tab) != secondSelected.copy(tab));
        QCOMPARE(first.copy(tab), plain.copy(tab));
        QCOMPARE(second.copy(tab), secondSelected.copy(tab));
        QCOMPARE(third.copy(tab), plain.copy(tab));
    }
};

ORVIK_QT_TEST(AlertTabBarTest)
#include "alerttabbar_test.moc"
