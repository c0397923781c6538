// The answers of the key and line requests that engine threads wait for.
// A waiting thread enrolls its answer cell (and, for a line, its buffer)
// before it sends the request, and withdraws it before it returns, under the
// mutex that every answer takes: the GUI side writes only into an enrolled
// cell and buffer. An engine thread that gave up (its interruption was
// requested) may return while the GUI side still holds the pointers; they
// are stale then, and an answer through them is dropped.
#pragma once

#include <QtCore/QByteArray>

#include <chrono>

class InputAnswers {
  public:
    // Engine side. The cell reads -1 until it is answered; a line request
    // gives its buffer and the buffer's size (its terminating zero included).
    static void enroll(int* cell, char* buffer = nullptr, int capacity = 0);
    // Waits up to the timeout; true once the cell is answered.
    static bool waitFor(const int* cell, std::chrono::milliseconds timeout);
    // After it the cell and buffer are the caller's alone again.
    static void withdraw(const int* cell);

    // GUI side: a key code, or a line (cut to the buffer less its zero; the
    // cell then holds the byte count). False when the cell is not enrolled
    // (the request was given up) or already answered.
    static bool answer(int* cell, int value, const QByteArray& line = QByteArray());
};
