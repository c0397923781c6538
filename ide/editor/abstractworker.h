// The base of the IDE's background jobs on Qt's global thread pool: a run
// frame that posts a start event (2012) and a finish event (2013) to a
// receiver on the GUI thread, a cancel request the job polls, and disposal
// that works whether the job is queued, running or done.
#pragma once

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRunnable>

class AbstractWorker : public QObject, public QRunnable {
    Q_OBJECT

  public:
    enum { WorkerStartedEvent = 2012, WorkerFinishedEvent = 2013 };

    explicit AbstractWorker(QObject* receiver);
    ~AbstractWorker() override;

    void run() final;
    virtual void doWork() = 0;

    // keepAlive: the worker finishes normally and its owner deletes it;
    // otherwise it deletes itself when its work returns.
    void requestCancel(bool keepAlive);
    bool isCancelled() const;
    bool isRunning() const;
    // Deletes the worker once its work is done: now when it has finished,
    // else when its work returns. An owner withdraws a queued worker from
    // the pool first (QThreadPool::tryTake) and deletes it itself when that
    // succeeds.
    void dispose();

  protected:
    void postWorkerEvent(int type);

  private:
    QPointer<QObject> m_receiver;
    mutable QMutex m_cancelMutex;
    mutable QMutex m_runMutex;
    bool m_cancelRequested = false;
    bool m_running = false;
    bool m_finished = false;
    int m_keepAfterCancel = 0;
};
