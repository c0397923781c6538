// Child processes of exec, execbg, dos and ed: fork, execv and a
// close-on-exec pipe through which a child that cannot start its program
// tells the parent why; the kept pids of background children.
#include "system/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include "hooks.h"

namespace {

// Process-wide: the children that execbg left running, whichever thread or
// workspace started them.
std::mutex g_background_mutex;
std::vector<pid_t> g_background;

} // namespace

pid_t start_child(const char* path, char* const* argv, int* start_errno) {
    // What the program printed so far comes before the child's output.
    call_flush_hook();
    std::fflush(stdout);
    std::fflush(stderr);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        *start_errno = errno;
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        execv(path, argv);
        // Only a failed start gets here; the pipe closes unwritten on success.
        const int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    const int fork_errno = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        *start_errno = fork_errno;
        return -1;
    }
    int child_errno = 0;
    ssize_t got;
    while ((got = read(report[0], &child_errno, sizeof child_errno)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (got == ssize_t(sizeof child_errno)) {
        wait_child(pid);
        *start_errno = child_errno;
        return -1;
    }
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

void remember_background_child(pid_t pid) {
    std::lock_guard<std::mutex> lock(g_background_mutex);
    try {
        g_background.push_back(pid);
    } catch (const std::bad_alloc&) {
        // An unkept child is only left unreaped; the start itself succeeded.
    }
}

void reap_background_children() {
    std::lock_guard<std::mutex> lock(g_background_mutex);
    int status;
    g_background.erase(std::remove_if(g_background.begin(), g_background.end(),
                                      [&status](pid_t pid) {
                                          const pid_t r = waitpid(pid, &status, WNOHANG);
                                          // Ended now, or no longer our child.
                                          return r == pid || (r < 0 && errno != EINTR);
                                      }),
                       g_background.end());
}
