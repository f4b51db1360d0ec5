// The program's one monotonic clock: ticks for the log and -t, seconds for rates; and the
// CPU time of the calling thread.
#pragma once

#include <cstdint>

namespace tarn {

// Hundredths of a second of wall-clock time since the program started.
std::uint32_t ticks();

// Seconds on the same monotonic clock.
double monotonicSeconds();

// The CPU time (user and system) the calling thread has used, in seconds. A system call, not
// a cheap clock: take it sparingly.
double threadCpuSeconds();

}  // namespace tarn
