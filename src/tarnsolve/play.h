// A person at tarn's board against the exact player, with tarn's messages and log block.
#pragma once

#include <string>

namespace tarn {

// Plays games of cards cards, exact as player A and the person as player B, until the
// person declines another, logging them in logName as tarn does. Returns the exit status:
// 0 after a complete match, 1 when the log cannot be opened or written or the input ends.
int playAgainstExact(int cards, const std::string& logName);

}  // namespace tarn
