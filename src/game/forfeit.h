// The ways a game is lost by forfeit, as results, logs and reports name them, and the score
// of a forfeited game: the side that forfeits scores 0, the other side every stake of the
// deal, 1 + 2 + ... + cards.
#pragma once

#include <string>

namespace tarn {

enum class Forfeit {
    None,
    Timeout,  // no move within the time control
    Hang,     // no move within the hang limit (no time control), or a restart that hung
    Exit,     // the process ended, closed its output, or could not be started again
    Illegal,  // a card it does not hold
    Garbage,  // an overlong line, a byte that is not text, a malformed answer
    Flood,    // too many lines, or too many numbers drawn, for one answer
    Error,    // an error line in answer to a turn
};

// Forfeit::None excepted, in the order above.
constexpr int ForfeitKinds = 7;

// The kind's name: "timeout", "hang", ...; "none" for None.
const char* forfeitName(Forfeit kind);

// The kind of a name; false for a name that is none of ForfeitKinds.
bool readForfeitName(const std::string& name, Forfeit& kind);

// Every stake of a deal of that many cards: the other side's score when one side forfeits.
inline int forfeitedStakes(int cards) {
    return cards * (cards + 1) / 2;
}

// The kinds by index 0 .. ForfeitKinds-1, and back.
inline Forfeit forfeitOfIndex(int index) {
    return (Forfeit)(index + 1);
}
inline int forfeitIndex(Forfeit kind) {
    return (int)kind - 1;
}

}  // namespace tarn
