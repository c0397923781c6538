/*
 * Hands the GUI thread's answers to engine threads that wait for a key or a line. The enrolled
 * cells, one mutex and one condition variable are shared by every request, which must enroll, wait
 * and then withdraw. An answer fills the buffer first and the cell last, all under the mutex, so a
 * waiter that sees its cell at 0 or above finds the line complete.
 */
#include "engine/inputanswer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <unordered_map>

namespace {

struct Enrolled {
    char* buffer = nullptr;
    int capacity = 0;
};

std::mutex& answersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& answered() {
    static std::condition_variable condition;
    return condition;
}

std::unordered_map<const int*, Enrolled>& enrolled() {
    static std::unordered_map<const int*, Enrolled> cells;
    return cells;
}

} // namespace

void InputAnswers::enroll(int* cell, char* buffer, int capacity) {
    std::lock_guard<std::mutex> lock(answersMutex());
    *cell = -1;
    enrolled()[cell] = Enrolled{buffer, capacity};
}

bool InputAnswers::waitFor(const int* cell, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(answersMutex());
    return answered().wait_for(lock, timeout, [cell] { return *cell >= 0; });
}

void InputAnswers::withdraw(const int* cell) {
    std::lock_guard<std::mutex> lock(answersMutex());
    enrolled().erase(cell);
}

bool InputAnswers::answer(int* cell, int value, const QByteArray& line) {
    {
        std::lock_guard<std::mutex> lock(answersMutex());
        const auto found = enrolled().find(cell);
        if (found == enrolled().end() || *cell >= 0) return false;
        const Enrolled& target = found->second;
        if (target.buffer && target.capacity > 0) {
            const int copied = std::min<int>(line.size(), target.capacity - 1);
            std::copy_n(line.constData(), copied, target.buffer);
            target.buffer[copied] = '\0';
            value = copied;
        }
        *cell = std::max(value, 0);
    }
    // Waiters share the condition, so all wake and each checks its own cell.
    answered().notify_all();
    return true;
}
