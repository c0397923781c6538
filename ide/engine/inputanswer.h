// The answer of one key or line request that an engine thread waits for.
// The waiting thread and the GUI slot that answers share the record, so the
// GUI side never writes into the waiting thread's stack or buffer: an engine
// thread that gave up (its interruption was requested) may return while the
// GUI side still holds the record.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QSharedPointer>

#include <chrono>
#include <condition_variable>
#include <mutex>

class InputAnswer {
  public:
    // capacity: the size of the engine's line buffer (0 for a key request).
    explicit InputAnswer(int capacity = 0) : m_capacity(capacity) {}

    int capacity() const { return m_capacity; }

    // GUI side: the answer (a key code, or the byte count of line) once.
    void answer(int value, const QByteArray& line = QByteArray());

    // Engine side: waits up to the timeout; true once answered.
    bool waitFor(std::chrono::milliseconds timeout);
    bool isAnswered() const;
    int value() const;
    QByteArray line() const;

  private:
    const int m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    int m_value = -1;
    QByteArray m_line;
};

using InputAnswerPtr = QSharedPointer<InputAnswer>;
Q_DECLARE_METATYPE(InputAnswerPtr)
