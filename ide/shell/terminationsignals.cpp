#include "shell/terminationsignals.h"

#include <QtCore/QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr size_t SIGNAL_COUNT = std::size(ENDING_SIGNALS);

// Read by the handler, set while no handler of ours is installed.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[SIGNAL_COUNT];

// Async-signal-safe: one byte into a pipe that never blocks; a full pipe
// already holds a request.
void onEndingSignal(int signo) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signo);
    (void)!::write(g_pipe[1], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = onEndingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(ENDING_SIGNALS[i], &sa, &g_previous[i]);
    m_installed = true;
}

TerminationSignals::~TerminationSignals() {
    if (!m_installed) return;
    for (size_t i = 0; i < SIGNAL_COUNT; ++i) sigaction(ENDING_SIGNALS[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::listen() {
    if (!m_installed || m_notifier) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    // The signals that came before are delivered by the event loop too, never
    // from here: an end asked before the loop runs would be lost by it.
    QMetaObject::invokeMethod(this, &TerminationSignals::readPipe, Qt::QueuedConnection);
}

void TerminationSignals::readPipe() {
    unsigned char numbers[64];
    int last = 0;
    for (;;) {
        const ssize_t n = ::read(g_pipe[0], numbers, sizeof numbers);
        if (n > 0) {
            last = numbers[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (last != 0) emit requested(last);
}
