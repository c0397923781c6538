// Clock readings of the local time (the process's time zone): the parts the
// time and date intrinsics return and the hundredths since midnight that the
// hsec constant and the library loader keep.
#include <ctime>

#include "datetime.h"

namespace {

// The local broken-down time of now and its milliseconds.
void local_now(struct tm* lt, int* ms) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t s = ts.tv_sec;
    localtime_r(&s, lt);
    *ms = static_cast<int>(ts.tv_nsec / 1000000);
}

double hundredths_of(const struct tm& lt, int ms) {
    return 360000.0 * lt.tm_hour + 6000.0 * lt.tm_min + 100.0 * lt.tm_sec + ms / 10.0;
}

} // namespace

void local_time_parts(double out[4]) {
    struct tm lt {};
    int ms = 0;
    local_now(&lt, &ms);
    out[0] = lt.tm_hour;
    out[1] = lt.tm_min;
    out[2] = lt.tm_sec;
    out[3] = ms / 10;
}

void local_date_parts(int year_base, double out[4]) {
    struct tm lt {};
    int ms = 0;
    local_now(&lt, &ms);
    out[0] = lt.tm_year + year_base;
    out[1] = lt.tm_mon + 1;
    out[2] = lt.tm_mday;
    out[3] = hundredths_of(lt, ms);
}

void hundredths_since_midnight(double* out) {
    struct tm lt {};
    int ms = 0;
    local_now(&lt, &ms);
    *out = hundredths_of(lt, ms);
}
