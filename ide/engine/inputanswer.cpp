#include "engine/inputanswer.h"

void InputAnswer::answer(int value, const QByteArray& line) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_value >= 0) return;
        m_line = line;
        m_value = value < 0 ? 0 : value;
    }
    m_answered.notify_all();
}

bool InputAnswer::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_answered.wait_for(lock, timeout, [this] { return m_value >= 0; });
}

bool InputAnswer::isAnswered() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_value >= 0;
}

int InputAnswer::value() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_value;
}

QByteArray InputAnswer::line() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line;
}
