/*
 * Turns readings of the system's monotonic clock into hundredths since a start time captured
 * during static initialization, or into plain seconds.
 */
#include "base/clock.h"

#include <time.h>

namespace tarn {

static timespec monotonicNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

static const timespec programStart = monotonicNow();

std::uint32_t ticks() {
    timespec now = monotonicNow();
    long long ns = (long long)(now.tv_sec - programStart.tv_sec) * 1000000000LL +
                   (now.tv_nsec - programStart.tv_nsec);
    // Ten million nanoseconds make one tick; the cast wraps to 0 after 2^32 ticks, about 497 days.
    return (std::uint32_t)(ns / 10000000LL);
}

double monotonicSeconds() {
    timespec t = monotonicNow();
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double threadCpuSeconds() {
    timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0;
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

}  // namespace tarn
