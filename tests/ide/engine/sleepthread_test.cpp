// The sleeping thread ends on its own once its time has passed, and reports
// that through finished.
#include <QtCore/QElapsedTimer>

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
        // finished is emitted on the sleeping thread: it reaches this thread
        // queued, through an object of its own (a spy would count it on the
        // sleeping thread while this one reads the count).
        QObject here;
        int finished = 0;
        connect(&thread, &QThread::finished, &here, [&finished] { ++finished; });
        QElapsedTimer clock;
        clock.start();
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(finished, 1, 5000);
        QVERIFY(clock.elapsed() >= msecs);
        QVERIFY(thread.isFinished());
    }
};

ORVIK_QT_TEST(SleepThreadTest)
#include "sleepthread_test.moc"
