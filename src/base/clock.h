// The program's one monotonic clock: ticks for the log and -t, seconds for rates.
#pragma once

#include <cstdint>

namespace tarn {

// Hundredths of a second of wall-clock time since the program started.
std::uint32_t ticks();

// Seconds on the same monotonic clock.
double monotonicSeconds();

}  // namespace tarn
