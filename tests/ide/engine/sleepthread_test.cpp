// The sleeping thread ends on its own once its time has passed, and reports
// that through finished.
#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>

#include "engine/sleepthread.h"
#include "qttest.h"

class SleepThreadTest : public QObject {
    Q_OBJECT

  private slots:
    void endsAfterItsTime_data() {
        QTest::addColumn<int>("msecs");
        QTest::newRow("none") << 0;
        QTest::newRow("short") << 30;
    }
    void endsAfterItsTime() {
        QFETCH(int, msecs);
        SleepThread thread(msecs);
        QCOMPARE(thread.duration(), (unsigned long)msecs);
        QSignalSpy finished(&thread, &QThread::finished);
        QElapsedTimer clock;
        clock.start();
        thread.start();
        QVERIFY(finished.wait(5000));
        QVERIFY(clock.elapsed() >= msecs);
        QVERIFY(thread.isFinished());
    }
};

ORVIK_QT_TEST(SleepThreadTest)
#include "sleepthread_test.moc"
