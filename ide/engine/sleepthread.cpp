/*
 * Sleeps once per start for the stored duration.
 */
#include "engine/sleepthread.h"

SleepThread::SleepThread(unsigned long msecs, QObject* parent) : QThread(parent), msecs(msecs) {}

void SleepThread::run() {
    // No event loop runs here, so quit() cannot shorten the wait.
    msleep(msecs);
}
