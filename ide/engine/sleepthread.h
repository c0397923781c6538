// A thread that does nothing but sleep for a set time and end: its finished
// signal arrives on the receiver's thread once the time has passed, without
// a timer on that thread.
#pragma once

#include <QtCore/QThread>

class SleepThread : public QThread {
    Q_OBJECT

  public:
    explicit SleepThread(unsigned long msecs, QObject* parent = nullptr);

    unsigned long duration() const { return msecs; }

  protected:
    void run() override;

  private:
    const unsigned long msecs;
};
