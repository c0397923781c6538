#include "editor/abstractworker.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMutexLocker>

#include <exception>

AbstractWorker::AbstractWorker(QObject* receiver) : m_receiver(receiver) {
    setAutoDelete(false);
}

AbstractWorker::~AbstractWorker() = default;

void AbstractWorker::run() {
    {
        QMutexLocker lock(&m_runMutex);
        m_running = true;
    }
    postWorkerEvent(WorkerStartedEvent);
    try {
        doWork();
    } catch (const std::exception& e) {
        qCritical("Exception in AbstractWorker::run(): %s", e.what());
    } catch (...) {
        qCritical("Unknown exception in AbstractWorker::run()");
    }
    // The cancel test and the end of running happen under the run mutex, as
    // dispose() tests running and cancels under it: a worker disposed while
    // it ends is deleted exactly once, by one side or the other.
    QMutexLocker runLock(&m_runMutex);
    bool deleteSelf = false;
    {
        QMutexLocker lock(&m_cancelMutex);
        deleteSelf = m_cancelRequested && !m_keepAfterCancel;
    }
    if (deleteSelf) {
        runLock.unlock();
        deleteLater();
        return;
    }
    postWorkerEvent(WorkerFinishedEvent);
    m_running = false;
    m_finished = true;
}

void AbstractWorker::requestCancel(bool keepAlive) {
    QMutexLocker lock(&m_cancelMutex);
    m_keepAfterCancel = keepAlive ? 1 : 0;
    m_cancelRequested = true;
}

bool AbstractWorker::isCancelled() const {
    QMutexLocker lock(&m_cancelMutex);
    return m_cancelRequested;
}

bool AbstractWorker::isRunning() const {
    QMutexLocker lock(&m_runMutex);
    return m_running;
}

// A worker that is neither running nor finished may have been taken by a
// pool thread that has not entered run() yet: deleting it then would free it
// under that thread, so it is asked to end itself instead.
void AbstractWorker::dispose() {
    QMutexLocker lock(&m_runMutex);
    if (m_finished) {
        lock.unlock();
        deleteLater();
        return;
    }
    requestCancel(false);
}

void AbstractWorker::postWorkerEvent(int type) {
    // The pointer is only read here; the receiver lives on the GUI thread,
    // and an event posted to an object that is then destroyed is dropped.
    QObject* receiver = m_receiver.data();
    if (receiver) QCoreApplication::postEvent(receiver, new QEvent(QEvent::Type(type)));
}
