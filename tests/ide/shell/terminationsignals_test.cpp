// The signals that ask the IDE to end, as events of the event loop: a signal
// raised before the loop listens waits for it, each is delivered with its
// number, only one object of a process installs the handlers, and the ones
// before come back when it goes.
#include <QtCore/QCoreApplication>
#include <QtTest/QSignalSpy>

#include <signal.h>

#include "qttest.h"
#include "shell/terminationsignals.h"

class TerminationSignalsTest : public QObject {
    Q_OBJECT

  private slots:
    void signalsArriveThroughTheEventLoop() {
        struct sigaction before[3]{};
        const int numbers[3] = {SIGTERM, SIGINT, SIGHUP};
        for (int i = 0; i < 3; ++i) sigaction(numbers[i], nullptr, &before[i]);
        {
            TerminationSignals ending;
            QVERIFY(ending.installed());
            QSignalSpy spy(&ending, &TerminationSignals::requested);
            // Raised before the loop listens, the process lives and the
            // request waits.
            QCOMPARE(::raise(SIGTERM), 0);
            QCoreApplication::processEvents();
            QCOMPARE(spy.count(), 0);
            ending.listen();
            QCOMPARE(spy.count(), 0);
            QVERIFY(spy.wait(10000));
            QCOMPARE(spy.takeFirst().at(0).toInt(), SIGTERM);
            for (int signo : {SIGINT, SIGHUP}) {
                QCOMPARE(::raise(signo), 0);
                QVERIFY(spy.wait(10000));
                QCOMPARE(spy.takeFirst().at(0).toInt(), signo);
            }
            TerminationSignals second;
            QVERIFY(!second.installed());
        }
        for (int i = 0; i < 3; ++i) {
            struct sigaction after {};
            sigaction(numbers[i], nullptr, &after);
            QVERIFY(after.sa_handler == before[i].sa_handler);
        }
    }
};

ORVIK_QT_TEST(TerminationSignalsTest)
#include "terminationsignals_test.moc"
