/* Preloaded into a program to make it see as many processors as
 * ORVIK_TEST_PROCESSORS says (64 without it): the processor count of the
 * machine a test runs on then does not decide what the test covers. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int processors(void) {
    const char* text = getenv("ORVIK_TEST_PROCESSORS");
    const int n = text ? atoi(text) : 64;
    return n > 0 ? n : 1;
}

int sched_getaffinity(pid_t pid, size_t size, cpu_set_t* set) {
    (void)pid;
    memset(set, 0, size);
    const int n = processors();
    for (int i = 0; i < n && (size_t)i < size * 8; ++i) CPU_SET_S(i, size, set);
    return 0;
}

long sysconf(int name) {
    if (name == _SC_NPROCESSORS_ONLN || name == _SC_NPROCESSORS_CONF) return processors();
    long (*real)(int) = (long (*)(int))dlsym(RTLD_NEXT, "sysconf");
    return real ? real(name) : -1;
}

int get_nprocs(void) {
    return processors();
}
int get_nprocs_conf(void) {
    return processors();
}
