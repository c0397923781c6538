// The answer cells of the engine's key and line requests: an answer reaches
// a waiting thread's cell and buffer, cut to the buffer; a request that was
// given up (withdrawn) takes no answer, so nothing is written into memory
// its thread no longer holds.
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/inputanswer.h"
#include "qttest.h"

using namespace std::chrono_literals;

class InputAnswersTest : public QObject {
    Q_OBJECT

  private slots:
    void aLineReachesTheWaitingThread() {
        char buffer[6];
        std::memset(buffer, 'x', sizeof buffer);
        int cell = 0;
        InputAnswers::enroll(&cell, buffer, sizeof buffer);
        QCOMPARE(cell, -1);
        int result = -2;
        std::thread engine([&] {
            while (!InputAnswers::waitFor(&cell, 10ms)) {
            }
            result = cell;
            InputAnswers::withdraw(&cell);
        });
        // Seven bytes into a buffer of six: five and the terminating zero.
        QVERIFY(InputAnswers::answer(&cell, 7, "abcdefg"));
        engine.join();
        QCOMPARE(result, 5);
        QCOMPARE(QByteArray(buffer), QByteArray("abcde"));
    }

    void aKeyIsAnsweredOnce() {
        int cell = 0;
        InputAnswers::enroll(&cell);
        QVERIFY(!InputAnswers::waitFor(&cell, 1ms));
        QVERIFY(InputAnswers::answer(&cell, 65));
        QVERIFY(!InputAnswers::answer(&cell, 66));
        QVERIFY(InputAnswers::waitFor(&cell, 1ms));
        InputAnswers::withdraw(&cell);
        QCOMPARE(cell, 65);
    }

    void aGivenUpRequestTakesNoAnswer() {
        char buffer[4] = {'k', 'e', 'e', 'p'};
        int cell = 0;
        InputAnswers::enroll(&cell, buffer, sizeof buffer);
        InputAnswers::withdraw(&cell);
        QVERIFY(!InputAnswers::answer(&cell, 2, "no"));
        QCOMPARE(cell, -1);
        QCOMPARE(QByteArray(buffer, sizeof buffer), QByteArray("keep"));
        // A cell never enrolled is no ticket either.
        int stray = -1;
        QVERIFY(!InputAnswers::answer(&stray, 1));
        QCOMPARE(stray, -1);
    }
};

ORVIK_QT_TEST(InputAnswersTest)
#include "inputanswers_test.moc"
