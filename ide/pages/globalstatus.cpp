/*
 * Keeps one process-wide handler, built on first use, and drops each message while that handler is
 * empty.
 */
#include "pages/globalstatus.h"

namespace {

GlobalStatusHandler& handler() {
    static GlobalStatusHandler current;
    return current;
}

} // namespace

void setGlobalStatusHandler(GlobalStatusHandler newHandler) {
    handler() = std::move(newHandler);
}

void globalStatusMsg(const QString& text, int timeout) {
    if (handler()) handler()(text, timeout);
}
