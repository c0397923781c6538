// The waiting step of the sleep intrinsic.
#include <cmath>
#include <cstdint>
#include <ctime>

#include "system_services.h"

double sleep_microseconds(double seconds) {
    const auto us = static_cast<uint64_t>(std::ceil(seconds * 1e6));
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(us / 1000000u);
    ts.tv_nsec = static_cast<long>((us % 1000000u) * 1000u);
    return nanosleep(&ts, nullptr) == 0 ? 0.0 : -1.0;
}
