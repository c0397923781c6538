// A blocking queued call from an engine-side thread to a slot on the GUI
// thread and back: the path of every output flush, input request and error
// record. The engine thread's own signal, connected by name as the bridge
// connects it, is emitted from a second thread while the GUI thread idles in
// its event loop; each call's round trip is timed over at least half a
// second of calls, and the median and the 99th percentile are printed
// against their goals (50 us and 500 us).
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/orvikthread.h"

namespace {

// The GUI side: answers a cursor request as the bridge does, through the
// record the engine thread waits on.
class Answerer : public QObject {
    Q_OBJECT
  public slots:
    void answer(int* ret) { *ret = 7; }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ExecuteThread engine;
    Answerer gui;
    if (!QObject::connect(&engine, SIGNAL(sendCurposCallbackResult(int*)), &gui, SLOT(answer(int*)),
                          Qt::BlockingQueuedConnection)) {
        std::fprintf(stderr, "ide_signals: the signal does not connect\n");
        return 1;
    }
    std::vector<qint64> times;
    bool wrong = false;
    QThread* caller = QThread::create([&] {
        for (int i = 0; i < 500; ++i) {
            int ret = 0;
            emit engine.sendCurposCallbackResult(&ret);
        }
        QElapsedTimer total;
        total.start();
        QElapsedTimer one;
        while (total.nsecsElapsed() < 500'000'000) {
            int ret = 0;
            one.start();
            emit engine.sendCurposCallbackResult(&ret);
            times.push_back(one.nsecsElapsed());
            wrong = wrong || ret != 7;
        }
    });
    QObject::connect(caller, &QThread::finished, &app, &QCoreApplication::quit);
    QTimer::singleShot(0, caller, [caller] { caller->start(); });
    app.exec();
    caller->wait();
    delete caller;
    if (wrong || times.empty()) {
        std::fprintf(stderr, "ide_signals: the answer did not come back\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2] / 1e3;
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)] / 1e3;
    std::printf("%-52s %8zu\n", "blocking queued round trips timed", times.size());
    std::printf("%-52s %8.1f us (goal: under 50 us)\n", "round trip, median", median);
    std::printf("%-52s %8.1f us (goal: under 500 us)\n", "round trip, 99th percentile", p99);
    return 0;
}

#include "ide_signals.moc"
