// Bounded text copies, environment values and whole-file copies.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "replace_file.h"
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
    // The copy replaces the target only when whole: a failed copy leaves the
    // target as it was.
    char temp[4096 + 48];
    const int out = replacement_open(target, 0666, temp, sizeof temp);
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
    return replacement_finish(out, temp, target, ok);
}
