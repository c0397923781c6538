// The Qt Tests of the ThreadSanitizer build: what Qt's locks, wait
// conditions and event queues order, told to the checker. Debian's Qt is not
// built with the checker, so the order that its own code makes (a futex in
// QMutex's slow path, the event queue a queued signal travels through) is
// invisible to it, and every field that our code guards with a QMutex or hands
// over through a queued signal would be reported as a race. The definitions
// below take the place of Qt's for the calls of the test program (a definition
// in the executable comes before the library's), tell the checker the order
// that each call gives, and then call Qt's own.
//
// The events of all threads share one synchronisation point: a posted event
// or an emitted signal releases it, the delivery of any event acquires it and
// releases it again when the receiver returns, and a caller that waited for
// a blocking call acquires it afterwards. Qt gives no less: a poster and the
// thread that takes the event lock the same queue's mutex. A task handed to
// a thread pool runs inside a wrapper that first acquires what the starting
// thread released.
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFutureInterfaceBase>
#include <QtCore/QMetaObject>
#include <QtCore/QMutex>
#include <QtCore/QRunnable>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtCore/QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "tsan_qt.h"

namespace {

char g_events;

// Qt's own definition of a function that this file replaces.
template <typename F> F qtDefinition(const char* symbol) {
    void* address = dlsym(RTLD_NEXT, symbol);
    if (!address) {
        fprintf(stderr, "tsan_qt: Qt has no %s\n", symbol);
        abort();
    }
    return reinterpret_cast<F>(address);
}

void releaseEvents() {
    __tsan_release(&g_events);
}
void acquireEvents() {
    __tsan_acquire(&g_events);
}

// A pool task as the pool sees it: runs the task after the hand-over, and
// deletes it afterwards where the pool would have.
class Handover : public QRunnable {
  public:
    explicit Handover(QRunnable* task) : task(task) {}
    void run() override;
    QRunnable* const task;
};

// The wrapper of each task in a pool's queue, so that taking a task back
// finds it.
std::mutex g_handoversLock;
std::unordered_map<QRunnable*, Handover*> g_handovers;

Handover* handOver(QRunnable* task) {
    auto* handover = new Handover(task);
    std::lock_guard<std::mutex> lock(g_handoversLock);
    g_handovers[task] = handover;
    __tsan_release(task);
    return handover;
}

void Handover::run() {
    {
        std::lock_guard<std::mutex> lock(g_handoversLock);
        g_handovers.erase(task);
    }
    __tsan_acquire(task);
    const bool owned = task->autoDelete();
    task->run();
    if (owned) delete task;
}

} // namespace

namespace orvik_qttest {

bool TsanApplication::notify(QObject* receiver, QEvent* event) {
    acquireEvents();
    const bool done = QApplication::notify(receiver, event);
    releaseEvents();
    return done;
}

} // namespace orvik_qttest

// Locks: each unlock releases the mutex's address, each lock acquires it
// (the fast paths inline in our code are atomic operations on that same
// address, which the checker sees).
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT {
    static const auto qt = qtDefinition<void (*)(QBasicMutex*)>("_ZN11QBasicMutex12lockInternalEv");
    qt(this);
    __tsan_acquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
    static const auto qt =
        qtDefinition<bool (*)(QBasicMutex*, int)>("_ZN11QBasicMutex12lockInternalEi");
    const bool locked = qt(this, timeout);
    if (locked) __tsan_acquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept {
    static const auto qt =
        qtDefinition<void (*)(QBasicMutex*)>("_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(this);
    qt(this);
}

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT {
    static const auto qt = qtDefinition<void (*)(QMutex*)>("_ZN6QMutex4lockEv");
    qt(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT {
    static const auto qt = qtDefinition<bool (*)(QMutex*, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = qt(this, timeout);
    if (locked) __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept {
    static const auto qt = qtDefinition<void (*)(QMutex*)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    qt(this);
}

// A wait unlocks the mutex, and returns with it locked again after a wake.
bool QWaitCondition::wait(QMutex* lockedMutex, QDeadlineTimer deadline) {
    static const auto qt = qtDefinition<bool (*)(QWaitCondition*, QMutex*, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = qt(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    __tsan_acquire(this);
    return woken;
}

bool QWaitCondition::wait(QMutex* lockedMutex, unsigned long time) {
    static const auto qt = qtDefinition<bool (*)(QWaitCondition*, QMutex*, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = qt(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    __tsan_acquire(this);
    return woken;
}

void QWaitCondition::wakeOne() {
    static const auto qt = qtDefinition<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(this);
    qt(this);
}

void QWaitCondition::wakeAll() {
    static const auto qt = qtDefinition<void (*)(QWaitCondition*)>("_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(this);
    qt(this);
}

// Signals and posted events: a queued or blocking call hands its arguments to
// the receiver's thread, and a blocking one waits for the receiver to return.
// A queued signal's arguments are copied inside Qt's activate, just before
// the event is posted: the point is released again when it returns.
void QMetaObject::activate(QObject* sender, int signal_index, void** argv) {
    static const auto qt =
        qtDefinition<void (*)(QObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    releaseEvents();
    qt(sender, signal_index, argv);
    acquireEvents();
    releaseEvents();
}

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int local_signal_index,
                           void** argv) {
    static const auto qt = qtDefinition<void (*)(QObject*, const QMetaObject*, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    releaseEvents();
    qt(sender, meta, local_signal_index, argv);
    acquireEvents();
    releaseEvents();
}

void QMetaObject::activate(QObject* sender, int signal_offset, int local_signal_index,
                           void** argv) {
    static const auto qt = qtDefinition<void (*)(QObject*, int, int, void**)>(
        "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    releaseEvents();
    qt(sender, signal_offset, local_signal_index, argv);
    acquireEvents();
    releaseEvents();
}

bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot,
                                   Qt::ConnectionType type, void* ret) {
    static const auto qt =
        qtDefinition<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
            "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14"
            "ConnectionTypeEPv");
    releaseEvents();
    const bool invoked = qt(object, slot, type, ret);
    acquireEvents();
    return invoked;
}

bool QMetaObject::invokeMethod(QObject* obj, const char* member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument val0,
                               QGenericArgument val1, QGenericArgument val2, QGenericArgument val3,
                               QGenericArgument val4, QGenericArgument val5, QGenericArgument val6,
                               QGenericArgument val7, QGenericArgument val8,
                               QGenericArgument val9) {
    using Invoke = bool (*)(QObject*, const char*, Qt::ConnectionType, QGenericReturnArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                            QGenericArgument, QGenericArgument);
    static const auto qt = qtDefinition<Invoke>(
        "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument"
        "16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    releaseEvents();
    const bool invoked =
        qt(obj, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    acquireEvents();
    return invoked;
}

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
    static const auto qt = qtDefinition<void (*)(QObject*, QEvent*, int)>(
        "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    releaseEvents();
    qt(receiver, event, priority);
}

// A deletion asked for on one thread happens on the object's own.
void QObject::deleteLater() {
    static const auto qt = qtDefinition<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    releaseEvents();
    qt(this);
}

// A future's watcher hears of its end through an event that Qt posts itself;
// a thread that waits for a future's result resumes after the worker set it.
void QFutureInterfaceBase::reportFinished() {
    static const auto qt = qtDefinition<void (*)(QFutureInterfaceBase*)>(
        "_ZN20QFutureInterfaceBase14reportFinishedEv");
    releaseEvents();
    __tsan_release(this);
    qt(this);
}

// The last holder of a future's state frees the results that the other
// holders read: each drop of a holder releases the state, the last one
// acquires it.
bool QFutureInterfaceBase::derefT() const {
    static const auto qt =
        qtDefinition<bool (*)(const QFutureInterfaceBase*)>("_ZNK20QFutureInterfaceBase6derefTEv");
    static_assert(sizeof(QFutureInterfaceBase) == 2 * sizeof(void*),
                  "a future's interface is its virtual table and its state");
    void* state = reinterpret_cast<void* const*>(this)[1];
    __tsan_release(state);
    const bool held = qt(this);
    if (!held) __tsan_acquire(state);
    return held;
}

void QFutureInterfaceBase::waitForFinished() {
    static const auto qt = qtDefinition<void (*)(QFutureInterfaceBase*)>(
        "_ZN20QFutureInterfaceBase15waitForFinishedEv");
    qt(this);
    __tsan_acquire(this);
}

// Thread pools.
void QThreadPool::start(QRunnable* runnable, int priority) {
    static const auto qt = qtDefinition<void (*)(QThreadPool*, QRunnable*, int)>(
        "_ZN11QThreadPool5startEP9QRunnablei");
    if (!runnable) return qt(this, runnable, priority);
    qt(this, handOver(runnable), priority);
}

bool QThreadPool::tryStart(QRunnable* runnable) {
    static const auto qt =
        qtDefinition<bool (*)(QThreadPool*, QRunnable*)>("_ZN11QThreadPool8tryStartEP9QRunnable");
    if (!runnable) return qt(this, runnable);
    Handover* handover = handOver(runnable);
    if (qt(this, handover)) return true;
    std::lock_guard<std::mutex> lock(g_handoversLock);
    g_handovers.erase(runnable);
    delete handover;
    return false;
}

bool QThreadPool::tryTake(QRunnable* runnable) {
    static const auto qt =
        qtDefinition<bool (*)(QThreadPool*, QRunnable*)>("_ZN11QThreadPool7tryTakeEP9QRunnable");
    Handover* handover = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_handoversLock);
        auto it = g_handovers.find(runnable);
        if (it == g_handovers.end()) return qt(this, runnable);
        handover = it->second;
    }
    if (!qt(this, handover)) return false;
    std::lock_guard<std::mutex> lock(g_handoversLock);
    g_handovers.erase(runnable);
    delete handover;
    return true;
}

// A thread that ended: what its event deliveries released comes before what
// follows the wait (its end inside Qt is out of the checker's sight).
bool QThread::wait(QDeadlineTimer deadline) {
    static const auto qt =
        qtDefinition<bool (*)(QThread*, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = qt(this, deadline);
    acquireEvents();
    return ended;
}

bool QThread::wait(unsigned long time) {
    static const auto qt = qtDefinition<bool (*)(QThread*, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = qt(this, time);
    acquireEvents();
    return ended;
}
