// Bounded text copies, environment values and whole-file copies.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "system_services.h"

char* copy_string_bounded(char* destination, const char* source, int64_t n) {
    int64_t k = 0;
    if (n > 0)
        for (; k < n && source[k]; ++k) destination[k] = source[k];
    destination[k] = '\0';
    return destination;
}

void copy_env_value(char* destination, uint32_t size, const char* name) {
    const char* value = getenv(name);
    if (!value) {
        destination[0] = '\0';
        return;
    }
    while (*value == ' ') ++value;
    copy_string_bounded(destination, value, int64_t(size) - 1);
}

int copy_file(const char* target, const char* source) {
    const int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return -1;
    }
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buf, sizeof buf);
        if (got == 0) break;
        if (got < 0) {
            ok = false;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = write(out, buf + done, size_t(got - done));
            if (put <= 0)
                ok = false;
            else
                done += put;
        }
        if (!ok) break;
    }
    close(in);
    if (close(out) != 0) ok = false;
    if (!ok) {
        unlink(target);
        return -1;
    }
    return 0;
}
