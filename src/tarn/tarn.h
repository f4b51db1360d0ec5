// The program tarn: the start-up (the banner, the options, the players, the log and its seed)
// before the match loop takes over.
#pragma once

namespace tarn {

// Returns 0 after a complete match; every other ending exits at once.
int tarnMain(int argc, char** argv);

}  // namespace tarn
