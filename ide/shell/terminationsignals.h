// The signals that ask a process to end (SIGTERM, SIGINT, SIGHUP) as events
// of the Qt event loop: their handler writes the signal's number into a
// pipe, and the pipe's reading end, watched by the event loop, emits
// `requested`. So the IDE ends through its own close path (documents asked
// about, settings written, its socket and lock files removed), which no
// signal handler may run itself.
#pragma once

#include <QtCore/QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT

  public:
    // Installs the handlers at once: a signal that comes before `listen`
    // waits in the pipe. One object per process; the handlers that were
    // there before come back when it is destroyed.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // From now on the event loop delivers the signals, those that waited
    // included; connect to `requested` first.
    void listen();

    bool installed() const { return m_installed; }

  signals:
    void requested(int signalNumber);

  private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};
